/*
 * Keeps published lists and flags of calendar events and reminders in step with an event store,
 * and writes edits back to that store. A refresh settles the link status, loads or empties the
 * events and then loads the reminders; the store answers through callbacks, whose results are
 * sorted, capped and passed to setters that signal only on a difference. Events and reminders each
 * have a generation counter, raised at every new load, so that a late answer to an older load is
 * dropped. Edits go to the store first and touch the lists here only once it has accepted them.
 * The store's change signal runs the same refresh, so changes made elsewhere arrive by the same
 * path.
 */
#include "AppleCalendarBridge.h"
#include "platform/Installed.h"

#include "foundation/Preferences.h"
#include "foundation/LogCategories.h"
#include "platform/WallTime.h"

#include <QCollator>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include <algorithm>

namespace {
// Not owned: setShared swaps the pointer and deletes nothing.
AppleCalendarBridge *g_instance = nullptr;

// Applied after sorting by start, so the events that begin soonest are the ones kept.
constexpr int kEventCap = 200;
constexpr int kCompletedCap = 100;
// How far back completed reminders are fetched, counted from the present moment.
constexpr int kCompletedDays = 30;

template <typename T> QVariantList toVariantList(const QList<T> &items)
{
    QVariantList out;
    out.reserve(items.size());
    for (const T &item : items)
        out.append(QVariant::fromValue(item));
    return out;
}

QList<AppleReminder> sortedOpen(const QList<EventStore::Reminder> &reminders)
{
    QList<AppleReminder> out;
    out.reserve(reminders.size());
    for (const auto &r : reminders)
        out.append(AppleReminder::from(r));
    // Undated reminders count as due in the distant future.
    std::stable_sort(out.begin(), out.end(), [](const AppleReminder &a, const AppleReminder &b) {
        // Two undated reminders compare as equal, so the stable sort leaves them in the store's
        // order. Due dates of none, 5 May and 3 May come out as 3 May, 5 May, none.
        if (!a.due || !b.due)
            return a.due.has_value() && !b.due.has_value();
        return *a.due < *b.due;
    });
    return out;
}

QList<AppleReminder> sortedCompleted(const QList<EventStore::Reminder> &reminders)
{
    QList<AppleReminder> out;
    out.reserve(reminders.size());
    for (const auto &r : reminders)
        out.append(AppleReminder::from(r));
    // Newest first; undated ones count as completed in the distant past.
    std::stable_sort(out.begin(), out.end(), [](const AppleReminder &a, const AppleReminder &b) {
        // The comparison is turned round against sortedOpen, yet undated entries still go last, so
        // they are the first to fall to the cap.
        if (!a.completedAt || !b.completedAt)
            return a.completedAt.has_value() && !b.completedAt.has_value();
        return *a.completedAt > *b.completedAt;
    });
    // Cutting must follow the sort: of 130 reminders the 100 completed most recently stay.
    if (out.size() > kCompletedCap)
        out.resize(kCompletedCap);
    return out;
}

// Hands `work` to the main thread; a fetch may answer on any thread.
void onMainThread(std::function<void()> work)
{
    // Queued even when the caller is already on the main thread, so the work runs on a later turn
    // of the event loop and never inside the caller. With no application object there is no loop
    // to queue on, and it runs at once on the calling thread.
    if (auto *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
    else
        work();
}

// Callers pass a copy of a published list and hand it to the setter afterwards; changing the
// member directly would leave the setter no difference to signal.
void removeById(QList<AppleReminder> &list, const QString &id)
{
    list.removeIf([&id](const AppleReminder &r) { return r.id == id; });
}
} // namespace

AppleCalendarBridge::AppleCalendarBridge(EventStore *store, Clock *clock, Preferences *prefs, QObject *parent)
    : QObject(parent), m_store(store), m_clock(clock), m_prefs(prefs)
{
    // A store still making its first reading of the disk announces a change when it is done;
    // the first load waits for it rather than reading on this thread.
    if (m_store->isReady())
        refreshAppleCalendarStatus();
    // Every change of the store, ours included, reloads everything; the connection ends with us.
    connect(m_store, &EventStore::changed, this, &AppleCalendarBridge::refreshAppleCalendarStatus);
}

AppleCalendarBridge *AppleCalendarBridge::shared()
{
    return installedInstance(g_instance, "AppleCalendarBridge");
}

void AppleCalendarBridge::setShared(AppleCalendarBridge *instance)
{
    g_instance = instance;
}

// --- Calendar

void AppleCalendarBridge::allowCalendarAccess()
{
    // Both kinds are cleared before asking, because connectAppleCalendar requests events and
    // reminders in turn.
    m_store->forgetRefusal(EventStore::EntityType::Event);
    m_store->forgetRefusal(EventStore::EntityType::Reminder);
    connectAppleCalendar();
}

void AppleCalendarBridge::connectAppleCalendar()
{
    // The answers may come after the bridge is gone; the guarded pointer is then null and the
    // callbacks do nothing.
    QPointer<AppleCalendarBridge> self(this);
    m_store->requestFullAccess(EventStore::EntityType::Event, [self](bool granted, std::optional<EventStore::Error> error) {
        if (!self)
            return;
        // The link depends on the events answer alone. Reminders are asked for only after it, and
        // their answer is not read here, since loadReminders takes the authorization from the
        // store.
        const bool linked = granted && !error;
        self->m_store->requestFullAccess(EventStore::EntityType::Reminder, [self, linked](bool, std::optional<EventStore::Error>) {
            if (!self)
                return;
            // Must be written before the refresh, which reads it: full access with this key still
            // false would show as disconnected.
            self->m_prefs->setValue(appleCalendarLinkedKey, linked);
            self->refreshAppleCalendarStatus();
        });
    });
}

void AppleCalendarBridge::disconnectAppleCalendar()
{
    // Only the preference changes; the store's authorization stays. Events are emptied by the
    // refresh, while reminders go on loading because they don't depend on the link.
    m_prefs->setValue(appleCalendarLinkedKey, false);
    refreshAppleCalendarStatus();
}

void AppleCalendarBridge::refreshAppleCalendarStatus()
{
    using A = EventStore::Authorization;
    const A auth = m_store->authorizationStatus(EventStore::EntityType::Event);
    // Stays so in two cases: access neither granted nor refused yet, and full access with the link
    // switched off.
    AppleCalendarStatus status = AppleCalendarStatus::Disconnected;
    if (auth == A::FullAccess)
        status = m_prefs->boolValue(appleCalendarLinkedKey) ? AppleCalendarStatus::Connected : AppleCalendarStatus::Disconnected;
    else if (auth == A::Restricted || auth == A::Denied || auth == A::WriteOnly)
        status = AppleCalendarStatus::Denied;
    setAppleCalendarStatus(status);

    if (status == AppleCalendarStatus::Connected) {
        loadAppleCalendarData();
    } else {
        // Makes a fetch still under way stale; otherwise its answer could refill the list just
        // emptied.
        ++m_eventLoadGeneration;
        setUpcomingEvents({});
    }
    loadReminders();
}

void AppleCalendarBridge::loadAppleCalendarData()
{
    // The window is seven local calendar days with today as the first: on 3 May it runs from the
    // start of 3 May to the start of 10 May. Adding days to the date, not hours to a moment, keeps
    // the end on a day's start across a clock change.
    const QDate today = m_clock->now().toLocalTime().date();
    const QDateTime windowStart = today.startOfDay();
    const QDateTime windowEnd = today.addDays(7).startOfDay();
    const quint64 generation = ++m_eventLoadGeneration;
    QPointer<AppleCalendarBridge> self(this);
    // The store reads and expands its items on a worker where it can; the answer of an older
    // load is dropped.
    m_store->fetchEvents(windowStart, windowEnd, [self, generation](QList<EventStore::Event> events) {
        auto apply = [self, generation, events = std::move(events)]() mutable {
            // Checked when the work runs, not when it is queued, since a newer load may start or
            // the bridge may go in between.
            if (self && self->m_eventLoadGeneration == generation)
                self->applyEvents(std::move(events));
        };
        // An answer already on the bridge's thread is applied at once. A store that answers inside
        // fetchEvents therefore has the list filled before loadAppleCalendarData returns.
        if (self && QThread::currentThread() == self->thread())
            apply();
        else
            onMainThread(std::move(apply));
    });
}

void AppleCalendarBridge::applyEvents(QList<EventStore::Event> events)
{
    // The window opens at the start of today, so it brings events that are already over. At 10:00
    // one from 9:00 to 10:00 is dropped, and one from 9:30 to 10:30 stays because it is still
    // running.
    const QDateTime now = m_clock->now();
    events.removeIf([&now](const EventStore::Event &e) { return !(e.end > now); });
    std::stable_sort(events.begin(), events.end(),
                     [](const EventStore::Event &a, const EventStore::Event &b) { return a.start < b.start; });
    if (events.size() > kEventCap)
        events.resize(kEventCap);

    QList<AppleCalendarEvent> out;
    out.reserve(events.size());
    for (const auto &e : events)
        out.append(AppleCalendarEvent::from(e));
    setUpcomingEvents(out);
}

std::optional<EventStore::Error> AppleCalendarBridge::addCalendarEvent(const QString &title, const QDateTime &start, int minutes)
{
    // Without the link the store isn't asked for a calendar, and the caller gets the same error as
    // when there is none to write to.
    const auto calendar = m_appleCalendarStatus == AppleCalendarStatus::Connected ? m_store->defaultCalendarForNewEvents()
                                                                                  : std::nullopt;
    if (!calendar)
        return EventStore::Error{noCalendarErrorCode, QString()};
    // The end is counted in elapsed seconds, 45 minutes being 2700. Widening to 64 bits first
    // keeps a large minute count from overflowing int.
    const EventStore::NewEvent event{title, start, start.addSecs(qint64(minutes) * 60), calendar->id};
    if (auto error = m_store->saveEvent(event))
        return error;
    loadAppleCalendarData();
    return std::nullopt;
}

// --- Reminders: loading

void AppleCalendarBridge::connectReminders()
{
    // Whether access was granted isn't read from the answer: loadReminders asks the store and sets
    // the access flags either way.
    QPointer<AppleCalendarBridge> self(this);
    m_store->requestFullAccess(EventStore::EntityType::Reminder, [self](bool, std::optional<EventStore::Error>) {
        if (self)
            self->loadReminders();
    });
}

void AppleCalendarBridge::refreshReminders()
{
    loadReminders();
}

void AppleCalendarBridge::setShowsCompletedReminders(bool on)
{
    if (m_showsCompletedReminders == on)
        return;
    // Set before the load, which reads it to choose between fetching completed reminders and
    // emptying their list.
    m_showsCompletedReminders = on;
    emit showsCompletedRemindersChanged();
    loadReminders();
}

std::optional<EventStore::Calendar> AppleCalendarBridge::writableDefaultList() const
{
    // The store's own default comes first, then the first list in the store's order that accepts
    // changes. None means that there is nowhere to put a new reminder.
    if (auto list = m_store->defaultCalendarForNewReminders())
        return list;
    const auto lists = m_store->calendars(EventStore::EntityType::Reminder);
    for (const auto &list : lists)
        if (list.allowsContentModifications)
            return list;
    return std::nullopt;
}

void AppleCalendarBridge::loadReminders()
{
    // Raised before the access check, so that losing access also makes fetches under way stale and
    // they can't refill the emptied lists.
    const quint64 generation = ++m_reminderLoadGeneration;

    using A = EventStore::Authorization;
    const A auth = m_store->authorizationStatus(EventStore::EntityType::Reminder);
    setHasReminderAccess(auth == A::FullAccess);
    // Both flags are false while access has been neither granted nor refused.
    setIsReminderAccessDenied(auth == A::Restricted || auth == A::Denied || auth == A::WriteOnly);
    if (auth != A::FullAccess) {
        setOpenReminders({});
        setCompletedReminders({});
        setReminderLists({});
        return;
    }

    QList<ReminderList> lists;
    for (const auto &c : m_store->calendars(EventStore::EntityType::Reminder))
        lists.append(ReminderList::from(c));
    // Compares titles by the locale's rules without regard to case, so "errands" comes before
    // "Home", where a plain comparison would put capitals first.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(lists.begin(), lists.end(),
                     [&collator](const ReminderList &a, const ReminderList &b) { return collator.compare(a.title, b.title) < 0; });
    setReminderLists(lists);

