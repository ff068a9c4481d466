/*
 * Checks the arithmetic behind two pointer-driven glows. For the border glow, a pointer position
 * becomes an edge proximity and an angle; the proximity drives the fades, and the angle turns a
 * cone mask made of gradient stops. For the bento cards, the distance between pointer and card
 * gives a strength. Boxes without a size are tried as well, since they would otherwise lead to
 * divisions by zero.
 */
#include "design/BorderGlow.h"
#include "design/MagicBento.h"

#include <gtest/gtest.h>

using namespace BorderGlow;

TEST(BorderGlowTest, PointerProximityAndAngle)
{
    PointerState s;
    s.size = {200, 100};
    struct Case
    {
        QPointF p;
        double proximity;
        double angle;
    };
    // Proximity runs from 0 at the centre to 100 at the edge and takes the axis that is further
    // along: (150, 50) is 50 of 100 across and 0 of 50 down, which gives 50. Angles run clockwise
    // from straight up.
    const Case cases[] = {
        {{100, 0}, 100, 0}, // straight above the centre
        {{200, 50}, 100, 90}, // right
        {{100, 100}, 100, 180}, // below
        {{0, 50}, 100, 270}, // left
        {{50, 0}, 100, 315}, // up and to the left
        {{150, 50}, 50, 90}, // halfway to the right edge
        {{400, 50}, 100, 90}, // beyond the box counts as the edge
    };
    // All cases share one state, and the last one leaves the angle at 90, which the centre check
    // after the loop relies on.
    for (const Case &c : cases) {
        updatePointer(s, c.p);
        EXPECT_DOUBLE_EQ(s.edgeProximity, c.proximity) << c.p.x() << "," << c.p.y();
        EXPECT_NEAR(s.cursorAngle, c.angle, 1e-9) << c.p.x() << "," << c.p.y();
    }
    // The centre: proximity 0, angle unchanged.
    updatePointer(s, {100, 50});
    EXPECT_EQ(s.edgeProximity, 0);
    EXPECT_NEAR(s.cursorAngle, 90, 1e-9);
}

TEST(BorderGlowTest, NothingChangesBeforeTheFirstLayout)
{
    PointerState s;
    updatePointer(s, {10, 10});
    EXPECT_EQ(s.edgeProximity, 0);
    EXPECT_EQ(s.cursorAngle, 45);
    // One side of zero is enough to count as not laid out, so the starting angle of 45 stays.
    s.size = {100, 0};
    updatePointer(s, {10, 10});
    EXPECT_EQ(s.cursorAngle, 45);
    EXPECT_EQ(cornerRadius({0, 0}), 0);
    EXPECT_EQ(cornerRadius({200, 40}), 20);
    // Half the shorter side, capped at 28: a height of 40 gives 20, but 80 would give 40 and is
    // cut.
    EXPECT_EQ(cornerRadius({300, 80}), 28);
}

TEST(BorderGlowTest, FadesAndWash)
{
    struct Case
    {
        double proximity;
        double inner;
        double outer;
    };
    // The inner fade climbs from 50 to 100 and the outer one already from 30, so at 50 the inner
    // is still 0 while the outer is 20/70.
    const Case cases[] = {{0, 0, 0}, {30, 0, 0}, {50, 0, 20.0 / 70}, {75, 0.5, 45.0 / 70}, {100, 1, 1}};
    for (const Case &c : cases) {
        EXPECT_NEAR(innerFade(c.proximity), c.inner, 1e-12) << c.proximity;
        EXPECT_NEAR(outerFade(c.proximity), c.outer, 1e-12) << c.proximity;
    }
    EXPECT_EQ(accentWashOpacity(true), 0.3);
    EXPECT_EQ(accentWashOpacity(false), 0.08);
    const Color accent = Color::rgb255(139, 92, 246);
    EXPECT_EQ(meshColors(accent), (QList<Color>{accent.lightened(0.3), accent, accent.darkened(0.25)}));
    EXPECT_EQ(glowColor(accent), accent.lightened(0.35));
}

TEST(BorderGlowTest, MeshSpotsReachHalfwayToTheFarthestCorner)
{
    ASSERT_EQ(meshSpots().size(), 7);
    EXPECT_EQ(meshSpots()[2].colorIndex, 2);
    EXPECT_NEAR(meshSpotRadius({0.5, 0.5}, {200, 100}), 0.5 * std::hypot(100, 50), 1e-9);
    // The farthest corner from this spot is the bottom right, 184 across and 94 down, so the
    // radius is about 103.3.
    EXPECT_NEAR(meshSpotRadius({0.08, 0.06}, {200, 100}), 0.5 * std::hypot(200 * 0.92, 100 * 0.94), 1e-9);
    EXPECT_EQ(meshSpotRadius({0.5, 0.5}, {0, 0}), 1);
}

