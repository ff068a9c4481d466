// The fibre background's drawing. The glow layer is the quarter-scale painting of every fibre in
// the glow colour, blurred; the view builds frames only while its window is active and Reduce
// Motion is off, and keeps its last frame when it stops. The layer runs everywhere; the view
// runs on a real X server (the "fibres_xvfb" test), where the scene graph draws with OpenGL.
#include "DrawingItems.h"
#include "ImageBlur.h"
#include "ScreenshotChecks.h"

#include "design/MotionPreference.h"
#include "home/GhostFibers.h"

#include <QPainter>
#include <QPainterPath>
#include <QSignalSpy>

namespace {

// The glow layer as a plain painter draws it: each fibre in the glow colour at its own opacity,
// on a transparent ARGB layer of a quarter of the size with room on every side, then blurred.
QImage paintedGlow(int layers, QSizeF size, double t, QColor glow)
{
    const double q = 0.25;
    const int pad = GhostFibersItem::glowPad();
    QImage img(QSize(int(std::ceil(size.width() * q)) + 2 * pad, int(std::ceil(size.height() * q)) + 2 * pad),
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    g.translate(pad, pad);
    for (const auto &f : GhostFibers::fibers(layers, size.width(), size.height(), t)) {
        QColor c = glow;
        c.setAlphaF(float(c.alphaF() * GhostFibers::kGlowOpacity * f.weight));
        g.setPen(QPen(c, GhostFibers::kGlowWidth * q));
        QPainterPath path;
        path.moveTo(f.points.first() * q);
        for (const QPointF &p : f.points)
            path.lineTo(p * q);
        g.drawPath(path);
    }
    g.end();
    return ImageBlur::blurred(img, GhostFibers::kGlowBlur * q);
}

} // namespace

TEST(GhostFibersGlow, IsTheBlurredQuarterScalePaintingInTheGlowColour)
{
    struct Case
    {
        int layers;
        QSizeF size;
        double t;
        QColor glow;
    };
    const Case cases[] = {
        {5, {1140, 740}, 0, QColor(0x8b, 0x5c, 0xf6)},
        {5, {901, 333}, 8123.4, QColor(0x8b, 0x5c, 0xf6)},
        {2, {1005, 300}, 12.5, QColor(255, 255, 255, 128)},
        {1, {37, 50}, 3, QColor(20, 200, 90)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 layers, %2 x %3").arg(c.layers).arg(c.size.width()).arg(c.size.height()).toStdString());
        const QImage layer = GhostFibersItem::glowImage(c.layers, c.size, c.t, c.glow);
        const QImage reference = paintedGlow(c.layers, c.size, c.t, c.glow);
        ASSERT_EQ(layer.size(), reference.size());
        int lit = 0, worst = 0;
        for (int y = 0; y < layer.height(); ++y)
            for (int x = 0; x < layer.width(); ++x) {
                const QRgb a = layer.pixel(x, y), b = reference.pixel(x, y);
                worst = std::max({worst, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                lit += qAlpha(a) > 0;
            }
        EXPECT_LE(worst, 3) << "the layer strays from the painted glow";
        EXPECT_GT(lit, layer.width() * c.layers) << "too little glow";
        // The blur leaves the frame of room untouched: nothing is cut at the layer's edge.
        for (int x = 0; x < layer.width(); ++x)
            EXPECT_EQ(qAlpha(layer.pixel(x, 0)), 0);
    }
    EXPECT_TRUE(GhostFibersItem::glowImage(0, {800, 600}, 0, Qt::white).isNull()) << "no fibres, no layer";
    EXPECT_TRUE(GhostFibersItem::glowImage(5, {0, 600}, 0, Qt::white).isNull());
    EXPECT_TRUE(GhostFibersItem::glowImage(5, {800, -1}, 0, Qt::white).isNull());
}

// The runs the glow is drawn over: every pixel with glow lies in exactly one run, no run holds a
// tile of 4 x 4 pixels without glow, and runs of neighbouring tiles are joined.
TEST(GhostFibersGlow, RunsCoverEveryLitPixelOnceAndNoEmptyTile)
{
    QImage edges(QSize(23, 9), QImage::Format_ARGB32_Premultiplied);
    edges.fill(Qt::transparent);
    // Lit at the first and the last (narrow) tile of a row, and two tiles that touch.
    for (const QPoint p : {QPoint(0, 0), QPoint(22, 1), QPoint(9, 5), QPoint(12, 6), QPoint(21, 8)})
        edges.setPixel(p, qRgba(1, 1, 1, 1));
    const QList<QRect> expected = {QRect(0, 0, 4, 4), QRect(20, 0, 3, 4), QRect(8, 4, 8, 4), QRect(20, 8, 3, 1)};
    EXPECT_EQ(GhostFibersItem::glowRuns(edges), expected);

    const QImage layer = GhostFibersItem::glowImage(5, {1140, 740}, 8123.4, QColor(0x8b, 0x5c, 0xf6));
    const QList<QRect> runs = GhostFibersItem::glowRuns(layer);
    std::vector<int> cover(size_t(layer.width() * layer.height()), 0);
    for (const QRect &r : runs) {
        ASSERT_TRUE(layer.rect().contains(r)) << "a run leaves the layer";
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ++cover[size_t(y * layer.width() + x)];
        // Each 4-pixel tile of the run has some glow.
        for (int tx = r.left(); tx <= r.right(); tx += 4) {
            bool lit = false;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = tx; x < std::min(tx + 4, r.right() + 1); ++x)
                    lit = lit || qAlpha(layer.pixel(x, y)) != 0;
            EXPECT_TRUE(lit) << "an empty tile at " << tx << ", " << r.top();
        }
    }
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x) {
            const int n = cover[size_t(y * layer.width() + x)];
            EXPECT_LE(n, 1) << "drawn twice at " << x << ", " << y;
            if (qAlpha(layer.pixel(x, y)) != 0) {
                EXPECT_EQ(n, 1) << "glow left out at " << x << ", " << y;
            }
        }
    // Five long fibres make few runs (about 60 here), where their lit tiles are near 1000.
    EXPECT_LT(runs.size(), 150);
}

class GhostFibersView : public ScreenshotTest
{
protected:
    GhostFibersView() : ScreenshotTest("SARVEL_FIBRES_XVFB", "SARVEL_FIBRES_SHOT_DIR") {}
    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        // The motion setting of this test's own preferences, for the scene's engine.
        ownMotion = std::make_unique<MotionPreference>(prefs());
        MotionPreference::setShared(ownMotion.get());
        motion = ownMotion.get();
        motion->setDesktopAnimationsEnabled(true);
        load("GhostFibersBackgroundView { objectName: 'subject'; anchors.fill: parent; glowColor: '#8b5cf6' }", {900, 600});
        window->requestActivate();
        ASSERT_TRUE(settleUntil([&] { return window->isActive(); }, 5000));
        fibres = window->findChild<GhostFibersItem *>();
        ASSERT_TRUE(fibres);
    }
    void TearDown() override
    {
        other.reset();
        if (running())
            closeScene();
        MotionPreference::setShared(nullptr);
        ownMotion.reset();
        ScreenshotTest::TearDown();
    }
    // Waits for `n` more frames; false when they do not come within `ms`.
    bool framesCome(int n, int ms = 5000)
    {
        QSignalSpy spy(fibres, &GhostFibersItem::framePainted);
        while (spy.size() < n)
            if (!spy.wait(ms))
                return false;
        return true;
    }
    QImage grab() { return window->grabWindow().convertToFormat(QImage::Format_RGB32); }
    // No frame is built for 300 ms, once what was already asked for has been drawn.
    bool quiet()
    {
        grab();
        QCoreApplication::processEvents();
        QSignalSpy spy(fibres, &GhostFibersItem::framePainted);
        return !spy.wait(300);
    }

    std::unique_ptr<MotionPreference> ownMotion;
    MotionPreference *motion = nullptr;
    GhostFibersItem *fibres = nullptr;
    std::unique_ptr<QQuickWindow> other;
};

TEST_F(GhostFibersView, MovesWhileActiveAndStandsStillUnderReduceMotionOrInactive)
{
    // Active, motion allowed: new frames, and the picture moves.
    EXPECT_TRUE(fibres->running());
    ASSERT_TRUE(framesCome(3)) << "the fibres do not move";
    const QImage a = shoot("fibres-moving", 0);
    ASSERT_TRUE(framesCome(2));
    EXPECT_NE(grab(), a) << "a new frame shows the same picture";
    // The lines and their glow are drawn: ink across the whole width.
    EXPECT_GT(inkedPixels(a, QRect(0, 0, 900, 600)), 800);
    EXPECT_GT(inkedPixels(a, QRect(0, 0, 60, 600)), 40) << "the fibres do not reach the left edge";
    EXPECT_GT(inkedPixels(a, QRect(840, 0, 60, 600)), 40) << "the fibres do not reach the right edge";

    // Reduce Motion: no frame more, and the last one stays on screen.
    motion->setDesktopAnimationsEnabled(false);
    ASSERT_TRUE(motion->reduceMotion());
    EXPECT_FALSE(fibres->running());
    EXPECT_TRUE(quiet()) << "a frame was built under Reduce Motion";
    const int frames = fibres->frames();
    const QImage still = grab();
    EXPECT_EQ(grab(), still);
    EXPECT_EQ(fibres->frames(), frames);
    EXPECT_GT(inkedPixels(still, QRect(0, 0, 900, 600)), 800) << "the still picture is gone";

    // Motion allowed again: it moves; then another window takes the focus: it stands still.
    motion->setDesktopAnimationsEnabled(true);
    EXPECT_TRUE(fibres->running());
    ASSERT_TRUE(framesCome(2));
    other = std::make_unique<QQuickWindow>();
    other->resize(100, 100);
    other->show();
    other->requestActivate();
    ASSERT_TRUE(settleUntil([&] { return other->isActive() && !window->isActive(); }, 5000));
    EXPECT_FALSE(fibres->running()) << "the fibres move in an inactive window";
    EXPECT_TRUE(quiet()) << "a frame was built in an inactive window";

    window->requestActivate();
    ASSERT_TRUE(settleUntil([&] { return window->isActive(); }, 5000));
    EXPECT_TRUE(framesCome(2)) << "the fibres do not move again when the window is active";
}

TEST_F(GhostFibersView, ANewSizeIsDrawnAtOnceWhileStill)
{
    motion->setDesktopAnimationsEnabled(false);
    ASSERT_FALSE(fibres->running());
    window->resize(500, 400);
    ASSERT_TRUE(framesCome(1)) << "a new size is not drawn while the fibres stand still";
    const QImage shot = grab();
    EXPECT_GT(inkedPixels(shot, QRect(440, 0, 60, 400)), 20) << "the fibres do not fill the new width";
}

// The sign-in backdrop as opaque triangles draws what the two gradient shapes drew: the corner
// gradient and the accent's light over the top edge's centre, at the window's smallest size and a
// wide one.
class SignInBackdropView : public ScreenshotTest
{
protected:
    SignInBackdropView() : ScreenshotTest("SARVEL_FIBRES_XVFB", "SARVEL_FIBRES_SHOT_DIR") {}
};

TEST_F(SignInBackdropView, DrawsTheGradientAndTheLightAsTheShapesDid)
{
    // The shapes the backdrop replaces, as the sign-in screen drew them.
    const QByteArray reference = R"(
        Item {
            id: shapes
            objectName: "reference"
            anchors.fill: parent
            readonly property color accent: SquircleTokens.accentColor("focus")
            Shape {
                width: 1; height: 1
                transform: Scale { xScale: shapes.width; yScale: shapes.height }
                ShapePath {
                    strokeWidth: -1
                    fillGradient: LinearGradient {
                        x1: 0; y1: 0; x2: 1; y2: 1
                        GradientStop { position: 0; color: SquircleTokens.bgTop("focus") }
                        GradientStop { position: 1; color: Qt.rgba(8 / 255, 8 / 255, 11 / 255, 1) }
                    }
                    startX: 0; startY: 0
                    PathLine { x: 1; y: 0 } PathLine { x: 1; y: 1 } PathLine { x: 0; y: 1 } PathLine { x: 0; y: 0 }
                }
            }
            Shape {
                id: light
                anchors.fill: parent
                readonly property real x0: Math.max(0, shapes.width / 2 - 520)
                readonly property real x1: Math.min(shapes.width, shapes.width / 2 + 520)
                readonly property real y1: Math.min(shapes.height, 520)
                ShapePath {
                    strokeWidth: -1
                    fillGradient: RadialGradient {
                        centerX: shapes.width / 2; centerY: 0; centerRadius: 520
                        focalX: shapes.width / 2; focalY: 0; focalRadius: 40
                        GradientStop { position: 0; color: Qt.rgba(shapes.accent.r, shapes.accent.g, shapes.accent.b, 0.16) }
                        GradientStop { position: 1; color: "transparent" }
                    }
                    startX: light.x0; startY: 0
                    PathLine { x: light.x1; y: 0 } PathLine { x: light.x1; y: light.y1 }
                    PathLine { x: light.x0; y: light.y1 } PathLine { x: light.x0; y: 0 }
                }
            }
        }
        Item {
            id: screen
            anchors.fill: parent
            visible: false
            objectName: "subject"
            readonly property color accent: SquircleTokens.accentColor("focus")
            SignInBackdropItem {
                anchors.fill: parent
                topColor: SquircleTokens.bgTop("focus")
                bottomColor: Qt.rgba(8 / 255, 8 / 255, 11 / 255, 1)
                accent: Qt.rgba(screen.accent.r, screen.accent.g, screen.accent.b, 1)
            }
        })";
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        load(reference, size, kPageBackground, "import QtQuick.Shapes\n");
        const QImage before = shoot(QStringLiteral("backdrop-shapes-%1").arg(size.width()), 200).convertToFormat(QImage::Format_RGB32);
        named("reference")->setVisible(false);
        named("subject")->setVisible(true);
        const QImage after =
            shoot(QStringLiteral("backdrop-triangles-%1").arg(size.width()), 200).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(before.size(), after.size());
        int worst = 0, lightest = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) {
                const QRgb a = before.pixel(x, y), b = after.pixel(x, y);
                worst = std::max(
                    {worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                lightest = std::max(lightest, qBlue(b));
            }
        EXPECT_LE(worst, 3) << "the backdrop strays from the shapes' drawing";
        // The light is there: the top edge's centre is lit far above the corner gradient.
        const QRgb centre = after.pixel(size.width() / 2, 2), corner = after.pixel(2, 2);
        EXPECT_GT(qBlue(centre), qBlue(corner) + 15);
        EXPECT_GT(lightest, 45);
        checkScreen();
    }
}
