// The main window's screens drawn on a real X server with the web engine: the gate's screens,
// the shell with the sidebar expanded and collapsed, the dashboard with an open metric card,
// the set-up modal, the daily summary, the receipt and the fibres. Run by the
// "home_screens_xvfb" test; skipped in the plain offscreen run. The pictures are kept where
// SARVEL_HOME_SHOT_DIR points.
#include "FrameLog.h"
#include "ScreenshotChecks.h"
#include "SignedInGate.h"

#include "StandInServices.h"
#include "account/AgeGate.h"
#include "design/IntroCover.h"
#include "design/MotionPreference.h"
#include "habits/HabitStore.h"
#include "platform/Notifier.h"
#include "home/AuthGateModel.h"
#include "home/DashboardModel.h"
#include "home/MainShellModel.h"
#include "session/MeboAppStateManager.h"
#include "admin/AdminManager.h"

#include <QPointer>
#include <QProcess>
#include <QScopeGuard>

#include <atomic>
#include <iostream>
#include <memory>

class HomeScreens : public ScreenshotTest
{
protected:
    HomeScreens() : ScreenshotTest("SARVEL_HOME_SHOTS", "SARVEL_HOME_SHOT_DIR") { shotSettleMs = 900; }

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        shell = std::make_unique<SignedInGate>(prefs());
        MeboAppStateManager::shared()->setSelectedTab(QStringLiteral("dashboard"));
    }
    void TearDown() override
    {
        if (!running())
            return;
        closeScene();
        MeboAppStateManager::shared()->resetTimer();
        MeboAppStateManager::shared()->setIsSessionSetupPresented(false);
        shell.reset();
        ScreenshotTest::TearDown();
    }
    void signInWithConsent() { shell->signIn(); }
    // The gate's shell has faded in whole and nothing in it moves any more: a loaded machine draws
    // those fades over far more time than their length, so a picture waits for their end.
    void waitForTheShell()
    {
        ASSERT_TRUE(settleUntil([this] { return named("authGate")->property("screenShown").toBool(); }, 60000))
            << "the shell never showed itself";
        ASSERT_TRUE(settleUntilStill(window.get(), 60000)) << "the shell kept moving";
    }
    // Until the named web view's page has reached the screen, a quarter of its place drawn: a page
    // counts as shown before the web engine hands over its first frame, which a loaded machine
    // does late.
    bool waitDrawn(const char *name, int ms = 30000)
    {
        return settleUntil(
            [&] {
                const QRect r = rectOf(name);
                if (r.isEmpty())
                    return false;
                const QImage shot = window->grabWindow().convertToFormat(QImage::Format_RGB32);
                return inkedPixels(shot, r, shot.pixelColor(r.topLeft())) > (r.width() / 2) * (r.height() / 2) / 4;
            },
            ms, 250);
    }
    void load(const QByteArray &body, int w = 1140, int h = 740)
    {
        ScreenshotTest::load(body, {w, h});
        if (window)
            window->requestActivate();
    }

    std::unique_ptr<SignedInGate> shell;
};

TEST_F(HomeScreens, GateScreens)
{
    load("AuthGate { anchors.fill: parent }");
    ASSERT_TRUE(waitForItem("gateLoader"));
    QImage shot = shoot("gate-loader");
    EXPECT_GT(inkedPixels(shot, QRect(520, 320, 100, 100), QColor(8, 8, 11)), 30) << "the padlock loader draws";
    checkScreen();

    shell->auth.setPhase(AuthPhase::signedOut());
    ASSERT_TRUE(waitForItem("gateSignIn"));
    shot = shoot("gate-sign-in", 1500);
    EXPECT_GT(inkedPixels(shot, rectOf("gateSignIn"), QColor(0x0b, 0x0b, 0x0f)), 200);
    checkScreen({"Continue with Google"});

    shell->auth.setPhase(AuthPhase::signedIn({QStringLiteral("acct-1"), QStringLiteral("maya@school.edu"), std::nullopt}));
    ASSERT_TRUE(waitForItem("gateConsent"));
    shot = shoot("gate-consent");
    EXPECT_GT(inkedPixels(shot, rectOf("gateConsent"), QColor(0x0b, 0x0b, 0x0f)), 200);
    checkScreen();
}

