// The coursework views and the calendar page drawn on a real X server with the web engine. Run
// by the "coursework_screens_xvfb" test; skipped in the plain offscreen run. The pictures are
// kept where SARVEL_COURSEWORK_SHOT_DIR points.
#include "FakeEventStore.h"
#include "ScreenshotChecks.h"

#include <QTest>
#include "ShownCanvas.h"

#include "calendar/AppleCalendarBridge.h"
#include "foundation/Clock.h"
#include "notes/AppleNotesService.h"

class CourseworkScreens : public ScreenshotTest
{
protected:
    CourseworkScreens() : ScreenshotTest("SARVEL_COURSEWORK_SHOTS", "SARVEL_COURSEWORK_SHOT_DIR") { shotSettleMs = 1200; }

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        CanvasAPIManager::setShared(&canvas);
        const QDateTime today = QDate::currentDate().startOfDay();
        CanvasAssignment essay;
        essay.id = "api-1";
        essay.title = "Persuasive essay: first draft";
        essay.courseName = "English 10";
        essay.dueDate = today.addDays(1).addSecs(15 * 3600);
        essay.details = "Write 600 words arguing for or against a four-day school week.\nCite two sources.";
        essay.points = 50;
        essay.videoIDs = {"dQw4w9WgXcQ"};
        essay.htmlURL = "https://school.instructure.com/courses/1/assignments/1";
        CanvasAssignment lab;
        lab.id = "api-2";
        lab.title = "Lab report: enzyme activity";
        lab.courseName = "Biology";
        lab.dueDate = today.addDays(3).addSecs(11 * 3600);
        CanvasAssignment quiz;
        quiz.id = "api-3";
        quiz.title = "Unit 4 quiz";
        quiz.courseName = "Algebra II";
        quiz.dueDate = today.addDays(3).addSecs(9 * 3600);
        assignments = {essay, lab, quiz};

