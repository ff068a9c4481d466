// The console's Analytics page and its four tabs on a real X server, over a seeded reply, at the
// window's smallest size and a large one: each tab's charts draw their series, its texts show
// whole and nothing stands outside its card.
#include "ScreenshotChecks.h"

#include "admin/AdminManager.h"
#include "admin/AdminSnapshot.h"
#include "foundation/Clock.h"

#include <QJsonArray>
#include <QLocale>

namespace {

// Writes the moment in UTC with a trailing Z and no milliseconds, so a local time from the clock
// keeps its instant in the reply.
QString iso(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODate);
}

// Twelve accounts over the last seven weeks, 180 daily rows ending today, activity per account
// and a handful of feedback entries, one long, one without stars, one rated beyond five.
QJsonObject seededReply(const QDateTime &now)
{
    // The daily rows and activeDates count back from the local date of now, while iso() writes
    // moments in UTC.
    const QDate today = now.date();
    QJsonArray users, perUser, daily, feedback;
    // One count per account, u0 to u11. The last two are 0, so those accounts get neither a
    // lastSignInAt nor a perUser entry and stand for people without recorded activity.
    const int activeDays[] = {42, 31, 18, 12, 9, 7, 5, 3, 2, 1, 0, 0};
    for (int i = 0; i < 12; ++i) {
        const QString id = QStringLiteral("u%1").arg(i);
        // One account every third day: u0 signed up 1 day before now, u11 34 days before.
        const QDateTime created = now.addDays(-3 * i - 1);
        QJsonObject user{{"id", id},
                         {"email",
                          i == 0 ? QStringLiteral("a.very.long.address.for.a.student@university-of-somewhere.example")
                                 : QStringLiteral("student%1@school.example").arg(i)},
                         {"createdAt", iso(created)}};
        // From 1 hour ago for u0 to 82 hours ago for u9.
        if (activeDays[i] > 0)
            user.insert("lastSignInAt", iso(now.addSecs(-3600 * (i * 9 + 1))));
        users.append(user);
        if (activeDays[i] > 0) {
            QJsonArray dates;
            // The days run back from today without a gap. The cap of 3 * i + 1 equals the
            // account's age in days, so no listed date comes before its sign-up: u0 counts 42
            // active days but lists 1 date, and u4 lists 9, the smaller of 9 and 13.
            for (int d = 0; d < std::min(activeDays[i], 3 * i + 1); ++d)
                dates.append(today.addDays(-d).toString(Qt::ISODate));
            perUser.append(
                QJsonObject{{"id", id}, {"activeDays", activeDays[i]}, {"refreshes", activeDays[i] * 11}, {"activeDates", dates}});
        }
    }
    // Oldest day first, ending with today at i = 0.
    for (int i = 179; i >= 0; --i) {
        // A repeatable wave from 0 to 10 in place of random numbers: i = 0 gives 0 and so 3 active
        // people, i = 1 gives 7 and so 10. For the sign-ups below, the multiple of 4 is tested
        // before the multiple of 3, so i = 12 gives 2 and not 1.
        const int wave = (i * 7) % 11;
        daily.append(QJsonObject{{"day", today.addDays(-i).toString(Qt::ISODate)},
                                 {"active", 3 + wave},
                                 {"signups",
                                  i % 4 == 0       ? 2
                                      : i % 3 == 0 ? 1
                                                   : 0},
                                 {"signIns", 2 + (i * 5) % 9},
                                 {"refreshes", 40 + wave * 9}});
    }
    feedback.append(QJsonObject{{"email", "student3@school.example"},
                                {"rating", 5},
                                {"appVersion", "1.4.2"},
                                {"createdAt", iso(now.addDays(-1))},
                                {"message",
                                 "The focus timer helped me finish my lab report. I would love a way to see "
                                 "last term's sessions next to this term's, and maybe a quieter chime."}});
    feedback.append(QJsonObject{{"email", "student5@school.example"},
                                {"rating", 2},
                                {"appVersion", "1.4.1"},
                                {"createdAt", iso(now.addDays(-4))},
                                {"message", "Blocked a site I need for class."}});
    // Carries neither a rating nor an appVersion, so the list has to cope with both keys absent.
    feedback.append(QJsonObject{{"email", "student7@school.example"},
                                {"createdAt", iso(now.addDays(-6))},
                                {"message", "No stars from me, just a note."}});
    // Carries no createdAt and no message. Its rating of 7 counts in the average that the feedback
    // test expects.
    feedback.append(QJsonObject{{"email", "student8@school.example"}, {"rating", 7}, {"appVersion", "1.3.0"}});
    // The totals beside the arrays are fixed numbers and not sums of them. Changing activeDays or
    // the daily rows leaves weeklyActive and its neighbours as they are.
    return {{"users", users},
            {"feedback", feedback},
            {"analytics",
             QJsonObject{{"daily", daily},
                         {"perUser", perUser},
                         {"weeklyActive", 7},
                         {"monthlyActive", 10},
                         {"returningUsers", 8},
                         {"oneDayUsers", 2}}}};
}

} // namespace

