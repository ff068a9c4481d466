/*
 * Drives the admin page models along the app's own path and checks the lists they hand to the
 * views. A reply given to a Console passes through the manager to the snapshot, and the models
 * built on that snapshot take their new figures from it and announce changes by signal. The tests
 * look both at what a list says, mostly through the field helper, and at which signals fire. The
 * event list is also tested alone, with a Mirror that follows its row signals.
 */
#include "AdminFixture.h"
#include "admin/AdminAnalyticsModels.h"
#include "admin/AdminEventsModel.h"
#include "admin/AdminHealthModel.h"
#include "admin/AdminIntegrations.h"
#include "admin/AdminIntegrationsModel.h"
#include "admin/AdminManager.h"
#include "admin/AdminOverviewModel.h"
#include "admin/AdminSecurityModel.h"
#include "admin/AdminSnapshot.h"
#include "admin/AdminTone.h"
#include "admin/AdminUsageModel.h"

#include <QJsonArray>
#include <QLocale>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The app's path to a page: a reply lands in the manager, the snapshot rebuilds, the page
// model follows.
struct Console
{
    AdminFixture f;
    // The completion callback of the latest fetch. It is empty until the manager asks for one, and
    // each new fetch replaces it.
    std::function<void(int, QJsonObject)> pending;
    // The fetch does nothing but store its callback, so a reply arrives exactly when reply() calls
    // it. The lambda holds this, so a Console must stay where it was built.
    AdminManager admin{[this](bool, std::function<void(int, QJsonObject)> done) { pending = std::move(done); }};
    // Members are built in the order they are declared. The snapshot takes the addresses of admin
    // and f.clock and reads f.zone, so both f and admin must stay above it.
    AdminSnapshot snapshot{&admin, &f.clock, QStringLiteral("sarvel.test"), f.zone};

    void reply(const QJsonObject &body)
    {
        // This has to come first because it fills pending; calling an empty std::function throws
        // std::bad_function_call.
        admin.refresh(true);
        pending(200, body);
    }
};

QJsonObject event(const AdminFixture &f, qint64 secondsAgo, const char *kind, const char *userId = nullptr,
                  const char *detail = nullptr)
{
    QJsonObject e{{"at", f.iso(f.at(secondsAgo))}, {"kind", kind}};
    // A null pointer leaves the key out altogether, so a test can tell an absent value from an
    // empty one.
    if (userId)
        e.insert("userId", userId);
    if (detail)
        e.insert("detail", detail);
    return e;
}

// Reads one key from each map of a list as text, so a whole column can be compared at once.
// Booleans come out as "true" or "false", numbers as digits, and a missing key as an empty string.
QStringList field(const QVariantList &list, const char *key)
{
    QStringList out;
    for (const QVariant &v : list)
        out.append(v.toMap().value(QString::fromLatin1(key)).toString());
    return out;
}

// The ids in row order. An event's id is its position in the reply's events array, whatever filter
// is set, so tests can name events 0, 1, 2.
QList<qint64> ids(const AdminEventListModel &m)
{
    QList<qint64> out;
    for (const AdminEventListModel::Row &r : m.rows())
        out.append(r.id);
    return out;
}

} // namespace

// --- Publishing only what changed

