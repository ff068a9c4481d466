#include "UpdaterFixture.h"
#include "EventLoopWait.h"
#include "TestFiles.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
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

// The install root holds the installers' lock, "Sarvel" and the one copy folder it links to.
void expectOneCopy(const QString &root)
{
    const QStringList entries =
        QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_EQ(entries.size(), 3) << entries.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(entries.at(0).startsWith(QLatin1String(".Sarvel-copy.")));
    EXPECT_EQ(entries.mid(1), (QStringList{QStringLiteral(".Sarvel-install.lock"), QStringLiteral("Sarvel")}));
    const QFileInfo link(QDir(root).filePath(QStringLiteral("Sarvel")));
    EXPECT_TRUE(link.isSymLink());
    EXPECT_EQ(link.symLinkTarget(), QDir(root).filePath(entries.at(0)));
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
        makeOldCopy();
        // Without the exec bit, as in a temporary folder mounted noexec: the shell runs it.
        ASSERT_TRUE(writeFile(work + QStringLiteral("/install.sh"), AppUpdater::installerScript()));
    }

    // The layout Sarvel hands over: "Sarvel" a link to the running copy's folder beside it.
    void makeOldCopy()
    {
        QDir(root).removeRecursively();
        const QString copy = root + QStringLiteral("/.Sarvel-copy.0ld0ld00");
        ASSERT_TRUE(writeFile(copy + QStringLiteral("/sarvel"), fakeProgram("old"), true));
        ASSERT_TRUE(writeFile(copy + QStringLiteral("/sarvel-shortcuts"), "old shortcuts", true));
        ASSERT_TRUE(QFile::link(QStringLiteral(".Sarvel-copy.0ld0ld00"), root + QStringLiteral("/Sarvel")));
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
    // A `mv` that refuses to move the new link in, whoever runs the test (root ignores
    // permissions).
    void failTheMoveIn()
    {
        shim(QStringLiteral("mv"),
             "#!/bin/bash\n"
             "for a in \"$@\"; do case \"$a\" in *.Sarvel-link) echo \"mv: refused\" >&2; exit 1;; esac; done\n"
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

    // The root holds the link, the one copy it leads to and the installers' lock, nothing else;
    // the work folder is gone.
    void expectCleanRoot(const char *which)
    {
        expectOneCopy(root);
        EXPECT_FALSE(QFileInfo::exists(work));
        EXPECT_EQ(readFile(root + QStringLiteral("/Sarvel/sarvel-shortcuts")), QByteArray(which) + " shortcuts");
    }

    // Runs "Sarvel/sarvel" as a launcher would and says which copy started, or why none did.
    QString startedCopy()
    {
        const QString seen = dir.filePath(QStringLiteral("started"));
        QFile::remove(seen);
        QProcess app;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("SARVEL_TEST_MARKER"), seen);
        app.setProcessEnvironment(e);
        app.start(root + QStringLiteral("/Sarvel/sarvel"), {});
        if (!app.waitForFinished(10000) || app.exitCode() != 0)
            return QStringLiteral("nothing started");
        const QByteArray which = readFile(seen).trimmed();
        // The copy it ran from is whole: its other program is of the same release.
        if (readFile(root + QStringLiteral("/Sarvel/sarvel-shortcuts")) != which + " shortcuts")
            return QStringLiteral("a mixed copy");
        return QString::fromUtf8(which);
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

// Before it starts, the script removes the work folders killed installers left beside its own:
// this user's, over an hour old, never a link, never its own (however old) or a fresh one.
TEST_F(InstallerScript, OldWorkFoldersBesideItAreRemovedFirst)
{
    stageRelease();
    packRelease();
    const QString tmp = QFileInfo(work).absolutePath();
    const QString outside = dir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(writeFile(outside + QStringLiteral("/kept.txt"), "kept"));
    const QString stale = tmp + QStringLiteral("/SarvelUpdate-STALE");
    ASSERT_TRUE(writeFile(stale + QStringLiteral("/Sarvel.tar.gz"), "half"));
    ASSERT_TRUE(setAge(stale, 2 * 3600));
    const QString fresh = secondWork();
    const QString theirs = tmp + QStringLiteral("/SarvelUpdate-THEIRS");
    ASSERT_TRUE(QDir().mkpath(theirs));
    const bool chowned = ::chown(QFile::encodeName(theirs).constData(), 65534, 65534) == 0 && setAge(theirs, 2 * 3600);
    const QString link = tmp + QStringLiteral("/SarvelUpdate-LINK");
    ASSERT_TRUE(QFile::link(outside, link));
    ASSERT_TRUE(setAge(link, 2 * 3600));
    ASSERT_TRUE(setAge(work, 3 * 3600));

    EXPECT_EQ(runScript(), QStringLiteral("new"));
    EXPECT_EQ(onlyOutcome(), QStringLiteral("installed"));
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(fresh));
    if (chowned)
        EXPECT_TRUE(QFileInfo::exists(theirs));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(outside + QStringLiteral("/kept.txt")), QByteArray("kept"));
    expectCleanRoot("new");
}

TEST_F(InstallerScript, AFailedSwapKeepsTheOldCopy)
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

// A kill at any step of the swap leaves "Sarvel" starting a whole copy at once, old or new, with
// no later run to repair it; and a later run after such a kill installs and clears what the
// killed one left. The script's shell is stopped with SIGKILL before its n-th command from the
// staging of the new copy on, for every n until a run goes through.
TEST_F(InstallerScript, AKillAtAnyStepLeavesAStartableSarvel)
{
    stageRelease();
    packRelease();
    const QByteArray archive = readFile(work + QStringLiteral("/Sarvel.tar.gz"));
    const QString sha = sha256Hex(archive);
    const QByteArray script = AppUpdater::installerScript();
    QStringList seen;
    bool ranThrough = false;
    for (int n = 1; n < 200 && !ranThrough; ++n) {
        makeOldCopy();
        QDir(work).removeRecursively();
        ASSERT_TRUE(writeFile(work + QStringLiteral("/install.sh"), script));
        ASSERT_TRUE(writeFile(work + QStringLiteral("/Sarvel.tar.gz"), archive));

        QProcess run;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("HOME"), dir.path());
        e.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
        e.insert(QStringLiteral("SARVEL_TEST_MARKER"), dir.filePath(QStringLiteral("reopened")));
        e.insert(QStringLiteral("KILL_AT"), QString::number(n));
        run.setProcessEnvironment(e);
        run.setChildProcessModifier([] { ::setsid(); });
        // The trap runs before each command of the script's own shell (functions included, -T),
        // counting from the command that makes the new copy's folder.
        run.start(QStringLiteral("/bin/bash"),
                  {QStringLiteral("-c"),
                   QStringLiteral("set -T; n=0; trap '[[ $BASHPID == $$ ]] && [[ -n ${armed-} || $BASH_COMMAND == *.Sarvel-copy.* ]] "
                                  "&& armed=1 && ((++n == KILL_AT)) && kill -KILL $$' DEBUG; . \"$0\" \"$@\""),
                   work + QStringLiteral("/install.sh"), work, QStringLiteral("none"), root, sha});
        ASSERT_TRUE(run.waitForStarted());
        const pid_t group = pid_t(run.processId());
        ASSERT_TRUE(run.waitForFinished(30000));
        ranThrough = run.exitStatus() == QProcess::NormalExit;
        // A subshell the kill left running goes too, before the next round resets the root.
        ::kill(-group, SIGKILL);

        const QString started = startedCopy();
        SCOPED_TRACE(n);
        ASSERT_TRUE(started == QLatin1String("old") || started == QLatin1String("new")) << started.toStdString();
        // Once the new copy is in, it stays in.
        if (!seen.isEmpty() && seen.last() == QLatin1String("new")) {
            EXPECT_EQ(started, QStringLiteral("new"));
        }
        seen.append(started);
    }
    ASSERT_TRUE(ranThrough);
    EXPECT_TRUE(seen.contains(QStringLiteral("old")));
    EXPECT_EQ(seen.last(), QStringLiteral("new"));
    expectCleanRoot("new");

    // A run killed right after staging its copy, then a whole run: installed, and nothing of the
    // killed run is left.
    QFile::remove(log);
    makeOldCopy();
    QDir(work).removeRecursively();
    ASSERT_TRUE(writeFile(work + QStringLiteral("/install.sh"), script));
    ASSERT_TRUE(writeFile(work + QStringLiteral("/Sarvel.tar.gz"), archive));
    shim(QStringLiteral("ln"), "#!/bin/bash\nkill -KILL $PPID; exit 1\n");
    {
        auto killed = startScript(work, QStringLiteral("abc"));
        QSignalSpy finished(killed.get(), &QProcess::finished);
        ASSERT_TRUE(finished.wait(40000));
        EXPECT_EQ(killed->exitStatus(), QProcess::CrashExit);
    }
    EXPECT_EQ(startedCopy(), QStringLiteral("old"));
    pathPrefix.clear();
    QFile::remove(log);
    ASSERT_TRUE(QDir().mkpath(work));
    ASSERT_TRUE(writeFile(work + QStringLiteral("/install.sh"), script));
    ASSERT_TRUE(writeFile(work + QStringLiteral("/Sarvel.tar.gz"), archive));
    EXPECT_EQ(runScript(), QStringLiteral("new"));
    EXPECT_EQ(onlyOutcome(), QStringLiteral("installed"));
    expectCleanRoot("new");
}

