/*
 * Walks the local calendar one day or one week at a time and asks a caller-supplied `IsDone` about
 * each day, so the streak and rate rules hold no state and never touch the store. Daily and
 * weekday habits are measured in scheduled days, times-per-week habits in Monday-to-Sunday weeks.
 * Today, or the current week, is treated as still open: it can add to a result but not break a
 * run. Fixed limits bound the long walks.
 */
#include "HabitMath.h"

#include "foundation/DayKey.h"

#include <algorithm>

namespace HabitMath {

namespace {

// Counts calendar days stepped over, unscheduled ones included, so a weekday habit with no days
// chosen still ends its walk, with a streak of 0.
constexpr int kCurrentStreakDays = 3650;
// A target of 0 is met by every week, so only this limit ends that walk.
constexpr int kCurrentStreakWeeks = 260;
// A completion dated more than ten years before the habit was made cannot come from the
// tracker; it must not send the best-streak walk back through centuries of empty days.
constexpr int kBestStreakLookBackDays = 3650;
// And whatever the creation date says, no walk reaches back further than this.
constexpr int kLongestWalkDays = 36525;

QDate localDay(const QDateTime &t)
{
    return t.toLocalTime().date();
}

bool done(const IsDone &isDone, const QDate &day)
{
    // An empty function counts as not done instead of throwing. `startOfDay` gives the first
    // moment the day really has, which is not midnight where the clocks skip it.
    return isDone && isDone(day.startOfDay());
}

int countDone(QDate from, const QDate &through, const IsDone &isDone)
{
    // Both ends are included, and a `from` after `through` gives 0.
    int n = 0;
    for (QDate d = from; d <= through; d = d.addDays(1)) {
        if (done(isDone, d))
            ++n;
    }
    return n;
}

} // namespace

int weekdayNumber(const QDate &date)
{
    // Qt already numbers Monday 1 ... Sunday 7, whatever the locale's first weekday.
    return date.dayOfWeek();
}

QDateTime weekStart(const QDateTime &date)
{
    const QDate day = localDay(date);
    // A Wednesday is day 3, so it goes back 2 days; a Monday goes back none.
    return day.addDays(-(weekdayNumber(day) - 1)).startOfDay();
}

bool isScheduled(const Habit &habit, const QDate &date)
{
    switch (habit.schedule.kind) {
    // A times-per-week habit has no fixed days, so any day may count towards its target.
    case Habit::Schedule::Daily:
    case Habit::Schedule::TimesPerWeek:
        return true;
    case Habit::Schedule::Weekdays:
        return habit.schedule.days.contains(weekdayNumber(date));
    }
    return false;
}

bool isScheduled(const Habit &habit, const QDateTime &date)
{
    return isScheduled(habit, localDay(date));
}

int weekCount(const QDateTime &from, const QDateTime &through, const IsDone &isDone)
{
    return countDone(localDay(from), localDay(through), isDone);
}

int currentStreak(const Habit &habit, const QDateTime &today, const IsDone &isDone)
{
    const QDate t0 = localDay(today);
    if (habit.schedule.kind == Habit::Schedule::TimesPerWeek) {
        const int n = habit.schedule.times;
        QDate ws = t0.addDays(-(weekdayNumber(t0) - 1));
        // The current week is counted only up to today and gives 1 once its target is met, else 0
        // without ending the streak. With a target of 3, two done so far, and earlier weeks of 3,
        // 4 and 1, the result is 0 + 1 + 1 = 2.
        int streak = countDone(ws, t0, isDone) >= n ? 1 : 0;
        for (int i = 0; i < kCurrentStreakWeeks; ++i) {
            ws = ws.addDays(-7);
            if (countDone(ws, ws.addDays(6), isDone) < n)
                break;
            ++streak;
        }
        return streak;
    }

    int streak = (isScheduled(habit, t0) && done(isDone, t0)) ? 1 : 0;
    QDate d = t0;
    for (int i = 0; i < kCurrentStreakDays; ++i) {
        d = d.addDays(-1);
        // Unscheduled days are passed over, so a Monday and Wednesday habit keeps its streak
        // across the Tuesday between.
        if (!isScheduled(habit, d))
            continue;
        if (!done(isDone, d))
            break;
        ++streak;
    }
    return streak;
}

int bestStreak(const Habit &habit, const QDateTime &today, const IsDone &isDone)
{
    const QDate t0 = localDay(today);
    const QDate created = localDay(habit.createdAt);

    std::optional<QDate> earliest;
    for (const QString &k : habit.completions) {
        // Keys that do not parse as a day are left out of the search for the earliest tick.
        if (const auto d = DayKey::date(k)) {
            const QDate day = d->date();
            if (!earliest || day < *earliest)
                earliest = day;
        }
    }
    QDate start = earliest.value_or(created);
    // The floor is the later of two limits, one measured from the creation day (or today, if that
    // is earlier) and one from today. A habit made 100 days ago is walked back at most 3750 days,
    // however old its first key is.
    const QDate lowest = std::max(std::min(created, t0).addDays(-kBestStreakLookBackDays), t0.addDays(-kLongestWalkDays));
    if (start < lowest)
        start = lowest;

    int best = 0;
    int run = 0;
    if (habit.schedule.kind == Habit::Schedule::TimesPerWeek) {
        const int n = habit.schedule.times;
        for (QDate ws = start.addDays(-(weekdayNumber(start) - 1)); ws <= t0; ws = ws.addDays(7)) {
            const QDate we = ws.addDays(6);
            if (countDone(ws, std::min(we, t0), isDone) >= n) {
                ++run;
                best = std::max(best, run);
            } else if (we < t0) {
                // Only a week that has fully passed resets the run; the one holding today may
                // still reach its target.
                run = 0;
            }
        }
        return best;
    }

    for (QDate d = start; d <= t0; d = d.addDays(1)) {
        if (!isScheduled(habit, d))
            continue;
        if (done(isDone, d)) {
            ++run;
            best = std::max(best, run);
        } else if (d < t0) {
            run = 0;
        }
    }
    return best;
}

double completionRate(const Habit &habit, int days, const QDateTime &today, const IsDone &isDone)
{
    const QDate t0 = localDay(today);
    // The window includes today, so 7 days start 6 days back. The 64-bit subtraction keeps the
    // smallest int from overflowing.
    const QDate windowStart = t0.addDays(-(qint64(days) - 1));
    const QDate from = std::max({windowStart, localDay(habit.createdAt), t0.addDays(-kLongestWalkDays)});

    int doneCount = 0;
    int due = 0;
    for (QDate d = from; d <= t0; d = d.addDays(1)) {
        if (!isScheduled(habit, d))
            continue;
        const bool isDoneDay = done(isDone, d);
        if (isDoneDay)
            ++doneCount;
        // Today joins the due days only once it is done. With 5 of the 6 earlier days done the
        // rate is 5/6, and ticking today makes it 6/7, never 5/7.
        if (d < t0 || isDoneDay)
            ++due;
    }

    if (habit.schedule.kind == Habit::Schedule::TimesPerWeek) {
        // The weekly target is scaled to the window, and a window shorter than a week still
        // expects a full week. Three times a week over 30 days expects about 12.9, so 9 done days
        // give 0.7.
        const double expected = double(habit.schedule.times) * std::max(double(days) / 7.0, 1.0);
        const double rate = double(doneCount) / expected;
        // A target of 0 gives no number at all; it counts as met.
        if (!(rate < 1.0))
            return 1.0;
        return rate;
    }
    return due == 0 ? 0.0 : double(doneCount) / double(due);
}

} // namespace HabitMath
