#pragma once

#include "platform/EventStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>

// Reading and writing the iCalendar text of one vdir item with libical. Thread-safe: every call
// holds one lock, since libical keeps process-wide state (errors, time zones).
namespace IcalCodec {

// The lock every libical caller of the process works under. Taking it also makes libical's errors
// non-fatal: text from outside must never be able to abort the process. Held only for one item
// of this computer's calendars at a time; the coursework feed is read without libical.
class Lock
{
public:
    Lock();
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;

private:
    QMutexLocker<QMutex> m_locker;
};

struct Kinds
{
    bool events = false;
    bool todos = false;
    // Without repetition, the events lie within [earliest, latest); `bounded` is false when they
    // repeat. Lets a reader skip the item for a window it cannot touch.
    bool bounded = false;
    QDateTime earliest;
    QDateTime latest;
};

// Which kinds of item the text holds; nothing for text that does not parse.
Kinds kinds(const QByteArray &text);

// The occurrences of the text's events that overlap [start, end): repeating events expanded,
// exceptions and moved occurrences applied, cancelled events left out. `identifier` and
// `calendar` are left for the caller.
QList<EventStore::Event> events(const QByteArray &text, const QDateTime &start, const QDateTime &end);

// The text's to-do; absent when it holds none or does not parse. `identifier` and the list are
// left for the caller.
std::optional<EventStore::Reminder> reminder(const QByteArray &text);

// The UID of the text's first item, or empty.
QString uid(const QByteArray &text);

// `reminder` written over the to-do in `existing` (or a new calendar object when `existing` is
// empty or holds no to-do), keeping every property it does not set. `now` stamps the change.
// A single due time of day is written in UTC; a repeating one (and the start its rule counts from)
// in the computer's zone, named, with a VTIMEZONE for every zone the object names, so it keeps its
// wall time across clock changes for every reader; a floating one stays floating.
// A due date or an alert that names no moment writes nothing: the result is empty and `error`
// says why, so a date is never dropped unseen.
QByteArray writeReminder(const QByteArray &existing, const EventStore::Reminder &reminder, const QString &uid,
                         const QDateTime &now, QString *error = nullptr);

// A new calendar object holding one timed event.
QByteArray writeEvent(const EventStore::NewEvent &event, const QString &uid, const QDateTime &now);

} // namespace IcalCodec
