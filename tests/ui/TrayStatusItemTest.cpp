/*
 * Runs TrayStatusItem on a D-Bus session bus of its own and reads it back over the bus, as a tray
 * host would. PrivateBus launches the daemon and hands out named connections, one for the item and
 * another for the reading side. The watcher is either FakeWatcher, living in the test process, or
 * StandInDesktop, a child process that can be stopped and started again. The bus tests declare the
 * bus first, so the item is destroyed while the daemon still runs.
 */
#include "TrayStatusItem.h"
#include "EventLoopWait.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
#include <QProcessEnvironment>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Stands in for the tray host's watcher: records the items that register.
class FakeWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
public:
    QStringList registered;
public slots:
    // With the slots exported, this name and its one string argument form the D-Bus method that a
    // registration has to match.
    void RegisterStatusNotifierItem(const QString &service) { registered << service; }
};

class PrivateBus
{
public:
    PrivateBus()
    {
        // --nofork keeps the daemon as this QProcess's own child, so kill() ends it;
        // --print-address=1 writes the address to standard output, where the constructor reads it.
        m_daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        // A constructor can't use ASSERT, so a failed start leaves m_address empty and ok()
        // reports it.
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            return;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished(2000);
    }
    // Qt keeps connections by name for the whole process and returns the existing one for a name
    // in use, so each test needs names of its own.
    QDBusConnection connect(const QString &name) const { return QDBusConnection::connectToBus(m_address, name); }
    bool ok() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// The item answers on this thread, so every call to it is asynchronous.
QVariant property(QDBusConnection bus, const QString &service, const QString &name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get");
    get << QStringLiteral("org.kde.StatusNotifierItem") << name;
    QDBusPendingCall pending = bus.asyncCall(get);
    waitUntil([&] { return pending.isFinished(); }, 20000);
    QDBusPendingReply<QDBusVariant> reply = pending;
    // isValid() is false for an error reply and for a call still unfinished after the wait; both
    // give an invalid QVariant, whose toString() is empty and fails the comparison.
    return reply.isValid() ? reply.value().variant() : QVariant();
}

// The project's stand-in desktop (a tray host's watcher and a notification service) on the
// private bus, started and stopped as a panel is; it tells each item it is asked to show.
class StandInDesktop
{
public:
    explicit StandInDesktop(const PrivateBus &bus) : m_address(bus.address()) {}
    ~StandInDesktop() { stop(); }

    bool start()
    {
        // Without this, a "ready" or "item " line left from the previous run would satisfy
        // waitForLine() right after a restart.
        m_lines.clear();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(SARVEL_FAKE_DESKTOP), {});
        return m_process.waitForStarted(5000) && waitForLine(QStringLiteral("ready"));
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        // Once the killed process's connection closes, the bus daemon releases the names it owned,
        // just as when a panel dies.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Waits for a line starting with `start`, the event loop turning meanwhile.
    bool waitForLine(const QString &start)
    {
        QSignalSpy more(&m_process, &QProcess::readyReadStandardOutput);
        // At most 100 rounds of up to 100 ms, about 10 s; output ends a round early but still uses
        // it up.
        for (int i = 0; i < 100; ++i) {
            // A half-written line stays in the process's buffer until its newline comes. Lines
            // read are kept after a match, so a later call can match them again.
            while (m_process.canReadLine())
                m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
            for (const QString &line : std::as_const(m_lines)) {
                if (line.startsWith(start))
                    return true;
            }
            more.wait(100);
        }
        return false;
    }

private:
    QString m_address;
    QProcess m_process;
    QStringList m_lines;
};

} // namespace

TEST(TrayStatusItemTest, WithoutWatcherNothingIsPublished)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.ok());
    TrayStatusItem item(bus.connect("item-alone"));
    EXPECT_FALSE(item.publish());
    EXPECT_FALSE(item.isPublished());
}

