/*
 * Checks the calculations behind the analytics tabs without any model or view: overview figures
 * against the window before, engagement figures and ranking, retention figures and cohort cells.
 * The fixture turns small JSON replies into data for the functions under test. The resulting
 * figures are joined into strings, so one list comparison covers values and notes at once.
 */
#include "AdminFixture.h"
#include "admin/AdminAnalytics.h"

#include <QJsonArray>
#include <QLocale>
#include <gtest/gtest.h>

TEST(AdminAnalytics, FourFiguresAgainstTheWindowBefore)
{
    AdminFixture f;
    QJsonArray daily;
    // Ten days from 23 March end on 1 April. The last seven, i = 3 to 9, are the current week and
    // the first three fall in the week before, so sign-ins are 42 against 3, a rise of 1300%. The
    // rows have no activeUsers, which reads as 0.
    for (int i = 0; i < 10; ++i) {
        daily.append(QJsonObject{{"day", QDate(2026, 3, 23).addDays(i).toString(Qt::ISODate)},
                                 {"signups", 1},
                                 {"signIns", i},
                                 {"refreshes", 100}});
    }
    const AdminData d = f.data(QJsonObject{{"analytics", QJsonObject{{"daily", daily}}}});
    const QList<AdminOverview::Kpi> k = AdminAnalytics::overviewKpis(d, AdminRange::Week);
    ASSERT_EQ(k.size(), 4);
    QStringList shown;
    for (const AdminOverview::Kpi &kpi : k)
        shown.append(kpi.label + u'=' + kpi.value + u'/' + kpi.note + u'/' + kpi.delta.value_or(QString()));
    // The window before holds only three rows: its sums are short, the change says so.
    EXPECT_EQ(shown,
              (QStringList{"Active people=0/vs 0 the period before/no change",
                           QStringLiteral("New sign-ups=7/vs 3 the period before/\u25B2 133%"),
                           QStringLiteral("Sign-ins=42/vs 3 the period before/\u25B2 1300%"),
                           QStringLiteral("App activity=700/vs 300 the period before/\u25B2 133%")}));
    // The spark shows the current week only, without the three earlier rows.
    EXPECT_EQ(k[2].spark, (QList<qint64>{3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(AdminAnalytics::chartSubtitle(AdminRange::Month), QStringLiteral("Last 30 Days"));
}

TEST(AdminAnalytics, EngagementFiguresAndRanking)
{
    AdminFixture f;
    const QLocale before;
    // German writes 0,0 with a comma; the expected 0.0 shows that the figure doesn't follow the
    // default locale.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const AdminData empty = f.data(QJsonObject());
    QStringList shown;
    for (const AdminOverview::Kpi &k : AdminAnalytics::engagementKpis(empty, AdminRange::Quarter))
        shown.append(k.label + u'=' + k.value + u'/' + k.note);
    EXPECT_EQ(shown,
              (QStringList{"Average active per day=0.0/last 90 days",
                           QStringLiteral("Weekly \u00F7 monthly=0%/of this month's people used it this week"),
                           "Came back=0/used it on 2 or more days", "One day only=0/tried it once"}));
    QLocale::setDefault(before);
    EXPECT_TRUE(AdminAnalytics::mostActive(empty, 200).isEmpty());

    const AdminData d = f.data(
        QJsonObject{{"users", QJsonArray{QJsonObject{{"id", "a"}}, QJsonObject{{"id", "b"}}, QJsonObject{{"id", "c"}}}},
                    {"analytics",
                     QJsonObject{
                         {"perUser",
                          QJsonArray{QJsonObject{{"id", "a"}, {"activeDays", 1}}, QJsonObject{{"id", "b"}, {"activeDays", 40}},
                                     QJsonObject{{"id", "c"}, {"activeDays", 20}}}}}}});
    const QList<AdminAnalytics::RankedRow> rows = AdminAnalytics::mostActive(d, 200);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].daysText, QStringLiteral("40 days"));
    EXPECT_DOUBLE_EQ(rows[0].barWidth, 200);
    // Bars scale by the highest count: 20 of 40 days is half of 200, and 1 of 40 is 5.
    EXPECT_DOUBLE_EQ(rows[1].barWidth, 100);
    EXPECT_DOUBLE_EQ(rows[2].barWidth, 5);
    EXPECT_EQ(AdminAnalytics::mostActive(d, 100)[2].barWidth, 4); // never thinner than 4
    EXPECT_TRUE(AdminAnalytics::isGreyBucket(QStringLiteral("Never used")));
    EXPECT_FALSE(AdminAnalytics::isGreyBucket(QStringLiteral("Today")));
}

TEST(AdminAnalytics, RetentionFiguresAndCohortCells)
{
    AdminFixture f;
    QStringList shown;
    for (const AdminOverview::Kpi &k : AdminAnalytics::retentionKpis(f.data(QJsonObject())))
        shown.append(k.value + u'/' + k.note);
    EXPECT_EQ(shown, (QStringList{"0%/0 of 0 accounts", "0%/0 accounts", "0/made an account only"}));

    QJsonArray users;
    for (int i = 0; i < 8; ++i)
        users.append(QJsonObject{{"id", QString::number(i)}});
    // The list is reused, so the figures of the empty reply have to go first.
    shown.clear();
    for (const AdminOverview::Kpi &k : AdminAnalytics::retentionKpis(
             f.data(QJsonObject{{"users", users}, {"analytics", QJsonObject{{"returningUsers", 1}, {"oneDayUsers", 9}}}})))
        shown.append(k.value + u'/' + k.note);
    // 1 of 8 is 12.5% and 9 of 8 is 112.5%; both round up, and the second isn't capped at 100%.
    // The last figure stays at 0 though 1 and 9 add up to more than the 8 accounts.
    EXPECT_EQ(shown, (QStringList{"13%/1 of 8 accounts", "113%/9 accounts", "0/made an account only"}));

    const struct
    {
        // An empty cohort is blank even when a share is given. A filled cohort without a share
        // shows a dash, which keeps it apart from a known share of 0%. Opacity is 0.08 + 0.6 *
        // share: 0.125 gives 0.155 and 1 gives 0.68.
        std::optional<double> share;
        bool empty;
        const char *text;
        double opacity;
    } cells[] = {
        {std::nullopt, true, "", 0}, {0.5, true, "", 0},           {std::nullopt, false, "\u2013", 0.08},
        {0.0, false, "0%", 0.08},    {0.125, false, "13%", 0.155}, {1.0 / 3.0, false, "33%", 0.28},
        {1.0, false, "100%", 0.68},
    };
    for (const auto &c : cells) {
        const AdminAnalytics::CohortCell cell = AdminAnalytics::cohortCell(c.share, c.empty);
        EXPECT_EQ(cell.text, QString::fromUtf8(c.text));
        EXPECT_NEAR(cell.opacity, c.opacity, 1e-9);
    }
}
