/*
 * Translates between the event store's records and the plain values that the page and the reminder
 * editor work with. The helpers in the namespace map priorities, repeats and colours, and the
 * from() conversions build on them, filling absent titles, notes and links with defaults. Editor
 * drafts start either from nothing but a list and a title, or from an already converted reminder.
 * Nothing here keeps state, but new ids and the clock make some results differ from call to call.
 */
#include "CalendarRecords.h"

#include "platform/WallTime.h"

#include <QLocale>

namespace ReminderValues {

QList<ReminderPriority> allPriorities()
{
    return {ReminderPriority::None, ReminderPriority::Low, ReminderPriority::Medium, ReminderPriority::High};
}

QString rawValue(ReminderPriority p)
{
    switch (p) {
    case ReminderPriority::None:
        return QStringLiteral("None");
    case ReminderPriority::Low:
        return QStringLiteral("Low");
    case ReminderPriority::Medium:
        return QStringLiteral("Medium");
    case ReminderPriority::High:
        return QStringLiteral("High");
    }
    return {};
}

// Searches the texts of rawValue, so both directions share one table. The match is exact: "High"
// is found, "high" is not. A new priority must also join allPriorities, or its text can't be read
// back.
std::optional<ReminderPriority> priorityFromRawValue(const QString &raw)
{
    for (ReminderPriority p : allPriorities())
        if (rawValue(p) == raw)
            return p;
    return std::nullopt;
}

// Folds the store's numbers into bands: 1 to 4 is high, 5 medium, 6 to 9 low. Zero, negative
// numbers and anything above 9 count as no priority.
ReminderPriority priorityFromStore(int number)
{
    if (number >= 1 && number <= 4)
        return ReminderPriority::High;
    if (number == 5)
        return ReminderPriority::Medium;
    if (number >= 6 && number <= 9)
        return ReminderPriority::Low;
    return ReminderPriority::None;
}

// Each number lies in the band that priorityFromStore reads as the same priority, so a priority
// survives the round trip. The exact number may not: a stored 3 reads as High and is written as 1.
int storeNumber(ReminderPriority p)
{
    switch (p) {
    case ReminderPriority::None:
        return 0;
    case ReminderPriority::Low:
        return 9;
    case ReminderPriority::Medium:
        return 5;
    case ReminderPriority::High:
        return 1;
    }
    return 0;
}

QList<ReminderRepeat> allRepeats()
{
    return {ReminderRepeat::Never, ReminderRepeat::Daily, ReminderRepeat::Weekly, ReminderRepeat::Monthly, ReminderRepeat::Yearly};
}

QString rawValue(ReminderRepeat r)
{
    switch (r) {
    case ReminderRepeat::Never:
        return QStringLiteral("Never");
    case ReminderRepeat::Daily:
        return QStringLiteral("Daily");
    case ReminderRepeat::Weekly:
        return QStringLiteral("Weekly");
    case ReminderRepeat::Monthly:
        return QStringLiteral("Monthly");
    case ReminderRepeat::Yearly:
        return QStringLiteral("Yearly");
    }
    return {};
}

// Works like priorityFromRawValue: an exact match over allRepeats, and nothing for unknown text.
std::optional<ReminderRepeat> repeatFromRawValue(const QString &raw)
{
    for (ReminderRepeat r : allRepeats())
        if (rawValue(r) == raw)
            return r;
    return std::nullopt;
}

// Looks only at the frequency of the first rule; further rules and the first one's other details
// are not carried over. A frequency without a counterpart here reads as Never, just like having no
// rule.
ReminderRepeat repeatFromRules(const QList<EventStore::RecurrenceRule> &rules)
{
    if (rules.isEmpty())
        return ReminderRepeat::Never;
    switch (rules.first().frequency) {
    case EventStore::Frequency::Daily:
        return ReminderRepeat::Daily;
    case EventStore::Frequency::Weekly:
        return ReminderRepeat::Weekly;
    case EventStore::Frequency::Monthly:
        return ReminderRepeat::Monthly;
    case EventStore::Frequency::Yearly:
        return ReminderRepeat::Yearly;
    case EventStore::Frequency::Other:
        break;
    }
    return ReminderRepeat::Never;
}

// The way back from repeatFromRules: Never becomes the absence of a rule, not a rule of its own.
std::optional<EventStore::RecurrenceRule> ruleFor(ReminderRepeat r)
{
    switch (r) {
    case ReminderRepeat::Never:
        return std::nullopt;
    case ReminderRepeat::Daily:
        return EventStore::RecurrenceRule{EventStore::Frequency::Daily, 1};
    case ReminderRepeat::Weekly:
        return EventStore::RecurrenceRule{EventStore::Frequency::Weekly, 1};
    case ReminderRepeat::Monthly:
        return EventStore::RecurrenceRule{EventStore::Frequency::Monthly, 1};
    case ReminderRepeat::Yearly:
        return EventStore::RecurrenceRule{EventStore::Frequency::Yearly, 1};
    }
    return std::nullopt;
}

QString colorText(const std::optional<EventStore::Rgba> &color)
{
    if (!color)
        return systemGray;
    // Clamping keeps each channel at exactly two digits: 300 becomes ff, -5 becomes 00.
    auto hex = [](int v) { return QStringLiteral("%1").arg(qBound(0, v, 255), 2, 16, QLatin1Char('0')); };
    const QString rgb = hex(color->red) + hex(color->green) + hex(color->blue);
    if (color->alpha >= 255)
        return QLatin1Char('#') + rgb;
    // Alpha goes first, the order in which Qt reads eight-digit colours. Red 255, green 128, blue
    // 0 gives #ff8000 when opaque and #80ff8000 at alpha 128.
    return QLatin1Char('#') + hex(color->alpha) + rgb;
}

} // namespace ReminderValues

