/*
 * Tests how the calendar bridge turns a store's reminders into the lists and records it publishes.
 * A typical test fills the fixture's store, sets the authorization, builds the bridge with make()
 * and compares the result. The store has to be ready before make() or refreshReminders(), as these
 * start a load, and settle() lets answers that are still on their way come through. With
 * holdFetches set, answers are kept back so that a test can choose when, in what order and on
 * which thread they arrive. The conversions in ReminderValues and ReminderDraft are called
 * directly.
 */
#include "CalendarFixture.h"

#include <QSignalSpy>

class RemindersLoadingTest : public CalendarFixture
{};

// WriteOnly counts as denied because reminders cannot be read with it, while NotDetermined is
// neither granted nor denied. The reminder stays in the store throughout, so an empty list is due
// to the authorization and not to missing data.
TEST_F(RemindersLoadingTest, AccessFlagsAndEmptyListsWithoutFullAccess)
{
    struct Case
    {
        Auth auth;
        bool access, denied;
    };
    const Case cases[] = {
        {Auth::FullAccess, true, false}, {Auth::WriteOnly, false, true},      {Auth::Denied, false, true},
        {Auth::Restricted, false, true}, {Auth::NotDetermined, false, false},
    };
    store.reminders = {reminder("r1")};
    for (const auto &c : cases) {
        store.reminderAuth = c.auth;
        auto &b = make();
        EXPECT_EQ(b.hasReminderAccess(), c.access) << int(c.auth);
        EXPECT_EQ(b.isReminderAccessDenied(), c.denied) << int(c.auth);
        EXPECT_EQ(b.openReminders().size(), c.access ? 1 : 0) << int(c.auth);
        EXPECT_EQ(b.reminderLists().size(), c.access ? 2 : 0) << int(c.auth);
    }
}

TEST_F(RemindersLoadingTest, LosingAccessEmptiesListsButKeepsTheDefaultList)
{
    store.reminderAuth = Auth::FullAccess;
    store.reminders = {reminder("r1")};
    auto &b = make();
    // Stops here if the first load gave no default, as the checks after the loss of access would
    // then say nothing about keeping it.
    ASSERT_EQ(b.defaultReminderListID(), QStringLiteral("L1"));
    store.reminderAuth = Auth::Denied;
    b.refreshReminders();
    settle();
    EXPECT_TRUE(b.openReminders().isEmpty());
    EXPECT_TRUE(b.reminderLists().isEmpty());
    EXPECT_EQ(b.defaultReminderListID(), QStringLiteral("L1"));
}

// The sort key is the due moment, and a date without a time counts as the start of its day. So
// dayOnly (00:00 on 5 January) precedes eight and nine, and tomorrow follows them although 07:00
// is the earlier clock time. The undated two keep the store's order.
TEST_F(RemindersLoadingTest, OpenRemindersByDueDateWithUndatedLast)
{
    store.reminderAuth = Auth::FullAccess;
    auto nine = reminder("nine");
    nine.due = at(2026, 1, 5, 9, 0);
    auto undatedA = reminder("undatedA");
    auto tomorrow = reminder("tomorrow");
    tomorrow.due = at(2026, 1, 6, 7, 0);
    auto eight = reminder("eight");
    eight.due = at(2026, 1, 5, 8, 0);
    auto undatedB = reminder("undatedB");
    auto dayOnly = reminder("dayOnly");
    dayOnly.due = day(2026, 1, 5);
    store.reminders = {nine, undatedA, tomorrow, eight, undatedB, dayOnly};

    auto &b = make();
    EXPECT_EQ(ids(b.openReminders()), (QStringList{"dayOnly", "eight", "nine", "tomorrow", "undatedA", "undatedB"}));
    const auto first = b.openReminders().first();
    EXPECT_EQ(first.due, QDate(2026, 1, 5).startOfDay());
    EXPECT_FALSE(first.hasDueTime);
    EXPECT_TRUE(b.openReminders()[1].hasDueTime);
}

