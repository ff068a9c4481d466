/*
 * Checks the numbers AdminData derives from a reply: row windows, active people, account growth,
 * ratings, builds, groups and weekly cohorts. Small builders put together the JSON for users and
 * their usage, the fixture parses it with a fixed clock and zone, and helpers reduce the results
 * to lists of ids or counts. The cases sit on the edges of each range, and several use the 23-hour
 * Sunday to tell calendar days from fixed seconds.
 */
#include "AdminFixture.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// Daily rows, oldest first, ending on `last`; the row's active count is its number from 1.
QJsonObject dailyRows(const QDate &last, int count)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        // With a count of 10 the offsets run from -9 to 0, so the final row falls on the given
        // last day.
        rows.append(QJsonObject{{QStringLiteral("day"), last.addDays(i - count + 1).toString(Qt::ISODate)},
                                {QStringLiteral("activeUsers"), i + 1},
                                {QStringLiteral("signups"), 1},
                                {QStringLiteral("signIns"), 10},
                                {QStringLiteral("refreshes"), 100}});
    }
    return QJsonObject{{QStringLiteral("analytics"), QJsonObject{{QStringLiteral("daily"), rows}}}};
}

QList<qint64> actives(const QList<AdminData::Day> &rows)
{
    QList<qint64> out;
    for (const AdminData::Day &d : rows)
        out.append(d.active);
    return out;
}

// A date left out is not written to the JSON at all, which makes the account undated or never
// signed in.
QJsonObject user(const QString &id, const std::optional<QDateTime> &created = std::nullopt,
                 const std::optional<QDateTime> &lastSeen = std::nullopt)
{
    QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("email"), id + QStringLiteral("@x")}};
    if (created)
        o.insert(QStringLiteral("createdAt"), AdminFixture::iso(*created));
    if (lastSeen)
        o.insert(QStringLiteral("lastSignInAt"), AdminFixture::iso(*lastSeen));
    return o;
}

// Takes the fields by value, so adding the id does not touch the caller's object. The id ties the
// usage row to the user with the same one.
QJsonObject usage(const QString &id, QJsonObject fields)
{
    fields.insert(QStringLiteral("id"), id);
    return fields;
}

QJsonObject reply(const QJsonArray &users, const QJsonArray &perUser = {})
{
    return QJsonObject{{QStringLiteral("users"), users},
                       {QStringLiteral("analytics"), QJsonObject{{QStringLiteral("perUser"), perUser}}}};
}

QStringList ids(const QList<AdminData::User> &users)
{
    QStringList out;
    for (const AdminData::User &u : users)
        out.append(u.id);
    return out;
}

QJsonArray dates(std::initializer_list<QDate> days)
{
    QJsonArray out;
    for (const QDate &d : days)
        out.append(d.toString(Qt::ISODate));
    return out;
}

} // namespace

