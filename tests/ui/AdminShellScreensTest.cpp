#include "AdminPalette.h"
#include "ColourCheck.h"
#include "DevBackend.h"
#include "FakeSecretStore.h"
#include "LayoutCheck.h"
#include "ScreenshotChecks.h"
#include "SharedAppState.h"
#include "TestLane.h"

#include "StandInServices.h"
#include "account/AuthManager.h"
#include "account/KeychainStore.h"
#include "account/TurnstileGate.h"
#include "admin/AdminManager.h"
#include "admin/AdminSnapshot.h"
#include "foundation/Clock.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickItem>
#include <QTimeZone>
#include <QWheelEvent>

// The admin console's shell and Overview page under Xvfb, over a reply built here; the pictures
// are kept where SARVEL_ADMIN_SHELL_SHOT_DIR points.
namespace {

// A Wednesday afternoon in Berlin.
const QDateTime kNow(QDate(2026, 4, 1), QTime(15, 0), QTimeZone("Europe/Berlin"));

QString iso(qint64 secondsBefore)
{
    return kNow.addSecs(-secondsBefore).toUTC().toString(Qt::ISODate);
}

// Forty days of activity, six accounts, a handful of events and one old build in use.
QJsonObject fixtureReply()
{
    QJsonArray daily;
    for (int i = 0; i < 40; ++i) {
        daily.append(QJsonObject{{"day", kNow.date().addDays(i - 39).toString(Qt::ISODate)},
                                 {"activeUsers", 3 + (i * 7) % 5},
                                 {"signups", i % 3}});
    }
    QJsonArray users;
    const char *emails[] = {"ada.lovelace@example.org", "grace@example.org",
                            "linus@example.org",        "a.very.long.address.for.a.student.of.the.school@university.example.org",
                            "kim@example.org",          "noor@example.org"};
    for (int i = 0; i < 6; ++i) {
        QJsonObject u{{"id", QStringLiteral("u%1").arg(i)}, {"email", emails[i]}, {"lastSignInAt", iso(3600 * (i + 1))}};
        if (i != 5)
            u.insert("createdAt", iso(86400 * (i * 3 + 1)));
        if (i == 1)
            u.insert("provider", "google");
        users.append(u);
    }
    QJsonArray events{
        QJsonObject{{"at", iso(300)}, {"kind", "signin"}, {"userId", "u0"}, {"detail", "57"}},
        QJsonObject{{"at", iso(4000)}, {"kind", "feedback"}, {"userId", "u1"}, {"detail", "4"}},
        QJsonObject{{"at", iso(9000)}, {"kind", "signup"}, {"userId", "u3"}},
        QJsonObject{{"at", iso(20000)}, {"kind", "confirmed"}, {"userId", "gone"}},
        QJsonObject{{"at", iso(90000)}, {"kind", "mfa"}, {"userId", "u2"}},
        QJsonObject{{"at", iso(200000)}, {"kind", "change"}, {"detail", "profiles"}},
        QJsonObject{{"at", iso(300000)}, {"kind", "signin"}, {"userId", "u4"}, {"detail", "56"}},
    };
    return QJsonObject{
        {"users", users},
        {"generatedAt", iso(0)},
        {"liveVersion", QJsonObject{{"version", "2.1"}, {"build", 57}}},
        {"updateServer", QJsonObject{{"reachable", true}, {"ms", 84}}},
        {"database", QJsonObject{{"ok", true}, {"ms", 12}}},
        {"analytics",
         QJsonObject{{"daily", daily},
                     {"weeklyActive", 4},
                     {"monthlyActive", 6},
                     {"returningUsers", 3},
                     {"twoFactorUsers", 1},
                     {"unconfirmed", 1},
                     {"database", QJsonObject{{"sizeMB", 512.25}}},
                     {"builds", QJsonArray{QJsonObject{{"build", "57"}, {"users", 4}}, QJsonObject{{"build", "56"}, {"users", 2}}}},
                     {"signInMethods",
                      QJsonArray{QJsonObject{{"provider", "email"}, {"accounts", 5}, {"lastUsed", iso(300)}},
                                 QJsonObject{{"provider", "google"}, {"accounts", 1}, {"lastUsed", iso(90000)}}}},
                     {"events", events}}},
        {"security",
         QJsonObject{
             {"tables",
              QJsonArray{QJsonObject{{"table", "profiles"}, {"rls", true}}, QJsonObject{{"table", "feedback"}, {"rls", false}}}}}},
    };
}

} // namespace

