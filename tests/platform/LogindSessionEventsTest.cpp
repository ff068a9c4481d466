#include "LogindSessionEvents.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

TEST(LogindSessionEvents, NoBusMeansUnavailable)
{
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
    QDBusConnection logind = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-logind"));
    ASSERT_TRUE(logind.isConnected());
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));

    LogindSessionEvents events(QDBusConnection::sessionBus());
    ASSERT_TRUE(events.isAvailable());
    int calls = 0;
    ASSERT_TRUE(events.watchPowerOff([&] { ++calls; }));

    auto send = [&](bool starting) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForShutdown"));
        signal << starting;
        ASSERT_TRUE(logind.send(signal));
    };
    auto waitFor = [&](int expected) {
        QDeadlineTimer deadline(5000);
        while (calls < expected && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    };
    // A called-off shutdown (false) is not a power-off.
    send(false);
    send(true);
    waitFor(1);
    EXPECT_EQ(calls, 1);
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
}
