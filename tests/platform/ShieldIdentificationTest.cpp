#include "FakeScriptRunner.h"
#include "TestFiles.h"
#include "StandInServices.h"
#include "TestEnvironment.h"
#include "TestLane.h"

#include "DesktopEntries.h"
#include "LinuxWorkspace.h"
#include "ShieldDesktopRules.h"
#include "shield/AppBlockingManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>

// Which processes the Shield closes, over a made-up /proc and set of desktop entries: only the
// process whose executable (or script, or Flatpak id) is what the blocked entry runs.

namespace {

QString python()
{
    return QFileInfo("/usr/bin/python3").canonicalFilePath();
}

class ShieldIdentification : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        qunsetenv("DISPLAY");
        proc = QDir(root()).filePath("proc");
        apps = QDir(root()).filePath("applications");
    }
    void TearDown() override
    {
        manager.reset();
        workspace.reset();
        SarvelTest::TearDown();
    }

    void entry(const QString &id, const QByteArray &body)
    {
        writeFile(apps + "/" + id + ".desktop", "[Desktop Entry]\nType=Application\n" + body);
    }
    struct Process
    {
        int pid;
        int parent;
        QByteArray comm;
        QString exe;
        QStringList argv;
        QByteArray unit;
        QByteArray flatpak; // Flatpak app id, empty outside a sandbox
    };
    // A process of this user: its id, parent, name, executable, command line, scope and sandbox.
    void process(int pid, int parent, const QByteArray &comm, const QString &exe, const QStringList &argv = {},
                 const QByteArray &unit = "app-gnome-x-1.scope", const QByteArray &flatpak = {})
    {
        const Process p{pid, parent, comm, exe, argv, unit, flatpak};
        const QString dir = proc + "/" + QString::number(p.pid);
        writeFile(dir + "/stat",
                  QByteArray::number(p.pid) + " (" + p.comm + ") S " + QByteArray::number(p.parent) +
                      " 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 " + QByteArray::number(1000 + p.pid) + " 0 0\n");
        writeFile(dir + "/cgroup", "0::/user.slice/user-1000.slice/user@1000.service/app.slice/" + p.unit + "\n");
        QByteArray cmd;
        for (const QString &a : p.argv.isEmpty() ? QStringList{p.exe} : p.argv)
            cmd += a.toUtf8() + '\0';
        writeFile(dir + "/cmdline", cmd);
        QFile::link(p.exe, dir + "/exe");
        QFile::link("/home/student", dir + "/cwd");
        if (!p.flatpak.isEmpty())
            writeFile(dir + "/root/.flatpak-info", "[Application]\nname=" + p.flatpak + "\nruntime=runtime/x\n");
    }

    // The desktop layer over the made-up /proc, recording what it would signal and close.
    void makeWorkspace(std::optional<QList<X11Windows::Window>> windows)
    {
        workspace = std::make_unique<LinuxWorkspace>(shieldDesktopRules(), entries, proc, QStringList{apps});
        workspace->testWindows = windows;
        workspace->sendSignal = [this](qint64 pid, int sig) {
            signals_.append({pid, sig});
            return true;
        };
        workspace->sendClose = [this](quint32 w) {
            closed.append(w);
            return true;
        };
        workspace->readEntries();
        ASSERT_TRUE(entries.settle());
    }

    // Starts a session with these user lists and answers what was signalled and closed.
    void enforce(const QStringList &userBlocked, std::optional<QList<X11Windows::Window>> windows)
    {
        makeWorkspace(windows);
        manager = std::make_unique<AppBlockingManager>(workspace.get(), &scripts, prefs(), standInAccount(), sweepLane);
        manager->runLater = [this](int, std::function<void()> work) { later.append(std::move(work)); };
        manager->activateAccount();
        for (const QString &id : userBlocked)
            manager->setBlocked(true, id, id, false);
        manager->start();
    }
    QList<qint64> signalled(int sig) const
    {
        QList<qint64> out;
        for (const auto &[pid, s] : signals_) {
            if (s == sig)
                out.append(pid);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    QString proc, apps;
    FakeScriptRunner scripts;
    TestLane entries; // the desktop entries' lane
    std::unique_ptr<LinuxWorkspace> workspace;
    TestLane sweepLane; // the tab sweeps' lane
    std::unique_ptr<AppBlockingManager> manager;
    QList<QPair<qint64, int>> signals_;
    QList<quint32> closed;
    QList<std::function<void()>> later;
};

X11Windows::Window window(quint32 id, qint64 pid, const QString &instance, const QString &cls)
{
    X11Windows::Window w;
    w.id = id;
    w.pid = pid;
    w.instance = instance;
    w.className = cls;
    return w;
}

TEST(DesktopEntriesExec, LaunchersAndInterpretersResolveToWhatTheyRun)
{
    const QString py = python();
    ASSERT_FALSE(py.isEmpty());
    struct Case
    {
        const char *exec;
        QString program;
        const char *flatpak;
        const char *webApp;
    };
    const Case cases[] = {
        {"/usr/bin/python3 /opt/game/main.py %U", "/opt/game/main.py", "", ""},
        {"python3 -u /opt/game/main.py", "/opt/game/main.py", "", ""},
        {"env SDL_VIDEODRIVER=x11 /usr/bin/python3 /opt/game/main.py", "/opt/game/main.py", "", ""},
        {"env -u FOO BAR=1 /opt/game/bin/game --fullscreen", "/opt/game/bin/game", "", ""},
        {"nohup gamemoderun /opt/game/bin/game", "/opt/game/bin/game", "", ""},
        {"\"/opt/My Game/game\" %f", "/opt/My Game/game", "", ""},
        {"java -Xmx1G -jar /opt/mc/launcher.jar", "/opt/mc/launcher.jar", "", ""},
        // The interpreter alone, inline code, a module or a shell command line tell nothing.
        {"/usr/bin/perl", "", "", ""},
        {"perl -e 'print 1'", "", "", ""},
        {"python3 -m game", "", "", ""},
        {"sh -c \"cd /opt/game && ./run\"", "", "", ""},
        {"bash -c /opt/game/run.sh", "", "", ""},
        {"python3 relative.py", "", "", ""},
        {"gio launch /usr/share/applications/steam.desktop", "", "", ""},
        {"env -S 'a b'", "", "", ""},
        {"no-such-program-anywhere --x", "", "", ""},
        {"/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=discord com.discordapp.Discord @@u %U @@", "",
         "com.discordapp.Discord", ""},
        {"/opt/google/chrome/google-chrome --profile-directory=Default --app-id=abcdefgh", "/opt/google/chrome/google-chrome", "",
         "abcdefgh"},
    };
    for (const Case &c : cases) {
        const DesktopEntries::Launch l = DesktopEntries::resolveExec(QString::fromUtf8(c.exec));
        EXPECT_EQ(l.program, c.program) << c.exec;
        EXPECT_EQ(l.flatpakId, QString::fromUtf8(c.flatpak)) << c.exec;
        EXPECT_EQ(l.webAppId, QString::fromUtf8(c.webApp)) << c.exec;
    }
    EXPECT_TRUE(DesktopEntries::resolveExec("/opt/game/bin/game %U").plainLaunch);
    EXPECT_FALSE(DesktopEntries::resolveExec("/opt/game/bin/game --level 2").plainLaunch);

    // A process running an interpreter is the script it runs, relative to its own folder.
    EXPECT_EQ(DesktopEntries::scriptOf({py, "-u", "game.py"}, "/opt/game"), QStringLiteral("/opt/game/game.py"));
    EXPECT_EQ(DesktopEntries::scriptOf({py, "-c", "import game"}, "/opt/game"), QString());
    EXPECT_EQ(DesktopEntries::scriptOf({"/usr/bin/bash"}, "/"), QString());
    EXPECT_TRUE(DesktopEntries::isInterpreter(py));
    EXPECT_FALSE(DesktopEntries::isInterpreter("/opt/game/bin/game"));
}

TEST_F(ShieldIdentification, OnlyTheBlockedProgramsAreClosed)
{
    const QString py = python();
    entry("org.example.Game", "Name=Python Game\nExec=/usr/bin/python3 /opt/game/main.py\nCategories=Game;\n");
    entry("org.example.PerlGame", "Name=Perl Game\nExec=/usr/bin/perl\nCategories=Game;\n");
    entry("org.example.ShellGame", "Name=Shell Game\nExec=sh -c \"cd /opt/sg && ./run\"\nCategories=Game;\n");
    entry("discord", "Name=Discord\nExec=/usr/share/discord/Discord\nCategories=Network;\n");
    entry("org.example.Notes", "Name=Notes\nExec=/usr/bin/my-notes\n");
    entry("google-chrome", "Name=Google Chrome\nExec=/opt/google/chrome/google-chrome %U\nCategories=Network;WebBrowser;\n");
    entry("chrome-ytappid-Default",
          "Name=YouTube\nExec=/opt/google/chrome/google-chrome --profile-directory=Default "
          "--app-id=ytappid\nStartupWMClass=crx_ytappid\n");
    entry("chrome-docsappid-Default", "Name=Docs\nExec=/opt/google/chrome/google-chrome --app-id=docsappid\n");
    entry("com.discordapp.Discord", "Name=Discord\nExec=/usr/bin/flatpak run --branch=stable com.discordapp.Discord\n");
    entry("org.gnome.Console", "Name=Console\nExec=/usr/bin/kgx\nCategories=GTK;System;TerminalEmulator;\n");
    entry("org.example.Chat", "Name=Chat\nExec=/opt/chat/chat\n");

    // The game's script, and other scripts under the same interpreter.
    process(100, 1, "python3", py, {"/usr/bin/python3", "/opt/game/main.py"});
    process(101, 1, "python3", py, {"/usr/bin/python3", "/home/student/essay-tool.py"});
    process(102, 1, "perl", "/usr/bin/perl", {"perl", "/home/student/notes.pl"});
    process(103, 1, "sh", QFileInfo("/bin/sh").canonicalFilePath(), {"sh", "-c", "cd /opt/sg && ./run"},
            "app-gnome-org.example.ShellGame-103.scope");
    // Discord, a program it opened (in Discord's scope), and a program merely named "discord".
    process(200, 1, "Discord", "/usr/share/discord/Discord", {}, "app-gnome-discord-200.scope");
    process(201, 200, "soffice.bin", "/usr/lib/libreoffice/program/soffice.bin", {}, "app-gnome-discord-200.scope");
    process(202, 1, "discord", "/usr/bin/my-notes", {}, "app-gnome-discord-202.scope");
    // A browser with a social web app and a harmless one open.
    process(300, 1, "chrome", "/opt/google/chrome/chrome"); // started by the entry's wrapper script
    // A Flatpak app and its helper without a window.
    process(400, 1, "bwrap", "/app/discord/Discord", {}, "app-flatpak-com.discordapp.Discord-400.scope", "com.discordapp.Discord");
    process(401, 400, "Discord", "/app/discord/Discord", {}, "app-flatpak-com.discordapp.Discord-400.scope",
            "com.discordapp.Discord");
    // A terminal the student blocked, and a blocked program without any window.
    process(500, 1, "kgx", "/usr/bin/kgx");
    process(600, 1, "chat", "/opt/chat/chat");

    const QList<X11Windows::Window> windows = {
        window(0x100, 100, "main.py", "Main.py"),
        window(0x101, 101, "essay", "Essay"),
        window(0x102, 102, "notes", "Notes"),
        window(0x103, 103, "run", "Run"),
        window(0x200, 200, "discord", "discord"),
        window(0x201, 201, "libreoffice", "libreoffice-writer"),
        window(0x202, 202, "discord", "discord"),
        window(0x300, 300, "google-chrome", "Google-chrome"),
        window(0x301, 300, "crx_ytappid", "Google-chrome"),
        window(0x302, 300, "crx_docsappid", "Google-chrome"),
        window(0x400, 400, "discord", "discord"),
        window(0x500, 500, "kgx", "Kgx"),
    };
    enforce({"org.gnome.Console", "org.example.Chat", "org.example.PerlGame", "org.example.ShellGame"}, windows);

    // Windows first: the game, Discord, the Flatpak Discord and the YouTube web app's window.
    QList<quint32> asked = closed;
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (QList<quint32>{0x100, 0x200, 0x301, 0x400}));
    EXPECT_TRUE(signals_.isEmpty());
    EXPECT_EQ(manager->quitAppNames(), (QStringList{"Python Game", "Discord", "YouTube"}));

    // Two seconds later whatever still runs is ended; the browser never is.
    for (const auto &work : later)
        work();
    EXPECT_EQ(signalled(SIGKILL), (QList<qint64>{100, 200, 400}));
    EXPECT_EQ(signalled(SIGTERM), QList<qint64>{});
}

