#include "AdminFixture.h"
#include "admin/AdminConsoleModel.h"
#include "admin/AdminManager.h"
#include "admin/AdminSnapshot.h"
#include "admin/AdminTone.h"
#include "foundation/Preferences.h"
#include "foundation/WebScheduler.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The console over a backend whose answers the test releases, on stepped time.
struct Console
{
    AdminFixture f;
    QList<bool> sent; // checkOnly per request
    QList<std::function<void(int, QJsonObject)>> waiting;
    AdminManager admin{[this](bool checkOnly, std::function<void(int, QJsonObject)> done) {
        sent.append(checkOnly);
        waiting.append(std::move(done));
    }};
    AdminSnapshot snapshot{&admin, &f.clock, QStringLiteral("sarvel.test"), f.zone};
    Preferences prefs{QString()};
    ManualWebScheduler time;
    AdminConsoleModel console{{.admin = &admin, .snapshot = &snapshot, .prefs = &prefs, .scheduler = &time, .leave = {}}};

    void answer(const QJsonObject &body = {{"users", QJsonArray{}}}) { waiting.takeFirst()(200, body); }
};

} // namespace

TEST(AdminConsoleModel, LiveRefreshOneSecondAfterTheLastEndsWhileShownAndActive)
{
    Console c;
    c.console.setApplicationActive(true);
    c.time.advance(5);
    EXPECT_TRUE(c.sent.isEmpty()); // not shown: nothing at all

    c.console.setShown(true);
    ASSERT_EQ(c.sent.size(), 1); // no reply held: one load at once
    EXPECT_TRUE(c.admin.isLoading());
    c.time.advance(3); // the load is slow: no second request meanwhile
    EXPECT_EQ(c.sent.size(), 1);
    c.answer();
    c.time.advance(0.5);
    EXPECT_EQ(c.sent.size(), 1);
    c.time.advance(0.5);
    ASSERT_EQ(c.sent.size(), 2);
    EXPECT_FALSE(c.admin.isLoading()); // silent

    // The period is a second after the refresh ends, never two at once.
    c.time.advance(10);
    EXPECT_EQ(c.sent.size(), 2);
    c.answer();
    c.time.advance(1);
    EXPECT_EQ(c.sent.size(), 3);
    c.answer();

    // In the background the rhythm goes on and nothing is sent.
    c.console.setApplicationActive(false);
    c.time.advance(5);
    EXPECT_EQ(c.sent.size(), 3);
    c.console.setApplicationActive(true);
    c.time.advance(1);
    EXPECT_EQ(c.sent.size(), 4);

    // Closed while a refresh runs: its end arms nothing.
    c.console.setShown(false);
    c.answer();
    c.time.advance(10);
    EXPECT_EQ(c.sent.size(), 4);
    EXPECT_EQ(c.time.pendingCount(), 0);
}

TEST(AdminConsoleModel, TheSwitchStopsAndRestartsTheLoop)
{
    Console c;
    c.console.setApplicationActive(true);
    c.console.setShown(true);
    c.answer();
    c.console.setAutoRefresh(false);
    c.time.advance(10);
    EXPECT_EQ(c.sent.size(), 1);

    c.console.setAutoRefresh(true);
    EXPECT_TRUE(c.prefs.boolValue(QStringLiteral("admin.autoRefresh"), false));
    c.time.advance(0.5);
    EXPECT_EQ(c.sent.size(), 1);
    c.time.advance(0.5); // the first silent refresh a second after switching on
    EXPECT_EQ(c.sent.size(), 2);

    // Opening again with a reply held: no load, the page back at Overview.
    c.answer();
    c.console.setPage(AdminPage::Users);
    c.console.setShown(false);
    c.console.setShown(true);
    EXPECT_EQ(c.sent.size(), 2);
    EXPECT_EQ(c.console.page(), AdminPage::Overview);
}

TEST(AdminConsoleModel, RangeIsStoredAsDaysWithoutAnAccountSuffix)
{
    Console c;
    EXPECT_EQ(c.console.range(), AdminRange::Month);
    for (const auto &[stored, range] : QList<QPair<qint64, AdminRange>>{{7, AdminRange::Week},
                                                                        {90, AdminRange::Quarter},
                                                                        {45, AdminRange::Month},
                                                                        {0, AdminRange::Month}}) {
        c.prefs.setValue(QStringLiteral("admin.range"), stored);
        EXPECT_EQ(c.console.range(), range) << stored;
    }
    c.console.setRange(AdminRange::Quarter);
    EXPECT_EQ(c.prefs.intValue(QStringLiteral("admin.range")), 90);
    EXPECT_TRUE(c.console.autoRefresh()); // on when never set
}

TEST(AdminConsoleModel, Badges)
{
    using Badge = AdminConsoleModel::Badge;
    Console c;
    EXPECT_EQ(c.console.badge(AdminPage::Overview), std::nullopt); // no reply yet
    EXPECT_EQ(c.console.badge(AdminPage::Users), std::nullopt);

    c.admin.refresh(true);
    c.answer({{"users", QJsonArray{}}});
    // The empty reply raises the two critical probe alerts.
    EXPECT_EQ(c.console.badge(AdminPage::Overview), (Badge{2, Badge::Tone::Critical}));
    EXPECT_EQ(c.console.badge(AdminPage::Users), (Badge{0, Badge::Tone::Muted}));
    EXPECT_EQ(c.console.badge(AdminPage::Health), std::nullopt);

    c.admin.refresh(true);
    c.answer({{"updateServer", QJsonObject{{"reachable", true}}},
              {"database", QJsonObject{{"ok", true}}},
              {"liveVersion", QJsonObject{{"maintenanceMode", true}}},
              {"users", QJsonArray{QJsonObject{{"id", "a"}}}}}); // a warning and an info
    EXPECT_EQ(c.console.badge(AdminPage::Overview), (Badge{1, Badge::Tone::Warning}));
    EXPECT_EQ(c.console.badge(AdminPage::Users), (Badge{1, Badge::Tone::Muted}));
}