TEST(AdminPageModels, ARefreshWithTheSameFiguresTouchesNoProperty)
{
    Console c;
    c.reply(QJsonObject{{"users", QJsonArray{QJsonObject{{"id", "a"}, {"email", "a@x.org"}, {"confirmed", false}}}}});
    AdminSecurityModel security(&c.snapshot);
    AdminHealthModel health(&c.snapshot);
    // The spies are attached after the first reply, so they count only what later replies change.
    QSignalSpy figures(&security, &AdminSecurityModel::figuresChanged);
    QSignalSpy lookAt(&security, &AdminSecurityModel::lookAtChanged);
    QSignalSpy whatsLive(&health, &AdminHealthModel::whatsLiveChanged);

    // A live refresh with other bytes but the same figures: the snapshot rebuilds, nothing moves.
    c.reply(QJsonObject{{"users", QJsonArray{QJsonObject{{"id", "a"}, {"email", "a@x.org"}, {"confirmed", false}}}},
                        {"generatedAt", c.f.iso(c.f.at(0))}});
    EXPECT_EQ(figures.count(), 0);
    EXPECT_EQ(lookAt.count(), 0);
    EXPECT_EQ(whatsLive.count(), 0);

    // A figure that changes tells only its own list.
    c.reply(QJsonObject{{"users", QJsonArray{QJsonObject{{"id", "a"}, {"email", "a@x.org"}}}}});
    EXPECT_EQ(lookAt.count(), 1);
    EXPECT_EQ(whatsLive.count(), 0);
    // Without "confirmed": false the account has one reason left. It stays in the list with a
    // different text, and that alone is enough to announce the list.
    EXPECT_EQ(field(security.lookAt(), "reasons"), (QStringList{"never signed in"}));
}

// --- Security

TEST(AdminPageModels, SecurityTintsTheChecksFigureAndKeysAccountsById)
{
    Console c;
    QJsonArray users, perUser;
    for (int i = 0; i < 3; ++i) {
        const QString id = QStringLiteral("u%1").arg(i);
        users.append(QJsonObject{{"id", id}, {"email", id + "@x.org"}, {"lastSignInAt", c.f.iso(c.f.at(60))}});
        // Sessions of 4, 5 and 6 straddle the limit: five is still allowed, so u2 is the one
        // account marked tooMany.
        perUser.append(QJsonObject{{"id", id}, {"liveSessions", 4 + i}}); // 4, 5, 6
    }
    c.reply(QJsonObject{{"users", users},
                        {"analytics", QJsonObject{{"perUser", perUser}}},
                        {"security",
                         QJsonObject{{"tables",
                                      QJsonArray{QJsonObject{{"table", "a"}, {"rls", false}},
                                                 QJsonObject{{"table", "b"}, {"rls", true}}}}}}});
    AdminSecurityModel m(&c.snapshot);
    // Two of the four checks fail, because table "a" has no rls and u2 has six sessions. That
    // turns this figure amber while the other three stay white.
    EXPECT_EQ(field(m.figures(), "value").first(), QStringLiteral("2 of 4"));
    const QString amber = QString::number(int(AdminTone::Tone::Amber)), white = QString::number(int(AdminTone::Tone::White));
    EXPECT_EQ(field(m.figures(), "tint"), (QStringList{amber, white, white, white}));
    EXPECT_EQ(field(m.checks(), "ok"), (QStringList{"false", "true", "true", "false"}));
    // Most sessions first, the reverse of the order in which the accounts were sent.
    EXPECT_EQ(field(m.mostSignedIn(), "id"), (QStringList{"u2", "u1", "u0"}));
    EXPECT_EQ(field(m.mostSignedIn(), "tooMany"), (QStringList{"true", "false", "false"}));
    EXPECT_EQ(field(m.tables(), "name"), (QStringList{"a", "b"}));

    // Everything protected and no one over five computers: all four pass, in green.
    c.reply(QJsonObject{{"users", users}});
    // This reply drops both causes of failure. It lists no tables at all, and an empty list counts
    // as nothing unprotected.
    EXPECT_EQ(field(m.figures(), "value").first(), QStringLiteral("4 of 4"));
    EXPECT_EQ(field(m.figures(), "tint").first(), QString::number(int(AdminTone::Tone::Green)));
    EXPECT_TRUE(m.mostSignedIn().isEmpty());
}

// --- Events

