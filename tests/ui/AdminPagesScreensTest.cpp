/*
 * Loads five console pages one at a time from a made-up reply and checks their texts, their ink
 * and the colours their rules choose. The fixture captures the manager's fetch callback, and
 * reply() answers it, which fills the shared snapshot that has to be in place before loadPage()
 * builds a page. Expected texts are worked out by hand from fixture(), so a change to its numbers
 * has to be carried into the tests. After each load or scroll a test takes a shot before it
 * checks, since the checks read the items where they stand at that moment.
 */
#include "AdminPalette.h"
#include "ColourCheck.h"
#include "ScreenshotChecks.h"

#include "admin/AdminManager.h"
#include "admin/AdminSnapshot.h"
#include "foundation/Clock.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>

// The console's Security, Events & Logs, AI & Usage, System Health and Integrations pages under
// Xvfb, each in a scrolling page area as the console shows it, over one seeded reply. The
// pictures are kept where SARVEL_ADMIN_PAGES_SHOT_DIR points.
class AdminPagesScreens : public ScreenshotTest
{
protected:
    AdminPagesScreens() : ScreenshotTest("SARVEL_ADMIN_PAGES_TEST", "SARVEL_ADMIN_PAGES_SHOT_DIR") { shotSettleMs = 300; }

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        // Keeps the callback instead of answering, so the test decides when the reply arrives and
        // with what body.
        admin = std::make_unique<AdminManager>(
            [this](bool, std::function<void(int, QJsonObject)> done) { pending = std::move(done); });
        // With the zone and the clock both in UTC, days and times on the pages do not depend on
        // the machine.
        snapshot = std::make_unique<AdminSnapshot>(admin.get(), &clock, QStringLiteral("sarvel.app"), QTimeZone::utc());
        AdminSnapshot::setShared(snapshot.get());
    }
    void TearDown() override
    {
        // The page is closed before the snapshot it shows goes away, and the snapshot is freed
        // before the manager it was given.
        closeScene();
        AdminSnapshot::setShared(nullptr);
        snapshot.reset();
        admin.reset();
        ScreenshotTest::TearDown();
    }

    // Counts back from the fixed clock: 86400 gives 2026-03-31T10:00:00Z and 0 gives the clock's
    // own now.
    QString iso(qint64 secondsAgo) const { return clock.now().addSecs(-secondsAgo).toUTC().toString(Qt::ISODate); }

    // Starts a fetch and finishes it in one step. It must run before loadPage() in each test.
    void reply(const QJsonObject &body)
    {
        admin->refresh(true);
        // A refresh that asks for nothing would leave no callback, and calling an empty
        // std::function throws.
        ASSERT_TRUE(pending);
        pending(200, body);
    }

    // A small product a week after a release: some accounts on the old build, one shared
    // account, one unprotected table, and a log of `events` entries.
    QJsonObject fixture(int events = 24) const
    {
        // users and perUser are joined by id, so both are filled in the same loop.
        QJsonArray users, perUser;
        const char *emails[] = {"ada.lovelace@students.example.edu",
                                "bo@example.com",
                                "a.very.long.address.for.a.student.who.likes.long.names@university.example.org",
                                "chen@example.com",
                                "dee@example.com",
                                "eli@example.com"};
        for (int i = 0; i < 6; ++i) {
            const QString id = QStringLiteral("u%1").arg(i);
            QJsonObject u{{"id", id}, {"email", emails[i]}, {"createdAt", iso(86400 * (10 + i))}};
            // Account 3 has no sign-in at all, for "never signed in" on the Security page.
            if (i != 3)
                u.insert("lastSignInAt", iso(3600 * (i + 1)));
            // Account 4 alone carries the key, for "unconfirmed"; for the others it is absent
            // rather than true.
            if (i == 4)
                u.insert("confirmed", false);
            users.append(u);
            // Live sessions are 0, 7, 2, 3, 4, 5. Only account 1 is over 5, while account 5 stands
            // exactly at the limit and must not be counted. Builds alternate, three accounts on 56
            // and three on 57.
            perUser.append(QJsonObject{{"id", id}, {"liveSessions", i == 1 ? 7 : i}, {"build", i % 2 ? "57" : "56"}});
        }
        QJsonArray log;
        // kinds and details are read with the same index, so their order has to match: the "57"
        // belongs to a sign-in and the "4" to a feedback's stars.
        const char *kinds[] = {"signup", "confirmed", "signin", "mfa", "feedback", "change"};
        const char *details[] = {"via Google", "", "57", "totp", "4", "profiles: display name"};
        // Newest first, half an hour apart, so 200 entries reach back 100 hours. Kinds repeat
        // every 6 entries and users every 7, so the pairs vary. User u6 is not among the six
        // accounts and gives the "deleted account" row.
        for (int i = 0; i < events; ++i) {
            log.append(QJsonObject{{"at", iso(1800 * (i + 1))},
                                   {"kind", kinds[i % 6]},
                                   {"userId", QStringLiteral("u%1").arg(i % 7)},
                                   {"detail", details[i % 6]}});
        }
        QJsonArray daily;
        // Thirty rows, oldest first, the last one for the clock's own day.
        for (int d = 29; d >= 0; --d) {
            daily.append(QJsonObject{{"day", clock.now().addDays(-d).date().toString(Qt::ISODate)},
                                     {"activeUsers", 3},
                                     {"refreshes", 40 + d},
                                     {"signups", d % 3},
                                     {"signIns", 5}});
        }
        // The numbers are chosen to trip the pages' rules. The waitlist table has no row level
        // security, and with the account on 7 computers that leaves 2 of 4 checks passing. The 650
        // MB exceed the 500 MB limit. Builds add up to 3 + 3 + 1 = 7 accounts, of which the Health
        // page expects 3 on build 57 and 3 not updated, with "057" listed on its own.
        return QJsonObject{
            {"users", users},
            {"liveVersion", QJsonObject{{"version", "2.1"}, {"build", 57}, {"notes", "Calmer focus sounds."}}},
            {"updateServer", QJsonObject{{"reachable", true}, {"ms", 182}, {"status", 200}}},
            {"database", QJsonObject{{"ok", true}, {"ms", 41}}},
            {"security",
             QJsonObject{{"tables",
                          QJsonArray{QJsonObject{{"table", "profiles"}, {"rls", true}},
                                     QJsonObject{{"table", "feedback"}, {"rls", true}},
                                     QJsonObject{{"table", "waitlist"}, {"rls", false}}}},
                         {"admins", QJsonArray{"u0"}}}},
            {"analytics",
             QJsonObject{{"perUser", perUser},
                         {"events", log},
                         {"daily", daily},
                         {"monthlyActive", 5},
                         {"liveSessions", 22},
                         {"twoFactorUsers", 2},
                         {"unconfirmed", 1},
                         {"builds",
                          QJsonArray{QJsonObject{{"build", "57"}, {"users", 3}}, QJsonObject{{"build", "56"}, {"users", 3}},
                                     QJsonObject{{"build", "057"}, {"users", 1}}}},
                         {"signInMethods",
                          QJsonArray{QJsonObject{{"provider", "email"}, {"accounts", 5}, {"newLast30", 2}, {"lastUsed", iso(7200)}},
                                     QJsonObject{{"provider", "google"}, {"accounts", 1}}}},
                         {"database",
                          QJsonObject{{"sizeMB", 650.0},
                                      {"profiles", 6},
                                      {"feedback", 3},
                                      {"auditEntries", 41},
                                      {"focusSessions", 1234},
                                      {"waitlist", 0}}}}},
        };
    }

    // The page in a scrolling page area, as the console's shell holds it.
    void loadPage(const char *type, QSize size, int rangeDays = 30)
    {
        // Where the console puts a page: right of its sidebar and hairline, inset 28, at most 1240 wide.
        const int width = std::min(size.width() - 237 - 56, 1240);
        // The page is 1140 - 237 - 56 = 847 wide in the small window and 1240 in the large one.
        // type is pasted into the QML as the element's name, so it has to be a type the scene can
        // create.
        ScreenshotTest::load(QByteArray("Flickable { id: area; objectName: 'pageArea'; x: 237 + 28; y: 28; width: ") +
                                 QByteArray::number(width) +
                                 "; height: parent.height - 28; clip: true\n"
                                 "  contentWidth: width; contentHeight: page.implicitHeight + 28\n  " +
                                 type + " { id: page; objectName: 'page'; width: area.width; rangeDays: " +
                                 QByteArray::number(rangeDays) + " }\n}",
                             size, kConsoleBackground);
    }

    ScreenCheckOptions options() const
    {
        ScreenCheckOptions o;
        o.extraCards = {QStringLiteral("AdminPanel"), QStringLiteral("AdminKPI")};
        // A figure's label stands whole on its one line.
        o.mustShowWhole = {QStringLiteral("kpiLabel")};
        return o;
    }

    // The page draws: ink across its top and the named part shows.
    void expectDrawn(const QImage &shot, const char *part)
    {
        const QRect page = rectOf("page");
        ASSERT_FALSE(page.isEmpty());
        // Reads only the top 120 pixels of the page, so the shot has to be taken before the page
        // is scrolled.
        EXPECT_GT(inkedPixels(shot, QRect(page.x(), page.y(), page.width(), 120), kConsoleBackground), 400);
        const QRect r = rectOf(part);
        // Fails for a part that is absent or has no size. It leaves only this helper, and the test
        // goes on with its other checks.
        ASSERT_FALSE(r.isEmpty()) << part;
        // A tall part runs past the window's bottom, so only the piece inside the picture is read.
        EXPECT_GT(inkedPixels(shot, r.intersected(QRect(QPoint(0, 0), shot.size())), kConsoleBackground), 200) << part;
    }

    // Compares the texts of the scene with the shot, so both must show the same scroll position.
    // All faults are joined into one message.
    void expectColours(const QImage &shot, const QList<ColourCheck::Expected> &expected)
    {
        const QStringList faults = ColourCheck::faults(window->contentItem(), shot, expected);
        EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QLatin1Char('\n')));
    }

    // Returns the log rows that exist at this moment, not the entries of the log. Without a list
    // the result is empty, which callers check for.
    QList<QQuickItem *> eventRows() const
    {
        QList<QQuickItem *> out;
        QQuickItem *list = named("eventsList");
        if (!list)
            return out;
        // A list view keeps its rows under its content item, next to other helper items. Having a
        // kindLabel property tells a row from those.
        auto *content = list->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *child : content->childItems()) {
            if (child->isVisible() && child->property("kindLabel").isValid())
                out.append(child);
        }
        return out;
    }

    ManualClock clock{QDateTime(QDate(2026, 4, 1), QTime(10, 0), QTimeZone::utc())};
    // The callback of the latest fetch, set by the manager's request and called by reply().
    std::function<void(int, QJsonObject)> pending;
    std::unique_ptr<AdminManager> admin;
    std::unique_ptr<AdminSnapshot> snapshot;
};