// Puts a real AdminManager and AdminSnapshot behind the page and fakes only the fetch and the
// clock. A test calls seed() first, then showPage() for each size, then chooseTab() and scrollBy()
// as needed. It takes a new shot after each move, because the pixel helpers look up an item's
// present rectangle and read that area in the shot they are given.
class AdminAnalyticsScreens : public ScreenshotTest
{
protected:
    AdminAnalyticsScreens() : ScreenshotTest("SARVEL_ADMIN_ANALYTICS_SCREENS", "SARVEL_ADMIN_ANALYTICS_SHOT_DIR")
    {
        shotSettleMs = 300;
    }

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        // Without a running scene admin and snapshot stay empty. TearDown() is called all the
        // same, and resetting an empty pointer does nothing.
        if (!running())
            return;
        // The expected texts are English, so dates and numbers must not follow the machine's
        // locale. The default is global to the process, which is why TearDown() puts
        // previousLocale back.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        // Stands in for the network: it answers 200 at once, inside the call, with whatever reply
        // holds at that moment. So reply has to be set before refresh().
        admin = std::make_unique<AdminManager>([this](bool, std::function<void(int, QJsonObject)> done) { done(200, reply); });
        // The snapshot is handed bare pointers to admin and the clock, so it is made after them
        // and freed before them.
        snapshot = std::make_unique<AdminSnapshot>(admin.get(), &clock, QStringLiteral("sarvel.test"));
        AdminSnapshot::setShared(snapshot.get());
    }
    void TearDown() override
    {
        // The scene goes first, while the shared snapshot its page may still read exists. Then the
        // shared pointer is cleared, and only then are the snapshot and its manager freed.
        closeScene();
        AdminSnapshot::setShared(nullptr);
        snapshot.reset();
        admin.reset();
        QLocale::setDefault(previousLocale);
        ScreenshotTest::TearDown();
    }

    void seed(const QJsonObject &body)
    {
        reply = body;
        admin->refresh(true);
        // The fetch has answered by now, so the snapshot must hold a reply; only a body without a
        // single key may leave it without one. A failure here leaves seed() alone, and the calling
        // test goes on.
        ASSERT_TRUE(snapshot->hasReply() || body.isEmpty());
    }

    // The page as the console's page area holds it: beside the 236-wide sidebar, inset 28, at
    // most 1240 wide, in a scrolling area.
    void showPage(QSize size)
    {
        // The 1140 wide window gives 1140 - 236 - 56 = 848. The 1600 wide one would give 1308 and
        // is held to 1240.
        const int width = std::min(size.width() - 236 - 56, 1240);
        load("Flickable {\n"
             "  id: area; objectName: 'pageArea'\n"
             "  x: 236 + 28; y: 28; width: " +
                 QByteArray::number(width) +
                 "; height: parent.height - 28\n"
                 "  contentHeight: page.implicitHeight + 28\n"
                 "  AdminAnalyticsPage { id: page; objectName: 'page'; width: area.width; rangeDays: 30 }\n"
                 "}\n",
             size, kConsoleBackground);
    }

    // Emits the tab bar's own signal with the title instead of clicking on it. The result of the
    // call is not looked at, so a mistyped title shows only in the checks that follow.
    void chooseTab(const QString &title)
    {
        QQuickItem *page = named("page");
        ASSERT_TRUE(page);
        QObject *tabs = named("analyticsTabs");
        ASSERT_TRUE(tabs);
        QMetaObject::invokeMethod(tabs, "activated", Q_ARG(QVariant, title));
        // Gives the new tab time to be built and laid out before a caller measures or scrolls it.
        settleFor(100);
    }

    // Moves the page by dy and stops at either end, so callers pass a large number such as 10000
    // to reach the bottom.
    void scrollBy(qreal dy)
    {
        QQuickItem *area = named("pageArea");
        if (!area)
            return; // the scene did not load; its test has failed already
        // With a content of 1500 in an area of 712 the furthest offset is 788. A page shorter than
        // its area gives 0, which also keeps the upper bound of the clamp from falling below the
        // lower one.
        const qreal most = std::max<qreal>(0, area->property("contentHeight").toReal() - area->height());
        area->setProperty("contentY", std::clamp(area->property("contentY").toReal() + dy, 0.0, most));
    }

    // Pixels of the named item that read as the series' colour, whatever its opacity over the
    // panel: teal leans to green and blue, amber to red and green.
    enum class Tint { Teal, Amber };
    int tinted(const QImage &shot, const char *name, Tint tint)
    {
        // An item can reach past the window's edge, where the picture has no pixels. With nothing
        // of it in view the rectangle is empty and the count is 0.
        const QRect r = rectOf(name).intersected(shot.rect());
        int count = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Differences between channels are compared because a grey panel adds nothing to
                // them. A teal of (61, 214, 196) drawn at 0.25 over grey still differs by about 38
                // and 34 and counts. An amber of (242, 181, 69) needs a little over a third of its
                // full opacity to pass 60.
                const bool hit = tint == Tint::Teal ? c.green() - c.red() > 25 && c.blue() - c.red() > 20
                                                    : c.red() - c.blue() > 60 && c.green() - c.blue() > 30;
                count += hit ? 1 : 0;
            }
        return count;
    }

    // Asks twice: the item must say it has marks, and its colour must be found in the shot. Marks
    // that are covered or lie outside the window pass the first question and fail the second.
    void expectChartDraws(const QImage &shot, const char *name, Tint tint)
    {
        QQuickItem *chart = named(name);
        ASSERT_TRUE(chart) << name;
        EXPECT_TRUE(chart->property("hasMarks").toBool()) << name;
        EXPECT_GE(tinted(shot, name, tint), 150) << name << " draws too little of its series";
    }

    static QString sizeName(QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

    // A figure's label stands whole on its one line.
    static ScreenCheckOptions whole()
    {
        ScreenCheckOptions o;
        o.mustShowWhole = {QStringLiteral("kpiLabel")};
        return o;
    }

    // Filled when the fixture is constructed, before SetUp() changes the default.
    QLocale previousLocale;
    // A fixed moment keeps the seeded days, their labels and the cohort weeks the same on each
    // run.
    ManualClock clock{QDateTime(QDate(2026, 4, 15), QTime(14, 0))};
    QJsonObject reply;
    std::unique_ptr<AdminManager> admin;
    std::unique_ptr<AdminSnapshot> snapshot;
};

