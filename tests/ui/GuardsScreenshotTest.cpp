#include "ScreenshotChecks.h"
#include "SteppedAnimationDriver.h"

#include "guards/SessionGuards.h"
#include "session/MeboAppStateManager.h"
#include "StateServices.h"

// The guards drawn over a running session: the gate and the celebration. Under Xvfb the
// pictures are kept where SARVEL_GUARDS_SHOT_DIR points.
class GuardsScreenshot : public ScreenshotTest
{
protected:
    GuardsScreenshot() : ScreenshotTest(nullptr, "SARVEL_GUARDS_SHOT_DIR") { shotSettleMs = 1600; } // entrance animations finish

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        state = std::make_unique<MeboAppStateManager>(stateServices(&clock));
        MeboAppStateManager::setShared(state.get());
        guards = std::make_unique<SessionGuards>(state.get());
        SessionGuards::setShared(guards.get());
    }
    // The window's content with one guard layer over it.
    void load(const char *layer)
    {
        ScreenshotTest::load(QByteArray(
                                 "Text { anchors.centerIn: parent; text: \"content\"; color: \"white\"; font.pixelSize: 40 }\n") +
                                 layer + " { anchors.fill: parent }",
                             {1100, 720}, QColor(0x20, 0x20, 0x20));
    }
    void TearDown() override
    {
        closeScene();
        SessionGuards::setShared(nullptr);
        MeboAppStateManager::setShared(nullptr);
        guards.reset();
        state.reset();
        ScreenshotTest::TearDown();
    }

    ManualClock clock;
    std::unique_ptr<MeboAppStateManager> state;
    std::unique_ptr<SessionGuards> guards;
};

TEST_F(GuardsScreenshot, GateOverARunningSession)
{
    state->setIsCommitmentModeOn(true);
    state->startFocus("Finish the history essay", 45, false);
    state->requestStop(MeboAppStateManager::Quit);
    load("CommitmentGateOverlay");
    const QImage shot = shoot("gate");
    const QRect card = rectOf("commitmentGateCard");
    ASSERT_FALSE(card.isEmpty());
    EXPECT_GT(inkedPixels(shot, card, QColor(0x13, 0x13, 0x13)), 500);
    checkScreen({"Quit Sarvel mid-session?", "Keep focusing", "Quit Sarvel"});
    expectCardShape("commitmentGateCardShape", 24);
}

TEST_F(GuardsScreenshot, CelebrationAfterASession)
{
    runSessionToItsEnd(*state, clock, QStringLiteral("Chemistry revision"));
    ASSERT_EQ(guards->moment(), SessionGuards::Layer::Celebration);
    load("SessionCelebrationView");
    const QImage shot = shoot("celebration");
    const QRect done = rectOf("celebrationDone");
    ASSERT_FALSE(done.isEmpty());
    EXPECT_GT(inkedPixels(shot, done, QColor(0, 0, 0)), 50);
    checkScreen({"Start Another"});
    // The padlock's body: the card shape, shading from its lit top-left to the accent.
    expectCardShape("padlockBodyShape", 22);
}