TEST(AdminPageModels, EventsFilterAndSearchNarrowTheRowsButNotTheFigures)
{
    Console c;
    const AdminFixture &f = c.f;
    c.reply(QJsonObject{{"users",
                         QJsonArray{QJsonObject{{"id", "a"}, {"email", "Ada@Example.com"}},
                                    QJsonObject{{"id", "b"}, {"email", "bob@example.com"}}}},
                        {"analytics",
                         QJsonObject{{"events",
                                      QJsonArray{
                                          event(f, 60, "signup", "a"), // 0
                                          event(f, 120, "signin", "b", "412"), // 1
                                          event(f, 180, "signin", "gone"), // 2: no account
                                          event(f, 8 * 86400, "feedback", "a", "4"), // 3: outside a week
                                      }}}}});
    AdminEventsModel m(&c.snapshot);
    m.setRangeDays(7);
    // The first, third and fifth figures count sign-ups, sign-ins and feedback. The feedback event
    // is eight days old, so it counts as 0 here and as 1 in the 90-day window below. The sign-in
    // by "gone" is counted although it has no account.
    EXPECT_EQ(field(m.figures(), "value"), (QStringList{"1", "0", "2", "0", "0", "0"}));
    EXPECT_EQ(field(m.figures(), "note").first(), QStringLiteral("last 7 days"));
    EXPECT_EQ(ids(*m.rows()), (QList<qint64>{0, 1, 2}));
    EXPECT_EQ(m.countLine(), QStringLiteral("3 in the last 7 days"));

    QSignalSpy figures(&m, &AdminEventsModel::figuresChanged);
    // The index picks one kind, and -1, used further down, means no filter.
    m.setKindIndex(2); // Sign-in
    EXPECT_EQ(m.filterLabel(), QStringLiteral("Sign-in"));
    EXPECT_EQ(ids(*m.rows()), (QList<qint64>{1, 2}));
    m.setSearch(QStringLiteral("  BOB\t"));
    EXPECT_EQ(ids(*m.rows()), (QList<qint64>{1}));
    EXPECT_EQ(m.countLine(), QStringLiteral("1 in the last 7 days"));
    // The figures count the whole window and not the narrowed rows, so neither the filter nor the
    // search may announce them.
    EXPECT_EQ(figures.count(), 0);

    // A wider window keeps the filter and the search and widens the figures and notes.
    m.setSearch(QStringLiteral("ada"));
    m.setKindIndex(-1);
    EXPECT_EQ(m.filterLabel(), QStringLiteral("All events"));
    m.setRangeDays(90);
    EXPECT_EQ(m.search(), QStringLiteral("ada"));
    // Both events of "a" show up now: 0 was hidden by the sign-in filter, and 3 lay outside the
    // seven days.
    EXPECT_EQ(ids(*m.rows()), (QList<qint64>{0, 3}));
    EXPECT_EQ(field(m.figures(), "value"), (QStringList{"1", "0", "2", "0", "1", "0"}));
    EXPECT_EQ(m.countLine(), QStringLiteral("2 in the last 90 days"));

    // Nothing left: zero rows, the figures stay.
    m.setSearch(QStringLiteral("nobody"));
    EXPECT_EQ(m.count(), 0);
    EXPECT_EQ(m.countLine(), QStringLiteral("0 in the last 90 days"));
}

