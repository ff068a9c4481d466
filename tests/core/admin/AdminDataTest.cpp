/*
 * Checks how AdminData turns a backend reply into typed fields: which defaults stand in for absent
 * or mistyped values, which rows are dropped, and how users, usage, admins and events are joined
 * by id. Most tests parse a JSON text through AdminFixture, which supplies the clock and zone, and
 * then read the fields of the result. The last test builds AdminData directly, because there the
 * clock and the console's zone change from case to case. What counts as today depends on both, and
 * it decides which daily rows survive.
 */
#include "AdminFixture.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(AdminData, AnEmptyReplyGivesTheDefaults)
{
    AdminFixture f;
    const AdminData d = f.data(QJsonObject());
    EXPECT_TRUE(d.users.isEmpty() && d.feedback.isEmpty() && d.daily.isEmpty() && d.events.isEmpty());
    // Absent values stay unset instead of becoming 0 or empty text, so a caller can tell "not
    // sent" from a real zero. The flags fall back to false.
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
    // Tolerance differs by field. "+7" and "3" are read as numbers for the profiles and the
    // unconfirmed count, while "450" for the size and "120" for the server's ms are refused. A
    // value of 1e30 fits no 64-bit integer and leaves its field unset.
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
    // A fractional duration is cut, not rounded: 120.9 gives 120.
    EXPECT_EQ(d.databaseMs, 120);
    EXPECT_EQ(d.database.sizeMB, 0.0);
    EXPECT_EQ(d.database.profiles, 7);
    EXPECT_EQ(d.unconfirmed, 3);
    QList<std::optional<qint64>> ratings;
    for (const AdminData::Feedback &fb : d.feedback)
        ratings.append(fb.rating);
    // A rating must be a whole JSON number: 4.0 passes, but 4.5 is not cut to 4 and the text "4"
    // is refused. The entry itself stays in the list without a rating, so all five are there.
    EXPECT_EQ(ratings, (QList<std::optional<qint64>>{std::nullopt, 4, std::nullopt, std::nullopt, std::nullopt}));

    // Each string is spliced into the JSON as it stands, so the first is the text "0" with its
    // quotes and the others are bare tokens. Zero and negative builds count as no build at all.
    for (const char *build : {R"("0")", "0", "-5", "null"}) {
        const QByteArray json = QByteArray(R"({"liveVersion":{"build":)") + build + "}}";
        EXPECT_EQ(f.data(json.constData()).liveBuild, std::nullopt) << build;
    }
    // Unlike a rating, a build may come as text, and a fraction is cut off.
    EXPECT_EQ(f.data(R"({"liveVersion":{"build":"412"}})").liveBuild, 412);
    EXPECT_EQ(f.data(R"({"liveVersion":{"build":412.9}})").liveBuild, 412);
}

TEST(AdminData, UsersJoinUsageAndAdminsById)
{
    AdminFixture f;
    // Each list holds a trap for the join: a user without an id, a second user with the id "a",
    // two usage rows for "a", a usage row without an id, and an admin named twice.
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
    // A repeated id does not merge or drop users; all three rows remain, in reply order.
    ASSERT_EQ(d.users.size(), 3);
    const AdminData::User &a = d.users[0], &noId = d.users[1];
    EXPECT_EQ(a.provider, QStringLiteral("google"));
    ASSERT_TRUE(a.usage);
    EXPECT_EQ(a.usage->activeDays, 9); // the later row wins
    // Here stray elements are dropped one by one: 7 and null go, the two dates stay. They come out
    // in ascending order although the reply has 3 March first.
    EXPECT_EQ(a.usage->activeDates, (QList<QDateTime>{f.local(2026, 3, 1), f.local(2026, 3, 3)}));
    EXPECT_TRUE(a.isAdmin);
    EXPECT_EQ(d.security.adminIDs, QStringList{QStringLiteral("a")});

    // An account sent without an id gets one in the form of an upper-case UUID, so it can still be
    // told apart in a list.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")).match(noId.id).hasMatch())
        << noId.id.toStdString();
    // The usage row without an id must not attach itself to the user without an id.
    EXPECT_FALSE(noId.usage || noId.isAdmin);
    EXPECT_EQ(noId.provider, QStringLiteral("email"));
    EXPECT_FALSE(noId.confirmed);
    EXPECT_TRUE(noId.banned);

    // Ids count dropped entries; an unknown account has no address; a shared id takes the first's.
    ASSERT_EQ(d.events.size(), 2);
    // The id is the event's place in the reply. Entry 0 is dropped because "Signup" is not matched
    // regardless of case, and entry 2 because it has no time, which leaves 1 and 3.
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
    // For these lists one wrong element discards the whole list, not just that element. The tables
    // in the same object are read on their own, so the bad lists beside them do no harm.
    const AdminData d = f.data(R"({"users": [{"id": "a"}, null], "security": {"admins": ["a", 3],
                                   "tables": [{"table": "notes"}], "exposedFunctions": ["f", null]}})");
    EXPECT_TRUE(d.users.isEmpty());
    EXPECT_TRUE(d.security.adminIDs.isEmpty());
    EXPECT_TRUE(d.security.exposedFunctions.isEmpty());
    ASSERT_EQ(d.security.tables.size(), 1);
    // A table that does not say whether it has row security is reported as not having it.
    EXPECT_FALSE(d.security.tables[0].rls);
}

