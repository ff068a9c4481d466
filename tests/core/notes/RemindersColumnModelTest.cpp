/*
 * Checks how the reminders column sorts reminders into due groups, words its rows, filters them by
 * list and regroups as time passes, and how quick add, new lists and the editor write to the
 * store. The grouping and wording tests call static functions with a fixed moment. The column
 * tests have no bridge: they hand data to setReminders and move a ManualClock. The fixture tests
 * grant access, call make() and then hand the bridge to a model, and after an editor save or
 * delete they call settle() before reading the store.
 */
#include "../calendar/CalendarFixture.h"

#include "notes/ReminderEditorModel.h"
#include "notes/RemindersColumnModel.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSignalSpy>
#include <QTimer>

namespace {

using Group = RemindersColumnModel::Group;

// The id doubles as the title, so a row can be recognised by either. Any list other than "L1" gets
// the title "Home".
AppleReminder reminder(const QString &id, std::optional<QDateTime> due = std::nullopt, bool hasTime = false,
                       const QString &list = "L1")
{
    AppleReminder r;
    r.id = id;
    r.title = id;
    r.due = due;
    r.hasDueTime = hasTime;
    r.listID = list;
    r.listTitle = list == "L1" ? "School" : "Home";
    return r;
}

// Noon leaves room for due times earlier and later on the same day. The date is fixed because the
// expected groups depend on it.
const QDateTime now(QDate(2026, 1, 5), QTime(12, 0));

} // namespace

TEST(RemindersGrouping, DueValuesFallIntoTheirGroups)
{
    struct Case
    {
        const char *name;
        AppleReminder r;
        Group expected;
    };
    const QDate today = now.date();
    // A timed reminder is overdue only once its moment has passed: due 12:00 at 12:00 is still
    // Today. A date-only one due today is stored as 00:00, which is before noon, and still counts
    // as Today because hasDueTime is false.
    const QList<Case> cases = {
        {"timed, earlier today", reminder("a", QDateTime(today, QTime(9, 0)), true), Group::Overdue},
        {"timed, exactly now", reminder("b", now, true), Group::Today},
        {"timed, later today", reminder("c", QDateTime(today, QTime(18, 0)), true), Group::Today},
        {"date only, today", reminder("d", today.startOfDay(), false), Group::Today},
        {"date only, yesterday", reminder("e", today.addDays(-1).startOfDay(), false), Group::Overdue},
        {"start of tomorrow", reminder("f", today.addDays(1).startOfDay(), true), Group::Upcoming},
        {"no date", reminder("g"), Group::NoDate},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RemindersColumnModel::openGroup(c.r, now), c.expected) << c.name;

    // A date-only reminder of today turns overdue at midnight.
    const AppleReminder d = reminder("d", today.startOfDay(), false);
    // Only the moment passed in changes between these two calls. The last second of the 5th still
    // gives Today, and 00:00 on the 6th already gives Overdue.
    EXPECT_EQ(RemindersColumnModel::openGroup(d, QDateTime(today, QTime(23, 59, 59))), Group::Today);
    EXPECT_EQ(RemindersColumnModel::openGroup(d, today.addDays(1).startOfDay()), Group::Overdue);
}

TEST(RemindersGrouping, GroupsKeepTheStateOrderAndLeaveOutEmptyOnes)
{
    const QDate today = now.date();
    // The input is mixed on purpose: "late2" comes last but must join "late" at the top, and
    // "none" comes second but must end up behind "later". No reminder is due today, so no Today
    // row may appear.
    const QList<AppleReminder> open = {reminder("late", QDateTime(today, QTime(8, 0)), true), reminder("none"),
                                       reminder("later", today.addDays(3).startOfDay()),
                                       reminder("late2", QDateTime(today, QTime(11, 0)), true)};
    // By its date this one would be Overdue; being completed puts it in the last group instead.
    AppleReminder done = reminder("done", today.addDays(-10).startOfDay());
    done.isCompleted = true;
    const auto rows = RemindersColumnModel::rows(open, {done}, now);
    QStringList got;
    // Each row becomes "group:id", with a star where a group begins, so one comparison covers
    // order, membership and the groupStart flag.
    for (const auto &r : rows)
        got << RemindersColumnModel::groupTitle(r.group) + ":" + r.reminder.id + (r.groupStart ? "*" : "");
    EXPECT_EQ(got, (QStringList{"Overdue:late*", "Overdue:late2", "Upcoming:later*", "No date:none*", "Completed:done*"}));
}

