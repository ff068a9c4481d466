// The admin console's Users page (figures, toolbar, accounts table, account detail and the ban
// confirmation) and its Admin Settings page, drawn on a real X server from a seeded reply. Run
// by the "admin_users_screens_xvfb" test; skipped in the plain offscreen run. The pictures are
// kept where SARVEL_ADMIN_USERS_SHOT_DIR points.
#include "AdminPalette.h"
#include "ColourCheck.h"
#include "ScreenshotChecks.h"

#include "admin/AdminManager.h"
#include "admin/AdminSnapshot.h"
#include "foundation/Clock.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdlib>

namespace {

// Turns the time to UTC first so the text ends in "Z". Without that, a local time is written with
// no offset and a reader can't place it. Qt::ISODate keeps whole seconds only.
QString iso(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODate);
}

// Seven accounts around now: every marker, both providers, live and old builds, an account that
// never signed in and one without a usage record.
QJsonObject seededReply()
{
    // One reading of the clock serves the whole reply, so the gaps between accounts are exact: u7
    // signed in 90 seconds ago and u3 600 seconds ago, which fixes their order under the "Last
    // seen" sort.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    // Counts days back from the local date: days({0, 1}) gives today and yesterday as yyyy-MM-dd.
    // Entries such as {1, 2, 3} leave today out.
    const auto days = [&](std::initializer_list<int> back) {
        QJsonArray out;
        for (int b : back)
            out.append(today.addDays(-b).toString(Qt::ISODate));
        return out;
    };
    // The extra fields come in by value, so the id and email go into this call's own copy. A field
    // that isn't passed is absent from the JSON, not null or false: u4 has no lastSignInAt, and u1
    // has no "confirmed" yet its detail must read "Yes".
    const auto user = [](const char *id, const char *email, QJsonObject more) {
        more.insert("id", id);
        more.insert("email", email);
        return more;
    };
    // The expected texts further down are worked out from these numbers, so a change here means a
    // change there. The users and the perUser records are joined by id: u4 has no record at all,
    // u6 has one without a build, and u3 is an administrator only because security.admins names
    // it.
    return QJsonObject{
        {"users",
         QJsonArray{
             user("u1", "maya.okafor@student.example.edu",
                  {{"provider", "google"}, {"createdAt", iso(now.addDays(-40))}, {"lastSignInAt", iso(now.addSecs(-3 * 3600))}}),
             user("u2", "leo.brandt@example.com", {{"createdAt", iso(now.addDays(-3))}, {"lastSignInAt", iso(now.addDays(-1))}}),
             user("u3", "admin@sarvel.example", {{"createdAt", iso(now.addDays(-200))}, {"lastSignInAt", iso(now.addSecs(-600))}}),
             user("u4", "quiet.student@example.org", {{"confirmed", false}, {"createdAt", iso(now.addDays(-2))}}),
             user("u5", "a.very.long.address.for.a.student.who.likes.long.names@university-of-somewhere.example.edu",
                  {{"provider", "apple"}, {"createdAt", iso(now.addDays(-90))}, {"lastSignInAt", iso(now.addDays(-12))}}),
             user("u6", "banned.person@example.net",
                  {{"banned", true},
                   {"confirmed", false},
                   {"createdAt", iso(now.addDays(-60))},
                   {"lastSignInAt", iso(now.addDays(-30))}}),
             user("u7", "sam@example.com", {{"createdAt", iso(now.addDays(-1))}, {"lastSignInAt", iso(now.addSecs(-90))}}),
         }},
        {"analytics",
         QJsonObject{{"unconfirmed", 3},
                     {"perUser",
                      QJsonArray{
                          QJsonObject{{"id", "u1"},
                                      {"build", "57"},
                                      {"activeDays", 24},
                                      {"sessions", 9},
                                      {"liveSessions", 2},
                                      {"mfa", true},
                                      {"activeDates", days({0, 1, 2, 4, 5, 8, 9, 10, 15, 22, 28})}},
                          QJsonObject{{"id", "u2"},
                                      {"build", "56"},
                                      {"activeDays", 3},
                                      {"sessions", 1},
                                      {"liveSessions", 1},
                                      {"activeDates", days({1, 2, 3})}},
                          QJsonObject{{"id", "u3"}, {"build", "57"}, {"activeDays", 120}, {"sessions", 30}, {"liveSessions", 3}},
                          QJsonObject{{"id", "u5"}, {"build", "058"}, {"activeDays", 40}},
                          QJsonObject{{"id", "u6"}, {"activeDays", 7}},
                          QJsonObject{{"id", "u7"}, {"build", "57"}, {"activeDays", 1}, {"activeDates", days({0})}},
                      }}}},
        {"liveVersion", QJsonObject{{"version", "2.4.0"}, {"build", 57}}},
        {"security", QJsonObject{{"admins", QJsonArray{"u3"}}}},
    };
}

} // namespace

