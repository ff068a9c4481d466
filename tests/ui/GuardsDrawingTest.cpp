#include "DesignTokens.h"
#include "DesktopCompositing.h"
#include "ScreenshotChecks.h"

#include "design/MotionPreference.h"
#include "design/SquircleTokens.h"
#include "guards/SessionGuards.h"
#include "session/MeboAppStateManager.h"
#include "StateServices.h"

#include <QElapsedTimer>
#include <QScreen>

#include <cmath>

// The guards' drawings as the screen shows them, read from the screen's own pixels under a
// window manager with a compositor ("guards_drawing_xvfb"), with the OpenGL scene graph that
// draws the application: the padlock's shackle, the gate's countdown ring and the add tile's
// dashed border, each at the window's smallest size and a wide one.
class GuardsDrawing : public ScreenshotTest
{
protected:
    GuardsDrawing() : ScreenshotTest("SARVEL_GUARDS_DRAWING", "SARVEL_GUARDS_SHOT_DIR") {}

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        // The compositor starts beside the test: wait for it to own the screen.
        QElapsedTimer waited;
        waited.start();
        while (!DesktopCompositing::blendsTransparentWindows() && waited.elapsed() < 20000)
            QTest::qWait(50);
        ASSERT_TRUE(DesktopCompositing::blendsTransparentWindows()) << "no compositor";
        state = std::make_unique<MeboAppStateManager>(stateServices(&clock));
        MeboAppStateManager::setShared(state.get());
        guards = std::make_unique<SessionGuards>(state.get());
        SessionGuards::setShared(guards.get());
        MotionPreference::shared()->setReduceMotionOverride(QStringLiteral("on"));
    }
    void TearDown() override
    {
        if (!running())
            return;
        closeScene();
        MotionPreference::shared()->setReduceMotionOverride(QStringLiteral("system"));
        SessionGuards::setShared(nullptr);
        MeboAppStateManager::setShared(nullptr);
        guards.reset();
        state.reset();
        ScreenshotTest::TearDown();
    }
    // The screen as the compositor shows it, kept as `<name>.png`.
    QImage screenShot(const QString &name)
    {
        settleUntilStill(window.get());
        settleFor(300);
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        const QString dir = qEnvironmentVariable("SARVEL_GUARDS_SHOT_DIR");
        if (!dir.isEmpty())
            shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        return shot;
    }
    // Where an item stands on the screen.
    QRectF onScreen(const char *name) const
    {
        QQuickItem *item = named(name);
        return item ? QRectF(item->mapToGlobal(QPointF(0, 0)), item->size()) : QRectF();
    }

    ManualClock clock;
    std::unique_ptr<MeboAppStateManager> state;
    std::unique_ptr<SessionGuards> guards;
};

namespace {

const QList<QSize> kWindowSizes{{1140, 740}, {1600, 1000}};

int channelDistance(QColor a, QColor b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// Pixels of `area` part way between `ground` and `ink`: an edge blended with what lies beside
// it. A stair-stepped edge has none, only ground and ink.
int blendedPixels(const QImage &shot, const QRect &area, QColor ground, QColor ink)
{
    const int span = channelDistance(ground, ink);
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            const int fromGround = channelDistance(c, ground), fromInk = channelDistance(c, ink);
            if (fromGround > span / 5 && fromInk > span / 5 && fromGround + fromInk <= span + span / 5)
                ++count;
        }
    return count;
}

} // namespace

