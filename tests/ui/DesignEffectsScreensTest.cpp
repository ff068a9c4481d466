// The design effects that draw on the scene graph, on a real X server: the border glow's pictures
// are painted once and turned towards the pointer by a shader, the gradual blur band blurs the
// content beneath it, and the scroll reveal fades rows at the view's edges. Run by the
// "design_effects_xvfb" test; skipped in the plain offscreen run. The pictures are kept where
// SARVEL_DESIGN_SHOT_DIR points.
#include "BorderGlowItems.h"
#include "GradualBlurItems.h"
#include "ScreenshotChecks.h"

#include "MagicBentoItems.h"
#include "design/ContinuousCorner.h"
#include "design/MotionPreference.h"

#include <QMap>
#include <QRunnable>
#include <QSGTextureProvider>
#include <QSemaphore>
#include <atomic>
#include <memory>

namespace {

template <typename T> QList<T *> itemsOf(QQuickItem *root)
{
    QList<T *> found;
    QList<QQuickItem *> queue{root};
    while (!queue.isEmpty()) {
        QQuickItem *item = queue.takeFirst();
        if (auto *t = qobject_cast<T *>(item))
            found << t;
        queue += item->childItems();
    }
    return found;
}

double meanLuma(const QImage &shot, const QRect &area)
{
    const QRect r = area.intersected(shot.rect());
    double sum = 0;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            sum += 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue();
            ++n;
        }
    return n ? sum / n : 0;
}

// The mean step between neighbours along row `y` (across) or down column `x`, over `span`:
// high over sharp stripes, near nothing once they are blurred away.
double rowContrast(const QImage &shot, int y, int x0, int x1)
{
    double sum = 0;
    for (int x = x0; x < x1; ++x)
        sum += std::abs(qGray(shot.pixel(x + 1, y)) - qGray(shot.pixel(x, y)));
    return sum / (x1 - x0);
}
double columnContrast(const QImage &shot, int x, int y0, int y1)
{
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        sum += std::abs(qGray(shot.pixel(x, y + 1)) - qGray(shot.pixel(x, y)));
    return sum / (y1 - y0);
}

// The signed distance (negative inside) to a box of `size` whose corners are circular arcs of
// `radius`: what a Rectangle's radius draws.
double circularDistance(QPointF p, QSizeF size, double radius)
{
    const double qx = std::abs(p.x() - size.width() / 2) - size.width() / 2 + radius;
    const double qy = std::abs(p.y() - size.height() / 2) - size.height() / 2 + radius;
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

// Over `region` (pixels of a shape drawn with its top-left at `origin`), the pixels the
// continuous corner and a circular arc of the same radius decide differently, each by more than
// most of a pixel: every one must be drawn as the continuous corner says. `covers` tells from a
// signed distance whether a pixel is surely drawn (1), surely not (-1), or too near to tell (0).
struct CornerCheck
{
    int decided = 0; // pixels where the two corners disagree
    int wrong = 0;
    QString first;
};
CornerCheck checkCorner(const QImage &shot, QPoint origin, QSizeF size, double radius, const QRect &region,
                        const std::function<int(double)> &covers, const std::function<bool(QColor)> &drawn)
{
    CornerCheck out;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QPointF centre(x + 0.5, y + 0.5);
            const int continuous = covers(ContinuousCorner::rectDistance(centre, size, radius));
            const int circular = covers(circularDistance(centre, size, radius));
            if (continuous == 0 || circular == 0 || continuous == circular)
                continue;
            ++out.decided;
            const QColor c = shot.pixelColor(origin + QPoint(x, y));
            if (drawn(c) != (continuous > 0) && out.wrong++ == 0)
                out.first = QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(c.name());
        }
    return out;
}

int fillCovers(double d)
{
    return d < -0.75 ? 1 : (d > 0.75 ? -1 : 0);
}

} // namespace

class DesignEffectsScreens : public ScreenshotTest
{
protected:
    DesignEffectsScreens() : ScreenshotTest("SARVEL_DESIGN_EFFECT_SHOTS", "SARVEL_DESIGN_SHOT_DIR") { shotSettleMs = 200; }

    void TearDown() override
    {
        closeScene();
        MotionPreference::setShared(nullptr);
        ScreenshotTest::TearDown();
    }

