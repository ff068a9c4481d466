#include "AdminFixture.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(AdminData, AnEmptyReplyGivesTheDefaults)
{
    AdminFixture f;
    const AdminData d = f.data(QJsonObject());
    EXPECT_TRUE(d.users.isEmpty() && d.feedback.isEmpty() && d.daily.isEmpty() && d.events.isEmpty());
    EXPECT_FALSE(d.liveVersion || d.liveBuild || d.liveNotes || d.generatedAt);
    EXPECT_FALSE(d.maintenanceMode);
    EXPECT_FALSE(d.updateServer.reachable);
    EXPECT_FALSE(d.updateServer.ms || d.updateServer.status || d.databaseMs);
    EXPECT_FALSE(d.databaseOK);
    EXPECT_EQ(d.unconfirmed, 0);

    // With analytics and no Boolean "ok", the probe is taken as good.
    EXPECT_TRUE(f.data(R"({"analytics":{"weeklyActive":3},"database":{"ok":"yes"}})").databaseOK);
    EXPECT_FALSE(f.data(R"({"analytics":{"weeklyActive":3},"database":{"ok":false}})").databaseOK);
}

TEST(AdminData, MistypedValuesTakeTheirDefaults)
{
    AdminFixture f;
    const AdminData d = f.data(R"({
        "liveVersion": {"version": "2.0", "build": 1e30, "maintenanceMode": "yes"},
        "updateServer": {"reachable": true, "ms": "120", "status": 1e30},
        "database": {"ms": 120.9},
        "analytics": {"database": {"sizeMB": "450", "profiles": "+7"}, "unconfirmed": "3"},
        "feedback": [{"rating": 1e30}, {"rating": 4.0}, {"rating": 4.5}, {"rating": "4"}, {"rating": null}]
    })");
    EXPECT_EQ(d.liveVersion, QStringLiteral("2.0"));
    EXPECT_EQ(d.liveBuild, std::nullopt);
    EXPECT_FALSE(d.maintenanceMode);
    EXPECT_EQ(d.updateServer.ms, std::nullopt);
    EXPECT_EQ(d.updateServer.status, std::nullopt);
    EXPECT_EQ(d.databaseMs, 120);
    EXPECT_EQ(d.database.sizeMB, 0.0);
    EXPECT_EQ(d.database.profiles, 7);
    EXPECT_EQ(d.unconfirmed, 3);
    QList<std::optional<qint64>> ratings;
    for (const AdminData::Feedback &fb : d.feedback)
        ratings.append(fb.rating);
    EXPECT_EQ(ratings, (QList<std::optional<qint64>>{std::nullopt, 4, std::nullopt, std::nullopt, std::nullopt}));

    for (const char *build : {R"("0")", "0", "-5", "null"}) {
        const QByteArray json = QByteArray(R"({"liveVersion":{"build":)") + build + "}}";
        EXPECT_EQ(f.data(json.constData()).liveBuild, std::nullopt) << build;
    }
    EXPECT_EQ(f.data(R"({"liveVersion":{"build":"412"}})").liveBuild, 412);
    EXPECT_EQ(f.data(R"({"liveVersion":{"build":412.9}})").liveBuild, 412);
}

TEST(AdminData, UsersJoinUsageAndAdminsById)
{
    AdminFixture f;
    const AdminData d = f.data(R"({
        "users": [
            {"id": "a", "email": "a@x", "provider": "google", "createdAt": "2026-03-01T10:00:00Z"},
            {"email": "noid@x", "confirmed": false, "banned": true},
            {"id": "a", "email": "second-a@x"}
        ],
        "analytics": {
            "perUser": [{"id": "a", "activeDays": 1}, {"id": "a", "activeDays": 9,
                        "activeDates": ["2026-03-03", 7, null, "2026-03-01"]}, {"activeDays": 4}],
            "events": [
                {"at": "2026-03-30T10:00:00Z", "kind": "Signup", "userId": "a"},
                {"at": "2026-03-30T10:00:00Z", "kind": "signin", "userId": "a"},
                {"kind": "signup"},
                {"at": "2026-03-30T11:00:00Z", "kind": "mfa", "userId": "ghost", "detail": "on"}
            ]
        },
        "security": {"admins": ["a", "a"]}
    })");
    ASSERT_EQ(d.users.size(), 3);
    const AdminData::User &a = d.users[0], &noId = d.users[1];
    EXPECT_EQ(a.provider, QStringLiteral("google"));
    ASSERT_TRUE(a.usage);
    EXPECT_EQ(a.usage->activeDays, 9); // the later row wins
    EXPECT_EQ(a.usage->activeDates, (QList<QDateTime>{f.local(2026, 3, 1), f.local(2026, 3, 3)}));
    EXPECT_TRUE(a.isAdmin);
    EXPECT_EQ(d.security.adminIDs, QStringList{QStringLiteral("a")});

    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")).match(noId.id).hasMatch())
        << noId.id.toStdString();
    EXPECT_FALSE(noId.usage || noId.isAdmin);
    EXPECT_EQ(noId.provider, QStringLiteral("email"));
    EXPECT_FALSE(noId.confirmed);
    EXPECT_TRUE(noId.banned);

    // Ids count dropped entries; an unknown account has no address; a shared id takes the first's.
    ASSERT_EQ(d.events.size(), 2);
    EXPECT_EQ(d.events[0].id, 1);
    EXPECT_EQ(d.events[0].email, QStringLiteral("a@x"));
    EXPECT_EQ(d.events[1].id, 3);
    EXPECT_EQ(d.events[1].kind, AdminData::Event::Kind::Mfa);
    EXPECT_EQ(d.events[1].email, std::nullopt);
    EXPECT_EQ(d.events[1].detail, QStringLiteral("on"));
}

TEST(AdminData, AListWithOneStrayElementCountsAsMissing)
{
    AdminFixture f;
    const AdminData d = f.data(R"({"users": [{"id": "a"}, null], "security": {"admins": ["a", 3],
                                   "tables": [{"table": "notes"}], "exposedFunctions": ["f", null]}})");
    EXPECT_TRUE(d.users.isEmpty());
    EXPECT_TRUE(d.security.adminIDs.isEmpty());
    EXPECT_TRUE(d.security.exposedFunctions.isEmpty());
    ASSERT_EQ(d.security.tables.size(), 1);
    EXPECT_FALSE(d.security.tables[0].rls);
}

TEST(AdminData, DailyRowsAfterTodayAndBuildsSentAsNumbersAreDropped)
{
    AdminFixture f;
    const AdminData d = f.data(R"({"analytics": {
        "daily": [{"day": "2026-03-31", "activeUsers": 2}, {"day": "2026-04-01", "activeUsers": 3},
                  {"day": "2026-04-02", "activeUsers": 4}, {"activeUsers": 5}],
        "builds": [{"build": "412", "users": 5}, {"build": 412, "users": 9}]
    }})");
    ASSERT_EQ(d.daily.size(), 2);
    EXPECT_EQ(d.daily.last().day, f.local(2026, 4, 1));
    EXPECT_EQ(d.daily.last().active, 3);
    ASSERT_EQ(d.builds.size(), 1);
    EXPECT_EQ(d.builds[0].users, 5);
}
