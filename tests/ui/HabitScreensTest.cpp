#include "FakeNotifier.h"
#include "ScreenshotChecks.h"
#include "SharedAppState.h"

#include "habits/HabitStore.h"
#include "habits/HabitTrackerModel.h"

// The habit screens on a fixed Wednesday with a fresh account. They need the web engine for the
// pickers and a real X server, so they run in the "habit_screens_xvfb" test, which keeps the
// pictures where SARVEL_HABIT_SHOT_DIR points.
class HabitScreens : public ScreenshotTest
{
protected:
    HabitScreens() : ScreenshotTest("SARVEL_WEB_PAGES_TEST", "SARVEL_HABIT_SHOT_DIR") { shotSettleMs = 600; }

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        Notifier::setShared(&notifier);
        // The page is shown under its own tab, whose accent the switches and pickers take.
        state = std::make_unique<SharedAppState>(&clock);
        state->setSelectedTab(QStringLiteral("analytics"));
        store = std::make_unique<HabitStore>(HabitStore::Services{&clock, &notifier});
        HabitStore::setShared(store.get());
        store->activate(QStringLiteral("screens"));
    }
    void TearDown() override
    {
        closeScene();
        HabitStore::setShared(nullptr);
        store.reset();
        state.reset();
        Notifier::setShared(nullptr);
        ScreenshotTest::TearDown();
    }
    void load(const QByteArray &body, QSize size = QSize(1100, 900)) { ScreenshotTest::load(body, size); }
    HabitTrackerModel *tracker()
    {
        QQuickItem *page = named("habitTrackerView");
        return page ? qobject_cast<HabitTrackerModel *>(page->property("viewModel").value<QObject *>()) : nullptr;
    }
    void onboardWithExamples()
    {
        HabitFeatures f;
        store->completeOnboarding(f, true);
        // A few days of this week ticked by hand, one amount goal under way.
        QList<Habit> habits = store->habits();
        Habit water;
        water.name = QStringLiteral("Drink Water");
        water.symbol = QStringLiteral("drop.fill");
        water.category = QStringLiteral("Health");
        water.goalAmount = 8;
        water.goalUnit = QStringLiteral("glasses");
        water.createdAt = clock.now().addDays(-40);
        store->add(water);
        store->setAmount(water, clock.now(), 3);
    }

    ManualClock clock{QDateTime(QDate(2026, 1, 7), QTime(16, 30))}; // a Wednesday
    FakeNotifier notifier;
    std::unique_ptr<SharedAppState> state;
    std::unique_ptr<HabitStore> store;
};

TEST_F(HabitScreens, TrackerBeforeOnboarding)
{
    load("HabitTrackerView { anchors.fill: parent }");
    const QImage shot = shootWhenShown("tracker-setup");
    const QRect card = rectOf("habitSetupCard");
    ASSERT_FALSE(card.isEmpty());
    EXPECT_GT(inkedPixels(shot, card, kPageBackground), 2000);
    EXPECT_TRUE(rectOf("newHabit").isEmpty()) << "no New Habit before onboarding";
    checkScreen({"Habit Tracker", "Build routines that stick. Everything stays on this computer.", "Set up your Habit Tracker",
                 "Continue"});
}

TEST_F(HabitScreens, TrackerWithExamples)
{
    onboardWithExamples();
    load("HabitTrackerView { anchors.fill: parent }");
    const QImage shot = shootWhenShown("tracker-examples");
    const QRect pills = rectOf("todayPills");
    ASSERT_FALSE(pills.isEmpty());
    EXPECT_GT(inkedPixels(shot, pills, kPageBackground), 2000);
    const QRect row = rectOf("habitRow-Phone in Another Room");
    ASSERT_FALSE(row.isEmpty());
    EXPECT_GT(inkedPixels(shot, row, kPageBackground), 300);
    checkScreen({"Habit Tracker", "New Habit", "TODAY", "Drink Water", "Phone in Another Room", "THIS WEEK"});
}