    const auto fallback = writableDefaultList();
    setDefaultReminderListID(fallback ? std::optional(fallback->id) : std::nullopt);

    QPointer<AppleCalendarBridge> self(this);
    m_store->fetchIncompleteReminders([self, generation](std::optional<QList<EventStore::Reminder>> reminders) {
        // A failed fetch, which gives no list, is treated as an empty one. Sorting happens on
        // whichever thread answers; only the check and the publishing wait for the main thread.
        QList<AppleReminder> sorted = sortedOpen(reminders.value_or(QList<EventStore::Reminder>()));
        onMainThread([self, generation, sorted = std::move(sorted)] {
            if (self && generation == self->m_reminderLoadGeneration)
                self->setOpenReminders(sorted);
        });
    });

    if (m_showsCompletedReminders) {
        // The wider reach into the past is only asked for while completed reminders are shown.
        const QDateTime since = m_clock->now().toLocalTime().addDays(-kCompletedDays);
        m_store->fetchCompletedReminders(since, [self, generation](std::optional<QList<EventStore::Reminder>> reminders) {
            QList<AppleReminder> sorted = sortedCompleted(reminders.value_or(QList<EventStore::Reminder>()));
            onMainThread([self, generation, sorted = std::move(sorted)] {
                if (self && generation == self->m_reminderLoadGeneration)
                    self->setCompletedReminders(sorted);
            });
        });
    } else {
        // Takes away what an earlier load published when the option has been switched off.
        setCompletedReminders({});
    }
}

