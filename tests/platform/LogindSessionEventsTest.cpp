/*
 * Checks how LogindSessionEvents follows logind's shutdown, sleep, lock and active-session
 * signals, and how it takes and lets go of a delay lock. The first test uses a bus address that
 * does not exist. The others run only when SARVEL_DBUS_INTEGRATION is set: a second, named
 * connection claims logind's bus name and sends the signals, while the object under test listens
 * on the ordinary session connection. Both ends share one thread, so nothing arrives until a wait
 * runs the event loop. Every test closes its named connection at the end, because Qt keeps such
 * connections by name beyond the handle's scope.
 */
#include "LogindSessionEvents.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Stands in for logind's Inhibit: hands out the write end of a pipe and keeps the read end,
// which reports a hang-up once every copy of the write end is closed (the hold is let go).
class FakeLogindManager : public QDBusVirtualObject
{
public:
    struct Inhibitor
    {
        // The call's arguments as strings, in the order they were sent.
        QStringList args;
        // Owned by the manager: it stays open until the destructor, so a hang-up can be looked for
        // at any point of the test.
        int readEnd = -1;
    };

    ~FakeLogindManager() override
    {
        for (const Inhibitor &i : inhibitors)
            ::close(i.readEnd);
    }

    QString introspect(const QString &) const override { return {}; }

    // Returning false leaves the message unhandled, and Qt then answers the caller with an error.
    // That covers every method but Inhibit, and a pipe that could not be made.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.member() != QLatin1String("Inhibit"))
            return false;
        int ends[2];
        if (::pipe(ends) != 0)
            return false;
        Inhibitor inhibitor;
        for (const QVariant &a : message.arguments())
            inhibitor.args << a.toString();
        inhibitor.readEnd = ends[0];
        inhibitors.append(inhibitor);
        {
            // QDBusUnixFileDescriptor duplicates the descriptor it is given, so our own copy can
            // be closed before the reply is sent. The inner scope destroys the reply, and its
            // duplicate with it, before returning. A copy left open here would keep the pipe from
            // ever hanging up, and released() would stay false.
            const QDBusMessage reply = message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(ends[1])));
            ::close(ends[1]);
            connection.send(reply);
        }
        return true;
    }

    // True when every copy of the write end of inhibitor `index` is closed (the read end hangs up).
    bool released(int index) const
    {
        // A zero timeout makes this a look, not a wait. Nothing is ever written to the pipe, so
        // the only event to expect is POLLHUP, which poll reports even though only POLLIN was
        // asked for.
        pollfd p{inhibitors.at(index).readEnd, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP);
    }

    // Waits for the hang-up: copies of the descriptor made on the way in (the D-Bus reply, its
    // call watcher) are closed by their own threads and event loops shortly after ours.
    bool waitReleased(int index) const
    {
        if (released(index))
            return true;
        // A hang-up also makes the read end readable, so the notifier fires on it. The spy's wait
        // runs the event loop, which lets pending D-Bus objects go meanwhile; released() is then
        // asked again, since readable alone does not prove a hang-up.
        QSocketNotifier readable(inhibitors.at(index).readEnd, QSocketNotifier::Read);
        QSignalSpy spy(&readable, &QSocketNotifier::activated);
        return spy.wait(5000) && released(index);
    }

    // One entry for each answered Inhibit call, oldest first. The index given to released() is
    // therefore the number of the hold, counted from 0.
    QList<Inhibitor> inhibitors;
};

} // namespace

TEST(LogindSessionEvents, NoBusMeansUnavailable)
{
    // No socket exists at this path, so the connection is made but never connected, whatever bus
    // the machine runs.
    const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/sarvel-bus"),
                                                               QStringLiteral("sarvel-no-bus"));
    LogindSessionEvents events(none);
    EXPECT_FALSE(events.isAvailable());
    bool called = false;
    EXPECT_FALSE(events.watchPowerOff([&] { called = true; }));
    EXPECT_FALSE(called);
    QDBusConnection::disconnectFromBus(QStringLiteral("sarvel-no-bus"));
}