TEST(AdminPageModels, EventRowsCarryTheirKindsRules)
{
    using Kind = AdminData::Event::Kind;
    using Tone = AdminTone::Tone;
    // The detail is optional, so an unset one and one set to an empty string are both covered;
    // each must end as an empty text. Otherwise the kind decides the wording: "412" becomes "build
    // 412" for a sign-in, and "4" gains a star for feedback.
    const struct
    {
        Kind kind;
        std::optional<QString> detail;
        const char *label;
        AdminTone::Tone tone;
        const char *shown;
    } cases[] = {
        {Kind::Signup, QStringLiteral("via Google"), "Sign-up", Tone::Teal, "via Google"},
        {Kind::Confirmed, std::nullopt, "Email confirmed", Tone::Green, ""},
        {Kind::Signin, QStringLiteral("412"), "Sign-in", Tone::Dim, "build 412"},
        {Kind::Signin, QString(), "Sign-in", Tone::Dim, ""}, // an empty detail shows nothing, whatever the kind
        {Kind::Mfa, QStringLiteral("totp"), "Two-factor on", Tone::Green, "totp"},
        {Kind::Feedback, QStringLiteral("4"), "Feedback", Tone::Amber, "4 \u2605"},
        {Kind::Feedback, QString(), "Feedback", Tone::Amber, ""},
        {Kind::Change, QStringLiteral("profiles: update"), "Data change", Tone::AmberDim, "profiles: update"},
    };
    for (const auto &t : cases) {
        // No user is filled in, which is why each row must fall back to "deleted account" below.
        AdminData::Event e;
        e.kind = t.kind;
        e.detail = t.detail;
        e.date = QDateTime(QDate(2026, 4, 1), QTime(8, 30), QTimeZone::utc());
        const AdminEventListModel::Row r = AdminEventListModel::rowOf(e);
        EXPECT_EQ(r.kindLabel, QString::fromUtf8(t.label));
        EXPECT_EQ(r.tone, t.tone) << t.label;
        // Read as UTF-8 because the star in the feedback text lies outside Latin-1.
        EXPECT_EQ(r.detail, QString::fromUtf8(t.shown)) << t.label;
        EXPECT_EQ(r.email, QStringLiteral("deleted account"));
        EXPECT_FALSE(r.date.isEmpty());
    }
}

// A view's copy of the list, kept only through the model's signals: what a ListView sees.
struct Mirror
{
    // The lambdas hold this and the connections have no context object. The mirror must therefore
    // stay in place, and the model must send none of these signals once the mirror is gone.
    explicit Mirror(AdminEventListModel &m) : model(m)
    {
        QObject::connect(&m, &QAbstractItemModel::rowsInserted, [this](const QModelIndex &, int first, int last) {
            // The positions are those after the insertion, so the model's own list must already
            // hold the new rows when the signal is sent. Going upwards puts each row straight into
            // its final place.
            for (int i = first; i <= last; ++i)
                rows.insert(i, model.rows()[i]);
            ++inserts;
        });
        QObject::connect(&m, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex &, int first, int last) {
            // The positions are those before the removal, which this copy still has, so nothing
            // needs to be read from the model.
            rows.remove(first, last - first + 1);
            ++removes;
        });
        QObject::connect(&m, &QAbstractItemModel::dataChanged, [this](const QModelIndex &a, const QModelIndex &b) {
            for (int i = a.row(); i <= b.row(); ++i)
                rows[i] = model.rows()[i];
            ++updates;
        });
        // A reset copies the whole list and would hide a mistake in the finer signals, so it is
        // counted and the test expects none.
        QObject::connect(&m, &QAbstractItemModel::modelReset, [this] {
            rows = model.rows();
            ++resets;
        });
    }
    AdminEventListModel &model;
    QList<AdminEventListModel::Row> rows;
    int inserts = 0, removes = 0, updates = 0, resets = 0;
};