TEST(BorderGlowConeTest, StopLists)
{
    const ConeStops spread25 = {{0, 1}, {0.25, 1}, {0.4, 0}, {0.6, 0}, {0.75, 1}, {1, 1}};
    const ConeStops got = borderConeStops(25);
    ASSERT_EQ(got.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(got[i].location, spread25[i].location, 1e-12) << i;
        EXPECT_EQ(got[i].alpha, spread25[i].alpha) << i;
    }
    const ConeStops zero = borderConeStops(0);
    // The dark part starts at 0.15 plus the spread as a fraction and ends at its mirror image: 25
    // gives 0.4 and 0.6, 0 gives 0.15 and 0.85. At 40 the two cross, 0.55 against 0.45.
    EXPECT_NEAR(zero[2].location, 0.15, 1e-12);
    EXPECT_NEAR(zero[3].location, 0.85, 1e-12);
    // Above 35 the list reaches the gradient unsorted.
    const ConeStops wide = borderConeStops(40);
    EXPECT_GT(wide[2].location, wide[3].location);
    EXPECT_EQ(glowConeStops(), (ConeStops{{0, 1}, {0.025, 1}, {0.1, 0}, {0.9, 0}, {0.975, 1}, {1, 1}}));
    // The cone starts 90 degrees behind the pointer angle, because pointer angles count from the
    // top and the gradient's from the right.
    EXPECT_EQ(coneStartAngle(0), -90);
    EXPECT_EQ(coneEndAngle(0), 270);
    EXPECT_EQ(coneStartAngle(90), 0);
    EXPECT_EQ(coneStartAngle(45), -45);
}

TEST(BorderGlowConeTest, MaskFacesThePointer)
{
    const ConeStops ring = borderConeStops(25);
    const ConeStops glow = glowConeStops();
    // Pointer to the right (90): lit within 90 degrees either side, dark from 144.
    EXPECT_EQ(coneAlpha(ring, 90, 90), 1);
    EXPECT_EQ(coneAlpha(ring, 90, 0), 1);
    EXPECT_EQ(coneAlpha(ring, 90, 180), 1);
    // 117 degrees is 0.325 of a turn, midway between the stops at 0.25 and 0.4, hence half alpha.
    EXPECT_NEAR(coneAlpha(ring, 90, 90 + 117), 0.5, 1e-9);
    EXPECT_EQ(coneAlpha(ring, 90, 90 + 144), 0);
    EXPECT_EQ(coneAlpha(ring, 90, 270), 0);
    // The direction here is -54, so angles below zero must wrap round the turn.
    EXPECT_EQ(coneAlpha(ring, 90, 90 - 144), 0);
    EXPECT_EQ(coneAlpha(glow, 0, 9), 1);
    EXPECT_EQ(coneAlpha(glow, 0, 351), 1);
    EXPECT_EQ(coneAlpha(glow, 0, 36), 0);
    // Across the jump from just under 360 to just over 0 the mask looks the same.
    EXPECT_NEAR(coneAlpha(ring, 359.9, 100), coneAlpha(ring, 0.1, 100.2), 1e-9);
}

TEST(MagicBentoTest, IntensityThresholds)
{
    const QRectF card(0, 0, 300, 200); // centre (150, 100), half the larger side 150
    struct Case
    {
        QPointF pointer;
        double strength;
    };
    // Strength depends on the distance to the centre less 150: full up to 150, gone at 225. For x
    // = 487.5 that is 337.5 - 150 = 187.5, halfway between.
    const Case cases[] = {
        {{450, 100}, 1}, {{487.5, 100}, 0.5}, {{525, 100}, 0}, {{150, 100}, 1}, {{1000, 1000}, 0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(MagicBento::intensity(c.pointer, card), c.strength, 1e-12) << c.pointer.x();
    // The centre is given in fractions of the card and may lie outside it: 450 / 300 = 1.5.
    EXPECT_EQ(MagicBento::gradientCenter({450, 100}, card), QPointF(1.5, 0.5));
    // A card of no size: centre (0.5, 0.5) and plain distance from its centre.
    const QRectF dot(10, 10, 0, 0);
    EXPECT_EQ(MagicBento::gradientCenter({400, 400}, dot), QPointF(0.5, 0.5));
    EXPECT_EQ(MagicBento::intensity({10 + 150, 10}, dot), 1);
    EXPECT_NEAR(MagicBento::intensity({10 + 187.5, 10}, dot), 0.5, 1e-12);
    // The limit itself does not draw; the strength has to exceed 0.001.
    EXPECT_FALSE(MagicBento::drawsGlow(0.001));
    EXPECT_TRUE(MagicBento::drawsGlow(0.0011));
}
