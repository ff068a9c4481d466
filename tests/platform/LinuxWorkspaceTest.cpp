/*
 * Tests LinuxWorkspace and DesktopEntries without an X server: ending processes, reading entry
 * folders and matching processes to entries. The quit tests use a real child process, while the
 * matching test builds a small imitation of /proc under the test's root. Tests that look up
 * processes first call readEntries() and then settle the TestLane, because the matching depends on
 * entries read through that lane.
 */
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestLane.h"

#include "DesktopEntries.h"
#include "LinuxWorkspace.h"
#include "ShieldDesktopRules.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A child without a window that ignores the terminate request, and an entry that runs it.
struct Stubborn
{
    // QProcess kills a child that still runs when it is destroyed, so a failed assertion leaves no
    // stubborn process behind.
    QProcess process;
    // A started process has not necessarily got as far as ignoring the terminate request, so this
    // also waits up to five seconds for its first output.
    bool start()
    {
        process.start(SARVEL_TEST_APP, {"--ignore-term"});
        return process.waitForStarted(5000) && process.waitForReadyRead(5000);
    }
};

class LinuxWorkspaceQuit : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        // With no DISPLAY there is no X server to ask, so the child has to be recognized by its
        // process data alone.
        qunsetenv("DISPLAY");
        const QString apps = QDir(root()).filePath("applications");
        // Exec names the very program that Stubborn starts, which is what links the child to this
        // entry.
        writeFile(apps + "/org.example.Stubborn.desktop",
                  "[Desktop Entry]\nType=Application\nName=Stubborn\nExec=" SARVEL_TEST_APP " --ignore-term\n");
        folders = {apps};
    }
    QStringList folders;
};

