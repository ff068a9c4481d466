#include "UpdaterFixture.h"
#include "EventLoopWait.h"
#include "TestFiles.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <unistd.h>

// The real installer script, run against a temporary install root with fake programs that
// leave a marker when they are opened.
namespace {

const QStringList kOutcomes{
    QStringLiteral("installed"),
    QStringLiteral("couldn't move the new copy into %1; kept the old one"),
    QStringLiteral("signature check failed; kept the old copy"),
    QStringLiteral("no app inside the download"),
    QStringLiteral("couldn't open the download"),
};

// A stand-in for the program: says which copy was opened.
QByteArray fakeProgram(const char *which)
{
    return QByteArray("#!/bin/sh\necho ") + which + " > \"$SARVEL_TEST_MARKER\"\n";
}

bool run(const QString &program, const QStringList &args, const QString &cwd = {})
{
    QProcess p;
    p.setWorkingDirectory(cwd);
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

class InstallerScript : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.filePath(QStringLiteral("opt"));
        work = dir.filePath(QStringLiteral("tmp/SarvelUpdate-TEST"));
        marker = dir.filePath(QStringLiteral("marker"));
        log = dir.filePath(QStringLiteral("state/Sarvel/updater.log"));
        ASSERT_TRUE(QDir().mkpath(work));
        ASSERT_TRUE(writeFile(root + QStringLiteral("/Sarvel/sarvel"), fakeProgram("old"), true));
        ASSERT_TRUE(writeFile(root + QStringLiteral("/Sarvel/sarvel-shortcuts"), "old shortcuts", true));
        // Without the exec bit, as in a temporary folder mounted noexec: the shell runs it.
        ASSERT_TRUE(writeFile(work + QStringLiteral("/install.sh"), AppUpdater::installerScript()));
    }

    // The release layout: Sarvel/ with both programs and their checksums.
    void stageRelease(const QString &folder = QStringLiteral("Sarvel"), const char *which = "new")
    {
        const QString s = dir.filePath(QStringLiteral("build/") + folder);
        ASSERT_TRUE(writeFile(s + QStringLiteral("/sarvel"), fakeProgram(which), true));
        ASSERT_TRUE(writeFile(s + QStringLiteral("/sarvel-shortcuts"), QByteArray(which) + " shortcuts", true));
        ASSERT_TRUE(run(QStringLiteral("/bin/sh"),
                        {QStringLiteral("-c"), QStringLiteral("sha256sum sarvel sarvel-shortcuts > SHA256SUMS")}, s));
    }
    void packRelease(const QString &into = {})
    {
        ASSERT_TRUE(run(QStringLiteral("tar"),
                        {QStringLiteral("-czf"), (into.isEmpty() ? work : into) + QStringLiteral("/Sarvel.tar.gz"),
                         QStringLiteral("-C"), dir.filePath(QStringLiteral("build")), QStringLiteral(".")}));
    }
    // A second work folder with its own script, as a second update would make.
    QString secondWork()
    {
        const QString w = dir.filePath(QStringLiteral("tmp/SarvelUpdate-SECOND"));
        EXPECT_TRUE(QDir().mkpath(w));
        EXPECT_TRUE(writeFile(w + QStringLiteral("/install.sh"), AppUpdater::installerScript()));
        return w;
    }
    // A shim on the PATH of the script.
    void shim(const QString &name, const QByteArray &text)
    {
        const QString shims = dir.filePath(QStringLiteral("shims"));
        ASSERT_TRUE(writeFile(shims + QLatin1Char('/') + name, text, true));
        pathPrefix = shims + QLatin1Char(':');
    }
    // A `mv` that refuses to move the staged copy in, whoever runs the test (root ignores
    // permissions).
    void failTheMoveIn()
    {
        shim(QStringLiteral("mv"),
             "#!/bin/bash\n"
             "for a in \"$@\"; do case \"$a\" in *.Sarvel-new) echo \"mv: refused\" >&2; exit 1;; esac; done\n"
             "exec /bin/mv \"$@\"\n");
    }