TEST(AdminPageModels, EventRowsChangeByDifferenceKeyedById)
{
    const auto row = [](qint64 id, const char *email = "a@x.org") {
        return AdminEventListModel::Row{id, "Sign-in", AdminTone::Tone::Dim, QString::fromUtf8(email), {}, "Apr 1"};
    };
    using Rows = QList<AdminEventListModel::Row>;
    // The counts are signals, not rows. Neighbouring rows share one signal, so three new rows in a
    // run are one insert, while 0, 2 and 4 added around 1 and 3 are three. In the interleaved case
    // no id is kept, so three old rows leave and two new ones arrive, each alone.
    const struct
    {
        Rows from, to;
        int inserts, removes, updates;
    } cases[] = {
        {{}, {row(0), row(1), row(2)}, 1, 0, 0},
        {{row(0), row(1), row(2), row(3)}, {row(1), row(3)}, 0, 2, 0}, // a filter narrows
        {{row(1), row(3)}, {row(0), row(1), row(2), row(3), row(4)}, 3, 0, 0}, // and widens again
        {{row(0), row(1)}, {row(0, "b@x.org"), row(1)}, 0, 0, 1}, // a row's text changed
        {{row(0), row(2), row(4)}, {row(1), row(3)}, 2, 3, 0}, // interleaved
        {{row(0), row(1)}, {}, 0, 1, 0},
        {{row(0), row(1)}, {row(0), row(1)}, 0, 0, 0}, // the same: nothing
    };
    for (const auto &t : cases) {
        AdminEventListModel m;
        m.setRows(t.from);
        // The mirror joins after the first setRows, so its counts cover only the step to t.to, and
        // the starting rows have to be handed to it separately.
        Mirror view(m);
        view.rows = t.from;
        m.setRows(t.to);
        EXPECT_EQ(m.rows(), t.to);
        // This shows that the signals alone were enough to follow the change. A wrong position or
        // a missing signal would leave m.rows() right and this copy wrong.
        EXPECT_EQ(view.rows, t.to);
        EXPECT_EQ(view.resets, 0);
        EXPECT_EQ(view.inserts, t.inserts);
        EXPECT_EQ(view.removes, t.removes);
        EXPECT_EQ(view.updates, t.updates);
    }
}

// --- Usage

TEST(AdminPageModels, UsageWindowMovesOnlyTheWindowFigures)
{
    Console c;
    c.reply(QJsonObject{
        {"analytics", QJsonObject{{"monthlyActive", 40001}, {"database", QJsonObject{{"sizeMB", 400.0}, {"profiles", 12}}}}}});
    AdminUsageModel m(&c.snapshot);
    EXPECT_EQ(field(m.figures(), "note"),
              (QStringList{"of 500 MB free", "of 50,000 free sign-ins", "last 30 days", "session refreshes, last 30 days"}));
    // 400 of 500 MB is exactly 80% and gives no warning, while 40,001 of 50,000 is just above 80%
    // and does.
    EXPECT_EQ(field(m.meters(), "warning"), (QStringList{"false", "true"}));
    // The reply gives a count for profiles alone; the others read 0 instead of being left out.
    EXPECT_EQ(field(m.rowsStored(), "value"), (QStringList{"12", "0", "0", "0", "0"}));

    QSignalSpy meters(&m, &AdminUsageModel::metersChanged);
    QSignalSpy rows(&m, &AdminUsageModel::rowsStoredChanged);
    // The last two figures follow the window. The meters and row counts do not depend on it, so
    // their signals must stay silent.
    m.setRangeDays(7);
    EXPECT_EQ(field(m.figures(), "note").mid(2), (QStringList{"last 7 days", "session refreshes, last 7 days"}));
    EXPECT_EQ(meters.count(), 0);
    EXPECT_EQ(rows.count(), 0);
    // A day count the console does not know reads as a month.
    m.setRangeDays(45);
    EXPECT_EQ(m.rangeDays(), 30);

    // An empty bar still gets a width of 6, while a half-full one gets its plain share, 0.5 × 300
    // = 150.
    EXPECT_EQ(m.fillWidth(0, 300), 6);
    EXPECT_EQ(m.fillWidth(0.5, 300), 150);
}

// --- One-decimal figures

