#include "CalendarFixture.h"

#include <QSignalSpy>

using Status = AppleCalendarBridge::AppleCalendarStatus;

class CalendarStatusTest : public CalendarFixture
{};

TEST_F(CalendarStatusTest, StatusFollowsAuthorisationAndTheLinkKey)
{
    struct Case
    {
        Auth auth;
        std::optional<bool> linked; // absent: key not stored
        Status expected;
    };
    const Case cases[] = {
        {Auth::FullAccess, true, Status::Connected},
        {Auth::FullAccess, false, Status::Disconnected},
        {Auth::FullAccess, std::nullopt, Status::Disconnected},
        {Auth::Restricted, true, Status::Denied},
        {Auth::Denied, true, Status::Denied},
        {Auth::WriteOnly, false, Status::Denied},
        {Auth::NotDetermined, true, Status::Disconnected},
    };
    const QDateTime start = clock.now().addSecs(3600);
    store.eventList = {{"e1", QStringLiteral("Lab"), start, start.addSecs(3600), false, {}}};
    for (const auto &c : cases) {
        store.eventAuth = c.auth;
        if (c.linked)
            prefs()->setValue(AppleCalendarBridge::appleCalendarLinkedKey, *c.linked);
        else
            prefs()->remove(AppleCalendarBridge::appleCalendarLinkedKey);
        auto &b = make();
        EXPECT_EQ(b.appleCalendarStatus(), c.expected) << int(c.auth);
        EXPECT_EQ(b.upcomingEvents().size(), c.expected == Status::Connected ? 1 : 0) << int(c.auth);
    }
}

TEST_F(CalendarStatusTest, ConnectingAsksEventsThenRemindersAndRemembersTheAnswer)
{
    store.holdAccessRequests = true;
    auto &b = make();
    EXPECT_EQ(b.appleCalendarStatus(), Status::Disconnected);

    QSignalSpy status(&b, &AppleCalendarBridge::appleCalendarStatusChanged);
    b.connectAppleCalendar();
    store.releaseAccessRequests(); // events answered
    // Nothing changes until both answers are in.
    EXPECT_EQ(status.count(), 0);
    EXPECT_FALSE(prefs()->contains(AppleCalendarBridge::appleCalendarLinkedKey));
    store.releaseAccessRequests(); // reminders answered
    settle();

    EXPECT_EQ(store.requests, (QList<EventStore::EntityType>{EventStore::EntityType::Event, EventStore::EntityType::Reminder}));
    EXPECT_EQ(prefs()->value(AppleCalendarBridge::appleCalendarLinkedKey), QVariant(true));
    EXPECT_EQ(b.appleCalendarStatus(), Status::Connected);
    EXPECT_TRUE(b.hasReminderAccess());
}

TEST_F(CalendarStatusTest, RefusingEventsButGrantingRemindersStoresFalseAndStillLoadsReminders)
{
    store.grantEvents = false;
    store.reminders = {reminder("r1")};
    auto &b = make();
    b.connectAppleCalendar();
    settle();
    EXPECT_EQ(prefs()->value(AppleCalendarBridge::appleCalendarLinkedKey), QVariant(false));
    EXPECT_EQ(b.appleCalendarStatus(), Status::Denied);
    EXPECT_EQ(ids(b.openReminders()), QStringList{"r1"});
}

TEST_F(CalendarStatusTest, AGrantThatCameWithAnErrorCountsAsRefused)
{
    store.eventRequestError = EventStore::Error{3, "failed"};
    auto &b = make();
    b.connectAppleCalendar();
    settle();
    EXPECT_EQ(prefs()->value(AppleCalendarBridge::appleCalendarLinkedKey), QVariant(false));
    EXPECT_EQ(b.appleCalendarStatus(), Status::Disconnected);
}

TEST_F(CalendarStatusTest, DisconnectingKeepsPermissionClearsEventsAndReloadsReminders)
{
    grantAll();
    const QDateTime start = clock.now().addSecs(3600);
    store.eventList = {{"e1", QStringLiteral("Lab"), start, start.addSecs(3600), false, {}}};
    store.reminders = {reminder("r1")};
    auto &b = make();
    ASSERT_EQ(b.upcomingEvents().size(), 1);

    store.reminders.append(reminder("r2"));
    b.disconnectAppleCalendar();
    settle();
    EXPECT_EQ(b.appleCalendarStatus(), Status::Disconnected);
    EXPECT_TRUE(b.upcomingEvents().isEmpty());
    EXPECT_EQ(ids(b.openReminders()), (QStringList{"r1", "r2"}));
    EXPECT_EQ(store.eventAuth, Auth::FullAccess);

    // Connecting again answers at once and links.
    b.connectAppleCalendar();
    settle();
    EXPECT_EQ(b.appleCalendarStatus(), Status::Connected);
}

TEST_F(CalendarStatusTest, WithdrawnAccessGivesDeniedAndKeepsTheKey)
{
    grantAll();
    auto &b = make();
    store.eventAuth = Auth::Denied;
    store.emitChanged();
    EXPECT_EQ(b.appleCalendarStatus(), Status::Denied);
    EXPECT_EQ(prefs()->value(AppleCalendarBridge::appleCalendarLinkedKey), QVariant(true));
}

TEST_F(CalendarStatusTest, EveryStoreChangeRefreshesEventsAndReminders)
{
    grantAll();
    auto &b = make();
    const QDateTime start = clock.now().addSecs(600);
    store.eventList = {{"e1", QStringLiteral("Seminar"), start, start.addSecs(600), false, {}}};
    store.reminders = {reminder("r1")};
    store.emitChanged();
    settle();
    EXPECT_EQ(b.upcomingEvents().size(), 1);
    EXPECT_EQ(ids(b.openReminders()), QStringList{"r1"});

    // Once the bridge is gone a change does nothing.
    bridge.reset();
    store.emitChanged();
    settle();
}