// The home as a student meets it, at the window's smallest size and a wide one: the greeting, the
// orb with its four metrics and the session card, top and scrolled to the end.
TEST_F(HomeScreens, ShellExpandedWithDashboard)
{
    signInWithConsent();
    MeboAppStateManager::shared()->setDisplayName(QStringLiteral("Maya"));
    // No intro covers the window here, so the name is written out.
    IntroCover::shared()->setIsActive(false);
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        load("AuthGate { anchors.fill: parent }", size.width(), size.height());
        ASSERT_TRUE(waitShown("orb")) << "orb never showed its page";
        ASSERT_TRUE(waitShown("profileWeb")) << "profileWeb never showed its page";
        ASSERT_NO_FATAL_FAILURE(waitForTheShell());
        ASSERT_TRUE(waitDrawn("orb")) << "the orb's page never reached the screen";
        const QString name = QStringLiteral("shell-expanded-%1x%2").arg(size.width()).arg(size.height());
        const QImage shot = shoot(name, 0);
        EXPECT_GT(inkedPixels(shot, rectOf("expandedSidebar"), QColor(11, 11, 15)), 2000);
        EXPECT_GT(inkedPixels(shot, rectOf("orbitalStage"), QColor(11, 11, 15)), 3000);
        EXPECT_GT(inkedPixels(shot, rectOf("simpleHome"), QColor(11, 11, 15)), 2000);
        checkScreen({"What's up next,", "Maya?", "Saved on this computer", "Focus", "Habits", "Sessions", "Momentum",
                     "READY WHEN YOU ARE", "Pick one thing. Sarvel closes the distractions.", "Start Focus"});
        QQuickItem *scroll = named("dashboardScroll");
        ASSERT_TRUE(scroll);
        scroll->setProperty("contentY", qMax(0.0, scroll->property("contentHeight").toDouble() - scroll->height()));
        shoot(name + "-scrolled", 1200);
        checkScreen({"DAILY SUMMARY", "Start Focus"});
    }
}

TEST_F(HomeScreens, ShellCollapsedRail)
{
    signInWithConsent();
    prefs()->setValue(MainShellModel::kCollapsedKey, true);
    load("AuthGate { anchors.fill: parent }");
    ASSERT_TRUE(waitShown("railMain")) << "railMain never showed its page";
    ASSERT_TRUE(waitShown("railBottom")) << "railBottom never showed its page";
    ASSERT_NO_FATAL_FAILURE(waitForTheShell());
    const QImage shot = shoot("shell-collapsed", 0);
    EXPECT_GT(inkedPixels(shot, rectOf("railMain"), QColor(11, 11, 15)), 500);
    EXPECT_GT(inkedPixels(shot, rectOf("sidebarToggle"), QColor(11, 11, 15)), 20);
    checkScreen({"What's up next,", "Start Focus"});
}

TEST_F(HomeScreens, OpenMetricCard)
{
    signInWithConsent();
    load("MeboDashboardView { objectName: 'subject'; anchors.fill: parent; expandedAnnotation: DashboardAnnotationsModel.Focus }", 900, 740);
    ASSERT_TRUE(waitForItem("metricCard"));
    const QImage shot = shoot("metric-card-focus", 1200);
    EXPECT_GT(inkedPixels(shot, rectOf("focusChart"), QColor(0x0b, 0x0b, 0x0f)), 200);
    checkScreen({"Focus", "FOCUS HOURS THIS WEEK", "Mon", "Sun"});
    // Today's bar takes the page's accent, even with no focus time yet.
    QQuickItem *page = named("subject");
    const QColor accent = page->property("accent").value<QColor>();
    const QRect chart = rectOf("focusChart");
    int accentPixels = 0;
    for (int y = chart.top(); y <= chart.bottom(); ++y)
        for (int x = chart.left(); x <= chart.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            accentPixels += std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
                    std::abs(c.blue() - accent.blue()) < 30;
        }
    EXPECT_GT(accentPixels, 40) << "no bar in the accent";

    // Each box opens its own metric's figures.
    using Metric = DashboardAnnotationsModel::Metric;
    const QString momentum = page->property("model").value<QObject *>()->property("momentumExplanation").toString();
    const struct
    {
        Metric kind;
        const char *name;
        QStringList texts;
    } others[] = {
        {Metric::Habits, "habits", {"Habits", "this week"}},
        {Metric::Sessions, "sessions", {"Sessions", "sessions started today", "Goal: 5 focus sessions today"}},
        {Metric::Momentum, "momentum", {"Momentum", momentum}},
    };
    for (const auto &o : others) {
        SCOPED_TRACE(o.name);
        page->setProperty("expandedAnnotation", int(o.kind));
        shoot(QStringLiteral("metric-card-") + QLatin1String(o.name), 1200);
        checkScreen(o.texts);
    }
}