    // Starts the script as the updater does (by the shell, in a session of its own) for the
    // work folder `w`, with `pid` as the process to wait for and the archive's checksum as the
    // signed one. `env` adds to the environment.
    std::unique_ptr<QProcess> startScript(const QString &w, const QString &pid, const QStringList &env = {},
                                          const QString &stateHome = {})
    {
        auto script = std::make_unique<QProcess>();
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("HOME"), dir.path());
        e.insert(QStringLiteral("XDG_STATE_HOME"), stateHome.isEmpty() ? dir.filePath(QStringLiteral("state")) : stateHome);
        e.insert(QStringLiteral("SARVEL_TEST_MARKER"), marker);
        e.insert(QStringLiteral("PATH"), pathPrefix + e.value(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")));
        for (const QString &pair : env)
            e.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        script->setProcessEnvironment(e);
        // Its own process group, as the detached start gives it: whatever it signals stays there.
        script->setChildProcessModifier([] { ::setsid(); });
        const QString sha = sha256Hex(readFile(w + QStringLiteral("/Sarvel.tar.gz")));
        script->start(QStringLiteral("/bin/bash"), {w + QStringLiteral("/install.sh"), w, pid, root, sha});
        EXPECT_TRUE(script->waitForStarted());
        return script;
    }

    // Runs the script to its end with a program that has just quit as the process to wait for
    // (or `pid` when given), and returns which copy it reopened.
    QString runScript(const QString &pid = {})
    {
        QFile::remove(marker);
        QProcess oldApp;
        oldApp.start(QStringLiteral("sleep"), {QStringLiteral("0.2")});
        EXPECT_TRUE(oldApp.waitForStarted());
        auto script = startScript(work, pid.isNull() ? QString::number(oldApp.processId()) : pid);
        // A real event loop, so the quitting program is reaped: a zombie would still answer
        // `kill -0`.
        QSignalSpy finished(script.get(), &QProcess::finished);
        EXPECT_TRUE(finished.wait(40000));
        oldApp.waitForFinished(5000);
        // The reopened program runs in its own session; wait for its marker.
        waitUntil([this] { return !readFile(marker).isEmpty(); }, 5000);
        return QString::fromUtf8(readFile(marker)).trimmed();
    }

    // Exactly one header and one outcome line; returns the outcome.
    QString onlyOutcome()
    {
        const QStringList lines = QString::fromUtf8(readFile(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QRegularExpression header(QStringLiteral("^--- \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d installing from (.*)$"));
        int headers = 0;
        QStringList outcomes;
        for (const QString &line : lines) {
            const auto m = header.match(line);
            if (m.hasMatch()) {
                ++headers;
                EXPECT_EQ(m.captured(1), work);
            }
            for (const QString &o : kOutcomes) {
                if (line == (o.contains(QLatin1String("%1")) ? o.arg(root) : o))
                    outcomes.append(line);
            }
        }
        EXPECT_EQ(headers, 1) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(outcomes.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        return outcomes.value(0);
    }

    // The root holds the one copy and the installers' lock, nothing else; the work folder is gone.
    void expectCleanRoot(const char *which)
    {
        EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
                  (QStringList{QStringLiteral(".Sarvel-install.lock"), QStringLiteral("Sarvel")}));
        EXPECT_FALSE(QFileInfo::exists(work));
        EXPECT_EQ(readFile(root + QStringLiteral("/Sarvel/sarvel-shortcuts")), QByteArray(which) + " shortcuts");
    }

    QTemporaryDir dir;
    QString root, work, marker, log, pathPrefix;
};

TEST_F(InstallerScript, InstallsTheFirstFolderWithTheProgramAndReopensIt)
{
    // A folder sorted first whose sarvel cannot run is passed over.
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("build/Aaa/sarvel")), "not a program"));
    stageRelease();
    packRelease();
    EXPECT_EQ(runScript(), QStringLiteral("new"));
    EXPECT_EQ(onlyOutcome(), QStringLiteral("installed"));
    expectCleanRoot("new");
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/Sarvel/SHA256SUMS")).exists());
}

