#include "CalendarFixture.h"

class ReminderEditingTest : public CalendarFixture
{
protected:
    void SetUp() override
    {
        CalendarFixture::SetUp();
        store.reminderAuth = Auth::FullAccess;
    }

    ReminderDraft draft(const QString &title = QStringLiteral("Read chapter 3"))
    {
        ReminderDraft d = ReminderDraft::make("L1", title, clock);
        return d;
    }
};

TEST_F(ReminderEditingTest, BlankTitleOrNoAccessSavesNothingAndKeepsTheError)
{
    store.saveError = EventStore::Error{1, "locked"};
    auto &b = make();
    ASSERT_FALSE(b.saveReminder(draft()));
    const auto previous = b.reminderError();
    ASSERT_TRUE(previous.has_value());
    store.saveError.reset();

    const int saves = store.saveCount;
    EXPECT_FALSE(b.saveReminder(draft(" \n\t ")));
    EXPECT_EQ(b.reminderError(), previous);
    EXPECT_FALSE(b.createReminderList("   ").has_value());

    store.reminderAuth = Auth::Denied;
    b.refreshReminders();
    EXPECT_FALSE(b.saveReminder(draft()));
    EXPECT_FALSE(b.createReminderList("Groceries").has_value());
    EXPECT_EQ(store.saveCount, saves);
    EXPECT_EQ(b.reminderError(), previous);
}

TEST_F(ReminderEditingTest, NewReminderFieldsAreWrittenAsTheFormSays)
{
    auto &b = make();
    auto d = draft("  Read chapter 3 \n");
    d.notes = "  pages 40-62  ";
    d.priority = ReminderPriority::Medium;
    d.hasDate = true;
    d.hasTime = true;
    d.date = QDateTime(QDate(2026, 1, 8), QTime(16, 30, 12));
    d.repeats = ReminderRepeat::Weekly;
    d.hasAlert = true;
    ASSERT_TRUE(b.saveReminder(d));
    settle();
    ASSERT_TRUE(store.lastSaved.has_value());
    const auto &r = *store.lastSaved;
    EXPECT_EQ(r.title, QStringLiteral("Read chapter 3"));
    EXPECT_EQ(r.notes, QStringLiteral("pages 40-62"));
    EXPECT_EQ(r.calendarId, "L1");
    EXPECT_EQ(r.priority, 5);
    EXPECT_EQ(r.due, (EventStore::DateComponents{2026, 1, 8, 16, 30}));
    EXPECT_EQ(r.alarms, QList<QDateTime>{d.date});
    EXPECT_EQ(r.recurrenceRules, (QList<EventStore::RecurrenceRule>{{EventStore::Frequency::Weekly, 1}}));
    EXPECT_FALSE(b.reminderError().has_value());
    EXPECT_EQ(ids(b.openReminders()), QStringList{r.identifier});
}

TEST_F(ReminderEditingTest, AlarmAndRepeatOnlyWithADate)
{
    auto &b = make();
    auto d = draft();
    d.hasDate = true;
    d.hasTime = false;
    d.hasAlert = true;
    d.date = QDateTime(QDate(2026, 1, 9), QTime(18, 45));
    ASSERT_TRUE(b.saveReminder(d));
    EXPECT_EQ(store.lastSaved->due, (EventStore::DateComponents{2026, 1, 9, std::nullopt, std::nullopt}));
    EXPECT_EQ(store.lastSaved->alarms, QList<QDateTime>{QDateTime(QDate(2026, 1, 9), QTime(9, 0))});

    // Turning the date off removes the earlier alarm and rule, even with alert and repeat on.
    settle();
    ASSERT_EQ(b.openReminders().size(), 1);
    auto edit = ReminderDraft::make(b.openReminders().first(), clock);
    edit.hasDate = false;
    edit.hasAlert = true;
    edit.repeats = ReminderRepeat::Weekly;
    ASSERT_TRUE(b.saveReminder(edit));
    EXPECT_FALSE(store.lastSaved->due.has_value());
    EXPECT_TRUE(store.lastSaved->alarms.isEmpty());
    EXPECT_TRUE(store.lastSaved->recurrenceRules.isEmpty());
    EXPECT_EQ(store.reminders.size(), 1);
}

TEST_F(ReminderEditingTest, LinksAreTrimmedAndGivenAScheme)
{
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"  school.example/essay ", QStringLiteral("https://school.example/essay")},
        {" http://plain.example/x ", QStringLiteral("http://plain.example/x")},
        {"   ", std::nullopt},
        {"not a link at all", std::nullopt},
    };
    auto &b = make();
    for (const auto &[typed, stored] : cases) {
        auto d = draft();
        d.url = typed;
        ASSERT_TRUE(b.saveReminder(d)) << qPrintable(typed);
        EXPECT_EQ(store.lastSaved->url, stored) << qPrintable(typed);
    }
}

TEST_F(ReminderEditingTest, BlankNotesClearTheReminderNotes)
{
    auto r = reminder("r1");
    r.notes = "old notes";
    r.url = "https://old.example";
    store.reminders = {r};
    auto &b = make();
    auto edit = ReminderDraft::make(b.openReminders().first(), clock);
    edit.notes = " \n ";
    edit.url = "";
    ASSERT_TRUE(b.saveReminder(edit));
    EXPECT_FALSE(store.reminders[0].notes.has_value());
    EXPECT_FALSE(store.reminders[0].url.has_value());
}