TEST(RemindersRow, SubtitleMarksAndNotes)
{
    // Day names, field order and the AM/PM form depend on the default locale, so it is fixed here
    // before any due date is turned into text.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(RemindersColumnModel::subtitle(reminder("a")), "School");
    // hasTime is left false, so the midnight in the value must not show up in the text.
    const QString dateOnly = RemindersColumnModel::subtitle(reminder("a", QDateTime(QDate(2026, 12, 14), QTime(0, 0))));
    EXPECT_EQ(dateOnly, QString("School \u00B7 Mon, Dec 14"));
    const QString timed = RemindersColumnModel::subtitle(reminder("a", QDateTime(QDate(2026, 12, 14), QTime(9, 0)), true));
    // ICU puts a narrow no-break space before the day period.
    EXPECT_EQ(timed, QString("School \u00B7 Mon, Dec 14, 9:00\u202FAM"));

    EXPECT_EQ(RemindersColumnModel::priorityMarks(ReminderPriority::None), "");
    EXPECT_EQ(RemindersColumnModel::priorityMarks(ReminderPriority::High), "!!!");
    EXPECT_EQ(RemindersColumnModel::firstLine("one\ntwo\nthree"), "one");
    // With a Windows line ending the carriage return must go as well, not just the line feed.
    EXPECT_EQ(RemindersColumnModel::firstLine("one\r\ntwo"), "one");
    // Newlines and tabs count as blank, like spaces. Blanks around real text do not block adding.
    EXPECT_FALSE(RemindersColumnModel::canAdd(" \n\t"));
    EXPECT_TRUE(RemindersColumnModel::canAdd("  milk "));
}