class AdminShellScreens : public ScreenshotTest
{
protected:
    AdminShellScreens() : ScreenshotTest("SARVEL_ADMIN_SHELL_SHOTS", "SARVEL_ADMIN_SHELL_SHOT_DIR") { shotSettleMs = 500; }

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        state = std::make_unique<SharedAppState>(&clock);
        state->setSelectedTab(QStringLiteral("admin"));
        admin = std::make_unique<AdminManager>([this](bool, std::function<void(int, QJsonObject)> done) {
            ++requests;
            if (answer)
                answer(std::move(done));
            else
                held.append(std::move(done));
        });
        AdminManager::setShared(admin.get());
        snapshot = std::make_unique<AdminSnapshot>(admin.get(), &clock, QStringLiteral("sarvel.example"), kNow.timeZone());
        AdminSnapshot::setShared(snapshot.get());
    }
    void TearDown() override
    {
        if (!running())
            return;
        closeScene();
        AdminSnapshot::setShared(m_accountServices->adminSnapshot);
        snapshot.reset();
        AdminManager::setShared(m_accountServices->admin);
        admin.reset();
        state.reset();
        ScreenshotTest::TearDown();
    }

    // The console as the window shows it, filling the window.
    void openConsole(QSize size) { load("AdminConsoleView { anchors.fill: parent; open: true }", size, QColor(13, 14, 17)); }
    void holdFixture()
    {
        answer = [](std::function<void(int, QJsonObject)> done) { done(200, fixtureReply()); };
        admin->refresh(true);
        ASSERT_FALSE(admin->overview().isEmpty());
    }
    // Scrolls the console's page area so that the item called `name` starts near its top.
    void scrollTo(const char *name)
    {
        QQuickItem *area = named("adminPageArea");
        QQuickItem *target = named(name);
        ASSERT_TRUE(area && target) << name;
        const qreal y = target->mapToItem(area->property("contentItem").value<QQuickItem *>(), QPointF(0, 0)).y();
        const qreal most = qMax<qreal>(0, area->property("contentHeight").toReal() - area->height());
        area->setProperty("contentY", qBound<qreal>(0, y - 20, most));
    }
    QString pageTitle() const
    {
        QQuickItem *t = named("adminPageTitle");
        return t ? t->property("text").toString() : QString();
    }
    void click(const char *name)
    {
        QQuickItem *item = named(name);
        ASSERT_TRUE(item && item->isVisible()) << name;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    int inkOf(const QImage &shot, const char *name) const { return inkedPixels(shot, rectOf(name), QColor(22, 23, 28)); }
    void expectColours(const QImage &shot, const QList<ColourCheck::Expected> &expected)
    {
        const QStringList faults = ColourCheck::faults(window->contentItem(), shot, expected);
        EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QLatin1Char('\n')));
    }
    qreal contentY() const { return named("adminPageArea")->property("contentY").toReal(); }

    ManualClock clock{kNow};
    std::unique_ptr<SharedAppState> state;
    std::unique_ptr<AdminManager> admin;
    std::unique_ptr<AdminSnapshot> snapshot;
    std::function<void(std::function<void(int, QJsonObject)>)> answer;
    QList<std::function<void(int, QJsonObject)>> held;
    int requests = 0;
};

