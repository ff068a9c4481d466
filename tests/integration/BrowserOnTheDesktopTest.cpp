// The browser joint as a student's desktop has it, with nothing faked between Sarvel and the
// browser: an X server with a window manager; Debian's Chromium started by its launcher (the
// wrapper script that execs the browser), with windows; the Sarvel extension added by the
// application's own set-up (the sheet's "Add Sarvel"); the application's socket, script runner,
// Shield and screen-time tracker over the real desktop layer (`LinuxWorkspace`), which must tell
// that Chromium runs and is in front. Runs under xvfb-run with openbox; fails, never skips, when
// something of that desktop is missing.

#include "AppFont.h"
#include "BrowserBridge.h"
#include "CheckInPanels.h"
#include "ChromiumHarness.h"
#include "FakeEventStore.h"
#include "FakeNotifier.h"
#include "FakeSessionEvents.h"
#include "LinuxInputState.h"
#include "LinuxScriptRunner.h"
#include "LinuxWorkspace.h"
#include "QmlEngineHost.h"
#include "ShieldDesktopRules.h"
#include "StandInServices.h"
#include "StateServices.h"
#include "TestEnvironment.h"
#include "X11Windows.h"
#include "design/MotionPreference.h"
#include "foundation/Clock.h"
#include "foundation/DataFolder.h"
#include "foundation/Preferences.h"
#include "guards/SessionGuards.h"
#include "screentime/ScreenUsageTracker.h"
#include "settings/BrowserBridgeFiles.h"
#include "settings/BrowserBridgeSetup.h"
#include "settings/OtherMediaCardModel.h"
#include "settings/PermissionsCardModel.h"
#include "shield/AppBlockingManager.h"
#include "shield/CheckInWindowManager.h"
#include "TestLane.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(SarvelPlugin)

namespace {

using BridgeTest::kBrowserStartMs;

const QString kChromium = QStringLiteral("chromium");

// Says on the main thread that the bridge's peers changed.
class PeersChanged : public QObject
{
    Q_OBJECT
signals:
    void changed();
};

class BrowserOnTheDesktop : public BridgeTest::ChromiumHarness
{
protected:
    void SetUp() override
    {
        // The launcher a desktop entry runs: Debian's chromium.desktop runs /usr/bin/chromium.
        m_chromium = QStringLiteral("/usr/bin/chromium");
        ASSERT_TRUE(QFileInfo(m_chromium).isExecutable()) << "Debian's chromium must be installed (scripts/install-deps)";
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "runs on an X server with a window manager (xvfb-run, openbox)";
        ASSERT_TRUE(waitUntil([] { return X11Windows().open(false); }, kBrowserStartMs)) << "no window manager keeps a client list";
        ASSERT_TRUE(m_dir.isValid());

        // A fresh home, its folders and runtime folder: what the student's session gives.
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
                                 "SARVEL_BROWSER_HOST", "SARVEL_BROWSER_EXTENSION"})
            m_savedEnv.append({name, qgetenv(name)});
        TestEnvironment::useRoot(m_dir.path());
        m_runtime = m_dir.path() + QStringLiteral("/run");
        ASSERT_TRUE(BridgeTest::makePrivateFolder(m_runtime));
        qputenv("XDG_RUNTIME_DIR", m_runtime.toUtf8());
        // The helper and the extension as the build ships them beside the application.
        qputenv("SARVEL_BROWSER_HOST", SARVEL_BROWSER_HOST);
        qputenv("SARVEL_BROWSER_EXTENSION", SARVEL_SOURCE_DIR "/resources/browser-extension");
        m_userData = m_dir.path() + QStringLiteral("/config/chromium");
        m_prefs = std::make_unique<Preferences>(m_dir.path() + QStringLiteral("/preferences.json"));
        startPages();

