#include "AdminFixture.h"
#include "admin/AdminUsers.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

using Filter = AdminUsers::Filter;
using Sort = AdminUsers::Sort;

QStringList ids(const QList<AdminData::User> &users)
{
    QStringList out;
    for (const AdminData::User &u : users)
        out.append(u.id);
    return out;
}

// Six accounts in reply order; "old" is on a build below the live one.
QJsonObject accounts(const AdminFixture &f)
{
    return QJsonObject{
        {"liveVersion", QJsonObject{{"build", 412}}},
        {"analytics",
         QJsonObject{{"unconfirmed", 4},
                     {"perUser",
                      QJsonArray{QJsonObject{{"id", "old"}, {"build", "411"}, {"activeDays", 3}},
                                 QJsonObject{{"id", "g"}, {"activeDays", 9}}}}}},
        {"users",
         QJsonArray{
             QJsonObject{{"id", "g"},
                         {"email", "gina@x.org"},
                         {"provider", "google"},
                         {"lastSignInAt", f.iso(f.at(604799))},
                         {"createdAt", f.iso(f.at(100))}},
             QJsonObject{{"id", "G"}, {"email", "Zed@x.org"}, {"provider", "Google"}, {"lastSignInAt", f.iso(f.at(604800))}},
             QJsonObject{{"id", "never1"}, {"email", "amy@x.org"}, {"confirmed", false}},
             QJsonObject{{"id", "old"},
                         {"email", "bob@x.org"},
                         {"provider", ""},
                         {"lastSignInAt", f.iso(f.at(60))},
                         {"createdAt", f.iso(f.at(1000000))}},
             QJsonObject{{"id", "never2"}, {"email", ""}},
             QJsonObject{{"id", "google-id"}, {"email", "ann@x.org"}, {"provider", "sso"}},
         }},
    };
}

} // namespace

TEST(AdminUsers, SearchFiltersAndSorts)
{
    AdminFixture f;
    const AdminData d = f.data(accounts(f));
    const struct
    {
        const char *search;
        Filter filter;
        Sort sort;
        QStringList ids;
    } cases[] = {
        {"", Filter::All, Sort::LastSeen, {"old", "g", "G", "never1", "never2", "google-id"}},
        {" \t", Filter::All, Sort::LastSeen, {"old", "g", "G", "never1", "never2", "google-id"}},
        {"  GINA@ ", Filter::All, Sort::LastSeen, {"g"}},
        {"google", Filter::All, Sort::LastSeen, {}}, // ids and providers are not searched
        {"", Filter::Active, Sort::LastSeen, {"old", "g"}}, // 604,800 s ago is out, a second later in
        {"", Filter::Never, Sort::LastSeen, {"never1", "never2", "google-id"}},
        {"", Filter::Unconfirmed, Sort::LastSeen, {"never1"}},
        {"", Filter::Outdated, Sort::LastSeen, {"old"}},
        {"", Filter::Google, Sort::LastSeen, {"g"}},
        {"", Filter::Email, Sort::LastSeen, {"old", "G", "never1", "never2", "google-id"}},
        {"", Filter::All, Sort::Joined, {"g", "old", "G", "never1", "never2", "google-id"}},
        {"", Filter::All, Sort::ActiveDays, {"g", "old", "G", "never1", "never2", "google-id"}},
        {"", Filter::All, Sort::Email, {"never2", "G", "never1", "google-id", "old", "g"}}, // capitals first
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ids(AdminUsers::rows(d, QString::fromLatin1(c.search), c.filter, c.sort)), c.ids)
            << c.search << " / " << AdminUsers::title(c.filter).toStdString() << " / " << AdminUsers::title(c.sort).toStdString();
    }
}

