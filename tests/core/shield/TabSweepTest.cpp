#include "FakeScriptRunner.h"
#include "StandInServices.h"
#include "FakeWorkspace.h"
#include "TestEnvironment.h"
#include "TestLane.h"

#include "shield/AppBlockingManager.h"
#include "shield/DistractionRules.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using Browser = AppBlockingManager::Browser;
using BlockerError = AppBlockingManager::BlockerError;

TEST(TabSweepScript, SentAsAnOperationWithCheckedValues)
{
    const Browser chromium{"chromium", "Chromium"};
    const QStringList allowed{"dQw4w9WgXcQ", "x\"});window.close();//", "a_b-C123456"};
    const ScriptRequest request = AppBlockingManager::sweepRequest(chromium, allowed);
    EXPECT_EQ(request.op, ScriptRequest::Op::SweepTabs);
    EXPECT_EQ(request.appId, "chromium");
    EXPECT_EQ(request.timeoutMs, 3000);
    EXPECT_EQ(request.blockedDomains, DistractionRules::blockedDomains());
    EXPECT_EQ(request.allowedDomains, DistractionRules::allowedDomains());
    // A text that is not a video id never crosses, as text or as a value.
    EXPECT_EQ(request.allowedVideoIds, (QStringList{"dQw4w9WgXcQ", "a_b-C123456"}));
    const auto args = request.bridgeArgs();
    ASSERT_TRUE(args.has_value());
    EXPECT_FALSE(QJsonDocument(*args).toJson().contains("window.close"));

    FakeScriptRunner runner;
    runner.replies["chromium"] = FakeScriptRunner::reply("1\nhttps://m.youtube.com/watch?v=BBBBBBBBBBB");
    const auto result = AppBlockingManager::closeBlockedTabs(&runner, chromium, allowed);
    ASSERT_TRUE(result.sweep.has_value());
    EXPECT_EQ(result.sweep->closed, 1);
    ASSERT_EQ(runner.recordedRequests().size(), 1);
    EXPECT_EQ(runner.recordedRequests().first().op, ScriptRequest::Op::SweepTabs);
}

TEST(TabSweepScript, DebiansChromiumIsSweptAfterGoogleChrome)
{
    QStringList names;
    for (const Browser &b : AppBlockingManager::browsers())
        names << b.bundleID;
    const auto chrome = names.indexOf("google-chrome");
    ASSERT_GE(chrome, 0);
    EXPECT_EQ(names.value(chrome + 1), "chromium");
    EXPECT_EQ(AppBlockingManager::browsers().at(chrome + 1).name, "Chromium");
    EXPECT_FALSE(AppBlockingManager::canBeBlocked("chromium"));
}