TEST_F(ShieldIdentification, WithoutWindowsTheFirstProcessIsAskedThenEnded)
{
    entry("discord", "Name=Discord\nExec=/usr/share/discord/Discord\n");
    process(200, 1, "Discord", "/usr/share/discord/Discord");
    process(201, 200, "Discord", "/usr/share/discord/Discord");
    process(202, 1, "discord", "/usr/bin/my-notes");
    enforce({}, std::nullopt);
    EXPECT_EQ(signalled(SIGTERM), QList<qint64>{200});
    EXPECT_TRUE(closed.isEmpty());
    for (const auto &work : later)
        work();
    EXPECT_EQ(signalled(SIGKILL), QList<qint64>{200});
}

TEST_F(ShieldIdentification, AProcessThatChangedProgramIsNotSignalled)
{
    entry("discord", "Name=Discord\nExec=/usr/share/discord/Discord\n");
    process(200, 1, "Discord", "/usr/share/discord/Discord");
    enforce({}, std::nullopt);
    ASSERT_EQ(signalled(SIGTERM), QList<qint64>{200});
    // The process now runs another program (same id, same start): it is left alone.
    QFile::remove(proc + "/200/exe");
    QFile::link("/usr/bin/my-notes", proc + "/200/exe");
    for (const auto &work : later)
        work();
    EXPECT_EQ(signalled(SIGKILL), QList<qint64>{});
}