// Every figure the pages write with "%.1f" reads as printf writes it (an exact tie to the even
// digit, the double's binary value otherwise), with a point in a locale of decimal commas: the
// overview's database line, the usage page's figure and meter, the integrations card, the
// engagement tab's average and the feedback tab's rating.
TEST(AdminPageModels, OneDecimalFiguresAreWhatPrintfWrites)
{
    const QLocale before;
    // German writes a decimal comma, so a figure formatted with the default locale would read 12,2
    // and fail.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // 0.15, 1.15 and 0.35 have no exact binary form and are stored slightly too low, so they round
    // down. 12.25, 2.25 and 2.75 are exact ties and go to the even digit: 12.2, 2.2 and 2.8.
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        {12.25, "12.2"}, {0.15, "0.1"}, {1.15, "1.1"}, {2.25, "2.2"}, {2.46, "2.5"}, {0.35, "0.3"}, {2.75, "2.8"}, {0, "0.0"},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.value);
        const QString text = QString::fromLatin1(t.text);
        Console c;
        // The models are built before the reply, so these texts also show that a model follows a
        // snapshot that changes later.
        AdminOverviewModel overview(&c.snapshot);
        AdminUsageModel usage(&c.snapshot);
        AdminIntegrationsModel integrations(&c.snapshot);
        c.reply(QJsonObject{{"database", QJsonObject{{"ok", true}, {"ms", 12}}},
                            {"analytics", QJsonObject{{"database", QJsonObject{{"sizeMB", t.value}}}}}});
        EXPECT_EQ(overview.health().at(3).toMap().value("detail").toString(), QStringLiteral("12 ms \u00B7 ") + text + " MB");
        EXPECT_EQ(usage.figures().at(0).toMap().value("value").toString(), text + " MB");
        EXPECT_EQ(usage.meters().at(0).toMap().value("amount").toString(), text + " of 500 MB");
        const QVariantList backend = integrations.cards().at(3).toMap().value("lines").toList();
        EXPECT_EQ(backend.at(1).toMap().value("value").toString(), text + " MB of 500 MB");
    }

    // Ratings 1, 2, 3, 3 and four days of 1, 2, 3 and 3 active people average 2.25: "2.2".
    Console c;
    AdminEngagementModel engagement(&c.snapshot);
    AdminFeedbackModel feedback(&c.snapshot);
    QJsonArray daily, entries;
    for (int i = 0; i < 4; ++i) {
        // n runs 1, 2, 3, 3 and sums to 9. 9 / 4 is exactly 2.25 in binary, a true tie, so
        // rounding half up would give 2.3 and fail.
        const int n = i < 3 ? i + 1 : 3;
        daily.append(QJsonObject{{"day", QDate(2026, 3, 28).addDays(i).toString(Qt::ISODate)}, {"activeUsers", n}});
        entries.append(QJsonObject{{"email", "a@x"}, {"rating", n}});
    }
    c.reply(QJsonObject{{"feedback", entries}, {"analytics", QJsonObject{{"daily", daily}}}});
    EXPECT_EQ(engagement.kpis().at(0).toMap().value("value").toString(), QStringLiteral("2.2"));
    EXPECT_EQ(feedback.kpis().at(1).toMap().value("value").toString(), QStringLiteral("2.2 \u2605"));
    // The default locale is shared by the whole process, so German must not carry over into later
    // tests.
    QLocale::setDefault(before);
}

// --- Health