TEST_F(RemindersLoadingTest, ReminderRecordFromTheStore)
{
    store.reminderAuth = Auth::FullAccess;
    auto r = reminder("full");
    r.title.reset();
    r.notes.reset();
    r.priority = 4;
    // The first rule decides and its interval is dropped: every two weeks reads as Weekly, and the
    // daily rule behind it has no effect.
    r.recurrenceRules = {{EventStore::Frequency::Weekly, 2}, {EventStore::Frequency::Daily, 1}};
    // An alarm without a valid date still sets hasAlert, so its presence counts and not its time.
    r.alarms = {QDateTime()};
    r.url = "https://example.org/a";
    r.calendar.color.reset();
    r.due = EventStore::DateComponents{2026, 2, 30, 9, 0}; // names no valid day
    store.reminders = {r};
    auto &b = make();
    ASSERT_EQ(b.openReminders().size(), 1);
    const auto a = b.openReminders()[0];
    EXPECT_EQ(a.title, "Untitled");
    EXPECT_EQ(a.notes, "");
    EXPECT_EQ(a.priority, ReminderPriority::High);
    EXPECT_EQ(a.repeats, ReminderRepeat::Weekly);
    EXPECT_TRUE(a.hasAlert);
    EXPECT_EQ(a.url, "https://example.org/a");
    EXPECT_EQ(a.color, ReminderValues::systemGray);
    EXPECT_EQ(a.listID, "L1");
    EXPECT_EQ(a.listTitle, "School");
    // 30 February cannot become a date, so due stays empty, yet the hour in the components still
    // sets hasDueTime. Code using the record must test due itself.
    EXPECT_FALSE(a.due.has_value());
    EXPECT_TRUE(a.hasDueTime);
}

TEST_F(RemindersLoadingTest, PriorityAndRepeatMappings)
{
    // The numbers sit at the edges of the ranges: 1 to 4 is High, 5 is Medium, 6 to 9 is Low, and
    // anything outside 1 to 9 is None.
    const std::pair<int, ReminderPriority> reads[] = {
        {1, ReminderPriority::High}, {4, ReminderPriority::High}, {5, ReminderPriority::Medium}, {6, ReminderPriority::Low},
        {9, ReminderPriority::Low},  {0, ReminderPriority::None}, {10, ReminderPriority::None},  {-1, ReminderPriority::None},
    };
    for (const auto &[number, priority] : reads)
        EXPECT_EQ(ReminderValues::priorityFromStore(number), priority) << number;
    const std::pair<ReminderPriority, int> writes[] = {{ReminderPriority::High, 1},
                                                       {ReminderPriority::Medium, 5},
                                                       {ReminderPriority::Low, 9},
                                                       {ReminderPriority::None, 0}};
    // A priority survives being written and read back, but a number may not: a stored 4 reads as
    // High, and High is written as 1.
    for (const auto &[priority, number] : writes) {
        EXPECT_EQ(ReminderValues::storeNumber(priority), number);
        EXPECT_EQ(ReminderValues::priorityFromStore(number), priority);
    }

    using F = EventStore::Frequency;
    EXPECT_EQ(ReminderValues::repeatFromRules({}), ReminderRepeat::Never);
    // Other matches no repeat choice, and the daily rule after it is not tried.
    EXPECT_EQ(ReminderValues::repeatFromRules({{F::Other, 1}, {F::Daily, 1}}), ReminderRepeat::Never);
    // Looping over allRepeats() means that a repeat added there must also get a rule with interval
    // 1 that reads back as itself.
    for (auto r : ReminderValues::allRepeats()) {
        const auto rule = ReminderValues::ruleFor(r);
        EXPECT_EQ(rule.has_value(), r != ReminderRepeat::Never);
        if (rule) {
            EXPECT_EQ(rule->interval, 1);
            EXPECT_EQ(ReminderValues::repeatFromRules({*rule}), r);
        }
    }

    // Raw names must match in case; an unknown one gives an empty optional, not a default value.
    EXPECT_EQ(ReminderValues::repeatFromRawValue("Weekly"), ReminderRepeat::Weekly);
    EXPECT_FALSE(ReminderValues::repeatFromRawValue("weekly").has_value());
    EXPECT_EQ(ReminderValues::priorityFromRawValue("Medium"), ReminderPriority::Medium);
    EXPECT_FALSE(ReminderValues::priorityFromRawValue("high").has_value());
}

TEST_F(RemindersLoadingTest, ListsSortByTitleIgnoringCaseAndKeepStoreOrderForTies)
{
    store.reminderAuth = Auth::FullAccess;
    store.reminderLists = {list("1", "b"), list("2", "A"), list("3", "a")};
    // Index 1 is list 2 in the store's order; it sorts to the front, so its fallback color is
    // expected at index 0 below.
    store.reminderLists[1].color.reset();
    auto &b = make();
    QStringList titles, listIds;
    for (const auto &l : b.reminderLists()) {
        titles << l.title;
        listIds << l.id;
    }
    EXPECT_EQ(titles, (QStringList{"A", "a", "b"}));
    EXPECT_EQ(listIds, (QStringList{"2", "3", "1"}));
    EXPECT_EQ(b.reminderLists()[0].color, ReminderValues::systemGray);
    EXPECT_EQ(b.reminderLists()[2].color, "#0a141e");
}