// Under the window's title strip, the console's sidebar and the line beside it start at the
// strip's foot: nothing runs through a menu title or a window button, though the menus reach past
// the sidebar's width.
TEST_F(AdminShellScreens, NothingCrossesTheWindowsTitleStrip)
{
    holdFixture();
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        load("id: scene\n"
             "AdminConsoleView { anchors.fill: parent; open: true }\n"
             "WindowChrome { anchors.left: parent.left; anchors.right: parent.right; window: scene }\n",
             size, QColor(13, 14, 17));
        QQuickItem *focus = waitForItem("windowMenu-Focus", 5000);
        ASSERT_TRUE(focus);
        ASSERT_GT(rectOf("windowMenu-Focus").right(), rectOf("adminSidebar").right()) << "the menus fit beside the sidebar";
        shoot(QStringLiteral("admin-title-strip-%1").arg(size.width()));
        QStringList crossings;
        for (const QString &fault : LayoutCheck::faults(window->contentItem()))
            if (fault.contains(QLatin1String("title strip")))
                crossings << fault;
        EXPECT_TRUE(crossings.isEmpty()) << qPrintable(crossings.join(QLatin1Char('\n')));
        EXPECT_GE(rectOf("adminSidebar").top(), rectOf("windowMenu-Focus").bottom());
    }
}

TEST_F(AdminShellScreens, OverviewAtBothSizes)
{
    holdFixture();
    const int before = requests;
    // A figure's label stands whole on its one line at either size.
    ScreenCheckOptions whole;
    whole.mustShowWhole = {QStringLiteral("kpiLabel")};
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        openConsole(size);
        ASSERT_TRUE(waitForItem("overviewKpis"));
        EXPECT_EQ(requests, before) << "a held reply shows at once, with no load";
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        const QImage top = shoot(QStringLiteral("admin-overview-") + tag);
        checkScreen({"Sarvel",
                     "Control room",
                     "Monitor",
                     "Overview",
                     "Back to Sarvel",
                     "Live",
                     "30d",
                     "Refresh",
                     "Accounts",
                     "Active today",
                     "Active, last 30 days",
                     "New sign-ups",
                     "Weekly / monthly active",
                     "Update server",
                     "Daily active people",
                     "Last 30 Days, with the 30 days before dashed for comparison",
                     "Integration health",
                     "Google sign-in",
                     "Email sign-in & codes",
                     "12 ms \u00B7 512.2 MB"}, // as "%.1f" writes 512.25
                    whole);
        for (const char *subject : {"adminSidebar", "overviewKpis", "overviewHealth"})
            EXPECT_GT(inkOf(top, subject), 200) << subject << " draws nothing at " << qPrintable(tag);
        // The colours its rules choose: sign-ups rose (30 against 9) and read green, the server
        // is up in green, the sidebar counts the alerts in the colour of the worst (a critical
        // one: red) and the accounts in the muted colour.
        expectColours(top,
                      {{"\u25B2 233%", AdminPalette::green},
                       {"Up", AdminPalette::green},
                       {"adminBadge:Overview", AdminPalette::red},
                       {"adminBadge:Users", AdminPalette::muted}});

        // The lower half: attention, recent activity and sign-ups, and the route tiles.
        scrollTo("overviewAttention");
        const QImage lower = shoot(QStringLiteral("admin-overview-lower-") + tag);
        checkScreen({"Needs attention", "Recent activity", "Recent sign-ups", "Events & Logs", "deleted account",
                     "grace@example.org", "Sign-in", "Feedback", "Analytics", "System Health", "Security",
                     "4 of 6 people on the live build"});
        for (const char *subject : {"overviewAttention", "overviewRecentActivity", "overviewSignups", "overviewRoutes"})
            EXPECT_GT(inkOf(lower, subject), 200) << subject << " draws nothing at " << qPrintable(tag);
        // Each alert's dot in its level's colour, each event's kind in its own.
        expectColours(lower,
                      {{"alertDot:Row Level Security is off", AdminPalette::red},
                       {"alertDot:Database is 512 MB of 500 MB", AdminPalette::amber},
                       {"alertDot:1 email(s) never confirmed", AdminPalette::teal},
                       {"Sign-in", AdminPalette::whiteAt(0.55f)},
                       {"Feedback", AdminPalette::amber},
                       {"Sign-up", AdminPalette::teal},
                       {"Email confirmed", AdminPalette::green}});
    }
}