// --- Browsers started by a launcher script, as Debian's chromium.desktop starts Chromium

class WrapperStartedApps : public ShieldIdentification
{
protected:
    void SetUp() override
    {
        ShieldIdentification::SetUp();
        // Debian's launcher: a shell script in a folder many programs share, which execs the
        // browser (another folder, the same name) under its own process id.
        launcher = QDir(root()).filePath("usr/bin/chromium");
        writeFile(launcher, "#!/bin/sh\nLIBDIR=/usr/lib/chromium\nexec $LIBDIR/chromium $CHROMIUM_FLAGS \"$@\"\n", true);
        qputenv("PATH", QFile::encodeName(QFileInfo(launcher).path()) + ":/usr/bin:/bin");
        entry("chromium", "Name=Chromium\nExec=" + launcher.toUtf8() +
                              " %U\nCategories=Network;WebBrowser;\nStartupWMClass=chromium\n");
    }
    void TearDown() override
    {
        qputenv("PATH", savedPath);
        ShieldIdentification::TearDown();
    }

    void makeWorkspace(const QList<X11Windows::Window> &windows)
    {
        ShieldIdentification::makeWorkspace(windows);
        workspace->runningApplications(); // reads the windows
    }

    // The process now runs another program: same id, same start time (what exec does).
    void exec(int pid, const QByteArray &comm, const QString &exe, const QStringList &argv)
    {
        const QString dir = proc + "/" + QString::number(pid);
        writeFile(dir + "/stat", QByteArray::number(pid) + " (" + comm + ") S 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 " +
                                     QByteArray::number(1000 + pid) + " 0 0\n");
        QByteArray cmd;
        for (const QString &a : argv)
            cmd += a.toUtf8() + '\0';
        writeFile(dir + "/cmdline", cmd);
        QFile::remove(dir + "/exe");
        QFile::link(exe, dir + "/exe");
    }