    QMap<BorderGlowLayer::Part, int> glowPaints()
    {
        QMap<BorderGlowLayer::Part, int> counts;
        for (BorderGlowLayer *layer : itemsOf<BorderGlowLayer>(window->contentItem()))
            counts[layer->part()] += layer->paintCount();
        return counts;
    }
    // Renders a frame now, as a grab does, so any pending repaint would have happened.
    void renderFrame() { window->grabWindow(); }

    std::unique_ptr<MotionPreference> motion;
};

TEST_F(DesignEffectsScreens, BorderGlowTurnsWithThePointerWithoutRepainting)
{
    load(R"(
        BorderGlowButton {
            objectName: "glow"; x: 100; y: 80; accent: "#8b5cf6"
            Text { leftPadding: 18; rightPadding: 18; topPadding: 9; bottomPadding: 9; text: "Start 25 min focus"; color: "white" }
        }
    )",
         {420, 240});
    QQuickItem *button = named("glow");
    ASSERT_TRUE(button);
    const QPointF origin = button->mapToScene({0, 0});
    const double w = button->width(), h = button->height();
    auto hoverAt = [&](double x, double y) {
        QTest::mouseMove(window.get(), (origin + QPointF(x, y)).toPoint());
        renderFrame();
    };

    // Only the plate and hairline exist before the first hover.
    renderFrame();
    EXPECT_EQ(glowPaints().keys(), (QList<BorderGlowLayer::Part>{BorderGlowLayer::Plate, BorderGlowLayer::Hairline}));

    hoverAt(w - 3, h / 2);
    ASSERT_TRUE(settleUntil([&] { return button->property("hoverOpacity").toDouble() >= 1; }, 3000));
    const QImage right = shoot(QStringLiteral("glow-pointer-right"));
    // The lit halo stands outside the button on purpose; the label stays whole on its plate.
    checkScreen({"Start 25 min focus"});
    const auto painted = glowPaints();
    ASSERT_EQ(painted.size(), 5) << "plate, edge light, hairline, ring and halo";
    for (auto it = painted.cbegin(); it != painted.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << "part " << int(it.key()) << " painted once";

    // The pointer goes round the button; every move turns the cone, none repaints a picture.
    QObject *tracker = button->property("tracker").value<QObject *>();
    ASSERT_TRUE(tracker);
    double lastAngle = tracker->property("cursorAngle").toDouble();
    for (const QPointF p : {QPointF(w / 2, 2), QPointF(w - 4, h - 3), QPointF(w / 2, h - 2), QPointF(3, h / 2)}) {
        hoverAt(p.x(), p.y());
        const double angle = tracker->property("cursorAngle").toDouble();
        EXPECT_NE(angle, lastAngle) << "the pointer moved to " << p.x() << "," << p.y();
        lastAngle = angle;
    }
    const QImage left = shoot(QStringLiteral("glow-pointer-left"));
    EXPECT_EQ(glowPaints(), painted) << "a pointer move repaints no picture";

    // The halo lights the side that faces the pointer.
    const QRect oRect = QRectF(origin, QSizeF(w, h)).toRect();
    const QRect rightOfButton(oRect.right() + 2, oRect.top() + 4, 5, oRect.height() - 8);
    const QRect leftOfButton(oRect.left() - 6, oRect.top() + 4, 5, oRect.height() - 8);
    EXPECT_GT(meanLuma(right, rightOfButton), meanLuma(right, leftOfButton) + 4);
    EXPECT_GT(meanLuma(left, leftOfButton), meanLuma(left, rightOfButton) + 4);
    EXPECT_GT(meanLuma(left, leftOfButton), meanLuma(right, leftOfButton) + 4);

    // A new accent repaints every picture that shows it, once; the hairline has none.
    button->setProperty("accent", QColor("#10b981"));
    renderFrame();
    renderFrame();
    auto expected = painted;
    for (auto part : {BorderGlowLayer::Plate, BorderGlowLayer::EdgeLight, BorderGlowLayer::Ring, BorderGlowLayer::Halo})
        expected[part] += 1;
    EXPECT_EQ(glowPaints(), expected);
    const QImage green = shoot(QStringLiteral("glow-new-accent"));
    const QColor lit = green.pixelColor(QPoint(oRect.left() - 2, oRect.center().y()));
    EXPECT_GT(lit.green(), lit.red()) << "the halo takes the new accent";
}

