/*
 * Checks how notifications are held until due, filtered while the app is in front, and sent over
 * D-Bus. Most tests use a notifier that records instead of sending, and a clock set by hand: they
 * schedule requests, move the clock, call `tick` and compare what was shown with what is still
 * pending. The bus tests use the real sending code, once against a private `dbus-daemon` with a
 * fake service in this process, and once with no bus to reach.
 */
#include "LinuxNotifier.h"
#include "foundation/Clock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

using Request = Notifier::Request;

// Records what would reach the desktop instead of sending it.
class RecordingNotifier : public LinuxNotifier
{
public:
    using LinuxNotifier::LinuxNotifier;
    struct Shown
    {
        QString title;
        QString body;
        bool sound;
    };
    QList<Shown> shown;

protected:
    // Replaces only the last step. Due times and the foreground rule stay with the base class, so
    // an entry here has passed both.
    void send(const QString &title, const QString &body, bool sound) override { shown.append({title, body, sound}); }
};

// A local time in March 2026: `at(2, 8, 5)` is 2 March, 08:05.
QDateTime at(int d, int h, int m = 0)
{
    return QDateTime(QDate(2026, 3, d), QTime(h, m));
}

QStringList ids(const QList<Request> &requests)
{
    QStringList out;
    for (const Request &r : requests)
        out.append(r.identifier);
    return out;
}

class LinuxNotifierTest : public ::testing::Test
{
protected:
    // Declared before the notifier, whose callback reads it, so it is built first and destroyed
    // last.
    ManualClock clock{at(2, 8)};
    RecordingNotifier notifier{[this] { return clock.now(); }};
};

TEST_F(LinuxNotifierTest, HoldsRequestsUntilTheirTime)
{
    // Scheduled out of time order on purpose, so that keeping insertion order would fail the
    // checks below.
    notifier.schedule({"b", "B", "second", true, at(2, 10)});
    notifier.schedule({"a", "A", "first", false, at(2, 9)});
    notifier.schedule({"c", "C", "third", true, at(3, 9)});
    EXPECT_EQ(ids(notifier.pending()), (QStringList{"a", "b", "c"})) << "in time order";
    EXPECT_TRUE(notifier.isArmed());

    notifier.tick();
    EXPECT_TRUE(notifier.shown.isEmpty()) << "nothing is due yet";

    // At 10:00 both the 09:00 and the 10:00 request are due: a time equal to now counts as
    // reached, and the earlier one is shown first.
    clock.set(at(2, 10));
    notifier.tick();
    ASSERT_EQ(notifier.shown.size(), 2);
    EXPECT_EQ(notifier.shown[0].title, "A");
    EXPECT_FALSE(notifier.shown[0].sound);
    EXPECT_EQ(notifier.shown[1].body, "second");
    EXPECT_EQ(ids(notifier.pending()), QStringList{"c"});

    // A request whose time passed while the machine slept shows at the next tick.
    clock.set(at(4, 7));
    notifier.tick();
    EXPECT_EQ(notifier.shown.size(), 3);
    EXPECT_TRUE(notifier.pending().isEmpty());
    EXPECT_FALSE(notifier.isArmed()) << "no timer without pending requests";
}

TEST_F(LinuxNotifierTest, TimerWaitsForTheEarliestButNeverLong)
{
    notifier.schedule({"soon", "S", "", true, at(2, 8, 5)});
    // From 08:00 to 08:05 is 5 minutes, or 300000 ms. The clock stands still, so the value is
    // exact.
    EXPECT_EQ(notifier.armedIntervalMs(), 5 * 60 * 1000);
    notifier.schedule({"later", "L", "", true, at(9, 8)});
    // With the earliest request gone, the timer is set again for the one left. That is seven days
    // away, so the wait is cut to the longest allowed.
    notifier.removePending({"soon"});
    EXPECT_EQ(notifier.armedIntervalMs(), LinuxNotifier::kLongestWaitMs);
    notifier.schedule({"no time", "N", "", true, QDateTime()});
    EXPECT_EQ(ids(notifier.pending()), QStringList{"later"}) << "a request without a time is refused";
}