// --- Reminders: editing

bool AppleCalendarBridge::commit(EventStore::Reminder &reminder)
{
    // On failure the message is published and false tells the caller to stop before touching the
    // lists. Success clears a message left by an earlier edit.
    if (auto error = m_store->saveReminder(reminder)) {
        setReminderError(saveFailedPrefix + error->description);
        return false;
    }
    setReminderError(std::nullopt);
    return true;
}

void AppleCalendarBridge::setReminderCompleted(const QString &id, bool completed)
{
    // The store's record is fetched and changed, rather than one rebuilt from the published
    // reminder, so its other fields are kept. An unknown id is ignored without a message.
    auto reminder = m_store->reminder(id);
    if (!reminder)
        return;
    reminder->isCompleted = completed;
    if (!commit(*reminder))
        return;
    // The reminder leaves its present list at once, without waiting for the fetch. It appears in
    // the other list only when the reload below answers, and among the completed ones only if
    // these are shown.
    QList<AppleReminder> left = completed ? m_openReminders : m_completedReminders;
    removeById(left, id);
    if (completed)
        setOpenReminders(left);
    else
        setCompletedReminders(left);
    loadReminders();
}

void AppleCalendarBridge::addReminder(const QString &title, const std::optional<QString> &listID)
{
    // A given list wins over the default one; saveReminder makes its own choice if the id matches
    // no list.
    const QString list = listID ? *listID : m_defaultReminderListID.value_or(QString());
    ReminderDraft draft = ReminderDraft::make(list, title, *m_clock);
    // Cleared after make, whatever date it may have set; saveReminder then writes no due date,
    // alarm or repeat.
    draft.hasDate = false;
    saveReminder(draft);
}