// Plays logind on a private session bus: run through tests/integration/private-bus.sh.
TEST(LogindSessionEventsIntegration, PrepareForShutdownReachesTheHandler)
{
    if (!qEnvironmentVariableIsSet("SARVEL_DBUS_INTEGRATION"))
        GTEST_SKIP() << "needs a private session bus";
    // A connection of its own, apart from sessionBus(), so the signals really cross the bus and
    // come from the owner of logind's name.
    QDBusConnection logind = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-logind"));
    ASSERT_TRUE(logind.isConnected());
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));

    // Built only after the name is taken, as availability is asserted right away.
    LogindSessionEvents events(QDBusConnection::sessionBus());
    ASSERT_TRUE(events.isAvailable());
    int calls = 0;
    ASSERT_TRUE(events.watchPowerOff([&] { ++calls; }));

    // ASSERT_TRUE inside a lambda leaves only the lambda, and needs it to return void.
    auto send = [&](bool starting) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForShutdown"));
        signal << starting;
        ASSERT_TRUE(logind.send(signal));
    };
    auto waitFor = [&](int expected) {
        // Stops at the expected count or after 5 s, so a signal that never comes ends in a failed
        // comparison below.
        QDeadlineTimer deadline(5000);
        while (calls < expected && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    };
    // A called-off shutdown (false) is not a power-off.
    send(false);
    // Signals from one sender arrive in order, so the false one is delivered ahead of this one.
    send(true);
    waitFor(1);
    EXPECT_EQ(calls, 1);
    // Given up before the connection closes, so the next test can take the name at once.
    logind.unregisterService(QStringLiteral("org.freedesktop.login1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
}

TEST(LogindSessionEventsIntegration, ADelayIsHeldWhileWantedAndLetGoOncePowerOffIsHandled)
{
    if (!qEnvironmentVariableIsSet("SARVEL_DBUS_INTEGRATION"))
        GTEST_SKIP() << "needs a private session bus";
    QDBusConnection logind = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-logind-inhibit"));
    ASSERT_TRUE(logind.isConnected());
    // The reply to Inhibit carries a descriptor, which a bus connection without this capability
    // cannot pass.
    ASSERT_TRUE(logind.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing);
    FakeLogindManager manager;
    // The object is registered before the name, so whoever sees the name appear finds Inhibit
    // already answered.
    ASSERT_TRUE(logind.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &manager));
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));

    LogindSessionEvents events(QDBusConnection::sessionBus());
    int powerOffs = 0;
    // Starts as false, so it can turn true only if the handler ran and found the hold still
    // standing.
    bool heldDuringHandler = false;
    ASSERT_TRUE(events.watchPowerOff([&] {
        ++powerOffs;
        heldDuringHandler = events.isHoldingShutdown();
    }));
    QSignalSpy hold(&events, &LogindSessionEvents::holdChanged);
    auto send = [&](const char *member, bool starting) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QString::fromLatin1(member));
        signal << starting;
        ASSERT_TRUE(logind.send(signal));
    };

    events.holdShutdown(true);
    // The lock is asked for over the bus, so the hold is in place only once holdChanged arrives.
    // takeFirst() then empties the spy, so that the next read sees the next change.
    ASSERT_TRUE(hold.wait(30000));
    EXPECT_TRUE(hold.takeFirst().at(0).toBool());
    ASSERT_EQ(manager.inhibitors.size(), 1);
    // Inhibit takes what to block, who asks, why, and the mode. "delay" puts a shutdown or sleep
    // off for a limited time, where "block" would forbid it.
    EXPECT_EQ(manager.inhibitors[0].args,
              QStringList({"shutdown:sleep", "Sarvel", "Keeping the focus session for after the restart", "delay"}));
    EXPECT_FALSE(manager.released(0));
    // No events run between this call and the count, so a late second Inhibit would not show here;
    // it would show below, where exactly 2 are expected after the next hold.
    events.holdShutdown(true);
    EXPECT_EQ(manager.inhibitors.size(), 1) << "one hold at a time";

    // Power-off: the handlers run while the hold stands, then it is let go.
    send("PrepareForShutdown", true);
    ASSERT_TRUE(hold.wait(30000));
    EXPECT_FALSE(hold.takeFirst().at(0).toBool());
    EXPECT_EQ(powerOffs, 1);
    EXPECT_TRUE(heldDuringHandler);
    EXPECT_TRUE(manager.waitReleased(0));

    // Called off: held again for the next one.
    send("PrepareForShutdown", false);
    ASSERT_TRUE(hold.wait(30000));
    // Calling off brought a second Inhibit call, so the new hold is index 1 while index 0 stays
    // released.
    ASSERT_EQ(manager.inhibitors.size(), 2);
    EXPECT_FALSE(manager.released(1));

    // Sleep is let through at once and held again on waking.
    send("PrepareForSleep", true);
    ASSERT_TRUE(hold.wait(30000));
    EXPECT_TRUE(manager.waitReleased(1));
    send("PrepareForSleep", false);
    ASSERT_TRUE(hold.wait(30000));
    ASSERT_EQ(manager.inhibitors.size(), 3);

    // The session ends: the hold is let go.
    hold.clear();
    events.holdShutdown(false);
    // Checked without running the event loop: letting go must be announced within
    // holdShutdown(false) itself.
    ASSERT_EQ(hold.size(), 1);
    EXPECT_TRUE(manager.waitReleased(2));
    // Still 1: neither the called-off shutdown nor the two sleep signals ran the power-off
    // handler.
    EXPECT_EQ(powerOffs, 1);
    logind.unregisterService(QStringLiteral("org.freedesktop.login1"));
    logind.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind-inhibit"));
}