TEST(TabSweepRules, AddressRules)
{
    struct Case
    {
        const char *url;
        QStringList allowed;
        bool blocked;
    };
    const QStringList none;
    const QStringList one{"dQw4w9WgXcQ"};
    const Case cases[] = {
        {"https://www.reddit.com/r/all", none, true},
        {"https://m.facebook.com/", none, true},
        {"https://x.com/home", none, true},
        {"https://notreddit.com/", none, false},
        {"https://box.com/", none, false},
        {"https://user:pw@www.instagram.com:443/p/1", none, true},
        {"https://WWW.TIKTOK.COM/foryou", none, true},
        {"https://music.youtube.com/watch?v=dQw4w9WgXcQ", none, false},
        {"https://studio.youtube.com/channel/x", none, false},
        {"about:blank", none, false},
        {"", none, false},
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", none, true},
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", one, false},
        {"https://www.youtube.com/watch?list=PL1&v=dQw4w9WgXcQ", one, false},
        {"https://youtu.be/dQw4w9WgXcQ", one, false},
        {"https://www.youtube.com/shorts/dQw4w9WgXcQ", one, false},
        {"https://www.youtube.com/embed/dQw4w9WgXcQ", one, false},
        {"https://www.youtube.com/live/dQw4w9WgXcQ", one, false},
        {"https://www.youtube.com/watch?v=DQW4W9WGXCQ", one, false}, // the script compares ignoring case
        {"https://www.youtube.com/watch?v=AAAAAAAAAAA", one, true},
        {"https://www.youtube.com/", one, true},
        {"https://www.example.com/watch?v=dQw4w9WgXcQ", one, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AppBlockingManager::isBlockedAddress(QString::fromUtf8(c.url), c.allowed), c.blocked) << c.url;
    EXPECT_EQ(AppBlockingManager::hostOf("https://a@b@host.tld:8080/x"), QStringLiteral("host.tld"));
    EXPECT_EQ(AppBlockingManager::videoIdOf("https://www.youtube.com/watch?v=short"), QString());
}

TEST(TabSweepRules, ReplyParser)
{
    struct Case
    {
        const char *reply;
        int closed;
        QStringList urls;
    };
    const Case cases[] = {
        {"0", 0, {}},
        {"2\n", 2, {}},
        {" \t3\t \nhttps://youtu.be/AAAAAAAAAAA\n  https://www.youtube.com/watch?v=BBBBBBBBBBB  \n",
         3,
         {"https://youtu.be/AAAAAAAAAAA", "https://www.youtube.com/watch?v=BBBBBBBBBBB"}},
        {"1\rhttps://youtu.be/AAAAAAAAAAA", 1, {"https://youtu.be/AAAAAAAAAAA"}},
        {"1\nftp://x\nnot a link\n\nhttp://youtube.com/watch?v=CCCCCCCCCCC", 1, {"http://youtube.com/watch?v=CCCCCCCCCCC"}},
        {"many\nhttps://youtu.be/AAAAAAAAAAA", 0, {"https://youtu.be/AAAAAAAAAAA"}},
        {"", 0, {}},
        // A count is the browser's word: digits only, held to what one sweep can close.
        {"-5", 0, {}},
        {"+3", 0, {}},
        {"3abc", 0, {}},
        {"007", 7, {}},
        {"10000", 10000, {}},
        {"10001", 10000, {}},
        {"2147483647", 10000, {}},
        {"4294967295\nhttps://youtu.be/AAAAAAAAAAA", 10000, {"https://youtu.be/AAAAAAAAAAA"}},
        {"99999999999999999999999999", 10000, {}},
    };
    for (const Case &c : cases) {
        const auto sweep = AppBlockingManager::parseReply(QString::fromUtf8(c.reply));
        EXPECT_EQ(sweep.closed, c.closed) << c.reply;
        EXPECT_EQ(sweep.youTubeURLs, c.urls) << c.reply;
    }
}

TEST(TabSweepRules, ScriptErrorCodes)
{
    const Browser brave{"com.brave.Browser", "Brave"};
    auto run = [&](const ScriptResult &r) { return AppBlockingManager::interpret(r, brave); };

    for (int gone : {-600, -609}) {
        const auto r = run(FakeScriptRunner::failure(gone));
        ASSERT_TRUE(r.sweep.has_value()) << gone;
        EXPECT_EQ(*r.sweep, AppBlockingManager::Sweep{});
        EXPECT_FALSE(r.error.has_value());
    }
    const auto denied = run(FakeScriptRunner::failure(-1743));
    ASSERT_TRUE(denied.error.has_value());
    EXPECT_EQ(*denied.error, BlockerError::automationDenied("Brave"));
    EXPECT_EQ(denied.error->description(),
              QStringLiteral("Sarvel isn't allowed to control Brave. Add the Sarvel extension to it in Settings › Permissions."));

    const auto failed = run(FakeScriptRunner::failure(-1712, "AppleEvent timed out."));
    EXPECT_EQ(failed.error->description(), QStringLiteral("Couldn't check Brave's tabs (-1712): AppleEvent timed out."));

    ScriptResult bare;
    bare.failed = true;
    EXPECT_EQ(run(bare).error->description(), QStringLiteral("Couldn't check Brave's tabs (0): Unknown error"));

    // No reply text counts as nothing closed.
    EXPECT_EQ(run(ScriptResult{}).sweep->closed, 0);
    // What this desktop's script runner answers is a refusal.
    EXPECT_EQ(*run(ScriptRunner().run("x")).error, BlockerError::automationDenied("Brave"));
}

namespace {
class SweepTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        manager = std::make_unique<AppBlockingManager>(&workspace, &scripts, prefs(), standInAccount(), sweepLane);
        QObject::connect(manager.get(), &AppBlockingManager::distractionsBlocked, manager.get(),
                         [this](int n) { blocks.append(n); });
        QObject::connect(manager.get(), &AppBlockingManager::youTubeBlocked, manager.get(),
                         [this](const QString &u) { videos.append(u); });
    }
    void TearDown() override
    {
        manager.reset();
        SarvelTest::TearDown();
    }
    // The sweeps given so far have run and their results are in.
    bool settle() { return sweepLane.settle() && !manager->sweepInFlight(); }

    FakeWorkspace workspace;
    FakeScriptRunner scripts;
    TestLane sweepLane; // the tab sweeps' lane
    std::unique_ptr<AppBlockingManager> manager;
    QList<int> blocks;
    QStringList videos;
};

TEST_F(SweepTest, NothingIsDispatchedWithoutARunningBrowser)
{
    workspace.apps = {FakeWorkspace::app(1, "org.example.editor", "Editor"), FakeWorkspace::app(2, "firefox", "Firefox")};
    manager->start();
    EXPECT_FALSE(manager->sweepInFlight());
    EXPECT_TRUE(scripts.recordedRequests().isEmpty());
}