        store.eventAuth = EventStore::Authorization::FullAccess;
        store.reminderAuth = EventStore::Authorization::FullAccess;
        prefs()->setValue(AppleCalendarBridge::appleCalendarLinkedKey, true);
        store.eventCalendars = {{"home", "Home", EventStore::Rgba{90, 160, 255, 255}, true, "local"}};
        auto event = [&](const QString &title, int day, int startHour, int startMinute, int minutes) {
            EventStore::Event e;
            e.identifier = title;
            e.title = title;
            e.start = today.addDays(day).addSecs(startHour * 3600 + startMinute * 60);
            e.end = e.start.addSecs(minutes * 60);
            e.calendar = store.eventCalendars.first();
            return e;
        };
        store.eventList = {event("Soccer practice", 0, 15, 30, 90), event("Study group", 1, 9, 0, 60),
                           event("Orthodontist", 1, 9, 30, 45), event("Band", 2, 13, 0, 120), event("Tutoring", 4, 10, 0, 60)};
        // The week is read at 8 in the morning of today, so an event earlier today is still to
        // come whenever the test runs.
        morning.set(today.addSecs(8 * 3600));
        bridge = std::make_unique<AppleCalendarBridge>(&store, &morning, prefs());
        AppleCalendarBridge::setShared(bridge.get());
        shareSession();
    }
    void TearDown() override
    {
        if (!running())
            return;
        closeScene();
        AppleCalendarBridge::setShared(nullptr);
        bridge.reset();
        CanvasAPIManager::setShared(nullptr);
        ScreenshotTest::TearDown();
    }
    void load(const QByteArray &body, int width = 1100, int height = 760) { ScreenshotTest::load(body, {width, height}); }
    // Waits until the week switch's page has reported its size.
    void waitWeekSwitch()
    {
        QQuickItem *picker = named("weekSwitch");
        ASSERT_TRUE(picker);
        settleUntil([picker] { return picker->implicitWidth() > 0; }, 30000);
        EXPECT_GT(picker->implicitWidth(), 0) << "the week switch never drew";
    }

    // The item called `name` anywhere in the scene, popups included (they hang under the
    // window's root item, beside its content).
    // The item called `name` under `root` (a popup's content sits beside the window's content).
    static QQuickItem *under(QQuickItem *root, const char *name)
    {
        QList<QQuickItem *> queue{root};
        while (!queue.isEmpty()) {
            QQuickItem *item = queue.takeFirst();
            if (!item)
                continue;
            if (item->objectName() == QLatin1String(name))
                return item;
            queue += item->childItems();
        }
        return nullptr;
    }
    QPoint centreOf(QQuickItem *item) const { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }
    void click(QQuickItem *item)
    {
        ASSERT_TRUE(item);
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(item));
    }
    // The mean brightness (0 to 255) of what `item` draws.
    static int brightness(const QImage &shot, const QRect &r)
    {
        qint64 sum = 0, n = 0;
        for (int y = r.top(); y <= r.bottom(); y += 2)
            for (int x = r.left(); x <= r.right(); x += 2) {
                sum += qGray(shot.pixel(x, y));
                ++n;
            }
        return n ? int(sum / n) : 0;
    }
    QRect sceneRect(QQuickItem *item) const
    {
        return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toRect() : QRect();
    }

    // The window's minimum size and a wide one.
    const QList<QSize> sizes = {{1140, 740}, {1600, 1000}};
    static QString sized(const char *name, QSize size)
    {
        return QString::fromLatin1(name) + QLatin1Char('-') + QString::number(size.width()) + QLatin1Char('x') +
            QString::number(size.height());
    }

    // What the calendar page says whatever its week shows.
    const QStringList pageTexts = {"Calendar & Coursework", "Your calendar events and Canvas coursework in one place.",
                                   "REMINDERS"};
    // The link sheet on its first method.
    const QStringList linkSheetTexts = {"Link Canvas or Google Classroom",
                                        "Access token",
                                        "Calendar feed",
                                        "Google Classroom",
                                        "Canvas address",
                                        "Paste your token",
                                        "In Canvas, open Account → Settings → New Access Token, then copy the token.",
                                        "Cancel",
                                        "Link"};

    ShownCanvas canvas;
    FakeEventStore store;
    ManualClock morning;
    std::unique_ptr<AppleCalendarBridge> bridge;
    QList<CanvasAssignment> assignments;
};

TEST_F(CourseworkScreens, AssignmentsCard)
{
    canvas.show(assignments);
    load("CanvasAssignmentsCard { objectName: 'subject'; x: 300; y: 60; width: 500 }");
    ASSERT_FALSE(HasFatalFailure());
    QQuickItem *card = named("subject");
    ASSERT_TRUE(card);
    QMetaObject::invokeMethod(card->property("viewModel").value<QObject *>(), "toggle", Q_ARG(QString, "api-1"));
    const QImage shot = shoot("assignments-card");
    EXPECT_GT(inkedPixels(shot, rectOf("subject"), QColor(0x0b, 0x0b, 0x0f)), 3000);
    checkScreen({"Persuasive essay: first draft", "Lab report: enzyme activity", "Unit 4 quiz"});
}

// A check-off puts its undo line under the rows.
TEST_F(CourseworkScreens, AssignmentsCardUndoLine)
{
    canvas.show(assignments);
    load("CanvasAssignmentsCard { objectName: 'subject'; x: 300; y: 60; width: 500 }");
    ASSERT_FALSE(HasFatalFailure());
    QObject *model = named("subject")->property("viewModel").value<QObject *>();
    ASSERT_TRUE(model);
    QMetaObject::invokeMethod(model, "markDone", Q_ARG(QString, "api-2"));
    shoot("assignments-card-undo");
    checkScreen({"Marked \"Lab report: enzyme activity\" as done.", "Undo"});
}

TEST_F(CourseworkScreens, AssignmentsCardNotLinked)
{
    load("CanvasAssignmentsCard { objectName: 'subject'; x: 300; y: 60; width: 500 }");
    const QImage shot = shoot("assignments-card-not-linked");
    EXPECT_GT(inkedPixels(shot, rectOf("subject"), QColor(0x0b, 0x0b, 0x0f)), 1500);
    checkScreen();
}