// One reply serves all five pages, and each is loaded afresh for each window size.
TEST_F(AdminPagesScreens, EachPageShowsItsPartsAtBothSizes)
{
    reply(fixture());
    // The texts at the top of each page, and those once it is scrolled to its end; the colours
    // its rules choose at the top.
    const struct
    {
        // The QML type to load, the word used in the picture's file name, and the objectName of
        // the part that must show ink at the top.
        const char *type, *name, *part;
        QStringList top, end;
        QList<ColourCheck::Expected> colours;
    } pages[] = {
        {"AdminSecurityPage",
         "security",
         "securityChecks",
         {"Checks passing", "2 of 4", "33%", "Row Level Security on every table", "Off for waitlist",
          "No account signed in on more than 5 computers", "1 account(s) over 5"},
         {"Most signed-in computers", "Table protection", "waitlist", "Accounts to look at", "unconfirmed", "never signed in"},
         // Not every check passes: amber.
         {{"2 of 4", AdminPalette::amber}}},
        {"AdminEventsPage",
         "events",
         "eventsLog",
         {"Sign-up", "Email confirmed", "Data change", "Search email", "All events", "24 in the last 30 days", "Event log",
          "build 57", "via Google"},
         {"4 \u2605", "deleted account", "profiles: display name"},
         {{"Sign-up", AdminPalette::teal},
          {"Email confirmed", AdminPalette::green},
          {"Sign-in", AdminPalette::whiteAt(0.55f)},
          {"Two-factor on", AdminPalette::green},
          {"Feedback", AdminPalette::amber},
          {"Data change", AdminPalette::amberAt(0.7f)}}},
        {"AdminUsagePage",
         "usage",
         "usageLimits",
         {"650.0 MB", "of 500 MB free", "Free plan limits", "650.0 of 500 MB", "5 of 50,000", "Rows stored", "1234"},
         {"AI requests and cost", "Not tracked, by design"},
         {}},
        {"AdminHealthPage",
         "health",
         "healthBuilds",
         {"Update server", "182 ms", "query took 41 ms", "build 57", "3 of 7", "3 not updated", "Builds in use", "Build 057",
          "Not updated yet"},
         {"What's live", "Calmer focus sounds.", "Maintenance mode"},
         // The update server and the database answer: both up, in green.
         {{"Up", AdminPalette::green}}},
        {"AdminIntegrationsPage",
         "integrations",
         "integrationsGrid",
         {"Google sign-in", "Email sign-in & codes", "Working", "Unconfirmed accounts",
          "sarvel.app \u00B7 signed version.json and archive"},
         {"2.1 \u00B7 build 57", "650.0 MB of 500 MB", "2 of 3", "On students' computers only", "Calendars and reminders"},
         {}},
    };
    // The smallest window tests for cut texts, the large one for the page held at its greatest
    // width.
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        for (const auto &p : pages) {
            SCOPED_TRACE(std::string(p.type) + " at " + std::to_string(size.width()));
            loadPage(p.type, size);
            const QString name = QStringLiteral("admin-%1-%2x%3").arg(p.name).arg(size.width()).arg(size.height());
            const QImage top = shoot(name);
            expectDrawn(top, p.part);
            checkScreen(p.top, options());
            // Comes before the scroll, because top shows the page at its start.
            expectColours(top, p.colours);
            QQuickItem *area = named("pageArea");
            // The lower bound of 0 keeps a page shorter than its area where it is.
            area->setProperty("contentY", std::max<qreal>(0, area->property("contentHeight").toReal() - area->height()));
            shoot(name + QStringLiteral("-end"));
            checkScreen(p.end, options());
        }
    }
}

