/*
 * Holds calendars, events and reminders in public lists that a test fills and inspects, and
 * answers queries from them. Saving and removing edit these lists, unless a scripted error is set;
 * then the error is returned and the lists stay as they were. Access requests and reminder fetches
 * answer through callbacks, at once or, with their hold flag set, when the matching release method
 * is called. No edit announces itself: the test calls emitChanged().
 */
#pragma once

#include "platform/EventStore.h"

#include <QHash>
#include <QUuid>

#include <deque>

// An in-memory event store. Access answers, failures and the moment fetches answer are the
// test's to set.
class FakeEventStore : public EventStore
{
public:
    bool isAvailable() const override { return available; }

    Authorization authorizationStatus(EntityType type) const override
    {
        return type == EntityType::Event ? eventAuth : reminderAuth;
    }

    void requestFullAccess(EntityType type, AccessCompletion completion) override
    {
        // Noted when asked, so a held request already shows here.
        requests.append(type);
        auto answer = [this, type, completion] {
            // Read when the answer runs, so a test can change the grant while the request is held.
            const bool grant = type == EntityType::Event ? grantEvents : grantReminders;
            // Only event requests can carry an error, and it is passed on even with a grant.
            const auto error = type == EntityType::Event ? eventRequestError : std::optional<Error>();
            // A refusal turns only NotDetermined into Denied; access granted earlier stays. The
            // status is set before the completion runs, so the callback reads the new one.
            if (grant)
                (type == EntityType::Event ? eventAuth : reminderAuth) = Authorization::FullAccess;
            else if ((type == EntityType::Event ? eventAuth : reminderAuth) == Authorization::NotDetermined)
                (type == EntityType::Event ? eventAuth : reminderAuth) = Authorization::Denied;
            completion(grant, error);
        };
        if (holdAccessRequests)
            pendingAccess.push_back(answer);
        else
            answer();
    }

    void forgetRefusal(EntityType type) override
    {
        // Only Denied is reset, so full access isn't lost by calling this.
        auto &auth = type == EntityType::Event ? eventAuth : reminderAuth;
        if (auth == Authorization::Denied)
            auth = Authorization::NotDetermined;
    }

    QList<Calendar> calendars(EntityType type) const override
    {
        return type == EntityType::Event ? eventCalendars : reminderLists;
    }
    std::optional<Calendar> defaultCalendarForNewReminders() const override { return defaultList; }
    std::optional<Calendar> defaultCalendarForNewEvents() const override { return defaultEventCalendar; }
    QList<Source> sources() const override { return sourceList; }

    QList<Event> events(const QDateTime &start, const QDateTime &end) const override
    {
        lastWindow = {start, end};
        QList<Event> out;
        // Touching the window isn't enough: for 9:00 to 10:00, an event from 8:30 to 9:30 is
        // returned, but one ending at 9:00 or starting at 10:00 is not.
        for (const auto &e : eventList)
            if (e.start < end && e.end > start)
                out.append(e);
        return out;
    }

    void fetchIncompleteReminders(RemindersCompletion completion) override
    {
        QList<Reminder> out;
        for (const auto &r : reminders)
            if (!r.isCompleted)
                out.append(r);
        // The list was gathered at the time of asking, so a held answer doesn't show reminders
        // changed since.
        answer(std::move(completion), out);
    }

    void fetchCompletedReminders(const QDateTime &since, RemindersCompletion completion) override
    {
        lastCompletedSince = since;
        // Handed over unfiltered, so a test can return reminders the date or completion check
        // below would leave out.
        if (completedAnswer) {
            answer(std::move(completion), *completedAnswer);
            return;
        }
        QList<Reminder> out;
        // A reminder completed exactly at `since` is included; one without a valid completion date
        // is not.
        for (const auto &r : reminders)
            if (r.isCompleted && r.completionDate.isValid() && r.completionDate >= since)
                out.append(r);
        answer(std::move(completion), out);
    }

    std::optional<Reminder> reminder(const QString &identifier) const override
    {
        for (const auto &r : reminders)
            if (r.identifier == identifier)
                return r;
        return std::nullopt;
    }

