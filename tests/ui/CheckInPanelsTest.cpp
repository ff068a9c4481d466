#include "AppFont.h"
#include "EventLoopWait.h"
#include "CheckInItems.h"
#include "CheckInPanels.h"
#include "DesktopCompositing.h"
#include "QmlEngineHost.h"
#include "ScreenCheck.h"
#include "StandInCompositor.h"
#include "SurfaceItems.h"
#include "TestEnvironment.h"

#include "guards/CheckInGeometry.h"
#include "design/MotionPreference.h"
#include "guards/SessionGuards.h"
#include "session/MeboAppStateManager.h"
#include "shield/CheckInWindowManager.h"
#include "StateServices.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

// The check-in panels as windows, their glow, and the prompt drawn over a running session.
class CheckInPanelsTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        AppFont::shared()->registerFonts(QStringLiteral(SARVEL_SOURCE_DIR "/resources/fonts"));
        checkIns = std::make_unique<CheckInWindowManager>(&clock);
        CheckInWindowManager::setShared(checkIns.get());
        state = std::make_unique<MeboAppStateManager>(stateServices(&clock));
        MeboAppStateManager::setShared(state.get());
        guards = std::make_unique<SessionGuards>(state.get());
        SessionGuards::setShared(guards.get());
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engines = std::make_unique<QmlEngineHost>([] {
            auto *e = new QQmlEngine();
            e->addImportPath(QStringLiteral("qrc:/"));
            return e;
        });
    }
    void TearDown() override
    {
        panels.reset();
        engines.reset();
        view.reset();
        engine.reset();
        SessionGuards::setShared(nullptr);
        guards.reset();
        MeboAppStateManager::setShared(nullptr);
        state.reset();
        CheckInWindowManager::setShared(nullptr);
        checkIns.reset();
        SarvelTest::TearDown();
    }

    ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 0))};
    std::unique_ptr<CheckInWindowManager> checkIns;
    std::unique_ptr<MeboAppStateManager> state;
    std::unique_ptr<SessionGuards> guards;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QmlEngineHost> engines;
    std::unique_ptr<CheckInPanels> panels;
    std::unique_ptr<QQuickView> view;
};

