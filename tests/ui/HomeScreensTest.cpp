// The main window's screens drawn on a real X server with the web engine: the gate's screens,
// the shell with the sidebar expanded and collapsed, the dashboard with an open metric card,
// the set-up modal, the daily summary, the receipt and the fibres. Run by the
// "home_screens_xvfb" test; skipped in the plain offscreen run. The pictures are kept where
// SARVEL_HOME_SHOT_DIR points.
#include "FakeAuthManager.h"
#include "ScreenshotChecks.h"

#include "account/AccountScope.h"
#include "account/AuthManager.h"
#include "design/IntroCover.h"
#include "home/AuthGateModel.h"
#include "home/MainShellModel.h"
#include "session/MeboAppStateManager.h"
#include "settings/AdminManager.h"
#include "signin/AgeGate.h"

#include <QWheelEvent>

class HomeScreens : public ScreenshotTest
{
protected:
    HomeScreens() : ScreenshotTest("SARVEL_HOME_SHOTS", "SARVEL_HOME_SHOT_DIR") { shotSettleMs = 900; }

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        AuthManager::setShared(&auth);
        AgeGate::setShared(&ageGate);
        gate = std::make_unique<AuthGateModel>(&auth, &ageGate);
        gate->activation().bind(QStringLiteral("accountScope"), [](const QString &id) { AccountScope::setUserID(id); });
        AuthGateModel::setShared(gate.get());
        gate->start();
        MeboAppStateManager::shared()->setSelectedTab(QStringLiteral("dashboard"));
    }
    void TearDown() override
    {
        if (!running())
            return;
        closeScene();
        MeboAppStateManager::shared()->resetTimer();
        MeboAppStateManager::shared()->setIsSessionSetupPresented(false);
        AuthGateModel::setShared(nullptr);
        gate.reset();
        AgeGate::setShared(nullptr);
        AuthManager::setShared(nullptr);
        AccountScope::setUserID(std::nullopt);
        ScreenshotTest::TearDown();
    }
    void signInWithConsent()
    {
        auth.setPhase(AuthPhase::signedIn({QStringLiteral("acct-1"), QStringLiteral("maya@school.edu"), QStringLiteral("Maya")}));
        settleFor(50);
        ageGate.save(3, 2000);
        ageGate.recordAgreement();
        ASSERT_EQ(gate->screenName(), QStringLiteral("main"));
    }
    void load(const QByteArray &body, int w = 1140, int h = 740)
    {
        ScreenshotTest::load(body, {w, h});
        if (window)
            window->requestActivate();
    }

    FakeAuthManager auth;
    AgeGate ageGate;
    std::unique_ptr<AuthGateModel> gate;
};

TEST_F(HomeScreens, GateScreens)
{
    load("AuthGate { anchors.fill: parent }");
    ASSERT_TRUE(waitForItem("gateLoader"));
    QImage shot = shoot("gate-loader");
    EXPECT_GT(inkedPixels(shot, QRect(520, 320, 100, 100), QColor(8, 8, 11)), 30) << "the padlock loader draws";

    auth.setPhase(AuthPhase::signedOut());
    ASSERT_TRUE(waitForItem("gateSignIn"));
    shot = shoot("gate-sign-in", 1500);
    EXPECT_GT(inkedPixels(shot, rectOf("gateSignIn"), QColor(0x0b, 0x0b, 0x0f)), 200);

    auth.setPhase(AuthPhase::signedIn({QStringLiteral("acct-1"), QStringLiteral("maya@school.edu"), std::nullopt}));
    ASSERT_TRUE(waitForItem("gateConsent"));
    shot = shoot("gate-consent");
    EXPECT_GT(inkedPixels(shot, rectOf("gateConsent"), QColor(0x0b, 0x0b, 0x0f)), 200);
}

TEST_F(HomeScreens, ShellExpandedWithDashboard)
{
    signInWithConsent();
    MeboAppStateManager::shared()->setDisplayName(QStringLiteral("Maya"));
    // No intro covers the window here, so the name is written out.
    IntroCover::shared()->setIsActive(false);
    load("AuthGate { anchors.fill: parent }");
    ASSERT_TRUE(waitShown("orb")) << "orb never showed its page";
    ASSERT_TRUE(waitShown("profileWeb")) << "profileWeb never showed its page";
    const QImage shot = shoot("shell-expanded", 3500);
    EXPECT_GT(inkedPixels(shot, rectOf("expandedSidebar"), QColor(11, 11, 15)), 2000);
    EXPECT_GT(inkedPixels(shot, rectOf("orbitalStage"), QColor(11, 11, 15)), 3000);
    EXPECT_GT(inkedPixels(shot, rectOf("simpleHome"), QColor(11, 11, 15)), 2000);
}

