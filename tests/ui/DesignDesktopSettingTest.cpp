/*
 * Plays a desktop settings portal on the session bus and checks that the reader passes its
 * animation switch on to the motion preference. The portal answers the first read with animations
 * off, which must reduce motion; a change signal then turns them on, which must lift it. Last, the
 * override is set against the desktop's value.
 */
#include "DesktopAnimationSetting.h"
#include "design/MotionPreference.h"
#include "foundation/Preferences.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A settings portal that answers for GNOME's animation switch, on its own bus connection.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    bool animations = false;
public slots:
    QDBusVariant Read(const QString &ns, const QString &key)
    {
        // The reply is a variant inside a variant, so a caller has to unwrap it twice to reach the
        // bool.
        if (ns == QLatin1String("org.gnome.desktop.interface") && key == QLatin1String("enable-animations"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(animations)));
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
    }
};
} // namespace

// Runs only on the private session bus of the "desktop_animation_setting" test.
TEST(DesktopAnimationSettingBusTest, ReadsThePortalAndFollowsItsChanges)
{
    if (qEnvironmentVariableIsEmpty("SARVEL_PRIVATE_BUS"))
        GTEST_SKIP() << "needs a private session bus";
    QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
    ASSERT_TRUE(service.isConnected());
    FakePortal portal;
    // The object goes up before the name is claimed, so whoever sees the name finds the object
    // there.
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    Preferences prefs{QString()};
    MotionPreference motion(&prefs);
    DesktopAnimationSetting reader(&motion);
    reader.start();
    // The wait runs the event loop, which the portal needs to answer calls, as it lives in this
    // same thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return motion.reduceMotion(); }, 5000)) << "animations off on the desktop reduce motion";

    QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                      QStringLiteral("org.freedesktop.portal.Settings"),
                                                      QStringLiteral("SettingChanged"));
    // The portal's own field stays false, so the new value travels only in this signal.
    changed << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations")
            << QVariant::fromValue(QDBusVariant(true));
    ASSERT_TRUE(service.send(changed));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !motion.reduceMotion(); }, 5000));

    // The application's own preference still wins.
    motion.setReduceMotionOverride(QStringLiteral("on"));
    // The desktop now allows animations, so true here can only come from the override.
    EXPECT_TRUE(motion.reduceMotion());
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
}

#include "DesignDesktopSettingTest.moc"
