// The whole chain as the application runs it: Debian's Chromium, headless, with the unpacked
// extension; the real native host it starts; Sarvel's own end (`BrowserBridge`) in this process;
// `LinuxScriptRunner`; and the services that ask: a session's tab sweep with the video check it
// opens, the site count's front tab, and the media functions. Pages come from a loopback server
// under real site names.

#include "BrowserBridge.h"
#include "StandInServices.h"
#include "ChromiumHarness.h"
#include "FakeInputState.h"
#include "FakeSessionEvents.h"
#include "FakeWorkspace.h"
#include "LinuxScriptRunner.h"
#include "foundation/Clock.h"
#include "foundation/Preferences.h"
#include "screentime/NowPlayingService.h"
#include "screentime/NowPlayingText.h"
#include "screentime/ScreenUsageTracker.h"
#include "shield/AppBlockingManager.h"
#include "shield/VideoCheckManager.h"
#include "TestLane.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <atomic>
#include <memory>
#include <thread>

namespace {

using BridgeTest::page;
using BridgeTest::kBrowserStartMs;

const QString kChromium = QStringLiteral("chromium");

class BridgeEndToEnd : public BridgeTest::ChromiumHarness
{
protected:
    void SetUp() override
    {
        ChromiumHarness::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A tab that moves on: the browser's address is where it ends.
        HttpTestServer::Reply moved;
        moved.status = 302;
        moved.headers = {{"Location", "http://x.com/feed"}, {"Content-Length", "0"}};
        m_pages.on("GET", "/go", moved);
        // A media page whose track names carry markup, a quote and a line break.
        HttpTestServer::Reply marked;
        marked.headers = {{"Content-Type", "text/html; charset=utf-8"}};
        marked.body = page("marked", "<b>Tab</b>",
                           "<script>navigator.mediaSession.metadata=new MediaMetadata({title:'<b>Song</b> & \"more\"\\nline two',"
                           "artist:'<i>Band</i>'});navigator.mediaSession.playbackState='playing';</script>");
        m_pages.on("GET", "/marked", marked);
        // A media page that never gives its thread back.
        HttpTestServer::Reply busy;
        busy.headers = {{"Content-Type", "text/html; charset=utf-8"}};
        busy.body = "<!doctype html><title>busy</title><script>fetch('/ready/busy').then(function(){for(;;){}})</script>";
        m_pages.on("GET", "/busy", busy);

        m_prefs = std::make_unique<Preferences>(m_dir.path() + QStringLiteral("/preferences.json"));
        BrowserBridge::Config config;
        config.socketPath = m_runtime + QStringLiteral("/sarvel/browser-bridge");
        config.dataFolder = m_dir.path();
        config.hostPaths = {QStringLiteral(SARVEL_BROWSER_HOST)};
        // Set up: our host manifest is in the browser's profile.
        const QString manifest = m_userData + QStringLiteral("/NativeMessagingHosts/app.sarvel.browser_host.json");
        config.isSetUp = [manifest](const QString &browser) { return browser == kChromium && QFileInfo::exists(manifest); };
        m_bridge = std::make_unique<BrowserBridge>(config);
        ASSERT_TRUE(m_bridge->start());
        m_runner = std::make_unique<LinuxScriptRunner>(m_bridge.get());

        launchWithExtension();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(waitUntil([&] { return m_bridge->isConnected(kChromium); }, kBrowserStartMs)) << log();
    }

    void TearDown() override
    {
        quitBrowser();
        quitBrowser(m_second);
        m_runner.reset();
        m_bridge.reset();
        ChromiumHarness::TearDown();
    }

    // The address the browser shows for a tab opened at `url` once its load ended (secure pages
    // of the video site end on an error page that keeps their address), or empty.
    QString settledAddress(const QString &url, const QString &userData = {})
    {
        for (const QJsonValue &t : tabs(userData)) {
            const QString u = t.toObject().value("url").toString();
            const QString title = t.toObject().value("title").toString();
            if (QUrl(u).host() == QUrl(url).host() && QUrl(u).path() == QUrl(url).path() &&
                QUrl(u).query() == QUrl(url).query() && !title.isEmpty() && !title.contains(QLatin1String("://")))
                return u;
        }
        return {};
    }

