/*
 * Drives reminder scheduling through the habit store and reads the outcome from the notifier's
 * list of pending requests. Tests set the clock, add or change habits, and compare the days, texts
 * and identifiers left pending. Adding, ticking, updating or removing a habit rebuilds the
 * requests, and so does storing the switches. Moving the clock does not, so a test that only moves
 * the clock calls reschedule itself. The order matters: the clock must be set before the change
 * whose requests are checked.
 */
#include "HabitTestSupport.h"
#include "habits/HabitMath.h"
#include "habits/HabitReminders.h"

#include <gtest/gtest.h>

namespace {

// Keeps the order and any duplicates of the request list, so a comparison also fails on a request
// out of order or a second one for the same day.
QList<QDate> days(const QList<Notifier::Request> &requests)
{
    QList<QDate> out;
    for (const auto &r : requests)
        out.append(r.fireAt.date());
    return out;
}

// Lists count dates, step days apart, with the start included: 2 March with count 7 gives 2 to 8
// March.
QList<QDate> run(const QDate &from, int count, int step = 1)
{
    QList<QDate> out;
    for (int i = 0; i < count; ++i)
        out.append(from.addDays(i * step));
    return out;
}

} // namespace

class HabitRemindersTest : public HabitStoreTest
{
protected:
    // Sets hour and minute together because a habit with only one of them gets no requests. The
    // values are not range-checked here, which lets WhoGetsNone pass hour 25.
    Habit reminded(const QString &name, int hour, int minute, Habit::Schedule s = Habit::Schedule::daily())
    {
        Habit h = habit(name, s);
        h.reminderHour = hour;
        h.reminderMinute = minute;
        return h;
    }
};

TEST_F(HabitRemindersTest, DailyHabitGetsSevenComingDays)
{
    clock.set(at(2026, 3, 2, 19, 0)); // Monday
    Habit h = reminded("Evening review", 20, 0);
    // A fixed id lets the identifier be compared as literal text. It is given in lower case and
    // must come out in upper case.
    h.id = QUuid::fromString(QLatin1String("5c3a9e1e-0b6f-4d6e-8e4a-3b2f1c0d9e8f"));
    store.add(h);

    const QList<Notifier::Request> pending = notifier.pending();
    ASSERT_EQ(pending.size(), 7);
    EXPECT_EQ(days(pending), run(QDate(2026, 3, 2), 7)) << "today and the six days after it";
    const Notifier::Request first = pending.first();
    EXPECT_EQ(first.identifier, "habit-5C3A9E1E-0B6F-4D6E-8E4A-3B2F1C0D9E8F-2026-03-02");
    // 6 characters for "habit-", 36 for the id, 1 hyphen and 10 for the date make 53.
    EXPECT_EQ(first.identifier.size(), 53);
    EXPECT_EQ(first.title, "Evening review");
    EXPECT_EQ(first.body, "A good moment to get it done.");
    EXPECT_TRUE(first.sound);
    EXPECT_EQ(first.fireAt, at(2026, 3, 2, 20, 0));
    EXPECT_EQ(HabitReminders::identifier(h, QDate(2026, 3, 9)), "habit-5C3A9E1E-0B6F-4D6E-8E4A-3B2F1C0D9E8F-2026-03-09");

    // After the time has passed, the look-ahead starts tomorrow.
    clock.set(at(2026, 3, 2, 21, 0));
    HabitReminders::reschedule(&store);
    EXPECT_EQ(days(notifier.pending()), run(QDate(2026, 3, 3), 7));
    // Within the reminder's own minute today gets none.
    clock.set(at(2026, 3, 2, 20, 0));
    HabitReminders::reschedule(&store);
    EXPECT_EQ(days(notifier.pending()).first(), QDate(2026, 3, 3));

    // Ticking today withdraws today's reminder.
    clock.set(at(2026, 3, 2, 19, 0));
    // At 19:00 the 20:00 reminder is still ahead, so only the tick can explain its absence. A
    // seventh day, 9 March, takes its place.
    store.toggle(h, clock.now());
    EXPECT_EQ(days(notifier.pending()), run(QDate(2026, 3, 3), 7));
}