// Runs the real manager and snapshot on a canned reply and makes them the shared ones while a test
// lasts. The pages are loaded from QML text that names neither object, so both must be in place
// before showPage.
class AdminUsersScreens : public ScreenshotTest
{
protected:
    AdminUsersScreens() : ScreenshotTest("SARVEL_ADMIN_USERS_SHOTS", "SARVEL_ADMIN_USERS_SHOT_DIR") {}

    // A return inside the base's SetUp doesn't end this one, so running() is asked before anything
    // is built. TearDown asks the same question and so undoes only what was set up.
    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        // Stands in for the server: it answers at once with status 200 and ignores the flag. It
        // captures the fixture, not the reply, so a test can edit the reply and refresh again to
        // have the new one delivered.
        admin = std::make_unique<AdminManager>([this](bool, std::function<void(int, QJsonObject)> done) { done(200, reply); });
        // The snapshot is handed a plain pointer to the manager, so the manager is created first
        // and destroyed last.
        snapshot = std::make_unique<AdminSnapshot>(admin.get(), Clock::system(), QStringLiteral("localhost"));
        AdminManager::setShared(admin.get());
        AdminSnapshot::setShared(snapshot.get());
        admin->refresh(true);
        // Works without waiting because the reply arrives inside refresh. If it fails, the test
        // body is skipped but TearDown still runs.
        ASSERT_TRUE(snapshot->hasReply());
        shareSession();
    }
    // The order matters. The scene closes while the objects its page uses still exist, the
    // session's own objects become the shared ones again before the test's are destroyed, and the
    // base goes last because its account services are read here.
    void TearDown() override
    {
        if (!running())
            return;
        closeScene();
        AdminSnapshot::setShared(m_accountServices->adminSnapshot);
        AdminManager::setShared(m_accountServices->admin);
        snapshot.reset();
        admin.reset();
        ScreenshotTest::TearDown();
    }

    // The page in the console's scrolling page area, on the console's background.
    void showPage(const char *type, QSize size)
    {
        // Where the console puts a page: right of its sidebar and hairline, inset 28, at most 1240 wide.
        const int width = std::min(size.width() - 237 - 56, 1240);
        // A window 1140 wide gives the page 1140 - 237 - 56 = 847; at 1600 the sum is 1307 and the
        // limit of 1240 applies. The view runs to the window's bottom edge, and the extra 28 of
        // content leaves a margin below the page when it is scrolled to its end.
        load("Flickable { x: 237 + 28; y: 28; width: " + QByteArray::number(width) +
                 "; height: parent.height - 28; contentHeight: page.implicitHeight + 28;"
                 " " +
                 QByteArray(type) + " { id: page; objectName: \"page\"; width: parent.width } }",
             size, QColor(13, 14, 17));
        settleFor(300);
    }
    // Null when no page is loaded or its viewModel holds no object, so the tests assert it before
    // use.
    QObject *viewModel() const
    {
        QQuickItem *page = named("page");
        return page ? page->property("viewModel").value<QObject *>() : nullptr;
    }
    // Takes window coordinates. An empty rectangle isn't refused here, so a missing item shows up
    // only in a later check unless the caller asserts the rectangle first.
    void click(const QRect &r) { QTest::mouseClick(window.get(), Qt::LeftButton, {}, r.center()); }
    void expectColours(const QImage &shot, const QList<ColourCheck::Expected> &expected)
    {
        // The items are read from the live scene but their pixels from the picture, so the picture
        // must be taken after the last change to the page. All the faults go into one failure, one
        // to a line.
        const QStringList faults = ColourCheck::faults(window->contentItem(), shot, expected);
        EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QLatin1Char('\n')));
    }
    // The page draws: figures, toolbar and panels leave ink across it.
    void expectDrawn(const QImage &shot, const char *what)
    {
        // The background passed to the ink count is the colour showPage gives the window; change
        // both together. A failed ASSERT here leaves only this helper, and the calling test goes
        // on.
        const QRect page = rectOf("page");
        ASSERT_FALSE(page.isEmpty()) << what;
        EXPECT_GT(inkedPixels(shot, page, QColor(13, 14, 17)), 4000) << what << " drew nothing";
    }

    // Built anew for each test, since every test gets its own fixture object; edits made in one
    // test don't reach the next.
    QJsonObject reply = seededReply();
    std::unique_ptr<AdminManager> admin;
    std::unique_ptr<AdminSnapshot> snapshot;
};