// Checks the first tab without choosing it. The texts and charts at the top are read before the
// scroll, and those at the bottom from a second shot after it.
TEST_F(AdminAnalyticsScreens, OverviewTabFiguresAndCharts)
{
    seed(seededReply(clock.now()));
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        showPage(size);
        QImage shot = shoot("admin-analytics-overview-" + sizeName(size));
        checkScreen({"Overview", "Engagement", "Retention", "Feedback", "Active people", "New sign-ups", "Sign-ins",
                     "App activity", "Active people per day", "Sign-ups per day", "Last 30 Days"},
                    whole());
        expectChartDraws(shot, "peopleChart", Tint::Teal);
        expectChartDraws(shot, "signupsChart", Tint::Amber);
        // Each figure card draws its sparkline once: a second one over it doubles the line and
        // the fill.
        int cards = 0;
        // Walks the whole item tree breadth first. An item's children are queued before it is
        // judged, so skipping an item does not skip what lies inside it.
        QList<QQuickItem *> queue{window->contentItem()};
        while (!queue.isEmpty()) {
            QQuickItem *item = queue.takeFirst();
            queue += item->childItems();
            if (!ScreenCheck::typeChain(item).contains(QLatin1String("AdminAnalyticsKpi")) || !ScreenCheck::shown(item))
                continue;
            ++cards;
            QList<QQuickItem *> charts;
            QList<QQuickItem *> inside = item->childItems();
            while (!inside.isEmpty()) {
                QQuickItem *c = inside.takeFirst();
                inside += c->childItems();
                if (ScreenCheck::inherits(c, "AdminChart") && ScreenCheck::shown(c))
                    charts << c;
            }
            // Stops the test unless there is exactly one, since first() below needs an element.
            ASSERT_EQ(charts.size(), 1) << ScreenCheck::describe(item).toStdString();
            // Two fills of 0.25 over each other would cover 1 - 0.75 * 0.75, about 0.44, so both
            // the count and the opacity are held.
            EXPECT_DOUBLE_EQ(charts.first()->property("areaOpacity").toDouble(), 0.25);
        }
        // Active people, New sign-ups, Sign-ins and App activity. Without this count a page with
        // no cards would pass the loop.
        EXPECT_EQ(cards, 4);
        scrollBy(10000);
        shot = shoot("admin-analytics-overview-end-" + sizeName(size));
        checkScreen({"Total accounts", "At the end of each day", "Sign-ins per day", "New sessions started on a computer"});
        expectChartDraws(shot, "accountsChart", Tint::Amber);
        expectChartDraws(shot, "signInsChart", Tint::Teal);
    }
}

