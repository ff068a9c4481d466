/*
 * Checks the analytics page from its helpers upwards: first the plain functions that format, merge
 * and scale usage, then UsageAnalyticsModel over a real tracker. The page tests put whole days
 * into the tracker with setDays, mostly built by dayWith, and read back the finished texts and
 * rows. Lists that depend on hidden applications or website tracking need scriptWorker to settle
 * before they are read.
 */
#include "TrackerTestSupport.h"
#include "screentime/UsageAnalytics.h"
#include "screentime/UsageAnalyticsModel.h"
#include "screentime/UsageCategories.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace UsageAnalytics;

// Durations are cut, not rounded: 119 seconds is "1m". Seconds vanish from one minute up, a zero
// minute part is left out, and hours never turn into days: 108600 seconds is 30 hours and 600
// seconds, so "30h 10m".
TEST(UsageAnalytics, DurationsAndHours)
{
    const struct
    {
        double seconds;
        const char *text;
    } spans[] = {
        {0, "0s"},     {0.9, "0s"},  {45, "45s"},     {59.9, "59s"},  {60, "1m"},          {119, "1m"},
        {3599, "59m"}, {3600, "1h"}, {3660, "1h 1m"}, {86400, "24h"}, {108600, "30h 10m"},
    };
    for (const auto &s : spans)
        EXPECT_EQ(duration(s.seconds), QString::fromUtf8(s.text)) << s.seconds;
    const struct
    {
        int hour;
        const char *text;
    } hours[] = {{0, "12 AM"}, {7, "7 AM"}, {11, "11 AM"}, {12, "12 PM"}, {13, "1 PM"}, {23, "11 PM"}};
    for (const auto &h : hours)
        EXPECT_EQ(hourLabel(h.hour), QString::fromUtf8(h.text)) << h.hour;
}

// Seconds add up per key, and a key found on one side only is carried over. For "app" that is 10 +
// 5 = 15 under the left day's name.
TEST(UsageAnalytics, MergingKeepsTheLeftNameAndTheShorterHours)
{
    Day left, right;
    left.apps.insert("app", {"Old Name", 10});
    right.apps.insert("app", {"New Name", 5});
    right.apps.insert("other", {"Other", 1});
    left.sites.insert("a.org", 1);
    right.sites.insert("a.org", 2);
    right.categories.insert("web", 3);
    // One list is an hour short while the left one keeps its default 24, so the merged list must
    // stop at 23. The social list is untouched on both sides and stays at 24.
    right.hourly = QList<double>(23, 1.0);
    const Day sum = merged(left, right);
    EXPECT_EQ(sum.apps.value("app"), (ScreenTimeDays::AppUsage{"Old Name", 15}));
    EXPECT_EQ(sum.apps.value("other").name, "Other");
    EXPECT_DOUBLE_EQ(sum.sites.value("a.org"), 3);
    EXPECT_DOUBLE_EQ(sum.categories.value("web"), 3);
    EXPECT_EQ(sum.hourly.size(), 23);
    EXPECT_EQ(sum.hourlySocial.size(), 24);
}

// Rows come with the largest time first, and a category with zero seconds gets no row, which
// leaves three of the four.
TEST(UsageAnalytics, CategoryRowsBarAndNotice)
{
    Day d;
    d.categories = {{"web", 10}, {"social", 10}, {"other", 0}, {"productivity", 30}};
    const auto rows = categoryRows(d);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].first, Category::Productivity);
    EXPECT_EQ(rows[1].first, Category::Social); // equal seconds: the fixed order
    EXPECT_EQ(rows[2].first, Category::Web);
    // A tiny share still gets 2 points; the gaps come off the width first.
    EXPECT_EQ(barWidths({999, 1}, 1000, 202), (QList<double>{199.8, 2.0}));
    // The names are given out of order and must come back sorted.
    EXPECT_EQ(blockedBrowsersNotice({"Safari", "Google Chrome"}),
              "Sarvel can't see tabs in Google Chrome, Safari. Add the Sarvel extension to it in Settings › Permissions.");
    EXPECT_TRUE(blockedBrowsersNotice({}).isEmpty());
    // The top tick is at or above the maximum: 30 is reached exactly in steps of 10, while 7 needs
    // steps of 2 up to 8. Zero still gives a scale from 0 to 1, so a chart never has to divide by
    // an empty range.
    EXPECT_EQ(niceTicks(30), (QList<double>{0, 10, 20, 30}));
    EXPECT_EQ(niceTicks(7), (QList<double>{0, 2, 4, 6, 8}));
    EXPECT_EQ(niceTicks(0), (QList<double>{0, 1}));
}

