#include "HabitTestSupport.h"
#include "foundation/DayKey.h"
#include "habits/HabitMath.h"

#include <gtest/gtest.h>

namespace {

// A done predicate over a set of days, counting how often it is asked.
struct DoneDays
{
    QSet<QDate> days;
    mutable int calls = 0;
    HabitMath::IsDone predicate() const
    {
        return [this](const QDateTime &dayStart) {
            ++calls;
            EXPECT_EQ(dayStart, dayStart.date().startOfDay()) << "always asked at a day start";
            return days.contains(dayStart.date());
        };
    }
    void addRange(const QDate &from, const QDate &through)
    {
        for (QDate d = from; d <= through; d = d.addDays(1))
            days.insert(d);
    }
};

Habit withSchedule(Habit::Schedule s, const QDateTime &created = at(2020, 1, 1))
{
    Habit h;
    h.schedule = s;
    h.createdAt = created;
    return h;
}

} // namespace

TEST(HabitMath, WeeksStartOnMonday)
{
    EXPECT_EQ(HabitMath::weekStart(at(2026, 1, 11, 22, 0)), QDate(2026, 1, 5).startOfDay()) << "Sunday";
    EXPECT_EQ(HabitMath::weekStart(at(2026, 1, 5, 18, 0)), QDate(2026, 1, 5).startOfDay()) << "Monday evening";
    EXPECT_EQ(HabitMath::weekStart(at(2026, 1, 1, 8, 0)), QDate(2025, 12, 29).startOfDay()) << "across the year";

    const Habit mwf = withSchedule(Habit::Schedule::weekdays({1, 3, 5}));
    const Habit never = withSchedule(Habit::Schedule::weekdays({}));
    const Habit odd = withSchedule(Habit::Schedule::weekdays({0, 8, -1}));
    QList<bool> due;
    for (QDate d(2026, 1, 5); d <= QDate(2026, 1, 11); d = d.addDays(1)) {
        due.append(HabitMath::isScheduled(mwf, at(d.year(), d.month(), d.day(), 23, 59)));
        EXPECT_FALSE(HabitMath::isScheduled(never, d));
        EXPECT_FALSE(HabitMath::isScheduled(odd, d));
        EXPECT_TRUE(HabitMath::isScheduled(withSchedule(Habit::Schedule::timesPerWeek(2)), d));
    }
    EXPECT_EQ(due, (QList<bool>{true, false, true, false, true, false, false}));
}

TEST(HabitMath, CurrentStreakInScheduledDays)
{
    const QDateTime today = at(2026, 1, 8, 15, 0); // Thursday
    const Habit daily = withSchedule(Habit::Schedule::daily());

    DoneDays done;
    done.addRange(QDate(2026, 1, 3), QDate(2026, 1, 7)); // five days, not the sixth back, not today
    EXPECT_EQ(HabitMath::currentStreak(daily, today, done.predicate()), 5);
    done.days.insert(QDate(2026, 1, 8));
    EXPECT_EQ(HabitMath::currentStreak(daily, today, done.predicate()), 6);

    DoneDays yesterday;
    yesterday.days = {QDate(2026, 1, 7)};
    EXPECT_EQ(HabitMath::currentStreak(daily, today, yesterday.predicate()), 1);
    yesterday.days.insert(QDate(2026, 1, 8));
    EXPECT_EQ(HabitMath::currentStreak(daily, today, yesterday.predicate()), 2);

    // Monday-Wednesday-Friday, done on the last three due days: Tuesday and Thursday don't break it.
    DoneDays mwfDone;
    mwfDone.days = {QDate(2026, 1, 2), QDate(2026, 1, 5), QDate(2026, 1, 7)};
    EXPECT_EQ(HabitMath::currentStreak(withSchedule(Habit::Schedule::weekdays({1, 3, 5})), today, mwfDone.predicate()), 3);

    DoneDays none;
    EXPECT_EQ(HabitMath::currentStreak(withSchedule(Habit::Schedule::weekdays({})), today, none.predicate()), 0);
}

