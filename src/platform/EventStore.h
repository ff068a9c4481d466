#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Calendars, events, reminder lists and reminders of the desktop. All calls are made on the main
// thread; the two reminder fetches answer later on a worker thread.
class EventStore : public QObject
{
    Q_OBJECT
public:
    enum class EntityType { Event, Reminder };

    // The numbers are the ones the callers compare against; keep them.
    enum class Authorization { NotDetermined = 0, Restricted = 1, Denied = 2, FullAccess = 3, WriteOnly = 4 };

    enum class SourceKind { Local, CalDAV, Other };

    enum class Frequency { Daily, Weekly, Monthly, Yearly, Other };

    struct Error
    {
        int code = 0;
        QString description; // a plain sentence fit to show
        bool operator==(const Error &) const = default;
    };

    // Red, green, blue and opacity, 0 to 255.
    struct Rgba
    {
        int red = 0, green = 0, blue = 0, alpha = 255;
        bool operator==(const Rgba &) const = default;
    };

    // A calendar or a reminder list.
    struct Calendar
    {
        QString id;
        QString title;
        std::optional<Rgba> color;
        bool allowsContentModifications = true;
        QString sourceId;
        bool operator==(const Calendar &) const = default;
    };

    // An account the lists live in.
    struct Source
    {
        QString id;
        QString title;
        SourceKind kind = SourceKind::Local;
    };

    // One occurrence of an event: a repeating event gives one per occurrence, sharing `identifier`.
    struct Event
    {
        QString identifier; // may be empty
        std::optional<QString> title;
        QDateTime start;
        QDateTime end;
        bool isAllDay = false;
        Calendar calendar;
    };

    struct NewEvent
    {
        QString title;
        QDateTime start;
        QDateTime end;
        QString calendarId;
    };

    // A due date as the user's calendar sees it: a day, with or without a time of day.
    struct DateComponents
    {
        int year = 0, month = 0, day = 0;
        std::optional<int> hour;
        std::optional<int> minute;
        bool operator==(const DateComponents &) const = default;
        // The local moment they name: the start of the day without an hour, else the wall time
        // as `WallTime::at` reads it. Invalid for an impossible day or time.
        QDateTime localDateTime() const;
    };

    struct RecurrenceRule
    {
        Frequency frequency = Frequency::Other;
        int interval = 1;
        bool operator==(const RecurrenceRule &) const = default;
    };

    struct Reminder
    {
        QString identifier; // empty for a reminder not saved yet
        QString calendarId; // the list; saving with another list moves the reminder
        Calendar calendar; // filled on reads
        std::optional<QString> title;
        std::optional<QString> notes;
        int priority = 0; // 0 none, 1 highest ... 9 lowest
        std::optional<DateComponents> due;
        bool isCompleted = false;
        QDateTime completionDate; // set by the store when a reminder is first saved completed
        QList<RecurrenceRule> recurrenceRules;
        QList<QDateTime> alarms; // absolute times; saving replaces the reminder's alarms
        std::optional<QString> url;
    };

    using AccessCompletion = std::function<void(bool granted, std::optional<Error> error)>;
    // Absent when the fetch could not run.
    using RemindersCompletion = std::function<void(std::optional<QList<Reminder>> reminders)>;

    struct ListResult
    {
        std::optional<QString> id;
        std::optional<Error> error;
    };

    explicit EventStore(QObject *parent = nullptr) : QObject(parent) {}
    ~EventStore() override = default;

    // False where nothing stands in for the calendar store: access requests answer "The
    // calendar store isn't available on this computer.", reads give no calendars, events or
    // reminders, and every write fails with that sentence.
    virtual bool isAvailable() const { return false; }

    virtual Authorization authorizationStatus(EntityType) const { return Authorization::NotDetermined; }
    // May ask the user; the completion runs once, on the main thread.
    virtual void requestFullAccess(EntityType, AccessCompletion completion);
    // Forgets a refusal the application itself remembers, so the next request asks again. Where
    // the refusal belongs to the desktop, there is nothing to forget.
    virtual void forgetRefusal(EntityType) {}

    // In the store's order.
    virtual QList<Calendar> calendars(EntityType) const { return {}; }
    virtual std::optional<Calendar> defaultCalendarForNewReminders() const { return std::nullopt; }
    virtual std::optional<Calendar> defaultCalendarForNewEvents() const { return std::nullopt; }
    virtual QList<Source> sources() const { return {}; }

    // The events overlapping [start, end), repeating ones expanded, in the store's order.
    virtual QList<Event> events(const QDateTime &start, const QDateTime &end) const;
    // The same, read on a worker where the store can; the completion runs once, on any thread.
    using EventsCompletion = std::function<void(QList<Event> events)>;
    virtual void fetchEvents(const QDateTime &start, const QDateTime &end, EventsCompletion completion)
    {
        completion(events(start, end));
    }
    // False while the store is still making its first reading of the disk (off the GUI thread);
    // `changed` follows when it is done.
    virtual bool isReady() const { return true; }

    // Every incomplete reminder of every list; the completion runs once on a worker thread.
    virtual void fetchIncompleteReminders(RemindersCompletion completion);
    // Reminders completed at or after `since`; likewise.
    virtual void fetchCompletedReminders(const QDateTime &since, RemindersCompletion completion);

    // The reminder with this identifier; absent when there is none or the item is not a reminder.
    virtual std::optional<Reminder> reminder(const QString &identifier) const;
    // Creates (empty identifier; the new one is written back) or updates; committed at once.
    virtual std::optional<Error> saveReminder(Reminder &reminder);
    virtual std::optional<Error> removeReminder(const QString &identifier);
    virtual ListResult createReminderList(const QString &title, const QString &sourceId);
    virtual std::optional<Error> saveEvent(const NewEvent &event);

    // The instance the application installed, for the views' registrations; asserts when none is.
    static EventStore *shared();
    static void setShared(EventStore *instance);

signals:
    // The store's data changed (another program's edit, a sync, or our own write).
    void changed();
};
