/*
 * Tests the calendar page's model and the assignment detail it opens, without any view. The
 * fixture joins a page to a fake event store, a manual clock and the Canvas service, and hands it
 * callbacks that read or record fixture fields. A test usually links a list of assignments, drives
 * the page as a view would, then reads its texts and those fields. Static helpers such as the week
 * filter and the points text are checked directly. An opened detail has a life of its own: closing
 * it and letting go of it are two steps, because its overlay fades in between.
 */
#include "CourseworkFixture.h"
#include "FakeEventStore.h"

#include "calendar/AppleCalendarBridge.h"
#include "calendar/CalendarPageModel.h"
#include "coursework/AssignmentDetailModel.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Records = Outcome<QList<CanvasAssignment>>;

class PageTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        bridge = std::make_unique<AppleCalendarBridge>(&store, &clock, prefs());
    }
    // The page holds a plain pointer to the bridge and another to the service, so it has to go
    // first, then the bridge, and the base fixture last.
    void TearDown() override
    {
        page.reset();
        bridge.reset();
        QLocale::setDefault(QLocale::c());
        ServiceFixture::TearDown();
    }

    // The callbacks capture the fixture and read its fields when called, so a test may change
    // usableKey, meets or reduceMotion after this returns. A started session is recorded as
    // "goal/minutes/intro" or "goal/minutes/direct". A second call destroys the earlier page, and
    // references to it become invalid.
    CalendarPageModel &make()
    {
        CalendarPageModel::Services s;
        s.bridge = bridge.get();
        s.canvas = service.get();
        s.clock = &clock;
        s.usableKey = [this] { return usableKey; };
        s.meetsAIMinimum = [this] { return meets; };
        s.selectTab = [this](const QString &tab) { selectedTab = tab; };
        s.startFocus = [this](const QString &goal, int minutes, bool intro) {
            started = goal + "/" + QString::number(minutes) + (intro ? "/intro" : "/direct");
        };
        s.reduceMotion = [this] { return reduceMotion; };
        page = std::make_unique<CalendarPageModel>(s);
        return *page;
    }

    // The reader's answer is given before the wait, because the link can't end without it.
    // ASSERT_TRUE returns from this helper alone, so the calling test runs on after a failure
    // here.
    void linkWith(const QList<CanvasAssignment> &list)
    {
        std::optional<bool> ok;
        service->link("school.instructure.com", "t", [&](bool v) { ok = v; });
        readers.take("canvas").answer(Records::success(list));
        ASSERT_TRUE(spinUntil([&] { return ok.has_value(); }));
    }

    FakeEventStore store;
    std::unique_ptr<AppleCalendarBridge> bridge;
    std::unique_ptr<CalendarPageModel> page;
    bool usableKey = false;
    std::optional<bool> meets;
    bool reduceMotion = false;
    QString selectedTab;
    QString started;
};

TEST_F(PageTest, CanvasWeekEdges)
{
    const QDateTime start = clock.now().date().startOfDay();
    // The window runs from the start of today up to, but not including, the same moment seven days
    // later. It starts at midnight and not at the present time, so something due earlier today
    // still counts. One second before midnight is out, and so is an assignment with no date.
    const QList<CanvasAssignment> list = {
        assignment("start-of-today", start),
        assignment("earlier-today", start.addSecs(60)),
        assignment("last-minute", start.addDays(7).addSecs(-1)),
        assignment("seventh-day", start.addDays(7)),
        assignment("yesterday", start.addSecs(-1)),
        assignment("undated"),
    };
    QStringList ids;
    for (const auto &a : CalendarPageModel::canvasDueThisWeek(list, clock.now()))
        ids << a.id;
    EXPECT_EQ(ids, (QStringList{"start-of-today", "earlier-today", "last-minute"}));
}

