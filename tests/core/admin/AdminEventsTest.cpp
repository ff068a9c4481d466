/*
 * Checks how AdminEvents selects a snapshot's events by time window, kind and search text, and how
 * it counts and labels them. The tests place events a given number of seconds before the fixture's
 * clock, parse them into AdminData and compare the ids of the rows returned. As an id is the
 * event's place in the reply, the expected lists can be read straight off the arrays.
 */
#include "AdminFixture.h"
#include "admin/AdminEvents.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

using Kind = AdminEvents::Kind;

// A negative secondsAgo puts the event in the future. Without a userId or detail the key is left
// out, not sent as null.
QJsonObject event(const AdminFixture &f, qint64 secondsAgo, const char *kind, const char *userId = nullptr,
                  const char *detail = nullptr)
{
    QJsonObject e{{"at", f.iso(f.at(secondsAgo))}, {"kind", kind}};
    if (userId)
        e.insert("userId", userId);
    if (detail)
        e.insert("detail", detail);
    return e;
}

QList<qint64> ids(const QList<AdminData::Event> &events)
{
    QList<qint64> out;
    for (const AdminData::Event &e : events)
        out.append(e.id);
    return out;
}

} // namespace

TEST(AdminEvents, TheWindowEndsStrictlyAfterItsCutOff)
{
    AdminFixture f;
    const AdminData d = f.data(QJsonObject{{"analytics",
                                            QJsonObject{{"events",
                                                         QJsonArray{
                                                             event(f, -3600, "signin"), // 0: in the future
                                                             event(f, 604799, "signin"), // 1: a second inside
                                                             event(f, 604800, "signin"), // 2: at the cut-off
                                                             event(f, 2592000 - 1, "signup"), // 3: inside a month only
                                                         }}}}});
    // A week is 604800 seconds: an event 604799 seconds old is in, one exactly 604800 old is out.
    // There is no upper limit, so the event an hour ahead is listed as well.
    EXPECT_EQ(ids(AdminEvents::rows(d, AdminRange::Week, std::nullopt, {})), (QList<qint64>{0, 1}));
    EXPECT_EQ(AdminEvents::count(d, AdminRange::Week, Kind::Signin), 2);
    // A month is 30 days, or 2592000 seconds, so the signup one second short of that still counts.
    EXPECT_EQ(ids(AdminEvents::rows(d, AdminRange::Month, std::nullopt, {})), (QList<qint64>{0, 1, 2, 3}));
    EXPECT_EQ(AdminEvents::count(d, AdminRange::Month, Kind::Signup), 1);

    // The window moves with the clock, on the same snapshot.
    f.clock.advance(1000);
    // The cut-off is taken from the clock at each call. After 1000 seconds event 1 is 605799
    // seconds old and leaves the week, while event 0 is still 2600 seconds ahead.
    EXPECT_EQ(ids(AdminEvents::rows(d, AdminRange::Week, std::nullopt, {})), (QList<qint64>{0}));
}

TEST(AdminEvents, KindAndSearchNarrowTheListButNotTheCounts)
{
    AdminFixture f;
    // Only events 0 and 1 lead to an address. Event 2 has "ada" and event 3 "Sign-in" as detail,
    // so a search that looked at details would find them.
    const AdminData d = f.data(QJsonObject{{"users",
                                            QJsonArray{QJsonObject{{"id", "a"}, {"email", "Ada@Example.com"}},
                                                       QJsonObject{{"id", "b"}, {"email", "bob@example.com"}}}},
                                           {"analytics",
                                            QJsonObject{{"events",
                                                         QJsonArray{
                                                             event(f, 60, "signup", "a"),
                                                             event(f, 60, "signin", "b"),
                                                             event(f, 60, "signin", nullptr, "ada"),
                                                             event(f, 60, "change", "ghost", "Sign-in"),
                                                         }}}}});
    const struct
    {
        std::optional<Kind> kind;
        const char *search;
        QList<qint64> ids;
    } cases[] = {
        {std::nullopt, "", {0, 1, 2, 3}},  {std::nullopt, " \t ", {0, 1, 2, 3}}, // blanks are no query
        {std::nullopt, "  ADA@ ", {0}}, // case and surrounding blanks do not matter
        {std::nullopt, "example", {0, 1}}, // events without an address drop out
        {std::nullopt, "sign-in", {}}, // only addresses are searched
        {Kind::Signin, "", {1, 2}},        {Kind::Signin, "bob", {1}},           {Kind::Mfa, "", {}},
    };
    // Kind and search apply together: signins alone give 1 and 2, and adding "bob" leaves 1.
    for (const auto &c : cases) {
        EXPECT_EQ(ids(AdminEvents::rows(d, AdminRange::Week, c.kind, QString::fromLatin1(c.search))), c.ids) << c.search;
    }
    // The count takes a window and a kind but no search text, so it stays at 2 whatever the list
    // is narrowed to.
    EXPECT_EQ(AdminEvents::count(d, AdminRange::Week, Kind::Signin), 2);
    EXPECT_EQ(AdminEvents::filterLabel(std::nullopt), QStringLiteral("All events"));
    EXPECT_EQ(AdminEvents::filterLabel(Kind::Mfa), QStringLiteral("Two-factor on"));
    EXPECT_EQ(AdminEvents::countLine(0, AdminRange::Quarter), QStringLiteral("0 in the last 90 days"));
    EXPECT_EQ(AdminEvents::countLine(5, AdminRange::Week), QStringLiteral("5 in the last 7 days"));
}