// Sarvel makes a plain folder a link before it starts the script; the script never replaces a
// folder itself (that takes two renames). What an older installer left half-way is put back.
TEST_F(InstallerScript, APlainFolderIsKeptAsItIs)
{
    struct Case
    {
        const char *name;
        QString folder; // where the old copy is, as a plain folder
        QString log;
    };
    const QList<Case> cases{
        {"a plain folder", QStringLiteral("Sarvel"), {}},
        {"an older installer's half-way state", QStringLiteral(".Sarvel-old"), QStringLiteral("put the old copy back")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(root).removeRecursively();
        QDir(dir.filePath(QStringLiteral("build"))).removeRecursively();
        QFile::remove(log);
        ASSERT_TRUE(writeFile(root + QLatin1Char('/') + c.folder + QStringLiteral("/sarvel"), fakeProgram("old"), true));
        ASSERT_TRUE(writeFile(root + QLatin1Char('/') + c.folder + QStringLiteral("/sarvel-shortcuts"), "old shortcuts"));
        ASSERT_TRUE(QDir().mkpath(work));
        ASSERT_TRUE(writeFile(work + QStringLiteral("/install.sh"), AppUpdater::installerScript()));
        stageRelease();
        packRelease();
        EXPECT_EQ(runScript(), QStringLiteral("old"));
        EXPECT_EQ(onlyOutcome(), kOutcomes.at(1).arg(root));
        if (!c.log.isEmpty()) {
            EXPECT_TRUE(readFile(log).contains(c.log.toUtf8()));
        }
        EXPECT_FALSE(QFileInfo(root + QStringLiteral("/Sarvel")).isSymLink());
        EXPECT_EQ(readFile(root + QStringLiteral("/Sarvel/sarvel-shortcuts")), QByteArray("old shortcuts"));
        EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
                  (QStringList{QStringLiteral(".Sarvel-install.lock"), QStringLiteral("Sarvel")}));
        EXPECT_FALSE(QFileInfo::exists(work));
    }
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
    expectOneCopy(root);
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
    // The plain folder of the install was made a link before the script ran; the old copy is
    // gone, the new one is behind the link.
    expectOneCopy(installRoot);
    EXPECT_EQ(readFile(QDir(installRoot).filePath(QStringLiteral("Sarvel/sarvel-shortcuts"))), QByteArray("new shortcuts"));
    EXPECT_TRUE(workFolders().isEmpty());
    const QString log = QString::fromUtf8(readFile(QDir(root()).filePath(QStringLiteral("state/Sarvel/updater.log"))));
    EXPECT_TRUE(log.contains(QStringLiteral("\ninstalled\n"))) << log.toStdString();
}