bool AppleCalendarBridge::saveReminder(const ReminderDraft &draft)
{
    // A blank title or missing access returns false without a message, leaving the published error
    // as it was.
    const QString title = draft.title.trimmed();
    if (title.isEmpty() || !m_hasReminderAccess)
        return false;

    // For an edit this is replaced by the stored record, so that fields not assigned below keep
    // their values. For a new reminder it stays at its defaults.
    EventStore::Reminder reminder;
    if (draft.reminderID) {
        auto found = m_store->reminder(*draft.reminderID);
        if (!found) {
            // The reminder was removed while its draft was open. Saving stops instead of making a
            // new one, and the reload brings the lists up to date.
            setReminderError(reminderGoneText);
            loadReminders();
            return false;
        }
        reminder = *found;
    }

    // Tried in order: the draft's list, the writable default, then a newly made list. The last is
    // tried only when the store has no reminder list at all; if lists exist but none can be
    // written to, the save fails with a message.
    std::optional<EventStore::Calendar> list;
    for (const auto &c : m_store->calendars(EventStore::EntityType::Reminder)) {
        if (c.id == draft.listID) {
            list = c;
            break;
        }
    }
    if (!list)
        list = writableDefaultList();
    // A fresh computer has no list at all: the first reminder makes one.
    if (!list && m_store->calendars(EventStore::EntityType::Reminder).isEmpty())
        list = makeFirstList();
    if (!list) {
        setReminderError(noListText);
        return false;
    }

    reminder.title = title;
    const QString notes = draft.notes.trimmed();
    reminder.notes = notes.isEmpty() ? std::nullopt : std::optional(notes);
    // The id and the copied list are set together so that both name the same list, also when an
    // edit moves the reminder.
    reminder.calendarId = list->id;
    reminder.calendar = *list;
    reminder.priority = ReminderValues::storeNumber(draft.priority);

    // A wall time a clock change skips (Qt gives it no moment) is read with the offset before it.
    const QDateTime date = draft.date.isValid() ? draft.date.toLocalTime()
                                                : WallTime::at(draft.date.date(), draft.date.time());
    // An undated draft passes even with an invalid date, because that date is not used.
    if (draft.hasDate && !date.isValid()) {
        setReminderError(saveFailedPrefix + QStringLiteral("its due date isn't a date on the calendar."));
        return false;
    }
    if (draft.hasDate) {
        // The hour and minute are left empty for a due date without a time. 4 March at 14:30 gives
        // month 3, day 4, hour 14, minute 30, or just the date parts when hasTime is false.
        EventStore::DateComponents due{date.date().year(), date.date().month(), date.date().day(), {}, {}};
        if (draft.hasTime) {
            due.hour = date.time().hour();
            due.minute = date.time().minute();
        }
        reminder.due = due;
    } else {
        reminder.due.reset();
    }

    // Alarms are rebuilt from the draft, so an edit doesn't pile new ones onto the old, and
    // switching the alert off removes them.
    reminder.alarms.clear();
    if (draft.hasDate && draft.hasAlert) {
        if (draft.hasTime) {
            reminder.alarms.append(date);
        } else {
            // A reminder due on a day without a time alerts at nine in the morning of that day;
            // the draft's own moment stands in if nine has no valid one.
            const QDateTime nine = WallTime::at(date.date(), QTime(9, 0));
            reminder.alarms.append(nine.isValid() ? nine : date);
        }
    }

    // Rebuilt like the alarms. A repeat needs a due date, so removing the date also ends the
    // repetition.
    reminder.recurrenceRules.clear();
    if (draft.hasDate) {
        if (auto rule = ReminderValues::ruleFor(draft.repeats))
            reminder.recurrenceRules.append(*rule);
    }

    QString link = draft.url.trimmed();
    if (link.isEmpty()) {
        reminder.url.reset();
    } else {
        // A link typed without a scheme gets https, since strict parsing would accept the bare
        // text as a relative address with no scheme. A link that still doesn't parse is left out
        // and the rest of the reminder is saved.
        if (!link.contains(QStringLiteral("://")))
            link.prepend(QStringLiteral("https://"));
        const QUrl parsed(link, QUrl::StrictMode);
        reminder.url = parsed.isValid() && !parsed.scheme().isEmpty() ? std::optional(link) : std::nullopt;
    }

    if (!commit(reminder))
        return false;
    loadReminders();
    return true;
}

