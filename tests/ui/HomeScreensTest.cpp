// The main window's screens drawn on a real X server with the web engine: the gate's screens,
// the shell with the sidebar expanded and collapsed, the dashboard with an open metric card,
// the set-up modal, the daily summary, the receipt and the fibres. Run by the
// "home_screens_xvfb" test; skipped in the plain offscreen run. The pictures are kept where
// SARVEL_HOME_SHOT_DIR points.
#include "AppFont.h"
#include "AppIconProvider.h"
#include "TestEnvironment.h"

#include "account/AccountScope.h"
#include "account/AuthManager.h"
#include "design/IntroCover.h"
#include "home/AuthGateModel.h"
#include "home/MainShellModel.h"
#include "session/MeboAppStateManager.h"
#include "settings/AdminManager.h"
#include "signin/AgeGate.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTimer>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <gtest/gtest.h>

namespace {

bool screensRun()
{
    return qEnvironmentVariableIntValue("SARVEL_HOME_SHOTS") == 1;
}

struct HomeScreensEngine
{
    HomeScreensEngine()
    {
        if (screensRun() && qEnvironmentVariableIntValue("SARVEL_WEB_PAGES_TEST") != 1
            && qEnvironmentVariableIntValue("SARVEL_SETUP_SHOTS") != 1)
            QtWebEngineQuick::initialize();
    }
} homeScreensEngine;

int inked(const QImage &shot, const QRect &area, QColor background)
{
    int count = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue()) > 40)
                ++count;
        }
    return count;
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class PhaseAuth : public AuthManager
{
public:
    PhaseAuth() : AuthManager(Clock::system(), nullptr) {}
    using AuthManager::setPhase;
};

} // namespace