    std::optional<Error> saveReminder(Reminder &reminder) override
    {
        // Counts attempts, failed ones included.
        ++saveCount;
        if (saveError)
            return saveError;
        // An empty identifier marks a new reminder. The new one is written into the caller's
        // object, so saving that object again updates the same entry.
        if (reminder.identifier.isEmpty())
            reminder.identifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // A completion date the caller set is kept. Setting completionTime makes the filled-in
        // date predictable.
        if (reminder.isCompleted && !reminder.completionDate.isValid())
            reminder.completionDate = completionTime.isValid() ? completionTime : QDateTime::currentDateTime();
        // Reopening a reminder drops its old completion date.
        if (!reminder.isCompleted)
            reminder.completionDate = {};
        // Brings the calendar details in line with calendarId. An id not in the list leaves them
        // as the caller passed them.
        for (const auto &c : reminderLists)
            if (c.id == reminder.calendarId)
                reminder.calendar = c;
        // Taken after the fields above are filled in, so it shows what was stored, not what was
        // passed.
        lastSaved = reminder;
        // A known identifier is replaced in place and keeps its position; an unknown one, even if
        // not empty, is appended.
        for (auto &r : reminders) {
            if (r.identifier == reminder.identifier) {
                r = reminder;
                return std::nullopt;
            }
        }
        reminders.append(reminder);
        return std::nullopt;
    }

    std::optional<Error> removeReminder(const QString &identifier) override
    {
        if (removeError)
            return removeError;
        // Removing an identifier that isn't there also counts as success.
        reminders.removeIf([&](const Reminder &r) { return r.identifier == identifier; });
        return std::nullopt;
    }

    ListResult createReminderList(const QString &title, const QString &sourceId) override
    {
        if (createListError)
            return {std::nullopt, createListError};
        // Numbered by the current count: with two lists present, the new id is "list-3".
        Calendar c{QStringLiteral("list-%1").arg(reminderLists.size() + 1), title, std::nullopt, true, sourceId};
        reminderLists.append(c);
        return {c.id, std::nullopt};
    }

    std::optional<Error> saveEvent(const NewEvent &event) override
    {
        if (saveEventError)
            return saveEventError;
        // The request is kept as it came, while the Event built from it goes into eventList, where
        // events() will find it.
        savedEvents.append(event);
        Event e{QUuid::createUuid().toString(), event.title, event.start, event.end, false, {}};
        for (const auto &c : eventCalendars)
            if (c.id == event.calendarId)
                e.calendar = c;
        eventList.append(e);
        return std::nullopt;
    }

    // Runs the held fetch answers, oldest first (or newest first).
    void releaseFetches(bool newestFirst = false)
    {
        // Each answer is taken off the queue before it runs, since its callback may ask for
        // another fetch. If that one is held too, this same loop releases it.
        while (!pendingFetches.empty()) {
            std::function<void()> next;
            if (newestFirst) {
                next = pendingFetches.back();
                pendingFetches.pop_back();
            } else {
                next = pendingFetches.front();
                pendingFetches.pop_front();
            }
            next();
        }
    }

    // Answers the access requests asked so far (not the ones those answers lead to).
    void releaseAccessRequests()
    {
        // Moved out first, so requests made by these callbacks land in the emptied queue and wait
        // for the next call.
        auto now = std::move(pendingAccess);
        pendingAccess.clear();
        for (auto &next : now)
            next();
    }

    void emitChanged() { emit changed(); }

    bool available = true;
    Authorization eventAuth = Authorization::NotDetermined;
    Authorization reminderAuth = Authorization::NotDetermined;
    bool grantEvents = true;
    bool grantReminders = true;
    std::optional<Error> eventRequestError;
    bool holdAccessRequests = false;
    bool holdFetches = false;
    QList<EntityType> requests;

    QList<Calendar> eventCalendars;
    QList<Calendar> reminderLists;
    std::optional<Calendar> defaultList;
    std::optional<Calendar> defaultEventCalendar;
    QList<Source> sourceList;
    QList<Event> eventList;
    QList<Reminder> reminders;
    QDateTime completionTime;
    std::optional<QList<Reminder>> completedAnswer; // answers the completed query as given

    std::optional<Error> saveError;
    std::optional<Error> removeError;
    std::optional<Error> createListError;
    std::optional<Error> saveEventError;

    int saveCount = 0;
    std::optional<Reminder> lastSaved;
    QList<NewEvent> savedEvents;
    // Mutable because events() is const but still notes the window it was asked for.
    mutable std::pair<QDateTime, QDateTime> lastWindow;
    QDateTime lastCompletedSince;
    std::deque<std::function<void()>> pendingFetches;
    std::deque<std::function<void()>> pendingAccess;

private:
    void answer(RemindersCompletion completion, QList<Reminder> result)
    {
        // The result is stored with the completion, so the queued step doesn't depend on the lists
        // any more.
        auto run = [completion = std::move(completion), result = std::move(result)] { completion(result); };
        if (holdFetches)
            pendingFetches.push_back(run);
        else
            run();
    }
};