// The reply carries only its time, so each section a page reads is absent. Shares must come out as
// "0%" and "0 of 0" although there is nothing to divide by, and lists must show their empty text.
TEST_F(AdminPagesScreens, EmptyRepliesShowTheEmptyStates)
{
    reply(QJsonObject{{"generatedAt", iso(0)}});
    const struct
    {
        const char *type, *name;
        QStringList keys;
    } pages[] = {
        {"AdminSecurityPage", "security", {"No one is signed in.", "None", "0%", "Largest is 0"}},
        {"AdminEventsPage", "events", {"No events match.", "0 in the last 30 days"}},
        {"AdminHealthPage", "health", {"Down", "no answer", "Error", "No builds reported yet.", "Everyone is up to date"}},
        {"AdminIntegrationsPage", "integrations", {"Unused", "never", "0 of 0", "0.0 MB of 500 MB"}},
    };
    for (const auto &p : pages) {
        SCOPED_TRACE(p.type);
        loadPage(p.type, QSize(1140, 740));
        const QImage shot = shoot(QStringLiteral("admin-%1-empty").arg(p.name));
        checkScreen(p.keys, options());
        // No answer from the update server, no database: both down, in red.
        if (QByteArray(p.type) == "AdminHealthPage")
            expectColours(shot, {{"Down", AdminPalette::red}, {"Error", AdminPalette::red}});
    }
}