TEST_F(RemindersLoadingTest, DefaultListIsTheStoresDefaultElseTheFirstWritableOne)
{
    store.reminderAuth = Auth::FullAccess;
    store.reminderLists = {list("ro", "Shared", false), list("w1", "Mine"), list("w2", "Other")};
    auto &b = make();
    EXPECT_EQ(b.defaultReminderListID(), QStringLiteral("w1"));

    store.defaultList = list("ro", "Shared", false); // used as it is
    // The ID is read straight after the refresh without settle(), so refreshReminders() has to
    // update it before returning.
    b.refreshReminders();
    EXPECT_EQ(b.defaultReminderListID(), QStringLiteral("ro"));

    store.defaultList.reset();
    // With no store default and no writable list the ID becomes empty; the earlier "ro" is not
    // kept, unlike after a loss of access.
    store.reminderLists = {list("ro", "Shared", false)};
    b.refreshReminders();
    EXPECT_FALSE(b.defaultReminderListID().has_value());
}

TEST_F(RemindersLoadingTest, CompletedListHoldsTheNewestHundredOfTheLastThirtyDays)
{
    store.reminderAuth = Auth::FullAccess;
    for (int i = 0; i < 150; ++i) {
        auto r = reminder(QStringLiteral("c%1").arg(i));
        r.isCompleted = true;
        // c0 is one hour old and c149 is 150 hours, a little over six days. The cap therefore cuts
        // this group, not the age limit, and c99 at 100 hours is the last one kept.
        r.completionDate = clock.now().addSecs(-3600 * (i + 1));
        store.reminders.append(r);
    }
    auto old = reminder("old");
    old.isCompleted = true;
    old.completionDate = clock.now().addDays(-31);
    store.reminders.append(old);

    auto &b = make();
    EXPECT_TRUE(b.completedReminders().isEmpty());

    QSignalSpy spy(&b, &AppleCalendarBridge::completedRemindersChanged);
    b.setShowsCompletedReminders(true);
    settle();
    // The age limit is checked through the moment passed to the store, because "old" would also
    // fall behind the newest hundred.
    EXPECT_EQ(store.lastCompletedSince, clock.now().addDays(-30));
    const auto done = b.completedReminders();
    ASSERT_EQ(done.size(), 100);
    EXPECT_EQ(done.first().id, "c0");
    EXPECT_EQ(done.last().id, "c99");
    EXPECT_FALSE(ids(done).contains("old"));

    // Setting the same value does not reload; switching off empties at once.
    const int saves = spy.count();
    b.setShowsCompletedReminders(true);
    settle();
    EXPECT_EQ(spy.count(), saves);
    // With answers held back and no settle() before the check, the list can only be emptied by the
    // setter itself.
    store.holdFetches = true;
    b.setShowsCompletedReminders(false);
    EXPECT_TRUE(b.completedReminders().isEmpty());
}

TEST_F(RemindersLoadingTest, UndatedCompletedRemindersComeLastAndTiesKeepStoreOrder)
{
    store.reminderAuth = Auth::FullAccess;
    QList<EventStore::Reminder> answer;
    for (const char *id : {"undated", "tie1", "newest", "tie2"}) {
        auto r = reminder(id);
        r.isCompleted = true;
        answer.append(r);
    }
    answer[1].completionDate = clock.now().addDays(-2);
    answer[2].completionDate = clock.now().addSecs(-60);
    answer[3].completionDate = clock.now().addDays(-2);
    // Supplies the answer for completed reminders directly, so that it can include one without a
    // completion date.
    store.completedAnswer = answer;
    auto &b = make();
    b.setShowsCompletedReminders(true);
    settle();
    EXPECT_EQ(ids(b.completedReminders()), (QStringList{"newest", "tie1", "tie2", "undated"}));
    EXPECT_FALSE(b.completedReminders().last().completedAt.has_value());
}

