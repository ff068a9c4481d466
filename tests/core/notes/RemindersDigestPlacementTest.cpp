// When the reminders column shows the AI digest panel.
#include "../calendar/CalendarFixture.h"
#include "KeyedAI.h"

#include "account/AgeGate.h"
#include "notes/RemindersColumnModel.h"

#include <QSignalSpy>

TEST(RemindersDigestRule, AllFourConditionsMustHold)
{
    const std::optional<bool> unknown;
    struct Case
    {
        const char *name;
        bool access, usableKey;
        std::optional<bool> adult;
        bool anyOpen, shows;
    };
    const Case cases[] = {
        {"adult with a key", true, true, true, true, true},
        {"no birth date on record passes", true, true, unknown, true, true},
        {"under 18", true, true, false, true, false},
        {"no usable key", true, false, true, true, false},
        {"no reminders access", false, true, true, true, false},
        {"nothing open in any list", true, true, true, false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RemindersColumnModel::showsDigest(c.access, c.usableKey, c.adult, c.anyOpen), c.shows) << c.name;
}

class RemindersDigestPlacementTest : public CalendarFixture
{
protected:
    void SetUp() override
    {
        CalendarFixture::SetUp();
        standInAccount()->setUserID(QStringLiteral("acct-1"));
        gate = std::make_unique<AgeGate>(&clock, prefs(), standInAccount(), nullptr);
        ai = std::make_unique<KeyedAI>(gate.get());
    }
    void TearDown() override
    {
        ai.reset();
        gate.reset();
        CalendarFixture::TearDown();
    }
    std::unique_ptr<AgeGate> gate;
    std::unique_ptr<KeyedAI> ai;
};

// The client and the age gate as the page hands them in: the panel needs a key, and no age known
// to be under 18.
TEST_F(RemindersDigestPlacementTest, AStudentOf15OneOf19WithoutAKeyAndOneWithAKey)
{
    grantAll();
    store.reminders = {reminder("r1", "L1")};
    make();
    RemindersColumnModel column(bridge.get(), &clock);
    EXPECT_FALSE(column.showsDigest()); // nothing says the AI may be used yet
    QSignalSpy changed(&column, &RemindersColumnModel::showsDigestChanged);
    column.setAI(ai.get(), gate.get());
    ASSERT_TRUE(ai->isEnabled());

    // Today is 5 January 2026.
    struct Step
    {
        const char *who;
        std::optional<AgeGate::Birth> birth; // saved when set
        bool key;
        bool shows;
    };
    const Step steps[] = {
        {"a fresh account: no key, no birth date", std::nullopt, false, false},
        {"no birth date on record, a key", std::nullopt, true, true},
        {"15, with a key stored before", AgeGate::Birth{6, 2010}, true, false},
        {"15, without a key", std::nullopt, false, false},
        {"19, without a key", AgeGate::Birth{6, 2006}, false, false},
        {"19, with a key", std::nullopt, true, true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.who);
        const bool before = column.showsDigest();
        changed.clear();
        if (s.birth)
            gate->save(s.birth->month, s.birth->year);
        ai->setKey(s.key);
        EXPECT_EQ(column.showsDigest(), s.shows);
        if (s.shows != before) {
            EXPECT_GE(changed.count(), 1) << "the column is told";
        }
    }

    // The AI switch off: no request could be sent, so no panel.
    changed.clear();
    ai->setIsEnabled(false);
    EXPECT_FALSE(column.showsDigest());
    EXPECT_GE(changed.count(), 1);
    ai->setIsEnabled(true);
    EXPECT_TRUE(column.showsDigest());

    // A list with nothing open keeps the panel: it covers every list.
    column.setListFilter("L2");
    EXPECT_EQ(column.headerCount(), 0);
    EXPECT_TRUE(column.showsDigest());

    // The last open reminder done: the panel goes, and says so.
    changed.clear();
    bridge->setReminderCompleted("r1", true);
    settle();
    EXPECT_TRUE(bridge->openReminders().isEmpty());
    EXPECT_GE(changed.count(), 1);
    EXPECT_FALSE(column.showsDigest());

    // Without the client or the gate the panel never shows.
    column.setAI(nullptr, gate.get());
    EXPECT_FALSE(column.showsDigest());
}