// Sixteen accounts at the window's smallest size: every row is laid out in the panel's plain
// column and the page scrolls to the last one; nothing scrolls inside the panel.
TEST_F(AdminUsersScreens, SixteenAccountsLieInOneColumnThePageScrolls)
{
    // Sign-ins are ten minutes apart: s0 came 600 seconds ago and s15 9600, so under the "Last
    // seen" sort s15 is the bottom row that the last check looks for.
    QJsonArray users;
    for (int i = 0; i < 16; ++i)
        users.append(QJsonObject{{"id", QStringLiteral("s%1").arg(i)},
                                 {"email", QStringLiteral("student.%1@school.example.edu").arg(i)},
                                 {"createdAt", iso(QDateTime::currentDateTime().addDays(-i - 1))},
                                 {"lastSignInAt", iso(QDateTime::currentDateTime().addSecs(-600 * (i + 1)))}});
    // Only the users are replaced. The usage records and the administrator list still name u1 to
    // u7 and match none of these accounts.
    reply.insert("users", users);
    // SetUp has already taken in the seven seeded accounts; this second refresh delivers the
    // edited reply.
    admin->refresh(true);
    showPage("AdminUsersPage", {1140, 740});
    ASSERT_TRUE(settleUntil([this] { return allNamed("adminUserEmail").size() == 16; }, 5000))
        << "rows laid out: " << allNamed("adminUserEmail").size();
    QQuickItem *page = named("page");
    ASSERT_TRUE(page);
    // A Flickable puts its declared children in an inner content item, so the scroller is the
    // page's grandparent.
    QQuickItem *pageScroll = page->parentItem() ? page->parentItem()->parentItem() : nullptr;
    ASSERT_TRUE(pageScroll && pageScroll->inherits("QQuickFlickable"));
    // Climbs to the nearest Flickable above each row. A ListView is one too, so a scrolling list
    // inside the panel would be found before the page's scroller and fail the comparison.
    for (QQuickItem *row : allNamed("adminUserEmail")) {
        QQuickItem *scroller = row->parentItem();
        while (scroller && !scroller->inherits("QQuickFlickable"))
            scroller = scroller->parentItem();
        EXPECT_EQ(scroller, pageScroll) << "a row scrolls inside the panel: " << row->property("text").toString().toStdString();
    }
    // The panel holds all sixteen rows; the page scrolls to the last.
    const QRect list = rectOf("adminUsersList");
    // At least 32 for each row, 512 in all; a list cut to a shorter viewport would fall below
    // that.
    EXPECT_GE(list.height(), 16 * 32);
    // Setting contentY directly isn't clamped, so the end is computed: content 1000 high in a view
    // of 712 gives 288. The lower bound of 0 covers content shorter than the view.
    pageScroll->setProperty("contentY", std::max(0.0, pageScroll->property("contentHeight").toReal() - pageScroll->height()));
    settleFor(200);
    const QList<QQuickItem *> rows = allNamed("adminUserEmail");
    // Mapped to the scene after scrolling, so the bottom edge can be compared with the window's
    // height.
    const QRectF last = rows.last()->mapRectToScene(QRectF(0, 0, rows.last()->width(), rows.last()->height()));
    EXPECT_LE(last.bottom(), window->height()) << "the last row is out of reach";
    shoot(QStringLiteral("admin-users-sixteen"));
    checkScreen({"Accounts", "student.15@school.example.edu"});
}