TEST_F(AdminShellScreens, LoaderThenErrorBanner)
{
    openConsole(QSize(1140, 740));
    // No reply held: one load at once, its loader meanwhile.
    ASSERT_TRUE(settleUntil([&] { return held.size() == 1; }, 5000));
    const QImage loading = shoot(QStringLiteral("admin-loading"));
    checkScreen({"Loading the overview…", "Loading…", "Overview"});
    EXPECT_GT(inkOf(loading, "adminLoading"), 20);
    QQuickItem *refresh = named("adminRefresh");
    ASSERT_TRUE(refresh);
    EXPECT_FALSE(refresh->isEnabled());

    held.takeFirst()(500, {});
    const QImage failed = shoot(QStringLiteral("admin-error"));
    checkScreen({"Couldn't load the overview. Try again.", "Nothing loaded yet. Press Refresh.", "Refresh"});
    EXPECT_GT(inkOf(failed, "adminError"), 50);
    EXPECT_TRUE(refresh->isEnabled());

    // Ctrl+R loads again; the answer replaces the loader with the page.
    answer = [](std::function<void(int, QJsonObject)> done) { done(200, fixtureReply()); };
    window->requestActivate();
    QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(waitForItem("overviewKpis", 5000));
    EXPECT_FALSE(named("adminError")->isVisible());
}