    QString launcher;
    const QByteArray savedPath = qgetenv("PATH");
};

TEST_F(WrapperStartedApps, TheProgramTheLauncherExecsIsTheEntrysRegularAppNeverQuit)
{
    process(700, 1, "chromium", "/usr/lib/chromium/chromium", {"/usr/lib/chromium/chromium", "--no-sandbox"});
    process(701, 700, "chromium", "/usr/lib/chromium/chromium", {"/usr/lib/chromium/chromium", "--type=renderer"});
    process(702, 700, "chrome_crashpad", "/usr/lib/chromium/chrome_crashpad_handler");
    // A program of another name in the launcher's folder is not the browser: that folder is shared.
    process(703, 1, "other", QFileInfo(launcher).path() + "/other");
    makeWorkspace({window(0x700, 700, "chromium", "Chromium")});

    const auto browser = workspace->application(700);
    ASSERT_TRUE(browser.has_value());
    EXPECT_EQ(browser->bundleID, QStringLiteral("chromium"));
    EXPECT_EQ(browser->localizedName, QStringLiteral("Chromium"));
    EXPECT_EQ(browser->policy, RunningApp::Policy::Regular); // in front, it is what the student uses
    EXPECT_TRUE(browser->neverQuit);
    const auto renderer = workspace->application(701);
    EXPECT_EQ(renderer->bundleID, QStringLiteral("chromium"));
    EXPECT_EQ(renderer->policy, RunningApp::Policy::Accessory);
    EXPECT_EQ(workspace->application(702)->bundleID, QString());
    EXPECT_EQ(workspace->application(703)->bundleID, QString());

    // The Shield's sweep finds it running; it never closes or signals it, even when asked to.
    manager = std::make_unique<AppBlockingManager>(workspace.get(), &scripts, prefs(), standInAccount(), sweepLane);
    manager->runLater = [this](int, std::function<void()> work) { later.append(std::move(work)); };
    manager->activateAccount();
    manager->setBlocked(true, "chromium", "Chromium", false);
    scripts.replies["chromium"] = FakeScriptRunner::reply("2");
    manager->start();
    ASSERT_TRUE(sweepLane.settle(30000));
    ASSERT_FALSE(manager->sweepInFlight());
    EXPECT_EQ(manager->closedTabCount(), 2);
    for (const auto &work : later)
        work();
    EXPECT_TRUE(closed.isEmpty());
    EXPECT_TRUE(signals_.isEmpty());
}

