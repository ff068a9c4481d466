#include "EventStore.h"

namespace {
EventStore *g_instance = nullptr;

EventStore::Error unavailableError()
{
    return {1, QStringLiteral("The calendar store isn't available on this computer.")};
}
} // namespace

QDateTime EventStore::wallTime(const QDate &day, const QTime &time)
{
    const QDateTime at(day, time);
    if (at.isValid() || !day.isValid() || !time.isValid())
        return at;
    // Qt gives no moment for a skipped wall time; the gap ends within the day, on a whole minute.
    for (int minute = time.hour() * 60 + time.minute() + 1; minute < 24 * 60; ++minute) {
        const QDateTime later(day, QTime(minute / 60, minute % 60));
        if (later.isValid())
            return later;
    }
    return day.addDays(1).startOfDay();
}

QDateTime EventStore::DateComponents::localDateTime() const
{
    const QDate date(year, month, day);
    if (!date.isValid())
        return {};
    if (!hour)
        return date.startOfDay();
    return wallTime(date, QTime(*hour, minute.value_or(0)));
}

void EventStore::requestFullAccess(EntityType, AccessCompletion completion)
{
    if (completion)
        completion(false, unavailableError());
}

QList<EventStore::Event> EventStore::events(const QDateTime &, const QDateTime &) const
{
    return {};
}

void EventStore::fetchIncompleteReminders(RemindersCompletion completion)
{
    if (completion)
        completion(std::nullopt);
}

void EventStore::fetchCompletedReminders(const QDateTime &, RemindersCompletion completion)
{
    if (completion)
        completion(std::nullopt);
}

std::optional<EventStore::Reminder> EventStore::reminder(const QString &) const
{
    return std::nullopt;
}

std::optional<EventStore::Error> EventStore::saveReminder(Reminder &)
{
    return unavailableError();
}

std::optional<EventStore::Error> EventStore::removeReminder(const QString &)
{
    return unavailableError();
}

EventStore::ListResult EventStore::createReminderList(const QString &, const QString &)
{
    return {std::nullopt, unavailableError()};
}

std::optional<EventStore::Error> EventStore::saveEvent(const NewEvent &)
{
    return unavailableError();
}

EventStore *EventStore::shared()
{
    Q_ASSERT_X(g_instance, "EventStore::shared", "the application installs its instance at launch");
    return g_instance;
}

void EventStore::setShared(EventStore *instance)
{
    g_instance = instance;
}
