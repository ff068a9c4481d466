#pragma once

#include "FakeEventStore.h"
#include "TestEnvironment.h"
#include "calendar/AppleCalendarBridge.h"

#include <QCoreApplication>

#include <memory>

// A bridge over an in-memory store, with a clock that only moves when told to.
class CalendarFixture : public SarvelTest
{
protected:
    using Auth = EventStore::Authorization;

    void SetUp() override
    {
        SarvelTest::SetUp();
        clock.set(QDateTime(QDate(2026, 1, 5), QTime(12, 0)));
        store.reminderLists = {list("L1", "School"), list("L2", "Home")};
        store.sourceList = {{"local", "On this computer", EventStore::SourceKind::Local}};
    }

    void TearDown() override
    {
        bridge.reset();
        SarvelTest::TearDown();
    }

    static EventStore::Calendar list(const QString &id, const QString &title, bool writable = true,
                                     const QString &source = QStringLiteral("local"))
    {
        return {id, title, EventStore::Rgba{10, 20, 30, 255}, writable, source};
    }

    void grantAll()
    {
        store.eventAuth = Auth::FullAccess;
        store.reminderAuth = Auth::FullAccess;
        prefs()->setValue(AppleCalendarBridge::appleCalendarLinkedKey, true);
    }

    AppleCalendarBridge &make()
    {
        bridge = std::make_unique<AppleCalendarBridge>(&store, &clock, prefs());
        settle();
        return *bridge;
    }

    // Lets the fetch answers reach the main thread.
    static void settle() { QCoreApplication::processEvents(); }

    EventStore::Reminder reminder(const QString &id, const QString &listId = QStringLiteral("L1"))
    {
        EventStore::Reminder r;
        r.identifier = id;
        r.calendarId = listId;
        for (const auto &c : store.reminderLists)
            if (c.id == listId)
                r.calendar = c;
        r.title = id;
        return r;
    }

    static EventStore::DateComponents day(int y, int m, int d) { return {y, m, d, std::nullopt, std::nullopt}; }
    static EventStore::DateComponents at(int y, int m, int d, int h, int min) { return {y, m, d, h, min}; }

    static QStringList ids(const QList<AppleReminder> &list)
    {
        QStringList out;
        for (const auto &r : list)
            out << r.id;
        return out;
    }

    FakeEventStore store;
    ManualClock clock;
    std::unique_ptr<AppleCalendarBridge> bridge;
};