TEST(TrayStatusItemTest, PublishesLabelToolTipAndActivation)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.ok());
    QDBusConnection host = bus.connect("host");
    FakeWatcher watcher;
    ASSERT_TRUE(host.registerService("org.kde.StatusNotifierWatcher"));
    ASSERT_TRUE(host.registerObject("/StatusNotifierWatcher", &watcher, QDBusConnection::ExportAllSlots));

    TrayStatusItem item(bus.connect("item"));
    // The spy is connected before publish(), so an early acceptance is counted too.
    QSignalSpy accepted(&item, &TrayStatusItem::hostAccepted);
    EXPECT_TRUE(item.publish());
    ASSERT_TRUE(waitUntil([&] { return !watcher.registered.isEmpty() && accepted.count() >= 1; }, 20000))
        << "registered with the watcher: " << watcher.registered.size() << ", accepted: " << accepted.count();
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(watcher.registered.first(), item.serviceName());

    QImage icon(18, 18, QImage::Format_ARGB32);
    icon.fill(QColor(255, 0, 0, 128));
    item.setIcon(icon);
    item.setLabel("24:13");
    item.setToolTip("Sarvel", "24:13 left");

    const QString service = item.serviceName();
    EXPECT_EQ(property(host, service, "XAyatanaLabel").toString(), "24:13");
    EXPECT_EQ(property(host, service, "Category").toString(), "ApplicationStatus");
    EXPECT_EQ(property(host, service, "Id").toString(), "sarvel");

    QSignalSpy activated(&item, &TrayStatusItem::activated);
    QDBusMessage activate = QDBusMessage::createMethodCall(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                                                           "Activate");
    // The two integers are x and y, and should come out of the signal as QPoint(100, 5).
    activate << 100 << 5;
    host.asyncCall(activate);
    ASSERT_TRUE(waitUntil([&] { return activated.count() >= 1; }, 20000)) << "the item heard no activation";
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.first().first().toPoint(), QPoint(100, 5));
}

// At login the panel often comes after Sarvel, and a panel may start again: each time, the
// watcher it brings is asked to show the item, which keeps its label.
TEST(TrayStatusItemTest, AWatcherThatComesLaterOrStartsAgainShowsTheItem)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.ok());
    TrayStatusItem item(bus.connect("item-before-the-panel"));
    item.setLabel("24:13");
    QSignalSpy accepted(&item, &TrayStatusItem::hostAccepted);
    EXPECT_FALSE(item.publish()); // no tray host yet

    StandInDesktop desktop(bus);
    ASSERT_TRUE(desktop.start());
    const QString name = QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(desktop.waitForLine(QStringLiteral("item ")));
    // The signal may already have come while waitForLine() turned the event loop, and wait() sees
    // only new ones, so the count is checked first.
    ASSERT_TRUE(accepted.count() > 0 || accepted.wait(30000));
    EXPECT_TRUE(item.isPublished());
    EXPECT_EQ(item.serviceName(), name);
    QDBusConnection host = bus.connect("reader");
    EXPECT_EQ(property(host, name, "XAyatanaLabel").toString(), "24:13");

    // The panel goes and comes back: the new watcher is asked too.
    desktop.stop();
    ASSERT_TRUE(desktop.start());
    ASSERT_TRUE(desktop.waitForLine(QStringLiteral("item ")));
    ASSERT_TRUE(accepted.count() > 1 || accepted.wait(30000));
    EXPECT_EQ(property(host, name, "XAyatanaLabel").toString(), "24:13");
}

TEST(TrayStatusItemTest, PixmapBytesAreNetworkOrderArgb)
{
    QImage image(1, 1, QImage::Format_ARGB32);
    // qRgba takes red, green, blue, alpha, so the pixel is 0x44112233. A little-endian machine
    // stores it as 33 22 11 44, while the expected bytes are 44 11 22 33: a plain memory copy
    // would fail here.
    image.setPixel(0, 0, qRgba(0x11, 0x22, 0x33, 0x44));
    const TrayPixmap p = TrayStatusItem::toPixmap(image);
    EXPECT_EQ(p.width, 1);
    EXPECT_EQ(p.bytes, QByteArray("\x44\x11\x22\x33", 4));
}

#include "TrayStatusItemTest.moc"