// The home while a session runs, with today's habits, at the window's smallest size: a long goal
// wraps whole in the session card, and the chips sit two to a row with their names.
TEST_F(HomeScreens, RunningSessionAndTodaysHabitsAtTheSmallestWindow)
{
    signInWithConsent();
    HabitStore habits{{Clock::system(), Notifier::shared()}};
    HabitStore::setShared(&habits);
    // The scene goes before the store it reads, whichever way the test ends.
    const auto unshare = qScopeGuard([this] {
        closeScene();
        HabitStore::setShared(nullptr);
    });
    habits.activate(QStringLiteral("acct-1"));
    habits.completeOnboarding(HabitFeatures{}, true);
    const QString goal = QStringLiteral("Finish the history essay's second section on the causes of the 1848 revolutions, "
                                        "with two sources for each claim and a closing paragraph");
    MeboAppStateManager::shared()->startFocus(goal, 25, false);
    load("MeboDashboardView { anchors.fill: parent }");
    ASSERT_TRUE(waitShown("orb")) << "orb never showed its page";
    QQuickItem *scroll = named("dashboardScroll");
    ASSERT_TRUE(scroll);
    scroll->setProperty("contentY", qMax(0.0, scroll->property("contentHeight").toDouble() - scroll->height()));
    const QImage shot = shoot("home-running-habits-1140x740", 1200);
    EXPECT_GT(inkedPixels(shot, rectOf("habitChips"), QColor(11, 11, 15)), 1000);
    checkScreen({"Open Session", "TODAY'S HABITS", "Habit Tracker", "Deep Focus Block (90m)", "Phone in Another Room"});
    scroll->setProperty("contentY", 300);
    shoot("home-running-goal-1140x740", 600);
    checkScreen({"SESSION RUNNING", goal, "Open Session"});
}

