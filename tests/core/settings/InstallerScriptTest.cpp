#include "UpdaterFixture.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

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

bool writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
    return true;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
        ASSERT_TRUE(writeFile(work + QStringLiteral("/install.sh"), AppUpdater::installerScript(), true));
    }

    // The release layout: Sarvel/ with both programs and their checksums.
    void stageRelease(const QString &folder = QStringLiteral("Sarvel"))
    {
        const QString s = dir.filePath(QStringLiteral("build/") + folder);
        ASSERT_TRUE(writeFile(s + QStringLiteral("/sarvel"), fakeProgram("new"), true));
        ASSERT_TRUE(writeFile(s + QStringLiteral("/sarvel-shortcuts"), "new shortcuts", true));
        ASSERT_TRUE(run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sha256sum sarvel sarvel-shortcuts > SHA256SUMS")}, s));
    }
    void packRelease()
    {
        ASSERT_TRUE(run(QStringLiteral("tar"), {QStringLiteral("-czf"), work + QStringLiteral("/Sarvel.tar.gz"),
                                                QStringLiteral("-C"), dir.filePath(QStringLiteral("build")), QStringLiteral(".")}));
    }
    // A `mv` that refuses to move the staged copy in, whoever runs the test (root ignores
    // permissions).
    void failTheMoveIn()
    {
        const QString shims = dir.filePath(QStringLiteral("shims"));
        ASSERT_TRUE(writeFile(shims + QStringLiteral("/mv"),
                              "#!/bin/bash\n"
                              "for a in \"$@\"; do case \"$a\" in *.Sarvel-new) echo \"mv: refused\" >&2; exit 1;; esac; done\n"
                              "exec /bin/mv \"$@\"\n",
                              true));
        pathPrefix = shims + QLatin1Char(':');
    }

    // Runs the script as the updater starts it, with a program that has just quit as the
    // process to wait for. Returns the outcome lines of the log.
    QString runScript()
    {
        QProcess oldApp;
        oldApp.start(QStringLiteral("sleep"), {QStringLiteral("0.2")});
        EXPECT_TRUE(oldApp.waitForStarted());
        QProcess script;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("SARVEL_TEST_MARKER"), marker);
        env.insert(QStringLiteral("PATH"), pathPrefix + env.value(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")));
        script.setProcessEnvironment(env);
        script.start(work + QStringLiteral("/install.sh"), {work, QString::number(oldApp.processId()), root});
        // A real event loop, so the quitting program is reaped: a zombie would still answer
        // `kill -0`.
        QSignalSpy finished(&script, &QProcess::finished);
        EXPECT_TRUE(finished.wait(40000));
        oldApp.waitForFinished(5000);
        // The reopened program runs in its own session; wait for its marker.
        for (int i = 0; i < 250 && readFile(marker).isEmpty(); ++i)
            QTest::qWait(20);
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

    // The root holds the one copy and nothing else; the work folder is gone.
    void expectCleanRoot(const char *which)
    {
        EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Sarvel")});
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
        {"not an archive",
         [this] { ASSERT_TRUE(writeFile(work + QStringLiteral("/Sarvel.tar.gz"), "<html>not found</html>")); },
         QStringLiteral("couldn't open the download")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.filePath(QStringLiteral("build"))).removeRecursively();
        QFile::remove(log);
        QFile::remove(marker);
        ASSERT_TRUE(QDir().mkpath(work));
        ASSERT_TRUE(writeFile(work + QStringLiteral("/install.sh"), AppUpdater::installerScript(), true));
        c.prepare();
        EXPECT_EQ(runScript(), QStringLiteral("old"));
        EXPECT_EQ(onlyOutcome(), c.outcome);
        expectCleanRoot("old");
    }
}

// From the manifest to the reopened copy: found on a loopback site, downloaded, handed to the
// real script, installed into the temporary root and opened.
TEST_F(UpdaterTest, AnUpdateIsFoundInstalledAndReopened)
{
    const QString build = QDir(root()).filePath(QStringLiteral("build/Sarvel"));
    ASSERT_TRUE(writeFile(build + QStringLiteral("/sarvel"), fakeProgram("new"), true));
    ASSERT_TRUE(writeFile(build + QStringLiteral("/sarvel-shortcuts"), "new shortcuts", true));
    ASSERT_TRUE(run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sha256sum sarvel sarvel-shortcuts > SHA256SUMS")}, build));
    const QString archivePath = QDir(root()).filePath(QStringLiteral("Sarvel.tar.gz"));
    ASSERT_TRUE(run(QStringLiteral("tar"), {QStringLiteral("-czf"), archivePath, QStringLiteral("-C"),
                                            QDir(root()).filePath(QStringLiteral("build")), QStringLiteral("Sarvel")}));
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
    updater->setSpawner(&AppUpdater::spawnDetached);

    serveManifest(QStringLiteral("2.1"), 41, sha256Hex(archive));
    server.on("GET", "/Sarvel.tar.gz", {200, archive});
    checkAndWait(true);
    ASSERT_EQ(updater->statusKind(), AppUpdater::Available);
    updater->install();
    waitWhile([this] { return updater->statusText().startsWith(QStringLiteral("Downloading")); });
    ASSERT_EQ(updater->statusText(), QStringLiteral("Installing") + QChar(0x2026));
    scheduler.advance(0.8);
    EXPECT_EQ(quits, 1);

    for (int i = 0; i < 500 && readFile(marker).isEmpty(); ++i)
        QTest::qWait(20);
    qunsetenv("SARVEL_TEST_MARKER");
    if (oldStateHome.isEmpty())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", oldStateHome);
    EXPECT_EQ(readFile(marker).trimmed(), QByteArray("new"));
    EXPECT_EQ(QDir(installRoot).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Sarvel")});
    EXPECT_TRUE(workFolders().isEmpty());
    const QString log = QString::fromUtf8(readFile(QDir(root()).filePath(QStringLiteral("state/Sarvel/updater.log"))));
    EXPECT_TRUE(log.contains(QStringLiteral("\ninstalled\n"))) << log.toStdString();
}
