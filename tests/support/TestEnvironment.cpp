#include "TestEnvironment.h"

#include "DesignServicesForTests.h"
#include "PlanningServices.h"
#include "ShieldServicesForTests.h"
#include "StandInAccountServices.h"

#include "StandInServices.h"
#include "foundation/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {
// The Shield group's services of the running test, as the application would hold them.
std::unique_ptr<ShieldServicesForTests> g_shield;
} // namespace

namespace TestEnvironment {

void useRoot(const QString &root)
{
    const QDir dir(root);
    for (const char *sub : {"data", "config", "cache", "runtime"})
        dir.mkpath(QLatin1String(sub));
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toUtf8());
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void isolateProcess()
{
    static QTemporaryDir processRoot;
    useRoot(processRoot.path());
    // Every test, with a fixture or without, starts with the stand-in desktop shared; a test
    // shares its own fake in its set-up.
    struct SharesStandInPlatform : ::testing::EmptyTestEventListener
    {
        void OnTestStart(const ::testing::TestInfo &) override { standInPlatform().share(); }
    };
    ::testing::UnitTest::GetInstance()->listeners().Append(new SharesStandInPlatform);
}

} // namespace TestEnvironment

namespace {
// What the application shares of the AI, set-up, coursework and assistant services, for the
// test that runs now; a test shares its own stand-in after SetUp.
std::unique_ptr<PlanningServices> g_planning;
// The account group's services that pages reach through their singletons; a test hands in its
// own after SetUp.
std::unique_ptr<StandInAccountServices> g_account;
// The views' looks; a test may share its own motion preference after SetUp.
std::unique_ptr<DesignServicesForTests> g_design;
} // namespace

SarvelTest::SarvelTest()
{
    makeFolders();
}

void SarvelTest::makeFolders()
{
    m_dir = std::make_unique<QTemporaryDir>();
    TestEnvironment::useRoot(m_dir->path());
    m_prefs = std::make_unique<Preferences>(QDir(m_dir->path()).filePath(QStringLiteral("config/SarvelMeboApp/preferences.json")));
    Preferences::setStandard(m_prefs.get());
}

void SarvelTest::SetUp()
{
    // A test that starts over (TearDown, then SetUp) gets fresh folders.
    if (!m_dir)
        makeFolders();
    ASSERT_TRUE(m_dir->isValid());
    Preferences::setStandard(m_prefs.get());
    standInAccount()->setUserID(std::nullopt);
    g_design = std::make_unique<DesignServicesForTests>(m_prefs.get());
    g_account = std::make_unique<StandInAccountServices>(m_prefs.get());
    g_shield = std::make_unique<ShieldServicesForTests>(m_prefs.get());
    g_planning = std::make_unique<PlanningServices>();
}

void SarvelTest::TearDown()
{
    g_planning.reset();
    g_shield.reset();
    g_account.reset();
    g_design.reset();
    Preferences::setStandard(nullptr);
    standInAccount()->setUserID(std::nullopt);
    m_prefs.reset();
    m_dir.reset();
}

QString SarvelTest::dataFolder() const
{
    return DataFolder::path();
}

void SarvelTest::writeDataFile(const QString &name, const QByteArray &bytes) const
{
    QDir().mkpath(dataFolder());
    QFile f(QDir(dataFolder()).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray SarvelTest::readDataFile(const QString &name) const
{
    QFile f(QDir(dataFolder()).filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
