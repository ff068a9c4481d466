/*
 * Checks the wording of the habit pages: week summary, schedule, goal, automatic status, trimmed
 * names and dates. Most tests run a table of inputs picked at rounding and limit boundaries and
 * compare whole strings, so a changed separator fails too. The functions get what they need as
 * arguments, including the locale and whether auto-tracking is on, so no store, clock or fixture
 * takes part.
 */
#include "HabitTestSupport.h"
#include "habits/HabitTexts.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {
Habit readHabitOn(Habit::Schedule s)
{
    Habit h;
    h.name = QStringLiteral("Read");
    h.schedule = s;
    return h;
}
const QLocale kUS(QLocale::English, QLocale::UnitedStates);
} // namespace

TEST(HabitTexts, SummaryLine)
{
    // Halves round away from zero, and the change is worked out from the unrounded rates: 0.75
    // against 0.625 is 12.5 points, shown as 13, though the rounded 75 and 63 differ by 12. A
    // change that rounds to 0, such as 0.501 against 0.5, reads as the same. With last week at 0
    // the comparison is dropped.
    const struct
    {
        bool active;
        double thisWeek, lastWeek;
        const char *line;
    } cases[] = {
        {false, 0.9, 0.5, "Build routines that stick. Everything stays on this computer."},
        {true, 0.4, 0.0, "This week 40% of habits done"},
        {true, 0.0, 0.0, "This week 0% of habits done"},
        {true, 0.625, 0.5, "This week 63% \u00B7 up 13% from last week"},
        {true, 0.5, 0.625, "This week 50% \u00B7 down 13% from last week"},
        {true, 0.501, 0.5, "This week 50% \u00B7 same as last week"},
        {true, 0.75, 0.625, "This week 75% \u00B7 up 13% from last week"},
        {true, 1.0, 0.25, "This week 100% \u00B7 up 75% from last week"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(HabitTexts::summaryLine(c.active, {c.thisWeek, c.lastWeek}), QString::fromUtf8(c.line))
            << c.thisWeek << " / " << c.lastWeek;
    }
}

TEST(HabitTexts, ScheduleText)
{
    // Day numbers run from 1 for Monday to 7 for Sunday and are sorted before naming, so {5, 1, 3}
    // starts with Mon. Monday to Friday in mixed order collapses to one word, but seven listed
    // days stay a list. Duplicates are kept.
    const struct
    {
        Habit::Schedule schedule;
        const char *text;
    } cases[] = {
        {Habit::Schedule::daily(), "Every day"},
        {Habit::Schedule::timesPerWeek(3), "3\u00D7 a week"},
        {Habit::Schedule::weekdays({5, 1, 3}), "Mon, Wed, Fri"},
        {Habit::Schedule::weekdays({3, 5, 1, 4, 2}), "Weekdays"},
        {Habit::Schedule::weekdays({1, 2, 3, 4, 5, 6, 7}), "Mon, Tue, Wed, Thu, Fri, Sat, Sun"},
        {Habit::Schedule::weekdays({}), ""},
        {Habit::Schedule::weekdays({1, 1}), "Mon, Mon"},
        // Numbers no weekday has (a damaged file) show as numbers.
        {Habit::Schedule::weekdays({9}), "9"},
        {Habit::Schedule::weekdays({2, 0, -4}), "-4, 0, Tue"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HabitTexts::scheduleText(readHabitOn(c.schedule)), QString::fromUtf8(c.text)) << c.text;
}

TEST(HabitTexts, GoalText)
{
    Habit focus = readHabitOn(Habit::Schedule::daily());
    // The tracking goal shows while the flag is true; with it false the text falls back to the
    // amount goal, and this habit has none.
    focus.autoTrack = Habit::AutoTrack::focusSession(90);
    EXPECT_EQ(HabitTexts::goalText(focus, true), "Goal: 90-min focus session");
    EXPECT_EQ(HabitTexts::goalText(focus, false), "Goal: check off");

    Habit social = focus;
    social.autoTrack = Habit::AutoTrack::socialUnder(30);
    EXPECT_EQ(HabitTexts::goalText(social, true), "Goal: under 30 min social");

    Habit pages = readHabitOn(Habit::Schedule::daily());
    pages.goalAmount = 10;
    pages.goalUnit = QStringLiteral("pages");
    EXPECT_EQ(HabitTexts::goalText(pages, true), "Goal: 10 pages a day");
    pages.goalUnit.reset();
    EXPECT_EQ(HabitTexts::goalText(pages, true), "Goal: 10 a day");
    pages.goalAmount = 12000;
    EXPECT_EQ(HabitTexts::goalText(pages, true), "Goal: 12000 a day") << "no digit grouping";
    pages.goalAmount = 0;
    EXPECT_EQ(HabitTexts::goalText(pages, true), "Goal: check off");
}

TEST(HabitTexts, PillChoiceAndAutomaticStatus)
{
    Habit h = readHabitOn(Habit::Schedule::daily());
    // An amount pill needs a goal above 0 and a habit ticked by hand. The last two rows differ in
    // the flag alone: with auto-tracking off, a focus-session habit with a goal of 10 counts as
    // manual.
    const struct
    {
        std::optional<int> goal;
        Habit::AutoTrack track;
        bool autoTracking;
        bool amountPill;
    } pills[] = {
        {10, Habit::AutoTrack::manual(), true, true},          {0, Habit::AutoTrack::manual(), true, false},
        {-2, Habit::AutoTrack::manual(), true, false},         {std::nullopt, Habit::AutoTrack::manual(), true, false},
        {10, Habit::AutoTrack::focusSession(30), true, false}, {10, Habit::AutoTrack::focusSession(30), false, true},
    };
    for (const auto &p : pills) {
        h.goalAmount = p.goal;
        h.autoTrack = p.track;
        EXPECT_EQ(HabitTexts::usesAmountPill(h, p.autoTracking), p.amountPill) << p.goal.value_or(-99);
    }

    Habit focus = h;
    focus.autoTrack = Habit::AutoTrack::focusSession(45);
    Habit social = h;
    social.autoTrack = Habit::AutoTrack::socialUnder(30);
    Habit manual = h;
    manual.autoTrack = Habit::AutoTrack::manual();
    // For a social habit the minutes pick the text, not the done flag: 12.9 is on track with done
    // set, 29.99 without. Minutes are cut, not rounded, so 29.99 shows 29 and cannot read as the
    // limit, while exactly 30.0 is already over.
    const struct
    {
        Habit habit;
        bool done;
        std::optional<double> minutes;
        const char *text;
    } statuses[] = {
        {focus, true, std::nullopt, "Auto \u00B7 done by a focus session"},
        {focus, false, std::nullopt, "Auto \u00B7 finish a 45-min focus session"},
        {social, false, std::nullopt, "Auto \u00B7 under 30 min of social media"},
        {social, true, 12.9, "Auto \u00B7 12 of 30 min \u00B7 on track"},
        {social, false, 29.99, "Auto \u00B7 29 of 30 min \u00B7 on track"},
        {social, false, 30.0, "Auto \u00B7 over the 30-min limit today"},
        {social, false, 95.0, "Auto \u00B7 over the 30-min limit today"},
        {manual, true, 5.0, ""},
    };
    for (const auto &s : statuses)
        EXPECT_EQ(HabitTexts::autoStatus(s.habit, s.done, s.minutes), QString::fromUtf8(s.text)) << s.text;
}

TEST(HabitTexts, TrimmingTakesSpacesAndTabsButNotLineBreaks)
{
    EXPECT_EQ(HabitTexts::trimmedSpaces(QStringLiteral("  Read\t")), "Read");
    EXPECT_EQ(HabitTexts::trimmedSpaces(QStringLiteral("\u00A0Read a book\u2003")), "Read a book");
    // A line break at either end stops the trimming, unlike QString::trimmed, which would give
    // plain Read.
    EXPECT_EQ(HabitTexts::trimmedSpaces(QStringLiteral("\nRead\n")), "\nRead\n");
    EXPECT_EQ(HabitTexts::trimmedSpaces(QStringLiteral(" \t \u3000")), "");
}

TEST(HabitTexts, DatesFollowTheLocale)
{
    // Offset 0 gives fixed words instead of dates; the other weeks name the month on both sides,
    // even within one month.
    EXPECT_EQ(HabitTexts::weekTitle(0, QDate(2026, 1, 5), QDate(2026, 1, 11), kUS), "THIS WEEK");
    EXPECT_EQ(HabitTexts::weekTitle(-1, QDate(2025, 12, 29), QDate(2026, 1, 4), kUS), "DEC 29 \u2013 JAN 4");
    EXPECT_EQ(HabitTexts::weekTitle(-2, QDate(2025, 11, 24), QDate(2025, 11, 30), kUS), "NOV 24 \u2013 NOV 30");
    EXPECT_EQ(HabitTexts::abbreviatedDate(QDate(2026, 12, 8), kUS), "Dec 8, 2026");
    EXPECT_EQ(HabitTexts::weekdayMonthDay(QDate(2026, 12, 14), kUS), "Monday, December 14");
    const QLocale german(QLocale::German, QLocale::Germany);
    // The German checks look for the weekday and the year instead of whole strings, because the
    // exact date pattern comes from Qt's locale data.
    EXPECT_FALSE(HabitTexts::abbreviatedDate(QDate(2026, 12, 8), german).contains(QStringLiteral("Dienstag")));
    EXPECT_TRUE(HabitTexts::weekdayMonthDay(QDate(2026, 12, 8), german).startsWith(QStringLiteral("Dienstag")));
    EXPECT_FALSE(HabitTexts::weekdayMonthDay(QDate(2026, 12, 8), german).contains(QStringLiteral("2026")));
}