TEST_F(InstallerScript, AFailedMoveInPutsTheOldCopyBack)
{
    stageRelease();
    packRelease();
    failTheMoveIn();
    EXPECT_EQ(runScript(), QStringLiteral("old"));
    EXPECT_EQ(onlyOutcome(), kOutcomes.at(1).arg(root));
    expectCleanRoot("old");
}

TEST_F(InstallerScript, ACopyThatFailsItsChecksumsIsNotInstalled)
{
    stageRelease();
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("build/Sarvel/sarvel-shortcuts")), "tampered", true));
    packRelease();
    EXPECT_EQ(runScript(), QStringLiteral("old"));
    EXPECT_EQ(onlyOutcome(), QStringLiteral("signature check failed; kept the old copy"));
    expectCleanRoot("old");
}

TEST_F(InstallerScript, AnArchiveWithoutTheProgramOrNoArchiveAtAllKeepsTheOldCopy)
{
    struct Case
    {
        const char *name;
        std::function<void()> prepare;
        QString outcome;
    };
    const QList<Case> cases{
        {"no program inside",
         [this] {
             ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("build/Sarvel/readme")), "hello"));
             packRelease();
         },
         QStringLiteral("no app inside the download")},
        {"not an archive", [this] { ASSERT_TRUE(writeFile(work + QStringLiteral("/Sarvel.tar.gz"), "<html>not found</html>")); },
         QStringLiteral("couldn't open the download")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.filePath(QStringLiteral("build"))).removeRecursively();
        QFile::remove(log);
        QFile::remove(marker);
        ASSERT_TRUE(QDir().mkpath(work));
        ASSERT_TRUE(writeFile(work + QStringLiteral("/install.sh"), AppUpdater::installerScript()));
        c.prepare();
        EXPECT_EQ(runScript(), QStringLiteral("old"));
        EXPECT_EQ(onlyOutcome(), c.outcome);
        expectCleanRoot("old");
    }
}

// A top-level entry that is a link to a folder elsewhere, or a link inside the copy that leaves
// it, would make the installed copy reach outside the root.
TEST_F(InstallerScript, LinksThatLeaveTheCopyAreRefused)
{
    struct Case
    {
        const char *name;
        std::function<void()> prepare;
        QString outcome;
    };
    const QString outside = dir.filePath(QStringLiteral("outside"));
    const QList<Case> cases{
        {"the top folder is a link",
         [&] {
             stageRelease(QStringLiteral("../outside/Sarvel"), "evil");
             QDir().mkpath(dir.filePath(QStringLiteral("build")));
             ASSERT_TRUE(QFile::link(outside + QStringLiteral("/Sarvel"), dir.filePath(QStringLiteral("build/Sarvel"))));
         },
         QStringLiteral("no app inside the download")},
        {"a link inside points out",
         [&] {
             stageRelease();
             ASSERT_TRUE(QFile::link(QStringLiteral("../../.."), dir.filePath(QStringLiteral("build/Sarvel/data"))));
         },
         QStringLiteral("signature check failed; kept the old copy")},
        {"a link inside points to a link that points out",
         [&] {
             stageRelease();
             ASSERT_TRUE(QFile::link(QStringLiteral("/etc"), dir.filePath(QStringLiteral("build/Sarvel/etc"))));
             ASSERT_TRUE(QFile::link(QStringLiteral("etc/passwd"), dir.filePath(QStringLiteral("build/Sarvel/users"))));
         },
         QStringLiteral("signature check failed; kept the old copy")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.filePath(QStringLiteral("build"))).removeRecursively();
        QDir(outside).removeRecursively();
        QFile::remove(log);
        QFile::remove(marker);
        ASSERT_TRUE(QDir().mkpath(work));
        ASSERT_TRUE(writeFile(work + QStringLiteral("/install.sh"), AppUpdater::installerScript()));
        c.prepare();
        packRelease();
        EXPECT_EQ(runScript(), QStringLiteral("old"));
        EXPECT_EQ(onlyOutcome(), c.outcome);
        expectCleanRoot("old");
        EXPECT_FALSE(QFileInfo(root + QStringLiteral("/Sarvel")).isSymLink());
    }
    // A link that stays inside the copy is fine.
    QDir(dir.filePath(QStringLiteral("build"))).removeRecursively();
    QFile::remove(log);
    ASSERT_TRUE(QDir().mkpath(work));
    ASSERT_TRUE(writeFile(work + QStringLiteral("/install.sh"), AppUpdater::installerScript()));
    stageRelease();
    ASSERT_TRUE(QFile::link(QStringLiteral("sarvel"), dir.filePath(QStringLiteral("build/Sarvel/sarvel-link"))));
    packRelease();
    EXPECT_EQ(runScript(), QStringLiteral("new"));
    EXPECT_EQ(onlyOutcome(), QStringLiteral("installed"));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/Sarvel/sarvel-link")).isSymLink());
}