TEST_F(WrapperStartedApps, AnIdentityJudgedBeforeExecIsJudgedAgainAfterIt)
{
    // First seen as the shell running the launcher, then as the browser it execs.
    const QString sh = QFileInfo("/bin/sh").canonicalFilePath();
    process(800, 1, "sh", sh, {"/bin/sh", launcher});
    // First seen as a pass-through program no entry names, then as the browser.
    process(801, 1, "setsid", "/usr/bin/setsid", {"setsid", launcher});
    makeWorkspace({});
    const auto script = workspace->application(800);
    EXPECT_EQ(script->bundleID, QStringLiteral("chromium"));
    EXPECT_EQ(script->bundlePath, QFileInfo(launcher).canonicalFilePath());
    EXPECT_EQ(workspace->application(801)->bundleID, QString());

    exec(800, "chromium", "/usr/lib/chromium/chromium", {"/usr/lib/chromium/chromium"});
    exec(801, "chromium", "/usr/lib/chromium/chromium", {"/usr/lib/chromium/chromium"});
    const auto browser = workspace->application(800);
    EXPECT_EQ(browser->bundleID, QStringLiteral("chromium"));
    EXPECT_EQ(browser->bundlePath, QStringLiteral("/usr/lib/chromium/chromium"));
    EXPECT_TRUE(browser->neverQuit);
    EXPECT_EQ(workspace->application(801)->bundleID, QStringLiteral("chromium"));
}