// A still picture that leaves the window, or is deleted in it, keeps its texture until the next
// sync has taken the node that draws it out of the scene: until then the render thread may draw
// frames of its own (an animator's, while the GUI thread is busy), and a texture gone by then is
// read from freed memory.
TEST_F(DesignEffectsScreens, AStillPictureKeepsItsTextureWhileItsNodeIsDrawn)
{
    const std::pair<const char *, std::function<void(QQuickItem *)>> ways[] = {
        {"leaves the window", [](QQuickItem *picture) { picture->setParentItem(nullptr); }},
        {"is deleted", [](QQuickItem *picture) { delete picture; }},
    };
    for (const auto &[way, leave] : ways) {
        SCOPED_TRACE(way);
        load(R"(BorderGlowLayer { objectName: "plate"; part: BorderGlowLayer.Plate; width: 227; height: 118 })", {400, 240});
        auto *plate = qobject_cast<BorderGlowLayer *>(named("plate"));
        ASSERT_TRUE(plate);
        ASSERT_TRUE(settleUntil([&] { return plate->paintCount() > 0; }, 5000)) << "the plate is drawn";
        std::atomic<int> syncs{0};
        std::atomic<int> syncsWhenGone{-1};
        QObject::connect(
            window.get(), &QQuickWindow::afterSynchronizing, window.get(), [&] { ++syncs; }, Qt::DirectConnection);
        QObject::connect(plate->textureProvider(), &QObject::destroyed, [&] { syncsWhenGone = syncs.load(); });

        const int before = syncs.load();
        leave(plate);
        // The GUI thread waits here, as a busy one does, so no sync comes; the render thread runs
        // what it was handed before this marker.
        QSemaphore passed;
        window->scheduleRenderJob(QRunnable::create([&passed] { passed.release(); }), QQuickWindow::NoStage);
        ASSERT_TRUE(passed.tryAcquire(1, 10000)) << "the render thread never ran the marker";
        EXPECT_EQ(syncsWhenGone.load(), -1) << "the texture went while no sync had taken its node out of the scene";

        // The next sync takes the node out; the texture goes after it.
        ASSERT_TRUE(settleUntil([&] { return syncsWhenGone.load() >= 0; }, 5000));
        EXPECT_GT(syncsWhenGone.load(), before);
    }
}

// A striped page under the band: vertical stripes on the left half, horizontal on the right, so
// each of the blur's two passes shows on its own.
static const char *kStripedPage = R"(
    Item {
        width: 400; height: 300
        Flickable {
            id: view
            objectName: "view"
            anchors.fill: parent
            contentWidth: width; contentHeight: 1200
            Row {
                Repeater {
                    model: 50
                    Rectangle { width: 4; height: 1200; color: index % 2 ? "white" : "black" }
                }
            }
            Column {
                x: 200
                Repeater {
                    model: 300
                    Rectangle { width: 200; height: 4; color: index % 2 ? "white" : "black" }
                }
            }
            Rectangle { y: 700; width: 400; height: 60; color: "red" }
        }
        GradualBlurBottom {
            objectName: "band"
            flickable: view
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            cornerRadius: 24
        }
    }
)";