TEST_F(AdminUsersScreens, UsersPageTableDetailAndBanConfirmation)
{
    // A failed ASSERT ends the whole test, so the second size is then not tried.
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        const QString tag = QString::number(size.width());
        showPage("AdminUsersPage", size);
        // Fetched again after each load. The first pass ends with a search that matches nothing,
        // yet the second expects "7 shown", so the state must not carry over.
        QObject *users = viewModel();
        ASSERT_TRUE(users);

        QImage shot = shoot(QStringLiteral("admin-users-") + tag);
        expectDrawn(shot, "users page");
        // Three are new this week: u2, u4 and u7, created 3, 2 and 1 days ago. "never" is u4,
        // which has no sign-in.
        checkScreen({"Accounts",
                     "7",
                     "3 new this week",
                     "Never signed in",
                     "Email not confirmed",
                     "3",
                     "Not updated",
                     "on an older build",
                     "Search email",
                     "All",
                     "Sort: Last seen",
                     "7 shown",
                     "Click a row for details",
                     "Email",
                     "Sign-in",
                     "Build",
                     "Days",
                     "Joined",
                     "Last seen",
                     "admin",
                     "unconfirmed",
                     "banned",
                     "Google",
                     "Apple",
                     "never",
                     "\u2013"});
        // The cells and markers in the colours their rules choose: the live build teal, an older or
        // differently written one amber, a Google sign-in teal and any other amber, a banned
        // account's marker red, an administrator's amber, an unconfirmed one's and a missing
        // build or sign-in muted.
        expectColours(shot,
                      {{"banned", AdminPalette::red},
                       {"admin", AdminPalette::amber},
                       {"unconfirmed", AdminPalette::muted},
                       {"Google", AdminPalette::teal},
                       {"Apple", AdminPalette::amber},
                       {"57", AdminPalette::teal},
                       {"56", AdminPalette::amber},
                       {"058", AdminPalette::amber},
                       {"\u2013", AdminPalette::muted},
                       {"never", AdminPalette::muted},
                       {"maya.okafor@student.example.edu", AdminPalette::text}});

        // A click on the first row opens its details; the newest sign-in comes first.
        const QRect list = rectOf("adminUsersList");
        ASSERT_FALSE(list.isEmpty());
        // The centre of this rectangle is 139 right of the list's left edge and 16 below its top,
        // inside the first row.
        click(QRect(list.left() + 40, list.top() + 1, 200, 32));
        settleFor(300);
        EXPECT_EQ(users->property("selectedId").toString(), QStringLiteral("u7"));
        ASSERT_TRUE(users->property("detailOpen").toBool());
        // Selects by id, so the test doesn't depend on where u1's row lies. The call runs at once
        // on this thread, before the picture is taken.
        QMetaObject::invokeMethod(users, "clickRow", Q_ARG(QString, QStringLiteral("u1")));
        shot = shoot(QStringLiteral("admin-users-detail-") + tag);
        expectDrawn(shot, "detail");
        // u1's eleven active dates go back 28 days at most, so all fall within the strip's 30. The
        // "24" checked next is the record's activeDays, not a count of these dates.
        const QRect strip = rectOf("adminUserStrip");
        ASSERT_FALSE(strip.isEmpty());
        EXPECT_GT(inkedPixels(shot, strip, QColor(22, 23, 28), 1), 60) << "the 30-day strip drew nothing";
        checkScreen({"maya.okafor@student.example.edu", "Google account", "Last 30 days", "Joined", "Last signed in", "Days used",
                     "24", "57 (live)", "Signed-in computers", "2 now \u00B7 9 total", "Email confirmed", "Yes", "Two-factor",
                     "On", "Account ID", "u1\u2026", "Status", "Active", "Ban account"});
        expectColours(shot,
                      {{"57 (live)", AdminPalette::teal},
                       {"On", AdminPalette::green},
                       {"Yes", AdminPalette::white},
                       {"Active", AdminPalette::white},
                       {"24", AdminPalette::white}});

        // The ban asks in the middle of the window; Escape dismisses it and sends nothing.
        const QRect ban = rectOf("adminBanButton");
        ASSERT_FALSE(ban.isEmpty());
        click(ban);
        settleFor(200);
        ASSERT_FALSE(rectOf("adminBanConfirm").isEmpty()) << "no confirmation";
        EXPECT_TRUE(QRect(QPoint(), window->size()).contains(rectOf("adminBanConfirm")));
        // Two pixels of slack allow for rounding of the centre.
        EXPECT_LE(std::abs(rectOf("adminBanConfirm").center().y() - window->height() / 2), 2);
        shot = shoot(QStringLiteral("admin-users-ban-confirm-") + tag);
        EXPECT_GT(inkedPixels(shot, rectOf("adminBanConfirm"), QColor(13, 14, 17)), 500);
        checkScreen({"Ban maya.okafor@student.example.edu?",
                     "They're signed out everywhere and can't sign in again until you unban them. Their data stays.", "Cancel"});
        QTest::keyClick(window.get(), Qt::Key_Escape);
        settleFor(100);
        EXPECT_TRUE(rectOf("adminBanConfirm").isEmpty());
        // The detail's working flag is the sign that no ban was started.
        EXPECT_FALSE(users->property("detail").value<QObject *>()->property("working").toBool());

        // A banned account's status in red, its unconfirmed address in amber; its button unbans.
        QMetaObject::invokeMethod(users, "clickRow", Q_ARG(QString, QStringLiteral("u6")));
        shot = shoot(QStringLiteral("admin-users-banned-") + tag);
        checkScreen({"banned.person@example.net", "Banned", "Unban account"});
        // "No" comes from u6's confirmed being false, and "Off" from its record having no mfa
        // field.
        expectColours(shot, {{"Banned", AdminPalette::red}, {"No", AdminPalette::amber}, {"Off", AdminPalette::white}});

        // An administrator's panel has no status or button; a filter that hides the row keeps it.
        QMetaObject::invokeMethod(users, "clickRow", Q_ARG(QString, QStringLiteral("u3")));
        // Only u1 signed in with Google, hence "1 shown"; u3 is filtered out of the table while
        // its details stay open.
        users->setProperty("filterIndex", 5); // Google
        shot = shoot(QStringLiteral("admin-users-admin-filtered-") + tag);
        EXPECT_TRUE(users->property("detailOpen").toBool());
        EXPECT_TRUE(rectOf("adminBanButton").isEmpty());
        checkScreen({"Admin account", "1 shown", "Google"});

        // No match: the table's empty text.
        users->setProperty("filterIndex", 0);
        // The filter goes back to 0 first, so the empty table is the search's doing alone.
        users->setProperty("search", QStringLiteral("nobody-here"));
        shot = shoot(QStringLiteral("admin-users-empty-") + tag);
        expectDrawn(shot, "empty users page");
        checkScreen({"No accounts match.", "0 shown"});
    }
}