TEST_F(HomeScreens, ShellCollapsedRail)
{
    signInWithConsent();
    prefs()->setValue(MainShellModel::kCollapsedKey, true);
    load("AuthGate { anchors.fill: parent }");
    ASSERT_TRUE(waitShown("railMain")) << "railMain never showed its page";
    ASSERT_TRUE(waitShown("railBottom")) << "railBottom never showed its page";
    const QImage shot = shoot("shell-collapsed", 1500);
    EXPECT_GT(inkedPixels(shot, rectOf("railMain"), QColor(11, 11, 15)), 500);
    EXPECT_GT(inkedPixels(shot, rectOf("sidebarToggle"), QColor(11, 11, 15)), 20);
}

TEST_F(HomeScreens, OpenMetricCard)
{
    signInWithConsent();
    load("MeboDashboardView { objectName: 'subject'; anchors.fill: parent; expandedAnnotation: 'Focus' }", 900, 740);
    ASSERT_TRUE(waitForItem("metricCard"));
    const QImage shot = shoot("metric-card-focus", 1200);
    EXPECT_GT(inkedPixels(shot, rectOf("focusChart"), QColor(0x0b, 0x0b, 0x0f)), 200);
}

TEST_F(HomeScreens, SetupModalOverTheDashboard)
{
    signInWithConsent();
    MeboAppStateManager::shared()->setIsSessionSetupPresented(true);
    load("MeboDashboardView { anchors.fill: parent }");
    ASSERT_TRUE(waitForItem("setupCard"));
    const QImage shot = shoot("setup-modal", 2000);
    EXPECT_GT(inkedPixels(shot, rectOf("setupCard"), QColor(0, 0, 0)), 2000);
}

TEST_F(HomeScreens, DailySummary)
{
    load("DailySummaryCarousel { objectName: 'subject'; x: 40; y: 40; width: 640 }", 720, 300);
    const QImage shot = shoot("daily-summary");
    EXPECT_GT(inkedPixels(shot, rectOf("subject"), QColor(0x0b, 0x0b, 0x0f)), 1500);
}

TEST_F(HomeScreens, ReceiptWhilePrinting)
{
    load("ReceiptIntroView { objectName: 'subject'; anchors.fill: parent }");
    const QImage shot = shoot("receipt", 3300);
    EXPECT_GT(inkedPixels(shot, rectOf("receiptPaper"), QColor(8, 8, 11)), 3000);
}

TEST_F(HomeScreens, Fibres)
{
    load("GhostFibersBackgroundView { objectName: 'subject'; anchors.fill: parent; glowColor: '#8b5cf6' }", 900, 600);
    const QImage shot = shoot("fibres", 600);
    EXPECT_GT(inkedPixels(shot, rectOf("subject"), QColor(0x0b, 0x0b, 0x0f)), 800);
}

// The wheel over the orb's page scrolls the dashboard; the page never keeps it.
TEST_F(HomeScreens, WheelOverTheOrbScrollsTheDashboard)
{
    signInWithConsent();
    load("MeboDashboardView { objectName: 'subject'; anchors.fill: parent }");
    ASSERT_TRUE(waitShown("orb")) << "orb never showed its page";
    QQuickItem *scroll = named("dashboardScroll");
    ASSERT_TRUE(scroll);
    ASSERT_GT(scroll->property("contentHeight").toDouble(), scroll->height()) << "nothing to scroll at this size";
    settleFor(500);
    const QPointF at = named("orb")->mapToScene(QPointF(named("orb")->width() / 2, named("orb")->height() / 2));
    for (int notch = 0; notch < 3; ++notch) {
        QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window.get(), &wheel);
        settleFor(60);
    }
    EXPECT_TRUE(settleUntil([&] { return scroll->property("contentY").toDouble() > 40; }, 3000))
        << "contentY " << scroll->property("contentY").toDouble();
}