TEST_F(DesignEffectsScreens, GradualBlurBlursTheBandBottomAndFollowsTheScroll)
{
    load(kStripedPage, {400, 300});
    QQuickItem *view = named("view");
    auto *band = qobject_cast<GradualBlurBand *>(named("band"));
    ASSERT_TRUE(view && band);
    const QImage top = shoot(QStringLiteral("blur-band-top"));

    // Above the band the stripes are sharp; near its bottom edge they are gone both ways; near
    // its top they are still there.
    const double sharpAcross = rowContrast(top, 100, 20, 180);
    const double sharpDown = columnContrast(top, 300, 60, 180);
    // Four-pixel stripes: a full step every fourth pixel.
    ASSERT_GT(sharpAcross, 60);
    ASSERT_GT(sharpDown, 60);
    EXPECT_LT(rowContrast(top, 296, 30, 170), sharpAcross * 0.05) << "blurred across at the bottom";
    EXPECT_LT(columnContrast(top, 300, 286, 296), sharpDown * 0.1) << "blurred down at the bottom";
    EXPECT_GT(rowContrast(top, 206, 20, 180), sharpAcross * 0.8) << "sharp at the band's top";
    // The bottom corners are cut round: the stripes there stay sharp under the tint's corner.
    EXPECT_GT(columnContrast(top, 398, 290, 298) + rowContrast(top, 298, 0, 4), 20);

    // Scrolled: the blur reads the content now under the band (a red block), the band is still
    // shown, and the mask was never painted again.
    view->setProperty("contentY", 452);
    const QImage scrolled = shoot(QStringLiteral("blur-band-scrolled"));
    for (const QPoint p : {QPoint(100, 292), QPoint(300, 292)}) {
        const QColor c = scrolled.pixelColor(p);
        EXPECT_GT(c.red(), c.green() + 60) << "the red block under the band at " << p.x() << "," << p.y();
    }
    EXPECT_DOUBLE_EQ(band->opacity(), 1.0);
    auto masks = itemsOf<GradualBlurMask>(band);
    ASSERT_EQ(masks.size(), 1);
    EXPECT_EQ(masks.first()->paintCount(), 1);

    // At the end of the content the band is gone and the stripes are sharp to the bottom.
    view->setProperty("contentY", 900);
    const QImage end = shoot(QStringLiteral("blur-band-end"));
    EXPECT_FALSE(band->isVisible());
    EXPECT_GT(rowContrast(end, 296, 30, 170), sharpAcross * 0.9);
}

TEST_F(DesignEffectsScreens, GradualBlurWithReduceTransparencyDrawsOnlyTheTint)
{
    // The stored preference decides over whatever the desktop reports meanwhile.
    prefs()->setValue(MotionPreference::reduceTransparencyKey, true);
    motion = std::make_unique<MotionPreference>(prefs());
    motion->setDesktopReduceTransparency(std::nullopt);
    MotionPreference::setShared(motion.get());
    ASSERT_TRUE(motion->reduceTransparency());
    load(kStripedPage, {400, 300});
    const QImage shot = shoot(QStringLiteral("blur-band-reduce-transparency"));
    const double sharpAcross = rowContrast(shot, 100, 20, 180);
    // The tint darkens the bottom by 0.6 but leaves the stripes standing.
    const double bottom = rowContrast(shot, 296, 30, 170);
    EXPECT_GT(bottom, sharpAcross * 0.25);
    EXPECT_LT(bottom, sharpAcross * 0.6);

    // Switched off again, the blur comes back.
    prefs()->setValue(MotionPreference::reduceTransparencyKey, false);
    motion->setDesktopReduceTransparency(std::nullopt);
    const QImage blurred = shoot(QStringLiteral("blur-band-transparency-back"));
    EXPECT_LT(rowContrast(blurred, 296, 30, 170), sharpAcross * 0.05);
}

TEST_F(DesignEffectsScreens, ScrollRevealFadesRowsAtTheEdges)
{
    load(R"(
        Flickable {
            objectName: "view"
            id: view
            width: 300; height: 400
            contentWidth: width; contentHeight: rows.height
            Column {
                id: rows
                Repeater {
                    model: 10
                    ScrollReveal {
                        flickable: view
                        width: 300
                        Rectangle { implicitWidth: 300; implicitHeight: 100; color: "white" }
                    }
                }
            }
        }
    )",
         {300, 400}, Qt::black);
    named("view")->setProperty("contentY", 50);
    const QImage shot = shoot(QStringLiteral("scroll-reveal"));
    // Row 0 is half above the top: half faded, raised 7 points and a little smaller; row 2 is whole.
    EXPECT_NEAR(meanLuma(shot, QRect(40, 5, 220, 20)), 255 * 0.5, 8);
    EXPECT_NEAR(meanLuma(shot, QRect(40, 160, 220, 30)), 255, 1);
    EXPECT_NEAR(meanLuma(shot, QRect(40, 380, 220, 15)), 255 * 0.5, 8) << "row 4, half below the bottom";
}