TEST_F(WrapperStartedApps, WhatIsOnlyInferredIsCountedButNeverClosed)
{
    // A game whose launcher in its own folder execs the real program; a viewer known only by
    // its window's class.
    const QString gameFolder = QDir(root()).filePath("opt/game");
    writeFile(gameFolder + "/start-game", "#!/bin/sh\nexec ./game.bin\n", true);
    entry("org.example.Game", "Name=Game\nExec=" + gameFolder.toUtf8() + "/start-game\nCategories=Game;\n");
    entry("org.example.Viewer", "Name=Viewer\nExec=/opt/viewer/launch\nStartupWMClass=PictureViewer\n");
    process(900, 1, "game.bin", gameFolder + "/game.bin");
    process(901, 1, "viewer-bin", "/opt/other/viewer-bin");
    // A program whose window's class names no entry: in front, for nothing.
    process(902, 1, "tool", "/opt/tool/tool");
    const QList<X11Windows::Window> windows = {window(0x900, 900, "game.bin", "Game.bin"),
                                               window(0x901, 901, "pictureviewer", "PictureViewer"),
                                               window(0x902, 902, "tool", "Tool")};
    makeWorkspace(windows);
    EXPECT_EQ(workspace->application(900)->bundleID, QStringLiteral("org.example.Game"));
    EXPECT_TRUE(workspace->application(900)->inferred);
    EXPECT_FALSE(workspace->application(900)->neverQuit); // inferred, which is not "never quit"
    EXPECT_EQ(workspace->application(901)->bundleID, QStringLiteral("org.example.Viewer"));
    EXPECT_EQ(workspace->application(901)->policy, RunningApp::Policy::Regular);
    EXPECT_TRUE(workspace->application(901)->inferred);
    EXPECT_EQ(workspace->application(902)->bundleID, QString());
    EXPECT_EQ(workspace->application(902)->policy, RunningApp::Policy::Regular);

    enforce({"org.example.Game", "org.example.Viewer"}, windows);
    for (const auto &work : later)
        work();
    EXPECT_TRUE(closed.isEmpty());
    EXPECT_TRUE(signals_.isEmpty());
    EXPECT_TRUE(manager->quitAppNames().isEmpty());
}