TEST_F(PageTest, WeekDigestTruthTable)
{
    struct Case
    {
        bool ai;
        std::optional<bool> meets;
        bool connected, linked, shows;
    };
    // The digest needs AI switched on and at least one source, connected or linked. An unknown
    // minimum (nullopt) doesn't hide it; a known false does.
    const QList<Case> cases = {
        {true, std::nullopt, true, false, true}, {true, true, false, true, true},   {true, false, true, true, false},
        {false, true, true, true, false},        {true, true, false, false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CalendarPageModel::showsWeekDigest(c.ai, c.meets, c.connected, c.linked), c.shows)
            << c.ai << " " << c.meets.value_or(-1) << " " << c.connected << " " << c.linked;
}

TEST_F(PageTest, WeekSwitchNeedsALink)
{
    CalendarPageModel &p = make();
    p.setCalendarSource("Canvas");
    EXPECT_FALSE(p.showsCanvasWeek());
    EXPECT_EQ(p.weekTitle(), "THIS WEEK");
    EXPECT_EQ(p.countLine(), "");

    // The source was chosen before the link existed and takes effect now without being set again.
    // Of the two assignments the one ten days ahead falls outside the count.
    linkWith({assignment("a", clock.now().addDays(1)), assignment("b", clock.now().addDays(10))});
    EXPECT_TRUE(p.showsCanvasWeek());
    EXPECT_EQ(p.weekTitle(), QString::fromUtf8("CANVAS · THIS WEEK"));
    EXPECT_EQ(p.countLine(), "1 due in the next 7 days");

    service->unlink();
    EXPECT_FALSE(p.showsCanvasWeek());
    EXPECT_EQ(p.canvasEmptyText(), "Nothing due on Canvas in the next 7 days.");
}

TEST_F(PageTest, RemindersAndTheirDueTexts)
{
    QList<AppleReminder> reminders;
    for (int i = 0; i < 25; ++i) {
        AppleReminder r;
        r.id = QString::number(i);
        r.title = QString("R%1").arg(i);
        reminders << r;
    }
    ReminderTilesModel tiles;
    // The tester has to be attached before set() so that it sees the model's change signals. In
    // Fatal mode a broken model rule ends the test run at once.
    QAbstractItemModelTester tester(&tiles, QAbstractItemModelTester::FailureReportingMode::Fatal);
    tiles.set(reminders, clock.now());
    // 25 reminders go in and the first 20 are kept in list order, so the last row is R19.
    EXPECT_EQ(tiles.rowCount(), 20);
    EXPECT_EQ(tiles.data(tiles.index(19), ReminderTilesModel::TitleRole), "R19");

    AppleReminder r;
    EXPECT_EQ(ReminderTilesModel::dueText(r, clock.now()), "No due date");
    r.due = clock.now().date().startOfDay(); // a due day without a time
    EXPECT_TRUE(ReminderTilesModel::isOverdue(r, clock.now()));
    EXPECT_TRUE(ReminderTilesModel::dueText(r, clock.now()).startsWith(QString::fromUtf8("Overdue · ")));
    r.due = clock.now().addSecs(3600);
    EXPECT_FALSE(ReminderTilesModel::isOverdue(r, clock.now()));
    EXPECT_TRUE(ReminderTilesModel::dueText(r, clock.now()).startsWith("Due "));

    CalendarPageModel &p = make();
    EXPECT_EQ(p.remindersText(), "Reminders access is off on this computer.");
}

TEST_F(PageTest, TicksOnlyWhileShownAndOpensSettings)
{
    CalendarPageModel &p = make();
    EXPECT_FALSE(p.isTicking());
    p.setShown(true);
    EXPECT_TRUE(p.isTicking());
    p.setShown(false);
    EXPECT_FALSE(p.isTicking());
    p.openSettings();
    EXPECT_EQ(selectedTab, "customize");
}

TEST_F(PageTest, DetailCardFactsAndActions)
{
    auto a = assignment("api-1", clock.now().addSecs(3600), "Essay");
    a.courseName = "English";
    a.points = 10;
    a.videoIDs = {"a", "b", "c"};
    // The link is plain http, which is why the card offers no "open in Canvas" below.
    a.htmlURL = "http://school.instructure.com/a/1";
    linkWith({a});
    CalendarPageModel &p = make();
    p.openAssignment("api-1");
    ASSERT_TRUE(p.hasOpenAssignment());
    auto *d = qobject_cast<AssignmentDetailModel *>(p.detailObject());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->courseLine(), "ENGLISH");
    EXPECT_EQ(d->pointsText(), "10");
    EXPECT_EQ(d->videosText(), "3 linked (they stay open in a session)");
    EXPECT_FALSE(d->showsOpenInCanvas());
    EXPECT_EQ(d->detailsText(), "Canvas didn't send a description for this one.");
    EXPECT_EQ(d->timeLeft(), "in 1 hour");
    // The assignment was due 3600 seconds ahead, so this puts the clock 60 seconds past it. The
    // open detail reads the clock on each call and needs no refresh.
    clock.advanceSeconds(3660);
    EXPECT_EQ(d->timeLeft(), "Past due");

    // The page asks for this setting through its callback, so setting it now still makes the
    // session start without the intro.
    reduceMotion = true;
    d->start();
    EXPECT_EQ(started, "Essay/25/direct");
    EXPECT_FALSE(p.hasOpenAssignment());

    p.openAssignment("api-1");
    // Starting the session closed the card, so `d` must not be used any more and the detail is
    // fetched again. Marking it done also takes the assignment off the service's list.
    qobject_cast<AssignmentDetailModel *>(p.detailObject())->markDone();
    EXPECT_FALSE(p.hasOpenAssignment());
    EXPECT_TRUE(service->assignments().isEmpty());
}

