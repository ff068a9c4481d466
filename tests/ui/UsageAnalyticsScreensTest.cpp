/*
 * Draws the screen-time page from usage data made by hand and checks what reaches the screen. The
 * fixture builds a real ScreenUsageTracker over fakes and a fixed clock, and makes it the shared
 * tracker before a scene is loaded. A test then sets the days, loads the page, takes a picture,
 * and checks it in two ways: enough painted pixels inside a named part, and the texts that must be
 * readable. Teardown goes the other way round, closing the scene before the tracker goes.
 */
#include "FakeInputState.h"
#include "StandInServices.h"
#include "FakeScriptRunner.h"
#include "FakeSessionEvents.h"
#include "FakeWorkspace.h"
#include "ScreenshotChecks.h"
#include "SharedAppState.h"
#include "TestLane.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSet>

#include "foundation/Clock.h"
#include "shield/DistractionRules.h"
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
        // googletest calls TearDown() even after a skipped set-up, so state and tracker may still
        // be null there; resetting a null unique_ptr does nothing.
        if (!running())
            return;
        state = std::make_unique<SharedAppState>(&clock);
        state->setSelectedTab(QStringLiteral("usage"));
        ScreenUsageTracker::Environment env(clock, workspace, input, session, scripts, *prefs(), *standInAccount(), lane);
        tracker = std::make_unique<ScreenUsageTracker>(env);
        ScreenUsageTracker::setShared(tracker.get());
    }
    void TearDown() override
    {
        // The order matters: the scene closes while the tracker it shows still exists, and the
        // shared pointer is cleared before its object is deleted, so nothing is left pointing at
        // freed memory.
        closeScene();
        ScreenUsageTracker::setShared(nullptr);
        tracker.reset();
        state.reset();
        ScreenshotTest::TearDown();
    }
    // Fills today with 15000 s (4 h 10 min) over five apps. The category totals add up to the same
    // 15000 s, and the three sites to 2400 s, which is Firefox's whole time.
    void fillDay()
    {
        ScreenUsageTracker::DayUsage d;
        const auto add = [&d](const QString &id, const QString &name, const QString &category, double seconds, int hour,
                              bool social) {
            // value() gives zero seconds for an app not yet seen, so repeated calls add up: "code"
            // goes from 0 to 5400 and then to 7800.
            d.apps[id] = {name, d.apps.value(id).seconds + seconds};
            // The category belongs to the call, not to the app: Firefox puts 1500 s under "social"
            // and 900 s under "web".
            d.categories[category] += seconds;
            d.hourly[hour] += seconds;
            // Social time is counted in the hourly total as well, so it is a share of that hour
            // and not an addition to it. Here it comes to 1500 + 1200 = 2700 s, or 45 minutes.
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
        // The key comes from the same fixed clock that the tracker was given, so the data falls on
        // its today whatever the real date is.
        tracker->setDays({{tracker->dayKey(clock.now()), d}});
    }
    void load(QSize size = QSize(1200, 1500)) { ScreenshotTest::load("UsageAnalyticsView { anchors.fill: parent }", size); }
    // The page where the window puts it: right of the expanded sidebar, inside the panel's margins.
    void loadInWindow(QSize window)
    {
        // The numbers leave 18 pixels free at the right, top and bottom: a 1140 by 740 window
        // gives a page of 886 by 704. The object name lets a test find the page to scroll it.
        ScreenshotTest::load("UsageAnalyticsView { objectName: 'usagePage'; x: 236; y: 18; width: parent.width - 254; "
                             "height: parent.height - 36 }",
                             window);
    }
    // Installed entries for the day's apps, each with its own icon file, as the desktop has them.
    void installEntries()
    {
        // There is an entry for four of the five apps in fillDay(); Firefox has none, so its icon
        // has to come another way.
        const QString apps = QDir(root()).filePath("applications");
        QDir().mkpath(apps);
        const struct
        {
            const char *id, *name, *categories;
            QColor color;
        } entries[] = {
            {"code", "Visual Studio Code", "Development;IDE;", QColor("#3b82f6")},
            {"discord", "Discord", "Network;InstantMessaging;", QColor("#6366f1")},
            {"libreoffice-writer", "LibreOffice Writer", "Office;WordProcessor;", QColor("#2563eb")},
            {"spotify", "Spotify", "Audio;Music;Player;AudioVideo;", QColor("#22c55e")},
        };
        for (const auto &e : entries) {
            const QString icon = apps + "/" + e.id + ".png";
            // One solid colour fills the whole icon, so a drawn icon gives a high count of painted
            // pixels.
            QImage image(64, 64, QImage::Format_ARGB32);
            image.fill(e.color);
            image.save(icon);
            const QString path = apps + "/" + e.id + ".desktop";
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("[Desktop Entry]\nType=Application\nName=") + e.name +
                    "\nExec=/usr/bin/true\nIcon=" + icon.toUtf8() + "\nCategories=" + e.categories + "\n");
            // The category is worked out from the entry by the application's own rules.
            // "Office;WordProcessor;" is split into "Office" and "WordProcessor", and the empty
            // piece after the last semicolon is dropped.
            workspace.installed.append({e.id, e.name, path,
                                        DistractionRules::categoryFromDesktopCategories(
                                            QString::fromLatin1(e.categories).split(';', Qt::SkipEmptyParts))});
        }
    }
    // Every Image under the item, and the texts of every Text.
    QList<QQuickItem *> imagesUnder(QQuickItem *top) const
    {
        QList<QQuickItem *> out;
        QList<QQuickItem *> queue{top};
        while (!queue.isEmpty()) {
            QQuickItem *item = queue.takeFirst();
            // A null start, as when a named item isn't found, ends in an empty list and not in a
            // crash.
            if (!item)
                continue;
            // Image's C++ class isn't public in Qt, so it is matched by class name; inherits()
            // accepts derived types too.
            if (item->inherits("QQuickImage"))
                out.append(item);
            queue += item->childItems();
        }
        return out;
    }
    QStringList textsUnder(const char *name) const
    {
        QStringList texts;
        QList<QQuickItem *> queue{named(name)};
        while (!queue.isEmpty()) {
            QQuickItem *item = queue.takeFirst();
            if (!item)
                continue;
            // isVisible() is also false for an item under a hidden parent, so only texts on show
            // are taken. The walk goes level by level with siblings in order, and a test relies on
            // an app's category following its name directly.
            if (item->isVisible() && item->metaObject()->indexOfProperty("text") >= 0 && item->inherits("QQuickText"))
                texts.append(item->property("text").toString());
            queue += item->childItems();
        }
        return texts;
    }

    // Half past five lies after the last hour that fillDay() uses, 16, so no usage falls in the
    // future. The fakes are declared before the tracker, and so outlive it.
    ManualClock clock{QDateTime(QDate(2026, 1, 7), QTime(17, 30))};
    FakeWorkspace workspace;
    FakeInputState input;
    FakeSessionEvents session;
    FakeScriptRunner scripts;
    TestLane lane; // where the tracker reads the front tab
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
    // The empty state and the tiles replace each other: the Empty test checks the opposite pair.
    EXPECT_TRUE(rectOf("usageEmptyState").isEmpty());
    checkScreen({"Analytics", "Tracking now", "SCREEN TIME", "SOCIAL MEDIA", "MOST USED", "CATEGORIES", "APPS", "WEBSITES",
                 "Visual Studio Code", "LibreOffice Writer", "instagram.com", "Stop counting websites"});
}

