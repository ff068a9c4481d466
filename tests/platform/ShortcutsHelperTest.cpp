#include "TestEnvironment.h"

#include "shield/FocusModeManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Stand-ins for the desktops' settings tools: each key lives in a file, and every call is logged.
// A GSettings key exists only when its file does; an xfconf channel only when its folder does.
const char *const kFakeGsettings = R"SH(#!/bin/sh
S='%1/settings'
echo "gsettings $*" >> '%1/calls'
f="$S/$2.$3"
case "$1" in
writable) [ -f "$f" ] && echo true || { echo "No such schema" >&2; exit 1; };;
get) [ -f "$f" ] && cat "$f" || { echo "No such schema" >&2; exit 1; };;
set) [ -f "$f" ] || exit 1; printf '%s\n' "$4" > "$f";;
*) exit 64;;
esac
)SH";

const char *const kFakeXfconf = R"SH(#!/bin/sh
S='%1/settings'
echo "xfconf-query $*" >> '%1/calls'
d="$S/xfconf.$2"
if [ "$3" = "-l" ]; then [ -d "$d" ]; exit $?; fi
[ -d "$d" ] || exit 1
f="$d/$(echo "$4" | tr / _)"
shift 4
case "$1" in
"") [ -f "$f" ] && cat "$f" || exit 1;;
-r) rm -f "$f";;
-n) printf '%s\n' "$5" > "$f";;
*) exit 64;;
esac
)SH";

