#include "AdminFixture.h"
#include "admin/AdminUsage.h"
#include "ai/AITaskFormatter.h"

#include <QJsonArray>
#include <QLocale>
#include <gtest/gtest.h>

TEST(AdminUsage, MetersTurnAmberAboveFourFifths)
{
    AdminFixture f;
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const struct
    {
        double sizeMB;
        qint64 monthly;
        const char *dbAmount;
        bool dbWarning;
        const char *peopleAmount;
        bool peopleWarning;
    } cases[] = {
        {400.0, 40000, "400.0 of 500 MB", false, "40000 of 50.000", false},
        {400.1, 40001, "400.1 of 500 MB", true, "40001 of 50.000", true},
        {650.0, 0, "650.0 of 500 MB", true, "0 of 50.000", false},
    };
    for (const auto &c : cases) {
        const AdminData d = f.data(QJsonObject{
            {"analytics", QJsonObject{{"monthlyActive", c.monthly}, {"database", QJsonObject{{"sizeMB", c.sizeMB}}}}}});
        const QList<AdminUsage::Meter> m = AdminUsage::meters(d);
        ASSERT_EQ(m.size(), 2);
        EXPECT_EQ(m[0].amount, QString::fromLatin1(c.dbAmount));
        EXPECT_EQ(m[0].warning, c.dbWarning) << c.sizeMB;
        EXPECT_LE(m[0].fraction, 1.0);
        EXPECT_EQ(m[1].amount, QString::fromLatin1(c.peopleAmount));
        EXPECT_EQ(m[1].warning, c.peopleWarning) << c.monthly;
    }
    QLocale::setDefault(before);
    EXPECT_DOUBLE_EQ(AdminUsage::fillWidth(0, 300), 6);
    EXPECT_DOUBLE_EQ(AdminUsage::fillWidth(1, 300), 300);
}

TEST(AdminUsage, FiguresFollowTheWindowOnly)
{
    AdminFixture f;
    QJsonArray daily;
    for (int i = 0; i < 30; ++i)
        daily.append(QJsonObject{{"day", QDate(2026, 3, 3).addDays(i).toString(Qt::ISODate)}, {"signIns", 1}, {"refreshes", 10}});
    const AdminData d = f.data(QJsonObject{
        {"analytics", QJsonObject{{"daily", daily}, {"monthlyActive", 1234}, {"database", QJsonObject{{"sizeMB", 650}}}}}});
    QStringList week, month;
    for (const AdminUsage::Figure &fig : AdminUsage::figures(d, AdminRange::Week))
        week.append(fig.value + u'/' + fig.note);
    for (const AdminUsage::Figure &fig : AdminUsage::figures(d, AdminRange::Month))
        month.append(fig.value + u'/' + fig.note);
    EXPECT_EQ(week,
              (QStringList{"650.0 MB/of 500 MB free", "1234/of 50,000 free sign-ins", "7/last 7 days",
                           "70/session refreshes, last 7 days"}));
    EXPECT_EQ(month.mid(2), (QStringList{"30/last 30 days", "300/session refreshes, last 30 days"}));
    for (const AdminUsage::Row &row : AdminUsage::rowsStored(f.data(QJsonObject())))
        EXPECT_EQ(row.value, QStringLiteral("0")) << row.label.toStdString();
}

TEST(AdminUsage, TheAINoteNamesEveryProviderAKeyCanBeFor)
{
    using Provider = AITaskFormatter::Provider;
    for (Provider p : {Provider::Claude, Provider::OpenAI, Provider::Gemini})
        EXPECT_TRUE(AdminUsage::aiNote().contains(AITaskFormatter::providerName(p))) << AITaskFormatter::providerName(p).toStdString();
}
