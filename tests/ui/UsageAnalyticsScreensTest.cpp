#include "FakeInputState.h"
#include "FakeScriptRunner.h"
#include "FakeSessionEvents.h"
#include "FakeWorkspace.h"
#include "ScreenshotChecks.h"
#include "SharedAppState.h"

#include "foundation/Clock.h"
#include "screentime/ScreenUsageTracker.h"

// The screen-time page under Xvfb with the web engine (the range picker is a web page); the
// pictures are kept where SARVEL_USAGE_SHOT_DIR points.
class UsageAnalyticsScreens : public ScreenshotTest
{
protected:
    UsageAnalyticsScreens() : ScreenshotTest("SARVEL_WEB_PAGES_TEST", "SARVEL_USAGE_SHOT_DIR") { shotSettleMs = 600; }

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        state = std::make_unique<SharedAppState>(&clock);
        state->setSelectedTab(QStringLiteral("usage"));
        ScreenUsageTracker::Environment env;
        env.clock = &clock;
        env.workspace = &workspace;
        env.input = &input;
        env.session = &session;
        env.scripts = &scripts;
        tracker = std::make_unique<ScreenUsageTracker>(env);
        ScreenUsageTracker::setShared(tracker.get());
    }
    void TearDown() override
    {
        closeScene();
        ScreenUsageTracker::setShared(nullptr);
        tracker.reset();
        state.reset();
        ScreenshotTest::TearDown();
    }
    void fillDay()
    {
        ScreenUsageTracker::DayUsage d;
        const auto add = [&d](const QString &id, const QString &name, const QString &category, double seconds, int hour, bool social) {
            d.apps[id] = {name, d.apps.value(id).seconds + seconds};
            d.categories[category] += seconds;
            d.hourly[hour] += seconds;
            if (social)
                d.hourlySocial[hour] += seconds;
        };
        add("code", "Visual Studio Code", "development", 5400, 9, false);
        add("code", "Visual Studio Code", "development", 2400, 10, false);
        add("firefox", "Firefox", "social", 1500, 10, true);
        add("firefox", "Firefox", "web", 900, 11, false);
        add("discord", "Discord", "social", 1200, 14, true);
        add("libreoffice-writer", "LibreOffice Writer", "productivity", 3000, 15, false);
        add("spotify", "Spotify", "entertainment", 600, 16, false);
        d.sites = {{"instagram.com", 1500}, {"en.wikipedia.org", 600}, {"docs.python.org", 300}};
        tracker->setDays({{tracker->dayKey(clock.now()), d}});
    }
    void load(QSize size = QSize(1200, 1500)) { ScreenshotTest::load("UsageAnalyticsView { anchors.fill: parent }", size); }

    ManualClock clock{QDateTime(QDate(2026, 1, 7), QTime(17, 30))};
    FakeWorkspace workspace;
    FakeInputState input;
    FakeSessionEvents session;
    FakeScriptRunner scripts;
    std::unique_ptr<SharedAppState> state;
    std::unique_ptr<ScreenUsageTracker> tracker;
};

TEST_F(UsageAnalyticsScreens, FullDay)
{
    fillDay();
    tracker->enableWebsiteTracking();
    load();
    const QImage shot = shootWhenShown("analytics-full");
    for (const char *part : {"usageTiles", "usageCategories", "usageChart", "usageApps", "usageWebsites"}) {
        const QRect r = rectOf(part);
        ASSERT_FALSE(r.isEmpty()) << part;
        EXPECT_GT(inkedPixels(shot, r), 1500) << part;
    }
    EXPECT_TRUE(rectOf("usageEmptyState").isEmpty());
}

TEST_F(UsageAnalyticsScreens, Empty)
{
    load(QSize(1200, 900));
    const QImage shot = shootWhenShown("analytics-empty");
    const QRect empty = rectOf("usageEmptyState");
    ASSERT_FALSE(empty.isEmpty());
    EXPECT_GT(inkedPixels(shot, empty), 800);
    const QRect sites = rectOf("usageWebsites");
    ASSERT_FALSE(sites.isEmpty());
    EXPECT_GT(inkedPixels(shot, sites), 800);
    EXPECT_TRUE(rectOf("usageTiles").isEmpty());
}
