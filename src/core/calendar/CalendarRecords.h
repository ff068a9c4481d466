#pragma once

#include "foundation/Clock.h"
#include "platform/EventStore.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// The calendar and reminder records the screens see, and their mapping from the store's items.

// A reminder's importance. The store uses the iCalendar scale (0 none, 1 highest, 9 lowest).
enum class ReminderPriority { None, Low, Medium, High };

// How a reminder repeats.
enum class ReminderRepeat { Never, Daily, Weekly, Monthly, Yearly };

namespace ReminderValues {
QList<ReminderPriority> allPriorities();
QString rawValue(ReminderPriority p);
// Only the exact raw text (case included) makes a value.
std::optional<ReminderPriority> priorityFromRawValue(const QString &raw);
ReminderPriority priorityFromStore(int number);
int storeNumber(ReminderPriority p);

QList<ReminderRepeat> allRepeats();
QString rawValue(ReminderRepeat r);
std::optional<ReminderRepeat> repeatFromRawValue(const QString &raw);
// Only the first rule counts; its interval is ignored.
ReminderRepeat repeatFromRules(const QList<EventStore::RecurrenceRule> &rules);
// The one rule written for a repeat, or none for `Never`.
std::optional<EventStore::RecurrenceRule> ruleFor(ReminderRepeat r);

// A colour as a view takes it ("#RRGGBB", or "#AARRGGBB" when not opaque); absent gives system grey.
QString colorText(const std::optional<EventStore::Rgba> &color);
inline const QString systemGray = QStringLiteral("#8e8e93");
} // namespace ReminderValues

struct AppleCalendarEvent
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QDateTime start MEMBER start CONSTANT)
    Q_PROPERTY(QDateTime end MEMBER end CONSTANT)
    Q_PROPERTY(bool isAllDay MEMBER isAllDay CONSTANT)
    Q_PROPERTY(QString calendarTitle MEMBER calendarTitle CONSTANT)
    Q_PROPERTY(QString color MEMBER color CONSTANT)
public:
    QString id;
    QString title;
    QDateTime start;
    QDateTime end;
    bool isAllDay = false;
    QString calendarTitle;
    QString color;

    bool operator==(const AppleCalendarEvent &) const = default;

    static AppleCalendarEvent from(const EventStore::Event &event);
    // The start as seconds since 1970 in the shortest text that reads back the same, always with a
    // fractional part ("1765702800.0").
    static QString startText(const QDateTime &start);
};

struct ReminderList
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString color MEMBER color CONSTANT)
public:
    QString id;
    QString title;
    QString color;

    bool operator==(const ReminderList &) const = default;
    static ReminderList from(const EventStore::Calendar &calendar);
};

struct AppleReminder
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString notes MEMBER notes CONSTANT)
    Q_PROPERTY(QDateTime due READ dueValue CONSTANT)
    Q_PROPERTY(bool hasDueTime MEMBER hasDueTime CONSTANT)
    Q_PROPERTY(QString listID MEMBER listID CONSTANT)
    Q_PROPERTY(QString listTitle MEMBER listTitle CONSTANT)
    Q_PROPERTY(QString color MEMBER color CONSTANT)
    Q_PROPERTY(QString priority READ priorityText CONSTANT)
    Q_PROPERTY(QString repeats READ repeatsText CONSTANT)
    Q_PROPERTY(bool hasAlert MEMBER hasAlert CONSTANT)
    Q_PROPERTY(QString url MEMBER url CONSTANT)
    Q_PROPERTY(bool isCompleted MEMBER isCompleted CONSTANT)
    Q_PROPERTY(QDateTime completedAt READ completedAtValue CONSTANT)
public:
    QString id;
    QString title;
    QString notes;
    std::optional<QDateTime> due;
    bool hasDueTime = false;
    QString listID;
    QString listTitle;
    QString color;
    ReminderPriority priority = ReminderPriority::None;
    ReminderRepeat repeats = ReminderRepeat::Never;
    bool hasAlert = false;
    QString url;
    bool isCompleted = false;
    std::optional<QDateTime> completedAt;

    bool operator==(const AppleReminder &) const = default;

    QDateTime dueValue() const { return due.value_or(QDateTime()); }
    QDateTime completedAtValue() const { return completedAt.value_or(QDateTime()); }
    QString priorityText() const { return ReminderValues::rawValue(priority); }
    QString repeatsText() const { return ReminderValues::rawValue(repeats); }

    // Reads no state; safe on any thread.
    static AppleReminder from(const EventStore::Reminder &reminder);
};

// The editable form behind the reminder editor and the add field.
struct ReminderDraft
{
    Q_GADGET
    Q_PROPERTY(QUuid id MEMBER id)
    Q_PROPERTY(QString reminderID READ reminderIDValue WRITE setReminderIDValue)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString notes MEMBER notes)
    Q_PROPERTY(QString listID MEMBER listID)
    Q_PROPERTY(bool hasDate MEMBER hasDate)
    Q_PROPERTY(QDateTime date MEMBER date)
    Q_PROPERTY(bool hasTime MEMBER hasTime)
    Q_PROPERTY(QString repeats READ repeatsText WRITE setRepeatsText)
    Q_PROPERTY(bool hasAlert MEMBER hasAlert)
    Q_PROPERTY(QString priority READ priorityText WRITE setPriorityText)
    Q_PROPERTY(QString url MEMBER url)
public:
    QUuid id;
    std::optional<QString> reminderID;
    QString title;
    QString notes;
    QString listID;
    bool hasDate = false;
    QDateTime date;
    bool hasTime = false;
    ReminderRepeat repeats = ReminderRepeat::Never;
    bool hasAlert = false;
    ReminderPriority priority = ReminderPriority::None;
    QString url;

    bool operator==(const ReminderDraft &) const = default;

    // A new reminder in `listID`; the date is the start of the next whole hour.
    static ReminderDraft make(const QString &listID, const QString &title, const Clock &clock);
    // A form that edits `reminder`.
    static ReminderDraft make(const AppleReminder &reminder, const Clock &clock);

    QString reminderIDValue() const { return reminderID.value_or(QString()); }
    void setReminderIDValue(const QString &v) { reminderID = v.isEmpty() ? std::nullopt : std::optional(v); }
    QString repeatsText() const { return ReminderValues::rawValue(repeats); }
    void setRepeatsText(const QString &v) { repeats = ReminderValues::repeatFromRawValue(v).value_or(repeats); }
    QString priorityText() const { return ReminderValues::rawValue(priority); }
    void setPriorityText(const QString &v) { priority = ReminderValues::priorityFromRawValue(v).value_or(priority); }
};

Q_DECLARE_METATYPE(AppleCalendarEvent)
Q_DECLARE_METATYPE(ReminderList)
Q_DECLARE_METATYPE(AppleReminder)
Q_DECLARE_METATYPE(ReminderDraft)