// Today's pills stand in as many columns of 280 or more as fit, and a pill beside a taller one
// (a name on two lines) is centred in their row.
TEST_F(HabitScreens, TodayPillsShareTheirRowsCentred)
{
    onboardWithExamples();
    for (const char *name : {"Read twenty pages of the novel for English literature before bed", "Stretch"}) {
        Habit h;
        h.name = QString::fromUtf8(name);
        h.symbol = QStringLiteral("book.fill");
        h.category = QStringLiteral("Academics");
        h.createdAt = clock.now().addDays(-3);
        store->add(h);
    }
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        load("HabitTrackerView { x: 236; y: 18; width: parent.width - 254; height: parent.height - 36 }", size);
        shootWhenShown(QStringLiteral("today-pills-%1").arg(size.width()));
        QQuickItem *grid = named("todayPills");
        ASSERT_TRUE(grid);
        // Pills of one row share their centre: grouped by it, the groups are the grid's rows.
        QMap<int, QList<QQuickItem *>> rows;
        int pills = 0;
        for (QQuickItem *pill : grid->childItems())
            if (pill->objectName().startsWith(QLatin1String("todayPill-"))) {
                rows[qRound(pill->y() + pill->height() / 2)] << pill;
                ++pills;
            }
        const int columns = std::max(1, int((grid->width() + 14) / (280 + 14)));
        EXPECT_EQ(pills, 8);
        EXPECT_EQ(rows.size(), (pills + columns - 1) / columns) << "a pill stands off its row's centre";
        bool twoHeights = false;
        for (const QList<QQuickItem *> &row : rows) {
            EXPECT_LE(row.size(), columns);
            for (QQuickItem *pill : row) {
                EXPECT_GE(pill->width(), 280) << pill->objectName().toStdString();
                twoHeights = twoHeights || pill->height() != row.first()->height();
            }
        }
        EXPECT_TRUE(twoHeights) << "no row holds pills of two heights";
        closeScene();
    }
}

TEST_F(HabitScreens, Editor)
{
    onboardWithExamples();
    load("HabitTrackerView { anchors.fill: parent }", QSize(1100, 1000));
    HabitTrackerModel *model = tracker();
    ASSERT_TRUE(model);
    model->edit(store->habits().at(3).id.toString(QUuid::WithoutBraces)); // the one with a reminder
    const QImage shot = shootWhenShown("editor");
    const QRect sheet = rectOf("habitEditor");
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_GT(inkedPixels(shot, sheet, QColor(23, 24, 34)), 2000);
    checkScreen({"Edit Habit", "Remind me", "Cancel", "Save"});
}

TEST_F(HabitScreens, ExpandedDetailPanel)
{
    onboardWithExamples();
    load("HabitTrackerView { anchors.fill: parent }", QSize(1100, 1100));
    HabitTrackerModel *model = tracker();
    ASSERT_TRUE(model);
    model->toggleExpanded(store->habits().at(1).id.toString(QUuid::WithoutBraces));
    const QImage shot = shootWhenShown("detail-panel");
    const QRect map = rectOf("heatMap");
    ASSERT_FALSE(map.isEmpty());
    EXPECT_GT(inkedPixels(shot, map, kPageBackground), 100);
    checkScreen({"Habit Tracker", "THIS WEEK"});
}

TEST_F(HabitScreens, FeaturesCard)
{
    load("HabitFeaturesCard { x: 40; y: 40; width: 520 }", QSize(600, 460));
    const QImage shot = shootWhenShown("features-card");
    const QRect card = rectOf("habitFeaturesCard");
    ASSERT_FALSE(card.isEmpty());
    EXPECT_GT(inkedPixels(shot, card, kPageBackground), 1000);
    checkScreen({"Habit Tracker", "Turn features on or off. Your habits and history are kept either way."});
}