        // The desktop layer as the application builds it, seeing only what this test runs.
        m_workspace = std::make_unique<LinuxWorkspace>(shieldDesktopRules(), m_entries, QString(), QStringList());
        m_workspace->onlyDescendantsOf = QCoreApplication::applicationPid();
        m_workspace->readEntries();
        ASSERT_TRUE(m_entries.settle());
    }

    void TearDown() override
    {
        m_blocker.reset();
        m_tracker.reset();
        m_runner.reset();
        m_bridge.reset();
        quitBrowser();
        m_workspace.reset();
        ChromiumHarness::TearDown();
        for (const auto &[name, value] : std::as_const(m_savedEnv)) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

    // Sarvel's end of the socket and its script runner, built as the application builds them.
    void startSarvelEnd()
    {
        BrowserBridge::Config config =
            BrowserBridge::applicationConfig(DataFolder::path(), QCoreApplication::applicationDirPath(), [](const QString &b) {
                return BrowserBridgeFiles::isSetUp(BrowserBridgeFiles::Paths::standard(), b);
            });
        config.onPeersChanged = [this] { QMetaObject::invokeMethod(&m_peers, &PeersChanged::changed, Qt::QueuedConnection); };
        m_bridge = std::make_unique<BrowserBridge>(config);
        ASSERT_TRUE(m_bridge->start());
        m_runner = std::make_unique<LinuxScriptRunner>(m_bridge.get());
    }

    void stopSarvelEnd()
    {
        m_runner.reset();
        m_bridge.reset();
    }

    // Waits for the extension to connect (or be connected already).
    bool waitForExtension()
    {
        return waitUntilSignalled(&m_peers, &PeersChanged::changed, [&] { return m_bridge->isConnected(kChromium); },
                                  kBrowserStartMs);
    }

    template<typename Sender, typename Signal>
    static bool waitFor(Sender *sender, Signal signal, const std::function<bool()> &done)
    {
        return waitUntilSignalled(sender, signal, done, kBrowserStartMs);
    }

    bool tabOpen(const QString &url)
    {
        for (const QJsonValue &t : tabs()) {
            if (t.toObject().value("url").toString() == url)
                return true;
        }
        return false;
    }

    // Opens a tab and waits until its page has loaded.
    void openPage(const QString &url, const QByteArray &readyName)
    {
        const int before = int(m_pages.requests().size());
        openTab(url);
        ASSERT_TRUE(pageReady(readyName)) << url.toStdString() << " never loaded; " << before << " requests before";
        ASSERT_TRUE(waitUntil([&] { return tabOpen(url); }, kBrowserStartMs));
    }

    std::unique_ptr<AppBlockingManager> makeShield()
    {
        auto blocker = std::make_unique<AppBlockingManager>(m_workspace.get(), m_runner.get(), m_prefs.get(), standInAccount(), m_sweeps);
        blocker->activateAccount();
        return blocker;
    }

    QList<QPair<const char *, QByteArray>> m_savedEnv;
    std::unique_ptr<Preferences> m_prefs;
    TestLane m_entries; // the desktop entries' lane
    std::unique_ptr<LinuxWorkspace> m_workspace;
    std::unique_ptr<BrowserBridge> m_bridge;
    std::unique_ptr<LinuxScriptRunner> m_runner;
    TestLane m_frontTab; // the tracker's reads of the front tab
    TestLane m_sweeps; // the Shield's tab sweeps
    std::unique_ptr<ScreenUsageTracker> m_tracker;
    std::unique_ptr<AppBlockingManager> m_blocker;
    PeersChanged m_peers;
    LinuxInputState m_input;
    FakeSessionEvents m_session;
};

