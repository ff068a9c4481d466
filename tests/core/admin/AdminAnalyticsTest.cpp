#include "AdminFixture.h"
#include "admin/AdminAnalytics.h"

#include <QJsonArray>
#include <gtest/gtest.h>

TEST(AdminAnalytics, FourFiguresAgainstTheWindowBefore)
{
    AdminFixture f;
    QJsonArray daily;
    for (int i = 0; i < 10; ++i) {
        daily.append(QJsonObject{{"day", QDate(2026, 3, 23).addDays(i).toString(Qt::ISODate)},
                                 {"signups", 1}, {"signIns", i}, {"refreshes", 100}});
    }
    const AdminData d = f.data(QJsonObject{{"analytics", QJsonObject{{"daily", daily}}}});
    const QList<AdminOverview::Kpi> k = AdminAnalytics::overviewKpis(d, AdminRange::Week);
    ASSERT_EQ(k.size(), 4);
    QStringList shown;
    for (const AdminOverview::Kpi &kpi : k)
        shown.append(kpi.label + u'=' + kpi.value + u'/' + kpi.note + u'/' + kpi.delta.value_or(QString()));
    // The window before holds only three rows: its sums are short, the change says so.
    EXPECT_EQ(shown, (QStringList{"Active people=0/vs 0 the period before/no change",
                                  QStringLiteral("New sign-ups=7/vs 3 the period before/\u25B2 133%"),
                                  QStringLiteral("Sign-ins=42/vs 3 the period before/\u25B2 1300%"),
                                  QStringLiteral("App activity=700/vs 300 the period before/\u25B2 133%")}));
    EXPECT_EQ(k[2].spark, (QList<qint64>{3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(AdminAnalytics::chartSubtitle(AdminRange::Month), QStringLiteral("Last 30 Days"));
}
