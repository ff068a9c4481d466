/*
 * Holds the editable state of the habit form and turns it back into a Habit. The constructor
 * unpacks a habit into a choice text per section plus a value for each alternative, including
 * those not chosen, so switching a choice back and forth loses nothing. Setters and steppers
 * change that state and emit changed() only on a real difference. The shows... methods and
 * canSave() derive what the form offers from the choices and the enabled features. result() packs
 * the state into a copy of the original habit and leaves the form itself untouched.
 */
#include "HabitForm.h"

#include "HabitTexts.h"
#include "foundation/TypedTime.h"

#include "platform/WallTime.h"

#include <QVariantMap>

#include <algorithm>

namespace {
// These texts are both what the option lists return and what the choices are compared with, so
// each wording must stay in this one place.
const QString kEveryDay = QStringLiteral("Every day");
const QString kWeekdays = QStringLiteral("Weekdays");
const QString kPickDays = QStringLiteral("Pick days");
const QString kTimesAWeek = QStringLiteral("Times a week");
const QString kManual = QStringLiteral("Manual");
const QString kFocusSession = QStringLiteral("Focus session");
const QString kSocialLimit = QStringLiteral("Social media limit");
const QString kCheckOff = QStringLiteral("Check off");
const QString kReachAmount = QStringLiteral("Reach an amount");
const QSet<int> kMondayToFriday{1, 2, 3, 4, 5};
} // namespace

HabitForm::HabitForm(const Habit &habit, const HabitFeatures &features, Clock *clock, QObject *parent)
    : QObject(parent), m_habit(habit), m_features(features), m_clock(clock)
{
    // An empty name is what marks a habit as new; title() and primaryLabel() depend on it, and
    // later typing does not change it.
    m_isNew = habit.name.isEmpty();

    switch (habit.schedule.kind) {
    case Habit::Schedule::Weekdays: {
        QList<int> sorted = habit.schedule.days;
        std::sort(sorted.begin(), sorted.end());
        // Sorting makes the stored order irrelevant: 5, 1, 3, 2, 4 still opens as "Weekdays". Any
        // other list, such as 1, 3, 5, opens as "Pick days".
        m_scheduleChoice = sorted == QList<int>{1, 2, 3, 4, 5} ? kWeekdays : kPickDays;
        // A day no chip stands for (a damaged file) is left out.
        for (int d : habit.schedule.days) {
            if (d >= 1 && d <= 7)
                m_pickedDays.insert(d);
        }
        // Not part of this schedule, but the starting figure should the choice move to "Times a
        // week".
        m_timesPerWeek = 3;
        break;
    }
    case Habit::Schedule::TimesPerWeek:
        m_scheduleChoice = kTimesAWeek;
        // Likewise a starting selection: changing to "Pick days" begins with Monday to Friday
        // picked.
        m_pickedDays = kMondayToFriday;
        m_timesPerWeek = habit.schedule.times;
        break;
    case Habit::Schedule::Daily:
        m_scheduleChoice = kEveryDay;
        m_pickedDays = kMondayToFriday;
        m_timesPerWeek = 3;
        break;
    }

    switch (habit.autoTrack.kind) {
    case Habit::AutoTrack::FocusSession:
        m_trackingChoice = kFocusSession;
        m_focusMinutes = habit.autoTrack.minutes;
        // The alternative not in use gets a default, so its stepper has a figure as soon as it is
        // chosen.
        m_socialMinutes = 30;
        break;
    case Habit::AutoTrack::SocialUnder:
        m_trackingChoice = kSocialLimit;
        m_focusMinutes = 60;
        m_socialMinutes = habit.autoTrack.minutes;
        break;
    case Habit::AutoTrack::Manual:
        m_trackingChoice = kManual;
        m_focusMinutes = 60;
        m_socialMinutes = 30;
        break;
    }

    // Only a positive amount counts as a goal. Without a stored amount the form shows "Check off"
    // and keeps 10 ready for "Reach an amount".
    if (habit.goalAmount && *habit.goalAmount > 0) {
        m_goalChoice = kReachAmount;
        m_goalAmount = *habit.goalAmount;
    } else {
        m_goalChoice = kCheckOff;
        m_goalAmount = habit.goalAmount.value_or(10);
    }
    m_goalUnit = habit.goalUnit.value_or(QString());

    int hour = 20;
    if (habit.reminderHour) {
        hour = *habit.reminderHour;
        // An hour without a minute still fills in the time but leaves the reminder off, matching
        // Habit::hasReminder().
        m_remind = habit.reminderMinute.has_value();
    }
    const int minute = habit.reminderMinute.value_or(0);
    // Hour and minute are checked as a pair, so one bad part replaces both and the form never
    // opens on half of a damaged time.
    if (isClockTime(hour, minute)) {
        m_reminderHour = hour;
        m_reminderMinute = minute;
    } else {
        // A damaged file's time opens as the time now.
        const QTime now = m_clock->now().toLocalTime().time();
        m_reminderHour = now.hour();
        m_reminderMinute = now.minute();
    }
}