    QString waitForAddress(const QString &url, const QString &userData = {})
    {
        QString shown;
        waitUntil([&] { return !(shown = settledAddress(url, userData)).isEmpty(); }, kBrowserStartMs);
        return shown;
    }

    static const AppBlockingManager::Browser &chromium()
    {
        for (const AppBlockingManager::Browser &b : AppBlockingManager::browsers()) {
            if (b.bundleID == kChromium)
                return b;
        }
        static const AppBlockingManager::Browser none;
        return none;
    }

    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<BrowserBridge> m_bridge;
    std::unique_ptr<LinuxScriptRunner> m_runner;
    QProcess m_second;
};

// --- The session's tab sweep

TEST_F(BridgeEndToEnd, SessionClosesBlockedTabsCountsThemAndOpensTheVideoCheck)
{
    const QString x = QStringLiteral("dQw4w9WgXcQ"); // the session's allowed video
    const QString y = QStringLiteral("abcdefghijk");
    openTab(QStringLiteral("http://x.com/home")); // closed: a blocked social site
    openTab(QStringLiteral("http://news.example.org/go")); // closed: it ends on x.com
    openTab(QStringLiteral("http://www.youtube.com/watch?v=") + y); // closed, and checked
    openTab(QStringLiteral("http://www.youtube.com/watch?v=") + x); // kept: allowed this session
    openTab(QStringLiteral("http://music.youtube.com/watch?v=") + y); // kept: the music subdomain
    openTab(QStringLiteral("http://news.example.org/today")); // kept
    const QString video = waitForAddress(QStringLiteral("http://www.youtube.com/watch?v=") + y);
    const QString allowed = waitForAddress(QStringLiteral("http://www.youtube.com/watch?v=") + x);
    const QString music = waitForAddress(QStringLiteral("http://music.youtube.com/watch?v=") + y);
    ASSERT_FALSE(video.isEmpty() || allowed.isEmpty() || music.isEmpty()) << QJsonDocument(tabs()).toJson().toStdString();
    ASSERT_FALSE(waitForAddress(QStringLiteral("http://x.com/feed")).isEmpty()) << QJsonDocument(tabs()).toJson().toStdString();
    ASSERT_FALSE(waitForAddress(QStringLiteral("http://x.com/home")).isEmpty());
    ASSERT_FALSE(waitForAddress(QStringLiteral("http://news.example.org/today")).isEmpty());

    // The Shield as a session runs it, with Chromium running; the panel's window stands in.
    FakeWorkspace workspace;
    workspace.apps = {FakeWorkspace::app(40, kChromium, QStringLiteral("Chromium"))};
    TestLane sweepLane;
    AppBlockingManager blocker(&workspace, m_runner.get(), m_prefs.get(), standInAccount(), sweepLane);
    blocker.setAllowedVideoIDs({x});
    VideoCheckManager videoCheck({&blocker});
    QList<QRect> shownOver;
    VideoCheckManager::Host host;
    host.isPanelVisible = [&] { return !shownOver.isEmpty(); };
    host.showPanel = [&](const QRect &frame) { shownOver.append(frame); };
    videoCheck.setHost(host);
    QObject::connect(&blocker, &AppBlockingManager::youTubeBlocked, &videoCheck, &VideoCheckManager::present);
    QSignalSpy blocked(&blocker, &AppBlockingManager::distractionsBlocked);

    blocker.start();
    ASSERT_TRUE(blocked.wait(15000)) << blocker.lastErrorText().toStdString();
    blocker.stop();
    EXPECT_EQ(blocked.first().first().toInt(), 3);
    EXPECT_EQ(blocker.closedTabCount(), 3);
    EXPECT_FALSE(blocker.lastError().has_value()) << blocker.lastErrorText().toStdString();
    EXPECT_TRUE(blocker.deniedBrowsers().isEmpty());
    // The closed video is the one the panel asks about.
    EXPECT_EQ(videoCheck.link(), video);
    EXPECT_EQ(shownOver.size(), 1);
    QStringList kept = {allowed, music, QStringLiteral("http://news.example.org/today"), QStringLiteral("about:blank")};
    kept.sort();
    EXPECT_EQ(tabURLs(), kept);
}

TEST_F(BridgeEndToEnd, SweepOfTwoProfilesSumsTheirCounts)
{
    const QString second = m_dir.path() + QStringLiteral("/second");
    ASSERT_TRUE(QDir().mkpath(second + QStringLiteral("/NativeMessagingHosts")));
    writeHostManifest({QString::fromLatin1(BrowserHost::kUnpackedExtensionId.data(), 32)}, second);
    launchProfile(m_second, second, {QStringLiteral("--load-extension=" SARVEL_SOURCE_DIR "/resources/browser-extension")},
                  QStringLiteral("http://x.com/second"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil([&] { return m_bridge->connectedProfiles(kChromium) == 2; }, kBrowserStartMs)) << log();
    openTab(QStringLiteral("http://x.com/first"));
    ASSERT_FALSE(waitForAddress(QStringLiteral("http://x.com/first")).isEmpty());
    ASSERT_FALSE(waitForAddress(QStringLiteral("http://x.com/second"), second).isEmpty());

    const AppBlockingManager::SweepResult swept = AppBlockingManager::closeBlockedTabs(m_runner.get(), chromium(), {});
    ASSERT_TRUE(swept.sweep.has_value());
    EXPECT_EQ(swept.sweep->closed, 2);
    EXPECT_EQ(tabURLs(), QStringList{QStringLiteral("about:blank")});
    EXPECT_TRUE(tabURLs(second).isEmpty() || tabURLs(second) == QStringList{QStringLiteral("about:blank")})
        << tabURLs(second).join(QLatin1Char(' ')).toStdString();
}

// --- The front tab

TEST_F(BridgeEndToEnd, FrontTabAddressReachesTheSiteCount)
{
    const QString moved = openTab(QStringLiteral("http://news.example.org/go"));
    ASSERT_FALSE(waitForAddress(QStringLiteral("http://x.com/feed")).isEmpty());
    const QString news = openTab(QStringLiteral("http://www.example.org/today"));
    ASSERT_FALSE(waitForAddress(QStringLiteral("http://www.example.org/today")).isEmpty());

    ManualClock clock;
    FakeWorkspace workspace;
    FakeInputState input;
    FakeSessionEvents session;
    input.idle = 0;
    workspace.front = FakeWorkspace::app(40, kChromium, QStringLiteral("Chromium"));
    TestLane frontTabLane;
    ScreenUsageTracker::Environment env(clock, workspace, input, session, *m_runner, *m_prefs, *standInAccount(), frontTabLane);
    ScreenUsageTracker tracker(env);
    tracker.start();
    tracker.enableWebsiteTracking();
    // The front tab of the redirect is counted under where it ended.
    devTools("GET", QStringLiteral("/json/activate/") + moved);
    workspace.send(Workspace::Event::Activated, workspace.front);
    EXPECT_TRUE(waitUntil([&] { return tracker.frontDomain() == QStringLiteral("x.com"); }, kBrowserStartMs))
        << tracker.frontDomain().value_or(QStringLiteral("(none)")).toStdString();
    devTools("GET", QStringLiteral("/json/activate/") + news);
    workspace.send(Workspace::Event::Activated, workspace.front);
    EXPECT_TRUE(waitUntil([&] { return tracker.frontDomain() == QStringLiteral("example.org"); }, kBrowserStartMs))
        << tracker.frontDomain().value_or(QStringLiteral("(none)")).toStdString();
    EXPECT_TRUE(tracker.blockedBrowsers().isEmpty());
}

// --- Media tabs

TEST_F(BridgeEndToEnd, MediaCallsReadLowerAndPauseMediaTabs)
{
    openTab(QStringLiteral("http://open.spotify.com/play"));
    ASSERT_TRUE(pageReady("play"));
    openTab(QStringLiteral("http://open.spotify.com/marked"));
    ASSERT_TRUE(pageReady("marked"));
    openTab(QStringLiteral("http://youtu.be/volume"));
    ASSERT_TRUE(pageReady("volume"));
    openTab(QStringLiteral("http://youtu.be/playing"));
    ASSERT_TRUE(waitUntil([&] { return titleOf(QStringLiteral("http://youtu.be/playing")) == QLatin1String("playing"); }, kBrowserStartMs)) << log();

    using Fn = ScriptRequest::MediaFn;
    const auto read = NowPlayingService::runInMediaTabs(m_runner.get(), NowPlayingService::Player::Chromium, Fn::Read);
    ASSERT_TRUE(read.has_value());
    QList<NowPlayingText::ReadTrack> tracks;
    for (const QString &line : read->lines) {
        if (const auto track = NowPlayingText::parseReaderLine(line))
            tracks << *track;
    }
    // Each playing tab's track; names from pages stay the pages' text, markup and all.
    const auto named = [&](const QString &title) {
        return std::find_if(tracks.begin(), tracks.end(), [&](const auto &t) { return t.title == title; }) != tracks.end();
    };
    EXPECT_TRUE(named(QStringLiteral("Song"))) << read->lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(named(QStringLiteral("<b>Song</b> & \"more\"\nline two"))) << read->lines.join(QLatin1Char('|')).toStdString();
    for (const auto &t : tracks) {
        if (t.title.startsWith(QLatin1String("<b>"))) {
            EXPECT_EQ(t.artist, QStringLiteral("<i>Band</i>"));
        }
    }

    ASSERT_TRUE(NowPlayingService::runInMediaTabs(m_runner.get(), NowPlayingService::Player::Chromium, Fn::Volume, 0.25, 0));
    EXPECT_TRUE(waitUntil([&] { return titleOf(QStringLiteral("http://youtu.be/volume")) == QLatin1String("volume 0.25"); }, kBrowserStartMs))
        << titleOf(QStringLiteral("http://youtu.be/volume")).toStdString();
    ASSERT_TRUE(NowPlayingService::runInMediaTabs(m_runner.get(), NowPlayingService::Player::Chromium, Fn::Volume, 1.0, 0));
    EXPECT_TRUE(waitUntil([&] { return titleOf(QStringLiteral("http://youtu.be/volume")) == QLatin1String("volume 1"); }, kBrowserStartMs))
        << titleOf(QStringLiteral("http://youtu.be/volume")).toStdString();

    ASSERT_TRUE(NowPlayingService::runInMediaTabs(m_runner.get(), NowPlayingService::Player::Chromium, Fn::Pause));
    EXPECT_TRUE(waitUntil([&] { return titleOf(QStringLiteral("http://youtu.be/playing")) == QLatin1String("paused"); }, kBrowserStartMs));
}

// --- When the browser goes

TEST_F(BridgeEndToEnd, BrowserQuittingMidRequestIsALostConnectionNotATimeOut)
{
    // A media tab whose page never gives its thread back: the read waits on it.
    openTab(QStringLiteral("http://youtu.be/busy"));
    ASSERT_TRUE(pageReady("busy"));
    const ScriptRequest request = NowPlayingText::mediaTabsRequest(kChromium, ScriptRequest::MediaFn::Read);
    ASSERT_GT(request.timeoutMs, 2000);

    std::atomic<bool> done = false;
    ScriptResult result;
    QElapsedTimer took;
    took.start();
    std::thread caller([&] {
        result = m_runner->run(request);
        done = true;
    });
    quitBrowser();
    ASSERT_TRUE(waitUntil([&] { return done.load(); }, request.timeoutMs + 5000));
    caller.join();
    EXPECT_TRUE(result.failed);
    // The connection went with the browser; a set-up browser that is gone is no refusal.
    EXPECT_EQ(result.errorNumber, std::optional<int>(ScriptRunner::ConnectionInvalid));
    EXPECT_FALSE(m_bridge->isConnected(kChromium));

    // The sweep the session runs next reads it as nothing closed, with no error and no denial.
    const AppBlockingManager::SweepResult swept = AppBlockingManager::closeBlockedTabs(m_runner.get(), chromium(), {});
    ASSERT_TRUE(swept.sweep.has_value());
    EXPECT_EQ(swept.sweep->closed, 0);
    EXPECT_FALSE(swept.error.has_value());
    EXPECT_EQ(m_runner->automationPermission(kChromium, true, true), int(ScriptRunner::NotPermitted));
}

} // namespace