TEST(AdminPageModels, HealthBarsAndTheAccountsNotUpdated)
{
    Console c;
    c.reply(QJsonObject{
        {"users", QJsonArray{QJsonObject{{"id", "a"}, {"email", "a@x.org"}}, QJsonObject{{"id", "b"}, {"email", "b@x.org"}}}},
        {"liveVersion", QJsonObject{{"version", "2.1"}, {"build", 57}}},
        {"analytics",
         QJsonObject{{"perUser", QJsonArray{QJsonObject{{"id", "a"}, {"build", "56"}}, QJsonObject{{"id", "b"}, {"build", "57"}}}},
                     {"builds",
                      QJsonArray{QJsonObject{{"build", "57"}, {"users", 8}}, QJsonObject{{"build", "057"}, {"users", 2}},
                                 QJsonObject{{"build", "56"}, {"users", 4}}}}}}});
    AdminHealthModel m(&c.snapshot);
    // Builds are told apart by their text, so "057" is a build of its own and not the live 57. The
    // bars keep the reply's order and are not sorted by users, which would put 56 second.
    EXPECT_EQ(field(m.buildBars(), "category"), (QStringList{"Build 57", "Build 057", "Build 56"}));
    EXPECT_EQ(field(m.buildBars(), "live"), (QStringList{"true", "false", "false"}));
    // Each bar is measured against the largest count, 8, so 2 / 8 = 0.25 and 4 / 8 = 0.5.
    EXPECT_EQ(field(m.buildBars(), "fraction"), (QStringList{"1", "0.25", "0.5"}));
    EXPECT_EQ(m.chartHeight(), 120);
    // "a" is on 56 while 57 is live; "b" already has it and is left out.
    EXPECT_EQ(field(m.notUpdated(), "id"), (QStringList{"a"}));
    EXPECT_EQ(field(m.notUpdated(), "build"), (QStringList{"build 56"}));
    // The total is 8 + 2 + 4 = 14, and the 2 people on "057" do not count as live.
    EXPECT_EQ(field(m.figures(), "value").last(), QStringLiteral("8 of 14"));

    // No reply: the probes read down in red, no bars, and a bad count draws no bar.
    c.reply(QJsonObject{
        {"analytics",
         QJsonObject{
             {"builds", QJsonArray{QJsonObject{{"build", "1"}, {"users", -3}}, QJsonObject{{"build", "2"}, {"users", 0}}}}}}});
    EXPECT_EQ(field(m.figures(), "tint").first(), QString::number(int(AdminTone::Tone::Red)));
    // The largest count here is 0, so there is nothing to divide by. A negative and a zero count
    // must both come out as 0, never as a negative or undefined width.
    EXPECT_EQ(field(m.buildBars(), "fraction"), (QStringList{"0", "0"}));
    EXPECT_TRUE(m.notUpdated().isEmpty());
}

// --- Integrations

TEST(AdminPageModels, IntegrationsGridColumnsFollowTheWidth)
{
    // There is at least one column, even for a width of zero or less. The second starts at 696 and
    // the third 356 later, at 1052; one more such step is 1408, which 1500 has passed.
    const struct
    {
        double width;
        int columns;
    } cases[] = {{0, 1}, {-5, 1}, {339, 1}, {695, 1}, {696, 2}, {1051, 2}, {1052, 3}, {1500, 4}};
    for (const auto &t : cases)
        EXPECT_EQ(AdminIntegrationsModel::columnsFor(t.width), t.columns) << t.width;

    Console c;
    AdminIntegrationsModel m(&c.snapshot);
    // No reply has arrived yet, and the four cards exist all the same. The assert ends the test
    // before cards()[1] could be read out of range.
    ASSERT_EQ(m.cards().size(), 4);
    EXPECT_EQ(field(m.cards(), "status"), (QStringList{"neutral", "neutral", "bad", "bad"}));
    const QVariantList emailLines = m.cards()[1].toMap().value("lines").toList();
    EXPECT_EQ(field(emailLines, "label").last(), QStringLiteral("Unconfirmed accounts"));
    EXPECT_EQ(m.localRows().size(), 4);
}

// --- A build without an update site

TEST(AdminPageModels, WithoutAnUpdateSiteNoEmptyHostIsNamed)
{
    AdminFixture f;
    // Built directly because a Console passes a fixed host name to its snapshot, and this test
    // needs an empty one. The empty reply has no updateServer, which is what raises the update
    // alert.
    const AdminData d(QJsonObject(), {&f.clock, f.zone, QString()});
    const AdminData::Alert update = d.alerts().first();
    ASSERT_EQ(update.id, QStringLiteral("update"));
    // With no host the sentence starts at the file name, with no stray separator in front.
    EXPECT_EQ(update.detail, QStringLiteral("version.json didn't respond, so nobody can update."));
    EXPECT_EQ(AdminIntegrations::cards(d)[2].subtitle, QStringLiteral("Signed version.json and archive"));
}