// A session started with its intro, in the signed-in window at its smallest and a wide size: the
// countdown stands whole, its dial's time drawn, from the first frame it shows, and the intro
// leaves over it, so no frame of the hand-over shows an empty panel. Once the intro has gone the
// countdown is the panel's one page, and it takes the keys. Pictures of the hand-over are kept.
TEST_F(HomeScreens, IntroHandsOverToTheCountdownWithNoEmptyFrame)
{
    const QString dir = qEnvironmentVariable("SARVEL_HOME_SHOT_DIR");
    bool fresh = true;
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(name.toStdString());
        if (!fresh) {
            // A new signed-in window, as the fixture builds one: the first one's session ends.
            closeScene();
            MeboAppStateManager::shared()->resetTimer();
            shell.reset();
            shell = std::make_unique<SignedInGate>(prefs());
            MeboAppStateManager::shared()->setSelectedTab(QStringLiteral("dashboard"));
        }
        fresh = false;
        signInWithConsent();
        IntroCover::shared()->setIsActive(false);
        load("AuthGate { anchors.fill: parent }", size.width(), size.height());
        ASSERT_NO_FATAL_FAILURE(waitForTheShell());
        QQuickItem *dashboard = named("page:dashboard");
        ASSERT_TRUE(dashboard);
        QPointer<QQuickItem> holder = dashboard->parentItem();
        // Each frame: how much of the intro and of the countdown reaches the screen, how far the
        // countdown's dial has drawn its time, whether the intro stands above the countdown.
        struct Frame
        {
            double intro = 0;
            double countdown = 0;
            double dialTime = 0;
            bool introOnTop = false;
        };
        FrameLog<Frame> log(window.get(), [&] {
            Frame f;
            if (!holder)
                return f;
            QQuickItem *intro = nullptr, *countdown = nullptr;
            int introAt = -1, countdownAt = -1;
            const QList<QQuickItem *> pages = holder->childItems();
            for (int i = 0; i < pages.size(); ++i) {
                if (pages[i]->objectName() == QLatin1String("page:intro"))
                    intro = pages[i], introAt = i;
                else if (pages[i]->objectName() == QLatin1String("page:countdown"))
                    countdown = pages[i], countdownAt = i;
            }
            f.intro = shownOpacity(intro);
            f.countdown = shownOpacity(countdown);
            if (countdown)
                for (QQuickItem *i : countdown->findChildren<QQuickItem *>())
                    if (i->objectName() == QLatin1String("dialTime"))
                        f.dialTime = i->property("pageOpacity").toDouble();
            f.introOnTop = intro && countdown &&
                (intro->z() > countdown->z() || (intro->z() == countdown->z() && introAt > countdownAt));
            return f;
        });
        MeboAppStateManager *state = MeboAppStateManager::shared();
        state->startFocus(QStringLiteral("Write the lab report"), 25, true);
        ASSERT_TRUE(state->isSessionIntroPlaying());
        // The intro's page ends it; from the first look at the countdown until the intro has
        // gone, a few looks are kept.
        std::vector<QImage> handover;
        ASSERT_TRUE(settleUntil(
            [&] {
                if (!named("page:countdown"))
                    return false;
                if (handover.size() < 4)
                    handover.push_back(window->grabWindow().convertToFormat(QImage::Format_RGB32));
                return named("page:intro") == nullptr;
            },
            40000, 5))
            << "the hand-over never ended";
        ASSERT_FALSE(handover.empty());
        for (size_t i = 0; i < handover.size() && !dir.isEmpty(); ++i)
            handover[i].save(dir + QStringLiteral("/intro-handover-%1-%2.png").arg(name).arg(i));
        EXPECT_GT(inkedPixels(handover.front(), rectOf("countdownGoal"), QColor(11, 11, 15)), 100)
            << "the countdown's goal is not drawn in the hand-over's first look";
        // The page counts as shown before the web engine hands over a frame: the picture says
        // whether the dial's time is on screen.
        const QRect time = rectOf("dialTime");
        EXPECT_GT(inkedPixels(handover.front(), time, handover.front().pixelColor(time.topLeft())), 300)
            << "the dial's time is not drawn in the hand-over's first look";

        bool introWhole = false, came = false;
        int overlapping = 0;
        for (size_t i = 0; i < log.frames.size(); ++i) {
            const Frame &f = log.frames[i];
            introWhole = introWhole || f.intro >= 0.999;
            if (!introWhole)
                continue;
            EXPECT_TRUE(f.intro >= 0.999 || f.countdown >= 0.999)
                << "frame " << i << " shows an emptied panel: the intro at " << f.intro << ", the countdown at " << f.countdown;
            if (f.countdown <= 0)
                continue;
            if (!came) {
                EXPECT_GE(f.dialTime, 0.999) << "the countdown came with its dial's time undrawn";
                came = true;
            }
            EXPECT_GE(f.countdown, 0.999) << "frame " << i << " shows the countdown at " << f.countdown;
            if (f.intro > 0.01) {
                ++overlapping;
                EXPECT_TRUE(f.introOnTop) << "frame " << i << ": the countdown covers the intro as it leaves";
            }
        }
        EXPECT_TRUE(introWhole) << "the intro never stood whole";
        EXPECT_TRUE(came) << "the countdown never showed";
        EXPECT_GT(overlapping, 0) << "the intro did not leave over the countdown";
        EXPECT_TRUE(state->isCountdownPresented());

        // The countdown is the panel's one page, in reach of the keys and the pointer.
        ASSERT_TRUE(holder);
        QStringList left;
        for (QQuickItem *page : holder->childItems())
            left << page->objectName();
        EXPECT_EQ(left, QStringList{QStringLiteral("page:countdown")});
        QQuickItem *countdown = named("page:countdown");
        ASSERT_TRUE(countdown);
        EXPECT_TRUE(countdown->isEnabled());
        checkScreen({"Write the lab report", "Working on", "Focused", "Blocked", "Ends"});
    }
}