void AppleCalendarBridge::deleteReminder(const QString &id)
{
    if (!m_store->reminder(id))
        return;
    if (auto error = m_store->removeReminder(id)) {
        setReminderError(deleteFailedPrefix + error->description);
        return;
    }
    setReminderError(std::nullopt);
    // The id may be in either list, so it is taken out of both; only the setter whose list really
    // changed signals.
    QList<AppleReminder> open = m_openReminders;
    QList<AppleReminder> done = m_completedReminders;
    removeById(open, id);
    removeById(done, id);
    setOpenReminders(open);
    setCompletedReminders(done);
}

std::optional<QString> AppleCalendarBridge::listSourceId() const
{
    // New lists go to the account that holds the default list. With no default, the first CalDAV
    // account is taken, then the first local one.
    std::optional<QString> sourceId;
    if (auto list = m_store->defaultCalendarForNewReminders()) {
        sourceId = list->sourceId;
    } else {
        const auto sources = m_store->sources();
        // Looping over the kinds on the outside makes the kind outweigh the store's order: with a
        // local account listed before a CalDAV one, the CalDAV one is still chosen.
        for (auto kind : {EventStore::SourceKind::CalDAV, EventStore::SourceKind::Local}) {
            for (const auto &s : sources) {
                if (s.kind == kind) {
                    sourceId = s.id;
                    break;
                }
            }
            // The break above leaves only the inner loop; without this one a local account would
            // overwrite the CalDAV choice.
            if (sourceId)
                break;
        }
    }
    return sourceId;
}

std::optional<EventStore::Calendar> AppleCalendarBridge::makeFirstList()
{
    // Failures here set no published error; saveReminder sees that no list came back and publishes
    // its own message.
    const auto sourceId = listSourceId();
    if (!sourceId)
        return std::nullopt;
    const auto result = m_store->createReminderList(firstListTitle, *sourceId);
    if (!result.id) {
        qCWarning(lcCalendar, "AppleCalendarBridge: couldn't make the first reminder list: %s",
                  qPrintable(result.error ? result.error->description : QString()));
        return std::nullopt;
    }
    // Creation gives only an id, while the caller needs the whole record, so the store's lists are
    // searched for it.
    for (const auto &c : m_store->calendars(EventStore::EntityType::Reminder))
        if (c.id == *result.id)
            return c;
    return std::nullopt;
}

