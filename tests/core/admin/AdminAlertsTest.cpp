/*
 * Derives alerts from JSON replies and checks which are raised, in what order and with what words,
 * then checks the text helpers for percentages, changes, dates and line breaks. The alert tests
 * mostly start from a reply that raises nothing, change single values in it with a path helper,
 * and let the fixture turn the result into data. Many cases sit right on a limit, so a changed
 * comparison or rounding rule shows up.
 */
#include "AdminFixture.h"
#include "admin/AdminFormat.h"

#include <QJsonArray>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// A reply that raises nothing; each test adds the one condition it looks at.
QJsonObject calm()
{
    // Several values sit right at their limit: 400 MB, 5 live sessions and a rating of 3 raise
    // nothing, while 400.5, 6 and 2 do in the tests below. The user's build equals the live build
    // 412.
    return QJsonObject{
        {"updateServer", QJsonObject{{"reachable", true}, {"ms", 80}, {"status", 200}}},
        {"database", QJsonObject{{"ok", true}, {"ms", 12}}},
        {"analytics",
         QJsonObject{{"database", QJsonObject{{"sizeMB", 400}}},
                     {"builds", QJsonArray{QJsonObject{{"build", "412"}, {"users", 10}}}},
                     {"perUser", QJsonArray{QJsonObject{{"id", "u"}, {"liveSessions", 5}, {"build", "412"}}}}}},
        {"security", QJsonObject{{"tables", QJsonArray{QJsonObject{{"table", "profiles"}, {"rls", true}}}}}},
        {"liveVersion", QJsonObject{{"build", 412}}},
        {"users", QJsonArray{QJsonObject{{"id", "u"}, {"lastSignInAt", "2026-03-31T10:00:00Z"}}}},
        {"feedback", QJsonArray{QJsonObject{{"rating", 3}, {"createdAt", "2026-03-31T10:00:00Z"}}}},
    };
}

// Sets `value` at the path of keys inside `o`.
void put(QJsonObject &o, const QStringList &path, const QJsonValue &value)
{
    if (path.size() == 1) {
        o.insert(path.first(), value);
        return;
    }
    // toObject returns a copy, so the changed inner object has to be inserted again. A missing key
    // gives an empty object, which creates the path on the way, and sibling keys are kept.
    QJsonObject inner = o.value(path.first()).toObject();
    put(inner, path.mid(1), value);
    o.insert(path.first(), inner);
}

// Keeps the order of alerts(), so comparing the list checks the sorting as well.
QStringList alertIds(const AdminData &d)
{
    QStringList out;
    for (const AdminData::Alert &a : d.alerts())
        out.append(a.id);
    return out;
}

// Returns a copy, as the list it searches is gone once the call ends. Empty means the alert was
// not raised.
std::optional<AdminData::Alert> alert(const AdminData &d, const QString &id)
{
    for (const AdminData::Alert &a : d.alerts()) {
        if (a.id == id)
            return a;
    }
    return std::nullopt;
}

} // namespace

TEST(AdminAlerts, ACalmReplyRaisesNothingAndAnEmptyOneTheTwoProbes)
{
    AdminFixture f;
    EXPECT_TRUE(f.data(calm()).alerts().isEmpty()) << alertIds(f.data(calm())).join(',').toStdString();
    // Missing probe results count as failed, while other missing parts, such as tables or users,
    // raise nothing.
    EXPECT_EQ(alertIds(f.data(QJsonObject())), (QStringList{"update", "db"}));
    const AdminData::Alert update = f.data(QJsonObject()).alerts().first();
    EXPECT_EQ(update.detail, QStringLiteral("sarvel.test/version.json didn't respond, so nobody can update."));
    EXPECT_EQ(update.page, AdminPage::Health);
}

TEST(AdminAlerts, SortedBySeverityThenTableOrder)
{
    AdminFixture f;
    QJsonObject r = calm();
    put(r, {"users"}, QJsonArray{QJsonObject{{"id", "u"}}}); // never signed in: info
    put(r, {"liveVersion", "maintenanceMode"}, true); // warning
    put(r, {"database", "ok"}, false); // critical
    EXPECT_EQ(alertIds(f.data(r)), (QStringList{"db", "maint", "never"}));

    QJsonObject w = calm();
    put(w, {"analytics", "database", "sizeMB"}, 400.5);
    put(w, {"feedback"}, QJsonArray{QJsonObject{{"rating", 1}, {"createdAt", f.iso(f.at(60))}}});
    // Six sessions are over the limit of 5. The row has no build, and that raises no builds alert.
    put(w, {"analytics", "perUser"}, QJsonArray{QJsonObject{{"id", "u"}, {"liveSessions", 6}}});
    EXPECT_EQ(alertIds(f.data(w)), (QStringList{"sessions", "ratings", "dbsize"}));
    const AdminData::Alert sessions = *alert(f.data(w), "sessions");
    EXPECT_EQ(sessions.title, QStringLiteral("1 account(s) signed in on more than 5 computers"));
    EXPECT_EQ(sessions.level, AdminData::Alert::Level::Warning);
}