// Uses a log far longer than the window to show that rows are made on demand, and that a search
// acts on the whole log and not only on the rows that exist.
TEST_F(AdminPagesScreens, TheEventLogMakesRowsOnlyInViewAndFollowsItsFilters)
{
    reply(fixture(200));
    loadPage("AdminEventsPage", QSize(1140, 740), 90);
    shoot(QStringLiteral("admin-events-long-top"));
    // Collected after the shot, when the list has had time to make its rows.
    const QList<QQuickItem *> top = eventRows();
    ASSERT_FALSE(top.isEmpty());
    EXPECT_LT(top.size(), 30) << "rows made for a log of 200";

    // Scrolled to the end, the last rows exist and the first ones are gone.
    QQuickItem *area = named("pageArea");
    // Needs no lower bound here, as 200 entries are taller than the area.
    area->setProperty("contentY", area->property("contentHeight").toReal() - area->height());
    const QImage end = shoot(QStringLiteral("admin-events-long-end"));
    const QList<QQuickItem *> bottom = eventRows();
    // Guards the search for the lowest row, which would stay at 0 without rows.
    ASSERT_FALSE(bottom.isEmpty());
    EXPECT_LT(bottom.size(), 30);
    qreal lowest = 0;
    for (QQuickItem *row : bottom)
        lowest = std::max(lowest, row->y());
    auto *list = named("eventsList");
    EXPECT_GT(lowest, list->height() - 40) << "the log's last row is made once scrolled to";
    checkScreen({}, options());

    // Typing a search narrows the log and its count line at once; the figures stay.
    area->setProperty("contentY", 0);
    QQuickItem *search = named("eventsSearch");
    ASSERT_TRUE(search);
    // The keys below go to the window, which passes them to the item that has the focus.
    search->forceActiveFocus();
    for (const char key : QByteArray("  BO@"))
        QTest::keyClick(window.get(), key);
    settleFor(50);
    // Only account 1 matches. It has the entries 1, 8, 15 and so on up to 197, which makes 29 of
    // the 200, and all lie within the 90 days.
    EXPECT_EQ(named("eventsCountLine")->property("text").toString(), QStringLiteral("29 in the last 90 days"));
    shoot(QStringLiteral("admin-events-searched"));
    checkScreen({"29 in the last 90 days", "bo@example.com"}, options());
}