TEST_F(LinuxNotifierTest, ReplacingAndRemoving)
{
    notifier.schedule({"habit-1", "Old", "", true, at(3, 9)});
    notifier.schedule({"habit-2", "Old", "", true, at(3, 9)});
    notifier.schedule({"other", "Other", "", true, at(3, 9)});
    notifier.schedule({"habit-1", "New", "", true, at(4, 9)});
    EXPECT_EQ(notifier.pending().size(), 3) << "the same identifier replaces";

    // Drops the pending requests whose identifiers start with the prefix, here habit-1 and
    // habit-2, and adds the new set. "other" does not match and stays.
    notifier.replacePending("habit-", {{"habit-3", "Three", "", true, at(5, 9)}});
    EXPECT_EQ(ids(notifier.pending()), (QStringList{"other", "habit-3"}));
    notifier.replacePending("habit-", {{"habit-4", "Four", "", true, at(5, 9)}});
    EXPECT_EQ(ids(notifier.pending()), (QStringList{"other", "habit-4"})) << "the latest set wins";

    notifier.removePendingWithPrefix("habit-");
    EXPECT_EQ(ids(notifier.pending()), QStringList{"other"});
    // An identifier that is not pending is ignored and does not stop the others from being
    // removed.
    notifier.removePending({"other", "unknown"});
    EXPECT_TRUE(notifier.pending().isEmpty());
}

TEST_F(LinuxNotifierTest, ForegroundPresentation)
{
    // Captured by reference below, so changing it later changes what the notifier is told.
    bool front = true;
    notifier.setForegroundCheck([&] { return front; });
    const auto fireOne = [&] {
        // Due at the current moment, so the tick right after handles it without moving the clock.
        notifier.schedule({"x", "X", "", true, clock.now()});
        notifier.tick();
    };

    fireOne();
    EXPECT_TRUE(notifier.shown.isEmpty()) << "in front without a presenter: not shown";
    notifier.setForegroundPresentation(Notifier::Banner);
    fireOne();
    ASSERT_EQ(notifier.shown.size(), 1);
    // The request asks for sound, but in front the presentation flags must allow it too.
    EXPECT_FALSE(notifier.shown.last().sound);
    notifier.setForegroundPresentation(Notifier::Banner | Notifier::Sound);
    fireOne();
    EXPECT_TRUE(notifier.shown.last().sound);
    // Zero would hide the request in front; clearing it first proves that the setting does not
    // apply in the background.
    notifier.setForegroundPresentation(0);
    front = false;
    fireOne();
    EXPECT_EQ(notifier.shown.size(), 3) << "in the background the desktop always shows it";
    EXPECT_TRUE(notifier.shown.last().sound);
}

// A stand-in notification service on a private bus.
class FakeNotificationService : public QDBusVirtualObject
{
public:
    struct Call
    {
        QString app, icon, summary, body;
        QStringList actions;
        QVariantMap hints;
        int timeout;
    };
    QList<Call> calls;
    // Points at the loop on `waitForCall`'s stack while that runs, and is null otherwise, so
    // `handleMessage` never quits a loop that is gone.
    QEventLoop *waiting = nullptr;

    // Runs the event loop until the next call arrives; false after five seconds without one.
    bool waitForCall()
    {
        const qsizetype before = calls.size();
        QEventLoop loop;
        waiting = &loop;
        // With the loop as receiver, a timer still running when the call comes early is dropped
        // together with the loop.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        if (calls.size() == before)
            loop.exec();
        waiting = nullptr;
        return calls.size() > before;
    }

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() != "org.freedesktop.Notifications" || message.member() != "Notify")
            return false;
        const QList<QVariant> a = message.arguments();
        if (a.size() != 8)
            return false;
        // Argument 1, the id of a notification to replace, is skipped. The hints arrive as a
        // packed D-Bus map, which `qdbus_cast` unpacks.
        calls.append({a[0].toString(), a[2].toString(), a[3].toString(), a[4].toString(), a[5].toStringList(),
                      qdbus_cast<QVariantMap>(a[6]), a[7].toInt()});
        // Notify returns an unsigned id; the running count gives 1 for the first call, 2 for the
        // next.
        connection.send(message.createReply(QVariant::fromValue(uint(calls.size()))));
        if (waiting)
            waiting->quit();
        return true;
    }
};