// Closing the celebration fades it out over 0.25 s; every frame of the fade still shows its
// session: the title, the goal and the figures, not the blank record left behind. Through the
// moments' overlay, on a stepped animation clock.
TEST_F(GuardsScreenshot, TheCelebrationKeepsItsSessionWhileItFades)
{
    runSessionToItsEnd(*state, clock, QStringLiteral("Chemistry revision"));
    ASSERT_EQ(guards->moment(), SessionGuards::Layer::Celebration);
    // Over a plain window: what shows in the goal's place is the goal's own words.
    ScreenshotTest::load("SessionMomentsOverlay { anchors.fill: parent }", {1100, 720}, QColor(0x20, 0x20, 0x20));
    ASSERT_TRUE(waitForItem("sessionCelebrationView"));
    ASSERT_TRUE(settleUntilStill(window.get()));
    QQuickItem *view = named("sessionCelebrationView");
    QQuickItem *layer = view->parentItem(); // the overlay's loader, which fades
    const QStringList stats = guards->celebrationStats();
    ASSERT_FALSE(stats.isEmpty());
    const QRect goal = rectOf("celebrationGoal");
    ASSERT_FALSE(goal.isEmpty());
    // How far the brightest pixels of the goal's place stand above its ground: its words.
    const auto written = [&goal](const QImage &shot) {
        QList<int> grey;
        for (int y = goal.top(); y <= goal.bottom(); ++y)
            for (int x = goal.left(); x <= goal.right(); ++x)
                grey << qGray(shot.pixel(x, y));
        std::sort(grey.begin(), grey.end());
        return grey.at(grey.size() * 98 / 100) - grey.at(grey.size() / 2);
    };
    const int words = written(shoot(QStringLiteral("celebration-before-fade"), 0));
    ASSERT_GT(words, 100);

    SteppedAnimationDriver frames;
    frames.install();
    guards->closeCelebration(false);
    ASSERT_EQ(guards->moment(), SessionGuards::Layer::Empty);
    int fading = 0;
    for (int t = 25; t < 250; t += 25) {
        frames.stepBy(25);
        SCOPED_TRACE(t);
        ASSERT_TRUE(named("sessionCelebrationView")) << "gone before its fade ended";
        const double opacity = layer->opacity();
        EXPECT_LT(opacity, 1.0);
        if (opacity <= 0.05)
            continue;
        ++fading;
        EXPECT_EQ(named("celebrationTitle")->property("text").toString(), "Session complete");
        EXPECT_EQ(named("celebrationGoal")->property("text").toString(), "Chemistry revision");
        EXPECT_TRUE(ScreenCheck::shown(named("celebrationGoal")));
        QStringList chips;
        for (QQuickItem *chip : allNamed("celebrationChip"))
            chips << chip->property("modelData").toString();
        EXPECT_EQ(chips, stats);
        // On screen: the goal's words, dimmer as the layer fades, still written.
        const QImage frame = window->grabWindow().convertToFormat(QImage::Format_RGB32);
        EXPECT_GT(written(frame), words * opacity * 0.6) << "opacity " << opacity;
    }
    frames.uninstall();
    EXPECT_GE(fading, 5) << "the fade was not seen frame by frame";
}

// The pause prompt: its reason chips lie within their picker, the picker within the window.
TEST_F(GuardsScreenshot, PauseReasonChipsOnTheirCard)
{
    // The prompt holds a web page: it draws only on a real X server, in its Xvfb test.
    if (qgetenv("QT_QPA_PLATFORM") != "xcb")
        GTEST_SKIP() << "runs in guards_pause_xvfb";
    state->setIsCommitmentModeOn(false);
    state->startFocus("Finish the history essay", 45, false);
    state->requestStop(MeboAppStateManager::Pause);
    ASSERT_EQ(guards->moment(), SessionGuards::Layer::Pause);
    for (const QSize size : {QSize(1140 - 254, 740 - 36), QSize(1600 - 254, 1000 - 36)}) {
        SCOPED_TRACE(size.width());
        ScreenshotTest::load("Text { anchors.centerIn: parent; text: \"content\"; color: \"white\"; font.pixelSize: 40 }\n"
                             "PauseReasonView { objectName: \"pauseView\"; anchors.fill: parent }",
                             size, QColor(0x20, 0x20, 0x20));
        QQuickItem *picker = waitForItem("pauseReasonPicker");
        ASSERT_TRUE(picker);
        waitPagesShown(nullptr, 20000);
        shoot(QStringLiteral("pause-reason-%1").arg(size.width()));
        const QRectF chips = picker->mapRectToScene(QRectF(0, 0, picker->width(), picker->height()));
        EXPECT_GT(picker->implicitWidth(), 0);
        EXPECT_LE(picker->implicitWidth(), picker->width() + 0.5) << "the chips fit their picker";
        EXPECT_TRUE(QRectF(0, 0, size.width(), size.height()).contains(chips));
        checkScreen({"Why are you pausing?", "Keep Focusing"});
        // Only "Other" asks for a typed note.
        QQuickItem *view = waitForItem("pauseView");
        QQuickItem *field = waitForItem("otherReasonField");
        ASSERT_TRUE(view && field);
        view->setProperty("reason", QStringLiteral("Interrupted"));
        EXPECT_FALSE(field->isVisible());
        view->setProperty("reason", QStringLiteral("Other"));
        EXPECT_TRUE(field->isVisible());
        shoot(QStringLiteral("pause-reason-other-%1").arg(size.width()));
        expectCardShape("otherReasonFieldShape", 12);
    }
}