TEST(AdminConsoleModel, TheViewsFaceReadsAndWritesThroughTheRules)
{
    Console c;
    int left = 0;
    AdminConsoleModel console{{&c.admin, &c.snapshot, &c.prefs, &c.time, [&left] { ++left; }}};

    // Pages by their exact titles only.
    console.setPageKey(QStringLiteral("System Health"));
    EXPECT_EQ(console.page(), AdminPage::Health);
    EXPECT_EQ(console.property("title").toString(), QStringLiteral("System Health"));
    console.setPageKey(QStringLiteral("system health"));
    console.setPageKey(QStringLiteral("Nowhere"));
    EXPECT_EQ(console.page(), AdminPage::Health);
    console.setPageKey(QStringLiteral("Admin Settings"));
    EXPECT_EQ(console.property("subtitle").toString(), AdminPages::subtitle(AdminPage::Settings));

    // A stored 45 reads as 30 and stays stored until a range is picked; only 7, 30 and 90 are written.
    c.prefs.setValue(QStringLiteral("admin.range"), 45);
    EXPECT_EQ(console.rangeDays(), 30);
    console.setRangeDays(45);
    console.setRangeDays(0);
    EXPECT_EQ(c.prefs.intValue(QStringLiteral("admin.range")), 45);
    console.setRangeDays(7);
    EXPECT_EQ(c.prefs.intValue(QStringLiteral("admin.range")), 7);
    EXPECT_EQ(console.rangeLabels(), (QStringList{"7d", "30d", "90d"}));

    console.leave();
    EXPECT_EQ(left, 1);
}

// The range picker's segment for what is stored: a count that names no window shows the month,
// as the charts read it, and picking a segment stores that segment's window.
TEST(AdminConsoleModel, ThePickerShowsTheWindowTheChartsRead)
{
    struct Case
    {
        QVariant stored;
        int index;
    };
    for (const Case &c : {Case{QVariant(), 1}, Case{7, 0}, Case{30, 1}, Case{90, 2}, Case{45, 1}, Case{0, 1}, Case{-7, 1}}) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        Console f;
        if (c.stored.isValid())
            f.prefs.setValue(QStringLiteral("admin.range"), c.stored);
        EXPECT_EQ(f.console.rangeIndex(), c.index);
        EXPECT_EQ(f.console.rangeLabels().at(f.console.rangeIndex()), QString::number(f.console.rangeDays()) + u'd');
    }

    Console f;
    QSignalSpy changed(&f.console, &AdminConsoleModel::rangeChanged);
    f.console.setProperty("rangeIndex", 2);
    EXPECT_EQ(f.prefs.intValue(QStringLiteral("admin.range")), 90);
    EXPECT_EQ(f.console.rangeIndex(), 2);
    EXPECT_EQ(changed.count(), 1);
    // A place past the segments changes nothing.
    for (const int index : {-1, 3})
        f.console.setRangeIndex(index);
    EXPECT_EQ(f.prefs.intValue(QStringLiteral("admin.range")), 90);
    EXPECT_EQ(changed.count(), 1);
}

TEST(AdminConsoleModel, LoadingErrorAndUpdatedTexts)
{
    Console c;
    c.console.setProperty("autoRefresh", false);
    EXPECT_FALSE(c.console.hasReply());
    EXPECT_EQ(c.console.refreshLabel(), QStringLiteral("Refresh"));
    EXPECT_EQ(c.console.loadingText(), QStringLiteral("Nothing loaded yet. Press Refresh."));

    c.console.refresh(); // the button: shows its loader
    EXPECT_TRUE(c.console.isLoading());
    EXPECT_EQ(c.console.refreshLabel(), QStringLiteral("Loading…"));
    EXPECT_EQ(c.console.loadingText(), QStringLiteral("Loading the overview…"));
    c.waiting.takeFirst()(500, {});
    EXPECT_FALSE(c.console.isLoading());
    EXPECT_FALSE(c.console.hasReply());
    EXPECT_EQ(c.console.errorText(), AdminManager::loadFailedText());
    EXPECT_EQ(c.console.loadingText(), QStringLiteral("Nothing loaded yet. Press Refresh."));

    // A reply without its time shows no "Updated" text; one with it, the time of day.
    c.console.refresh();
    c.answer({{"users", QJsonArray{}}});
    EXPECT_TRUE(c.console.hasReply());
    EXPECT_TRUE(c.console.errorText().isEmpty());
    EXPECT_EQ(c.console.updatedText(), QString());
    c.console.refresh();
    c.answer({{"users", QJsonArray{}}, {"generatedAt", "2026-04-01T08:30:00Z"}});
    EXPECT_TRUE(c.console.updatedText().startsWith(QStringLiteral("Updated ")));
    EXPECT_GT(c.console.updatedText().size(), 8);

    // The sidebar's badges by page title.
    const QVariantMap badges = c.console.badgeMap();
    EXPECT_EQ(badges.keys(), (QStringList{"Overview", "Users"}));
    EXPECT_EQ(badges.value("Users").toMap().value("text").toString(), QStringLiteral("0"));
    EXPECT_EQ(badges.value("Users").toMap().value("tone").toInt(), int(AdminTone::Tone::Muted));
    EXPECT_EQ(badges.value("Overview").toMap().value("tone").toInt(), int(AdminTone::Tone::Red));
}