TEST_F(CourseworkScreens, LinkSheet)
{
    load("LinkCanvasSheet { objectName: 'subject'; x: 320; y: 60 }");
    const QImage shot = shoot("link-sheet");
    EXPECT_GT(inkedPixels(shot, rectOf("subject"), QColor(0x0b, 0x0b, 0x0f)), 3000);
    checkScreen(linkSheetTexts);

    // The other two methods: their fields and hints, wrapped whole in the sheet's column.
    QQuickItem *picker = named("linkMethodPicker");
    ASSERT_TRUE(picker);
    QMetaObject::invokeMethod(picker, "picked", Q_ARG(int, 1));
    shoot("link-sheet-feed");
    checkScreen({"Calendar feed link", "https://yourschool.instructure.com/feeds/calendars/…",
                 "In Canvas, open Calendar → Calendar Feed and copy the link.", "Cancel", "Link"});
    QMetaObject::invokeMethod(picker, "picked", Q_ARG(int, 2));
    shoot("link-sheet-google");
    checkScreen({"Sign in with Google", "Cancel"});
}

TEST_F(CourseworkScreens, ConnectionsCard)
{
    canvas.show(assignments);
    load("CalendarConnectionsCard { objectName: 'subject'; x: 300; y: 60; width: 520 }");
    const QImage shot = shoot("connections-card");
    EXPECT_GT(inkedPixels(shot, rectOf("subject"), QColor(0x0b, 0x0b, 0x0f)), 3000);
    // The first row's symbol, name and status draw on the card's surface, left of its button.
    const QRect row = rectOf("connectionRow");
    ASSERT_FALSE(row.isEmpty());
    EXPECT_GT(inkedPixels(shot, row.adjusted(0, 0, -200, 0), shot.pixelColor(row.left() + 2, row.bottom() - 1)), 40);
    checkScreen();
}

TEST_F(CourseworkScreens, CalendarPage)
{
    canvas.show(assignments);
    load("MeboCalendarTimelineView { objectName: 'subject'; anchors.fill: parent }", 1200, 1000);
    ASSERT_FALSE(HasFatalFailure());
    waitWeekSwitch();
    const QImage shot = shoot("calendar-page");
    EXPECT_GT(inkedPixels(shot, rectOf("subject"), QColor(0x0b, 0x0b, 0x0f)), 20000);
    checkScreen(pageTexts + QStringList{"THIS WEEK", "Soccer practice", "Study group"});
}

TEST_F(CourseworkScreens, CalendarPageCanvasWeekAndOverlay)
{
    canvas.show(assignments);
    load("MeboCalendarTimelineView { objectName: 'subject'; anchors.fill: parent }", 1200, 1000);
    ASSERT_FALSE(HasFatalFailure());
    waitWeekSwitch();
    QObject *page = named("subject")->property("viewModel").value<QObject *>();
    ASSERT_TRUE(page);
    page->setProperty("calendarSource", "Canvas");
    const QImage week = shoot("calendar-page-canvas-week");
    EXPECT_GT(inkedPixels(week, rectOf("subject"), QColor(0x0b, 0x0b, 0x0f)), 20000);
    checkScreen(pageTexts + QStringList{"CANVAS · THIS WEEK", "3 due in the next 7 days"});
    QMetaObject::invokeMethod(page, "openAssignment", Q_ARG(QString, "api-1"));
    const QImage overlay = shoot("assignment-detail-overlay");
    EXPECT_GT(inkedPixels(overlay, rectOf("closeDetail"), QColor(0, 0, 0)), 20);
}