// The shackle's legs stand on its frame's edges (a half circle of radius 35 over a frame 70
// wide, stroked 13 wide: 83 across), lit from the accent lightened by 0.35 at the top down to the
// accent at its foot, with smooth edges.
TEST_F(GuardsDrawing, TheShackleSpansItsFrameAndShadesDownward)
{
    runSessionToItsEnd(*state, clock, QStringLiteral("Chemistry revision"));
    ASSERT_EQ(guards->moment(), SessionGuards::Layer::Celebration);
    const Color accent = SquircleTokens::logoViolet;
    const QColor top = toQColor(accent.lightened(0.35));
    const QColor foot = toQColor(accent);
    for (const QSize size : kWindowSizes) {
        SCOPED_TRACE(size.width());
        ScreenshotTest::load("SessionCelebrationView { objectName: \"celebration\"; anchors.fill: parent }", size,
                             QColor(0x20, 0x20, 0x20));
        ASSERT_TRUE(waitForItem("padlockShackle"));
        screenShot(QStringLiteral("celebration-%1").arg(size.width()));
        // Shut, the shackle stands upright over the body: its legs' length can be read there.
        named("celebration")->setProperty("isUnlocked", false);
        const QImage shot = screenShot(QStringLiteral("celebration-shut-%1").arg(size.width()));
        QQuickItem *shackle = named("padlockShackle");
        const double overhang = shackle->property("overhang").toDouble();
        const QRectF frame = onScreen("padlockShackle").adjusted(overhang, overhang, -overhang, -overhang);
        ASSERT_EQ(frame.size(), QSizeF(70, 66));
        const QRectF body = onScreen("padlockBodyShape");
        ASSERT_GT(body.top(), frame.top() + 40) << "the body covers the legs' feet";

        // Across the legs above the body: the stroke's outer edges 83 apart.
        const int row = int(std::round((frame.top() + 35 + body.top()) / 2));
        const QColor ground = shot.pixelColor(int(frame.center().x()), row); // between the legs
        int left = -1, right = -1;
        for (int x = int(frame.left()) - 20; x <= int(frame.right()) + 20; ++x) {
            if (channelDistance(shot.pixelColor(x, row), ground) > 60) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        EXPECT_NEAR(right - left + 1, 70 + 13, 2) << "the shackle is not as wide as its frame";
        EXPECT_NEAR(left, frame.left() - 6.5, 1.5);

        // Lit from above: the top of the arc in the lightened accent, the legs darkening down to
        // the accent at the frame's foot (the gradient spans the frame).
        const auto shade = [&](double y) {
            const double t = (y - frame.top()) / frame.height();
            return QColor::fromRgbF(float(top.redF() + (foot.redF() - top.redF()) * t),
                                    float(top.greenF() + (foot.greenF() - top.greenF()) * t),
                                    float(top.blueF() + (foot.blueF() - top.blueF()) * t));
        };
        const QPoint arcTop(int(frame.center().x()), int(frame.top()) + 1);
        const QPoint legLow(int(frame.left()), row);
        EXPECT_LE(channelDistance(shot.pixelColor(arcTop), shade(arcTop.y() + 0.5)), 12)
            << qPrintable(shot.pixelColor(arcTop).name()) << " at the arc's top, not " << qPrintable(shade(arcTop.y()).name());
        EXPECT_LE(channelDistance(shot.pixelColor(legLow), shade(legLow.y() + 0.5)), 12)
            << qPrintable(shot.pixelColor(legLow).name()) << " on the leg, not " << qPrintable(shade(legLow.y()).name());
        EXPECT_GT(qGray(shot.pixelColor(arcTop).rgb()), qGray(shot.pixelColor(legLow).rgb()) + 10) << "not lit from above";

        // Smooth: round the arc's outer edge the stroke blends into what lies beside it. The arc's
        // centre line at 45 degrees lies 35 (1 - 1/sqrt 2) in from the frame's corner.
        const QRect arc = QRectF(frame.left() - 8, frame.top() - 8, 24, 24).toRect();
        const double in = 35 * (1 - M_SQRT1_2);
        const QColor stroke = shot.pixelColor(QPointF(frame.left() + in, frame.top() + in).toPoint());
        EXPECT_GT(blendedPixels(shot, arc, shot.pixelColor(arc.topLeft()), stroke), 8) << "a stair-stepped arc";
    }
}

// The gate's countdown ring: its track and its arc have smooth edges.
TEST_F(GuardsDrawing, TheGatesRingIsSmooth)
{
    state->setIsCommitmentModeOn(true);
    state->startFocus(QStringLiteral("Finish the history essay"), 45, false);
    state->requestStop(MeboAppStateManager::Quit);
    for (const QSize size : kWindowSizes) {
        SCOPED_TRACE(size.width());
        ScreenshotTest::load("CommitmentGateOverlay { anchors.fill: parent }", size, QColor(0x20, 0x20, 0x20));
        ASSERT_TRUE(waitForItem("gateRing"));
        const QImage shot = screenShot(QStringLiteral("gate-%1").arg(size.width()));
        const QRectF ring = onScreen("gateRing");
        ASSERT_EQ(ring.size(), QSizeF(84, 84));
        // The arc (the accent, from the top clockwise over the whole ring while the wait is full):
        // its edges round the upper right, between the ring's centre and its corner.
        const QRect quarter = QRectF(ring.center().x() + 12, ring.top(), 30, 30).toRect();
        // On the arc's centre line at its top: 3 below the ring's top edge.
        const QColor inside = shot.pixelColor(QPointF(ring.center().x(), ring.top() + 3).toPoint());
        const QColor ground = shot.pixelColor(quarter.topRight());
        EXPECT_GT(channelDistance(inside, ground), 60) << "no arc drawn";
        EXPECT_GT(blendedPixels(shot, quarter, ground, inside), 12) << "a stair-stepped ring";
        checkScreen({"Quit Sarvel mid-session?", "Keep focusing"});
    }
}

// The add tile's dashed border: dashes round its continuous corners with smooth edges, 10 %
// white at rest.
TEST_F(GuardsDrawing, TheAddTilesDashesAreSmooth)
{
    for (const QSize size : kWindowSizes) {
        SCOPED_TRACE(size.width());
        ScreenshotTest::load("Item { anchors.fill: parent\n"
                             "  AddAppTile { objectName: \"tile\"; anchors.centerIn: parent; scale: 1 } }",
                             size, QColor(0, 0, 0));
        ASSERT_TRUE(waitForItem("tile"));
        const QImage shot = screenShot(QStringLiteral("add-tile-%1").arg(size.width()));
        const QRectF tile = onScreen("tile");
        ASSERT_EQ(tile.size(), QSizeF(96, 78));
        // The straight dashes, drawn on whole pixels, give the dash's full ink.
        const QPoint onTop(int(tile.center().x()), int(tile.top()));
        QColor ink;
        for (int x = onTop.x(); x < onTop.x() + 8 && !ink.isValid(); ++x)
            if (qGray(shot.pixel(x, onTop.y())) > 20)
                ink = shot.pixelColor(x, onTop.y());
        ASSERT_TRUE(ink.isValid()) << "no dash on the tile's top edge";
        const QColor fill = shot.pixelColor(tile.center().toPoint());
        int blended = 0;
        for (const QPointF corner : {tile.topLeft(), QPointF(tile.right() - 16, tile.top()),
                                     QPointF(tile.left(), tile.bottom() - 16), QPointF(tile.right() - 16, tile.bottom() - 16)})
            blended += blendedPixels(shot, QRectF(corner, QSizeF(16, 16)).toRect(), fill, ink);
        EXPECT_GT(blended, 8) << "stair-stepped corners";
    }
}