TEST_F(AdminShellScreens, PagesOpenFromTheSidebarTilesAndAlerts)
{
    holdFixture();
    openConsole(QSize(1600, 1000));
    ASSERT_TRUE(waitForItem("overviewKpis"));
    EXPECT_EQ(pageTitle(), QStringLiteral("Overview"));

    // Badges: the overview's warnings and worse, and every account.
    QQuickItem *users = named("adminBadge:Users");
    ASSERT_TRUE(users);
    EXPECT_EQ(users->property("text").toString(), QStringLiteral("6"));

    click("adminPage:Admin Settings");
    EXPECT_EQ(pageTitle(), QStringLiteral("Admin Settings"));
    click("adminPage:Overview");
    ASSERT_TRUE(waitForItem("route:Security"));
    scrollTo("overviewRoutes");
    settleFor(100);
    ASSERT_GT(contentY(), 0);
    click("route:Security");
    EXPECT_EQ(pageTitle(), QStringLiteral("Security"));
    EXPECT_EQ(contentY(), 0) << "a page opens at its top";

    // The range control stores days, without an account suffix.
    click("adminPage:Overview");
    QQuickItem *range = named("adminRange");
    ASSERT_TRUE(range);
    const QPointF first = range->mapToScene(QPointF(12, range->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, first.toPoint());
    EXPECT_EQ(prefs()->intValue(QStringLiteral("admin.range")), 7);
    ASSERT_TRUE(settleUntil([&] { return !named("overviewActivity") ? false : true; }, 2000));

    click("adminBack");
    EXPECT_EQ(state->selectedTab(), QStringLiteral("dashboard"));
}

// Each page opens at its top, whichever way it is opened; an address holding a line break stays
// on its one line of the recent sign-ups and its one row of the accounts table.
TEST_F(AdminShellScreens, PagesOpenAtTheTopAndAddressesStayOnOneLine)
{
    answer = [](std::function<void(int, QJsonObject)> done) {
        QJsonObject reply = fixtureReply();
        QJsonArray users = reply["users"].toArray();
        users.append(QJsonObject{{"id", "u6"}, {"email", "new.student@\nexample.org\r\nsecond line"}, {"createdAt", iso(60)}});
        reply["users"] = users;
        done(200, reply);
    };
    admin->refresh(true);
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(tag.toStdString());
        openConsole(size);
        ASSERT_TRUE(waitForItem("overviewKpis"));
        scrollTo("overviewSignups");
        settleFor(100);
        ASSERT_GT(contentY(), 0);
        shoot(QStringLiteral("admin-overview-signups-") + tag);
        checkScreen({"Recent sign-ups"});
        const QList<QQuickItem *> signups = allNamed("signupEmail");
        ASSERT_EQ(signups.size(), 4) << "the four newest accounts";
        for (QQuickItem *line : signups) {
            EXPECT_EQ(line->property("lineCount").toInt(), 1) << line->property("text").toString().toStdString();
            EXPECT_EQ(line->height(), signups.first()->height());
        }
        // The newest sign-up, whole on its line rather than cut at its first break.
        EXPECT_EQ(signups.first()->property("text").toString(), QStringLiteral("new.student@ example.org second line"));

        // A page opens at its top, even while the wheel still scrolls the page before.
        QQuickItem *area = named("adminPageArea");
        const QPointF inArea = area->mapToScene(QPointF(area->width() / 2, area->height() / 2));
        for (int notch = 0; notch < 3; ++notch) {
            QWheelEvent wheel(inArea, window->mapToGlobal(inArea), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(window.get(), &wheel);
        }
        click("adminPage:Analytics");
        ASSERT_TRUE(waitForItem("analyticsTabs"));
        settleFor(1500);
        ASSERT_TRUE(area->property("contentHeight").toReal() > area->height() || size.height() > 740)
            << "Analytics scrolls in the smallest window";
        EXPECT_EQ(contentY(), 0) << "Analytics opens at its top";

        click("adminPage:Users");
        EXPECT_EQ(contentY(), 0) << "the Users page opens at its top";
        ASSERT_TRUE(waitForItem("adminUsersList"));
        settleFor(200);
        shoot(QStringLiteral("admin-users-line-break-") + tag);
        const QList<QQuickItem *> rows = allNamed("adminUserEmail");
        ASSERT_EQ(rows.size(), 7);
        for (QQuickItem *row : rows) {
            EXPECT_EQ(row->property("lineCount").toInt(), 1) << row->property("text").toString().toStdString();
            EXPECT_EQ(row->height(), rows.first()->height());
        }
    }
}

// Live refresh runs while the console is in an open window and Sarvel is in front; closing
// the window sends nothing more.
TEST_F(AdminShellScreens, LiveRefreshOnlyWhileTheWindowIsOpen)
{
    holdFixture();
    openConsole(QSize(1140, 740));
    window->requestActivate();
    ASSERT_TRUE(settleUntil([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }, 5000));
    const int before = requests;
    ASSERT_TRUE(settleUntil([&] { return requests >= before + 2; }, 5000)) << "a silent refresh every second";
    QQuickItem *live = named("adminLive");
    ASSERT_TRUE(live && live->isVisible());

    window->hide();
    settleFor(100);
    const int closed = requests;
    settleFor(2500);
    EXPECT_EQ(requests, closed) << "nothing is sent with the window closed";

    // Turned off: "Updated" and the reply's time instead of "Live", and no more refreshes.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    prefs()->setValue(QStringLiteral("admin.autoRefresh"), false);
    settleFor(100);
    const int off = requests;
    settleFor(2500);
    EXPECT_EQ(requests, off);
    EXPECT_FALSE(live->isVisible());
    QQuickItem *updated = named("adminUpdated");
    ASSERT_TRUE(updated && updated->isVisible());
    EXPECT_TRUE(updated->property("text").toString().startsWith(QStringLiteral("Updated ")));
}

#ifdef SARVEL_DEVBACKEND

// The console against the local backend process.
class AdminConsoleOverTheBackend : public ScreenshotTest
{
protected:
    AdminConsoleOverTheBackend() : ScreenshotTest("SARVEL_ADMIN_SHELL_SHOTS", "SARVEL_ADMIN_SHELL_SHOT_DIR") {}

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        qunsetenv("SARVEL_TURNSTILE_SITE_KEY");
        startBackend({"--admin", kEmail});
        turnstile = std::make_unique<TurnstileGate>(prefs());
        TurnstileGate::setShared(turnstile.get());
        auth = std::make_unique<AuthManager>(AuthManager::Services{Clock::system(), prefs(), turnstile.get(), nullptr, keychain});
        AccountService::setShared(auth.get());
        {
            auto services = stateServices(Clock::system());
            services.auth = auth.get();
            session = std::make_unique<SharedSession>(services);
        }
        admin = std::make_unique<AdminManager>([this, a = auth.get()](bool checkOnly, std::function<void(int, QJsonObject)> done) {
            a->adminOverview(checkOnly, askZone, std::move(done));
        });
        AdminManager::setShared(admin.get());
        snapshot = std::make_unique<AdminSnapshot>(admin.get(), Clock::system(), QStringLiteral("sarvel.example"));
        AdminSnapshot::setShared(snapshot.get());
        auth->start();
    }
    void TearDown() override
    {
        if (!running())
            return;
        closeScene();
        AdminSnapshot::setShared(m_accountServices->adminSnapshot);
        snapshot.reset();
        AdminManager::setShared(m_accountServices->admin);
        admin.reset();
        session.reset();
        AccountService::setShared(nullptr);
        auth.reset();
        TurnstileGate::setShared(m_accountServices->turnstile);
        standInAccount()->setUserID(std::nullopt);
        keychain.waitForIdle(5000);
        backend.stop();
        ScreenshotTest::TearDown();
    }
    void startBackend(const QStringList &extra)
    {
        QString why;
        ASSERT_TRUE(backend.start(QStringLiteral("admin-refusal-secret"), QStringList{"--code-interval", "0"} + extra, &why))
            << why.toStdString();
    }
    // Signs up through the account service and confirms the mailed code: a live session.
    void signUp()
    {
        bool signedUp = false;
        auth->signUp(kEmail, kPassword, [&] { signedUp = true; });
        ASSERT_TRUE(settleUntil([&] { return signedUp; }, 20000));
        std::optional<bool> verified;
        auth->verifyEmailCode(backend.lastCode(kEmail, QStringLiteral("signup")), [&](bool ok) { verified = ok; });
        ASSERT_TRUE(settleUntil([&] { return verified.has_value(); }, 20000));
        ASSERT_TRUE(*verified);
    }

    // The zone the console names in its requests; none: the backend's days.
    QString askZone;
    static inline const QString kEmail = QStringLiteral("admin@example.org");
    static inline const QString kPassword = QStringLiteral("Kettle-Orbit-Maple-77");
    DevBackend backend{QStringLiteral(SARVEL_DEVBACKEND)};
    FakeSecretStore secrets;
    TestLane keyringLane;
    KeychainStore keychain{&secrets, keyringLane};
    std::unique_ptr<TurnstileGate> turnstile;
    std::unique_ptr<AuthManager> auth;
    std::unique_ptr<SharedSession> session;
    // The console's clock, where a test sets one; it outlives the snapshot that reads it.
    std::unique_ptr<ManualClock> consoleClock;
    std::unique_ptr<AdminManager> admin;
    std::unique_ptr<AdminSnapshot> snapshot;
};

