#include "TestEnvironment.h"
#include "TestFiles.h"
#include "StandInServices.h"
#include "TestLane.h"

#include "LinuxShortcutsTool.h"
#include "LinuxWorkspace.h"
#include "ShieldDesktopRules.h"
#include "shield/AppBlockingManager.h"
#include "shield/FocusModeManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct EnvGuard
{
    QByteArray name, saved;
    bool had;
    explicit EnvGuard(const char *n) : name(n), saved(qgetenv(n)), had(qEnvironmentVariableIsSet(n)) {}
    ~EnvGuard()
    {
        if (had)
            qputenv(name.constData(), saved);
        else
            qunsetenv(name.constData());
    }
};
class ShieldOnThisDesktop : public SarvelTest
{};

// A running application the Shield blocks is asked to quit, forced when it ignores that, and
// counted once.
TEST_F(ShieldOnThisDesktop, BlockedRunningAppIsClosedAndCounted)
{
    EnvGuard display("DISPLAY");
    qunsetenv("DISPLAY");
    QTemporaryDir dir;
    // The game is a copy of perl of its own, so nothing else running matches its entry.
    const QString program = dir.filePath("fakegame");
    ASSERT_TRUE(QFile::copy(QFileInfo("/usr/bin/perl").canonicalFilePath(), program));
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    writeFile(dir.filePath("applications/com.valvesoftware.Steam.desktop"),
              "[Desktop Entry]\nType=Application\nName=Steam\nExec=" + program.toUtf8() + " -x\n");
    TestLane entries;
    LinuxWorkspace ws(shieldDesktopRules(), entries, QString(), {dir.filePath("applications")});
    ws.readEntries();
    ASSERT_TRUE(entries.settle());

    QProcess game;
    game.start(program, {"-e", "$SIG{TERM}='IGNORE'; $|=1; print qq(ready\\n); sleep 60;"});
    ASSERT_TRUE(game.waitForStarted(5000) && game.waitForReadyRead(5000));
    // Whatever else this user runs stays out of reach of the test.
    ws.onlyPids = {game.processId(), QCoreApplication::applicationPid()};

    ScriptRunner noScripts;
    TestLane sweepLane;
    AppBlockingManager shield(&ws, &noScripts, prefs(), standInAccount(), sweepLane);
    QList<int> blocks;
    QList<std::function<void()>> later;
    QObject::connect(&shield, &AppBlockingManager::distractionsBlocked, &shield, [&](int n) { blocks.append(n); });
    shield.runLater = [&](int ms, std::function<void()> work) {
        EXPECT_EQ(ms, 2000);
        later.append(std::move(work));
    };
    shield.start();
    EXPECT_EQ(blocks, QList<int>{1});
    EXPECT_EQ(shield.quitAppNames(), QStringList{"Steam"});
    EXPECT_FALSE(game.waitForFinished(300)); // it ignored the request
    shield.tick();
    EXPECT_EQ(blocks, QList<int>{1}); // asked once, counted once
    ASSERT_EQ(later.size(), 1);
    later.first()(); // two seconds on
    ASSERT_TRUE(game.waitForFinished(5000));
    shield.stop();
}

// Do Not Disturb through the real helper: set-up adds both shortcuts, and switching on and off
// reaches the desktop's banner setting.
TEST_F(ShieldOnThisDesktop, DoNotDisturbThroughTheHelper)
{
    const QString helper = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../src/app/sarvel-shortcuts");
    if (!QFileInfo(helper).isExecutable())
        GTEST_SKIP() << "helper not built";
    const QDir dir(root());
    prefs()->setValue("shortcuts.toolPath", helper);
    EnvGuard path("PATH");
    EnvGuard bus("DBUS_SESSION_BUS_ADDRESS");
    EnvGuard desktop("XDG_CURRENT_DESKTOP");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    // The banners setting, kept in a file; the student has banners on.
    const QByteArray value = dir.filePath("show-banners").toUtf8();
    writeFile(dir.filePath("show-banners"), "true\n");
    writeFile(dir.filePath("bin/gsettings"),
              "#!/bin/sh\ncase \"$1\" in\nwritable) echo true;;\nget) cat '" + value + "';;\nset) echo \"$*\" >> '" +
                  dir.filePath("calls").toUtf8() + "'; echo \"$4\" > '" + value + "';;\nesac\n",
              true);
    qputenv("PATH", dir.filePath("bin").toUtf8() + ":/usr/bin:/bin");

    LinuxShortcutsTool tool;
    ManualClock clock;
    FocusModeManager focus(&clock, &tool, prefs());
    focus.pollIntervalMs = 100;
    bool done = false;
    focus.setUp([&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
    EXPECT_EQ(focus.setupState(), FocusModeManager::Ready) << qPrintable(focus.lastErrorText());

    done = false;
    focus.activate([&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
    EXPECT_TRUE(focus.isFocusActive()) << qPrintable(focus.lastErrorText());
    done = false;
    focus.deactivate([&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
    EXPECT_FALSE(focus.isFocusActive());

    QFile calls(dir.filePath("calls"));
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    EXPECT_EQ(calls.readAll(),
              QByteArray("set org.gnome.desktop.notifications show-banners false\n"
                         "set org.gnome.desktop.notifications show-banners true\n"));
}

} // namespace