TEST_F(AdminUsersScreens, SettingsPageSwitchWindowExportAndExplanations)
{
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        const QString tag = QString::number(size.width());
        showPage("AdminSettingsPage", size);
        QObject *settings = viewModel();
        ASSERT_TRUE(settings);
        const QImage shot = shoot(QStringLiteral("admin-settings-") + tag);
        expectDrawn(shot, "settings page");
        // The administrator's address is found by looking up id u3 among the users. Its age comes
        // from the 600 seconds in the seed, which both sizes share, so a run slow enough to age it
        // further would change the text.
        checkScreen({"Console",
                     "Saved on this computer",
                     "Live refresh, every second",
                     "While the console is open and Sarvel is in front",
                     "Default time window",
                     "7d",
                     "30d",
                     "90d",
                     "Export",
                     "A CSV of every account and its activity",
                     "Export accounts\u2026",
                     "Contains email addresses. Keep the file private.",
                     "Admin accounts",
                     "Only these can open the console. The server checks on every request.",
                     "admin@sarvel.example",
                     "last seen 10 minutes ago",
                     "How the numbers work",
                     "Active",
                     "App activity",
                     "Sign-ins",
                     "Build",
                     "Comparisons",
                     "Health",
                     "The update server and database are timed by the admin function on each refresh."});

        // The window choice writes the console's setting.
        const QRect choice = rectOf("adminDefaultWindow");
        ASSERT_FALSE(choice.isEmpty());
        // Aims about 20 in from the right edge, inside the last choice, 90 days.
        click(QRect(choice.right() - 30, choice.top(), 20, choice.height()));
        settleFor(100);
        // The fallback of 0 can't pass for 90, so the value must really have been stored. The
        // switch's check below uses true as its fallback for the same reason.
        EXPECT_EQ(prefs()->intValue(QStringLiteral("admin.range"), 0), 90);
        click(rectOf("adminLiveSwitch"));
        settleFor(100);
        EXPECT_FALSE(prefs()->boolValue(QStringLiteral("admin.autoRefresh"), true));
        // Puts both settings back for the next size: the click only toggles, so a switch left off
        // would be turned on by the second pass and fail its check.
        prefs()->setValue(QStringLiteral("admin.autoRefresh"), true);
        prefs()->setValue(QStringLiteral("admin.range"), 30);
    }
}