// A game started by its launcher script is closed when its window is certainly the entry's: the
// script's program shows exactly the entry's StartupWMClass, or the process was seen running the
// script before it exec'd its program. A class that differs, or an exec into a browser, is not.
TEST_F(WrapperStartedApps, ALauncherStartedAppIsClosedWhenItsWindowIsCertainlyIts)
{
    struct Case
    {
        int pid;
        const char *id;
        const char *startupClass; // the entry's StartupWMClass
        const char *windowClass; // what the program's window carries
        bool execSeen; // first seen as the shell running the launcher
        const char *program; // what it runs in the end; empty: the program beside the launcher
        bool closed;
        const char *countedAs = nullptr; // when not the entry's own id
    };
    const Case cases[] = {
        {910, "org.example.Certain", "CertainGame", "CertainGame", false, "", true},
        {911, "org.example.CaseOff", "CaseGame", "Casegame", false, "", false},
        {912, "org.example.NoClass", "", "NoClass", false, "", false},
        {913, "org.example.Execd", "", "Engine", true, "/opt/elsewhere/engine", true},
        {914, "org.example.Tube", "", "Chromium", true, "/usr/lib/chromium/chromium", false, "chromium"},
    };
    const QString sh = QFileInfo("/bin/sh").canonicalFilePath();
    QList<X11Windows::Window> windows;
    for (const Case &c : cases) {
        const QString folder = QDir(root()).filePath(QStringLiteral("opt/g%1").arg(c.pid));
        const QString script = folder + "/start";
        const QString beside = folder + "/game.bin";
        writeFile(script, "#!/bin/sh\nexec ./game.bin\n", true);
        entry(c.id, QByteArray("Name=") + c.id + "\nExec=" + script.toUtf8() + "\nCategories=Game;\n" +
                        (*c.startupClass ? QByteArray("StartupWMClass=") + c.startupClass + "\n" : QByteArray()));
        if (c.execSeen)
            process(c.pid, 1, "sh", sh, {"/bin/sh", script});
        else
            process(c.pid, 1, "game.bin", beside);
        windows.append(window(0x100000 + c.pid, c.pid, QString::fromLatin1(c.windowClass).toLower(),
                              QString::fromLatin1(c.windowClass)));
    }
    makeWorkspace(windows); // sees the launchers still running
    for (const Case &c : cases) {
        if (c.execSeen)
            exec(c.pid, "game", QString::fromLatin1(c.program), {QString::fromLatin1(c.program)});
    }

    manager = std::make_unique<AppBlockingManager>(workspace.get(), &scripts, prefs(), standInAccount(), sweepLane);
    manager->runLater = [this](int ms, std::function<void()> work) {
        EXPECT_EQ(ms, 2000);
        later.append(std::move(work));
    };
    manager->activateAccount();
    for (const Case &c : cases)
        manager->setBlocked(true, c.id, c.id, false);
    manager->start();

    QList<quint32> wantClosed;
    QList<qint64> wantEnded;
    QStringList wantNames;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const auto app = workspace->application(c.pid);
        ASSERT_TRUE(app.has_value());
        EXPECT_EQ(app->bundleID, QString::fromLatin1(c.countedAs ? c.countedAs : c.id)); // closed or not
        EXPECT_EQ(app->inferred || app->neverQuit, !c.closed);
        if (c.closed) {
            wantClosed.append(0x100000 + c.pid);
            wantEnded.append(c.pid);
            wantNames.append(QString::fromLatin1(c.id));
        }
    }
    EXPECT_EQ(closed, wantClosed);
    EXPECT_TRUE(signals_.isEmpty()); // asked through the windows first
    EXPECT_EQ(manager->quitAppNames(), wantNames);
    // Two seconds on, each is ended as any application is.
    ASSERT_EQ(later.size(), wantEnded.size());
    for (const auto &work : later)
        work();
    EXPECT_EQ(signalled(SIGKILL), wantEnded);
}

// The other browsers the tables name, as their packages lay them out: a launcher on the PATH that
// links to a script in the browser's own folder, which execs the browser's program there.
TEST_F(WrapperStartedApps, EveryPackagedBrowsersProgramIsItsEntrys)
{
    struct Case
    {
        const char *id;
        const char *launcher; // in the PATH folder
        const char *script; // in the browser's folder, below the root
        const char *program;
    };
    const Case cases[] = {
        {"google-chrome", "google-chrome", "opt/google/chrome/google-chrome", "opt/google/chrome/chrome"},
        {"brave-browser", "brave-browser", "opt/brave.com/brave/brave-browser", "opt/brave.com/brave/brave"},
        {"microsoft-edge", "microsoft-edge", "opt/microsoft/msedge/microsoft-edge", "opt/microsoft/msedge/msedge"},
        {"vivaldi-stable", "vivaldi-stable", "opt/vivaldi/vivaldi", "opt/vivaldi/vivaldi-bin"},
    };
    int pid = 1000;
    for (const Case &c : cases) {
        const QString script = QDir(root()).filePath(QString::fromLatin1(c.script));
        writeFile(script, "#!/bin/bash\nHERE=\"$(dirname \"$(readlink -f \"$0\")\")\"\nexec -a \"$0\" \"$HERE/x\" \"$@\"\n", true);
        const QString onPath = QFileInfo(launcher).path() + "/" + c.launcher;
        ASSERT_TRUE(QFile::link(script, onPath));
        entry(c.id, QByteArray("Name=") + c.id + "\nExec=" + onPath.toUtf8() + " %U\nCategories=Network;WebBrowser;\n");
        process(++pid, 1, "browser", QDir(root()).filePath(QString::fromLatin1(c.program)));
    }
    makeWorkspace({});
    pid = 1000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const auto app = workspace->application(++pid);
        ASSERT_TRUE(app.has_value());
        EXPECT_EQ(app->bundleID, QString::fromLatin1(c.id));
        EXPECT_TRUE(app->neverQuit);
    }
}

} // namespace
