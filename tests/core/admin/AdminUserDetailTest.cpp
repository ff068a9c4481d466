#include "AdminFixture.h"
#include "admin/AdminManager.h"
#include "admin/AdminUserDetail.h"

#include <QJsonArray>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// The account service and the overview function, each answering when the test says.
struct Backend
{
    struct Ban
    {
        QString id;
        bool banned;
        std::function<void(std::optional<QString>)> done;
    };
    QList<Ban> bans;
    QList<std::function<void(int, QJsonObject)>> overviews;
    AdminManager admin{[this](bool, std::function<void(int, QJsonObject)> done) { overviews.append(std::move(done)); }};
    AdminUserDetail detail{[this](const QString &id, bool banned, std::function<void(std::optional<QString>)> done) {
                               bans.append({id, banned, std::move(done)});
                           },
                           &admin};
};

AdminData::User account(const char *id, bool banned = false)
{
    AdminData::User u;
    u.id = QString::fromLatin1(id);
    u.banned = banned;
    return u;
}

} // namespace

TEST(AdminUserDetail, BanAsksFirstThenWaitsForTheSilentRefresh)
{
    Backend b;
    b.detail.show(account("u1"));
    EXPECT_EQ(b.detail.buttonLabel(), QStringLiteral("Ban account"));

    b.detail.pressButton();
    EXPECT_TRUE(b.detail.isConfirming());
    b.detail.dismissConfirmation();
    EXPECT_TRUE(b.bans.isEmpty()); // dismissed: nothing sent
    EXPECT_FALSE(b.detail.isWorking());

    b.detail.pressButton();
    b.detail.confirmBan();
    ASSERT_EQ(b.bans.size(), 1);
    EXPECT_EQ(b.bans[0].id, QStringLiteral("u1"));
    EXPECT_TRUE(b.bans[0].banned);
    EXPECT_EQ(b.detail.buttonLabel(), QStringLiteral("Saving\u2026"));

    b.bans[0].done(std::nullopt);
    ASSERT_EQ(b.overviews.size(), 1); // the silent refresh
    EXPECT_FALSE(b.admin.isLoading());
    EXPECT_TRUE(b.detail.isWorking()); // until the refresh ends
    b.overviews.takeFirst()(200, QJsonObject{{"users", QJsonArray{}}});
    EXPECT_FALSE(b.detail.isWorking());
    EXPECT_EQ(b.detail.banError(), std::nullopt);
}

TEST(AdminUserDetail, UnbanAtOnceAndFailuresShowTheirText)
{
    Backend b;
    b.detail.show(account("u2", true));
    EXPECT_EQ(b.detail.buttonLabel(), QStringLiteral("Unban account"));
    b.detail.pressButton();
    EXPECT_FALSE(b.detail.isConfirming());
    ASSERT_EQ(b.bans.size(), 1);
    EXPECT_FALSE(b.bans[0].banned);
    b.detail.pressButton(); // disabled while working
    EXPECT_EQ(b.bans.size(), 1);

    b.bans[0].done(QStringLiteral("This account isn't an admin."));
    EXPECT_TRUE(b.overviews.isEmpty()); // no refresh after a failure
    EXPECT_FALSE(b.detail.isWorking());
    EXPECT_EQ(b.detail.banError(), QStringLiteral("This account isn't an admin."));

    b.detail.pressButton(); // a retry clears the error as it starts
    EXPECT_EQ(b.detail.banError(), std::nullopt);
    EXPECT_TRUE(b.detail.isWorking());
}

TEST(AdminUserDetail, RepliesForAClosedPanelAreDropped)
{
    Backend b;
    b.detail.show(account("u3", true));
    b.detail.pressButton();
    b.detail.close();
    b.bans[0].done(QStringLiteral("Couldn't reach the server. Try again."));
    EXPECT_EQ(b.detail.banError(), std::nullopt);
    EXPECT_FALSE(b.detail.isWorking());

    // Another account shown meanwhile: the first one's success refreshes the data, not this panel.
    b.detail.show(account("u4", true));
    b.detail.pressButton();
    b.detail.show(account("u5"));
    b.bans[1].done(std::nullopt);
    EXPECT_EQ(b.overviews.size(), 1);
    EXPECT_FALSE(b.detail.isWorking());
    EXPECT_EQ(b.detail.buttonLabel(), QStringLiteral("Ban account"));

    // A success while another fetch runs: the refresh is skipped and the panel is free at once.
    b.detail.pressButton();
    b.detail.confirmBan();
    b.bans[2].done(std::nullopt);
    EXPECT_EQ(b.overviews.size(), 1);
    EXPECT_FALSE(b.detail.isWorking());
}

TEST(AdminUserDetail, FactRowsAndStrip)
{
    AdminFixture f;
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    AdminData::User admin = account("abcdefghijk");
    admin.isAdmin = true;
    admin.provider = QStringLiteral("google");
    EXPECT_EQ(AdminUserDetail::kind(admin), QStringLiteral("Admin account"));
    QList<AdminUserDetail::Row> rows = AdminUserDetail::rows(admin, 42, f.clock.now());
    ASSERT_EQ(rows.size(), 8); // no status row for an administrator
    QStringList values;
    for (const AdminUserDetail::Row &r : rows)
        values.append(r.label + u'=' + r.value);
    EXPECT_EQ(values,
              (QStringList{QStringLiteral("Joined=\u2013"), "Last signed in=never", "Days used=0", QStringLiteral("Build=\u2013"),
                           QStringLiteral("Signed-in computers=0 now \u00B7 0 total"), "Email confirmed=Yes", "Two-factor=Off",
                           QStringLiteral("Account ID=abcdefgh\u2026")}));

    AdminData::User u = account("short", true);
    u.provider = QStringLiteral("sso provider");
    u.usage = AdminData::Usage{};
    u.usage->build = QStringLiteral("42");
    u.usage->mfa = true;
    u.usage->activeDates = {f.local(2026, 4, 1), f.local(2026, 3, 3), f.local(2026, 3, 2)};
    EXPECT_EQ(AdminUserDetail::kind(u), QStringLiteral("Sso Provider account"));
    rows = AdminUserDetail::rows(u, 42, f.clock.now());
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(rows[3].value, QStringLiteral("42 (live)"));
    EXPECT_EQ(rows[3].tone, AdminUserDetail::Tone::Teal);
    EXPECT_EQ(AdminUserDetail::rows(u, 41, f.clock.now())[3].value, QStringLiteral("42"));
    EXPECT_EQ(rows[6].tone, AdminUserDetail::Tone::Green);
    EXPECT_EQ(rows[7].value, QStringLiteral("short\u2026"));
    EXPECT_EQ(rows[8].value, QStringLiteral("Banned"));
    EXPECT_EQ(rows[8].tone, AdminUserDetail::Tone::Red);
    QLocale::setDefault(before);

    // Thirty local days ending today, across the spring change; 2 March is 30 days back: outside.
    const QList<std::pair<QDateTime, bool>> strip = AdminUserDetail::strip(u, f.clock.now(), f.zone);
    ASSERT_EQ(strip.size(), 30);
    EXPECT_EQ(strip.first().first, f.local(2026, 3, 3));
    EXPECT_EQ(strip.last().first, f.local(2026, 4, 1));
    EXPECT_TRUE(strip.first().second && strip.last().second);
    EXPECT_EQ(std::count_if(strip.cbegin(), strip.cend(), [](const auto &day) { return day.second; }), 2);
}