class HomeScreens : public SarvelTest
{
protected:
    void SetUp() override
    {
        if (!screensRun())
            GTEST_SKIP() << "needs the web engine under an X server (the home_screens_xvfb test)";
        SarvelTest::SetUp();
        AppFont::shared()->registerFonts(QStringLiteral(SARVEL_SOURCE_DIR "/resources/fonts"));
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
        if (!screensRun())
            return;
        window.reset();
        engine.reset();
        MeboAppStateManager::shared()->resetTimer();
        MeboAppStateManager::shared()->setIsSessionSetupPresented(false);
        AuthGateModel::setShared(nullptr);
        gate.reset();
        AgeGate::setShared(nullptr);
        AuthManager::setShared(nullptr);
        AccountScope::setUserID(std::nullopt);
        SarvelTest::TearDown();
    }
    void signInWithConsent()
    {
        auth.setPhase(AuthPhase::signedIn({QStringLiteral("acct-1"), QStringLiteral("maya@school.edu"), QStringLiteral("Maya")}));
        settle(50);
        ageGate.save(3, 2000);
        ageGate.recordAgreement();
        ASSERT_EQ(gate->screenName(), QStringLiteral("main"));
    }
    void load(const QByteArray &body, int w = 1140, int h = 740)
    {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->addImageProvider(QStringLiteral("appicon"), new AppIconProvider);
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport QtQuick.Window\nimport Sarvel\nWindow {\n width: " + QByteArray::number(w)
                              + "; height: " + QByteArray::number(h) + "; visible: true\n color: \"#0b0b0f\"\n" + body + "\n}\n",
                          QUrl(QStringLiteral("qrc:/home-screens-test/Scene.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window) << qPrintable(component.errorString());
        window->requestActivate();
    }
    QQuickItem *named(const char *name) const { return window->findChild<QQuickItem *>(QLatin1String(name)); }
    QQuickItem *waitFor(const char *name, int ms = 20000)
    {
        QQuickItem *item = nullptr;
        for (int i = 0; i < ms / 50 && !(item = named(name)); ++i)
            settle(50);
        return item;
    }
    // Runs the event loop until the named web view shows its page (it may be rebuilt meanwhile,
    // so it is looked up afresh each time).
    void waitShown(const char *name, int ms = 90000)
    {
        for (int waited = 0; waited < ms; waited += 100) {
            QQuickItem *view = named(name);
            if (view && view->property("shown").toBool())
                return;
            settle(100);
        }
        FAIL() << name << " never showed its page";
    }
    QImage shoot(const QString &name, int ms = 900)
    {
        settle(ms);
        QImage shot = window->grabWindow().convertToFormat(QImage::Format_RGB32);
        const QString dir = qEnvironmentVariable("SARVEL_HOME_SHOT_DIR");
        if (!dir.isEmpty())
            shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        return shot;
    }
    QRect rectOf(const char *name) const
    {
        QQuickItem *item = named(name);
        if (!item || !item->isVisible())
            return {};
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toRect();
    }

    PhaseAuth auth;
    AgeGate ageGate;
    std::unique_ptr<AuthGateModel> gate;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
};

TEST_F(HomeScreens, GateScreens)
{
    load("AuthGate { anchors.fill: parent }");
    ASSERT_TRUE(waitFor("gateLoader"));
    QImage shot = shoot("gate-loader");
    EXPECT_GT(inked(shot, QRect(520, 320, 100, 100), QColor(8, 8, 11)), 30) << "the padlock loader draws";

    auth.setPhase(AuthPhase::signedOut());
    ASSERT_TRUE(waitFor("gateSignIn"));
    shot = shoot("gate-sign-in", 1500);
    EXPECT_GT(inked(shot, rectOf("gateSignIn"), QColor(0x0b, 0x0b, 0x0f)), 200);

    auth.setPhase(AuthPhase::signedIn({QStringLiteral("acct-1"), QStringLiteral("maya@school.edu"), std::nullopt}));
    ASSERT_TRUE(waitFor("gateConsent"));
    shot = shoot("gate-consent");
    EXPECT_GT(inked(shot, rectOf("gateConsent"), QColor(0x0b, 0x0b, 0x0f)), 200);
}

TEST_F(HomeScreens, ShellExpandedWithDashboard)
{
    signInWithConsent();
    MeboAppStateManager::shared()->setDisplayName(QStringLiteral("Maya"));
    // No intro covers the window here, so the name is written out.
    IntroCover::shared()->setIsActive(false);
    load("AuthGate { anchors.fill: parent }");
    waitShown("orb");
    waitShown("profileWeb");
    const QImage shot = shoot("shell-expanded", 3500);
    EXPECT_GT(inked(shot, rectOf("expandedSidebar"), QColor(11, 11, 15)), 2000);
    EXPECT_GT(inked(shot, rectOf("orbitalStage"), QColor(11, 11, 15)), 3000);
    EXPECT_GT(inked(shot, rectOf("simpleHome"), QColor(11, 11, 15)), 2000);
}

TEST_F(HomeScreens, ShellCollapsedRail)
{
    signInWithConsent();
    prefs()->setValue(MainShellModel::kCollapsedKey, true);
    load("AuthGate { anchors.fill: parent }");
    waitShown("railMain");
    waitShown("railBottom");
    const QImage shot = shoot("shell-collapsed", 1500);
    EXPECT_GT(inked(shot, rectOf("railMain"), QColor(11, 11, 15)), 500);
    EXPECT_GT(inked(shot, rectOf("sidebarToggle"), QColor(11, 11, 15)), 20);
}

TEST_F(HomeScreens, OpenMetricCard)
{
    signInWithConsent();
    load("MeboDashboardView { objectName: 'subject'; anchors.fill: parent; expandedAnnotation: 'Focus' }", 900, 740);
    ASSERT_TRUE(waitFor("metricCard"));
    const QImage shot = shoot("metric-card-focus", 1200);
    EXPECT_GT(inked(shot, rectOf("focusChart"), QColor(0x0b, 0x0b, 0x0f)), 200);
}

TEST_F(HomeScreens, SetupModalOverTheDashboard)
{
    signInWithConsent();
    MeboAppStateManager::shared()->setIsSessionSetupPresented(true);
    load("MeboDashboardView { anchors.fill: parent }");
    ASSERT_TRUE(waitFor("setupCard"));
    const QImage shot = shoot("setup-modal", 2000);
    EXPECT_GT(inked(shot, rectOf("setupCard"), QColor(0, 0, 0)), 2000);
}

TEST_F(HomeScreens, DailySummary)
{
    load("DailySummaryCarousel { objectName: 'subject'; x: 40; y: 40; width: 640 }", 720, 300);
    const QImage shot = shoot("daily-summary");
    EXPECT_GT(inked(shot, rectOf("subject"), QColor(0x0b, 0x0b, 0x0f)), 1500);
}

TEST_F(HomeScreens, ReceiptWhilePrinting)
{
    load("ReceiptIntroView { objectName: 'subject'; anchors.fill: parent }");
    const QImage shot = shoot("receipt", 3300);
    EXPECT_GT(inked(shot, rectOf("receiptPaper"), QColor(8, 8, 11)), 3000);
}

TEST_F(HomeScreens, Fibres)
{
    load("GhostFibersBackgroundView { objectName: 'subject'; anchors.fill: parent; glowColor: '#8b5cf6' }", 900, 600);
    const QImage shot = shoot("fibres", 600);
    EXPECT_GT(inked(shot, rectOf("subject"), QColor(0x0b, 0x0b, 0x0f)), 800);
}