TEST_F(CheckInPanelsTest, PanelsHangFromTheMainScreenAndLeaveNothingBehind)
{
    panels = std::make_unique<CheckInPanels>(engines.get(), checkIns.get(), MotionPreference::shared());
    EXPECT_FALSE(panels->promptWindow()); // nothing is built before the first check-in
    state->startFocus("Essay intro", 25, false);
    checkIns->present();
    QQuickWindow *prompt = panels->promptWindow();
    QQuickWindow *aurora = panels->auroraWindow();
    ASSERT_TRUE(prompt && aurora);
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_TRUE(aurora->isVisible());

    QScreen *screen = QGuiApplication::primaryScreen();
    const QRectF frame(screen->geometry());
    const auto notch = CheckInGeometry::notchFor(frame, QRectF(screen->availableGeometry()));
    // The panel hung from the top centre, with room round it for the open card's shadow.
    EXPECT_EQ(prompt->geometry(), CheckInGeometry::promptWindowFrame(notch, frame).toRect());
    EXPECT_EQ(aurora->geometry(), QRect(frame.x(), frame.y(), frame.width(), 380));
    EXPECT_DOUBLE_EQ(prompt->property("notchWidth").toDouble(), 180);

    // The glow lets clicks through and never takes the keys; the prompt takes them.
    EXPECT_TRUE(aurora->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(aurora->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(prompt->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(prompt->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(prompt->flags().testFlag(Qt::FramelessWindowHint));

    // Both stay up while the content animates closed, then leave the screen.
    checkIns->dismiss(true);
    EXPECT_TRUE(prompt->isVisible());
    checkIns->orderOutAfterClose();
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_FALSE(aurora->isVisible());

    // Shown again before the event loop came round: the same windows come back.
    checkIns->present();
    EXPECT_EQ(panels->promptWindow(), prompt);
    EXPECT_EQ(panels->auroraWindow(), aurora);
    EXPECT_TRUE(prompt->isVisible());

    // Once off the screen, both windows and the engine they came from are destroyed.
    QSignalSpy engineGone(engines.get(), &QmlEngineHost::engineDestroyed);
    checkIns->dismiss(true);
    checkIns->orderOutAfterClose();
    ASSERT_TRUE(engineGone.wait(30000));
    EXPECT_FALSE(panels->promptWindow());
    EXPECT_FALSE(panels->auroraWindow());
    EXPECT_FALSE(engines->engine());

    // The next check-in builds them again.
    checkIns->present();
    ASSERT_TRUE(panels->promptWindow());
    EXPECT_TRUE(panels->promptWindow()->isVisible());
    EXPECT_TRUE(panels->auroraWindow()->isVisible());
}

TEST_F(CheckInPanelsTest, TheSliderStartsAtTheLastAnswerAndSubmitsThroughTheManager)
{
    panels = std::make_unique<CheckInPanels>(engines.get(), checkIns.get(), MotionPreference::shared());
    state->startFocus("Essay intro", 60, false);
    checkIns->present();
    auto *prompt = panels->promptWindow()->findChild<QQuickItem *>(QStringLiteral("checkInPrompt"));
    ASSERT_TRUE(prompt);
    EXPECT_DOUBLE_EQ(prompt->property("progress").toDouble(), 0);
    prompt->setProperty("progress", 40);
    QMetaObject::invokeMethod(prompt, "submit");
    ASSERT_EQ(checkIns->history().size(), 1);
    EXPECT_EQ(checkIns->lastProgress(), 40);
    EXPECT_FALSE(checkIns->isPresented());

    checkIns->orderOutAfterClose();
    checkIns->present();
    EXPECT_DOUBLE_EQ(prompt->property("progress").toDouble(), 40);
    // A display change while shown rebuilds the prompt from the last answer.
    prompt->setProperty("progress", 75);
    panels->screensChanged();
    EXPECT_DOUBLE_EQ(prompt->property("progress").toDouble(), 40);
}

TEST_F(CheckInPanelsTest, TheGlowIsBlurredOnceAndMovesOnlyWhileShown)
{
    AuroraGlow glow;
    glow.setSize(QSizeF(1600, 380));
    EXPECT_FALSE(glow.isAnimating()); // not running: nothing ticks
    glow.setRunning(true);
    EXPECT_TRUE(glow.isAnimating());
    for (int i = 0; i < 5; ++i)
        glow.renderFrame(i / 30.0, 0.5);
    EXPECT_EQ(glow.spriteBuilds(), 1);

    const QImage frame = glow.frame();
    ASSERT_EQ(frame.size(), QSize(400, 95));
    // Light along the top, fading to nothing at the bottom.
    EXPECT_GT(frame.pixelColor(200, 2).alpha(), 120);
    EXPECT_LT(frame.pixelColor(200, frame.height() - 1).alpha(), 8);

    // The frames move with time; with Reduce Motion they stand still and nothing ticks.
    glow.renderFrame(0, 0.5);
    const QImage a = glow.frame();
    glow.renderFrame(3, 0.5);
    EXPECT_NE(glow.frame(), a);
    glow.setReduceMotion(true);
    EXPECT_FALSE(glow.isAnimating());
    const QImage still = glow.frame();
    glow.tick();
    EXPECT_EQ(glow.frame(), still);

    glow.setReduceMotion(false);
    glow.setRunning(false);
    EXPECT_FALSE(glow.isAnimating());
    glow.setSize(QSizeF(800, 380)); // a new screen width blurs afresh, once
    glow.renderFrame(0, 0.5);
    EXPECT_EQ(glow.spriteBuilds(), 2);
}

// The prompt open at the top of a screen, its glow behind it, over a running session. Under Xvfb
// the picture is kept where SARVEL_GUARDS_SHOT_DIR points.
TEST_F(CheckInPanelsTest, PromptScreenshotOverARunningSession)
{
    state->setIsAdaptiveTimeOn(true);
    state->startFocus("Finish the history essay", 25, false);
    for (int i = 0; i < 750; ++i) {
        clock.advanceSeconds(1);
        state->tick();
    }
    view = std::make_unique<QQuickView>(engine.get(), nullptr);
    QQmlComponent component(engine.get());
    component.setData(R"(
import QtQuick
import Sarvel
Rectangle {
    width: 1280; height: 720
    color: "#2a2d34"
    Text { anchors.centerIn: parent; text: "desktop"; color: "#8890a0"; font.pixelSize: 40 }
    CheckInAuroraView { width: parent.width; height: 380; open: true; reduceMotion: true }
    CheckInPromptView {
        x: (parent.width - 496) / 2; width: 496; height: 24 + 168 + 36
        notchWidth: 180; notchHeight: 24; open: true
        Component.onCompleted: start(35)
    }
}
)",
                      QUrl(QStringLiteral("qrc:/CheckInScene.qml")));
    auto *root = qobject_cast<QQuickItem *>(component.create());
    ASSERT_TRUE(root) << qPrintable(component.errorString());
    view->setContent(QUrl(), nullptr, root);
    view->resize(1280, 720);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // The card and the glow open, however long a busy machine takes to draw them: the picture is
    // taken again until the card is black and the glow lights the top edge, for 20 s at most.
    const auto open = [](const QImage &shot) {
        return shot.pixelColor(412, 100) == QColor(Qt::black) && shot.pixelColor(60, 10).blue() > 0x60;
    };
    QImage shot;
    QElapsedTimer opening;
    opening.start();
    do {
        QTest::qWait(100);
        shot = view->grabWindow().convertToFormat(QImage::Format_RGB32);
    } while (!open(shot) && opening.elapsed() < 20000);
    const QString dir = qEnvironmentVariable("SARVEL_GUARDS_SHOT_DIR");
    if (!dir.isEmpty())
        shot.save(dir + QStringLiteral("/checkin.png"));

    auto *percent = root->findChild<QQuickItem *>(QStringLiteral("checkInPercent"));
    ASSERT_TRUE(percent);
    EXPECT_EQ(percent->property("text").toString(), "35%");
    auto *adaptive = root->findChild<QQuickItem *>(QStringLiteral("checkInAdaptive"));
    ASSERT_TRUE(adaptive && adaptive->isVisible());
    EXPECT_EQ(adaptive->property("text").toString(), guards->adaptivePreview(35));
    // The card is black over the whole panel; the glow lights the top edge beside it.
    EXPECT_EQ(shot.pixelColor(412, 100), QColor(Qt::black));
    const QColor glow = shot.pixelColor(60, 10);
    EXPECT_GT(glow.blue(), 0x60);
    EXPECT_LT(shot.pixelColor(60, 700).blue(), 0x40);

    const QStringList faults = ScreenCheck::faults(view->contentItem(),
                                                   {"Check-in", "How far into your goal are you?", "Goal: Finish the history essay",
                                                    "35%", "Check In", "12:30 left", guards->adaptivePreview(35)});
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QLatin1Char('\n')));
    // The logo's tile has the cards' continuous corners.
    auto *tile = qobject_cast<CardShape *>(root->findChild<QQuickItem *>(QStringLiteral("checkInLogoTile")));
    ASSERT_TRUE(tile) << "the logo's tile is the card shape";
    EXPECT_EQ(tile->radius(), 5);
}

TEST_F(CheckInPanelsTest, ArrowsStepTheSliderEscapeIsIgnoredAndReturnChecksIn)
{
    panels = std::make_unique<CheckInPanels>(engines.get(), checkIns.get(), MotionPreference::shared());
    state->startFocus("Essay intro", 60, false);
    checkIns->present();
    QQuickWindow *window = panels->promptWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto *prompt = window->findChild<QQuickItem *>(QStringLiteral("checkInPrompt"));
    auto *controls = window->findChild<QQuickItem *>(QStringLiteral("checkInControls"));
    ASSERT_TRUE(prompt && controls);
    ASSERT_TRUE(waitUntil([&] { return controls->hasActiveFocus(); }, 20000)) << "the check-in's controls did not take the keyboard";
    // The panel as the manager shows it, once open: its texts whole, no stock control.
    ASSERT_TRUE(waitUntil([&] { return controls->opacity() == 1.0; }, 20000)) << "the check-in did not open";
    const QStringList faults = ScreenCheck::faults(window->contentItem(),
                                                   {"Check-in", "How far into your goal are you?", "Goal: Essay intro", "0%",
                                                    "Check In"});
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QLatin1Char('\n')));

    QTest::keyClick(window, Qt::Key_Left); // already at 0
    EXPECT_DOUBLE_EQ(prompt->property("progress").toDouble(), 0);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(window, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(prompt->property("progress").toDouble(), 15);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(checkIns->isPresented());
    EXPECT_DOUBLE_EQ(prompt->property("progress").toDouble(), 15);

    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(checkIns->lastProgress(), 15);
    EXPECT_FALSE(checkIns->isPresented());
}