std::optional<QString> AppleCalendarBridge::createReminderList(const QString &title)
{
    const QString name = title.trimmed();
    // As in saveReminder, a blank name or missing access is turned down without a message.
    if (name.isEmpty() || !m_hasReminderAccess)
        return std::nullopt;

    const std::optional<QString> sourceId = listSourceId();
    if (!sourceId) {
        setReminderError(noAccountText);
        return std::nullopt;
    }

    const auto result = m_store->createReminderList(name, *sourceId);
    // The id alone decides success; the error is optional, so the message may consist of the
    // prefix only.
    if (!result.id) {
        setReminderError(createListFailedPrefix + (result.error ? result.error->description : QString()));
        return std::nullopt;
    }
    setReminderError(std::nullopt);
    loadReminders();
    return result.id;
}

ReminderDraft AppleCalendarBridge::newReminderDraft(const QString &listID, const QString &title) const
{
    return ReminderDraft::make(listID, title, *m_clock);
}

ReminderDraft AppleCalendarBridge::reminderDraft(const QString &reminderID) const
{
    // Searches the published lists, not the store, so a completed reminder is found only while
    // completed ones are loaded. An unknown id gives a draft with no title for the default list.
    for (const auto *list : {&m_openReminders, &m_completedReminders})
        for (const auto &r : *list)
            if (r.id == reminderID)
                return ReminderDraft::make(r, *m_clock);
    return ReminderDraft::make(m_defaultReminderListID.value_or(QString()), QString(), *m_clock);
}

// --- Published state

void AppleCalendarBridge::setAppleCalendarStatus(AppleCalendarStatus s)
{
    // Every store change reloads everything, so without this test listeners would be told of
    // changes that didn't happen. The setters below follow the same pattern, and each assigns
    // before it signals so that a listener reads the new value.
    if (m_appleCalendarStatus == s)
        return;
    m_appleCalendarStatus = s;
    emit appleCalendarStatusChanged();
}

void AppleCalendarBridge::setUpcomingEvents(const QList<AppleCalendarEvent> &v)
{
    if (m_upcomingEvents == v)
        return;
    m_upcomingEvents = v;
    emit upcomingEventsChanged();
}

void AppleCalendarBridge::setOpenReminders(const QList<AppleReminder> &v)
{
    // The order counts in this comparison: the same reminders in a new order are published again.
    if (m_openReminders == v)
        return;
    m_openReminders = v;
    emit openRemindersChanged();
}

void AppleCalendarBridge::setCompletedReminders(const QList<AppleReminder> &v)
{
    if (m_completedReminders == v)
        return;
    m_completedReminders = v;
    emit completedRemindersChanged();
}

void AppleCalendarBridge::setHasReminderAccess(bool v)
{
    if (m_hasReminderAccess == v)
        return;
    m_hasReminderAccess = v;
    emit hasReminderAccessChanged();
}

void AppleCalendarBridge::setIsReminderAccessDenied(bool v)
{
    if (m_isReminderAccessDenied == v)
        return;
    m_isReminderAccessDenied = v;
    emit isReminderAccessDeniedChanged();
}

void AppleCalendarBridge::setReminderLists(const QList<ReminderList> &v)
{
    if (m_reminderLists == v)
        return;
    m_reminderLists = v;
    emit reminderListsChanged();
}

void AppleCalendarBridge::setDefaultReminderListID(const std::optional<QString> &v)
{
    if (m_defaultReminderListID == v)
        return;
    m_defaultReminderListID = v;
    emit defaultReminderListIDChanged();
}

void AppleCalendarBridge::setReminderError(const std::optional<QString> &v)
{
    // The same message twice in a row signals once; a success in between clears it, and the next
    // failure then signals again.
    if (m_reminderError == v)
        return;
    m_reminderError = v;
    emit reminderErrorChanged();
}

QVariantList AppleCalendarBridge::upcomingEventsVariant() const
{
    // Built anew at each call from the typed list, so changing the result doesn't alter the
    // published state.
    return toVariantList(m_upcomingEvents);
}

QVariantList AppleCalendarBridge::openRemindersVariant() const
{
    return toVariantList(m_openReminders);
}

QVariantList AppleCalendarBridge::completedRemindersVariant() const
{
    return toVariantList(m_completedReminders);
}

QVariantList AppleCalendarBridge::reminderListsVariant() const
{
    return toVariantList(m_reminderLists);
}
