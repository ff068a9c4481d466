// The desktop entries Sarvel writes, run by the launchers a student's desktop uses: xdg-open as
// Debian's runs on a bare window manager (no GNOME, no KDE), GLib's launcher (GNOME, XFCE and
// their kin) and openbox's autostart runner. A launcher that is missing fails the test.
#include "DesktopEntryExec.h"
#include "EventLoopWait.h"
#include "LinuxLoginItem.h"
#include "LinuxWebAuthSession.h"
#include "TestFiles.h"
#include "session/LaunchOrigin.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DesktopEntryExec, QuotesOnlyWhatTheRulesReserve)
{
    struct Case
    {
        const char *argument;
        const char *written;
    };
    const Case cases[] = {
        {"/opt/sarvel/bin/sarvel", "/opt/sarvel/bin/sarvel"},
        {"/home/ann/.local/opt/Sarvel-2.1_x+y=z/sarvel", "/home/ann/.local/opt/Sarvel-2.1_x+y=z/sarvel"},
        {"/home/a b/sarvel", R"("/home/a b/sarvel")"},
        {"/opt/it's/sarvel", R"("/opt/it's/sarvel")"},
        {"/opt/$HOME/`x`/sarvel", R"("/opt/\\$HOME/\\`x\\`/sarvel")"},
        {"/opt/back\\slash/sarvel", R"("/opt/back\\\\slash/sarvel")"},
        // % is a field code everywhere, quoted or not.
        {"/opt/100%/sarvel", "/opt/100%%/sarvel"},
        {"", R"("")"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(execArgument(QString::fromUtf8(c.argument)), QString::fromUtf8(c.written)) << c.argument;
}

namespace {

class DesktopEntryLaunch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char *sub : {"home", "data", "config", "no-system-config", "ran"})
            QDir().mkpath(dir.filePath(QString::fromLatin1(sub)));
    }

    // A program at `folder` that records the launch mark and its arguments.
    QString program(const QString &folder)
    {
        const QString path = dir.filePath(folder + QStringLiteral("/sarvel"));
        const QString ran = dir.filePath(QStringLiteral("ran/out"));
        writeFile(path,
                  "#!/bin/sh\nprintf '%s|%s' \"${SARVEL_LAUNCHED_AS_LOGIN_ITEM:-}\" \"$*\" > '" + ran.toUtf8() + ".part'\nmv '" +
                      ran.toUtf8() + ".part' '" + ran.toUtf8() + "'\n",
                  true);
        return path;
    }

    // A session with no desktop named, as on a bare window manager, over the test's folders only
    // (the machine's own autostart entries stay out).
    QProcessEnvironment session() const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), dir.filePath(QStringLiteral("no-system-config")));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/share"));
        // xdg-open hands an address to a scheme handler only where a display is named; nothing
        // here draws on it.
        env.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY", QStringLiteral(":0")));
        return env;
    }

    // Runs a launcher to its end; its own failure fails the test.
    void run(const QString &tool, const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(session());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(tool, args);
        ASSERT_TRUE(p.waitForStarted(10000)) << tool.toStdString() << " is missing: install it (scripts/install-deps)";
        ASSERT_TRUE(p.waitForFinished(30000)) << tool.toStdString() << " did not end";
        EXPECT_EQ(p.exitCode(), 0) << tool.toStdString() << ": " << p.readAll().constData();
    }

    // What the program recorded, once it ran; empty when it did not within the time.
    QString launched()
    {
        const QString out = dir.filePath(QStringLiteral("ran/out"));
        waitUntil([&] { return QFile::exists(out); }, 20000);
        const QString said = QString::fromUtf8(readFile(out));
        QFile::remove(out);
        return said;
    }

    QTemporaryDir dir;
};

QString openboxAutostart()
{
    for (const QString &arch : QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs)) {
        const QString path = QStringLiteral("/usr/lib/%1/openbox-xdg-autostart").arg(arch);
        if (QFile::exists(path))
            return path;
    }
    return QStringLiteral("openbox-xdg-autostart");
}


TEST_F(DesktopEntryLaunch, SignInCallbackReachesTheProgramThroughXdgOpenAndGio)
{
    const QString exe = program(QStringLiteral("opt/Sarvel"));
    LinuxWebAuthSession handler(exe, dir.filePath(QStringLiteral("data/applications")));
    ASSERT_TRUE(handler.writeDesktopEntry());
    run(QStringLiteral("xdg-mime"), {QStringLiteral("default"), QStringLiteral("sarvel.desktop"),
                                     QStringLiteral("x-scheme-handler/sarvel")});

    const QString callback = QStringLiteral("sarvel://auth-callback?code=3f2a-9c");
    run(QStringLiteral("xdg-open"), {callback});
    EXPECT_EQ(launched(), QStringLiteral("|") + callback) << "xdg-open on a bare window manager";
    run(QStringLiteral("gio"), {QStringLiteral("open"), callback});
    EXPECT_EQ(launched(), QStringLiteral("|") + callback) << "GLib's launcher";
}

TEST_F(DesktopEntryLaunch, AutostartEntryStartsTheProgramMarkedAsALoginStart)
{
    // The plain path of an installed copy, and one the rules make quoted: both run.
    for (const QString &folder : {QStringLiteral("opt/Sarvel"), QStringLiteral("my apps/Sarvel (2)")}) {
        SCOPED_TRACE(folder.toStdString());
        const QString exe = program(folder);
        LinuxLoginItem item(exe, LaunchOrigin::loginItemVariable(), dir.filePath(QStringLiteral("config")));
        QString error;
        ASSERT_TRUE(item.registerItem(&error)) << error.toStdString();

        run(openboxAutostart(), {});
        EXPECT_EQ(launched(), QStringLiteral("1|")) << "openbox's autostart runner";
        run(QStringLiteral("gio"), {QStringLiteral("launch"), item.entryPath()});
        EXPECT_EQ(launched(), QStringLiteral("1|")) << "GLib's launcher";
    }
}

} // namespace