// Writes the start as seconds since the epoch with as few decimals as needed, but at least one:
// 1500 ms gives "1.5", 2000 ms gives "2.0". The text becomes part of event ids, so changing its
// form changes those ids.
QString AppleCalendarEvent::startText(const QDateTime &start)
{
    const double seconds = double(start.toMSecsSinceEpoch()) / 1000.0;
    QString text = QString::number(seconds, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

AppleCalendarEvent AppleCalendarEvent::from(const EventStore::Event &event)
{
    AppleCalendarEvent e;
    // The start is appended because occurrences of a repeating event can share an identifier; with
    // different starts their ids differ. An event without an identifier gets a random base, so its
    // id is new at each conversion.
    const QString base = event.identifier.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                                    : event.identifier;
    e.id = base + QLatin1Char('-') + startText(event.start);
    e.title = event.title.value_or(QStringLiteral("Untitled"));
    e.start = event.start;
    e.end = event.end;
    e.isAllDay = event.isAllDay;
    e.calendarTitle = event.calendar.title;
    e.color = ReminderValues::colorText(event.calendar.color);
    return e;
}

ReminderList ReminderList::from(const EventStore::Calendar &calendar)
{
    return {calendar.id, calendar.title, ReminderValues::colorText(calendar.color)};
}

AppleReminder AppleReminder::from(const EventStore::Reminder &reminder)
{
    AppleReminder r;
    r.id = reminder.identifier;
    r.title = reminder.title.value_or(QStringLiteral("Untitled"));
    r.notes = reminder.notes.value_or(QString());
    if (const auto &c = reminder.due) {
        // A due time a clock change skips is read with the offset before the change.
        const QDateTime due = c->localDateTime();
        // Components that give no valid time leave the due date unset.
        if (due.isValid())
            r.due = due;
        // Tells a reminder due at a certain time from one due on a day, which the converted date
        // alone can't show.
        r.hasDueTime = c->hour.has_value();
    }
    // Falls back to the reminder's own list id when its calendar record carries none.
    r.listID = reminder.calendar.id.isEmpty() ? reminder.calendarId : reminder.calendar.id;
    r.listTitle = reminder.calendar.title;
    r.color = ReminderValues::colorText(reminder.calendar.color);
    r.priority = ReminderValues::priorityFromStore(reminder.priority);
    r.repeats = ReminderValues::repeatFromRules(reminder.recurrenceRules);
    r.hasAlert = !reminder.alarms.isEmpty();
    r.url = reminder.url.value_or(QString());
    r.isCompleted = reminder.isCompleted;
    if (reminder.completionDate.isValid())
        r.completedAt = reminder.completionDate;
    return r;
}

// Proposes the next full hour: 14:20 gives 15:00, 14:00 also gives 15:00, and 23:40 gives midnight
// of the following day. The reminder id is left unset, as there is no stored reminder behind this
// draft.
ReminderDraft ReminderDraft::make(const QString &listID, const QString &title, const Clock &clock)
{
    ReminderDraft d;
    d.id = QUuid::createUuid();
    d.title = title;
    d.listID = listID;
    const QDateTime now = clock.now().toLocalTime();
    // If the full hour can't be formed, the current time takes its place, and the proposal is one
    // hour from now.
    QDateTime hour = WallTime::at(now.date(), QTime(now.time().hour(), 0));
    if (!hour.isValid())
        hour = now;
    const QDateTime next = hour.addSecs(3600);
    d.date = next.isValid() ? next : now;
    return d;
}

// The draft gets an id of its own on every call, while reminderID ties it to the stored reminder.
ReminderDraft ReminderDraft::make(const AppleReminder &reminder, const Clock &clock)
{
    ReminderDraft d;
    d.id = QUuid::createUuid();
    d.reminderID = reminder.id;
    d.title = reminder.title;
    d.notes = reminder.notes;
    d.listID = reminder.listID;
    d.repeats = reminder.repeats;
    d.hasAlert = reminder.hasAlert;
    d.priority = reminder.priority;
    d.url = reminder.url;
    d.hasDate = reminder.due.has_value();
    // Without a due date the draft still holds a usable date, the current time, while hasDate
    // stays false.
    d.date = reminder.due.value_or(clock.now());
    d.hasTime = reminder.hasDueTime;
    return d;
}