TEST_F(BrowserOnTheDesktop, SessionsCloseTabsSiteTimeCountsAndTheExtensionComesBackAfterSarvelRestarts)
{
    m_pages.setFallback([](const HttpTestServer::Request &request) {
        HttpTestServer::Reply reply;
        reply.headers = {{"Content-Type", "text/html; charset=utf-8"}};
        const QByteArray name = request.path.mid(1).replace('/', '-');
        reply.body = request.path.startsWith("/ready/") ? QByteArray("ok") : BridgeTest::page(name, "page " + name);
        return reply;
    });

    // "Add Sarvel" in the set-up sheet, on a computer where Chromium was installed but never
    // opened: its desktop entry lists it.
    BrowserBridgeFiles::Paths paths = BrowserBridgeFiles::Paths::standard();
    paths.applicationFolders = m_workspace->applicationFolders();
    ASSERT_FALSE(QFileInfo::exists(paths.browserFolder(*BrowserBridgeFiles::browser(kChromium))));
    ThreadWorker reads;
    BrowserBridgeSetup sheet(paths, &reads, {});
    ASSERT_TRUE(waitFor(&sheet, &BrowserBridgeSetup::loadedChanged, [&] { return !sheet.loading(); }));
    int row = -1;
    for (int i = 0; i < sheet.rowCount(); ++i) {
        if (sheet.index(i).data(BrowserBridgeSetup::IdRole).toString() == kChromium)
            row = i;
    }
    ASSERT_GE(row, 0) << "Chromium is installed but the set-up sheet does not list it";
    EXPECT_EQ(sheet.index(row).data(BrowserBridgeSetup::ActionRole).toString(), QStringLiteral("Add Sarvel"));
    sheet.toggle(row);
    ASSERT_TRUE(waitFor(&sheet, &QAbstractItemModel::dataChanged, [&] {
        return sheet.index(row).data(BrowserBridgeSetup::SetUpRole).toBool() && !sheet.index(row).data(BrowserBridgeSetup::BusyRole).toBool();
    })) << sheet.index(row).data(BrowserBridgeSetup::NoteRole).toString().toStdString();
    EXPECT_EQ(sheet.index(row).data(BrowserBridgeSetup::NoteRole).toString(), QStringLiteral("Restart Chromium to finish."));
    // Chromium is given the copy packed here: only its id may start the helper.
    QFile manifest(paths.manifestPath(*BrowserBridgeFiles::browser(kChromium)));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(manifest.readAll()).object().value("allowed_origins").toArray(),
              (QJsonArray{QStringLiteral("chrome-extension://%1/").arg(BrowserBridgeFiles::packedId(paths))}));

    // Sarvel listens; Chromium starts the way the desktop starts it, on the front page. The
    // sheet, open meanwhile, says the restart is what is left, and then that it is connected.
    startSarvelEnd();
    ASSERT_FALSE(HasFatalFailure());
    {
        LinuxScriptRunner *runner = m_runner.get();
        BrowserBridgeSetup open(
            paths, &reads, {}, [runner](const QString &b) { return runner->automationPermission(b, true, true) == 0; },
            runner->connectionNotices());
        ASSERT_TRUE(waitFor(&open, &BrowserBridgeSetup::loadedChanged, [&] { return !open.loading(); }));
        EXPECT_EQ(open.index(row).data(BrowserBridgeSetup::NoteRole).toString(), QStringLiteral("Restart Chromium to finish."));
        launchAsDesktop(m_userData, QStringLiteral("http://news.example.org/today"));
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitForExtension()) << "the extension did not connect: " << log();
        EXPECT_TRUE(waitFor(&open, &QAbstractItemModel::dataChanged, [&] {
            return open.index(row).data(BrowserBridgeSetup::NoteRole).toString() == QLatin1String("Connected.");
        })) << open.index(row).data(BrowserBridgeSetup::NoteRole).toString().toStdString();
        ASSERT_TRUE(reads.drain(kBrowserStartMs));
    }

    // The desktop layer sees Chromium running, as the process the launcher became, in front.
    std::optional<RunningApp> browser;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const RunningApp &app : m_workspace->runningApplications()) {
                if (app.bundleID == kChromium && app.policy == RunningApp::Policy::Regular)
                    browser = app;
            }
            return browser.has_value();
        },
        kBrowserStartMs))
        << "Chromium runs, but the desktop layer does not see it as a running application";
    EXPECT_EQ(browser->pid, m_browser.processId());
    EXPECT_TRUE(browser->neverQuit);

    // The settings cards over the real running list: Chromium is running and connected.
    {
        FakeEventStore events;
        FakeNotifier notifier;
        ThreadWorker checks;
        PermissionsCardModel card({m_workspace.get(), &events, &notifier, m_runner.get()}, checks);
        QSignalSpy reset(&card, &QAbstractItemModel::modelReset);
        card.refresh();
        ASSERT_TRUE(reset.wait(kBrowserStartMs));
        bool listed = false;
        for (int i = 3; i < card.rowCount(); ++i) {
            if (card.index(i).data(PermissionsCardModel::TitleRole).toString() != QLatin1String("Chromium"))
                continue;
            listed = true;
            EXPECT_EQ(card.index(i).data(PermissionsCardModel::LabelRole).toString(), QStringLiteral("Allowed"));
            EXPECT_EQ(card.index(i).data(PermissionsCardModel::DetailRole).toString(),
                      QStringLiteral("Closes blocked tabs, counts site time"));
        }
        EXPECT_TRUE(listed);
        // The other-media card: a running browser that plays nothing is running.
        OtherMediaCardModel media(nullptr, m_workspace.get(), m_runner.get());
        EXPECT_TRUE(media.hasBrowsers());
        EXPECT_EQ(media.status(NowPlayingService::Player::Chromium), QStringLiteral("Chromium: ready"));
    }

    // The screen-time tracker counts the browser in front, and its front tab's site.
    ScreenUsageTracker::Environment env(*Clock::system(), *m_workspace, m_input, m_session, *m_runner, *m_prefs, *standInAccount(),
                                        m_frontTab);
    m_tracker = std::make_unique<ScreenUsageTracker>(env);
    m_tracker->activateAccount();
    m_tracker->enableWebsiteTracking();
    m_tracker->start();
    ASSERT_TRUE(m_tracker->isSampling()) << "idle time cannot be read on this X server";
    EXPECT_TRUE(waitFor(m_tracker.get(), &ScreenUsageTracker::daysChanged, [&] {
        const auto day = m_tracker->usage(0);
        return day.sites.value(QStringLiteral("news.example.org")) > 0 && day.apps.value(kChromium).seconds > 0;
    })) << "front: " << m_tracker->frontBundleID().value_or("none").toStdString()
        << ", site: " << m_tracker->frontDomain().value_or("none").toStdString();

    // A session starts: its first sweep closes the blocked tab and counts it.
    openPage(QStringLiteral("http://x.com/home"), "home");
    ASSERT_FALSE(HasFatalFailure());
    m_blocker = makeShield();
    QSignalSpy blocked(m_blocker.get(), &AppBlockingManager::distractionsBlocked);
    QElapsedTimer sinceStart;
    sinceStart.start();
    m_blocker->start();
    ASSERT_TRUE(waitFor(m_blocker.get(), &AppBlockingManager::closedTabCountChanged, [&] { return m_blocker->closedTabCount() > 0; }))
        << "no tab closed; " << m_blocker->lastErrorText().toStdString();
    const qint64 closedAfter = sinceStart.elapsed();
    EXPECT_LE(closedAfter, qint64(2 * AppBlockingManager::tabSweepInterval * 1000)) << "the tab closed only after " << closedAfter << " ms";
    EXPECT_EQ(m_blocker->closedTabCount(), 1);
    ASSERT_EQ(blocked.size(), 1);
    EXPECT_EQ(blocked.first().first().toInt(), 1);
    EXPECT_TRUE(waitUntil([&] { return !tabOpen(QStringLiteral("http://x.com/home")); }, kBrowserStartMs));
    EXPECT_TRUE(tabOpen(QStringLiteral("http://news.example.org/today")));
    m_blocker->stop();
    m_blocker.reset();

    // A blocked tab opened between sessions stays open until the next one.
    openPage(QStringLiteral("http://x.com/explore"), "explore");
    ASSERT_FALSE(HasFatalFailure());

    // Sarvel's end goes and comes back (a restart) while Chromium stays open and nothing happens
    // in its tabs: the extension is heard again by itself.
    m_tracker.reset();
    stopSarvelEnd();
    EXPECT_FALSE(QFileInfo::exists(m_runtime + QStringLiteral("/sarvel/browser-bridge")));
    QElapsedTimer sinceListening;
    sinceListening.start();
    startSarvelEnd();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForExtension()) << "the extension did not come back without a tab event: " << log();
    std::cout << "[          ] the extension was back " << sinceListening.elapsed() << " ms after Sarvel listened again"
              << std::endl;

    // The next session's first sweep closes the tab.
    m_blocker = makeShield();
    m_blocker->start();
    ASSERT_TRUE(waitFor(m_blocker.get(), &AppBlockingManager::closedTabCountChanged, [&] { return m_blocker->closedTabCount() > 0; }))
        << "no tab closed after Sarvel came back; " << m_blocker->lastErrorText().toStdString();
    EXPECT_EQ(m_blocker->closedTabCount(), 1);
    EXPECT_TRUE(waitUntil([&] { return !tabOpen(QStringLiteral("http://x.com/explore")); }, kBrowserStartMs));
    EXPECT_TRUE(tabOpen(QStringLiteral("http://news.example.org/today")));
}