TEST_F(HabitRemindersTest, SchedulesAndTargets)
{
    clock.set(at(2026, 3, 2, 7, 0)); // Monday
    const Habit mwf = reminded("MWF", 8, 0, Habit::Schedule::weekdays({1, 3, 5}));
    store.add(mwf);
    // Six requests, not seven: the look-ahead ends before Monday the 16th, so a sparse schedule
    // runs out of days before it reaches seven.
    EXPECT_EQ(days(notifier.pending()),
              (QList<QDate>{QDate(2026, 3, 2), QDate(2026, 3, 4), QDate(2026, 3, 6), QDate(2026, 3, 9), QDate(2026, 3, 11),
                            QDate(2026, 3, 13)}));
    // Nothing moves up to replace the ticked Monday, since the look-ahead holds no further
    // scheduled day, which leaves five.
    store.toggle(mwf, clock.now());
    EXPECT_EQ(notifier.pending().size(), 5);
    store.remove(mwf);

    // Three times a week, already done three times: nothing until next Monday.
    clock.set(at(2026, 3, 4, 7, 0)); // Wednesday
    Habit thrice = reminded("Thrice", 8, 0, Habit::Schedule::timesPerWeek(3));
    thrice.completions = {dayKey(2026, 3, 2), dayKey(2026, 3, 3), dayKey(2026, 3, 4)};
    store.add(thrice);
    EXPECT_EQ(days(notifier.pending()), run(QDate(2026, 3, 9), 7));
    store.remove(thrice);

    // Two done this week: every remaining day is still a chance.
    thrice.completions = {dayKey(2026, 3, 2), dayKey(2026, 3, 3)};
    store.add(thrice);
    EXPECT_EQ(days(notifier.pending()).first(), QDate(2026, 3, 4));
    store.remove(thrice);

    Habit zero = reminded("Zero", 8, 0, Habit::Schedule::timesPerWeek(0));
    store.add(zero);
    EXPECT_TRUE(notifier.pending().isEmpty()) << "a target of 0 is always met";
}

TEST_F(HabitRemindersTest, WhoGetsNone)
{
    clock.set(at(2026, 3, 2, 7, 0));
    Habit onlyHour = habit("Only hour");
    onlyHour.reminderHour = 9;
    Habit archived = reminded("Archived", 9, 0);
    archived.archived = true;
    Habit badTime = reminded("25 o'clock", 25, 0);
    for (const Habit &h : {onlyHour, archived, badTime})
        store.add(h);
    EXPECT_TRUE(notifier.pending().isEmpty());

    // A social-limit habit is skipped only by a tick, never by today's social time.
    Habit social = reminded("Social", 9, 0);
    social.autoTrack = Habit::AutoTrack::socialUnder(30);
    // Zero minutes is under the limit of 30, yet today's request must stay, because the day is not
    // over.
    screen.setSocial(0, 0);
    store.add(social);
    EXPECT_EQ(days(notifier.pending()).first(), QDate(2026, 3, 2));

    // Clearing the time or archiving withdraws its earlier requests at the next rebuild.
    Habit cleared = store.habits().last();
    cleared.reminderMinute.reset();
    store.update(cleared);
    EXPECT_TRUE(notifier.pending().isEmpty());
}