TEST(AdminAlerts, TitlesAndDetails)
{
    AdminFixture f;
    QJsonObject r = calm();
    // A table without an rls value counts as off, like one with false. The last entry has no name,
    // which leaves the empty place before the full stop in the expected detail.
    put(r, {"security", "tables"},
        QJsonArray{QJsonObject{{"table", "profiles"}}, QJsonObject{{"table", "notes"}, {"rls", false}},
                   QJsonObject{{"table", "ok"}, {"rls", true}}, QJsonObject{{"rls", false}}});
    put(r, {"security", "exposedFunctions"}, QJsonArray{"a()", "b()"});
    put(r, {"analytics", "unconfirmed"}, 1);
    put(r, {"analytics", "perUser"}, QJsonArray{QJsonObject{{"id", "u"}, {"build", "411"}}});
    const AdminData d = f.data(r);
    EXPECT_EQ(alert(d, "rls")->detail, QStringLiteral("Turn it on for: profiles, notes, ."));
    EXPECT_EQ(alert(d, "fn")->detail, QStringLiteral("a(), b()"));
    EXPECT_EQ(alert(d, "unconfirmed")->title, QStringLiteral("1 email(s) never confirmed"));
    // The 1 is the row on build 411, behind the live 412; the 10 is the user count in the builds
    // list.
    EXPECT_EQ(alert(d, "builds")->title, QStringLiteral("1 of 10 people haven't updated"));
    EXPECT_EQ(alert(d, "ratings"), std::nullopt);
    EXPECT_EQ(alertIds(d), (QStringList{"rls", "fn", "builds", "unconfirmed"}));
}

TEST(AdminAlerts, DatabaseSizeTitlePrintsWholeMegabytes)
{
    AdminFixture f;
    const struct
    {
        // The limit itself raises nothing, and the title cuts the fraction instead of rounding it:
        // 499.99 gives 499.
        double size;
        const char *title; // nullptr: no alert
    } cases[] = {
        {400, nullptr},
        {400.5, "Database is 400 MB of 500 MB"},
        {499.99, "Database is 499 MB of 500 MB"},
        // Beyond 64 bits: the double's own whole part, never an integer conversion.
        {1e30, "Database is 1000000000000000019884624838656 MB of 500 MB"},
    };
    for (const auto &c : cases) {
        QJsonObject r = calm();
        put(r, {"analytics", "database", "sizeMB"}, c.size);
        const std::optional<AdminData::Alert> a = alert(f.data(r), "dbsize");
        ASSERT_EQ(a.has_value(), c.title != nullptr) << c.size;
        if (a) {
            EXPECT_EQ(a->title, QString::fromLatin1(c.title));
        }
    }
}

TEST(AdminAlerts, LowRatingsCountForSevenDaysOfSeconds)
{
    AdminFixture f;
    const struct
    {
        // Low means 2 or less, with 0 and -1 included. Seven days are 604800 seconds: an entry of
        // exactly that age no longer counts, one a second younger does.
        qint64 rating;
        qint64 secondsAgo;
        bool low;
    } cases[] = {
        {2, 6 * 86400 + 23 * 3600, true}, {2, 604800, false}, {2, 604799, true}, {3, 60, false}, {0, 60, true}, {-1, 60, true},
    };
    for (const auto &c : cases) {
        QJsonObject r = calm();
        put(r, {"feedback"}, QJsonArray{QJsonObject{{"rating", c.rating}, {"createdAt", f.iso(f.at(c.secondsAgo))}}});
        EXPECT_EQ(alert(f.data(r), "ratings").has_value(), c.low) << c.rating << " " << c.secondsAgo;
    }
    QJsonObject two = calm();
    // The third entry is rated 1 but has no date, so it isn't counted and the title says 2.
    put(two, {"feedback"},
        QJsonArray{QJsonObject{{"rating", 1}, {"createdAt", f.iso(f.at(60))}},
                   QJsonObject{{"rating", 2}, {"createdAt", f.iso(f.at(120))}}, QJsonObject{{"rating", 1}}});
    EXPECT_EQ(alert(f.data(two), "ratings")->title, QStringLiteral("2 low rating(s) this week"));
    EXPECT_EQ(alert(f.data(two), "ratings")->detail, QStringLiteral("Read what they said in Analytics \u203A Feedback."));
}