// Counting websites before any was visited: the card sends the student to the browsers whose
// window title Sarvel reads here.
TEST_F(UsageAnalyticsScreens, NoWebsitesYet)
{
    // There is app time but d.sites stays empty, so the page as a whole has data and only the
    // websites card has none. The same 3600 s is entered by hand under app, category and hour to
    // keep the totals in step.
    ScreenUsageTracker::DayUsage d;
    d.apps["code"] = {"Visual Studio Code", 3600};
    d.categories["development"] = 3600;
    d.hourly[9] = 3600;
    tracker->setDays({{tracker->dayKey(clock.now()), d}});
    tracker->enableWebsiteTracking();
    load(QSize(1200, 1500));
    shootWhenShown("analytics-no-websites");
    checkScreen({"WEBSITES", "Stop counting websites",
                 "No websites yet. Browse in Chrome, Chromium, Brave, Edge or Firefox and they show up here."});
}

TEST_F(UsageAnalyticsScreens, Empty)
{
    // No days are set and website tracking is left off, so two states show together: the page's
    // empty message and the websites card's offer to start counting.
    load(QSize(1200, 900));
    const QImage shot = shootWhenShown("analytics-empty");
    const QRect empty = rectOf("usageEmptyState");
    ASSERT_FALSE(empty.isEmpty());
    EXPECT_GT(inkedPixels(shot, empty), 800);
    const QRect sites = rectOf("usageWebsites");
    ASSERT_FALSE(sites.isEmpty());
    EXPECT_GT(inkedPixels(shot, sites), 800);
    EXPECT_TRUE(rectOf("usageTiles").isEmpty());
    checkScreen({"Analytics", "Nothing yet today. Keep Sarvel open while you use your computer and your time shows up here.",
                 "WEBSITES", "Count social media in your browser",
                 "Sarvel reads only the address of the tab in front in Chrome, Chromium, Brave, Edge or Firefox (the "
                 "window's title where the browser has no Sarvel extension), and keeps just the site name on this "
                 "computer. Add the extension in Settings › Permissions.",
                 "Count Websites"});
}