TEST_F(HabitRemindersTest, StreakBodies)
{
    EXPECT_EQ(HabitReminders::body(0), "A good moment to get it done.");
    EXPECT_EQ(HabitReminders::body(1), "A good moment to get it done.");
    EXPECT_EQ(HabitReminders::body(2), "Keep your 2-day streak going.");
    EXPECT_EQ(HabitReminders::body(12), "Keep your 12-day streak going.");

    // Today is still unticked at 07:00, but that does not break the streak: 1, 2 and 3 March count
    // as three days.
    clock.set(at(2026, 3, 4, 7, 0));
    Habit h = reminded("Walk", 20, 0);
    h.completions = {dayKey(2026, 3, 1), dayKey(2026, 3, 2), dayKey(2026, 3, 3)};
    store.add(h);
    // The streak as of now, on every request of the rebuild.
    for (const auto &r : notifier.pending())
        EXPECT_EQ(r.body, "Keep your 3-day streak going.");
}

TEST_F(HabitRemindersTest, SwitchOffRemovesOnlyHabitReminders)
{
    clock.set(at(2026, 3, 2, 7, 0));
    // Both requests go straight to the notifier, past the store. The next rebuild clears the one
    // whose identifier starts with "habit-", though no habit matches it, and leaves the other.
    notifier.schedule({"other-1", "Other", "Body", true, at(2026, 3, 3, 9, 0)});
    notifier.schedule({"habit-stale", "Gone", "Body", true, at(2026, 3, 3, 9, 0)});
    store.add(reminded("Read", 9, 0));
    EXPECT_FALSE(notifier.pendingIdentifiers().contains("habit-stale"));
    EXPECT_TRUE(notifier.pendingIdentifiers().contains("other-1"));

    HabitFeatures off;
    off.reminders = false;
    store.completeOnboarding(off, false);
    EXPECT_EQ(notifier.pendingIdentifiers(), QStringList{"other-1"});
}

// Rebuilds in quick succession: whatever the earlier one scheduled, the latest set is what
// stays pending.
TEST_F(HabitRemindersTest, LatestRebuildWins)
{
    clock.set(at(2026, 3, 2, 7, 0));
    const Habit a = reminded("A", 9, 0);
    const Habit b = reminded("B", 10, 0);
    store.add(a);
    store.add(b);
    store.remove(a);
    Habit renamed = b;
    renamed.name = "B renamed";
    store.update(renamed);
    ASSERT_EQ(notifier.pending().size(), 7);
    for (const auto &r : notifier.pending()) {
        EXPECT_TRUE(r.identifier.contains(b.id.toString(QUuid::WithoutBraces).toUpper()));
        // Renaming leaves the identifiers as they were, so only the title shows that the requests
        // themselves were replaced.
        EXPECT_EQ(r.title, "B renamed");
    }
}

// A reminder time that the clock change skips fires as the wall time reads with the offset before
// the change (02:30 is 03:30); one that occurs twice fires at the first occurrence.
TEST_F(HabitRemindersTest, ClockChangeDays)
{
    // At noon today's 02:30 has passed, so the first request falls on the day of the change.
    clock.set(at(2026, 3, 28, 12, 0));
    store.add(reminded("Night owl", 2, 30));
    const auto spring = notifier.pending();
    ASSERT_GE(spring.size(), 2);
    EXPECT_EQ(spring[0].fireAt, at(2026, 3, 29, 3, 30));
    EXPECT_EQ(spring[0].fireAt.toUTC(), QDateTime(QDate(2026, 3, 29), QTime(1, 30), Qt::UTC));
    EXPECT_EQ(spring[1].fireAt, at(2026, 3, 30, 2, 30));

    clock.set(at(2026, 10, 24, 12, 0));
    HabitReminders::reschedule(&store);
    const auto autumn = notifier.pending();
    EXPECT_EQ(autumn[0].fireAt.date(), QDate(2026, 10, 25));
    // The first 02:30 is still two hours ahead of UTC, giving 00:30 UTC; the second would be 01:30
    // UTC.
    EXPECT_EQ(autumn[0].fireAt.toUTC(), QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC));
}

TEST_F(HabitRemindersTest, PresenterShowsBannerWithSound)
{
    EXPECT_EQ(notifier.foregroundPresentation(), 0);
    HabitReminders::installPresenter(&notifier);
    EXPECT_EQ(notifier.foregroundPresentation(), 18);
}