// Answers can arrive in another order than their requests. If the bridge took whatever came last,
// "old" would replace "new" here.
TEST_F(RemindersLoadingTest, ALateAnswerFromAnOlderLoadIsDropped)
{
    store.reminderAuth = Auth::FullAccess;
    store.reminders = {reminder("old")};
    store.holdFetches = true;
    auto &b = make(); // first load, held
    store.reminders = {reminder("new")};
    b.refreshReminders(); // second load, held
    // The newer answer arrives first, the older one after it.
    store.releaseFetches(/*newestFirst=*/true);
    settle();
    EXPECT_EQ(ids(b.openReminders()), QStringList{"new"});

    // A completed-reminders answer that arrives after the switch went off does not refill it.
    auto done = reminder("done");
    done.isCompleted = true;
    done.completionDate = clock.now();
    store.reminders.append(done);
    b.setShowsCompletedReminders(true);
    b.setShowsCompletedReminders(false);
    // The switch is already off when this answer goes out, so the bridge has to judge it by the
    // state at arrival, not at the request.
    store.releaseFetches();
    settle();
    EXPECT_TRUE(b.completedReminders().isEmpty());
    EXPECT_EQ(ids(b.openReminders()), QStringList{"new"});
}

TEST_F(RemindersLoadingTest, FetchAnswersMayComeFromAnotherThread)
{
    store.reminderAuth = Auth::FullAccess;
    store.reminders = {reminder("r1")};
    store.holdFetches = true;
    auto &b = make();
    std::thread worker([this] { store.releaseFetches(); });
    // Joining first ensures that the answer has been handed over before the check. The list is
    // still empty because publishing waits for the main thread, which gets to it in settle().
    worker.join();
    EXPECT_TRUE(b.openReminders().isEmpty()); // published on the main thread only
    settle();
    EXPECT_EQ(ids(b.openReminders()), QStringList{"r1"});
}

TEST_F(RemindersLoadingTest, ConnectRemindersAsksOnlyForRemindersAndLeavesTheLinkAlone)
{
    store.reminders = {reminder("r1")};
    auto &b = make();
    b.connectReminders();
    settle();
    EXPECT_EQ(store.requests, QList<EventStore::EntityType>{EventStore::EntityType::Reminder});
    // The key has to be absent, not just false.
    EXPECT_FALSE(prefs()->contains(AppleCalendarBridge::appleCalendarLinkedKey));
    EXPECT_TRUE(b.hasReminderAccess());
    EXPECT_EQ(ids(b.openReminders()), QStringList{"r1"});
}

TEST_F(RemindersLoadingTest, DraftDefaults)
{
    // A new draft starts at the next full hour: 14:37 gives 15:00, and 23:10 further down gives
    // 00:00 on the following day, so the date must move along with the time.
    clock.set(QDateTime(QDate(2026, 1, 5), QTime(14, 37)));
    const auto fresh = ReminderDraft::make("L1", "Read", clock);
    EXPECT_EQ(fresh.date, QDateTime(QDate(2026, 1, 5), QTime(15, 0)));
    EXPECT_FALSE(fresh.hasDate);
    EXPECT_FALSE(fresh.hasTime);
    EXPECT_FALSE(fresh.reminderID.has_value());
    EXPECT_EQ(fresh.repeats, ReminderRepeat::Never);
    EXPECT_EQ(fresh.priority, ReminderPriority::None);
    EXPECT_EQ(fresh.listID, "L1");
    EXPECT_EQ(fresh.title, "Read");
    // The same list, title and clock still give different ids, so an id cannot be derived from the
    // contents.
    EXPECT_NE(fresh.id, ReminderDraft::make("L1", "Read", clock).id);

    clock.set(QDateTime(QDate(2026, 1, 5), QTime(23, 10)));
    EXPECT_EQ(ReminderDraft::make("L1", "", clock).date, QDateTime(QDate(2026, 1, 6), QTime(0, 0)));

    AppleReminder undated;
    undated.id = "r9";
    undated.title = "Call";
    undated.priority = ReminderPriority::Low;
    undated.url = "https://x.org";
    const auto edit = ReminderDraft::make(undated, clock);
    EXPECT_EQ(edit.reminderID, QStringLiteral("r9"));
    EXPECT_FALSE(edit.hasDate);
    // An undated reminder gets the current time, 23:10, without the rounding of a new draft.
    // Whether there is a due date is told by hasDate, not by this value.
    EXPECT_EQ(edit.date, clock.now());
    EXPECT_EQ(edit.priority, ReminderPriority::Low);
    EXPECT_EQ(edit.url, "https://x.org");

    AppleReminder dated = undated;
    dated.due = QDateTime(QDate(2026, 2, 1), QTime(8, 15));
    dated.hasDueTime = true;
    const auto editDated = ReminderDraft::make(dated, clock);
    EXPECT_TRUE(editDated.hasDate);
    EXPECT_TRUE(editDated.hasTime);
    EXPECT_EQ(editDated.date, *dated.due);
}
