#include "AdminFixture.h"
#include "admin/AdminConsoleModel.h"
#include "admin/AdminManager.h"
#include "admin/AdminSnapshot.h"
#include "foundation/Preferences.h"
#include "foundation/WebScheduler.h"

#include <QJsonArray>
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
    AdminConsoleModel console{{&admin, &snapshot, &prefs, &time}};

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
    for (const auto &[stored, range] : QList<QPair<qint64, AdminRange>>{
             {7, AdminRange::Week}, {90, AdminRange::Quarter}, {45, AdminRange::Month}, {0, AdminRange::Month}}) {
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