// Takes three shots on the way down, as the tab's charts and its ranking do not have to fit in one
// window.
TEST_F(AdminAnalyticsScreens, EngagementTabDistributionsAndRanking)
{
    seed(seededReply(clock.now()));
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        showPage(size);
        chooseTab("Engagement");
        QImage shot = shoot("admin-analytics-engagement-" + sizeName(size));
        checkScreen({"Average active per day", QStringLiteral("Weekly \u00F7 monthly"), "Came back", "One day only", "App activity"},
                    whole());
        expectChartDraws(shot, "activityChart", Tint::Teal);
        // Brings the chart's top to 120 below the window's top: a chart at 900 scrolls the page by
        // 780. Near the end of the page scrollBy() stops earlier.
        scrollBy(rectOf("daysUsedChart").top() - 120);
        shot = shoot("admin-analytics-engagement-buckets-" + sizeName(size));
        checkScreen({"Days used", "Last seen", "How many days each account has opened Sarvel"});
        expectChartDraws(shot, "daysUsedChart", Tint::Teal);
        expectChartDraws(shot, "lastSeenChart", Tint::Amber);
        scrollBy(10000);
        shot = shoot("admin-analytics-engagement-end-" + sizeName(size));
        // 42 and 1 are the largest and the smallest count in the seed, of u0 and u9.
        checkScreen({"Most active people", "42 days", "1 days"});
        EXPECT_GE(tinted(shot, "mostActiveList", Tint::Teal), 200);
    }
}

// The oldest seeded account signed up 34 days before the clock's now, more than four weeks, so the
// table has a Week 4 to show.
TEST_F(AdminAnalyticsScreens, RetentionTabCohortTable)
{
    seed(seededReply(clock.now()));
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        showPage(size);
        chooseTab("Retention");
        scrollBy(10000);
        const QImage shot = shoot("admin-analytics-retention-" + sizeName(size));
        checkScreen({"Weekly cohorts", "Signed up", "People", "Week 0", "Week 4",
                     "Week 0 is the week they signed up. Active means the app refreshed their sign-in that week."});
        // The tiles of weeks with a share are teal under their texts.
        EXPECT_GE(tinted(shot, "cohortTable", Tint::Teal), 400);
    }
}

