/*
 * Tests HabitForm, the editing state behind the new and edit habit dialogs. A form is built from a
 * habit, the feature switches and a clock; it derives its choices and stepper values from the
 * habit, setters change them, and result() turns them back into a habit to store. What the form
 * hides or does not show has to come through result() unchanged, apart from goals that the
 * tracking rule rules out. The reminder tests also follow a saved time through the store's file
 * and the notifier, including days when the clocks change.
 */
#include "HabitViewSupport.h"
#include "ScopedTimeZone.h"
#include "habits/HabitForm.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {
// The four switches are on in a default HabitFeatures; onboarding is the one flag that has to be
// set.
HabitFeatures allOn()
{
    HabitFeatures f;
    f.hasOnboarded = true;
    return f;
}
// Taking a pointer to member lets each test name the one switch it wants off.
HabitFeatures without(bool HabitFeatures::*field)
{
    HabitFeatures f = allOn();
    f.*field = false;
    return f;
}
} // namespace

class HabitFormTest : public HabitViewTest
{
protected:
    // Completions, progress and the archived flag have no control in the form, so they are filled
    // in here to show whether a save loses them.
    Habit base() const
    {
        Habit h = habit(QStringLiteral("Read"));
        h.completions = {dayKey(2026, 1, 5)};
        h.progress = QMap<QString, int>{{dayKey(2026, 1, 5), 4}};
        h.archived = true;
        return h;
    }
};