namespace {
// Builds a day from tuples of ID, category, seconds and hour, keeping the app, category and hourly
// totals in step. The hour is an index into the 24 hourly slots, so it must be 0 to 23. The
// display name is the ID in capitals, which lets tests tell a name from an ID.
ScreenUsageTracker::DayUsage dayWith(std::initializer_list<std::tuple<const char *, const char *, double, int>> apps)
{
    ScreenUsageTracker::DayUsage d;
    for (const auto &[id, category, seconds, hour] : apps) {
        // Repeating an ID adds to its earlier seconds, so one application can be spread over
        // several hours.
        d.apps[id] = {QString::fromUtf8(id).toUpper(), d.apps.value(id).seconds + seconds};
        d.categories[category] += seconds;
        d.hourly[hour] += seconds;
        // Wrapped because == on two plain char pointers would compare addresses, not text.
        if (QByteArray(category) == "social")
            d.hourlySocial[hour] += seconds;
    }
    return d;
}
} // namespace

TEST_F(TrackerTest, PageShowsTheEmptyStateBelowOneSecond)
{
    // Half a second is recorded today, so the day exists but lies under the threshold. It also
    // falls within the last seven days, which must therefore count as empty too.
    tracker->setDays({{tracker->dayKey(clock.now()), dayWith({{"app", "other", 0.5, 9}})}});
    UsageAnalyticsModel page(tracker.get());
    EXPECT_FALSE(page.hasData());
    EXPECT_TRUE(page.emptyMessage().startsWith("Nothing yet today."));
    for (const char *range : {"Yesterday", "Last 7 Days"}) {
        page.setRange(range);
        EXPECT_FALSE(page.hasData());
        EXPECT_TRUE(page.emptyMessage().startsWith("No usage recorded for this period.")) << range;
    }
}