QString HabitForm::title() const
{
    return m_isNew ? QStringLiteral("New Habit") : QStringLiteral("Edit Habit");
}

QString HabitForm::primaryLabel() const
{
    return m_isNew ? QStringLiteral("Add Habit") : QStringLiteral("Save");
}

QStringList HabitForm::symbols()
{
    return {QStringLiteral("sparkles"),
            QStringLiteral("brain.head.profile"),
            QStringLiteral("book.fill"),
            QStringLiteral("pencil.and.outline"),
            QStringLiteral("rectangle.stack.fill"),
            QStringLiteral("figure.run"),
            QStringLiteral("dumbbell.fill"),
            QStringLiteral("drop.fill"),
            QStringLiteral("leaf.fill"),
            QStringLiteral("moon.stars.fill"),
            QStringLiteral("iphone.slash"),
            QStringLiteral("hand.raised.fill")};
}

QStringList HabitForm::categories()
{
    return {QStringLiteral("Focus"), QStringLiteral("Discipline"), QStringLiteral("Academics"), QStringLiteral("Recovery"),
            QStringLiteral("Health")};
}

QStringList HabitForm::scheduleOptions()
{
    return {kEveryDay, kWeekdays, kPickDays, kTimesAWeek};
}

QStringList HabitForm::trackingOptions()
{
    return {kManual, kFocusSession, kSocialLimit};
}

QStringList HabitForm::goalOptions()
{
    return {kCheckOff, kReachAmount};
}

void HabitForm::setName(const QString &name)
{
    if (m_habit.name == name)
        return;
    // Kept exactly as typed, spaces included; canSave() and result() trim their own copies.
    m_habit.name = name;
    emit changed();
}

void HabitForm::setSymbol(const QString &symbol)
{
    if (m_habit.symbol == symbol)
        return;
    m_habit.symbol = symbol;
    emit changed();
}

void HabitForm::setCategory(const QString &category)
{
    if (m_habit.category == category)
        return;
    m_habit.category = category;
    emit changed();
}

void HabitForm::setScheduleChoice(const QString &choice)
{
    // A text outside the option list is ignored, because the branches elsewhere compare against
    // those texts. The picked days and the weekly count are left alone, so returning to an earlier
    // choice brings its values back.
    if (m_scheduleChoice == choice || !scheduleOptions().contains(choice))
        return;
    m_scheduleChoice = choice;
    emit changed();
}

QVariantList HabitForm::dayChips() const
{
    QVariantList chips;
    for (int d = 1; d <= 7; ++d) {
        chips.append(QVariantMap{{QStringLiteral("day"), d},
                                 {QStringLiteral("label"), HabitTexts::weekdayName(d)},
                                 {QStringLiteral("picked"), m_pickedDays.contains(d)}});
    }
    return chips;
}

void HabitForm::toggleDay(int day)
{
    if (day < 1 || day > 7)
        return;
    // remove() returns false when the day was not in the set, and that is the case in which it has
    // to be added. The last day may be removed too; canSave() then refuses "Pick days".
    if (!m_pickedDays.remove(day))
        m_pickedDays.insert(day);
    emit changed();
}

QString HabitForm::timesLabel() const
{
    return QStringLiteral("%1 times a week").arg(m_timesPerWeek);
}

void HabitForm::setTrackingChoice(const QString &choice)
{
    if (m_trackingChoice == choice || !trackingOptions().contains(choice))
        return;
    m_trackingChoice = choice;
    emit changed();
}