TEST_F(SweepTest, ClosedTabsAreCountedAndFirstVideoOfEachBrowserReported)
{
    workspace.apps = {FakeWorkspace::app(1, "google-chrome", "Google Chrome"),
                      FakeWorkspace::app(2, "microsoft-edge", "Microsoft Edge")};
    scripts.replies["google-chrome"] = FakeScriptRunner::reply("3\nhttps://youtu.be/AAAAAAAAAAA\nhttps://youtu.be/BBBBBBBBBBB");
    scripts.replies["microsoft-edge"] = FakeScriptRunner::reply("1\nhttps://www.youtube.com/watch?v=CCCCCCCCCCC");
    manager->allowVideos("youtu.be/dQw4w9WgXcQ");
    manager->start();
    EXPECT_TRUE(manager->sweepInFlight());
    ASSERT_TRUE(settle());
    EXPECT_EQ(blocks, (QList<int>{3, 1}));
    EXPECT_EQ(videos, (QStringList{"https://youtu.be/AAAAAAAAAAA", "https://www.youtube.com/watch?v=CCCCCCCCCCC"}));
    EXPECT_EQ(manager->closedTabCount(), 4);
    const QList<ScriptRequest> sent = scripts.recordedRequests();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].appId, "google-chrome");
    EXPECT_EQ(sent[1].allowedVideoIds, QStringList{"dQw4w9WgXcQ"});

    // The total is never reset.
    manager->stop();
    manager->start();
    ASSERT_TRUE(settle());
    EXPECT_EQ(manager->closedTabCount(), 8);
}

TEST_F(SweepTest, CountsFromABrowserAreBoundedBeforeTheyAreAdded)
{
    workspace.apps = {FakeWorkspace::app(1, "chromium", "Chromium")};
    // A program posing as the browser: a negative count takes nothing away, a huge one counts
    // as the most one sweep can close.
    scripts.replies["chromium"] = FakeScriptRunner::reply("-5");
    manager->start();
    ASSERT_TRUE(settle());
    EXPECT_EQ(manager->closedTabCount(), 0);
    EXPECT_TRUE(blocks.isEmpty());
    manager->stop();
    scripts.replies["chromium"] = FakeScriptRunner::reply("4294967295");
    manager->start();
    ASSERT_TRUE(settle());
    manager->tick();
    ASSERT_TRUE(settle());
    EXPECT_EQ(manager->closedTabCount(), 2 * AppBlockingManager::maxClosedPerSweep);
    EXPECT_EQ(blocks, (QList<int>{AppBlockingManager::maxClosedPerSweep, AppBlockingManager::maxClosedPerSweep}));
}

TEST_F(SweepTest, RefusingBrowserIsSkippedUntilTheNextStart)
{
    workspace.apps = {FakeWorkspace::app(1, "google-chrome", "Google Chrome"), FakeWorkspace::app(2, "brave-browser", "Brave")};
    scripts.replies["google-chrome"] = FakeScriptRunner::failure(ScriptRunner::NotPermitted);
    scripts.replies["brave-browser"] = FakeScriptRunner::reply("1");
    manager->start();
    ASSERT_TRUE(settle());
    EXPECT_EQ(manager->deniedBrowsers(), QSet<QString>{"Google Chrome"});
    EXPECT_EQ(*manager->lastError(), BlockerError::automationDenied("Google Chrome"));

    manager->tick();
    ASSERT_TRUE(settle());
    const QList<ScriptRequest> sent = scripts.recordedRequests();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[2].appId, "brave-browser");
    // A later success leaves the error in place.
    EXPECT_TRUE(manager->lastError().has_value());
    EXPECT_EQ(blocks, (QList<int>{1, 1}));

    manager->stop();
    manager->start();
    EXPECT_TRUE(manager->deniedBrowsers().isEmpty());
    EXPECT_FALSE(manager->lastError().has_value());
    ASSERT_TRUE(settle());
    EXPECT_EQ(scripts.recordedRequests().size(), 5);
}

TEST_F(SweepTest, OnThisDesktopEveryRunningBrowserReportsTheRefusal)
{
    ScriptRunner refusing; // this desktop's runner: no browser scripting here
    TestLane hereLane;
    AppBlockingManager here(&workspace, &refusing, prefs(), standInAccount(), hereLane);
    workspace.apps = {FakeWorkspace::app(1, "google-chrome", "Google Chrome")};
    here.start();
    ASSERT_TRUE(hereLane.settle());
    ASSERT_FALSE(here.sweepInFlight());
    EXPECT_EQ(here.deniedBrowsers(), QSet<QString>{"Google Chrome"});
    EXPECT_EQ(here.lastErrorText(),
              QStringLiteral(
                  "Sarvel isn't allowed to control Google Chrome. Add the Sarvel extension to it in Settings › Permissions."));
}

TEST_F(SweepTest, ResultsArriveEvenAfterStop)
{
    workspace.apps = {FakeWorkspace::app(1, "google-chrome", "Google Chrome")};
    scripts.replies["google-chrome"] = FakeScriptRunner::reply("2");
    manager->start();
    manager->stop();
    ASSERT_TRUE(settle());
    EXPECT_EQ(blocks, QList<int>{2});
}

} // namespace