TEST(HabitMath, CurrentStreakInWeeks)
{
    const Habit thrice = withSchedule(Habit::Schedule::timesPerWeek(3));
    const QDateTime today = at(2026, 1, 14, 10, 0); // Wednesday
    DoneDays done;
    // The four weeks before this one, each done three times (Friday to Sunday, so each run
    // straddles nothing) ...
    for (QDate mon(2025, 12, 15); mon < QDate(2026, 1, 12); mon = mon.addDays(7))
        done.days += {mon.addDays(4), mon.addDays(5), mon.addDays(6)};
    // ... and this week twice so far.
    done.days += {QDate(2026, 1, 12), QDate(2026, 1, 13)};
    EXPECT_EQ(HabitMath::currentStreak(thrice, today, done.predicate()), 4);
    done.days.insert(QDate(2026, 1, 14));
    EXPECT_EQ(HabitMath::currentStreak(thrice, today, done.predicate()), 5);

    // Week boundaries, not rolling seven-day windows: three days late in one week and none in
    // the next is a broken week.
    DoneDays split;
    split.days = {QDate(2026, 1, 9), QDate(2026, 1, 10), QDate(2026, 1, 11)}; // Fri-Sun of last week
    EXPECT_EQ(HabitMath::currentStreak(thrice, today, split.predicate()), 1);
    split.days = {QDate(2026, 1, 10), QDate(2026, 1, 11), QDate(2026, 1, 12)}; // Sat, Sun, Mon
    EXPECT_EQ(HabitMath::currentStreak(thrice, today, split.predicate()), 0);
}

TEST(HabitMath, BestStreak)
{
    const QDateTime today = at(2026, 1, 20, 9, 0);
    Habit daily = withSchedule(Habit::Schedule::daily(), at(2025, 12, 1));
    DoneDays done;
    done.addRange(QDate(2026, 1, 1), QDate(2026, 1, 6)); // six
    done.addRange(QDate(2026, 1, 8), QDate(2026, 1, 10)); // broken by the 7th
    done.addRange(QDate(2026, 1, 17), QDate(2026, 1, 19));
    for (const QDate &d : done.days)
        daily.completions.insert(DayKey::key(d));
    EXPECT_EQ(HabitMath::bestStreak(daily, today, done.predicate()), 6);
    EXPECT_GE(HabitMath::bestStreak(daily, today, done.predicate()), HabitMath::currentStreak(daily, today, done.predicate()));

    // Walked from the earliest completion: the walk starts on 1 January, not at creation.
    done.calls = 0;
    HabitMath::bestStreak(daily, today, done.predicate());
    EXPECT_EQ(done.calls, 20);

    // Without a completion it walks from creation (a habit ticked only by its rule).
    Habit social = withSchedule(Habit::Schedule::daily(), at(2026, 1, 10, 18, 0));
    social.autoTrack = Habit::AutoTrack::socialUnder(30);
    DoneDays kept;
    kept.addRange(QDate(2026, 1, 12), QDate(2026, 1, 19));
    kept.calls = 0;
    EXPECT_EQ(HabitMath::bestStreak(social, today, kept.predicate()), 8);
    EXPECT_EQ(kept.calls, 11);

    // Weeks: a current week short of its target does not end the run.
    Habit twice = withSchedule(Habit::Schedule::timesPerWeek(2), at(2025, 12, 1));
    twice.completions = {dayKey(2025, 12, 29)};
    DoneDays weekly;
    weekly.days = {QDate(2025, 12, 29), QDate(2025, 12, 30), QDate(2026, 1, 5), QDate(2026, 1, 9),
                   QDate(2026, 1, 12),  QDate(2026, 1, 18),  QDate(2026, 1, 19)};
    EXPECT_EQ(HabitMath::bestStreak(twice, today, weekly.predicate()), 3);
    weekly.days.insert(QDate(2026, 1, 20));
    EXPECT_EQ(HabitMath::bestStreak(twice, today, weekly.predicate()), 4);
}

TEST(HabitMath, CompletionRate)
{
    const QDateTime today = at(2026, 1, 20, 9, 0);
    Habit fresh = withSchedule(Habit::Schedule::daily(), at(2026, 1, 20, 8, 0));
    DoneDays none;
    EXPECT_EQ(HabitMath::completionRate(fresh, 30, today, none.predicate()), 0.0);
    DoneDays todayDone;
    todayDone.days = {QDate(2026, 1, 20)};
    EXPECT_EQ(HabitMath::completionRate(fresh, 30, today, todayDone.predicate()), 1.0);

    // Nine past days, five done, today not yet: 5/9 over a 30-day window.
    Habit nine = withSchedule(Habit::Schedule::daily(), at(2026, 1, 11, 20, 0));
    DoneDays five;
    five.days = {QDate(2026, 1, 11), QDate(2026, 1, 13), QDate(2026, 1, 15), QDate(2026, 1, 17), QDate(2026, 1, 19)};
    EXPECT_DOUBLE_EQ(HabitMath::completionRate(nine, 30, today, five.predicate()), 5.0 / 9.0);
    EXPECT_EQ(HabitMath::completionRate(withSchedule(Habit::Schedule::weekdays({})), 30, today, none.predicate()), 0.0);

    Habit thrice = withSchedule(Habit::Schedule::timesPerWeek(3), at(2026, 1, 10));
    DoneDays six;
    six.addRange(QDate(2026, 1, 12), QDate(2026, 1, 17));
    EXPECT_NEAR(HabitMath::completionRate(thrice, 30, today, six.predicate()), 6.0 / (3.0 * 30.0 / 7.0), 1e-12);
    thrice.createdAt = at(2025, 12, 1);
    DoneDays many;
    many.addRange(QDate(2026, 1, 1), QDate(2026, 1, 13));
    EXPECT_EQ(HabitMath::completionRate(thrice, 30, today, many.predicate()), 1.0);
    EXPECT_EQ(HabitMath::completionRate(withSchedule(Habit::Schedule::timesPerWeek(0)), 30, today, none.predicate()), 1.0);
    EXPECT_EQ(HabitMath::completionRate(withSchedule(Habit::Schedule::timesPerWeek(1), at(2026, 1, 1)), 3, today, none.predicate()), 0.0)
        << "a window under a week still expects the full weekly target";
}