// Plays logind's session object and a screen saver on a private session bus.
TEST(LogindSessionEventsIntegration, LockSleepActiveAndScreenSaverReachTheWatcher)
{
    if (!qEnvironmentVariableIsSet("SARVEL_DBUS_INTEGRATION"))
        GTEST_SKIP() << "needs a private session bus";
    QDBusConnection logind = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-logind-session"));
    ASSERT_TRUE(logind.isConnected());

    // Answers GetSession with the session's path, and GetAll with a locked, active session.
    class Manager : public QDBusVirtualObject
    {
    public:
        QString introspect(const QString &) const override { return {}; }
        bool handleMessage(const QDBusMessage &m, const QDBusConnection &c) override
        {
            if (m.member() == QLatin1String("GetSession")) {
                asked = m.arguments().value(0).toString();
                // logind escapes a session id in its object path: a leading digit becomes an
                // underscore and its hex code, so "2" (0x32) is "_32".
                c.send(m.createReply(QVariant::fromValue(QDBusObjectPath("/org/freedesktop/login1/session/_32"))));
                return true;
            }
            if (m.member() == QLatin1String("GetAll")) {
                // Sent for any path and interface asked about. "Name" is there as a property that
                // must not lead to a change.
                c.send(m.createReply(QVariantMap{{"LockedHint", true}, {"Active", true}, {"Name", "student"}}));
                return true;
            }
            return false;
        }
        // The id GetSession was asked for, to show that the one given to the constructor is used.
        QString asked;
    } manager;
    // SubPath lets this one object also answer for the session's path beneath it.
    ASSERT_TRUE(logind.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &manager, QDBusConnection::SubPath));
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));

    // Both connections are the same private bus, so the fake can play logind and the screen saver
    // alike. The id is given, so the test does not depend on the session it runs in.
    LogindSessionEvents events(QDBusConnection::sessionBus(), QDBusConnection::sessionBus(), QStringLiteral("2"));
    QList<SessionEvents::SessionChange> seen;
    ASSERT_TRUE(events.watchSessionChanges([&](SessionEvents::SessionChange c) { seen.append(c); }));
    auto waitFor = [&](int n) {
        QDeadlineTimer deadline(5000);
        while (seen.size() < n && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return seen.size() >= n;
    };
    using C = SessionEvents::SessionChange;
    // The state at start: locked and active.
    ASSERT_TRUE(waitFor(2));
    // Two entries from three properties: LockedHint gives Locked, then Active gives BecameActive.
    EXPECT_EQ(manager.asked, QStringLiteral("2"));
    EXPECT_EQ(seen, (QList<C>{C::Locked, C::BecameActive}));
    seen.clear();

    const QString session = QStringLiteral("/org/freedesktop/login1/session/_32");
    auto signal = [&](const QString &path, const QString &iface, const QString &member, const QVariantList &args) {
        QDBusMessage s = QDBusMessage::createSignal(path, iface, member);
        s.setArguments(args);
        ASSERT_TRUE(logind.send(s));
    };
    signal(session, "org.freedesktop.login1.Session", "Unlock", {});
    signal(session, "org.freedesktop.DBus.Properties", "PropertiesChanged",
           {QStringLiteral("org.freedesktop.login1.Session"), QVariantMap{{"Active", false}}, QStringList()});
    signal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", {true});
    signal("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", {true});
    // Another interface's properties say nothing of the session.
    signal(session, "org.freedesktop.DBus.Properties", "PropertiesChanged",
           {QStringLiteral("org.example.Other"), QVariantMap{{"Active", true}}, QStringList()});
    // Sent last on purpose. Signals from one sender arrive in order, so once this fifth change is
    // seen the foreign one has been passed over: six signals, five changes. Had it counted,
    // BecameActive would stand before Locked.
    signal(session, "org.freedesktop.login1.Session", "Lock", {});
    ASSERT_TRUE(waitFor(5));
    EXPECT_EQ(seen, (QList<C>{C::Unlocked, C::ResignedActive, C::WillSleep, C::ScreensOff, C::Locked}));

    logind.unregisterService(QStringLiteral("org.freedesktop.login1"));
    // UnregisterTree takes away the subpaths too. The manager is a local object, so it must be
    // unregistered before it goes out of scope.
    logind.unregisterObject(QStringLiteral("/org/freedesktop/login1"), QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind-session"));
}