// A run killed between its two renames leaves no "Sarvel"; the next run puts the old copy back
// before it deletes anything, whatever becomes of its own download.
TEST_F(InstallerScript, AKillBetweenTheRenamesIsRepairedByTheNextRun)
{
    stageRelease();
    packRelease();
    shim(QStringLiteral("mv"),
         "#!/bin/bash\n"
         "for a in \"$@\"; do case \"$a\" in *.Sarvel-new) kill -KILL $PPID; exit 1;; esac; done\n"
         "exec /bin/mv \"$@\"\n");
    {
        auto killed = startScript(work, QStringLiteral("abc"));
        QSignalSpy finished(killed.get(), &QProcess::finished);
        ASSERT_TRUE(finished.wait(40000));
        EXPECT_EQ(killed->exitStatus(), QProcess::CrashExit);
    }
    ASSERT_FALSE(QFileInfo::exists(root + QStringLiteral("/Sarvel")));
    ASSERT_EQ(readFile(root + QStringLiteral("/.Sarvel-old/sarvel-shortcuts")), QByteArray("old shortcuts"));

    pathPrefix.clear();
    QFile::remove(log);
    QDir(work).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(work));
    ASSERT_TRUE(writeFile(work + QStringLiteral("/install.sh"), AppUpdater::installerScript()));
    ASSERT_TRUE(writeFile(work + QStringLiteral("/Sarvel.tar.gz"), "<html>not found</html>"));
    EXPECT_EQ(runScript(), QStringLiteral("old"));
    EXPECT_EQ(onlyOutcome(), QStringLiteral("couldn't open the download"));
    expectCleanRoot("old");
}

