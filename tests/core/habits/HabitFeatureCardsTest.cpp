/*
 * Checks the habit feature switches from three sides: the fixed row list, the setup card and the
 * settings card. The setup card keeps its choices to itself until finish() hands them to the
 * store, while the settings card writes each flip to the store at once. The fixture shares one
 * store, clock and notifier, so a flip can be followed from the card into the stored file and the
 * pending reminders.
 */
#include "HabitTestSupport.h"
#include "habits/HabitFeatureRow.h"
#include "habits/HabitReminders.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

class HabitFeatureCardsTest : public HabitStoreTest
{
protected:
    void SetUp() override
    {
        HabitStoreTest::SetUp();
        // The account name is part of the file name, so the test below reads habits-student.json
        // to see what was stored.
        store.activate(QStringLiteral("student"));
    }
    int habitReminders() const
    {
        int n = 0;
        // Only identifiers with the habit prefix count, so other pending notifications cannot
        // change the result.
        for (const QString &id : notifier.pendingIdentifiers())
            n += id.startsWith(HabitReminders::kPrefix) ? 1 : 0;
        return n;
    }
};

TEST(HabitFeatureRows, TheFourSwitchesInOrder)
{
    const QList<HabitFeatureRow> &rows = HabitFeatureRow::all();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(0).title, "Today view");
    EXPECT_EQ(rows.at(1).symbol, "flame");
    EXPECT_EQ(rows.at(2).detail, "Habits that tick themselves from focus sessions or social-media time.");
    EXPECT_EQ(rows.at(3).title, "Reminders");
    HabitFeatures f;
    // Each row's id is a pointer to a HabitFeatures member. Four rows clear all four switches only
    // if no two rows point at the same one.
    for (const HabitFeatureRow &r : rows)
        f.*(r.id) = false;
    EXPECT_FALSE(f.today || f.history || f.autoTracking || f.reminders);
}

TEST_F(HabitFeatureCardsTest, SetupCardStartsAllOnAndContinueOnboards)
{
    // The card ignores what the store holds.
    HabitFeatures stored;
    // With today off in the store, a card that read the store would show that row unchecked.
    stored.today = false;
    store.completeOnboarding(stored, false);
    HabitSetupModel setup(&store);
    QAbstractItemModelTester tester(setup.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const HabitFeatures shown = setup.rows()->features();
    EXPECT_TRUE(shown.today && shown.history && shown.autoTracking && shown.reminders);
    EXPECT_EQ(setup.start(), "Start with examples");
}

TEST_F(HabitFeatureCardsTest, ContinueWithOrWithoutExamples)
{
    const struct
    {
        const char *start;
        bool allOff;
        int habits;
    } cases[] = {
        {"Start with examples", false, 5},
        {"Start empty", false, 0},
        {"Start empty", true, 0},
        {"Start with examples", true, 5},
    };
    for (const auto &c : cases) {
        HabitStore fresh({&clock, &notifier});
        // The names come out as fresh-5, fresh-0, fresh-10 and fresh-15, so no case opens an
        // account that an earlier one has onboarded.
        fresh.activate(QStringLiteral("fresh-%1").arg(c.habits + (c.allOff ? 10 : 0)));
        HabitSetupModel setup(&fresh);
        setup.setStart(QString::fromUtf8(c.start));
        if (c.allOff) {
            for (int row = 0; row < 4; ++row)
                setup.rows()->setChecked(row, false);
        }
        EXPECT_FALSE(fresh.features().hasOnboarded) << "nothing reaches the store before Continue";
        setup.finish();
        EXPECT_TRUE(fresh.features().hasOnboarded) << c.start;
        EXPECT_EQ(fresh.habits().size(), c.habits) << c.start;
        EXPECT_EQ(fresh.features().today, !c.allOff);
        EXPECT_EQ(fresh.features().reminders, !c.allOff);
    }
}

TEST_F(HabitFeatureCardsTest, SettingsCardStoresEveryFlip)
{
    HabitFeaturesCardModel card(&store);
    QAbstractItemModelTester tester(card.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_FALSE(store.features().hasOnboarded);

    // A flip on a never-onboarded account onboards it, without examples.
    card.rows()->setChecked(1, false);
    EXPECT_TRUE(store.features().hasOnboarded);
    EXPECT_FALSE(store.features().history);
    EXPECT_TRUE(store.habits().isEmpty());
    // Reading the file back shows that the flip reached the disk and not just the store's memory.
    const auto file = HabitStore::StoredFile::decode(readDataFile("habits-student.json"));
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->features.history);

    // Reminders off removes the pending habit reminders at once; on schedules them again.
    Habit h = habit("Stretch");
    h.reminderHour = 23;
    h.reminderMinute = 0;
    store.add(h);
    // Without this check, the zero expected after the flip could also mean that nothing had ever
    // been scheduled.
    ASSERT_GT(habitReminders(), 0);
    card.rows()->setChecked(3, false);
    EXPECT_EQ(habitReminders(), 0);
    EXPECT_FALSE(store.features().reminders);
    card.rows()->setChecked(3, true);
    EXPECT_GT(habitReminders(), 0);

    // The card follows changes made elsewhere; history flips lose no completion.
    store.toggle(h, clock.now());
    // Starting from the stored features changes today alone and leaves the other switches as the
    // card set them.
    HabitFeatures f = store.features();
    f.today = false;
    store.completeOnboarding(f, false);
    EXPECT_FALSE(card.rows()->data(card.rows()->index(0), HabitFeatureListModel::CheckedRole).toBool());
    card.rows()->setChecked(1, true);
    card.rows()->setChecked(1, false);
    EXPECT_TRUE(store.isDone(store.habits().first(), clock.now()));
}