TEST(RemindersColumn, FilterGovernsCountTitleTargetAndEmptyText)
{
    ManualClock clock(now);
    RemindersColumnModel column(nullptr, &clock);
    // In Fatal mode the tester aborts on the first broken model rule, so each reset and filter
    // change below is also checked for correct signals and indexes.
    QAbstractItemModelTester tester(&column, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QList<ReminderList> lists = {{"L1", "School", ""}, {"L2", "Home", ""}};

    // With no filter and no default list there is nowhere to add to, so the target is an empty id.
    column.setReminders({}, {}, {}, std::nullopt);
    EXPECT_EQ(column.targetListID(), "");
    EXPECT_EQ(column.emptyText(), "Nothing left to do. You're all caught up.");

    // The last argument is the default list. With no filter it becomes the target, while the count
    // still covers both lists.
    column.setReminders({reminder("a"), reminder("b", std::nullopt, false, "L2")}, {}, lists, std::optional<QString>("L2"));
    EXPECT_EQ(column.headerCount(), 2);
    EXPECT_EQ(column.filterTitle(), "All Lists");
    EXPECT_EQ(column.targetListID(), "L2");
    EXPECT_EQ(column.emptyText(), "");

    // The filter wins over the default: the target moves from L2 to L1 although no new data was
    // set.
    column.setListFilter("L1");
    EXPECT_EQ(column.headerCount(), 1);
    EXPECT_EQ(column.rowCount(), 1);
    EXPECT_EQ(column.filterTitle(), "School");
    EXPECT_EQ(column.targetListID(), "L1");

    // All of the list done: the completed group alone keeps the empty text away.
    AppleReminder done = reminder("c");
    done.isCompleted = true;
    // The L1 filter outlives new data. The only open reminder is in L2, so the column is empty,
    // and the text names the filtered list.
    column.setReminders({reminder("b", std::nullopt, false, "L2")}, {}, lists, std::nullopt);
    EXPECT_EQ(column.emptyText(), "Nothing in School.");
    column.setReminders({reminder("b", std::nullopt, false, "L2")}, {done}, lists, std::nullopt);
    EXPECT_EQ(column.emptyText(), "");
    // The header counts open reminders only, so the completed row adds nothing.
    EXPECT_EQ(column.headerCount(), 0);

    // A filter whose list went away shows nothing under "All Lists" and stays set.
    column.setReminders({reminder("b", std::nullopt, false, "L2")}, {}, {{"L2", "Home", ""}}, std::nullopt);
    EXPECT_EQ(column.filterTitle(), "All Lists");
    EXPECT_EQ(column.rowCount(), 0);
    EXPECT_EQ(column.emptyText(), "Nothing in All Lists.");
    // An empty id means no filter. The L2 reminder comes back from the data already held, without
    // another setReminders.
    column.setListFilter("");
    EXPECT_EQ(column.rowCount(), 1);
}

TEST(RemindersColumn, RowsCarryTheFlagsARowDraws)
{
    ManualClock clock(now);
    RemindersColumnModel column(nullptr, &clock);
    QAbstractItemModelTester tester(&column, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Due at 08:00 with the clock at noon, so it is overdue and takes row 0. The undated "b" falls
    // into a later group and takes row 1.
    AppleReminder r = reminder("a", QDateTime(now.date(), QTime(8, 0)), true);
    r.notes = "first\nsecond";
    r.repeats = ReminderRepeat::Weekly;
    r.hasAlert = true;
    r.url = "https://example.org";
    r.priority = ReminderPriority::Medium;
    column.setReminders({r, reminder("b")}, {}, {}, std::nullopt);
    const QModelIndex a = column.index(0);
    EXPECT_TRUE(a.data(RemindersColumnModel::IsOverdueRole).toBool());
    EXPECT_EQ(a.data(RemindersColumnModel::NotesLineRole).toString(), "first");
    EXPECT_TRUE(a.data(RemindersColumnModel::RepeatsRole).toBool());
    EXPECT_TRUE(a.data(RemindersColumnModel::HasAlertRole).toBool());
    EXPECT_TRUE(a.data(RemindersColumnModel::HasLinkRole).toBool());
    EXPECT_EQ(a.data(RemindersColumnModel::PriorityMarksRole).toString(), "!!");
    const QModelIndex b = column.index(1);
    EXPECT_FALSE(b.data(RemindersColumnModel::IsOverdueRole).toBool());
    EXPECT_FALSE(b.data(RemindersColumnModel::RepeatsRole).toBool());
    EXPECT_FALSE(b.data(RemindersColumnModel::HasLinkRole).toBool());
    EXPECT_EQ(b.data(RemindersColumnModel::GroupRole).toString(), "No date");

    // Time passing moves a timed reminder into "Overdue" on the next regroup.
    column.setReminders({reminder("c", QDateTime(now.date(), QTime(13, 0)), true)}, {}, {}, std::nullopt);
    EXPECT_EQ(column.index(0).data(RemindersColumnModel::GroupRole).toString(), "Today");
    // 12:00 plus 3600 s is exactly 13:00, the due time, which still counts as Today. One more
    // second tips it over.
    clock.advanceSeconds(3600);
    column.regroup();
    EXPECT_EQ(column.index(0).data(RemindersColumnModel::GroupRole).toString(), "Today"); // due exactly now
    clock.advanceSeconds(1);
    column.regroup();
    EXPECT_EQ(column.index(0).data(RemindersColumnModel::GroupRole).toString(), "Overdue");
}

// While the column is shown, one shot at the next moment a row changes group regroups it: just
// past a due time, and at midnight.
TEST(RemindersColumn, RegroupsByItselfAcrossADueTimeAndMidnight)
{
    const QDate today = now.date();
    ManualClock clock(QDateTime(today, QTime(12, 59)));
    RemindersColumnModel column(nullptr, &clock);
    // One reminder for each kind of change: "lab" passes its time at 13:00, "essay" has only a
    // date and turns overdue at midnight, and "quiz" moves from Upcoming to Today at that same
    // midnight.
    column.setReminders({reminder("lab", QDateTime(today, QTime(13, 0)), true), reminder("essay", today.startOfDay()),
                         reminder("quiz", today.addDays(1).startOfDay())},
                        {}, {}, std::nullopt);
    // Looks a row up by id because regrouping can move rows. A missing row gives an empty string,
    // which matches no group title, so the check fails.
    auto groupOf = [&](const QString &id) {
        for (int i = 0; i < column.rowCount(); ++i)
            if (column.index(i).data(RemindersColumnModel::IdRole).toString() == id)
                return column.index(i).data(RemindersColumnModel::GroupRole).toString();
        return QString();
    };
    ASSERT_EQ(groupOf("lab"), "Today");

    // The timer is reached through its object name, so renaming it in the model breaks this test.
    auto *shot = column.findChild<QTimer *>(QStringLiteral("regroupTimer"));
    ASSERT_TRUE(shot);
    ASSERT_TRUE(shot->isActive());
    EXPECT_TRUE(shot->isSingleShot());
    // 12:59 to 13:00 is 60,000 ms. The extra millisecond matters because at 13:00 sharp "lab" is
    // still Today, and a shot at that moment would change nothing.
    EXPECT_EQ(shot->interval(), 60 * 1000 + 1); // just past 13:00
    // The clock steps past 13:00 and the shot comes (made due now rather than waited for).
    QSignalSpy reset(&column, &QAbstractItemModel::modelReset);
    // The manual clock does not drive the QTimer, so the clock is moved first and the timer is
    // then made due. In the other order the regroup could still see 12:59.
    clock.advance(60 * 1000 + 1);
    shot->start(0);
    ASSERT_TRUE(reset.wait(30000));
    EXPECT_EQ(groupOf("lab"), "Overdue");
    EXPECT_EQ(groupOf("essay"), "Today");
    EXPECT_EQ(groupOf("quiz"), "Upcoming");

    // Next, midnight.
    ASSERT_TRUE(shot->isActive());
    // The clock stands at 13:00:00.001, hence the minus one: 39,599,999 ms on a day of 24 hours.
    // No extra millisecond is added this time, since date-only groups change at midnight itself.
    // It also shows that the model set a new interval after the start(0) above.
    EXPECT_EQ(shot->interval(), QDateTime(today, QTime(13, 0)).msecsTo(today.addDays(1).startOfDay()) - 1);
    reset.clear();
    clock.set(today.addDays(1).startOfDay());
    shot->start(0);
    ASSERT_TRUE(reset.wait(30000));
    EXPECT_EQ(groupOf("essay"), "Overdue");
    EXPECT_EQ(groupOf("quiz"), "Today");
}

// Adds nothing to the fixture; it gives the tests that need the bridge, store and clock a suite
// name of their own.
class RemindersColumnBridgeTest : public CalendarFixture
{};

TEST_F(RemindersColumnBridgeTest, QuickAddSavesTrimmedIntoTheTargetListAndBlankAddsNothing)
{
    grantAll();
    make();
    RemindersColumnModel column(bridge.get(), &clock);
    // No default list was handed in, so the filter alone decides where the reminder goes.
    column.setListFilter("L2");

    EXPECT_FALSE(column.quickAdd("   "));
    EXPECT_TRUE(store.reminders.isEmpty());

    EXPECT_TRUE(column.quickAdd("  milk  "));
    ASSERT_EQ(store.reminders.size(), 1);
    // The store is read without settle(), so the new reminder must be there by the time quickAdd
    // returns.
    EXPECT_EQ(store.reminders.first().title.value_or(QString()), "milk");
    EXPECT_EQ(store.reminders.first().calendarId, "L2");
    EXPECT_FALSE(store.reminders.first().due.has_value());

    // A draft for the details editor needs no title; it still takes the list from the filter.
    const ReminderDraft details = column.detailsDraft("");
    EXPECT_EQ(details.listID, "L2");
    EXPECT_TRUE(details.title.isEmpty());
}

TEST_F(RemindersColumnBridgeTest, ANewListBecomesTheFilterAndABlankNameChangesNothing)
{
    grantAll();
    make();
    RemindersColumnModel column(bridge.get(), &clock);
    column.createList("   ");
    EXPECT_EQ(column.listFilter(), "");
    column.createList("Errands");
    // The test does not know the new list's id, so it only checks that one was set. The next line
    // shows through the list's name that it is the right one.
    EXPECT_FALSE(column.listFilter().isEmpty());
    EXPECT_EQ(column.emptyText(), "Nothing in Errands.");
}

TEST_F(RemindersColumnBridgeTest, EditorKeepsItsCopyAndSavesOrDeletesThroughTheBridge)
{
    grantAll();
    // One stored reminder to begin with, so the count goes from 1 to 2 on save and back to 1 on
    // delete.
    store.reminders = {reminder("r1")};
    make();
    ReminderEditorModel editor(bridge.get());

    ReminderDraft fresh = bridge->newReminderDraft("L1", "");
    editor.setDraft(fresh);
    EXPECT_EQ(editor.header(), "New Reminder");
    EXPECT_FALSE(editor.canSave());
    editor.setTitle("  \n");
    EXPECT_FALSE(editor.canSave());
    // save() refuses a blank title itself and does not rely on the caller having asked canSave()
    // first.
    EXPECT_FALSE(editor.save());

    // Date off keeps time, repeat and alert as set; only the hint follows.
    struct Hint
    {
        bool date, time;
        const char *text;
    };
    // Without a date the hint asks for one even though the time is on. With a date but no time,
    // the alert falls back to 9:00 AM.
    for (const Hint &h : {Hint{false, true, "Set a date for an alert"}, Hint{true, true, "Notify at the due time"},
                          Hint{true, false, "Notify at 9:00 AM that day"}}) {
        editor.setHasDate(h.date);
        editor.setHasTime(h.time);
        EXPECT_EQ(editor.alertHint(), h.text);
    }
    editor.setRepeats("Weekly");
    editor.setHasDate(false);
    EXPECT_EQ(editor.repeats(), "Weekly");
    // An unknown name resets the repeat to "Never" instead of keeping "Weekly".
    editor.setRepeats("Fortnightly");
    EXPECT_EQ(editor.repeats(), "Never");
    editor.setPriority("High");
    EXPECT_EQ(editor.priority(), "High");

    editor.setHour(14);
    editor.setMinute(30);
    editor.setHour(24); // out of range: ignored
    const QDate day = editor.draft().date.date();
    editor.stepDay(1);
    // The day moves by one and 14:30 stays, which also proves that hour 24 was dropped. The date
    // is switched off at this point, yet the draft's date can still be edited.
    EXPECT_EQ(editor.draft().date, QDateTime(day.addDays(1), QTime(14, 30)));

    editor.setTitle("Essay");
    EXPECT_TRUE(editor.save());
    settle();
    EXPECT_EQ(store.reminders.size(), 2);

    // The same editor is used again: a draft made from a stored reminder switches the header and
    // makes deletion act on "r1".
    editor.setDraft(bridge->reminderDraft("r1"));
    EXPECT_EQ(editor.header(), "Reminder Details");
    editor.deleteReminder();
    settle();
    EXPECT_EQ(store.reminders.size(), 1);
}
