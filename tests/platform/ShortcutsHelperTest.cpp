#include "LinuxShortcutsTool.h"
#include "StateServices.h"
#include "TestEnvironment.h"

#include "foundation/Clock.h"
#include "setup/FocusSetupRowModel.h"
#include "setup/SessionProtectionModel.h"
#include "shield/FocusModeManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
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

        // Asked whether it can switch, it says so and changes nothing.
        EXPECT_EQ(tool({"can-switch"}, c.desktop), qMakePair(0, QString()));
        EXPECT_EQ(read(file), c.before ? QString(c.before) : QStringLiteral("<none>"));
        EXPECT_EQ(state(), QStringLiteral("<none>"));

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
        EXPECT_EQ(tool({"can-switch"}, desktop), none) << desktop;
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

// Sets environment variables for the rest of a scope (the helper's runs inherit them) and puts
// back what was there.
class ScopedEnvironment
{
public:
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first.constData());
            else
                qputenv(it->first.constData(), it->second);
        }
    }
    void set(const QByteArray &name, const QByteArray &value)
    {
        m_saved.append({name, qgetenv(name.constData())});
        qputenv(name.constData(), value);
    }

private:
    QList<QPair<QByteArray, QByteArray>> m_saved;
};

// What the set-up row, the settings card and a running session's protection status say of Do
// Not Disturb, on each kind of desktop, with the real helper asked as the application asks it:
// where the desktop has a switch, it is ready and comes on with a session; where it has none,
// every place says so, and none says "Ready" or that it turns on.
TEST_F(ShortcutsHelper, EveryPlaceSaysWhetherDoNotDisturbCanWorkOnThisDesktop)
{
    if (!qEnvironmentVariableIsSet("SARVEL_DBUS_INTEGRATION"))
        GTEST_SKIP() << "needs a private session bus";
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    FakeNotifications server;
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/Notifications", &server, QDBusConnection::ExportAllSlots));
    // The desktops' tools without xfconf's: an XFCE whose settings tool is not installed.
    QDir(root()).mkpath("bin-no-xfconf");
    script("bin-no-xfconf/gsettings", kFakeGsettings);

    struct Case
    {
        const char *name;
        const char *desktop;
        const char *path; // where the desktop's settings tools are
        bool notificationServer; // one that can hold notifications (KDE's, or any)
        bool canSwitch;
    };
    const Case cases[] = {
        {"GNOME", "GNOME", "bin", false, true},
        {"KDE", "KDE", "bin", true, true},
        {"XFCE", "XFCE", "bin", false, true},
        {"XFCE without its settings tool", "XFCE", "bin-no-xfconf", false, false},
        {"a bare window manager", "", "bin", false, false},
    };
    const QString noSwitch = QStringLiteral("This desktop has no Do Not Disturb switch Sarvel can use.");
    const QString ready = QStringLiteral("Ready. Do Not Disturb follows your sessions.");
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString home = QDir(root()).filePath(QStringLiteral("desktop-%1").arg(++n));
        QDir(home).mkpath("data");
        QDir(QDir(root()).filePath("settings")).removeRecursively();
        QDir(root()).mkpath("settings/xfconf.xfce4-notifyd");
        write("settings/org.gnome.desktop.notifications.show-banners", "true\n");
        ScopedEnvironment env;
        env.set("SARVEL_SHORTCUTS_TOOL", helper.toUtf8());
        env.set("XDG_DATA_HOME", QDir(home).filePath("data").toUtf8());
        env.set("XDG_CURRENT_DESKTOP", c.desktop);
        env.set("PATH", QDir(root()).filePath(c.path).toUtf8() + ":/usr/bin:/bin");
        if (c.notificationServer) {
            ASSERT_TRUE(bus.registerService("org.freedesktop.Notifications"));
        }

        // Set-up: the row's button, the shortcuts added by the helper as the application hands
        // them over.
        LinuxShortcutsTool shortcuts;
        Preferences prefs(QDir(home).filePath("preferences.json"));
        {
            FocusModeManager focus(Clock::system(), &shortcuts, &prefs);
            focus.pollIntervalMs = 100;
            MeboAppStateManager::Services services = stateServices(Clock::system(), &prefs);
            services.focusMode = &focus;
            MeboAppStateManager state(services);
            FocusSetupRowModel row(&focus, &state);
            row.setUp();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !focus.isSettingUp(); }, 30000));
            EXPECT_EQ(focus.setupState(), FocusModeManager::Ready) << focus.lastErrorText().toStdString();
            EXPECT_EQ(row.text(), c.canSwitch ? ready : noSwitch);
        }

        // The settings card, shown afresh: its check, its line under the title and its row.
        FocusModeManager focus(Clock::system(), &shortcuts, &prefs);
        MeboAppStateManager::Services services = stateServices(Clock::system(), &prefs);
        services.focusMode = &focus;
        MeboAppStateManager state(services);
        FocusSetupRowModel card(&focus, &state);
        bool checked = false;
        focus.refreshSetupState([&] { checked = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return checked; }, 30000));
        EXPECT_EQ(card.phase(), c.canSwitch ? FocusSetupRowModel::Phase::Ready : FocusSetupRowModel::Phase::NoSwitch);
        EXPECT_EQ(card.text(), c.canSwitch ? ready : noSwitch);
        EXPECT_EQ(card.summary(),
                  c.canSwitch ? QStringLiteral("Turns on Do Not Disturb when a focus session starts and off when it ends.")
                              : QStringLiteral("Notifications still come through during focus sessions here."));
        EXPECT_EQ(card.errorText(), QString());

        // A session: Do Not Disturb comes on where it can; elsewhere the status says why not.
        SessionProtectionModel status(&state, AppBlockingManager::shared(), &focus, nullptr);
        FocusSetupRowModel compact(&focus, &state);
        compact.setCompact(true);
        status.appeared();
        state.startSession("Essay", 25, QString(), false);
        if (c.canSwitch) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return focus.isFocusActive() || focus.lastError(); }, 30000));
            EXPECT_TRUE(focus.isFocusActive()) << focus.lastErrorText().toStdString();
            EXPECT_FALSE(status.showsSetupRow());
            EXPECT_EQ(status.focusText(), QStringLiteral("Do Not Disturb is on"));
        } else {
            // The session's check answers; nothing is switched, nothing fails.
            bool sessionChecked = false;
            focus.refreshSetupState([&] { sessionChecked = true; });
            ASSERT_TRUE(QTest::qWaitFor([&] { return sessionChecked && !focus.isSwitching(); }, 30000));
            EXPECT_FALSE(focus.isFocusActive());
            EXPECT_FALSE(focus.lastError().has_value()) << focus.lastErrorText().toStdString();
            EXPECT_TRUE(status.showsSetupRow());
            EXPECT_EQ(compact.phase(), FocusSetupRowModel::Phase::NoSwitch);
            EXPECT_EQ(compact.text(), noSwitch);
        }
        for (const QString &shown :
             {card.text(), card.summary(), compact.text(), status.showsSetupRow() ? compact.text() : status.focusText()}) {
            EXPECT_EQ(shown.contains(QStringLiteral("Ready")), c.canSwitch && shown == ready) << shown.toStdString();
            EXPECT_FALSE(!c.canSwitch && shown.contains(QStringLiteral("turns on"), Qt::CaseInsensitive)) << shown.toStdString();
        }

        // The session ends: Do Not Disturb goes back off.
        state.resetTimer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !focus.isFocusActive() && !focus.isSwitching(); }, 30000));
        if (c.notificationServer) {
            QSignalSpy gone(bus.interface(), &QDBusConnectionInterface::serviceUnregistered);
            if (server.held != 0)
                gone.wait(5000);
            EXPECT_EQ(server.held, 0);
            bus.unregisterService("org.freedesktop.Notifications");
        }
    }
    bus.unregisterObject("/org/freedesktop/Notifications");
}

} // namespace

#include "ShortcutsHelperTest.moc"