// A page chosen while the intro plays ends it without the countdown: the countdown that was being
// made for the intro's end goes, whether it was still being made or already whole, and the
// chosen page is the panel's one page.
TEST_F(HomeScreens, APageChosenDuringTheIntroLeavesNoCountdownBehind)
{
    signInWithConsent();
    IntroCover::shared()->setIsActive(false);
    load("AuthGate { anchors.fill: parent }");
    ASSERT_NO_FATAL_FAILURE(waitForTheShell());
    QPointer<QQuickItem> holder = named("page:dashboard")->parentItem();
    MeboAppStateManager *state = MeboAppStateManager::shared();
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "chosen once the countdown is made" : "chosen as the intro starts");
        state->resetTimer();
        state->setSelectedTab(QStringLiteral("dashboard"));
        ASSERT_TRUE(settleUntil([&] { return isStill(window.get()); }, 20000));
        state->startFocus(QStringLiteral("Write the lab report"), 25, true);
        ASSERT_TRUE(state->isSessionIntroPlaying());
        if (whole) {
            ASSERT_TRUE(settleUntil([&] { return named("prepared:countdown") != nullptr; }, 10000));
        }
        state->setSelectedTab(QStringLiteral("calendar"));
        EXPECT_FALSE(state->isCountdownPresented());
        ASSERT_TRUE(settleUntil([&] { return holder && holder->childItems().size() == 1 && !named("prepared:countdown"); }, 10000))
            << "more than the chosen page is left";
        settleFor(500);
        ASSERT_TRUE(holder);
        ASSERT_EQ(holder->childItems().size(), 1);
        EXPECT_EQ(holder->childItems().first()->objectName(), QStringLiteral("page:calendar"));
        EXPECT_FALSE(named("prepared:countdown"));
        EXPECT_FALSE(named("dialTime")) << "the countdown's dial is still made";
    }
}

TEST_F(HomeScreens, SetupModalOverTheDashboard)
{
    signInWithConsent();
    MeboAppStateManager::shared()->setIsSessionSetupPresented(true);
    load("MeboDashboardView { anchors.fill: parent }");
    ASSERT_TRUE(waitForItem("setupCard"));
    const QImage shot = shoot("setup-modal", 2000);
    EXPECT_GT(inkedPixels(shot, rectOf("setupCard"), QColor(0, 0, 0)), 2000);
    checkScreen({"Start a focus session", "Cancel"});
}

TEST_F(HomeScreens, DailySummary)
{
    load("DailySummaryCarousel { objectName: 'subject'; x: 40; y: 40; width: 640 }", 720, 300);
    const QImage shot = shoot("daily-summary");
    EXPECT_GT(inkedPixels(shot, rectOf("subject"), QColor(0x0b, 0x0b, 0x0f)), 1500);
    checkScreen({"DAILY SUMMARY", "Today", "min focused", "blocked", "habits"});
}

TEST_F(HomeScreens, ReceiptWhilePrinting)
{
    load("ReceiptIntroView { objectName: 'subject'; anchors.fill: parent }");
    // The timeline runs on the wall clock, and a loaded machine can be past the printing by the
    // time a fixed wait ends: it is stopped at once and the paper set fully out of the slot.
    QQuickItem *intro = named("subject");
    QObject *timeline = intro->property("model").value<QObject *>();
    ASSERT_TRUE(QMetaObject::invokeMethod(timeline, "cancel"));
    intro->setProperty("feed", 1.0);
    ASSERT_TRUE(settleUntil([intro] { return intro->property("pan").toDouble() >= 1; }, 20000)) << "the printer never slid in";
    ASSERT_TRUE(settleUntilStill(window.get())) << "the scene kept moving";
    const QImage shot = shoot("receipt", 0);
    EXPECT_GT(inkedPixels(shot, rectOf("receiptPaper"), QColor(8, 8, 11)), 3000);
    checkScreen();
}

TEST_F(HomeScreens, Fibres)
{
    load("GhostFibersBackgroundView { objectName: 'subject'; anchors.fill: parent; glowColor: '#8b5cf6' }", 900, 600);
    const QImage shot = shoot("fibres", 600);
    EXPECT_GT(inkedPixels(shot, rectOf("subject"), QColor(0x0b, 0x0b, 0x0f)), 800);
    checkScreen();
}