TEST(AdminFormat, Percent)
{
    const struct
    {
        // Halves round away from zero: 1 of 8 is 12.5 and gives 13%, -1 of 8 gives -13%. 1 of 200
        // is 0.5 and gives 1%, while 1 of 201 falls just short. A total of 0 gives 0%, and results
        // above 100% are not capped.
        qint64 part, total;
        const char *text;
    } cases[] = {
        {1, 8, "13%"},  {1, 3, "33%"},   {2, 3, "67%"}, {1, 200, "1%"}, {1, 201, "0%"},
        {3, 2, "150%"}, {-1, 8, "-13%"}, {0, 0, "0%"},  {5, 0, "0%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AdminFormat::percent(c.part, c.total), QString::fromLatin1(c.text)) << c.part << "/" << c.total;
}

TEST(AdminFormat, DeltaTextAndTrend)
{
    using T = AdminFormat::Trend;
    const struct
    {
        // A start of 0 allows no percentage, so a rise from it reads as new. The trend compares
        // the raw values, not the rounded text: 1000 to 1004 is 0.4%, shown as no change, yet it
        // trends up.
        double from, to;
        const char *text;
        T trend;
    } cases[] = {
        {0, 0, "no change", T::Flat},     {0, 3, "new", T::Up},
        {100, 150, "\u25B2 50%", T::Up},  {80, 60, "\u25BC 25%", T::Down},
        {8, 9, "\u25B2 13%", T::Up},      {8, 7, "\u25BC 13%", T::Down},
        {200, 199, "\u25BC 1%", T::Down}, {1000, 1004, "no change", T::Up},
    };
    for (const auto &c : cases) {
        // The functions take the new value first, the reverse of the table's columns.
        EXPECT_EQ(AdminFormat::deltaText(c.to, c.from), QString::fromUtf8(c.text)) << c.from << "->" << c.to;
        EXPECT_EQ(AdminFormat::deltaTrend(c.to, c.from), c.trend) << c.from << "->" << c.to;
    }
}

TEST(AdminFormat, RelativeDates)
{
    // The default locale belongs to the whole process, so it is put back at the end; otherwise
    // later tests would format in en_US.
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const QDateTime now(QDate(2026, 4, 1), QTime(10, 0), Qt::UTC);
    EXPECT_EQ(AdminFormat::relative(std::nullopt, now), QStringLiteral("never"));
    EXPECT_EQ(AdminFormat::relative(now.addSecs(-3 * 3600), now), QStringLiteral("3 hours ago"));
    EXPECT_EQ(AdminFormat::relative(now.addDays(2), now), QStringLiteral("in 2 days"));
    QLocale::setDefault(before);
}

TEST(AdminFormat, OneLineTurnsEveryLineBreakIntoOneSpace)
{
    const struct
    {
        // CR LF is one break and gives one space, but LF CR is two breaks and gives two. A lone
        // break becomes a space and isn't trimmed away.
        QString in, out;
    } cases[] = {
        {QStringLiteral("ada@example.org"), QStringLiteral("ada@example.org")},
        {QStringLiteral("ada\n@example.org"), QStringLiteral("ada @example.org")},
        {QStringLiteral("ada\r\n@example.org"), QStringLiteral("ada @example.org")},
        {QStringLiteral("ada\n\r@example.org"), QStringLiteral("ada  @example.org")},
        {QStringLiteral("a\rb\vc\fd"), QStringLiteral("a b c d")},
        {QStringLiteral("a\u0085b\u2028c\u2029d"), QStringLiteral("a b c d")},
        {QStringLiteral("\n"), QStringLiteral(" ")},
        // Tabs and other text stay as they are.
        {QStringLiteral("a\tb 👩‍🔬"), QStringLiteral("a\tb 👩‍🔬")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AdminFormat::oneLine(c.in), c.out) << c.in.toStdString();
}