TEST(LinuxNotifierBus, PostsFreedesktopNotifications)
{
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    QProcess bus;
    // `--nofork` keeps the daemon as this child process, so killing it at the end really stops it.
    // The address it prints is what both sides connect to.
    bus.start(daemon, {"--session", "--nofork", "--print-address"});
    ASSERT_TRUE(bus.waitForStarted());
    ASSERT_TRUE(bus.waitForReadyRead(5000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    {
        // Two named connections make the messages cross the daemon as they would between programs.
        // The block ends the service and the notifier before the connections are closed.
        QDBusConnection serviceSide = QDBusConnection::connectToBus(address, "fake-notifications");
        ASSERT_TRUE(serviceSide.isConnected());
        FakeNotificationService service;
        // The object is in place before the name is claimed, so whoever finds the name can already
        // call it.
        ASSERT_TRUE(serviceSide.registerVirtualObject("/org/freedesktop/Notifications", &service));
        ASSERT_TRUE(serviceSide.registerService("org.freedesktop.Notifications"));

        ManualClock clock(at(2, 8));
        LinuxNotifier notifier(QDBusConnection::connectToBus(address, "notifier"), [&clock] { return clock.now(); });
        EXPECT_TRUE(notifier.isAvailable());
        notifier.schedule({"habit-x", "Read <20> pages", "Keep your 3-day streak going.", true, at(2, 9)});
        clock.set(at(2, 9));
        notifier.tick();
        // The service lives in this thread and is handed the call only while an event loop runs
        // here.
        ASSERT_TRUE(service.waitForCall());
        ASSERT_EQ(service.calls.size(), 1);
        const auto &call = service.calls.first();
        EXPECT_EQ(call.app, "Sarvel");
        EXPECT_EQ(call.summary, "Read <20> pages");
        EXPECT_EQ(call.body, "Keep your 3-day streak going.");
        EXPECT_EQ(call.hints.value("sound-name").toString(), "message-new-instant");
        EXPECT_EQ(call.hints.value("desktop-entry").toString(), "sarvel");
        // -1 leaves the display time to the notification server.
        EXPECT_EQ(call.timeout, -1);

        // `post` needs no schedule or tick. Without sound, the hint changes from a sound name to a
        // request for silence.
        notifier.post("Now", "Quiet", false);
        ASSERT_TRUE(service.waitForCall());
        EXPECT_TRUE(service.calls.last().hints.value("suppress-sound").toBool());
        EXPECT_FALSE(service.calls.last().hints.contains("sound-name"));
    }
    // Qt keeps named connections until they are closed by name, even after the local objects are
    // gone.
    QDBusConnection::disconnectFromBus("fake-notifications");
    QDBusConnection::disconnectFromBus("notifier");
    bus.kill();
    bus.waitForFinished();
}

TEST(LinuxNotifierBus, UnavailableWithoutABus)
{
    ManualClock clock;
    // Connecting to a missing socket gives a disconnected connection object, which the notifier
    // must accept.
    LinuxNotifier notifier(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "nowhere"),
                           [&clock] { return clock.now(); });
    EXPECT_FALSE(notifier.isAvailable());
    notifier.post("T", "B"); // nothing to send to; must not fail
    notifier.schedule({"a", "A", "", true, clock.now().addSecs(60)});
    EXPECT_EQ(notifier.pending().size(), 1) << "requests are still held";
    QDBusConnection::disconnectFromBus("nowhere");
}

} // namespace