// Follows one real process through both stages of quitting: terminate() only asks, and
// forceTerminate() ends what did not listen.
TEST_F(LinuxWorkspaceQuit, TerminateThenKillARealChildThatIgnoresTerminate)
{
    TestLane entries;
    // The empty process folder leaves the workspace with the system's real processes, which is
    // where the child is found below.
    LinuxWorkspace ws(shieldDesktopRules(), entries, QString(), folders);
    ws.readEntries();
    ASSERT_TRUE(entries.settle());
    Stubborn child;
    ASSERT_TRUE(child.start());
    const auto app = ws.application(child.process.processId());
    ASSERT_TRUE(app.has_value());
    EXPECT_GT(app->startTime, 0u);
    EXPECT_EQ(app->bundleID, QStringLiteral("org.example.Stubborn"));
    EXPECT_EQ(app->policy, RunningApp::Policy::Regular);
    EXPECT_FALSE(ws.isTerminated(*app));

    // True means that the request was sent, not that the process ended; the next two checks find
    // it still running.
    EXPECT_TRUE(ws.terminate(*app));
    EXPECT_FALSE(child.process.waitForFinished(300)); // still there: TERM is ignored
    EXPECT_FALSE(ws.isTerminated(*app));

    ws.forceTerminate(*app);
    ASSERT_TRUE(child.process.waitForFinished(5000));
    // QProcess reports a death by signal as CrashExit, so this tells a kill apart from a child
    // that exited by itself.
    EXPECT_EQ(child.process.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(ws.isTerminated(*app));
    ws.forceTerminate(*app); // already gone: nothing happens
}

// A process id can be reused after its process ends, so an application is identified by its id
// together with its start time. Both quit calls must compare the two before sending a signal.
TEST_F(LinuxWorkspaceQuit, AnotherProcessUnderTheSameIdIsNeverSignalled)
{
    TestLane entries;
    LinuxWorkspace ws(shieldDesktopRules(), entries, QString(), folders);
    ws.readEntries();
    ASSERT_TRUE(entries.settle());
    Stubborn child;
    ASSERT_TRUE(child.start());
    auto app = ws.application(child.process.processId());
    ASSERT_TRUE(app.has_value());
    // What we were shown started at another time: the id now names a different process.
    app->startTime += 1;
    // The child is alive, yet the application described by the changed start time counts as gone,
    // so terminate() refuses with false.
    EXPECT_TRUE(ws.isTerminated(*app));
    EXPECT_FALSE(ws.terminate(*app));
    ws.forceTerminate(*app);
    EXPECT_FALSE(child.process.waitForFinished(300));
    // The child ignores the terminate request, so only a kill cleans it up.
    child.process.kill();
    child.process.waitForFinished(5000);
}

TEST(DesktopEntriesTest, UnitNamesToApplicationIds)
{
    struct Case
    {
        const char *unit;
        const char *id;
    };
    // From app-gnome-org.gnome.Nautilus-4242.scope the app- prefix, the launcher name and the
    // trailing number are dropped. Hyphens separate these parts, so one inside an id arrives as
    // \x2d, as in google-chrome. A service carries its instance after @ instead, and the launcher
    // part may be absent, as for discord. Units that name no application give an empty id.
    const Case cases[] = {
        {"app-gnome-org.gnome.Nautilus-4242.scope", "org.gnome.Nautilus"},
        {"app-flatpak-com.discordapp.Discord-1234.scope", "com.discordapp.Discord"},
        {"app-gnome-google\\x2dchrome-99.scope", "google-chrome"},
        {"app-org.kde.dolphin@0a1b2c.service", "org.kde.dolphin"},
        {"app-discord-77.scope", "discord"},
        {"session-2.scope", ""},
        {"vte-spawn-1b2c.scope", ""},
        {"app.slice", ""},
        {"gnome-shell.service", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DesktopEntries::idFromUnit(QString::fromUtf8(c.unit)), QString::fromUtf8(c.id)) << c.unit;
}

class DesktopFolders : public SarvelTest
{
protected:
    QString user() const { return QDir(root()).filePath("user/applications"); }
    QString system() const { return QDir(root()).filePath("system/applications"); }
};

// An id comes from the file's path below its folder, and the first folder in the list that has the
// id wins. The user folder is listed before the system one, so its files replace or remove system
// entries.
TEST_F(DesktopFolders, EntriesAndPrecedence)
{
    writeFile(system() + "/steam.desktop",
              "[Desktop Entry]\nType=Application\nName=Steam\nName[de]=Steam DE\n"
              "Exec=/usr/games/steam %U\nCategories=Network;Game;\n");
    writeFile(system() + "/org.example.Editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\n");
    writeFile(user() + "/org.example.Editor.desktop", "[Desktop Entry]\nType=Application\nName=My Editor\n");
    writeFile(system() + "/org.example.Gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\n");
    // Hidden=true in the user folder does not merely skip this file: it also masks the system's
    // entry of the same id, so Gone is not listed at all.
    writeFile(user() + "/org.example.Gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
    writeFile(system() + "/helper.desktop", "[Desktop Entry]\nType=Application\nName=Helper\nNoDisplay=true\n");
    writeFile(system() + "/link.desktop", "[Desktop Entry]\nType=Link\nName=Link\n");
    // A subfolder becomes part of the id with a hyphen, giving kde4-kate. The entry two folders
    // down is not expected in the list.
    writeFile(system() + "/kde4/kate.desktop", "[Desktop Entry]\nType=Application\nName=Kate\n");
    writeFile(system() + "/a/b/deep.desktop", "[Desktop Entry]\nType=Application\nName=Deep\n");
    writeFile(system() + "/.hidden.desktop", "[Desktop Entry]\nType=Application\nName=Dot\n");
    writeFile(system() + "/[Group] junk.desktop", "not an entry");

    TestLane entries;
    // The middle folder does not exist; it must be passed over without stopping the search before
    // system() is reached.
    LinuxWorkspace ws(shieldDesktopRules(), entries, QString(), {user(), QDir(root()).filePath("missing/applications"), system()});
    QStringList ids;
    QHash<QString, InstalledAppEntry> byId;
    for (const InstalledAppEntry &e : ws.installedApplications()) {
        ids.append(e.bundleID);
        byId.insert(e.bundleID, e);
    }
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"kde4-kate", "org.example.Editor", "steam"}));
    EXPECT_EQ(byId["org.example.Editor"].name, QStringLiteral("My Editor"));
    EXPECT_EQ(byId["org.example.Editor"].path, user() + "/org.example.Editor.desktop");
    // The entry lists Network before Game, yet the game category is the one chosen.
    EXPECT_EQ(byId["steam"].category, QStringLiteral("public.app-category.games"));
    const auto steam = DesktopEntries::parse(system() + "/steam.desktop", "steam");
    EXPECT_EQ(steam.program, QStringLiteral("/usr/games/steam"));
    // The %U field code stands for addresses passed at launch, so it does not count as an argument
    // that would make the launch less than plain.
    EXPECT_TRUE(steam.plainLaunch);
}