// Every rounded shape the scene graph draws follows the cards' continuous corner, not a circle:
// the card shape's fill, the bento glow's band along a card's inside edge (a shader), and the
// bottom corners of the gradual blur band (a shader and the tint's path). Drawn large (radius
// 80), where the two curves stand up to 3 pixels apart.
TEST_F(DesignEffectsScreens, RoundedShapesFollowTheContinuousCorner)
{
    const QSizeF card(300, 200);
    const double radius = 80;
    const int reach = int(std::ceil(ContinuousCorner::reach(radius, card))) + 2;
    const auto white = [](QColor c) { return qGray(c.rgb()) > 127; };

    load(R"(
        CardShape { x: 50; y: 50; width: 300; height: 200; radius: 80; color: "white" }
    )",
         {400, 300}, Qt::black);
    const QImage fill = shoot(QStringLiteral("corner-card-shape"));
    CornerCheck check = checkCorner(fill, {50, 50}, card, radius, QRect(0, 0, 300, 200), fillCovers, white);
    EXPECT_GT(check.decided, 40);
    EXPECT_EQ(check.wrong, 0) << "card shape: " << qPrintable(check.first);

    // The glow band: 6 wide along the inside of the outline, lit round a pointer near the corner.
    load(R"(
        MagicBentoSection {
            objectName: "section"
            anchors.fill: parent
            tracksPointer: false
            glowColor: "white"
            MagicBentoCard { x: 50; y: 50; width: 300; height: 200; cornerRadius: 80 }
        }
    )",
         {400, 300}, Qt::black);
    auto *field = qvariant_cast<MagicBentoField *>(named("section")->property("magicBentoField"));
    ASSERT_TRUE(field);
    field->hover(70, 70);
    const QImage band = shoot(QStringLiteral("corner-bento-glow"));
    const auto inBand = [](double d) {
        const double fromMiddle = std::abs(d + 3);
        return fromMiddle < 2.25 ? 1 : (fromMiddle > 3.75 ? -1 : 0);
    };
    check = checkCorner(band, {50, 50}, card, radius, QRect(0, 0, reach, reach), inBand,
                        [](QColor c) { return qGray(c.rgb()) > 12; });
    EXPECT_GT(check.decided, 40);
    EXPECT_EQ(check.wrong, 0) << "bento glow: " << qPrintable(check.first);

    // The blur band over a white page: inside its corners the tint darkens the page, outside
    // them the page shows as it is.
    load(R"(
        Flickable {
            id: view
            anchors.fill: parent
            contentWidth: width; contentHeight: 1200
            Rectangle { width: 400; height: 1200; color: "white" }
        }
        GradualBlurBottom {
            flickable: view
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 200
            cornerRadius: 80
        }
    )",
         {400, 300}, Qt::black);
    const QImage blur = shoot(QStringLiteral("corner-blur-band"));
    const QSizeF bandSize(400, 200);
    const int bandReach = int(std::ceil(ContinuousCorner::reach(radius, bandSize))) + 2;
    const QList<QRect> bandCorners{QRect(0, 200 - bandReach, bandReach, bandReach),
                                   QRect(400 - bandReach, 200 - bandReach, bandReach, bandReach)};
    const auto darkened = [](QColor c) { return qGray(c.rgb()) < 240; };
    for (const QRect &region : bandCorners) {
        check = checkCorner(blur, {0, 100}, bandSize, radius, region, fillCovers, darkened);
        EXPECT_GT(check.decided, 40);
        EXPECT_EQ(check.wrong, 0) << "blur band's tint: " << qPrintable(check.first);
    }

    // The blur itself, its tint hidden, over black and white stripes two pixels wide: inside
    // its corners the stripes are blurred to grey, outside them they stand black and white.
    load(R"(
        Flickable {
            id: view
            anchors.fill: parent
            contentWidth: width; contentHeight: 1200
            Row {
                Repeater {
                    model: 200
                    Rectangle { required property int index; width: 2; height: 1200; color: index % 2 ? "white" : "black" }
                }
            }
        }
        GradualBlurBottom {
            objectName: "band"
            flickable: view
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 200
            cornerRadius: 80
        }
    )",
         {400, 300}, Qt::black);
    for (QQuickItem *layer : named("band")->childItems())
        if (layer->inherits("GradualBlurTint"))
            layer->setVisible(false);
    const QImage blurOnly = shoot(QStringLiteral("corner-blur-band-stripes"));
    const auto blurred = [](QColor c) { return qGray(c.rgb()) > 50 && qGray(c.rgb()) < 205; };
    for (const QRect &region : bandCorners) {
        check = checkCorner(blurOnly, {0, 100}, bandSize, radius, region, fillCovers, blurred);
        EXPECT_GT(check.decided, 40);
        EXPECT_EQ(check.wrong, 0) << "blur band's blur: " << qPrintable(check.first);
    }
}