// Two installers for one root take turns: the second waits for the first to finish, so neither
// deletes what the other staged.
TEST_F(InstallerScript, TwoInstallersAtOnceTakeTurns)
{
    stageRelease(QStringLiteral("Sarvel"), "first");
    packRelease();
    const QString second = secondWork();
    QDir(dir.filePath(QStringLiteral("build"))).removeRecursively();
    stageRelease(QStringLiteral("Sarvel"), "second");
    packRelease(second);

    // The first holds still once its copy is staged, until told to go on.
    const QString pause = dir.filePath(QStringLiteral("pause"));
    shim(QStringLiteral("cp"),
         "#!/bin/bash\n"
         "/bin/cp \"$@\" || exit $?\n"
         "if [ -n \"${SARVEL_TEST_PAUSE:-}\" ]; then\n"
         "  touch \"$SARVEL_TEST_PAUSE.reached\"\n"
         "  while [ ! -e \"$SARVEL_TEST_PAUSE.go\" ]; do sleep 0.05; done\n"
         "fi\n");
    const QString firstState = dir.filePath(QStringLiteral("state1"));
    const QString secondState = dir.filePath(QStringLiteral("state2"));
    auto first = startScript(work, QStringLiteral("abc"), {QStringLiteral("SARVEL_TEST_PAUSE=") + pause}, firstState);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(pause + QStringLiteral(".reached")); }, 30000));
    auto next = startScript(second, QStringLiteral("abc"), {}, secondState);
    const QString secondLog = secondState + QStringLiteral("/Sarvel/updater.log");
    ASSERT_TRUE(waitUntil(
        [&] { return next->state() == QProcess::NotRunning || readFile(secondLog).contains("waiting for another installer"); },
        30000));
    ASSERT_TRUE(writeFile(pause + QStringLiteral(".go"), ""));
    QSignalSpy firstDone(first.get(), &QProcess::finished);
    QSignalSpy nextDone(next.get(), &QProcess::finished);
    ASSERT_TRUE(first->state() == QProcess::NotRunning || firstDone.wait(40000));
    ASSERT_TRUE(next->state() == QProcess::NotRunning || nextDone.wait(40000));

    auto outcome = [](const QByteArray &text) {
        const QList<QByteArray> lines = text.trimmed().split('\n');
        return QString::fromUtf8(lines.value(lines.size() - 1));
    };
    EXPECT_EQ(outcome(readFile(firstState + QStringLiteral("/Sarvel/updater.log"))), QStringLiteral("installed"));
    EXPECT_EQ(outcome(readFile(secondLog)), QStringLiteral("installed"));
    // The second came last, and whole.
    EXPECT_EQ(readFile(root + QStringLiteral("/Sarvel/sarvel-shortcuts")), QByteArray("second shortcuts"));
    EXPECT_EQ(readFile(root + QStringLiteral("/Sarvel/sarvel")), fakeProgram("second"));
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral(".Sarvel-install.lock"), QStringLiteral("Sarvel")}));
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_FALSE(QFileInfo::exists(second));
    // Both reopened their copy; wait for them so nothing outlives the test's folder.
    waitUntil([&] { return !readFile(marker).isEmpty(); }, 5000);
}

// Only a positive number is a process to wait for; anything else is never signalled (a kill of
// 0 or -1 would reach the script's own group or every process).
TEST_F(InstallerScript, APidThatIsNotAPositiveNumberIsNeverSignalled)
{
    for (const QString &pid : {QStringLiteral("0"), QStringLiteral(""), QStringLiteral("12abc"), QStringLiteral("007")}) {
        SCOPED_TRACE(pid.toStdString());
        QDir(dir.filePath(QStringLiteral("build"))).removeRecursively();
        QFile::remove(log);
        QFile::remove(marker);
        ASSERT_TRUE(QDir().mkpath(work));
        ASSERT_TRUE(writeFile(work + QStringLiteral("/install.sh"), AppUpdater::installerScript()));
        stageRelease();
        packRelease();
        EXPECT_EQ(runScript(pid), QStringLiteral("new"));
        EXPECT_EQ(onlyOutcome(), QStringLiteral("installed"));
        EXPECT_TRUE(readFile(log).contains("not a process id"));
    }
}

// The archive is checked against the signed checksum again: one changed after the application's
// check is not opened.
TEST_F(InstallerScript, AnArchiveChangedAfterTheCheckIsNotOpened)
{
    stageRelease();
    packRelease();
    QProcess oldApp;
    auto script = std::make_unique<QProcess>();
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("HOME"), dir.path());
    e.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
    e.insert(QStringLiteral("SARVEL_TEST_MARKER"), marker);
    script->setProcessEnvironment(e);
    const QString signedSha = sha256Hex("the archive the manifest named");
    script->start(QStringLiteral("/bin/bash"),
                  {work + QStringLiteral("/install.sh"), work, QStringLiteral("abc"), root, signedSha});
    QSignalSpy finished(script.get(), &QProcess::finished);
    ASSERT_TRUE(finished.wait(40000));
    waitUntil([this] { return !readFile(marker).isEmpty(); }, 5000);
    EXPECT_EQ(readFile(marker).trimmed(), QByteArray("old"));
    EXPECT_EQ(onlyOutcome(), QStringLiteral("signature check failed; kept the old copy"));
    expectCleanRoot("old");
}