// An administrator's console ends, and the window's own pages return, once a refresh answers
// that the account is not an admin.
TEST_F(AdminConsoleOverTheBackend, TheConsoleEndsWhenTheAccountIsNoLongerAnAdmin)
{
    signUp();
    admin->activateAccount();
    ASSERT_TRUE(settleUntil([&] { return admin->isAdmin(); }, 20000)) << "the backend's check names an administrator";
    MeboAppStateManager::shared()->setSelectedTab(QStringLiteral("admin"));

    load("MainContentView { anchors.fill: parent }", QSize(1140, 740));
    window->requestActivate();
    ASSERT_TRUE(waitForItem("adminConsole"));
    // The console loads the backend's own figures.
    ASSERT_TRUE(waitForItem("overviewKpis", 20000));
    EXPECT_FALSE(named("sidebarColumn")) << "the console takes the whole window";

    // The same data, served again without this account among the administrators.
    backend.stop();
    startBackend({});
    QQuickItem *refresh = named("adminRefresh");
    ASSERT_TRUE(refresh);
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier,
                      refresh->mapToScene(QPointF(refresh->width() / 2, refresh->height() / 2)).toPoint());
    ASSERT_TRUE(settleUntil([&] { return !admin->isAdmin(); }, 20000));
    EXPECT_EQ(admin->errorText(), QStringLiteral("This account isn't an admin."));
    EXPECT_TRUE(settleUntil([&] { return !named("adminConsole") && named("sidebarColumn"); }, 5000))
        << "the console closes and the window's own pages return";
}