QString HabitForm::focusLabel() const
{
    return QStringLiteral("Done after a %1-min focus session").arg(m_focusMinutes);
}

QString HabitForm::socialLabel() const
{
    return QStringLiteral("Done when social media stays under %1 min").arg(m_socialMinutes);
}

void HabitForm::setGoalChoice(const QString &choice)
{
    if (m_goalChoice == choice || !goalOptions().contains(choice))
        return;
    m_goalChoice = choice;
    emit changed();
}

QString HabitForm::goalLabel() const
{
    return QStringLiteral("Goal: %1").arg(m_goalAmount);
}

void HabitForm::setGoalUnit(const QString &unit)
{
    if (m_goalUnit == unit)
        return;
    m_goalUnit = unit;
    emit changed();
}

void HabitForm::setRemind(bool on)
{
    if (m_remind == on)
        return;
    m_remind = on;
    emit changed();
}

void HabitForm::setReminderTime(int hour, int minute)
{
    // An impossible time is dropped without a signal, so the stored pair stays on the clock.
    if (!isClockTime(hour, minute) || (hour == m_reminderHour && minute == m_reminderMinute))
        return;
    m_reminderHour = hour;
    m_reminderMinute = minute;
    emit changed();
}

QString HabitForm::reminderTimeText() const
{
    return TypedTime::text(QTime(m_reminderHour, m_reminderMinute), QLocale());
}

bool HabitForm::enterReminderTime(const QString &text)
{
    const auto time = TypedTime::parse(text, QLocale());
    if (!time)
        return false;
    // Text that parses counts as accepted even if it names the time already set; changed() is then
    // not emitted. Text that does not parse leaves the time alone.
    setReminderTime(time->hour(), time->minute());
    return true;
}

void HabitForm::stepReminderTime(int cursorPosition, int delta)
{
    if (delta == 0)
        return;
    // The cursor's place in the displayed text decides whether the hour or the minute moves, so
    // the position must refer to reminderTimeText() as it is now.
    const bool hours = TypedTime::movesHour(reminderTimeText(), cursorPosition);
    // A daily time: every hour of the clock is one, whatever today's clocks skip.
    if (hours)
        setReminderTime(((m_reminderHour + delta % 24) % 24 + 24) % 24, m_reminderMinute);
    else
        setReminderTime(m_reminderHour, ((m_reminderMinute + delta % 60) % 60 + 60) % 60);
}