// The page as the window shows it, at the window's smallest size and at a wide one: apps named
// with their entry's category and icon.
TEST_F(UsageAnalyticsScreens, InTheWindowAtItsSmallestAndAWideSize)
{
    // The entries are in place before the first load, so the page can find names, categories and
    // icons from the start.
    installEntries();
    fillDay();
    tracker->enableWebsiteTracking();
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        loadInWindow(size);
        const QString name = QStringLiteral("analytics-window-%1x%2").arg(size.width()).arg(size.height());
        // This only gives the app list time to fill; the checks further down are what fail if it
        // stays empty.
        settleUntil(
            [&] {
                const QStringList texts = textsUnder("usageApps");
                return texts.contains("LibreOffice Writer");
            },
            10000);
        // The top of the page, then scrolled to its end where the apps and websites are.
        const QImage top = shootWhenShown(name);
        for (const char *part : {"usageTiles", "usageCategories"})
            EXPECT_GT(inkedPixels(top, rectOf(part)), 1500) << part << " at " << size.width();
        {
            // The braces end this trace before the one for the scrolled picture begins, so a
            // failure names only its own picture.
            SCOPED_TRACE(name.toStdString());
            checkScreen({"Analytics", "SCREEN TIME", "SOCIAL MEDIA", "MOST USED", "CATEGORIES"});
        }
        QQuickItem *page = named("usagePage");
        ASSERT_TRUE(page);
        QQuickItem *flick = nullptr;
        for (QQuickItem *child : page->childItems()) {
            if (child->inherits("QQuickFlickable"))
                flick = child;
        }
        ASSERT_TRUE(flick);
        // The furthest scroll position is the content's height less the view's: 1500 in a view of
        // 704 gives 796. Content that fits would give a negative number, so it stays at 0.
        flick->setProperty("contentY", qMax(0.0, flick->property("contentHeight").toDouble() - flick->height()));
        const QImage shot = shoot(name + "-scrolled");
        const QRect inWindow(QPoint(0, 0), size);
        // The picture holds only what lies inside the window, so a card partly outside it would
        // make the pixel counts below meaningless.
        ASSERT_TRUE(inWindow.contains(rectOf("usageApps"))) << "the apps card in view at " << size.width();
        const QStringList apps = textsUnder("usageApps");
        // Categories come from the entries, also for apps not in front since the start.
        const int writer = int(apps.indexOf("LibreOffice Writer"));
        // A missing name gives -1, and the next line would then quietly read the first text in the
        // list, so the test stops here. Past the end, value() returns an empty string.
        ASSERT_GE(writer, 0) << size.width();
        EXPECT_EQ(apps.value(writer + 1), "Productivity") << size.width();
        const int discord = int(apps.indexOf("Discord"));
        ASSERT_GE(discord, 0);
        EXPECT_EQ(apps.value(discord + 1), "Social Media") << size.width();
        // Every app's icon comes through the icon provider; installed ones from their entry.
        int fromEntries = 0;
        for (QQuickItem *image : imagesUnder(named("usageApps"))) {
            const QString source = image->property("source").toUrl().toString();
            EXPECT_TRUE(source.startsWith("image://appicon/")) << qPrintable(source);
            // Image.status is 1 for ready; 2 means still loading and 3 an error, so a broken icon
            // fails even when its address is right.
            EXPECT_EQ(image->property("status").toInt(), 1) << "ready: " << qPrintable(source);
            if (source.startsWith("image://appicon/entry/")) {
                ++fromEntries;
                const QRect r = image->mapRectToScene(QRectF(0, 0, image->width(), image->height())).toRect();
                EXPECT_GT(inkedPixels(shot, r), 150) << qPrintable(source); // of 196 points sampled
            }
        }
        // Four apps have an installed entry; Firefox, the fifth, must not be counted here.
        EXPECT_EQ(fromEntries, 4) << size.width();
        for (const char *part : {"usageApps", "usageWebsites"})
            EXPECT_GT(inkedPixels(shot, rectOf(part)), 1500) << part << " at " << size.width();
        SCOPED_TRACE((name + "-scrolled").toStdString());
        checkScreen({"APPS", "WEBSITES", "LibreOffice Writer", "Productivity", "Discord", "instagram.com"});
    }
}