TEST_F(ReminderEditingTest, AListThatVanishedFallsBackToTheDefaultWritableList)
{
    store.reminderLists = {list("ro", "Shared", false), list("w", "Mine")};
    store.reminders = {reminder("r1", "ro")};
    auto &b = make();
    auto edit = ReminderDraft::make(b.openReminders().first(), clock);
    edit.listID = "gone";
    ASSERT_TRUE(b.saveReminder(edit));
    EXPECT_EQ(store.reminders[0].calendarId, "w");

    store.reminderLists = {list("ro", "Shared", false)};
    auto again = draft();
    again.listID = "gone";
    EXPECT_FALSE(b.saveReminder(again));
    EXPECT_EQ(b.reminderError(), AppleCalendarBridge::noListText);
}

TEST_F(ReminderEditingTest, UpdatingAReminderThatIsGoneSaysSoAndReloads)
{
    store.reminders = {reminder("r1")};
    auto &b = make();
    auto edit = ReminderDraft::make(b.openReminders().first(), clock);
    store.reminders.clear();
    EXPECT_FALSE(b.saveReminder(edit));
    settle();
    EXPECT_EQ(b.reminderError(), QStringLiteral("That reminder no longer exists."));
    EXPECT_TRUE(b.openReminders().isEmpty());
}

TEST_F(ReminderEditingTest, StoreFailuresBecomeTheSentences)
{
    store.reminders = {reminder("r1")};
    auto &b = make();
    store.saveError = EventStore::Error{2, "the disk is full."};
    EXPECT_FALSE(b.saveReminder(draft()));
    EXPECT_EQ(b.reminderError(), QStringLiteral("Couldn't save the reminder: the disk is full."));
    store.saveError.reset();
    ASSERT_TRUE(b.saveReminder(draft()));
    EXPECT_FALSE(b.reminderError().has_value());

    store.removeError = EventStore::Error{3, "permission denied."};
    b.deleteReminder("r1");
    EXPECT_EQ(b.reminderError(), QStringLiteral("Couldn't delete the reminder: permission denied."));
    EXPECT_TRUE(ids(b.openReminders()).contains("r1"));

    store.createListError = EventStore::Error{4, "no room."};
    EXPECT_FALSE(b.createReminderList("Trip").has_value());
    EXPECT_EQ(b.reminderError(), QStringLiteral("Couldn't create the list: no room."));

    store.sourceList.clear();
    EXPECT_FALSE(b.createReminderList("Trip").has_value());
    EXPECT_EQ(b.reminderError(), QStringLiteral("Couldn't find a Reminders account to add the list to."));
}

TEST_F(ReminderEditingTest, CompletingMovesTheReminderOutOfItsListBeforeTheReload)
{
    store.reminders = {reminder("r1"), reminder("r2")};
    store.completionTime = clock.now();
    auto &b = make();
    b.setShowsCompletedReminders(true);
    settle();

    store.holdFetches = true; // the reload has not answered yet
    b.setReminderCompleted("r1", true);
    EXPECT_EQ(ids(b.openReminders()), QStringList{"r2"});
    EXPECT_TRUE(store.reminders[0].isCompleted);
    store.releaseFetches();
    settle();
    EXPECT_EQ(ids(b.completedReminders()), QStringList{"r1"});

    b.setReminderCompleted("r1", false);
    EXPECT_TRUE(b.completedReminders().isEmpty());
    store.releaseFetches();
    settle();
    EXPECT_EQ(ids(b.openReminders()), (QStringList{"r1", "r2"}));

    // Unknown identifiers do nothing.
    const int saves = store.saveCount;
    b.setReminderCompleted("nope", true);
    b.deleteReminder("nope");
    EXPECT_EQ(store.saveCount, saves);
}

TEST_F(ReminderEditingTest, DeletingRemovesFromBothListsWithoutReloading)
{
    store.reminders = {reminder("r1"), reminder("r2")};
    auto &b = make();
    store.reminderLists.append(list("L3", "New")); // a reload would show this
    b.deleteReminder("r1");
    EXPECT_EQ(ids(b.openReminders()), QStringList{"r2"});
    EXPECT_EQ(b.reminderLists().size(), 2);
    EXPECT_FALSE(b.reminderError().has_value());
}

TEST_F(ReminderEditingTest, QuickAddGoesToTheGivenOrDefaultListWithoutADate)
{
    auto &b = make();
    b.addReminder("Buy milk");
    EXPECT_EQ(store.lastSaved->calendarId, "L1");
    EXPECT_FALSE(store.lastSaved->due.has_value());
    b.addReminder("Water plants", QStringLiteral("L2"));
    EXPECT_EQ(store.lastSaved->calendarId, "L2");
}

TEST_F(ReminderEditingTest, NewListIsMadeInTheRightAccountUnderTheTrimmedName)
{
    store.sourceList = {{"local", "On this computer", EventStore::SourceKind::Local},
                        {"dav", "School server", EventStore::SourceKind::CalDAV}};
    auto &b = make();
    auto id = b.createReminderList("  Trip  ");
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(store.reminderLists.last().title, "Trip");
    EXPECT_EQ(store.reminderLists.last().sourceId, "dav");
    EXPECT_EQ(store.reminderLists.last().id, *id);
    EXPECT_EQ(b.reminderLists().size(), 3);

    store.defaultList = list("L1", "School", true, "local");
    b.createReminderList("Exams");
    EXPECT_EQ(store.reminderLists.last().sourceId, "local");
}
