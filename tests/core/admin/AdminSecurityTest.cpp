#include "AdminFixture.h"
#include "admin/AdminSecurity.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

QJsonObject withSessions(const QList<std::pair<QString, qint64>> &accounts)
{
    QJsonArray users, perUser;
    for (const auto &[id, n] : accounts) {
        users.append(QJsonObject{{"id", id}, {"email", id + "@x"}, {"lastSignInAt", "2026-03-31T10:00:00Z"}});
        perUser.append(QJsonObject{{"id", id}, {"liveSessions", n}});
    }
    return QJsonObject{{"users", users}, {"analytics", QJsonObject{{"perUser", perUser}}}};
}

} // namespace

TEST(AdminSecurity, ChecksAndFigures)
{
    AdminFixture f;
    QJsonObject r = withSessions({{"five", 5}});
    r.insert("security",
             QJsonObject{{"tables",
                          QJsonArray{QJsonObject{{"table", "a"}, {"rls", false}}, QJsonObject{{"table", "b"}, {"rls", true}},
                                     QJsonObject{{"table", "c"}}}},
                         {"admins", QJsonArray{"five", "x"}}});
    const QList<AdminSecurity::Check> c = AdminSecurity::checks(f.data(r));
    ASSERT_EQ(c.size(), 4);
    EXPECT_FALSE(c[0].ok);
    EXPECT_EQ(c[0].detail, QStringLiteral("Off for a, c"));
    EXPECT_TRUE(c[1].ok && c[2].ok && c[3].ok);
    EXPECT_EQ(c[3].detail, QStringLiteral("Largest is 5"));
    const QList<AdminSecurity::Figure> fig = AdminSecurity::figures(f.data(r));
    EXPECT_EQ(fig[0].value, QStringLiteral("3 of 4"));
    EXPECT_FALSE(fig[0].good);
    EXPECT_EQ(fig[3].value, QStringLiteral("2"));

    const QList<AdminSecurity::Check> six = AdminSecurity::checks(f.data(withSessions({{"six", 6}})));
    EXPECT_FALSE(six[3].ok);
    EXPECT_EQ(six[3].detail, QStringLiteral("1 account(s) over 5"));

    // Nothing in the reply: every check passes, the shares are of no accounts.
    const AdminData empty = f.data(QJsonObject{{"analytics", QJsonObject{{"twoFactorUsers", 3}}}});
    const QList<AdminSecurity::Check> calm = AdminSecurity::checks(empty);
    EXPECT_EQ(calm[0].detail, QStringLiteral("0 tables, all protected"));
    EXPECT_EQ(calm[3].detail, QStringLiteral("Largest is 0"));
    const QList<AdminSecurity::Figure> none = AdminSecurity::figures(empty);
    EXPECT_EQ(none[0].value, QStringLiteral("4 of 4"));
    EXPECT_TRUE(none[0].good);
    EXPECT_EQ(none[1].note, QStringLiteral("0% of accounts"));
}

TEST(AdminSecurity, MostSignedInAndAccountsToLookAt)
{
    AdminFixture f;
    QList<std::pair<QString, qint64>> accounts;
    for (int i = 0; i < 10; ++i)
        accounts.append({QStringLiteral("u%1").arg(i), i < 2 ? 0 : (i % 3) + 1});
    accounts.append({QStringLiteral("many"), 7});
    const QList<AdminSecurity::SessionRow> rows = AdminSecurity::mostSignedIn(f.data(withSessions(accounts)));
    QStringList shown;
    for (const AdminSecurity::SessionRow &row : rows)
        shown.append(row.user.id + u'=' + QString::number(row.sessions) + (row.tooMany ? QStringLiteral("!") : QString()));
    // u2..u9 hold 3,1,2,3,1,2,3,1: the cut after eight keeps the earlier of equal counts.
    EXPECT_EQ(shown, (QStringList{"many=7!", "u2=3", "u5=3", "u8=3", "u4=2", "u7=2", "u3=1", "u6=1"}));

    const AdminData d = f.data(
        QJsonObject{{"users",
                     QJsonArray{QJsonObject{{"id", "both"}, {"email", "b@x"}, {"confirmed", false}},
                                QJsonObject{{"id", "fine"}, {"lastSignInAt", "2026-03-31T10:00:00Z"}, {"banned", true}},
                                QJsonObject{{"id", "never"}},
                                QJsonObject{{"id", "unconf"}, {"confirmed", false}, {"lastSignInAt", "2026-03-31T10:00:00Z"}}}}});
    QStringList look;
    for (const AdminSecurity::LookAtRow &row : AdminSecurity::accountsToLookAt(d))
        look.append(row.user.id + u':' + row.reasons);
    EXPECT_EQ(look,
              (QStringList{QStringLiteral("both:unconfirmed \u00B7 never signed in"), "never:never signed in",
                           "unconf:unconfirmed"}));
    EXPECT_TRUE(AdminSecurity::mostSignedIn(d).isEmpty());
}