// The wheel over the orb's page scrolls the dashboard, notch after notch, with the wheel of the X
// server as a mouse turns it: each notch carries the server's time, and a notch that reached the
// page without it was taken for no time at all and moved nothing after the first.
TEST_F(HomeScreens, WheelOverTheOrbScrollsTheDashboard)
{
    signInWithConsent();
    load("MeboDashboardView { objectName: 'subject'; anchors.fill: parent }");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(waitShown("orb")) << "orb never showed its page";
    QQuickItem *scroll = named("dashboardScroll");
    ASSERT_TRUE(scroll);
    ASSERT_GT(scroll->property("contentHeight").toDouble(), scroll->height() + 200) << "nothing to scroll at this size";
    settleFor(500);
    QQuickItem *orb = named("orb");
    const QPoint at = window->mapToGlobal(orb->mapToScene(QPointF(orb->width() / 2, orb->height() / 2))).toPoint();
    const auto xdotool = [](const QStringList &args) {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), args);
        return tool.waitForFinished(10000) && tool.exitCode() == 0;
    };
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
    settleFor(200);
    double before = scroll->property("contentY").toDouble();
    for (int notch = 1; notch <= 3; ++notch) {
        ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("5")}));
        const bool moved = settleUntil([&] { return scroll->property("contentY").toDouble() > before + 20; }, 3000);
        EXPECT_TRUE(moved) << "notch " << notch << " left contentY at " << scroll->property("contentY").toDouble();
        // The flick of this notch ends before the next one turns.
        settleUntil([&] { return !scroll->property("moving").toBool(); }, 3000);
        before = scroll->property("contentY").toDouble();
    }
}

// The signed-in window at rest under Reduce Motion: once its pages have shown and its entrance
// is over, the window draws no frame at all, so a student who keeps it open costs nothing.
TEST_F(HomeScreens, DashboardAtRestDrawsNoFramesUnderReduceMotion)
{
    MotionPreference *motion = MotionPreference::shared();
    const QString was = motion->reduceMotionOverride();
    motion->setReduceMotionOverride(QStringLiteral("on"));
    const auto restore = qScopeGuard([&] { motion->setReduceMotionOverride(was); });
    ASSERT_TRUE(motion->reduceMotion());
    signInWithConsent();
    MeboAppStateManager::shared()->setDisplayName(QStringLiteral("Maya"));
    IntroCover::shared()->setIsActive(false);
    load("AuthGate { anchors.fill: parent }");
    ASSERT_TRUE(waitShown("orb")) << "orb never showed its page";
    ASSERT_TRUE(waitShown("profileWeb")) << "profileWeb never showed its page";
    ASSERT_TRUE(waitForItem("dashboardScroll"));
    // Frames are swapped on the render thread: counted there, read here. The count outlives the
    // test, as the window may swap once more before it goes.
    const auto counted = std::make_shared<std::atomic<int>>(0);
    std::atomic<int> &frames = *counted;
    QObject::connect(
        window.get(), &QQuickWindow::frameSwapped, window.get(), [counted] { ++*counted; }, Qt::DirectConnection);
    // Settled: a whole second without a frame. The entrance and the pages' fade-ins end well
    // within the wait; a view that keeps drawing never gets there.
    int lastSecond = -1;
    for (int second = 0; second < 30 && lastSecond != 0; ++second) {
        frames = 0;
        settleFor(1000);
        lastSecond = frames.exchange(0);
    }
    ASSERT_EQ(lastSecond, 0) << "the dashboard still drew " << lastSecond << " frames a second after 30 s";
    settleFor(2000);
    EXPECT_EQ(frames.load(), 0) << "the dashboard at rest drew frames";

    // With motion allowed the orb moves again, and the count sees its frames.
    motion->setReduceMotionOverride(QStringLiteral("off"));
    ASSERT_FALSE(motion->reduceMotion());
    frames = 0;
    EXPECT_TRUE(settleUntil([&] { return frames.load() > 0; }, 5000)) << "the orb does not move with motion allowed";
    frames = 0;
    settleFor(2000);
    std::cout << "dashboard at rest with motion allowed: " << frames.load() << " frames in 2 s" << std::endl;
}