// The switch's knob rests 30 by 30: a capsule whose sides are equal, so a circle, not a rounded
// square. The real switch is drawn four times over for the picture; a knob of 240 is measured,
// where the circle and a card corner of the same radius stand 8 pixels apart on the diagonal.
TEST_F(DesignEffectsScreens, TheKnobAtRestIsACircle)
{
    shareSession(); // an untinted switch takes the selected page's accent
    load(R"(
        Item {
            scale: 4; transformOrigin: Item.TopLeft
            GlassSwitch { x: 10; y: 10; checked: false }
        }
        GlassKnob { objectName: "bigKnob"; x: 300; y: 20; width: 240 + 2 * margin; height: 240 + 2 * margin }
    )",
         {600, 320}, Qt::black);
    const QImage shot = shoot(QStringLiteral("knob-at-rest"));
    const QRect knob = rectOf("bigKnob").adjusted(16, 16, -16, -16);
    ASSERT_EQ(knob.size(), QSize(240, 240));
    const double r = 120;
    // The rounded square it was: the card corner, its reach held to the half side.
    const ContinuousCorner::Corner square{r, r, r * ContinuousCorner::handleFactor, r * ContinuousCorner::handleFactor};
    int decided = 0, wrong = 0;
    QString first;
    // The top-left quarter: the shadow falls below the knob.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) {
            const QPointF centre(x + 0.5, y + 0.5);
            const double circle = std::hypot(centre.x() - r, centre.y() - r) - r;
            if (std::abs(circle) < 1.5)
                continue;
            if ((circle < 0) != (ContinuousCorner::cornerDistance(centre, square) < 0))
                ++decided;
            const bool drawn = qGray(shot.pixel(knob.topLeft() + QPoint(x, y))) > 60;
            if (drawn != (circle < 0) && wrong++ == 0)
                first = QStringLiteral("(%1, %2)").arg(x).arg(y);
        }
    EXPECT_GT(decided, 200);
    EXPECT_EQ(wrong, 0) << "first at " << qPrintable(first);
}

// The switch's track and the glass pill are card shapes; the pill shades from 17 % white at its
// top to 7 % at its foot. Drawn four times over, for the picture.
TEST_F(DesignEffectsScreens, SwitchTrackAndPillTakeTheCardShape)
{
    shareSession(); // an untinted switch takes the selected page's accent
    load(R"(
        Item {
            scale: 4; transformOrigin: Item.TopLeft
            Column {
                x: 10; y: 10; spacing: 12
                GlassSwitch { checked: true; tint: "#10b981" }
                GlassSwitch { checked: false }
                GlassPill { objectName: "pill"; width: 120; height: 36; cornerRadius: 12 }
            }
        }
    )",
         {620, 500}, Qt::black);
    const QImage shot = shoot(QStringLiteral("switch-and-pill"));
    expectCardShape("switchTrack", 12);
    expectCardShape("glassPillPlate", 12);
    const QRect pill = rectOf("pill");
    ASSERT_FALSE(pill.isEmpty());
    const int top = qGray(shot.pixel(pill.center().x(), pill.top() + 8));
    const int foot = qGray(shot.pixel(pill.center().x(), pill.bottom() - 8));
    EXPECT_NEAR(top, 0.17 * 255 * (1 - 8.0 / pill.height()) + 0.07 * 255 * 8.0 / pill.height(), 6);
    EXPECT_NEAR(foot, 0.07 * 255 * (1 - 8.0 / pill.height()) + 0.17 * 255 * 8.0 / pill.height(), 6);
}