TEST(AdminMetrics, RowWindowsCountBackFromTheLastRow)
{
    AdminFixture f;
    const AdminData ten = f.data(dailyRows(QDate(2026, 4, 1), 10));
    // The second argument counts whole windows back. Ten rows give 7 for window 0, the remaining 3
    // for window 1 and nothing for window 2; a partial window is returned short.
    EXPECT_EQ(actives(ten.days(7, 0)), (QList<qint64>{4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(actives(ten.days(7, 1)), (QList<qint64>{1, 2, 3}));
    EXPECT_TRUE(ten.days(7, 2).isEmpty());
    EXPECT_TRUE(ten.days(0, 0).isEmpty());
    EXPECT_EQ(ten.signups(7, 1), 3);
    EXPECT_EQ(ten.signIns(7, 0), 70);
    EXPECT_EQ(ten.refreshes(7, 2), 0);
    // Rows 4 to 10 sum to 49, and 49 / 7 is 7. A window of zero days gives 0 instead of dividing
    // by zero.
    EXPECT_DOUBLE_EQ(ten.averageDailyActive(7), 7.0);
    EXPECT_DOUBLE_EQ(ten.averageDailyActive(0), 0.0);

    EXPECT_TRUE(f.data(dailyRows(QDate(2026, 4, 1), 7)).days(7, 1).isEmpty());
}

TEST(AdminMetrics, ActivePeopleCountCalendarDaysBackFromToday)
{
    AdminFixture f;
    // The last row is three days old; the row window ends there, the calendar window today.
    QJsonObject r = dailyRows(QDate(2026, 3, 29), 10);
    // QJsonObject hands out values as copies, so the changed analytics object has to be inserted
    // back below to take effect.
    QJsonObject analytics = r.value(QStringLiteral("analytics")).toObject();
    analytics.insert(QStringLiteral("perUser"),
                     QJsonArray{usage(QStringLiteral("today"),
                                      {{QStringLiteral("activeDates"), dates({{2026, 4, 1}, {2026, 3, 31}})}}),
                                usage(QStringLiteral("edge"), {{QStringLiteral("activeDates"), dates({{2026, 3, 26}})}}),
                                usage(QStringLiteral("weekAgo"), {{QStringLiteral("activeDates"), dates({{2026, 3, 25}})}}),
                                usage(QStringLiteral("old"), {{QStringLiteral("activeDates"), dates({{2026, 3, 18}})}})});
    r.insert(QStringLiteral("analytics"), analytics);
    r.insert(QStringLiteral("users"),
             QJsonArray{user(QStringLiteral("today")), user(QStringLiteral("edge")), user(QStringLiteral("weekAgo")),
                        user(QStringLiteral("old"))});
    const AdminData d = f.data(r);
    // This is the active count of the last row, although that row is for 29 March and the clock
    // stands at 1 April.
    EXPECT_EQ(d.activeToday(), 10);
    EXPECT_EQ(d.days(7, 0).last().day, f.local(2026, 3, 29));
    // The current window runs from 26 March to 1 April and the one before it from 19 to 25 March.
    // The user last active on 18 March falls just outside both, and outside the 14-day window too.
    EXPECT_EQ(d.activePeople(7, 0), 2); // today (once, for two dates) and 26 March
    EXPECT_EQ(d.activePeople(7, 1), 1); // 25 March, seven days before today
    EXPECT_EQ(d.activePeople(14, 0), 3);
    EXPECT_EQ(d.activePeople(0, 0), 0);
}

TEST(AdminMetrics, CumulativeAccountsChangeAtLocalMidnight)
{
    AdminFixture f;
    // 29 March 2026 is 23 hours long in Berlin: the next day starts 23 hours after it began.
    QJsonObject r = dailyRows(QDate(2026, 3, 30), 3);
    // If 29 March were taken as 24 hours long it would end at 01:00 on the 30th and swallow the
    // two accounts made at 00:00 and 00:30, giving 4 instead of 2 for that day. The undated
    // account and the one made after the last row are not counted.
    r.insert(QStringLiteral("users"),
             QJsonArray{user(QStringLiteral("lateOn29"), f.local(2026, 3, 29, 23, 59)),
                        user(QStringLiteral("midnight30"), f.local(2026, 3, 30)),
                        user(QStringLiteral("early30"), f.local(2026, 3, 30, 0, 30)),
                        user(QStringLiteral("before"), f.local(2026, 1, 1)),
                        user(QStringLiteral("after"), f.local(2026, 3, 31, 12)), user(QStringLiteral("undated"))});
    const QList<AdminData::DayCount> pairs = f.data(r).cumulativeAccounts(3);
    ASSERT_EQ(pairs.size(), 3);
    EXPECT_EQ(pairs[0].day, f.local(2026, 3, 28));
    EXPECT_EQ(pairs[0].count, 1);
    EXPECT_EQ(pairs[1].count, 2);
    EXPECT_EQ(pairs[2].count, 4);
    EXPECT_TRUE(f.data(QJsonObject()).cumulativeAccounts(7).isEmpty());
}

TEST(AdminMetrics, NewUsersUseFixedSecondsAndKeepTiesInOrder)
{
    AdminFixture f;
    // A week is 604800 seconds here and its far edge is excluded. Seven calendar days back to
    // 10:00 would be 601200 seconds because of the clock change, and would lose "justInside". The
    // two ties keep their order from the reply.
    const AdminData d = f.data(reply({user(QStringLiteral("exactlyAWeek"), f.at(604800)), user(QStringLiteral("tieA"), f.at(3600)),
                                      user(QStringLiteral("justInside"), f.at(604799)), user(QStringLiteral("tieB"), f.at(3600)),
                                      user(QStringLiteral("newest"), f.at(10)), user(QStringLiteral("undated"))}));
    EXPECT_EQ(ids(d.newUsers(7)), (QStringList{"newest", "tieA", "tieB", "justInside"}));

    // The snapshot stays; the figure follows the clock.
    f.clock.advance(2000);
    // The snapshot holds a pointer to the fixture's clock, so advancing it moves "justInside" out
    // of the week without a new reply.
    EXPECT_EQ(ids(d.newUsers(7)), (QStringList{"newest", "tieA", "tieB"}));
}

TEST(AdminMetrics, RatingsAverageAndStars)
{
    AdminFixture f;
    const AdminData d = f.data(R"({"feedback": [{"rating": 5}, {}, {"rating": 2}, {"rating": 0}, {"rating": 7}]})");
    // An entry without a rating is skipped, while 0 is kept as a rating. The average is (5 + 2 + 0
    // + 7) / 4 = 3.5, but 0 and 7 have no star row and appear in none of the counts.
    EXPECT_EQ(d.ratings(), (QList<qint64>{5, 2, 0, 7}));
    ASSERT_TRUE(d.averageRating());
    EXPECT_DOUBLE_EQ(*d.averageRating(), 3.5);
    EXPECT_EQ(d.ratingCounts(), (QList<AdminData::StarCount>{{1, 0}, {2, 1}, {3, 0}, {4, 0}, {5, 1}}));

    const AdminData none = f.data(R"({"feedback": [{"message": "hi"}]})");
    // Without ratings there is no average at all, yet the five star rows remain, each with 0.
    EXPECT_EQ(none.averageRating(), std::nullopt);
    EXPECT_EQ(none.ratingCounts(), (QList<AdminData::StarCount>{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}));

    // Two ratings near the 64-bit limit: an integer sum would wrap to a negative average.
    const AdminData huge = f.data(R"({"feedback": [{"rating": 9223372036854775807}, {"rating": 9223372036854775807}]})");
    ASSERT_TRUE(huge.averageRating());
    // A lower bound is enough, as a double cannot hold these ratings exactly.
    EXPECT_GT(*huge.averageRating(), 9.2e18);
}

TEST(AdminMetrics, BuildsCompareWithTheLiveBuild)
{
    AdminFixture f;
    QJsonArray users, perUser;
    // Old builds are found by number: "+411" and "-3" parse and are below 412, and "0412" equals
    // it. Texts with letters, a space or a decimal point, an empty text, a JSON number and a null
    // are not read as builds, so those users are not listed as old.
    const QList<QPair<QString, QJsonValue>> builds = {
        {"old", "411"},      {"plus", "+411"},   {"negative", "-3"}, {"live", "412"}, {"padded", "0412"}, {"newer", "413"},
        {"letters", "411a"}, {"spaced", " 411"}, {"decimal", "4.1"}, {"empty", ""},   {"number", 411},    {"none", QJsonValue()},
    };
    for (const auto &[id, build] : builds) {
        users.append(user(id));
        perUser.append(usage(id, {{QStringLiteral("build"), build}}));
    }
    QJsonObject r = reply(users, perUser);
    QJsonObject analytics = r.value(QStringLiteral("analytics")).toObject();
    analytics.insert(QStringLiteral("builds"),
                     QJsonArray{QJsonObject{{"build", "412"}, {"users", 5}}, QJsonObject{{"build", "0412"}, {"users", 2}}});
    r.insert(QStringLiteral("analytics"), analytics);
    r.insert(QStringLiteral("liveVersion"), QJsonObject{{"build", 412}});

    const AdminData d = f.data(r);
    // The live count matches by text, so the 2 users on "0412" are left out here although that
    // build is not old either.
    EXPECT_EQ(d.usersOnLiveBuild(), 5);
    EXPECT_EQ(ids(d.usersOnOldBuilds()), (QStringList{"old", "plus", "negative"}));

    // Without a live build there is nothing to compare with, so nobody is on it and nobody is
    // behind it.
    r.remove(QStringLiteral("liveVersion"));
    const AdminData noLive = f.data(r);
    EXPECT_EQ(noLive.usersOnLiveBuild(), 0);
    EXPECT_TRUE(noLive.usersOnOldBuilds().isEmpty());
}

TEST(AdminMetrics, AccountListsAndGroups)
{
    AdminFixture f;
    const AdminData d = f.data(
        reply({user("five", std::nullopt, f.at(86400)), user("six", std::nullopt, f.at(86401)),
               user("a", std::nullopt, f.at(604800)), user("b", std::nullopt, f.at(2592000)),
               user("c", std::nullopt, f.at(2592001)), user("future", std::nullopt, f.at(-60)), user("never"), user("minus")},
              {usage("five", {{"liveSessions", 5}, {"activeDays", 4}}), usage("six", {{"liveSessions", 6}, {"activeDays", 10}}),
               usage("a", {{"activeDays", 1}}), usage("b", {{"activeDays", 4}}), usage("c", {{"activeDays", 0}}),
               usage("minus", {{"activeDays", -2}})}));

    // Five live sessions are still accepted; six are too many.
    EXPECT_EQ(ids(d.manySessionUsers()), QStringList{"six"});
    // Users with 0 or negative active days are dropped. "five" and "b" tie at 4 days and keep the
    // order of the reply.
    EXPECT_EQ(ids(d.mostActive(8)), (QStringList{"six", "five", "b", "a"}));
    EXPECT_EQ(ids(d.mostActive(2)), (QStringList{"six", "five"}));
    // The far edges are included here, unlike in newUsers: 86400 seconds is still today, 604800
    // still this week and 2592000 still this month. A sign-in slightly in the future counts as
    // today.
    EXPECT_EQ(d.recency(),
              (QList<AdminData::Bucket>{{"Today", 2}, {"This week", 2}, {"This month", 1}, {"Longer ago", 1}, {"Never", 2}}));
    // "future", "never" and "c" never used it; the negative count is in no bucket.
    EXPECT_EQ(d.activeDayGroups(),
              (QList<AdminData::Bucket>{{"Never used", 3},
                                        {"1 day", 1},
                                        {QStringLiteral("2\u20134 days"), 2},
                                        {QStringLiteral("5\u20139 days"), 0},
                                        {"10+ days", 1}}));
    // This goes by the missing sign-in date, so "minus" counts here and "future" does not,
    // whatever their active days say.
    EXPECT_EQ(d.neverSignedIn(), 2);
}

TEST(AdminMetrics, WeeklyCohortsOnAWednesday)
{
    AdminFixture f; // Wednesday 1 April 2026, 10:00; the clocks went forward on Sunday 29 March
    const AdminData d = f.data(reply({user("sunday", f.local(2026, 3, 29, 23, 59)), user("mondayStart", f.local(2026, 3, 23, 9)),
                                      user("monday", f.local(2026, 3, 30)), user("mondayLate", f.local(2026, 3, 30, 0, 30)),
                                      user("threeWeeks", f.local(2026, 3, 10, 12)), user("oldest", f.local(2026, 2, 12))},
                                     {usage("sunday", {{"activeDates", dates({{2026, 3, 29}, {2026, 3, 31}})}}),
                                      usage("monday", {{"activeDates", dates({{2026, 4, 1}})}}),
                                      usage("threeWeeks", {{"activeDates", dates({{2026, 3, 16}})}}),
                                      usage("oldest", {{"activeDates", dates({{2026, 2, 9}, {2026, 3, 9}})}})}));

    // Asks for eight weekly cohorts with four follow-up weeks. Each row has five cells, as the
    // joining week itself comes first.
    const QList<AdminData::Cohort> cohorts = d.cohorts(8, 4);
    ASSERT_EQ(cohorts.size(), 8);
    const QList<QDate> mondays = {{2026, 2, 9}, {2026, 2, 16}, {2026, 2, 23}, {2026, 3, 2},
                                  {2026, 3, 9}, {2026, 3, 16}, {2026, 3, 23}, {2026, 3, 30}};
    for (int i = 0; i < 8; ++i) {
        // Each cohort starts at local midnight on its Monday. The week of 23 March lasts 167
        // hours, so stepping by fixed weeks would miss the start on the 30th.
        EXPECT_EQ(cohorts[i].id, mondays[i].startOfDay(f.zone)) << i;
        EXPECT_EQ(cohorts[i].weeks.size(), 5) << i;
    }
    using W = QList<std::optional<double>>;
    EXPECT_EQ(cohorts[7].size, 2); // Monday 00:00 and 00:30, an hour after a fixed week would end
    // One of the two users was active this week, hence 0.5. Weeks that have not begun are empty,
    // not 0.
    EXPECT_EQ(cohorts[7].weeks, (W{0.5, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(cohorts[6].size, 2); // Monday morning and Sunday 23:59
    EXPECT_EQ(cohorts[6].weeks, (W{0.5, 0.5, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(cohorts[4].size, 1);
    // The user joined on 10 March and was active on 16 March, in week 1. Week 3 is the current one
    // and already counts as 0; week 4 starts on 6 April and stays empty.
    EXPECT_EQ(cohorts[4].weeks, (W{0.0, 1.0, 0.0, 0.0, std::nullopt}));
    // Activity on 9 February counts for week 0 although the account dates from the 12th: days are
    // matched to weeks, not to the joining time.
    EXPECT_EQ(cohorts[0].weeks, (W{1.0, 0.0, 0.0, 0.0, 1.0}));
    EXPECT_EQ(cohorts[1].size, 0);
    // A cohort with no members has empty cells even for past weeks, since there is no share to
    // take of zero people.
    EXPECT_EQ(cohorts[1].weeks, (W(5, std::nullopt)));
    EXPECT_TRUE(d.cohorts(0, 4).isEmpty());
}