class ShortcutsHelper : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        helper = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../src/app/sarvel-shortcuts");
        if (!QFileInfo(helper).isExecutable())
            GTEST_SKIP() << "helper not built";
        QDir(root()).mkpath("bin");
        QDir(root()).mkpath("settings");
        script("bin/gsettings", kFakeGsettings);
        script("bin/xfconf-query", kFakeXfconf);
        write("Sarvel Focus On.shortcut", FocusModeManager::shortcutData(true));
        write("Sarvel Focus Off.shortcut", FocusModeManager::shortcutData(false));
    }
    void script(const QString &rel, const char *text)
    {
        write(rel, QString::fromUtf8(text).arg(root()).toUtf8());
        QFile::setPermissions(QDir(root()).filePath(rel), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void write(const QString &rel, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(QDir(root()).filePath(rel)).path());
        QFile f(QDir(root()).filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString read(const QString &rel) const
    {
        QFile f(QDir(root()).filePath(rel));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QStringLiteral("<none>");
    }
    QProcessEnvironment environment(const QString &desktop, bool bus) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", QDir(root()).filePath("data"));
        env.insert("HOME", root());
        env.insert("PATH", QDir(root()).filePath("bin") + ":/usr/bin:/bin");
        env.insert("XDG_CURRENT_DESKTOP", desktop);
        if (!bus)
            env.remove("DBUS_SESSION_BUS_ADDRESS");
        return env;
    }
    // Runs the helper; the event loop keeps turning meanwhile, so services of this process answer.
    QPair<int, QString> tool(const QStringList &args, const QString &desktop = QStringLiteral("GNOME"), bool bus = false)
    {
        QProcess p;
        p.setProcessEnvironment(environment(desktop, bus));
        p.setProcessChannelMode(QProcess::MergedChannels);
        QSignalSpy finished(&p, &QProcess::finished);
        p.start(helper, args);
        EXPECT_TRUE(finished.wait(20000));
        return {p.exitCode(), QString::fromUtf8(p.readAll()).trimmed()};
    }
    void addBoth()
    {
        ASSERT_EQ(tool({"import", QDir(root()).filePath("Sarvel Focus On.shortcut")}).first, 0);
        ASSERT_EQ(tool({"import", QDir(root()).filePath("Sarvel Focus Off.shortcut")}).first, 0);
    }
    QString state() const { return read("data/sarvel-shortcuts/do-not-disturb.json"); }

    QString helper;
};

TEST_F(ShortcutsHelper, SignImportAndList)
{
    const QString in = QDir(root()).filePath("Sarvel Focus On unsigned.shortcut");
    const QString out = QDir(root()).filePath("signed/Sarvel Focus On.shortcut");
    write("Sarvel Focus On unsigned.shortcut", FocusModeManager::shortcutData(true));
    QDir(root()).mkpath("signed");

    EXPECT_EQ(tool({"list"}), qMakePair(0, QString()));
    EXPECT_EQ(tool({"sign", "--mode", "anyone", "--input", in, "--output", out}).first, 0);
    EXPECT_TRUE(QFileInfo::exists(out));
    EXPECT_EQ(tool({"import", out}).first, 0);
    EXPECT_EQ(tool({"import", QDir(root()).filePath("Sarvel Focus Off.shortcut")}).first, 0);
    EXPECT_EQ(tool({"list"}), qMakePair(0, QString("Sarvel Focus Off\nSarvel Focus On")));
}

TEST_F(ShortcutsHelper, EachDesktopGetsItsOwnSwitchAndTheStudentsValueBack)
{
    addBoth();
    struct Case
    {
        const char *desktop;
        const char *file; // where the fake tool keeps the switch, under settings/
        const char *before; // nothing: never set
        const char *during;
    };
    const Case cases[] = {
        {"GNOME", "org.gnome.desktop.notifications.show-banners", "true", "false"},
        {"ubuntu:GNOME", "org.gnome.desktop.notifications.show-banners", "true", "false"},
        // Banners the student had already switched off stay off afterwards.
        {"GNOME", "org.gnome.desktop.notifications.show-banners", "false", "false"},
        {"XFCE", "xfconf.xfce4-notifyd/_do-not-disturb", "false", "true"},
        {"XFCE", "xfconf.xfce4-notifyd/_do-not-disturb", nullptr, "true"},
        {"MATE", "org.mate.NotificationDaemon.do-not-disturb", "false", "true"},
        {"X-Cinnamon", "org.cinnamon.desktop.notifications.display-notifications", "true", "false"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.desktop) + " " + c.file);
        QDir(QDir(root()).filePath("settings")).removeRecursively();
        QDir(root()).mkpath("settings/xfconf.xfce4-notifyd");
        const QString file = QStringLiteral("settings/") + c.file;
        if (c.before)
            write(file, QByteArray(c.before) + "\n");
        else if (QString(c.file).startsWith("org."))
            FAIL() << "a GSettings key always has a value";

        EXPECT_EQ(tool({"run", "Sarvel Focus On"}, c.desktop), qMakePair(0, QString()));
        EXPECT_EQ(read(file), QString(c.during));
        EXPECT_NE(state(), QStringLiteral("<none>"));
        // Switching on again keeps the first remembered value.
        EXPECT_EQ(tool({"run", "Sarvel Focus On"}, c.desktop).first, 0);

        EXPECT_EQ(tool({"run", "Sarvel Focus Off"}, c.desktop), qMakePair(0, QString()));
        EXPECT_EQ(read(file), c.before ? QString(c.before) : QStringLiteral("<none>"));
        EXPECT_EQ(state(), QStringLiteral("<none>"));
    }
}

TEST_F(ShortcutsHelper, OffUndoesOnlyWhatOnChangedEvenAfterACrash)
{
    addBoth();
    write("settings/org.gnome.desktop.notifications.show-banners", "true\n");
    // Nothing of ours is on: "off" touches nothing.
    EXPECT_EQ(tool({"run", "Sarvel Focus Off"}), qMakePair(0, QString()));
    EXPECT_FALSE(read("calls").contains("set"));

    // "On", then the application is killed; its next start switches off from the state left.
    ASSERT_EQ(tool({"run", "Sarvel Focus On"}).first, 0);
    EXPECT_EQ(read("settings/org.gnome.desktop.notifications.show-banners"), QStringLiteral("false"));
    // The desktop changed meanwhile: the switch follows the state, not the new desktop.
    EXPECT_EQ(tool({"run", "Sarvel Focus Off"}, "XFCE").first, 0);
    EXPECT_EQ(read("settings/org.gnome.desktop.notifications.show-banners"), QStringLiteral("true"));
}

