/*
 * Feeds hand-written JSON replies through the fixture into an AdminData and compares the figures,
 * lines and texts that AdminOverview derives from it. One full reply, overviewReply, serves both
 * the figures test and the health and routes test, so its dates and counts are tied to many
 * expected strings at once. An empty reply shows what the same functions say when nothing came
 * back. The last test overfills the lists, to tell the capped lists from the counts shown beside
 * them.
 */
#include "AdminFixture.h"
#include "admin/AdminOverview.h"

#include <QJsonArray>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Fourteen daily rows ending today, three accounts (one Google), two of them active this week.
QJsonObject overviewReply()
{
    QJsonArray daily;
    for (int i = 0; i < 14; ++i) {
        // Day 0 is 2026-03-19 and day 13 is 2026-04-01, so the split at i = 7 gives the earlier
        // week 7 × 8 = 56 sign-ups and the later one 7 × 9 = 63.
        daily.append(QJsonObject{{"day", QDate(2026, 3, 19).addDays(i).toString(Qt::ISODate)},
                                 {"activeUsers", i < 7 ? 1 : 2},
                                 {"signups", i < 7 ? 8 : 9}});
    }
    return QJsonObject{
        {"users",
         QJsonArray{QJsonObject{{"id", "a"}, {"provider", "google"}, {"lastSignInAt", "2026-03-31T10:00:00Z"}},
                    QJsonObject{{"id", "b"}}, QJsonObject{{"id", "c"}, {"lastSignInAt", "2026-03-30T10:00:00Z"}}}},
        {"liveVersion", QJsonObject{{"version", "2.1"}, {"build", 412}}},
        {"updateServer", QJsonObject{{"reachable", true}, {"ms", 84}}},
        {"database", QJsonObject{{"ok", true}, {"ms", 12}}},
        {"analytics",
         QJsonObject{{"daily", daily},
                     {"weeklyActive", 1},
                     {"monthlyActive", 8},
                     {"returningUsers", 2},
                     {"twoFactorUsers", 1},
                     {"database", QJsonObject{{"sizeMB", 12.25}}},
                     {"builds", QJsonArray{QJsonObject{{"build", "412"}, {"users", 2}}, QJsonObject{{"build", "411"}, {"users", 1}}}},
                     {"signInMethods",
                      QJsonArray{QJsonObject{{"provider", "email"}, {"accounts", 2}, {"lastUsed", "2026-04-01T05:00:00Z"}}}},
                     {"perUser",
                      QJsonArray{QJsonObject{{"id", "a"}, {"activeDates", QJsonArray{"2026-04-01"}}},
                                 QJsonObject{{"id", "c"}, {"activeDates", QJsonArray{"2026-03-31", "2026-03-20"}}}}}}},
        {"security",
         QJsonObject{
             {"tables",
              QJsonArray{QJsonObject{{"table", "profiles"}, {"rls", true}}, QJsonObject{{"table", "notes"}, {"rls", true}}}}}},
    };
}

} // namespace