bool HabitForm::isClockTime(int hour, int minute)
{
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

QDateTime HabitForm::timeToday(const QDateTime &now, int hour, int minute)
{
    if (!isClockTime(hour, minute))
        return now;
    const QDateTime t = WallTime::at(now.toLocalTime().date(), QTime(hour, minute));
    // Falls back to now when that wall time gives no valid moment on today's date, so a valid now
    // always yields a valid result.
    return t.isValid() ? t : now;
}

// Shared by the four steppers; field is a reference to the member itself, so assigning here
// changes the form.
void HabitForm::setValue(int &field, int value)
{
    if (field == value)
        return;
    field = value;
    emit changed();
}

int HabitForm::stepped(int value, int direction, const Range &range)
{
    // The sum is made in 64 bits so that a stored value near the int limits cannot overflow.
    // Clamping also pulls an out-of-range value back: in a range of 5 to 100 with step 5, 200
    // stepped down gives 195, then 100. Zero as direction counts as up.
    const qint64 next = qint64(value) + qint64(direction < 0 ? -range.step : range.step);
    return int(std::clamp<qint64>(next, range.from, range.to));
}

void HabitForm::stepTimesPerWeek(int direction)
{
    setValue(m_timesPerWeek, stepped(m_timesPerWeek, direction, kTimesRange));
}

void HabitForm::stepGoalAmount(int direction)
{
    setValue(m_goalAmount, stepped(m_goalAmount, direction, kGoalRange));
}

void HabitForm::stepFocusMinutes(int direction)
{
    setValue(m_focusMinutes, stepped(m_focusMinutes, direction, kFocusRange));
}

void HabitForm::stepSocialMinutes(int direction)
{
    setValue(m_socialMinutes, stepped(m_socialMinutes, direction, kSocialRange));
}

int HabitForm::stepperValue(const QString &stepper, Range *range) const
{
    if (stepper == QLatin1String("times")) {
        *range = kTimesRange;
        return m_timesPerWeek;
    }
    if (stepper == QLatin1String("goal")) {
        *range = kGoalRange;
        return m_goalAmount;
    }
    if (stepper == QLatin1String("focus")) {
        *range = kFocusRange;
        return m_focusMinutes;
    }
    *range = kSocialRange;
    return m_socialMinutes;
}

bool HabitForm::canStep(const QString &stepper, int direction) const
{
    Range range{};
    const int value = stepperValue(stepper, &range);
    // A value beyond the upper bound can still step down but not up, and one below the lower bound
    // the reverse, so the buttons lead back into the range.
    return direction < 0 ? value > range.from : value < range.to;
}

bool HabitForm::showsGoalSection() const
{
    // With auto-tracking switched off the tracking choice is disregarded, and the goal section
    // shows whatever that choice is.
    return !m_features.autoTracking || m_trackingChoice == kManual;
}

bool HabitForm::showsFocusStepper() const
{
    return m_features.autoTracking && m_trackingChoice == kFocusSession;
}

bool HabitForm::showsSocialStepper() const
{
    return m_features.autoTracking && m_trackingChoice == kSocialLimit;
}

bool HabitForm::canSave() const
{
    if (HabitTexts::trimmedSpaces(m_habit.name).isEmpty())
        return false;
    // An empty day set matters only under "Pick days"; the other schedules do not use the set.
    return m_scheduleChoice != kPickDays || !m_pickedDays.isEmpty();
}

Habit HabitForm::result() const
{
    // Starting from the original keeps what the form does not edit, such as the id, completions,
    // creation time and logged progress.
    Habit h = m_habit;
    h.name = HabitTexts::trimmedSpaces(h.name);

    if (m_scheduleChoice == kWeekdays) {
        h.schedule = Habit::Schedule::weekdays({1, 2, 3, 4, 5});
    } else if (m_scheduleChoice == kPickDays) {
        // A QSet has no defined order, and Schedule compares its days in order, so they are sorted
        // to give the same selection the same list. Picking 1 to 5 by hand therefore equals
        // "Weekdays" and reopens as that.
        QList<int> days(m_pickedDays.begin(), m_pickedDays.end());
        std::sort(days.begin(), days.end());
        h.schedule = Habit::Schedule::weekdays(days);
    } else if (m_scheduleChoice == kTimesAWeek) {
        h.schedule = Habit::Schedule::timesPerWeek(m_timesPerWeek);
    } else {
        h.schedule = Habit::Schedule::daily();
    }

    // With the feature off the stored tracking passes through unchanged, so an edit made meanwhile
    // does not erase it.
    if (m_features.autoTracking) {
        if (m_trackingChoice == kFocusSession)
            h.autoTrack = Habit::AutoTrack::focusSession(m_focusMinutes);
        else if (m_trackingChoice == kSocialLimit)
            h.autoTrack = Habit::AutoTrack::socialUnder(m_socialMinutes);
        else
            h.autoTrack = Habit::AutoTrack::manual();
    }

    // A goal is kept only on a habit ticked by hand. This reads h.autoTrack, so it has to come
    // after the tracking above is settled.
    if (m_goalChoice == kReachAmount && h.autoTrack.kind == Habit::AutoTrack::Manual) {
        h.goalAmount = m_goalAmount;
        const QString unit = HabitTexts::trimmedSpaces(m_goalUnit);
        // A unit that is empty after trimming is stored as no unit at all.
        h.goalUnit = unit.isEmpty() ? std::nullopt : std::optional<QString>(unit);
    } else {
        h.goalAmount.reset();
        h.goalUnit.reset();
    }

    // As with tracking, a stored reminder survives editing while reminders are off. Otherwise hour
    // and minute are set or cleared together, since hasReminder() needs both.
    if (m_features.reminders) {
        if (m_remind) {
            h.reminderHour = m_reminderHour;
            h.reminderMinute = m_reminderMinute;
        } else {
            h.reminderHour.reset();
            h.reminderMinute.reset();
        }
    }
    return h;
}