TEST_F(TrackerTest, PageTilesFollowTheRange)
{
    const QDate today = clock.now().date();
    tracker->setDays({
        {today.addDays(-3).toString("yyyy-MM-dd"),
         dayWith({{"code", "development", 6 * 3600, 10}, {"discord", "social", 3600, 11}})},
    });
    // Seven hours on a single day give an average of 1h because the divisor is the seven days of
    // the range, not the days with usage. Social is 1 of 7 hours, 14.3 %, shown as 14%.
    UsageAnalyticsModel page(tracker.get());
    page.setRange("Last 7 Days");
    ASSERT_TRUE(page.hasData());
    EXPECT_EQ(page.screenTimeValue(), "7h");
    EXPECT_EQ(page.screenTimeDetail(), "1h daily average");
    EXPECT_EQ(page.socialValue(), "1h");
    EXPECT_EQ(page.socialDetail(), "14% of screen time");
    EXPECT_EQ(page.mostUsedValue(), "CODE");
    EXPECT_EQ(page.mostUsedDetail(), "6h");
    EXPECT_EQ(page.chartTitle(), "DAILY SCREEN TIME (HOURS)");
    ASSERT_EQ(page.chart()->count(), 7);
    // Rows run from the oldest day to today at index 6, so the day three days back is row 3.
    // Values are in hours, with social time split from the rest.
    EXPECT_DOUBLE_EQ(page.chart()->rows().at(3).value("social").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(page.chart()->rows().at(3).value("rest").toDouble(), 6.0);
    EXPECT_DOUBLE_EQ(page.chart()->rows().at(6).value("rest").toDouble(), 0.0);

    // One hour of social time in eight: 12.5 % rounds away from zero.
    tracker->setDays(
        {{tracker->dayKey(clock.now()), dayWith({{"code", "development", 7 * 3600, 9}, {"discord", "social", 3600, 10}})}});
    page.setRange("Today");
    EXPECT_EQ(page.socialDetail(), "13% of screen time");
    EXPECT_EQ(page.screenTimeDetail(), "Apps and websites");

    // Time without an application entry.
    ScreenUsageTracker::DayUsage bare;
    // Sixty seconds is enough to leave the empty state, so the dash below comes from the missing
    // application and not from a missing day.
    bare.hourly[9] = 60;
    bare.categories["other"] = 60;
    // The range isn't set again, so the open page must follow the replaced days by itself.
    tracker->setDays({{tracker->dayKey(clock.now()), bare}});
    EXPECT_EQ(page.mostUsedValue(), QStringLiteral("\u2014"));
    EXPECT_TRUE(page.mostUsedDetail().isEmpty());
    EXPECT_EQ(page.socialDetail(), "0% of screen time");
}

TEST_F(TrackerTest, PageHourlyChartAndLists)
{
    // Only this entry reaches the hourly totals; those added below go straight into the lists and
    // leave the chart alone.
    auto d = dayWith({{"discord", "social", 1800, 14}});
    for (int i = 0; i < 9; ++i)
        d.apps[QStringLiteral("app%1").arg(i)] = {QStringLiteral("App %1").arg(i), 100.0 + i};
    // Given by far the most time, so it can only be absent from the list because it is hidden, not
    // because it was cut off at the end.
    d.apps["org.example.Helper"] = {"Helper", 99999};
    for (int i = 0; i < 7; ++i)
        d.sites[QStringLiteral("site%1.org").arg(i)] = 10.0 + i;
    d.sites["m.youtube.com"] = 5;
    tracker->setDays({{tracker->dayKey(clock.now()), d}});
    workspace.hiddenApps = {"org.example.Helper"};

    UsageAnalyticsModel page(tracker.get());
    // The testers stay attached for the whole test and abort it if a model breaks the item model
    // rules, including during the later updates.
    QAbstractItemModelTester appsTester(page.apps(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester sitesTester(page.sites(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester chartTester(page.chart(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(scriptWorker.settle()); // the list of helpers comes in

    ASSERT_EQ(page.chart()->count(), 24);
    for (int h = 0; h < 24; ++h) {
        const QVariantMap bar = page.chart()->rows().at(h);
        // The hourly chart counts minutes: 1800 seconds at 14:00 make a bar of 30.
        EXPECT_DOUBLE_EQ(bar.value("social").toDouble() + bar.value("rest").toDouble(), h == 14 ? 30.0 : 0.0) << h;
    }
    QStringList labels;
    // Every hour has a row, but only five carry a label; the others leave it empty.
    for (const QVariantMap &bar : page.chart()->rows()) {
        if (!bar.value("label").toString().isEmpty())
            labels << bar.value("label").toString();
    }
    EXPECT_EQ(labels, (QStringList{"12 AM", "6 AM", "12 PM", "6 PM", "11 PM"}));
    EXPECT_EQ(page.chartTicks().last().toMap().value("value").toDouble(), 30.0);
    EXPECT_EQ(page.chartTicks().last().toMap().value("label").toString(), "30");

    // Ten applications, one a helper: eight shown, the discord one first, the least used gone.
    ASSERT_EQ(page.apps()->count(), 8);
    EXPECT_EQ(page.apps()->rows().at(0).value("name"), "DISCORD");
    EXPECT_EQ(page.apps()->rows().at(0).value("categoryLabel"), "Social Media");
    EXPECT_TRUE(page.apps()->rows().at(0).value("isSocial").toBool());
    QStringList shown;
    for (const QVariantMap &row : page.apps()->rows())
        shown << row.value("bundleID").toString();
    EXPECT_FALSE(shown.contains("org.example.Helper"));
    EXPECT_FALSE(shown.contains("app0"));
    EXPECT_FALSE(shown.contains("app1"));

    // Sites show only while counting; six at most.
    EXPECT_EQ(page.sites()->count(), 0);
    tracker->enableWebsiteTracking();
    ASSERT_TRUE(scriptWorker.settle());
    // Eight sites are recorded. The limit drops m.youtube.com with 5 seconds and site0.org with
    // 10, leaving site6.org on top with 16.
    ASSERT_EQ(page.sites()->count(), 6);
    EXPECT_EQ(page.sites()->rows().at(0).value("site"), "site6.org");
    EXPECT_EQ(page.sites()->rows().at(0).value("accessibleLabel"), "site6.org, Other Websites, 16s");
}

// The websites card promises the browsers whose window title names the site here, and its empty
// state sends the student to the same ones.
TEST_F(TrackerTest, WebsiteTextsNameTheBrowsersReadHere)
{
    // The promise is tested both ways: each browser named in the text must really be recognised
    // and have its title read, and browsers that aren't read here must not be named.
    UsageAnalyticsModel page(tracker.get());
    EXPECT_EQ(page.websitesEmptyText(),
              "No websites yet. Browse in Chrome, Chromium, Brave, Edge or Firefox and they show up here.");
    EXPECT_EQ(page.websitesReadText(),
              "Sarvel reads only the address of the tab in front in Chrome, Chromium, Brave, Edge "
              "or Firefox (the window's title where the browser has no Sarvel extension), and keeps "
              "just the site name on this computer. Add the extension in Settings › Permissions.");
    // Each named browser's installed entry, with a title as that browser writes it.
    const struct
    {
        const char *named, *desktopId, *title;
    } browsers[] = {
        {"Chrome", "google-chrome", "Instagram - Google Chrome"},
        {"Chromium", "chromium", "Instagram - Chromium"},
        {"Brave", "brave-browser", "Instagram - Brave"},
        {"Edge", "microsoft-edge", "Instagram - Microsoft\u200B Edge"},
        {"Firefox", "firefox", "Instagram \u2014 Mozilla Firefox"},
    };
    for (const auto &b : browsers) {
        EXPECT_TRUE(page.websitesEmptyText().contains(QString::fromLatin1(b.named))) << b.named;
        // Follows the whole path from desktop ID to browser, from window title to address, and
        // from address to host. Each optional is asserted before it is dereferenced. The Edge
        // title has a zero-width space inside the browser's name, which the title reader has to
        // accept.
        const auto browser = UsageCategories::browser(QString::fromLatin1(b.desktopId));
        ASSERT_TRUE(browser) << b.desktopId;
        const auto reply = UsageCategories::replyFromWindowTitle(QString::fromUtf8(b.title), *browser);
        ASSERT_TRUE(reply) << b.desktopId;
        EXPECT_EQ(UsageCategories::domainOfAddress(*reply), "instagram.com") << b.desktopId;
    }
    for (const char *mac : {"Safari", "Comet", "Arc"})
        EXPECT_FALSE(page.websitesEmptyText().contains(QString::fromLatin1(mac))) << mac;
}