TEST(AdminUsers, SelectionIsLookedUpInTheWholeSnapshot)
{
    AdminFixture f;
    const AdminData d = f.data(accounts(f));
    // Filtered out of the rows, still selected.
    EXPECT_TRUE(ids(AdminUsers::rows(d, {}, Filter::Google, Sort::LastSeen)).indexOf("old") < 0);
    ASSERT_TRUE(AdminUsers::selected(d, QStringLiteral("old")));
    EXPECT_EQ(AdminUsers::selected(d, QStringLiteral("old"))->email, QStringLiteral("bob@x.org"));
    // Gone from a later snapshot: nothing selected, the same id finds it when it comes back.
    EXPECT_EQ(AdminUsers::selected(f.data(QJsonObject()), QStringLiteral("old")), std::nullopt);
    EXPECT_EQ(AdminUsers::selected(d, std::nullopt), std::nullopt);
}

TEST(AdminUsers, FiguresComeFromTheWholeSnapshot)
{
    AdminFixture f;
    QStringList shown;
    for (const AdminUsers::Figure &fig : AdminUsers::figures(f.data(accounts(f))))
        shown.append(fig.label + u'=' + fig.value + u'/' + fig.note);
    EXPECT_EQ(shown,
              (QStringList{"Accounts=6/1 new this week", "Never signed in=3/made an account only",
                           "Email not confirmed=4/code never entered", "Not updated=1/on an older build"}));
    QStringList empty;
    for (const AdminUsers::Figure &fig : AdminUsers::figures(f.data(QJsonObject())))
        empty.append(fig.value + u'/' + fig.note);
    EXPECT_EQ(empty, (QStringList{"0/0 new this week", "0/made an account only", "0/code never entered", "0/on an older build"}));
    EXPECT_EQ(AdminUsers::countLine(0), QStringLiteral("0 shown"));
}

TEST(AdminUsers, TableCells)
{
    using Tone = AdminUsers::Tone;
    const struct
    {
        std::optional<QString> build;
        std::optional<qint64> live;
        Tone tone;
    } builds[] = {
        {QStringLiteral("57"), 57, Tone::Teal},
        {QStringLiteral("057"), 57, Tone::Amber},
        {QStringLiteral("57 "), 57, Tone::Amber},
        {QStringLiteral("58"), 57, Tone::Amber},
        {QStringLiteral("beta"), 57, Tone::Amber},
        {std::nullopt, 57, Tone::Muted},
        {QStringLiteral("57"), std::nullopt, Tone::Muted},
    };
    for (const auto &b : builds)
        EXPECT_EQ(AdminUsers::buildTone(b.build, b.live), b.tone) << b.build.value_or("none").toStdString();

    EXPECT_EQ(AdminUsers::signInLabel(QStringLiteral("google")), QStringLiteral("Google"));
    EXPECT_EQ(AdminUsers::signInLabel(QStringLiteral("email")), QStringLiteral("Email"));
    EXPECT_EQ(AdminUsers::signInLabel(QStringLiteral("aPPLE id")), QStringLiteral("Apple Id"));
    EXPECT_EQ(AdminUsers::signInLabel(QStringLiteral("Google")), QStringLiteral("Google"));
    EXPECT_EQ(AdminUsers::signInTone(QStringLiteral("Google")), Tone::Amber);

    AdminFixture f;
    const AdminData d = f.data(
        QJsonObject{{"users",
                     QJsonArray{QJsonObject{{"id", "a"}, {"confirmed", false}, {"banned", true}}, QJsonObject{{"id", "b"}}}},
                    {"security", QJsonObject{{"admins", QJsonArray{"a"}}}}});
    EXPECT_EQ(AdminUsers::markers(d.users[0]),
              (QList<AdminUsers::Marker>{{"admin", Tone::Amber}, {"unconfirmed", Tone::Muted}, {"banned", Tone::Red}}));
    EXPECT_TRUE(AdminUsers::markers(d.users[1]).isEmpty());
    EXPECT_EQ(AdminUsers::buildText(d.users[1]), QStringLiteral("\u2013"));
}