// The link sheet as the assignments card presents it: typed into, closed, opened again. Each
// presentation is a new sheet, and its fields and disabled "Link" are the dark ones of the design
// system, never light stock controls.
TEST_F(CourseworkScreens, LinkSheetOpenedTwice)
{
    for (const QSize size : sizes) {
        SCOPED_TRACE(size.width());
        load("CanvasAssignmentsCard { objectName: 'subject'; x: 40; y: 40; width: 500 }", size.width(), size.height());
        ASSERT_FALSE(HasFatalFailure());
        QObject *popup = named("subject")->findChild<QObject *>("assignmentsLinkSheet");
        ASSERT_TRUE(popup);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            click(named("linkCanvas"));
            ASSERT_TRUE(settleUntil([&] { return popup->property("opened").toBool(); }, 5000)) << "the sheet did not open";
            settleFor(400);
            QQuickItem *sheet = popup->property("contentItem").value<QQuickItem *>();
            QQuickItem *field = under(sheet, "linkField");
            QQuickItem *picker = under(sheet, "linkMethodPicker");
            QQuickItem *submit = under(sheet, "submitLink");
            ASSERT_TRUE(field && picker && submit);
            EXPECT_EQ(field->property("text").toString(), QString()) << "the sheet kept what was typed before";
            EXPECT_EQ(picker->property("currentIndex").toInt(), 0);
            EXPECT_FALSE(submit->isEnabled());
            const QImage shot = shoot(sized(round == 0 ? "link-sheet" : "link-sheet-again", size));
            // Dark surfaces: the disabled "Link" and the empty field draw no light plate.
            EXPECT_LT(brightness(shot, sceneRect(submit)), 70);
            EXPECT_LT(brightness(shot, sceneRect(field)), 70);
            checkScreen(linkSheetTexts);

            // Type an address and move to the feed, then leave by Cancel.
            click(field);
            for (const char c : QByteArray("school.instructure.com"))
                QTest::keyClick(window.get(), c);
            EXPECT_EQ(field->property("text").toString(), "school.instructure.com");
            QMetaObject::invokeMethod(picker, "picked", Q_ARG(int, 1));
            click(under(sheet, "cancelLink"));
            ASSERT_TRUE(settleUntil([&] { return !popup->property("visible").toBool(); }, 5000)) << "Cancel left it open";
        }
    }
}

TEST_F(CourseworkScreens, CalendarPageAtBothSizes)
{
    canvas.show(assignments);
    for (const QSize size : sizes) {
        SCOPED_TRACE(size.width());
        load("MeboCalendarTimelineView { objectName: 'subject'; anchors.fill: parent }", size.width(), size.height());
        ASSERT_FALSE(HasFatalFailure());
        waitWeekSwitch();
        const QImage shot = shoot(sized("calendar-page", size));
        EXPECT_GT(inkedPixels(shot, rectOf("subject")), 20000);
        checkScreen({"Calendar & Coursework", "Your calendar events and Canvas coursework in one place.", "THIS WEEK",
                     "Soccer practice", "Study group", "Band", "Tutoring"});
        // The reminders card stands below the week; at the smallest window it is reached by scrolling.
        QQuickItem *scroller = named("calendarScroller");
        ASSERT_TRUE(scroller);
        scroller->setProperty("contentY", std::max(0.0, scroller->property("contentHeight").toDouble() - scroller->height()));
        shoot(sized("calendar-page-end", size));
        checkScreen({"REMINDERS", "No open reminders."});
    }
}

