#include "FakeScriptRunner.h"
#include "TestFiles.h"
#include "StandInServices.h"
#include "TestEnvironment.h"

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

    // Starts a session with these user lists and answers what was signalled and closed.
    void enforce(const QStringList &userBlocked, std::optional<QList<X11Windows::Window>> windows)
    {
        workspace = std::make_unique<LinuxWorkspace>(shieldDesktopRules(), proc, QStringList{apps});
        workspace->testWindows = windows;
        workspace->sendSignal = [this](qint64 pid, int sig) {
            signals_.append({pid, sig});
            return true;
        };
        workspace->sendClose = [this](quint32 w) {
            closed.append(w);
            return true;
        };
        workspace->waitForIndex();
        manager = std::make_unique<AppBlockingManager>(workspace.get(), &scripts, prefs(), standInAccount());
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
    std::unique_ptr<LinuxWorkspace> workspace;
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

} // namespace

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