TEST_F(ShortcutsHelper, Refusals)
{
    write("junk.shortcut", "not a property list");
    const QString junk = QDir(root()).filePath("junk.shortcut");
    EXPECT_EQ(tool({"sign", "--mode", "anyone", "--input", junk, "--output", QDir(root()).filePath("out")}).first, 1);
    EXPECT_FALSE(QFileInfo::exists(QDir(root()).filePath("out")));
    EXPECT_EQ(tool({"import", junk}).first, 1);
    const auto missing = tool({"run", "Sarvel Focus On"});
    EXPECT_EQ(missing.first, 1);
    EXPECT_EQ(missing.second, QStringLiteral("No shortcut named \"Sarvel Focus On\"."));
    EXPECT_EQ(tool({"bogus"}).first, 64);
    // A file far larger than any shortcut is refused before it is read whole.
    write("huge.shortcut", QByteArray(2 * 1024 * 1024, 'x'));
    EXPECT_EQ(tool({"import", QDir(root()).filePath("huge.shortcut")}).first, 1);

    // Without the desktop's setting or a notification server, a run fails, says why, and
    // leaves nothing behind.
    addBoth();
    for (const char *desktop : {"GNOME", "Hyprland", ""}) {
        const auto none = tool({"run", "Sarvel Focus On"}, desktop);
        EXPECT_EQ(none.first, 1) << desktop;
        EXPECT_EQ(none.second, QStringLiteral("This desktop has no Do Not Disturb switch Sarvel can use.")) << desktop;
        EXPECT_EQ(state(), QStringLiteral("<none>"));
    }
    EXPECT_FALSE(read("calls").contains(" set "));
}

// A notification server on a private session bus that counts the inhibitions it holds.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    int held = 0;
    int asked = 0;
public slots:
    uint Inhibit(const QString &, const QString &, const QVariantMap &)
    {
        ++held;
        ++asked;
        return uint(asked);
    }
    void UnInhibit(uint) { --held; }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

TEST_F(ShortcutsHelper, KdeAndOtherDesktopsHoldTheNotificationServer)
{
    if (!qEnvironmentVariableIsSet("SARVEL_DBUS_INTEGRATION"))
        GTEST_SKIP() << "needs a private session bus";
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    FakeNotifications server;
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/Notifications", &server, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService("org.freedesktop.Notifications"));
    addBoth();

    for (const char *desktop : {"KDE", "Hyprland"}) {
        SCOPED_TRACE(desktop);
        EXPECT_EQ(tool({"run", "Sarvel Focus On"}, desktop, true), qMakePair(0, QString()));
        EXPECT_EQ(server.held, 1);
        EXPECT_TRUE(bus.interface()->isServiceRegistered("com.sarvel.SarvelMeboApp.FocusHold"));
        EXPECT_EQ(tool({"run", "Sarvel Focus On"}, desktop, true).first, 0);
        EXPECT_EQ(server.held, 1);

        EXPECT_EQ(tool({"run", "Sarvel Focus Off"}, desktop, true), qMakePair(0, QString()));
        QSignalSpy gone(bus.interface(), &QDBusConnectionInterface::serviceUnregistered);
        if (server.held != 0)
            gone.wait(5000);
        EXPECT_EQ(server.held, 0);
        EXPECT_FALSE(bus.interface()->isServiceRegistered("com.sarvel.SarvelMeboApp.FocusHold"));
        EXPECT_EQ(state(), QStringLiteral("<none>"));
    }
    bus.unregisterService("org.freedesktop.Notifications");
    bus.unregisterObject("/org/freedesktop/Notifications");
}

} // namespace

#include "ShortcutsHelperTest.moc"
