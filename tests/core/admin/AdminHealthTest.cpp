/*
 * Checks how the health page turns one admin reply into headline figures, build bars, the list of
 * outdated users and the live-version rows. Each test builds a snapshot from JSON and passes it to
 * the AdminHealth functions, which take what they need from it. One reply is well filled; the
 * other leaves out most sections to pin down the fallbacks.
 */
#include "AdminFixture.h"
#include "admin/AdminHealth.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

QStringList texts(const QList<AdminHealth::Figure> &figures)
{
    QStringList out;
    for (const AdminHealth::Figure &f : figures)
        out.append(f.label + u'=' + f.value + u'/' + f.note);
    return out;
}

} // namespace

TEST(AdminHealth, FiguresBarsAndLists)
{
    AdminFixture f;
    // The live build is a number here while the usage rows hold texts. Of 5 + 2 + 1 = 8 users, the
    // 5 on "412" count as live; "0412" adds its 2 to the total alone. User "o" on 411 is the one
    // not updated.
    const AdminData d = f.data(QJsonObject{
        {"updateServer", QJsonObject{{"reachable", false}, {"ms", 3000}}},
        {"database", QJsonObject{{"ok", true}, {"ms", 9}}},
        {"liveVersion", QJsonObject{{"version", "2.1"}, {"build", 412}, {"maintenanceMode", true}}},
        {"users", QJsonArray{QJsonObject{{"id", "o"}, {"email", "old@x"}}, QJsonObject{{"id", "n"}, {"email", "new@x"}}}},
        {"analytics",
         QJsonObject{{"builds",
                      QJsonArray{QJsonObject{{"build", "412"}, {"users", 5}}, QJsonObject{{"build", "0412"}, {"users", 2}},
                                 QJsonObject{{"build", "411"}, {"users", 1}}}},
                     {"perUser",
                      QJsonArray{QJsonObject{{"id", "o"}, {"build", "411"}}, QJsonObject{{"id", "n"}, {"build", "412"}}}}}},
    });
    EXPECT_EQ(texts(AdminHealth::figures(d)),
              (QStringList{"Update server=Down/3000 ms", "Database=Up/query took 9 ms", "Live version=2.1/build 412",
                           "On the live build=5 of 8/1 not updated"}));
    EXPECT_EQ(AdminHealth::figures(d)[0].tint, AdminHealth::Tint::Red);

    const QList<AdminHealth::BuildBar> bars = AdminHealth::buildBars(d);
    ASSERT_EQ(bars.size(), 3);
    EXPECT_EQ(bars[0].category, QStringLiteral("Build 412"));
    EXPECT_TRUE(bars[0].live);
    EXPECT_FALSE(bars[1].live); // "0412" is another text
    EXPECT_DOUBLE_EQ(AdminHealth::chartHeight(2), 120);
    EXPECT_DOUBLE_EQ(AdminHealth::chartHeight(5), 170);

    // The outdated user comes from the perUser rows, joined to the account list by id, and not
    // from the build totals.
    ASSERT_EQ(AdminHealth::notUpdated(d).size(), 1);
    EXPECT_EQ(AdminHealth::notUpdated(d)[0].value, QStringLiteral("build 411"));
    EXPECT_EQ(AdminHealth::whatsLive(d).last().value, QStringLiteral("On"));
}

TEST(AdminHealth, AnEmptyReply)
{
    AdminFixture f;
    // Not quite empty: a build row without a live version shows that its 3 users still form the
    // total while none count as live, and a failed database without a time gets an empty note.
    const AdminData d = f.data(
        QJsonObject{{"analytics", QJsonObject{{"builds", QJsonArray{QJsonObject{{"build", "7"}, {"users", 3}}}}}},
                    {"database", QJsonObject{{"ok", false}}}});
    EXPECT_EQ(texts(AdminHealth::figures(d)),
              (QStringList{"Update server=Down/no answer", "Database=Error/", QStringLiteral("Live version=\u2013/"),
                           "On the live build=0 of 3/0 not updated"}));
    EXPECT_FALSE(AdminHealth::buildBars(d)[0].live);
    // The first three rows fall back to a dash, but a missing maintenance flag reads as Off.
    QStringList live;
    for (const AdminHealth::Row &r : AdminHealth::whatsLive(d))
        live.append(r.value);
    EXPECT_EQ(live, (QStringList{QStringLiteral("\u2013"), QStringLiteral("\u2013"), QStringLiteral("\u2013"), "Off"}));
}
