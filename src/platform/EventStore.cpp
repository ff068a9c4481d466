#include "EventStore.h"
#include "Installed.h"

#include "WallTime.h"

namespace {
EventStore *g_instance = nullptr;

EventStore::Error unavailableError()
{
    return {1, QStringLiteral("The calendar store isn't available on this computer.")};
}
} // namespace

QDateTime EventStore::DateComponents::localDateTime() const
{
    const QDate date(year, month, day);
    if (!date.isValid())
        return {};
    if (!hour)
        return date.startOfDay();
    return WallTime::at(date, QTime(*hour, minute.value_or(0)));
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
    return installedInstance(g_instance, "EventStore");
}

void EventStore::setShared(EventStore *instance)
{
    g_instance = instance;
}