TEST_F(HabitFormTest, ANewHabitOpensWithTheReadyDefaults)
{
    // The name stays empty, and that is what makes the form treat the habit as new.
    Habit h;
    h.symbol = QStringLiteral("sparkles");
    h.category = QStringLiteral("Focus");
    HabitForm form(h, allOn(), &clock);
    EXPECT_TRUE(form.isNew());
    EXPECT_EQ(form.title(), "New Habit");
    EXPECT_EQ(form.primaryLabel(), "Add Habit");
    EXPECT_EQ(form.scheduleChoice(), "Every day");
    // The chips start at Monday to Friday even while the choice is "Every day", so switching to
    // "Pick days" does not begin with an empty set.
    EXPECT_EQ(form.pickedDays(), (QSet<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(form.timesPerWeek(), 3);
    EXPECT_EQ(form.trackingChoice(), "Manual");
    EXPECT_EQ(form.focusMinutes(), 60);
    EXPECT_EQ(form.socialMinutes(), 30);
    EXPECT_EQ(form.goalChoice(), "Check off");
    EXPECT_EQ(form.goalAmount(), 10);
    EXPECT_EQ(form.goalUnit(), "");
    EXPECT_FALSE(form.remind());
    EXPECT_EQ(form.reminderHour(), 20);
    EXPECT_EQ(form.reminderMinute(), 0);
    // The stored reminder is just an hour and a minute; the date of this value comes from the test
    // clock's day.
    EXPECT_EQ(form.reminderTime().date(), QDate(2026, 1, 7));
    EXPECT_FALSE(form.canSave()) << "no name yet";
}

TEST_F(HabitFormTest, SchedulesDeriveAndSave)
{
    // Stored and saved schedules differ where the form normalises. The chips are a set, so {3, 1}
    // is saved as {1, 3}, and the five working days are recognised as "Weekdays" in whatever order
    // they were stored.
    const struct
    {
        Habit::Schedule stored;
        const char *choice;
        QSet<int> picked;
        Habit::Schedule saved;
        bool savable;
    } cases[] = {
        {Habit::Schedule::weekdays({5, 1, 2, 3, 4}), "Weekdays", {1, 2, 3, 4, 5}, Habit::Schedule::weekdays({1, 2, 3, 4, 5}), true},
        {Habit::Schedule::weekdays({3, 1}), "Pick days", {1, 3}, Habit::Schedule::weekdays({1, 3}), true},
        {Habit::Schedule::weekdays({}), "Pick days", {}, Habit::Schedule::weekdays({}), false},
        // A day no chip stands for is ignored by the chips.
        {Habit::Schedule::weekdays({9, 2}), "Pick days", {2}, Habit::Schedule::weekdays({2}), true},
        {Habit::Schedule::timesPerWeek(4), "Times a week", {1, 2, 3, 4, 5}, Habit::Schedule::timesPerWeek(4), true},
        {Habit::Schedule::daily(), "Every day", {1, 2, 3, 4, 5}, Habit::Schedule::daily(), true},
    };
    for (const auto &c : cases) {
        Habit h = base();
        h.schedule = c.stored;
        HabitForm form(h, allOn(), &clock);
        EXPECT_EQ(form.scheduleChoice(), c.choice) << c.choice;
        EXPECT_EQ(form.pickedDays(), c.picked) << c.choice;
        EXPECT_EQ(form.canSave(), c.savable) << c.choice;
        // result() is also checked for the case that cannot be saved: it still returns the empty
        // day list, and canSave() is what tells the caller to hold it back.
        EXPECT_EQ(form.result().schedule, c.saved) << c.choice;
    }
}

TEST_F(HabitFormTest, DayChipsToggleAndOnlyTheCurrentChoiceIsSaved)
{
    Habit h = base();
    h.schedule = Habit::Schedule::weekdays({});
    HabitForm form(h, allOn(), &clock);
    EXPECT_FALSE(form.canSave());
    form.toggleDay(6);
    EXPECT_TRUE(form.canSave());
    form.toggleDay(2);
    form.toggleDay(8); // no such chip
    // The chips were switched on as 6, then 2, but the saved list is in ascending order, which
    // matters because weekday lists compare in order.
    EXPECT_EQ(form.result().schedule, Habit::Schedule::weekdays({2, 6}));
    const QVariantList chips = form.dayChips();
    ASSERT_EQ(chips.size(), 7);
    // Day numbers start at 1 for Monday while the list starts at 0, so day 2 is at index 1.
    EXPECT_EQ(chips.at(1).toMap().value("label").toString(), "Tue");
    EXPECT_TRUE(chips.at(1).toMap().value("picked").toBool());
    EXPECT_FALSE(chips.at(0).toMap().value("picked").toBool());

    form.toggleDay(6);
    form.toggleDay(2);
    EXPECT_FALSE(form.canSave()) << "every chip off";
    // "Weekdays" stands for a fixed set of days, so the form can be saved again although every
    // chip was just switched off.
    form.setScheduleChoice("Weekdays");
    EXPECT_TRUE(form.canSave());
    EXPECT_EQ(form.result().schedule, Habit::Schedule::weekdays({1, 2, 3, 4, 5}));
    form.setScheduleChoice("Times a week");
    // The count starts at its default of 3, so one step gives 4.
    form.stepTimesPerWeek(+1);
    EXPECT_EQ(form.result().schedule, Habit::Schedule::timesPerWeek(4));
    form.setScheduleChoice("Every day");
    EXPECT_EQ(form.result().schedule, Habit::Schedule::daily());
}

TEST_F(HabitFormTest, NamesAreTrimmedAndASpacesOnlyNameCannotBeSaved)
{
    HabitForm form(base(), allOn(), &clock);
    form.setName(QStringLiteral("   \t"));
    EXPECT_FALSE(form.canSave());
    // The trailing no-break space has to go as well as the ordinary ones.
    form.setName(QStringLiteral("  Read \u00A0"));
    EXPECT_TRUE(form.canSave());
    EXPECT_EQ(form.result().name, "Read");
}

TEST_F(HabitFormTest, GoalsDeriveAndSave)
{
    Habit zero = base();
    // A stored amount of 0 is not a goal to reach, so the form opens on "Check off" but still
    // shows the 0 as it came.
    zero.goalAmount = 0;
    HabitForm zeroForm(zero, allOn(), &clock);
    EXPECT_EQ(zeroForm.goalChoice(), "Check off");
    EXPECT_EQ(zeroForm.goalAmount(), 0);
    zeroForm.stepGoalAmount(+1);
    EXPECT_EQ(zeroForm.goalAmount(), 1) << "a step lands in the stepper's range";

    Habit pages = base();
    pages.goalAmount = 20;
    pages.goalUnit = QStringLiteral("pages");
    HabitForm form(pages, allOn(), &clock);
    EXPECT_EQ(form.goalChoice(), "Reach an amount");
    EXPECT_EQ(form.goalLabel(), "Goal: 20");
    EXPECT_TRUE(form.showsAmountRow());
    form.setGoalUnit(QStringLiteral("   "));
    Habit saved = form.result();
    EXPECT_EQ(saved.goalAmount, 20);
    EXPECT_EQ(saved.goalUnit, std::nullopt) << "a spaces-only unit is no unit";
    form.setGoalUnit(QStringLiteral(" glasses "));
    EXPECT_EQ(form.result().goalUnit, QStringLiteral("glasses"));
    // Leaving the amount goal clears the amount and the unit together, so no unit is saved without
    // its number.
    form.setGoalChoice("Check off");
    EXPECT_EQ(form.result().goalAmount, std::nullopt);
    EXPECT_EQ(form.result().goalUnit, std::nullopt);
    EXPECT_EQ(form.result().progress, pages.progress) << "logged amounts stay";

    // Auto-tracking on: an automatic rule hides the goal and drops it on save.
    form.setGoalChoice("Reach an amount");
    form.setTrackingChoice("Focus session");
    EXPECT_FALSE(form.showsGoalSection());
    EXPECT_TRUE(form.showsFocusStepper());
    saved = form.result();
    // The habit was manual and had no minutes of its own, so the focus stepper still holds its
    // default of 60.
    EXPECT_EQ(saved.autoTrack, Habit::AutoTrack::focusSession(60));
    EXPECT_EQ(saved.goalAmount, std::nullopt);

    // Auto-tracking off: the stored rule stays, and only a manual habit keeps an amount goal.
    Habit focus = pages;
    focus.autoTrack = Habit::AutoTrack::focusSession(90);
    HabitForm offForm(focus, without(&HabitFeatures::autoTracking), &clock);
    EXPECT_TRUE(offForm.showsGoalSection());
    EXPECT_FALSE(offForm.showsTrackingSection());
    // The tracking section is hidden here, so this choice must not reach the saved habit; the
    // stored 90-minute rule has to survive.
    offForm.setTrackingChoice("Manual");
    saved = offForm.result();
    EXPECT_EQ(saved.autoTrack, Habit::AutoTrack::focusSession(90));
    // The goal is dropped because the kept rule is automatic, although the goal section was
    // showing and the form was set to "Manual".
    EXPECT_EQ(saved.goalAmount, std::nullopt);
    EXPECT_EQ(saved.goalUnit, std::nullopt);
}

TEST_F(HabitFormTest, TrackingDerivesAndSaves)
{
    Habit social = base();
    social.autoTrack = Habit::AutoTrack::socialUnder(45);
    HabitForm form(social, allOn(), &clock);
    EXPECT_EQ(form.trackingChoice(), "Social media limit");
    EXPECT_EQ(form.socialMinutes(), 45);
    // Each tracking rule has its own minutes, so the stored 45 goes to the social stepper and the
    // focus one keeps its default.
    EXPECT_EQ(form.focusMinutes(), 60);
    EXPECT_EQ(form.socialLabel(), "Done when social media stays under 45 min");
    // Social minutes move in steps of 5, from 45 to 50. Focus minutes below move in steps of 15,
    // from 60 to 75.
    form.stepSocialMinutes(+1);
    EXPECT_EQ(form.result().autoTrack, Habit::AutoTrack::socialUnder(50));
    form.setTrackingChoice("Focus session");
    form.stepFocusMinutes(+1);
    EXPECT_EQ(form.focusLabel(), "Done after a 75-min focus session");
    EXPECT_EQ(form.result().autoTrack, Habit::AutoTrack::focusSession(75));
    form.setTrackingChoice("Manual");
    EXPECT_EQ(form.result().autoTrack, Habit::AutoTrack::manual());
}

TEST_F(HabitFormTest, SteppersStayInTheirRanges)
{
    HabitForm form(base(), allOn(), &clock);
    // Three steps take the count from 3 to its upper limit of 6; the other seven must change
    // nothing.
    for (int i = 0; i < 10; ++i)
        form.stepTimesPerWeek(+1);
    EXPECT_EQ(form.timesPerWeek(), 6);
    EXPECT_FALSE(form.canStep("times", +1));
    EXPECT_TRUE(form.canStep("times", -1));
    EXPECT_EQ(form.timesLabel(), "6 times a week");
    // From 30 in steps of 5, the fifth step reaches the lower limit of 5 and the remaining fifteen
    // stay there.
    for (int i = 0; i < 20; ++i)
        form.stepSocialMinutes(-1);
    EXPECT_EQ(form.socialMinutes(), 5);
    EXPECT_FALSE(form.canStep("social", -1));
    // From 60 in steps of 15, eight steps reach 180 and the other twelve are ignored.
    for (int i = 0; i < 20; ++i)
        form.stepFocusMinutes(+1);
    EXPECT_EQ(form.focusMinutes(), 180);
    EXPECT_EQ(HabitForm::stepped(1000, +1, HabitForm::kGoalRange), 1000);
    EXPECT_EQ(HabitForm::stepped(1, -1, HabitForm::kGoalRange), 1);
}

TEST_F(HabitFormTest, RemindersDeriveAndSave)
{
    // An hour without a minute opens switched off at that hour; saving removes the hour.
    Habit half = base();
    half.reminderHour = 7;
    HabitForm form(half, allOn(), &clock);
    EXPECT_FALSE(form.remind());
    EXPECT_EQ(form.reminderHour(), 7);
    EXPECT_EQ(form.reminderMinute(), 0);
    Habit saved = form.result();
    EXPECT_EQ(saved.reminderHour, std::nullopt);
    EXPECT_EQ(saved.reminderMinute, std::nullopt);

    // With the reminder feature off, both stay as they came.
    HabitForm off(half, without(&HabitFeatures::reminders), &clock);
    EXPECT_FALSE(off.showsReminderSection());
    // The switch is hidden while the feature is off, so even turning it on must not complete or
    // clear the stored half reminder.
    off.setRemind(true);
    saved = off.result();
    EXPECT_EQ(saved.reminderHour, 7);
    EXPECT_EQ(saved.reminderMinute, std::nullopt);

    // A full reminder opens switched on; a picked time is saved.
    Habit full = base();
    full.reminderHour = 21;
    full.reminderMinute = 30;
    HabitForm on(full, allOn(), &clock);
    EXPECT_TRUE(on.remind());
    on.setReminderTime(6, 45);
    saved = on.result();
    EXPECT_EQ(saved.reminderHour, 6);
    EXPECT_EQ(saved.reminderMinute, 45);
    // Switching off removes the stored time, including the one just picked, rather than keeping it
    // for later.
    on.setRemind(false);
    EXPECT_EQ(on.result().reminderHour, std::nullopt);
}

TEST_F(HabitFormTest, ReminderTimesOfAClockChange)
{
    // Clocks go forward at 02:00 on 29 March 2026: 02:30 does not exist, and reads with the
    // offset before the change, as 03:30.
    const QDateTime gap = HabitForm::timeToday(at(2026, 3, 29, 9), 2, 30);
    EXPECT_EQ(gap.date(), QDate(2026, 3, 29));
    EXPECT_EQ(gap.time(), QTime(3, 30));
    // Clocks go back at 03:00 on 25 October 2026: 02:30 comes twice, the first one counts.
    const QDateTime twice = HabitForm::timeToday(at(2026, 10, 25, 9), 2, 30);
    EXPECT_EQ(twice.time(), QTime(2, 30));
    // The first 02:30 is still in summer time, at UTC+2, or 7200 seconds. The second one would
    // have an offset of 3600.
    EXPECT_EQ(twice.offsetFromUtc(), 2 * 3600);
    // A damaged hour gives the current moment.
    EXPECT_EQ(HabitForm::timeToday(at(2026, 1, 7, 9, 15), 31, 0), at(2026, 1, 7, 9, 15));

    // The form keeps the daily time as stored, whatever today's clocks do.
    clock.set(at(2026, 3, 29, 9));
    Habit h = base();
    h.reminderHour = 2;
    h.reminderMinute = 30;
    HabitForm form(h, allOn(), &clock);
    EXPECT_EQ(form.reminderHour(), 2);
    // timeToday() would turn 02:30 into 03:30 on this day. Saving that value would shift the
    // reminder for good, so the form has to return the stored hour and minute instead.
    const Habit saved = form.result();
    EXPECT_EQ(saved.reminderHour, 2);
    EXPECT_EQ(saved.reminderMinute, 30);

    // A time no clock shows (a damaged file) opens as the time now.
    h.reminderHour = 31;
    HabitForm damaged(h, allOn(), &clock);
    EXPECT_EQ(damaged.reminderHour(), 9);
    EXPECT_EQ(damaged.reminderMinute(), 0);
}

// A reminder time is a wall-clock time for every day: typed, stepped onto, or opened and saved on
// the night New York's clocks skip it, it stays 2:30 in the habits file. Only that night's
// reminder moves, to 3:30 as iCalendar reads a skipped time; the next day's is at 2:30 again.
TEST_F(HabitFormTest, AReminderTimeTheClocksSkipTodayStaysTheTimeSet)
{
    // The zone has to be in place before any local date and time is made, as those below are all
    // read in it.
    ScopedTimeZone newYork("America/New_York");
    const QDate jump(2026, 3, 8); // 02:00 becomes 03:00
    // Makes sure that the zone data in use really skips 2:30 on this date; otherwise the cases
    // would pass without testing the gap.
    ASSERT_FALSE(QDateTime(jump, QTime(2, 30)).isValid());
    // At 00:15 the skipped time is still ahead, so that night's reminder gets scheduled and can be
    // checked.
    clock.set(QDateTime(jump, QTime(0, 15)));

    struct Case
    {
        const char *how;
        bool stored; // the habit had 2:30 before the form opened
        std::function<void(HabitForm &)> set;
    };
    const QList<Case> cases = {
        {"typed", false, [](HabitForm &f) { EXPECT_TRUE(f.enterReminderTime("2:30 AM")); }},
        {"stepped onto", false,
         [](HabitForm &f) {
             EXPECT_TRUE(f.enterReminderTime("1:30 AM"));
             // Position 0 puts the cursor in the hour, so 1:30 steps to 2:30, a time that does not
             // exist today.
             f.stepReminderTime(0, 1);
         }},
        {"opened and saved unchanged", true, [](HabitForm &) {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        Habit h = habit(QStringLiteral("Night owl"));
        if (c.stored) {
            h.reminderHour = 2;
            h.reminderMinute = 30;
        }
        HabitForm form(h, allOn(), &clock);
        // The first two cases start without a reminder and need it switched on, or result() would
        // save no time; the stored case opens switched on already.
        form.setRemind(true);
        c.set(form);
        EXPECT_EQ(form.reminderTimeText(), "2:30 AM");
        store.add(form.result());

        // In the file: a fresh store reads it back.
        HabitStore fresh({&clock, &notifier});
        fresh.activate(QStringLiteral("student"));
        const QList<Habit> read = fresh.habits();
        const auto kept = std::find_if(read.begin(), read.end(), [&](const Habit &s) { return s.id == h.id; });
        // An assertion rather than an expectation, because the iterator is dereferenced next.
        ASSERT_NE(kept, read.end());
        EXPECT_EQ(kept->reminderHour, 2);
        EXPECT_EQ(kept->reminderMinute, 30);

        QList<Notifier::Request> alerts;
        for (const Notifier::Request &r : notifier.pending()) {
            // The notifier may hold requests for other habits, so both the title and the
            // upper-case id have to match.
            if (r.title == h.name && r.identifier.contains(h.id.toString(QUuid::WithoutBraces).toUpper()))
                alerts << r;
        }
        // Both alerts are read by index below, and the test expects them in the order in which
        // they fire.
        ASSERT_GE(alerts.size(), 2);
        // Comparing in UTC fixes the exact moment: after the jump New York is at UTC-4, so 3:30 is
        // 07:30 UTC, and 2:30 the next day is 06:30 UTC.
        EXPECT_EQ(alerts[0].fireAt.toUTC(), QDateTime(jump, QTime(7, 30), QTimeZone::utc())) << "3:30 EDT";
        EXPECT_EQ(alerts[0].fireAt.toLocalTime().time(), QTime(3, 30));
        EXPECT_EQ(alerts[1].fireAt.toUTC(), QDateTime(jump.addDays(1), QTime(6, 30), QTimeZone::utc())) << "2:30 EDT";
        // Each case shares the store and the notifier, so its habit and alerts are taken out
        // before the next one.
        store.remove(h);
    }
}

// The reminder time is typed, as the reminder editor's is: a time in the computer's language with
// hours and minutes only; a text that names no time changes nothing; Up and Down step the part
// under the cursor, round the clock.
TEST_F(HabitFormTest, TheReminderTimeIsTypedAndStepped)
{
    // The default locale belongs to the whole process, so it is kept here and put back at the end
    // for the tests that follow.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    HabitForm form(base(), allOn(), &clock);
    form.setRemind(true);
    EXPECT_EQ(form.reminderTimeText(), "8:00 PM");
    EXPECT_TRUE(form.enterReminderTime("7:45 am"));
    EXPECT_EQ(form.reminderTimeText(), "7:45 AM");
    EXPECT_FALSE(form.enterReminderTime("25:00"));
    EXPECT_FALSE(form.enterReminderTime("soon"));
    // Still the last accepted time: a refused text must leave the hour and the minute alone.
    EXPECT_EQ(form.reminderTimeText(), "7:45 AM");
    form.stepReminderTime(0, 1); // the cursor in the hour
    EXPECT_EQ(form.reminderTimeText(), "8:45 AM");
    form.stepReminderTime(5, -1); // in the minutes
    EXPECT_EQ(form.reminderTimeText(), "8:44 AM");
    // Nine hours back from 8 is -1, which wraps to 23, and the minutes stay at 44.
    form.stepReminderTime(1, -9);
    EXPECT_EQ(form.reminderTimeText(), "11:44 PM");
    // Four digits without a separator are read as hour and minute, on the 24-hour clock even in a
    // locale that writes AM and PM.
    EXPECT_TRUE(form.enterReminderTime("1430"));
    const Habit saved = form.result();
    EXPECT_EQ(saved.reminderHour, 14);
    EXPECT_EQ(saved.reminderMinute, 30);

    // The same form now shows 24-hour text, so the wording follows the current locale while the
    // stored time does not change.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(form.reminderTimeText(), "14:30");
    QLocale::setDefault(before);
}

TEST_F(HabitFormTest, ASaveKeepsWhatTheFormDoesNotShow)
{
    const Habit h = base();
    HabitForm form(h, allOn(), &clock);
    EXPECT_FALSE(form.isNew());
    EXPECT_EQ(form.title(), "Edit Habit");
    EXPECT_EQ(form.primaryLabel(), "Save");
    form.setSymbol("leaf.fill");
    form.setCategory("Health");
    const Habit saved = form.result();
    // These five fields must match the original habit. A new id, for example, would turn the edit
    // into a different habit in the store.
    EXPECT_EQ(saved.id, h.id);
    EXPECT_EQ(saved.completions, h.completions);
    EXPECT_EQ(saved.createdAt, h.createdAt);
    EXPECT_EQ(saved.archived, h.archived);
    EXPECT_EQ(saved.progress, h.progress);
    EXPECT_EQ(saved.symbol, "leaf.fill");
    EXPECT_EQ(saved.category, "Health");

    // A stored habit with an empty name opens with the wording of a new one and keeps its id.
    Habit unnamed = h;
    unnamed.name.clear();
    HabitForm again(unnamed, allOn(), &clock);
    EXPECT_TRUE(again.isNew());
    EXPECT_EQ(again.primaryLabel(), "Add Habit");
    again.setName("Walk");
    // Being new is judged by the empty name alone, so saving must keep the stored id and not
    // create a second habit.
    EXPECT_EQ(again.result().id, h.id);
}