// Walks across the spring-forward (23-hour) and fall-back (25-hour) days visit each calendar
// day once, at its start, and count like any other week.
TEST(HabitMath, DaylightSavingWeeks)
{
    for (const QDate sunday : {QDate(2026, 3, 29), QDate(2026, 10, 25)}) {
        const QDateTime today = QDateTime(sunday.addDays(2), QTime(12, 0));
        const Habit daily = withSchedule(Habit::Schedule::daily(), at(2026, 1, 1));
        DoneDays done;
        done.addRange(sunday.addDays(-9), sunday.addDays(1));
        QList<QDate> asked;
        const HabitMath::IsDone record = [&](const QDateTime &d) {
            asked.append(d.date());
            EXPECT_EQ(d.time(), QTime(0, 0));
            return done.days.contains(d.date());
        };
        EXPECT_EQ(HabitMath::currentStreak(daily, today, record), 11) << sunday.toString();
        EXPECT_EQ(asked.count(sunday), 1);
        EXPECT_EQ(HabitMath::weekStart(QDateTime(sunday, QTime(23, 0))), sunday.addDays(-6).startOfDay());
        EXPECT_EQ(HabitMath::weekCount(sunday.addDays(-6).startOfDay(), sunday.startOfDay(), done.predicate()), 7);
        EXPECT_DOUBLE_EQ(HabitMath::completionRate(daily, 14, today, done.predicate()), 11.0 / 13.0);
        EXPECT_EQ(DayKey::key(QDateTime(sunday, QTime(23, 30))), DayKey::key(sunday));
    }
}

// Damaged data must neither crash nor stall a computation.
TEST(HabitMath, DamagedValuesStayBounded)
{
    const QDateTime today = at(2026, 1, 20, 9, 0);
    DoneDays all;
    const HabitMath::IsDone always = [&](const QDateTime &) {
        ++all.calls;
        return true;
    };

    // A completion dated in year 1: the walk stops ten years before the habit was made.
    Habit old = withSchedule(Habit::Schedule::daily(), at(2025, 6, 1));
    old.completions = {QStringLiteral("0001-01-01"), dayKey(2026, 1, 1)};
    const int best = HabitMath::bestStreak(old, today, always);
    EXPECT_LE(all.calls, 3650 + 250);
    EXPECT_EQ(best, all.calls);

    // Same for a creation date far in the past and a times-per-week habit.
    Habit ancient = withSchedule(Habit::Schedule::timesPerWeek(1), QDateTime(QDate(-20000, 1, 1), QTime(0, 0)));
    all.calls = 0;
    EXPECT_GT(HabitMath::bestStreak(ancient, today, always), 0);
    EXPECT_LE(all.calls, 36525 + 7);
    all.calls = 0;
    HabitMath::completionRate(ancient, std::numeric_limits<int>::max(), today, always);
    EXPECT_LE(all.calls, 36526);

    // A current streak is capped however far back the habit has been kept.
    all.calls = 0;
    EXPECT_EQ(HabitMath::currentStreak(withSchedule(Habit::Schedule::daily()), today, always), 3651);
    EXPECT_EQ(HabitMath::currentStreak(withSchedule(Habit::Schedule::timesPerWeek(2)), today, always), 261);

    // Weekday numbers outside 1...7 are simply never due.
    const Habit odd = withSchedule(Habit::Schedule::weekdays({0, 8, 99, -7}));
    EXPECT_EQ(HabitMath::currentStreak(odd, today, always), 0);
    EXPECT_EQ(HabitMath::bestStreak(odd, today, always), 0);
    EXPECT_EQ(HabitMath::completionRate(odd, 30, today, always), 0.0);

    // Results from the creation day on are what an unbounded walk gives.
    Habit recent = withSchedule(Habit::Schedule::daily(), at(2026, 1, 1));
    recent.completions = {dayKey(2025, 12, 20)};
    DoneDays run;
    run.addRange(QDate(2025, 12, 20), QDate(2026, 1, 19));
    EXPECT_EQ(HabitMath::bestStreak(recent, today, run.predicate()), 31);
}