// A console in Los Angeles over a backend in UTC, at 20:30 on 10 March in Los Angeles (03:30 on
// the 11th in UTC): it asks for its own days, so "Active today" counts the people of its today,
// those on both sides of its midnight placed right, and the chart's last day is today.
TEST_F(AdminConsoleOverTheBackend, TodayIsTheConsolesToday)
{
    backend.stop();
    backend.setEnvironmentVariable(QStringLiteral("TZ"), QStringLiteral("UTC"));
    startBackend({"--admin", kEmail, "--now", "2026-03-11T03:30:00Z"});
    signUp();
    // Before its midnight, after it, and one of each; the administrator signed in at 20:30.
    QString why;
    ASSERT_TRUE(backend.execute(
        {"insert into users(id, email, confirmed, created_at) values('early', 'early@example.org', 1, '2026-03-10T06:00:00.000Z'),"
         " ('late', 'late@example.org', 1, '2026-03-11T02:00:00.000Z'), ('both', 'both@example.org', 1, '2026-02-01T12:00:00.000Z')",
         "insert into activity(user_id, slot, refreshes, sign_ins) values('early', strftime('%s', '2026-03-10 06:00'), 0, 1),"
         " ('late', strftime('%s', '2026-03-11 02:00'), 0, 1), ('both', strftime('%s', '2026-03-10 06:45'), 0, 1),"
         " ('both', strftime('%s', '2026-03-10 07:15'), 1, 0)"},
        &why))
        << why.toStdString();

    const QTimeZone losAngeles("America/Los_Angeles");
    consoleClock = std::make_unique<ManualClock>(QDateTime(QDate(2026, 3, 10), QTime(20, 31), losAngeles));
    askZone = QString::fromLatin1(losAngeles.id());
    snapshot = std::make_unique<AdminSnapshot>(admin.get(), consoleClock.get(), QStringLiteral("sarvel.example"), losAngeles);
    AdminSnapshot::setShared(snapshot.get());
    admin->activateAccountKnown(true);

    load("AdminConsoleView { anchors.fill: parent; open: true }", QSize(1140, 740), QColor(13, 14, 17));
    ASSERT_TRUE(waitForItem("overviewKpis", 20000));
    const AdminData &data = snapshot->data();
    ASSERT_FALSE(data.daily.isEmpty());
    EXPECT_EQ(data.daily.last().day, QDate(2026, 3, 10).startOfDay(losAngeles)) << "the chart ends today";
    // The figure cards as the page shows them, by label.
    const auto figure = [&](const QString &label) {
        QList<QQuickItem *> queue{window->contentItem()};
        while (!queue.isEmpty()) {
            QQuickItem *item = queue.takeFirst();
            if (item->property("label").toString() == label && item->property("value").isValid())
                return item->property("value").toString();
            queue += item->childItems();
        }
        return QString();
    };
    EXPECT_EQ(figure(QStringLiteral("Active today")), QStringLiteral("3")) << "the administrator, late and both";
    EXPECT_EQ(figure(QStringLiteral("Accounts")), QStringLiteral("4"));
    shoot(QStringLiteral("admin-overview-los-angeles"));
    checkScreen({"Active today", "Accounts"});
}

#endif