// The page where the window puts it, right of the expanded sidebar, at the window's smallest size
// and a wide one: the header, today's pills and the week's rows, top and scrolled to the end.
TEST_F(HabitScreens, TrackerInTheWindowAtItsSmallestAndAWideSize)
{
    onboardWithExamples();
    Habit longName;
    longName.name = QStringLiteral("Read twenty pages of the novel for English literature before bed, then write a summary");
    longName.symbol = QStringLiteral("book.fill");
    longName.category = QStringLiteral("Academics");
    longName.createdAt = clock.now().addDays(-10);
    store->add(longName);
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        load("HabitTrackerView { objectName: 'habitPage'; x: 236; y: 18; width: parent.width - 254; "
             "height: parent.height - 36 }",
             size);
        const QString name = QStringLiteral("tracker-window-%1x%2").arg(size.width()).arg(size.height());
        const QImage top = shootWhenShown(name);
        EXPECT_GT(inkedPixels(top, rectOf("todayPills"), kPageBackground), 2000);
        checkScreen({"Habit Tracker", "New Habit", "TODAY", "Drink Water"});
        QQuickItem *flick = nullptr;
        for (QQuickItem *child : named("habitPage")->childItems())
            if (child->inherits("QQuickFlickable"))
                flick = child;
        ASSERT_TRUE(flick);
        flick->setProperty("contentY", qMax(0.0, flick->property("contentHeight").toDouble() - flick->height()));
        shoot(name + "-scrolled");
        checkScreen({"THIS WEEK", "Phone in Another Room", "Drink Water", longName.name});
        // Every name and streak line shows whole, on as many lines as it needs.
        QList<QQuickItem *> texts = allNamed("habitRowName") + allNamed("habitRowDetail");
        EXPECT_GE(texts.size(), 2 * store->habits().size());
        for (QQuickItem *text : texts)
            EXPECT_FALSE(text->property("truncated").toBool()) << text->property("text").toString().toStdString();
        if (size.width() == 1140) {
            const auto row = std::find_if(texts.cbegin(), texts.cend(),
                                          [&](QQuickItem *t) { return t->property("text").toString() == longName.name; });
            ASSERT_NE(row, texts.cend());
            EXPECT_GE((*row)->property("lineCount").toInt(), 2) << "the long name kept to one line";
        }
    }
}

// With "Remind me" on, the time field stands whole in its row at both sizes: the form does not cut
// its foot, at the end of its scrolling or anywhere.
TEST_F(HabitScreens, TheReminderTimeFieldIsWhole)
{
    onboardWithExamples();
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        load("HabitTrackerView { x: 236; y: 18; width: parent.width - 254; height: parent.height - 36 }", size);
        HabitTrackerModel *model = tracker();
        ASSERT_TRUE(model);
        model->newHabit();
        HabitForm *form = model->editing();
        ASSERT_TRUE(form);
        form->setRemind(true);
        shootWhenShown(QStringLiteral("editor-reminder-%1").arg(size.width()));
        QQuickItem *scroll = named("habitEditorForm");
        ASSERT_TRUE(scroll);
        scroll->setProperty("contentY", std::max(0.0, scroll->property("contentHeight").toReal() - scroll->height()));
        shoot(QStringLiteral("editor-reminder-%1-end").arg(size.width()));
        const QRect field = rectOf("reminderTime");
        ASSERT_FALSE(field.isEmpty());
        EXPECT_TRUE(rectOf("habitEditorForm").contains(field))
            << "the time field's foot is cut at " << rectOf("habitEditorForm").bottom() << ", its foot at " << field.bottom();
        model->cancelEditing();
    }
}

// With "Pick days", "Reach an amount" and "Remind me" on, the editor over the smallest window keeps
// "Cancel" and "Add Habit" inside the window and scrolls its form to the reminder.
TEST_F(HabitScreens, EditorFitsTheSmallestWindowAndScrollsItsForm)
{
    onboardWithExamples();
    load("HabitTrackerView { x: 236; y: 18; width: parent.width - 254; height: parent.height - 36 }", QSize(1140, 740));
    HabitTrackerModel *model = tracker();
    ASSERT_TRUE(model);
    model->newHabit();
    HabitForm *form = model->editing();
    ASSERT_TRUE(form);
    form->setScheduleChoice(QStringLiteral("Pick days"));
    form->setGoalChoice(QStringLiteral("Reach an amount"));
    form->setRemind(true);
    shootWhenShown("editor-smallest-window");
    const QRect inside(0, 0, 1140, 740);
    for (const char *name : {"habitEditor", "cancelHabit", "saveHabit"}) {
        const QRect r = rectOf(name);
        ASSERT_FALSE(r.isEmpty()) << name;
        EXPECT_TRUE(inside.contains(r)) << name << " reaches past the window, to " << r.bottom();
    }
    QQuickItem *scroll = named("habitEditorForm");
    ASSERT_TRUE(scroll);
    EXPECT_TRUE(scroll->property("interactive").toBool()) << "the form does not scroll";
    scroll->setProperty("contentY", scroll->property("contentHeight").toReal() - scroll->height());
    shoot("editor-smallest-window-scrolled");
    const QRect reminder = rectOf("remindSwitch");
    EXPECT_TRUE(rectOf("habitEditorForm").contains(reminder)) << "the reminder is not reached by scrolling";
    checkScreen({"New Habit", "Mon", "Remind me", "Cancel", "Add Habit"});
}