// The services the check-in prompt's view reads, as the application installs them, over the
// stand-ins the other tests of the views share.
class StandInViewWorld : public SarvelTest
{
public:
    StandInViewWorld() { SarvelTest::SetUp(); }
    ~StandInViewWorld() override { SarvelTest::TearDown(); }
    void TestBody() override {}
};

// The X server's active window.
quint32 activeWindow()
{
    X11Windows x;
    return x.open(false) ? x.activeWindow() : 0;
}

// The check-in prompt takes the keys (its slider, Return) and so the X focus, over a browser in
// front. The time with it up stays with the browser and the site of its front tab; the time in
// Sarvel's own window is Sarvel's, though no desktop entry names it.
TEST_F(BrowserOnTheDesktop, TimeWithTheCheckInPromptUpStaysWithTheSiteBeneathAndSarvelsWindowIsSarvels)
{
    StandInViewWorld world;
    ASSERT_FALSE(HasFatalFailure());
    // The world set a home of its own; this test's is the one the browser and the bridge use.
    TestEnvironment::useRoot(m_dir.path());
    qputenv("XDG_RUNTIME_DIR", m_runtime.toUtf8());
    AppFont::shared()->registerFonts(QStringLiteral(SARVEL_SOURCE_DIR "/resources/fonts"));
    m_pages.setFallback([](const HttpTestServer::Request &request) {
        HttpTestServer::Reply reply;
        reply.headers = {{"Content-Type", "text/html; charset=utf-8"}};
        reply.body = request.path.startsWith("/ready/") ? QByteArray("ok") : BridgeTest::page("news", "News");
        return reply;
    });
    BrowserBridgeFiles::Paths paths = BrowserBridgeFiles::Paths::standard();
    paths.applicationFolders = m_workspace->applicationFolders();
    ASSERT_TRUE(BrowserBridgeFiles::add(paths, kChromium).ok);
    startSarvelEnd();
    ASSERT_FALSE(HasFatalFailure());
    launchAsDesktop(m_userData, QStringLiteral("http://news.example.org/today"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForExtension()) << "the extension did not connect: " << log();

    ScreenUsageTracker::Environment env(*Clock::system(), *m_workspace, m_input, m_session, *m_runner, *m_prefs,
                                        *standInAccount(), m_frontTab);
    m_tracker = std::make_unique<ScreenUsageTracker>(env);
    m_tracker->activateAccount();
    m_tracker->enableWebsiteTracking();
    m_tracker->start();
    ASSERT_TRUE(m_tracker->isSampling()) << "idle time cannot be read on this X server";
    const auto site = [&] { return m_tracker->usage(0).sites.value(QStringLiteral("news.example.org")); };
    ASSERT_TRUE(waitFor(m_tracker.get(), &ScreenUsageTracker::daysChanged, [&] { return site() > 0; }))
        << "front: " << m_tracker->frontBundleID().value_or("none").toStdString()
        << ", site: " << m_tracker->frontDomain().value_or("none").toStdString();

    // A session's check-in: the real prompt, built and shown as the application shows it.
    CheckInWindowManager checkIns(Clock::system());
    CheckInWindowManager::setShared(&checkIns);
    MeboAppStateManager state(stateServices(Clock::system()));
    MeboAppStateManager::setShared(&state);
    SessionGuards guards(&state);
    SessionGuards::setShared(&guards);
    {
        QmlEngineHost engines([] {
            auto *e = new QQmlEngine();
            e->addImportPath(QStringLiteral("qrc:/"));
            return e;
        });
        CheckInPanels panels(&engines, &checkIns, MotionPreference::shared());
        state.startFocus(QStringLiteral("Essay"), 25, false);
        checkIns.present();
        QQuickWindow *prompt = panels.promptWindow();
        ASSERT_TRUE(prompt && prompt->isVisible());
        ASSERT_TRUE(waitUntil([&] { return activeWindow() == quint32(prompt->winId()); }, kBrowserStartMs))
            << "the prompt never took the focus: the test would prove nothing";
        const double before = site();
        QElapsedTimer up;
        up.start();
        ASSERT_TRUE(waitUntil([&] { return up.elapsed() > 8000; }, 20000));
        ASSERT_EQ(activeWindow(), quint32(prompt->winId()));
        const auto day = m_tracker->usage(0);
        EXPECT_GE(site() - before, 6.0) << "the site counted " << site() - before << " s of the 8 s the prompt was up";
        EXPECT_EQ(day.apps.value(DistractionRules::ownBundleID()).seconds, 0.0);
        EXPECT_EQ(m_tracker->frontBundleID(), kChromium);
        checkIns.dismiss(true);
        checkIns.orderOutAfterClose();
        state.resetTimer();
    }
    MeboAppStateManager::setShared(nullptr);
    SessionGuards::setShared(nullptr);
    CheckInWindowManager::setShared(nullptr);

    // Sarvel's own window, with no desktop entry of Sarvel anywhere.
    for (const QString &folder : m_workspace->applicationFolders())
        ASSERT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("sarvel.desktop")))) << folder.toStdString();
    QQuickWindow window;
    window.setTitle(QStringLiteral("Sarvel"));
    window.resize(400, 300);
    window.show();
    window.requestActivate();
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == quint32(window.winId()); }, kBrowserStartMs));
    EXPECT_TRUE(waitFor(m_tracker.get(), &ScreenUsageTracker::daysChanged,
                        [&] { return m_tracker->usage(0).apps.value(DistractionRules::ownBundleID()).seconds >= 2; }))
        << "front: " << m_tracker->frontBundleID().value_or("none").toStdString();
    EXPECT_EQ(m_tracker->usage(0).apps.value(DistractionRules::ownBundleID()).name, QStringLiteral("Sarvel"));
}

} // namespace

#include "BrowserOnTheDesktopTest.moc"