TEST_F(CourseworkScreens, AssignmentDetailAtBothSizes)
{
    canvas.show(assignments);
    for (const QSize size : sizes) {
        SCOPED_TRACE(size.width());
        load("MeboCalendarTimelineView { objectName: 'subject'; anchors.fill: parent }", size.width(), size.height());
        ASSERT_FALSE(HasFatalFailure());
        waitWeekSwitch();
        QObject *page = named("subject")->property("viewModel").value<QObject *>();
        ASSERT_TRUE(page);
        page->setProperty("calendarSource", "Canvas");
        QMetaObject::invokeMethod(page, "openAssignment", Q_ARG(QString, "api-1"));
        const QImage shot = shoot(sized("assignment-detail", size));
        EXPECT_GT(inkedPixels(shot, rectOf("closeDetail"), QColor(0, 0, 0)), 20);
        checkScreen({"ENGLISH 10", "Persuasive essay: first draft", "Close", "Due", "Time left", "Points", "50", "Videos",
                     "1 linked (they stay open in a session)", "Start a focus session", "Open in Canvas", "Mark done"});
        // The card casts its shadow down onto the dimmed page.
        const QRect card = rectOf("detailCard");
        ASSERT_FALSE(card.isEmpty());
        // The darkest of a short row of pixels, so a grid line does not count.
        const auto level = [&](int x, int y) {
            int least = 3 * 255;
            for (int dx = -7; dx <= 7; ++dx) {
                const QColor c = shot.pixelColor(x + dx, y);
                least = std::min(least, c.red() + c.green() + c.blue());
            }
            return least;
        };
        const int y = std::min(card.bottom() + 12, shot.height() - 1);
        EXPECT_LT(level(card.center().x(), y) + 5, level(card.right() + 160, y)) << "no shadow under the card";

        // Escape closes it: it fades out, still showing this assignment, then goes.
        QQuickItem *layer = named("detailLayer");
        ASSERT_TRUE(layer);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        EXPECT_FALSE(page->property("hasOpenAssignment").toBool());
        EXPECT_TRUE(layer->property("active").toBool()) << "the overlay vanished without fading out";
        EXPECT_FALSE(rectOf("closeDetail").isEmpty());
        ASSERT_TRUE(settleUntil([&] { return !layer->property("active").toBool(); }, 3000)) << "the overlay never went";
        EXPECT_EQ(page->property("shownDetail").value<QObject *>(), nullptr);
    }
}

// Without the calendar connected the page offers the way there in place of the week and the
// reminders.
TEST_F(CourseworkScreens, CalendarPageNotConnectedAtBothSizes)
{
    bridge->disconnectAppleCalendar();
    for (const QSize size : sizes) {
        SCOPED_TRACE(size.width());
        load("MeboCalendarTimelineView { objectName: 'subject'; anchors.fill: parent }", size.width(), size.height());
        ASSERT_FALSE(HasFatalFailure());
        const QImage shot = shoot(sized("calendar-page-not-connected", size));
        EXPECT_GT(inkedPixels(shot, rectOf("subject")), 5000);
        checkScreen(
            {"Calendar & Coursework", "Calendars & Reminders", "Connect in Settings to see your week here", "Open Settings"});
        EXPECT_TRUE(rectOf("noEventsText").isEmpty());
    }
}

// With no event in the week the page says so, and where the calendars come from: the calendar
// folders on this computer.
TEST_F(CourseworkScreens, CalendarPageEmptyWeekAtBothSizes)
{
    store.eventList.clear();
    for (const QSize size : sizes) {
        SCOPED_TRACE(size.width());
        load("MeboCalendarTimelineView { objectName: 'subject'; anchors.fill: parent }", size.width(), size.height());
        ASSERT_FALSE(HasFatalFailure());
        const QImage shot = shoot(sized("calendar-page-empty-week", size));
        const QRect empty = rectOf("noEventsText");
        ASSERT_FALSE(empty.isEmpty());
        EXPECT_GT(inkedPixels(shot, empty), 200);
        checkScreen(
            pageTexts +
            QStringList{"THIS WEEK", "No events in the next 7 days. Calendars come from the calendar folders on this computer."});
    }
}