namespace {
// Counts the presses a window is given.
class PressCounter : public QObject
{
public:
    int presses = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return QObject::eventFilter(watched, event);
    }
};

// How far a colour is from black.
int brightness(const QColor &c)
{
    return c.red() + c.green() + c.blue();
}
} // namespace

// The glow is a see-through window. Under a window manager without a compositor (run under Xvfb
// with openbox by the "checkin_no_compositor_xvfb" test) its clear pixels would be drawn black:
// there it stays off the screen, and the desktop shows round the prompt. A compositor that starts
// later (the owner of _NET_WM_CM_S0) brings it back.
TEST_F(CheckInPanelsTest, WithoutACompositorTheGlowLeavesNoBandAcrossTheScreen)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server with a window manager (the checkin_no_compositor_xvfb test)";
    ASSERT_FALSE(DesktopCompositing::blendsTransparentWindows()) << "a compositor runs here";

    // A desktop to see through to: a light window over the whole screen.
    QScreen *screen = QGuiApplication::primaryScreen();
    view = std::make_unique<QQuickView>(engine.get(), nullptr);
    view->setFlags(Qt::FramelessWindowHint);
    view->setColor(QColor(0x70, 0x78, 0x88));
    view->setGeometry(screen->geometry());
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));

    panels = std::make_unique<CheckInPanels>(engines.get(), checkIns.get(), MotionPreference::shared());
    state->startFocus("Essay intro", 60, false);
    checkIns->present();
    QQuickWindow *prompt = panels->promptWindow();
    ASSERT_TRUE(prompt);
    EXPECT_FALSE(panels->auroraWindow());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(prompt));
    // The card opens; then the picture is taken of what the screen shows.
    auto *controls = prompt->findChild<QQuickItem *>(QStringLiteral("checkInControls"));
    ASSERT_TRUE(controls);
    ASSERT_TRUE(waitUntil([&] { return controls->opacity() == 1.0; }, 20000)) << "the check-in did not open";
    const QImage shot = screen->grabWindow(0).toImage();
    const QString dir = qEnvironmentVariable("SARVEL_GUARDS_SHOT_DIR");
    if (!dir.isEmpty())
        shot.save(dir + QStringLiteral("/checkin-no-compositor.png"));
    // Beside the prompt, along the top and down to where the band would end, the desktop shows.
    const QRect promptRect = prompt->geometry();
    for (const QPoint p : {QPoint(40, 8), QPoint(promptRect.left() - 40, 200), QPoint(promptRect.right() + 40, 370),
                           QPoint(screen->geometry().width() - 40, 120)})
        EXPECT_GT(brightness(shot.pixelColor(p)), 200) << "a dark band at " << p.x() << "," << p.y();
    checkIns->dismiss(false);
    checkIns->orderOutAfterClose();

    // A compositor takes the screen's selection: the next check-in has its glow again.
    StandInCompositor compositor;
    compositor.start();
    EXPECT_TRUE(DesktopCompositing::blendsTransparentWindows());
    checkIns->present();
    ASSERT_TRUE(panels->auroraWindow());
    EXPECT_TRUE(panels->auroraWindow()->isVisible());
    checkIns->dismiss(false);
    checkIns->orderOutAfterClose();

    // It stops (its window goes): the glow stays away again.
    compositor.stop();
    EXPECT_FALSE(DesktopCompositing::blendsTransparentWindows());
    checkIns->present();
    EXPECT_FALSE(panels->auroraWindow());
}