TEST(AdminData, DailyRowsAfterTodayAndBuildsSentAsNumbersAreDropped)
{
    AdminFixture f;
    // The fixture's today is 1 April 2026, so the row for 2 April goes, as does the one without a
    // day. Of the two builds only the one sent as text is kept, hence 5 users and not 9.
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

// The backend names the zone it cut the reply's days in; the console's today is that zone's, so
// the last row is today's whatever zone the console runs in. A reply that names none (an older
// backend) or a zone no one knows leaves the console's own.
TEST(AdminData, TheZoneTheReplyNamesDecidesWhichDayIsToday)
{
    struct Case
    {
        const char *name;
        const char *console;   // this computer's zone
        QDateTime now;
        QJsonValue named;      // "analytics" → "timeZone"; undefined: not sent
        const char *zoneUsed;
        const char *lastDay;   // the last row kept
    };
    // 20:30 on 10 March in Los Angeles is 03:30 on the 11th in UTC; 01:30 on 11 March in
    // Auckland is 12:30 on the 10th in UTC.
    const QDateTime laEvening = QDateTime(QDate(2026, 3, 11), QTime(3, 30), Qt::UTC);
    const QDateTime aucklandNight = QDateTime(QDate(2026, 3, 10), QTime(12, 30), Qt::UTC);
    // The second case tells the two zones apart: at that moment it is still 10 March on the
    // console but already the 11th in UTC, so following the console would drop the row for the
    // 11th.
    const QList<Case> cases{
        {"cut in the console's zone", "America/Los_Angeles", laEvening, "America/Los_Angeles", "America/Los_Angeles",
         "2026-03-10"},
        {"cut in UTC, named", "America/Los_Angeles", laEvening, "UTC", "UTC", "2026-03-11"},
        {"cut ahead of UTC", "Pacific/Auckland", aucklandNight, "Pacific/Auckland", "Pacific/Auckland", "2026-03-11"},
        {"an older backend names none", "America/Los_Angeles", laEvening, QJsonValue(QJsonValue::Undefined),
         "America/Los_Angeles", "2026-03-10"},
        {"a path, not a zone", "America/Los_Angeles", laEvening, "../../../etc/passwd", "America/Los_Angeles", "2026-03-10"},
        {"an unknown zone", "America/Los_Angeles", laEvening, "Mars/Olympus_Mons", "America/Los_Angeles", "2026-03-10"},
        {"not text", "America/Los_Angeles", laEvening, 42, "America/Los_Angeles", "2026-03-10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // AdminData receives the clock by pointer, so the clock is declared first and outlives it
        // within each round.
        ManualClock clock(c.now);
        QJsonArray daily;
        // Each row's count is its day of the month, so the figure for today names the row it came
        // from: 10 or 11.
        for (const char *day : {"2026-03-09", "2026-03-10", "2026-03-11"})
            daily.append(QJsonObject{{"day", day}, {"activeUsers", QDate::fromString(QLatin1String(day), Qt::ISODate).day()}});
        QJsonObject analytics{
            {"daily", daily},
            {"perUser", QJsonArray{QJsonObject{{"id", "u1"}, {"activeDates", QJsonArray{c.lastDay}}}}},
        };
        // Leaving the key out stands for a backend that sends no zone, which differs from sending
        // a wrong value such as 42.
        if (!c.named.isUndefined())
            analytics.insert("timeZone", c.named);
        const AdminData d(QJsonObject{{"users", QJsonArray{QJsonObject{{"id", "u1"}}}}, {"analytics", analytics}},
                          {&clock, QTimeZone(c.console), QString()});
        EXPECT_EQ(d.zone().id(), QByteArray(c.zoneUsed));
        ASSERT_FALSE(d.daily.isEmpty());
        const QDate last = QDate::fromString(QLatin1String(c.lastDay), Qt::ISODate);
        // Days are compared as moments, so the midnight has to be the one in the zone used. The
        // same date in the console's zone would be another moment.
        EXPECT_EQ(d.daily.last().day, last.startOfDay(QTimeZone(c.zoneUsed)));
        EXPECT_EQ(d.activeToday(), last.day()) << "today's row is the last one kept";
        EXPECT_EQ(d.activePeople(1, 0), 1) << "the account used today counts as today's";
    }
}
