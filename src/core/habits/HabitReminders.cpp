/*
 * Works out from the store which reminders should be pending and hands the notifier the whole set
 * at once. No record of earlier reminders is kept: `reschedule` builds the list afresh through
 * `requests`, so a day that was ticked or a habit that was archived drops out simply by not being
 * built again.
 */
#include "HabitReminders.h"

#include "HabitMath.h"
#include "HabitStore.h"
#include "foundation/DayKey.h"

#include "platform/WallTime.h"

#include <QTime>

namespace HabitReminders {

namespace {

// The day at hour:minute as the wall clock reads it (`WallTime::at`).
std::optional<QDateTime> fireTime(const QDate &day, int hour, int minute)
{
    const QDateTime t = WallTime::at(day, QTime(hour, minute));
    return t.isValid() ? std::optional(t) : std::nullopt;
}

} // namespace

QString identifier(const Habit &habit, const QDate &day)
{
    // Habit and day together make the identifier, so each habit has at most one reminder a day.
    return kPrefix + habit.id.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('-') + DayKey::key(day);
}

QString body(int streak)
{
    if (streak >= 2)
        return QStringLiteral("Keep your %1-day streak going.").arg(streak);
    return QStringLiteral("A good moment to get it done.");
}

QList<Notifier::Request> requests(const HabitStore &store)
{
    QList<Notifier::Request> out;
    if (!store.features().reminders)
        return out;

    const QDateTime now = store.clock()->now();
    const QDate today = now.toLocalTime().date();
    for (const Habit &habit : store.activeHabits()) {
        if (!habit.hasReminder())
            continue;
        const auto isDone = [&store, &habit](const QDateTime &d) { return store.isDone(habit, d); };
        std::optional<QString> text; // the streak as of now, the same on every day
        int made = 0;
        // Only reminders really made count towards the limit. A daily habit stops after 7, while a
        // habit due once a week looks through all 14 days and finds 2.
        for (int offset = 0; offset <= kLookAheadDays && made < kMostPerHabit; ++offset) {
            const QDate day = today.addDays(offset);
            const auto fire = fireTime(day, *habit.reminderHour, *habit.reminderMinute);
            // A time already reached today, even this very moment, is passed over.
            if (!fire || !(*fire > now))
                continue;
            if (!HabitMath::isScheduled(habit, day))
                continue;
            const QDateTime dayStart = day.startOfDay();
            if (store.isDone(habit, dayStart))
                continue;
            // Each day is judged by its own week up to that day. With a target of 3 met by
            // Wednesday, Thursday to Sunday get no reminder, but next Monday starts again from 0.
            if (habit.schedule.kind == Habit::Schedule::TimesPerWeek &&
                HabitMath::weekCount(HabitMath::weekStart(dayStart), dayStart, isDone) >= habit.schedule.times)
                continue;
            // The streak walk can be long, so it runs only when a first reminder is really due.
            if (!text)
                text = body(HabitMath::currentStreak(habit, today.startOfDay(), isDone));
            out.append({identifier(habit, day), habit.name, *text, true, *fire});
            ++made;
        }
    }
    return out;
}

void reschedule(HabitStore *store)
{
    if (!store || !store->notifier())
        return;
    // An empty set is handed over too, which is how turning reminders off clears the pending ones.
    store->notifier()->replacePending(kPrefix, requests(*store));
}

void installPresenter(Notifier *notifier)
{
    notifier->setForegroundPresentation(Notifier::Banner | Notifier::Sound);
}

} // namespace HabitReminders