TEST_F(DesktopFolders, ProcessesAreMatchedToEntries)
{
    qunsetenv("DISPLAY");
    const QString proc = QDir(root()).filePath("proc");
    writeFile(system() + "/org.example.Tool.desktop",
              "[Desktop Entry]\nType=Application\nName=Example Tool\nExec=/opt/tool/tool --x\nCategories=Game;\n");
    // The canonical path is used because /bin/sh is often a link, while a process's exe link names
    // the resolved file.
    writeFile(system() + "/org.example.Shell.desktop",
              "[Desktop Entry]\nType=Application\nName=Shell Game\nExec=" + QFileInfo("/bin/sh").canonicalFilePath().toUtf8() +
                  " --x\nCategories=Game;\n");
    writeFile(system() + "/com.discordapp.Discord.desktop",
              "[Desktop Entry]\nType=Application\nName=Discord\nExec=/usr/bin/flatpak run com.discordapp.Discord\n");
    // Writes the files of one imitation process. The start time must land in field 22 of stat,
    // counted from the pid, and is 1000 + pid, so process 100 starts at 1100. The exe link may
    // point at a program that does not exist, since only its target path matters.
    auto process = [&](int pid, int parent, const QByteArray &comm, const QByteArray &cgroup, const QString &exe,
                       const QByteArray &flatpak = {}) {
        const QString dir = proc + "/" + QString::number(pid);
        writeFile(dir + "/stat",
                  QByteArray::number(pid) + " (" + comm + ") S " + QByteArray::number(parent) +
                      " 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 " + QByteArray::number(1000 + pid) + " 0 0\n");
        writeFile(dir + "/cgroup", "0::/user.slice/user-1000.slice/user@1000.service/app.slice/" + cgroup + "\n");
        writeFile(dir + "/cmdline", comm + '\0');
        if (!flatpak.isEmpty())
            writeFile(dir + "/root/.flatpak-info", "[Application]\nname=" + flatpak + "\n");
        if (!exe.isEmpty())
            QFile::link(exe, dir + "/exe");
    };
    // The program path is the one seen inside the sandbox and the entry's Exec names flatpak, so
    // neither can link the two; the application id does.
    process(100, 1, "Discord", "app-flatpak-com.discordapp.Discord-100.scope", "/app/discord/Discord", "com.discordapp.Discord");
    process(101, 100, "Discord", "app-flatpak-com.discordapp.Discord-100.scope", "/app/discord/Discord", "com.discordapp.Discord");
    // A shell the game's scope names, but whose program is only the interpreter: not the game.
    process(200, 1, "sh", "app-gnome-org.example.Shell-200.scope", QFileInfo("/bin/sh").canonicalFilePath());
    // The reverse of the shell above: the scope names nothing known, but the program is the one in
    // the entry's Exec, and that is enough.
    process(250, 1, "tool", "app-gnome-whatever-250.scope", "/opt/tool/tool");
    // A scope alone never makes a match.
    process(300, 1, "bash", "app-gnome-org.example.Tool-300.scope", "/usr/bin/bash");

    TestLane entries;

    LinuxWorkspace ws(shieldDesktopRules(), entries, proc, {system()});

    ws.readEntries();

    ASSERT_TRUE(entries.settle());
    QHash<qint64, RunningApp> apps;
    for (const RunningApp &a : ws.runningApplications())
        apps.insert(a.pid, a);
    // Processes without a matching entry are still reported, with an empty bundleID.
    ASSERT_EQ(apps.size(), 5);
    EXPECT_EQ(apps[100].bundleID, QStringLiteral("com.discordapp.Discord"));
    EXPECT_EQ(apps[100].policy, RunningApp::Policy::Regular);
    EXPECT_EQ(apps[100].startTime, 1100u);
    EXPECT_EQ(apps[101].policy, RunningApp::Policy::Accessory); // a helper of the same app
    EXPECT_EQ(apps[200].bundleID, QString());
    EXPECT_EQ(apps[200].policy, RunningApp::Policy::Prohibited);
    EXPECT_EQ(apps[250].bundleID, QStringLiteral("org.example.Tool"));
    EXPECT_EQ(apps[250].localizedName, QStringLiteral("Example Tool"));
    EXPECT_EQ(apps[250].category, QStringLiteral("public.app-category.games"));
    EXPECT_EQ(apps[300].bundleID, QString());

    // Without an X server, launches are found by polling while someone listens.
    QList<qint64> launched;
    const int token = ws.addObserver(Workspace::Event::Launched, [&](const std::optional<RunningApp> &a) {
        if (a)
            launched.append(a->pid);
    });
    process(400, 1, "tool", "app-gnome-x-400.scope", "/opt/tool/tool");
    // Polling directly avoids waiting for a timer. Only 400 may be reported, because the five
    // earlier processes were there before the poll.
    ws.pollForLaunches();
    EXPECT_EQ(launched, QList<qint64>{400});
    // The callback holds a reference to launched, which is destroyed before the workspace, so it
    // has to be removed here.
    ws.removeObserver(token);
}

} // namespace
