// The main window's screens drawn on a real X server with the web engine: the gate's screens,
// the shell with the sidebar expanded and collapsed, the dashboard with an open metric card,
// the set-up modal, the daily summary, the receipt and the fibres. Run by the
// "home_screens_xvfb" test; skipped in the plain offscreen run. The pictures are kept where
// SARVEL_HOME_SHOT_DIR points.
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