// Covers the seeded entries of uneven shape: one without stars, one without a date or a message.
TEST_F(AdminAnalyticsScreens, FeedbackTabRatingsAndMessages)
{
    seed(seededReply(clock.now()));
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        showPage(size);
        chooseTab("Feedback");
        QImage shot = shoot("admin-analytics-feedback-" + sizeName(size));
        // The average is (5 + 2 + 7) / 3 = 4.67, shown as 4.7. The entry without a rating is not
        // part of the divisor, and the 7 is taken as it is; held to 5 it would give 4.0.
        checkScreen({"Messages", "Average rating", QStringLiteral("4.7 \u2605"), "Low ratings", "Ratings"}, whole());
        expectChartDraws(shot, "ratingsChart", Tint::Amber);
        scrollBy(10000);
        shot = shoot("admin-analytics-feedback-end-" + sizeName(size));
        checkScreen({"Newest first", "student3@school.example", "No stars from me, just a note.",
                     QStringLiteral("\u2605\u2605\u2605\u2605\u2605")});
    }
}

// Thirty messages at the window's smallest size: every one is laid out in the panel's plain
// column, nothing scrolls inside the panel, and the page scrolls to the last.
TEST_F(AdminAnalyticsScreens, ThirtyMessagesLieInOneColumnThePageScrolls)
{
    QJsonObject body = seededReply(clock.now());
    QJsonArray feedback;
    // One message an hour, going back in time, so number 30 from student29 is the oldest and
    // belongs at the bottom.
    for (int i = 0; i < 30; ++i)
        feedback.append(QJsonObject{{"email", QStringLiteral("student%1@school.example").arg(i)},
                                    {"rating", 1 + i % 5},
                                    {"createdAt", iso(clock.now().addSecs(-3600 * (i + 1)))},
                                    {"message", QStringLiteral("Message number %1.").arg(i + 1)}});
    // Replaces the four seeded entries, because inserting under an existing key overwrites its
    // value.
    body.insert("feedback", feedback);
    seed(body);
    showPage({1140, 740});
    chooseTab("Feedback");
    QQuickItem *list = named("messageList");
    ASSERT_TRUE(list);
    // Climbs from the list itself up to the page's own scrolling area, which is left out because
    // it is meant to scroll. The test by inheritance also catches a ListView, which is a Flickable
    // too.
    for (QQuickItem *i = list; i && i != named("pageArea"); i = i->parentItem())
        EXPECT_FALSE(i->inherits("QQuickFlickable")) << "the messages scroll inside " << i->metaObject()->className();
    // At 40 or more for each message, 30 need 1200, well above the window's 740. A list that makes
    // only the rows in view would stay shorter.
    EXPECT_GE(list->height(), 30 * 40) << "not every message is laid out";
    scrollBy(100000);
    shoot("admin-analytics-thirty-messages-end");
    checkScreen({"student29@school.example", "Message number 30."});
    const QRect last = rectOf("messageList");
    // 740 is the window's height: once scrolled to the end, the list's lower edge must lie inside
    // it.
    EXPECT_LE(last.bottom(), 740) << "the last message is out of reach";
}

// The body has an empty users list and neither feedback nor analytics. It still counts as a reply
// in seed(), because the object has a key.
TEST_F(AdminAnalyticsScreens, AnEmptyReplyDrawsAxesAndTheEmptyTexts)
{
    seed(QJsonObject{{"users", QJsonArray()}});
    showPage({1140, 740});
    QImage shot = shoot("admin-analytics-empty-overview");
    ASSERT_TRUE(named("peopleChart"));
    EXPECT_FALSE(named("peopleChart")->property("hasMarks").toBool());
    // Some pixels must differ from the background although the chart reports no marks.
    EXPECT_GT(inkedPixels(shot, rectOf("peopleChart"), kConsoleBackground, 1, 20), 20); // the axes
    chooseTab("Feedback");
    scrollBy(10000);
    shoot("admin-analytics-empty-feedback");
    checkScreen({QStringLiteral("\u2013"), "No feedback yet. People are asked after a week, or can send it from Settings."});
    chooseTab("Engagement");
    scrollBy(10000);
    shoot("admin-analytics-empty-engagement");
    checkScreen({"No activity recorded yet."});
}