TEST(AdminOverview, SixFiguresForTheWindow)
{
    AdminFixture f;
    const QList<AdminOverview::Kpi> k = AdminOverview::kpis(f.data(overviewReply()), AdminRange::Week);
    ASSERT_EQ(k.size(), 6);
    // Compared by position, so the order of kpis() is tested too. "b" and "c" carry no provider
    // and count as email. The weekly and monthly actives are shown as sent, and 1 / 8 = 12.5%
    // reads as 13%.
    const QStringList expected[] = {
        {"Accounts", "3", "1 Google \u00B7 2 email"},
        {"Active today", "2", "of 3 accounts"},
        {"Active, last 7 days", "2", "vs the period before"},
        {"New sign-ups", "63", "last 7 days"},
        {"Weekly / monthly active", "1 / 8", "13% come back weekly"},
        {"Update server", "Up", "84 ms \u00B7 2.1"},
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ((QStringList{k[i].label, k[i].value, k[i].note}), expected[i]) << i;
    // In perUser, "a" and "c" have a day in this week and only "c" has one, 2026-03-20, in the
    // week before. Going from 1 to 2 is a rise of 100%.
    EXPECT_EQ(k[2].delta, QStringLiteral("\u25B2 100%")); // 1 person active the week before
    // One point for each day of the window, here the later week's activeUsers; the seven days
    // before it are left out.
    EXPECT_EQ(k[2].spark, (QList<qint64>(7, 2)));
    // The rise is 7 / 56 = 12.5%, again shown as 13%.
    EXPECT_EQ(k[3].delta, QStringLiteral("\u25B2 13%")); // 56 -> 63
    EXPECT_EQ(k[3].trend, AdminFormat::Trend::Up);
    // For these three figures delta is unset, which is not the same as the "no change" text that
    // an empty reply gives the active figure below.
    EXPECT_FALSE(k[0].delta || k[4].delta || k[5].delta);
    EXPECT_EQ(k[5].tint, AdminOverview::Tint::Green);

    // With nothing in the reply the figures keep their places, a share of zero monthly actives
    // reads 0%, and a missing updateServer counts as down rather than unknown.
    const QList<AdminOverview::Kpi> empty = AdminOverview::kpis(f.data(QJsonObject()), AdminRange::Quarter);
    EXPECT_EQ(empty[2].label, QStringLiteral("Active, last 90 days"));
    EXPECT_EQ(empty[2].delta, QStringLiteral("no change"));
    EXPECT_EQ(empty[4].note, QStringLiteral("0% come back weekly"));
    EXPECT_EQ(empty[5].value, QStringLiteral("Down"));
    EXPECT_EQ(empty[5].note, QStringLiteral("no answer"));
    EXPECT_EQ(empty[5].tint, AdminOverview::Tint::Red);
    EXPECT_EQ(AdminOverview::chartSubtitle(AdminRange::Quarter),
              QStringLiteral("Last 90 Days, with the 90 days before dashed for comparison"));
}

TEST(AdminOverview, HealthLinesAttentionAndRoutes)
{
    AdminFixture f;
    // A default-constructed QLocale copies the current default. That default is process-wide, so
    // it is kept here to be put back once the texts are checked.
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const AdminData d = f.data(overviewReply());
    const QList<AdminOverview::HealthLine> lines = AdminOverview::health(d);
    ASSERT_EQ(lines.size(), 4);
    // signInMethods has one entry, email with 2 accounts, and it fills the second line. The first
    // line's method has no entry, which makes it neutral, not bad.
    EXPECT_EQ(lines[0].status, AdminOverview::Status::Neutral);
    EXPECT_EQ(lines[0].detail, QStringLiteral("not used yet"));
    EXPECT_EQ(lines[1].status, AdminOverview::Status::Good);
    // The age is taken from the fixture's fixed clock, so a lastUsed of 05:00Z stays three hours
    // old on each run.
    EXPECT_EQ(lines[1].detail, QStringLiteral("2 \u00B7 used 3 hours ago"));
    EXPECT_EQ(lines[2].detail, QStringLiteral("84 ms"));
    EXPECT_EQ(lines[3].detail, QStringLiteral("12 ms \u00B7 12.2 MB")); // as "%.1f" writes it: a tie to the even digit
    const QList<AdminOverview::HealthLine> down = AdminOverview::health(f.data(QJsonObject()));
    EXPECT_EQ(down[2].detail, QStringLiteral("down"));
    EXPECT_EQ(down[3].status, AdminOverview::Status::Bad);
    EXPECT_EQ(down[3].detail, QStringLiteral("\u2013"));
    QLocale::setDefault(before);

    // "b" never signed in (info) and one account is on an old build (info).
    EXPECT_EQ(AdminOverview::attentionSubtitle(d), QStringLiteral("1 item(s), most serious first"));
    QStringList routes;
    for (const AdminOverview::Route &r : AdminOverview::routes(d))
        routes.append(AdminPages::title(r.page) + QStringLiteral(": ") + r.text);
    // returningUsers is 2 of 3 accounts, 66.7%, shown as 67%. The builds rows add up to 2 + 1 = 3
    // people, and the 2 on "412" match the live build even though that one is sent as a number and
    // not as text.
    EXPECT_EQ(routes,
              (QStringList{"Analytics: 67% of accounts came back on a second day", "Users: 3 accounts \u00B7 1 never signed in",
                           "System Health: 2 of 3 people on the live build",
                           "Security: 1 with two-factor \u00B7 2/2 tables protected"}));
}

TEST(AdminOverview, ListsStopAtSix)
{
    AdminFixture f;
    QJsonArray events, tables;
    for (int i = 0; i < 9; ++i) {
        events.append(QJsonObject{{"at", "2026-03-31T10:00:00Z"}, {"kind", "signin"}});
        tables.append(QJsonObject{{"table", QStringLiteral("t%1").arg(i)}});
    }
    // The nine tables without an rls field raise one alert between them, and updateServer raises
    // one by being absent. The exposed function, maintenance mode, the low rating, the unconfirmed
    // count and the account that never signed in bring the total to seven.
    QJsonObject r{{"analytics", QJsonObject{{"events", events}, {"unconfirmed", 2}}},
                  {"security", QJsonObject{{"tables", tables}, {"exposedFunctions", QJsonArray{"f"}}}},
                  {"liveVersion", QJsonObject{{"maintenanceMode", true}}},
                  {"users", QJsonArray{QJsonObject{{"id", "n"}}}},
                  {"feedback", QJsonArray{QJsonObject{{"rating", 1}, {"createdAt", f.iso(f.at(60))}}}}};
    const AdminData d = f.data(r);
    EXPECT_EQ(AdminOverview::recentActivity(d).size(), 6);
    EXPECT_EQ(d.alerts().size(), 7); // update, rls, fn, maint, ratings, unconfirmed, never
    EXPECT_EQ(AdminOverview::attention(d).size(), 6);
    // The subtitle counts the alerts before the cut, so it says 7 above a list of six.
    EXPECT_EQ(AdminOverview::attentionSubtitle(d), QStringLiteral("7 item(s), most serious first"));
    // updateServer has to be present and reachable here, since its absence alone raises an alert.
    EXPECT_EQ(AdminOverview::attentionSubtitle(f.data(
                  QJsonObject{{"updateServer", QJsonObject{{"reachable", true}}}, {"database", QJsonObject{{"ok", true}}}})),
              QStringLiteral("Nothing right now"));
}