// A closed assignment's overlay fades out showing that assignment: its detail stays until the
// view says the overlay has gone, and a new opening takes its place at once.
TEST_F(PageTest, AClosedDetailStaysUntilItsOverlayHasFaded)
{
    linkWith({assignment("api-1", clock.now().addSecs(3600), "Essay"), assignment("api-2", clock.now().addSecs(7200), "Lab")});
    CalendarPageModel &p = make();
    p.openAssignment("api-1");
    // A QPointer turns null when its object is deleted, which lets the test see the moment the
    // detail goes.
    QPointer<QObject> first = p.detailObject();
    ASSERT_TRUE(first);
    EXPECT_EQ(p.shownDetailObject(), first);
    QMetaObject::invokeMethod(first, "close");
    EXPECT_FALSE(p.hasOpenAssignment());
    EXPECT_EQ(p.shownDetailObject(), first);
    // No event loop runs here, so a pending deleteLater() would go unnoticed. Delivering those
    // events by hand shows that closing alone didn't schedule the deletion; the same call after
    // detailFaded() shows that the fade's end did.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(first) << "the detail went while its overlay was fading out";
    EXPECT_EQ(first->property("title").toString(), "Essay");
    // The spies start after the close, so their counts cover detailFaded() alone.
    QSignalSpy opened(&p, &CalendarPageModel::openAssignmentChanged);
    QSignalSpy shown(&p, &CalendarPageModel::shownDetailChanged);
    p.detailFaded();
    EXPECT_EQ(p.shownDetailObject(), nullptr);
    // The fade's end changes what the overlay shows, not the open assignment the overlay's own
    // binding reads.
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(opened.count(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);

    // Opened again while the last one fades: the new one shows.
    p.openAssignment("api-1");
    QMetaObject::invokeMethod(p.detailObject(), "close");
    p.openAssignment("api-2");
    EXPECT_EQ(p.shownDetailObject()->property("title").toString(), "Lab");
    // This reports the end of the first card's fade, which can arrive after the second has opened.
    // It must not clear a detail that is open.
    p.detailFaded(); // the open one stays
    EXPECT_TRUE(p.hasOpenAssignment());
    EXPECT_EQ(p.shownDetailObject(), p.detailObject());
}

TEST(AssignmentDetail, PointsAndLinks)
{
    // Whole numbers lose their fraction. 2.25 is stored exactly and is a true tie, so it goes to
    // the even 2.2. 0.15 is no tie: the nearest double lies just below it, which gives 0.1.
    struct Case
    {
        double points;
        QString text;
    };
    // A fraction as "%.1f" writes it: an exact tie to the even digit.
    for (const Case &c : {Case{10, "10"}, Case{-2, "-2"}, Case{7.5, "7.5"}, Case{100.0, "100"}, Case{2.25, "2.2"}, Case{0.15, "0.1"}})
        EXPECT_EQ(AssignmentDetailModel::pointsText(c.points), c.text) << c.points;

    AssignmentDetailModel::Services s;
    CanvasAssignment a;
    a.htmlURL = "https://school.instructure.com/a/1";
    EXPECT_TRUE(AssignmentDetailModel(a, s).showsOpenInCanvas());
    // The scheme is compared with its case, so an upper-case "HTTPS" is refused like http or a
    // missing link.
    a.htmlURL = "HTTPS://school.instructure.com/a/1";
    EXPECT_FALSE(AssignmentDetailModel(a, s).showsOpenInCanvas());
    a.htmlURL.reset();
    EXPECT_FALSE(AssignmentDetailModel(a, s).showsOpenInCanvas());
    EXPECT_EQ(AssignmentDetailModel(a, s).dueText(), "No due date");
    EXPECT_EQ(AssignmentDetailModel(a, s).timeLeft(), "");
}

// The time left always counts in digits: a due date tomorrow reads "in 1 day", never "tomorrow".
TEST(AssignmentDetail, TimeLeftCountsInDigits)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ManualClock clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    AssignmentDetailModel::Services s;
    s.clock = &clock;
    struct Case
    {
        qint64 secondsAhead;
        QString text;
    };
    // Just the largest unit is shown: 26 hours is a day and two hours and reads "in 1 day", and 8
    // days read "in 1 week". A due date equal to now is not yet past due.
    const QList<Case> cases = {
        {-60, "Past due"},       {0, "in 0 seconds"},      {3600, "in 1 hour"},
        {26 * 3600, "in 1 day"}, {50 * 3600, "in 2 days"}, {8 * 86400, "in 1 week"},
    };
    for (const Case &c : cases) {
        CanvasAssignment a;
        a.dueDate = clock.now().addSecs(c.secondsAhead);
        EXPECT_EQ(AssignmentDetailModel(a, s).timeLeft(), c.text) << c.secondsAhead;
    }
    // A process with no locale of its own (the C locale) still reads as English, not ICU's root.
    QLocale::setDefault(QLocale::c());
    // The same 26 hours as in the table, so nothing but the locale differs.
    CanvasAssignment tomorrow;
    tomorrow.dueDate = clock.now().addSecs(26 * 3600);
    EXPECT_EQ(AssignmentDetailModel(tomorrow, s).timeLeft(), "in 1 day");
}

} // namespace