// A week of a few minutes a day: the daily chart's axis steps by 0.05 hours, and every grid line
// reads its own label (never "0.1" twice).
TEST_F(UsageAnalyticsScreens, DailyAxisLabelsReadApart)
{
    // 540 s is 0.15 hours and yesterday's 360 s is 0.1. With one decimal, the grid line at 0.05
    // would read "0.1", the same as the line above it.
    ScreenUsageTracker::DayUsage today;
    today.apps["code"] = {"Visual Studio Code", 540};
    today.categories["development"] = 540;
    today.hourly[9] = 540;
    // The copy still holds 540 s under app, category and hour, so all three are lowered to 360.
    ScreenUsageTracker::DayUsage yesterday = today;
    yesterday.apps["code"].seconds = 360;
    yesterday.categories["development"] = 360;
    yesterday.hourly[9] = 360;
    tracker->setDays({{tracker->dayKey(clock.now()), today}, {tracker->dayKey(clock.now().addDays(-1)), yesterday}});
    load(QSize(1200, 1500));
    QObject *page = named("usageAnalyticsView")->property("viewModel").value<QObject *>();
    ASSERT_TRUE(page);
    page->setProperty("range", QStringLiteral("Last 7 Days"));
    shootWhenShown("analytics-week-few-minutes");
    QStringList labels;
    // Accepts bare numbers such as "0" or "0.05" and passes over texts with letters or units. An
    // item without a text property yields an empty string, which doesn't match either.
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    QList<QQuickItem *> queue{named("usageChart")};
    while (!queue.isEmpty()) {
        QQuickItem *item = queue.takeFirst();
        queue += item->childItems();
        const QString text = item->property("text").toString();
        if (item->inherits("QQuickText") && item->isVisible() && number.match(text).hasMatch())
            labels << text;
    }
    // An empty list has no duplicates and would pass the next check, so at least three labels are
    // required first.
    EXPECT_GE(labels.size(), 3) << labels.join(' ').toStdString();
    // A set drops repeats: "0", "0.1", "0.1" would give 2 against 3.
    EXPECT_EQ(QSet<QString>(labels.cbegin(), labels.cend()).size(), labels.size()) << labels.join(' ').toStdString();
    checkScreen({"DAILY SCREEN TIME (HOURS)", "0.05", "0.15"});
}