// The prompt's window is its card, with or without a compositor: beside the card's sides, under its
// flares and round its bottom corners the desktop shows, and the card is black to its foot. With a
// compositor the open card casts its shadow (black at 0.45, blurred by 22, 12 points down) on the
// desktop beneath, and a click in the shadow reaches what lies beneath; without one the window is
// the card's shape and no shadow shows. Run under openbox alone ("checkin_shape_xvfb") and with a
// compositor ("checkin_shape_composited_xvfb", which sets SARVEL_EXPECT_COMPOSITOR).
TEST_F(CheckInPanelsTest, ThePromptIsItsCardWithOrWithoutACompositor)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server with a window manager (the checkin_shape_*_xvfb tests)";
    const bool composited = qEnvironmentVariableIntValue("SARVEL_EXPECT_COMPOSITOR") == 1;
    if (composited) {
        // The compositor starts beside the test: wait for it to own the screen.
        QElapsedTimer waited;
        waited.start();
        while (!DesktopCompositing::blendsTransparentWindows() && waited.elapsed() < 20000)
            QTest::qWait(50);
    }
    ASSERT_EQ(DesktopCompositing::blendsTransparentWindows(), composited);

    // The desktop: a plain window over the whole screen that counts the clicks it is given.
    QScreen *screen = QGuiApplication::primaryScreen();
    view = std::make_unique<QQuickView>(engine.get(), nullptr);
    view->setFlags(Qt::FramelessWindowHint);
    view->setColor(QColor(0x70, 0x78, 0x88));
    view->setGeometry(screen->geometry());
    PressCounter clicks;
    view->installEventFilter(&clicks);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));

    panels = std::make_unique<CheckInPanels>(engines.get(), checkIns.get(), MotionPreference::shared());
    state->startFocus("Essay intro", 60, false);
    checkIns->present();
    QQuickWindow *prompt = panels->promptWindow();
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(prompt));
    auto *card = prompt->findChild<QQuickItem *>(QStringLiteral("checkInCard"));
    auto *promptView = prompt->findChild<QQuickItem *>(QStringLiteral("checkInPrompt"));
    ASSERT_TRUE(card && promptView);
    // The window keeps room for the shadow round the panel, which the prompt's view fills.
    const QRectF panel = CheckInGeometry::anchoredFrame(CheckInGeometry::promptSize(
                                                            CheckInGeometry::notchFor(QRectF(screen->geometry()),
                                                                                      QRectF(screen->availableGeometry()))),
                                                        QRectF(screen->geometry()));
    EXPECT_EQ(QRectF(promptView->mapToGlobal(QPointF(0, 0)), promptView->size()), panel);
    // Open: the card over the whole panel, and its controls shown.
    auto *controls = prompt->findChild<QQuickItem *>(QStringLiteral("checkInControls"));
    ASSERT_TRUE(waitUntil(
        [&] {
            return card->height() == promptView->height() && card->width() == promptView->width() &&
                   controls->opacity() == 1.0;
        },
        20000))
        << "the card did not open over the whole panel";
    // The glow would light the desktop round the card: only the card's own shadow is read here.
    if (panels->auroraWindow())
        panels->auroraWindow()->hide();

    const QRect r = panel.toRect();
    const int desktopBrightness = brightness(QColor(0x70, 0x78, 0x88));
    // What the screen shows wrong, in the picture taken of it.
    const auto faultsIn = [&](const QImage &shot) {
        QStringList faults;
        const auto at = [&](QPoint p) {
            return QStringLiteral("%1,%2 (%3)").arg(p.x() - r.left()).arg(p.y() - r.top()).arg(shot.pixelColor(p).name());
        };
        // The desktop, never the black of a see-through window drawn without a compositor; with
        // one, darkened a little by the shadow's edge. The 14-point strips beside the card's sides,
        // below the flares, and outside the round bottom corners (radius 26) show it.
        for (const QPoint p : {QPoint(r.left() + 3, r.top() + 60), QPoint(r.right() - 3, r.top() + 120),
                               QPoint(r.left() + 6, r.bottom() - 2), QPoint(r.left() + 14 + 2, r.bottom() - 1),
                               QPoint(r.right() - 14 - 2, r.bottom() - 1), QPoint(r.right() - 14 - 4, r.bottom() - 3)})
            if (brightness(shot.pixelColor(p)) <= 230)
                faults << QStringLiteral("black outside the card at ") + at(p);
        // The card is black to its foot: its lower third, and inside its bottom corners.
        for (const QPoint p : {QPoint(r.center().x(), r.bottom() - 20), QPoint(r.left() + 14 + 30, r.bottom() - 30),
                               QPoint(r.right() - 14 - 30, r.bottom() - 30), QPoint(r.center().x(), r.top() + r.height() * 2 / 3)})
            if (shot.pixelColor(p) != QColor(Qt::black))
                faults << QStringLiteral("not the card at ") + at(p);
        // The shadow: deep just under the foot, fading beside the card, gone beyond its reach.
        const int underFoot = brightness(shot.pixelColor(r.center().x(), r.bottom() + 6));
        const int besideSide = brightness(shot.pixelColor(r.left() + 14 - 6, r.top() + r.height() / 2));
        const int beyond = brightness(shot.pixelColor(r.center().x(), r.bottom() + 60));
        if (std::abs(beyond - desktopBrightness) > 6)
            faults << QStringLiteral("the desktop beyond the shadow's reach is %1").arg(beyond);
        if (composited) {
            if (underFoot >= desktopBrightness * 0.8)
                faults << QStringLiteral("no shadow under the card's foot (%1)").arg(underFoot);
            if (besideSide >= desktopBrightness - 12)
                faults << QStringLiteral("no shadow beside the card (%1)").arg(besideSide);
            if (underFoot <= desktopBrightness * 0.45)
                faults << QStringLiteral("the shadow is darker than black at 0.45 (%1)").arg(underFoot);
        } else if (std::abs(underFoot - desktopBrightness) > 6) {
            faults << QStringLiteral("the window is the card's shape, yet something is under its foot (%1)").arg(underFoot);
        }
        return faults;
    };
    // The window manager and the compositor show the window's frame in their own time: the screen
    // is looked at until it shows the card as it should, or for 20 s, then judged.
    QImage shot;
    QStringList faults;
    QElapsedTimer looking;
    looking.start();
    do {
        QTest::qWait(100);
        shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        faults = faultsIn(shot);
    } while (!faults.isEmpty() && looking.elapsed() < 20000);
    const QString dir = qEnvironmentVariable("SARVEL_GUARDS_SHOT_DIR");
    if (!dir.isEmpty())
        shot.copy(prompt->geometry().adjusted(-40, 0, 40, 40))
            .save(dir +
                  (composited ? QStringLiteral("/checkin-composited.png") : QStringLiteral("/checkin-no-compositor-card.png")));
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QLatin1Char('\n')));
    // The window takes the card's shape only where the desktop cannot blend it.
    EXPECT_EQ(prompt->mask().isEmpty(), composited);

    // The window takes the pointer on the card alone: the shadow's room lets clicks through.
    const QRect cardInWindow(QPoint(int(panel.left() - prompt->x()), int(panel.top() - prompt->y())), panel.size().toSize());
    EXPECT_EQ(DesktopCompositing::inputRegion(prompt), QRegion(cardInWindow));

    const auto click = [](QPoint at) {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                    QStringLiteral("1")});
        return tool.waitForFinished(10000) && tool.exitCode() == 0;
    };
    // (The card first: a desktop window that takes a click may come to the front.)
    ASSERT_TRUE(click(QPoint(r.center().x(), r.bottom() - 40)));
    QTest::qWait(300);
    EXPECT_EQ(clicks.presses, 0) << "a click on the card reached the desktop";
    // Below the card a click reaches the desktop. With a compositor the window reaches there for
    // the shadow, and Openbox, the window manager here, keeps the clicks a window's input shape
    // lets through for the frame it puts round it: that case is the input region read above.
    if (!composited) {
        ASSERT_TRUE(click(QPoint(r.center().x(), r.bottom() + 20)));
        EXPECT_TRUE(waitUntil([&] { return clicks.presses == 1; }, 10000)) << "a click below the card did not reach the desktop";
    }
    checkIns->dismiss(false);
    checkIns->orderOutAfterClose();
}