// One all-day event tomorrow and none today, in the page at the window's smallest size: its chip
// stands in tomorrow's column of the grid, not under today's.
TEST_F(CourseworkScreens, AllDayChipStandsInItsOwnDaysColumn)
{
    EventStore::Event fair;
    fair.identifier = "fair";
    fair.title = "Science fair";
    fair.start = QDate::currentDate().addDays(1).startOfDay();
    fair.end = QDate::currentDate().addDays(2).startOfDay();
    fair.isAllDay = true;
    fair.calendar = store.eventCalendars.first();
    store.eventList = {fair};
    load("MeboCalendarTimelineView { objectName: 'subject'; x: 236; y: 18; width: parent.width - 254; height: parent.height - 36 }",
         1140, 740);
    ASSERT_FALSE(HasFatalFailure());
    waitWeekSwitch();
    shoot("calendar-all-day-tomorrow");

    QList<QQuickItem *> columns;
    QQuickItem *chip = nullptr;
    QList<QQuickItem *> queue{window->contentItem()};
    while (!queue.isEmpty()) {
        QQuickItem *item = queue.takeFirst();
        // A day's column of the grid carries its tiles and flags; a day's all-day cell its chips.
        if (item->property("tiles").isValid() && item->property("flags").isValid() && item->isVisible())
            columns << item;
        if (item->property("allDay").isValid() && item->isVisible())
            for (QQuickItem *c : item->childItems())
                if (c->isVisible() && c->height() > 0 && c->width() > 0 && !chip)
                    chip = c;
        queue += item->childItems();
    }
    ASSERT_EQ(columns.size(), 7);
    ASSERT_TRUE(chip) << "no chip drawn";
    std::sort(columns.begin(), columns.end(), [this](QQuickItem *a, QQuickItem *b) { return sceneRect(a).x() < sceneRect(b).x(); });
    const QRect tomorrow = sceneRect(columns.at(1));
    const QRect drawn = sceneRect(chip);
    EXPECT_GE(drawn.left(), tomorrow.left()) << "the chip stands left of tomorrow's column, at x " << drawn.left();
    EXPECT_LE(drawn.right(), tomorrow.right()) << "the chip reaches past tomorrow's column";
}

// An opened row's two actions never cover each other, at every width the card takes: from the
// focus page at the window's smallest size (about 400 points) to a wide one, with the longest
// start text ("Start 180 min focus").
TEST_F(CourseworkScreens, AssignmentRowActionsNeverOverlap)
{
    canvas.show(assignments);
    for (const int width : {340, 380, 400, 420, 460, 500, 700}) {
        SCOPED_TRACE(width);
        load("CanvasAssignmentsCard { objectName: 'subject'; x: 40; y: 40; width: " + QByteArray::number(width) + " }", 1100, 760);
        ASSERT_FALSE(HasFatalFailure());
        QObject *model = named("subject")->property("viewModel").value<QObject *>();
        ASSERT_TRUE(model);
        QMetaObject::invokeMethod(model, "toggle", Q_ARG(QString, "api-1"));
        model->setProperty("focusMinutes", 180);
        // The opened row's two buttons: "Mark as done" and the start button beside it, once the
        // row has opened whole.
        QRect done, start;
        const auto find = [&] {
            done = start = QRect();
            QList<QQuickItem *> queue{named("subject")};
            while (!queue.isEmpty()) {
                QQuickItem *item = queue.takeFirst();
                queue += item->childItems();
                if (!ScreenCheck::shown(item))
                    continue;
                if (ScreenCheck::typeName(item) == QLatin1String("QuietAction") &&
                    item->property("text").toString() == QLatin1String("Mark as done"))
                    done = sceneRect(item);
                else if (ScreenCheck::typeName(item) == QLatin1String("BorderGlowButton") &&
                         item->property("accessibleName").toString().startsWith(QLatin1String("Start 180 minute focus")))
                    start = sceneRect(item);
            }
            return !done.isEmpty() && !start.isEmpty() && isStill(window.get());
        };
        settleUntil(find, 5000);
        ASSERT_FALSE(done.isEmpty() || start.isEmpty()) << "the opened row shows no \"Mark as done\" or no start button";
        EXPECT_FALSE(done.intersects(start)) << "\"Start 180 min focus\" covers \"Mark as done\"";
        const QRect card = rectOf("subject");
        EXPECT_TRUE(card.contains(done) && card.contains(start)) << "an action stands outside the card";
        if (width == 400)
            shoot("assignments-card-400");
        checkScreen({"Mark as done", "Start 180 min focus"});
    }
}
