/*
 * Checks the integration cards: two for sign-in methods, then the update server and the database.
 * Each test feeds a JSON reply through the fixture and reads the cards by position, so a change in
 * card or line order breaks these checks. A helper reduces a card to its line values, with a mark
 * on those that ask for attention.
 */
#include "AdminFixture.h"
#include "admin/AdminIntegrations.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// Appends "!" to a line that wants attention, so value and flag are checked in one string.
QStringList values(const AdminIntegrations::Card &card)
{
    QStringList out;
    for (const AdminIntegrations::Line &l : card.lines)
        out.append(l.value + (l.attention ? QStringLiteral("!") : QString()));
    return out;
}

} // namespace

TEST(AdminIntegrations, SignInCardsFindTheFirstExactProvider)
{
    AdminFixture f;
    // "Google" with a capital does not match, so the first card stays unused despite its 9
    // accounts. Of the two "email" rows the first wins, giving 4 and not 99 or 103.
    const AdminData d = f.data(
        QJsonObject{{"analytics",
                     QJsonObject{{"unconfirmed", 3},
                                 {"signInMethods",
                                  QJsonArray{QJsonObject{{"provider", "Google"}, {"accounts", 9}},
                                             QJsonObject{{"provider", "email"}, {"accounts", 4}, {"newLast30", 2}},
                                             QJsonObject{{"provider", "email"}, {"accounts", 99}}}}}}});
    const QList<AdminIntegrations::Card> c = AdminIntegrations::cards(d);
    ASSERT_EQ(c.size(), 4);
    EXPECT_EQ(c[0].statusText, QStringLiteral("Unused"));
    EXPECT_EQ(values(c[0]), (QStringList{"0", "0", "never"}));
    EXPECT_EQ(c[1].statusText, QStringLiteral("Working"));
    EXPECT_EQ(values(c[1]), (QStringList{"4", "2", "never", "3!"}));
    // The unconfirmed count is marked when it is 3 but not when it is 0.
    EXPECT_EQ(values(AdminIntegrations::cards(f.data(QJsonObject()))[1]).last(), QStringLiteral("0"));
}

TEST(AdminIntegrations, ServiceCardsReadTheirFlagsApartFromTheirLines)
{
    AdminFixture f;
    // The separator appears when both version and build are present; either one alone stands
    // without it, and neither gives an empty line.
    const struct
    {
        QJsonObject live;
        const char *text;
    } versions[] = {
        {QJsonObject{{"version", "2.1"}, {"build", 57}}, "2.1 \u00B7 build 57"},
        {QJsonObject{{"build", 57}}, "build 57"},
        {QJsonObject{{"version", "2.1"}}, "2.1"},
        {QJsonObject{}, ""},
    };
    for (const auto &v : versions) {
        const AdminData d = f.data(QJsonObject{{"liveVersion", v.live}});
        EXPECT_EQ(AdminIntegrations::cards(d)[2].lines[2].value, QString::fromUtf8(v.text));
    }

    // A failed database still reports its 840 ms, and 123.456 MB is rounded to one decimal. With
    // no updateServer section the server counts as down, while maintenance mode is read from
    // liveVersion and gets the mark.
    const AdminData down = f.data(
        QJsonObject{{"database", QJsonObject{{"ok", false}, {"ms", 840}}},
                    {"liveVersion", QJsonObject{{"maintenanceMode", true}}},
                    {"analytics", QJsonObject{{"database", QJsonObject{{"sizeMB", 123.456}}}}},
                    {"security", QJsonObject{{"tables", QJsonArray{QJsonObject{{"rls", true}}, QJsonObject{{"rls", false}}}}}}});
    const QList<AdminIntegrations::Card> c = AdminIntegrations::cards(down);
    EXPECT_EQ(c[2].subtitle, QStringLiteral("sarvel.test \u00B7 signed version.json and archive"));
    EXPECT_EQ(c[2].statusText, QStringLiteral("Down"));
    EXPECT_EQ(values(c[2]), (QStringList{"no answer", QStringLiteral("\u2013"), "", "On!"}));
    EXPECT_EQ(c[3].statusText, QStringLiteral("Error"));
    EXPECT_EQ(values(c[3]), (QStringList{"840 ms", "123.5 MB of 500 MB", "0", "1 of 2"}));
    EXPECT_EQ(AdminIntegrations::localRows().size(), 4);
}