// From the manifest to the reopened copy: found on a loopback site, downloaded, handed to the
// real script, installed into the temporary root and opened.
TEST_F(UpdaterTest, AnUpdateIsFoundInstalledAndReopened)
{
    const QString build = QDir(root()).filePath(QStringLiteral("build/Sarvel"));
    ASSERT_TRUE(writeFile(build + QStringLiteral("/sarvel"), fakeProgram("new"), true));
    ASSERT_TRUE(writeFile(build + QStringLiteral("/sarvel-shortcuts"), "new shortcuts", true));
    ASSERT_TRUE(run(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("sha256sum sarvel sarvel-shortcuts > SHA256SUMS")}, build));
    const QString archivePath = QDir(root()).filePath(QStringLiteral("Sarvel.tar.gz"));
    ASSERT_TRUE(run(QStringLiteral("tar"),
                    {QStringLiteral("-czf"), archivePath, QStringLiteral("-C"), QDir(root()).filePath(QStringLiteral("build")),
                     QStringLiteral("Sarvel")}));
    const QByteArray archive = readFile(archivePath);
    ASSERT_TRUE(writeFile(QDir(installRoot).filePath(QStringLiteral("Sarvel/sarvel")), fakeProgram("old"), true));

    const QString marker = QDir(root()).filePath(QStringLiteral("marker"));
    qputenv("SARVEL_TEST_MARKER", marker.toUtf8());
    const QByteArray oldStateHome = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QDir(root()).filePath(QStringLiteral("state")).toUtf8());
    QProcess oldApp; // stands for this process, which must quit before the swap
    oldApp.start(QStringLiteral("sleep"), {QStringLiteral("0.3")});
    ASSERT_TRUE(oldApp.waitForStarted());
    updater->setProcessId(oldApp.processId());
    // As in a temporary folder mounted noexec: the script has no exec bit when it starts.
    updater->setSpawner([this](const QString &program, const QStringList &args) {
        const QStringList work = workFolders();
        if (!work.isEmpty())
            QFile::setPermissions(QDir(tempFolder()).filePath(work.first() + QStringLiteral("/install.sh")),
                                  QFile::ReadOwner | QFile::WriteOwner);
        return AppUpdater::spawnDetached(program, args);
    });

    serveManifest(QStringLiteral("2.1"), 41, sha256Hex(archive));
    server.on("GET", "/Sarvel.tar.gz", {200, archive});
    checkAndWait(true);
    ASSERT_EQ(updater->statusKind(), AppUpdater::Available);
    updater->install();
    waitWhile([this] { return updater->statusText().startsWith(QStringLiteral("Downloading")); });
    ASSERT_EQ(updater->statusText(), QStringLiteral("Installing") + QChar(0x2026));
    scheduler.advance(0.8);
    EXPECT_EQ(quits, 1);

    waitUntil([&] { return !readFile(marker).isEmpty(); }, 10000);
    qunsetenv("SARVEL_TEST_MARKER");
    if (oldStateHome.isEmpty())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", oldStateHome);
    EXPECT_EQ(readFile(marker).trimmed(), QByteArray("new"));
    EXPECT_EQ(QDir(installRoot).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral(".Sarvel-install.lock"), QStringLiteral("Sarvel")}));
    EXPECT_TRUE(workFolders().isEmpty());
    const QString log = QString::fromUtf8(readFile(QDir(root()).filePath(QStringLiteral("state/Sarvel/updater.log"))));
    EXPECT_TRUE(log.contains(QStringLiteral("\ninstalled\n"))) << log.toStdString();
}
