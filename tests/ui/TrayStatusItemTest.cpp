#include "TrayStatusItem.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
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
    void RegisterStatusNotifierItem(const QString &service) { registered << service; }
};

class PrivateBus
{
public:
    PrivateBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            return;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished(2000);
    }
    QDBusConnection connect(const QString &name) const { return QDBusConnection::connectToBus(m_address, name); }
    bool ok() const { return !m_address.isEmpty(); }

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
    for (int i = 0; i < 500 && !pending.isFinished(); ++i)
        QTest::qWait(10);
    QDBusPendingReply<QDBusVariant> reply = pending;
    return reply.isValid() ? reply.value().variant() : QVariant();
}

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
    QSignalSpy accepted(&item, &TrayStatusItem::hostAccepted);
    EXPECT_TRUE(item.publish());
    QTRY_VERIFY_WITH_TIMEOUT(!watcher.registered.isEmpty(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(accepted.count(), 1, 5000);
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
    activate << 100 << 5;
    host.asyncCall(activate);
    QTRY_COMPARE_WITH_TIMEOUT(activated.count(), 1, 5000);
    EXPECT_EQ(activated.first().first().toPoint(), QPoint(100, 5));
}

TEST(TrayStatusItemTest, PixmapBytesAreNetworkOrderArgb)
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0x11, 0x22, 0x33, 0x44));
    const TrayPixmap p = TrayStatusItem::toPixmap(image);
    EXPECT_EQ(p.width, 1);
    EXPECT_EQ(p.bytes, QByteArray("\x44\x11\x22\x33", 4));
}

#include "TrayStatusItemTest.moc"
