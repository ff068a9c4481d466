#include "design/ContinuousCorner.h"
#include "design/PathGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using Outline = QList<QPointF>;

bool contains(const Outline &poly, QPointF p)
{
    bool inside = false;
    for (qsizetype i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const QPointF a = poly[i], b = poly[j];
        if ((a.y() > p.y()) != (b.y() > p.y()) && p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x())
            inside = !inside;
    }
    return inside;
}

double segmentDistance(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    const QPointF q = a + t * ab - p;
    return std::hypot(q.x(), q.y());
}

// The signed distance to the outline the cards draw, finely cut: the reference the distance
// function (and the shaders that copy it) must follow.
double drawnDistance(QPointF p, const Outline &outline)
{
    double best = 1e300;
    for (qsizetype i = 0; i + 1 < outline.size(); ++i)
        best = std::min(best, segmentDistance(p, outline[i], outline[i + 1]));
    return contains(outline, p) ? -best : best;
}

} // namespace

// The distance the shaders draw with is the distance to the card shape's own outline, for cards,
// capsules, small tiles and square boxes, inside and out.
TEST(ContinuousCorner, DistanceFollowsTheCardOutline)
{
    const struct
    {
        QSizeF size;
        double radius;
    } cases[] = {{{300, 200}, 60}, {{44, 24}, 12}, {{18, 18}, 5},  {{120, 96}, 24}, {{80, 40}, 0},
                 {{40, 300}, 30},  {{30, 30}, 15}, {{36, 30}, 15}, {{24, 24}, 10}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 r%3").arg(c.size.width()).arg(c.size.height()).arg(c.radius).toStdString());
        const Outline outline =
            PathGeometry::flatten(PathGeometry::continuousRoundedRect(QRectF(QPointF(), c.size), c.radius), 400).value(0);
        ASSERT_GT(outline.size(), 4);
        int worst = 0;
        for (double y = -6.25; y <= c.size.height() + 6; y += c.size.height() / 37)
            for (double x = -6.25; x <= c.size.width() + 6; x += c.size.width() / 41) {
                const double want = drawnDistance({x, y}, outline);
                const double got = ContinuousCorner::rectDistance({x, y}, c.size, c.radius);
                if (std::abs(got - want) > 0.01 && worst++ < 5)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << got << " against the outline's " << want;
            }
    }
}

// The corner is not a circle's: across its diagonal it lies 3.1 % of the radius further in than
// a circular arc of the same radius, and it leaves the straight edges 1.28 radii from the corner.
TEST(ContinuousCorner, StandsApartFromACircularArc)
{
    const QSizeF box(400, 400);
    const double r = 100;
    const double s = 1 / std::sqrt(2.0);
    const QPointF arcMiddle(r - r * s, r - r * s); // 29.3 from each edge
    EXPECT_NEAR(ContinuousCorner::rectDistance(arcMiddle, box, r), 0.0207 * r * std::sqrt(2.0), 0.05);
    const QPointF curveMiddle = ContinuousCorner::pointAt(0.5, ContinuousCorner::corner(r, box));
    EXPECT_NEAR(curveMiddle.x(), 0.3136 * r, 0.01);
    EXPECT_NEAR(ContinuousCorner::rectDistance(curveMiddle, box, r), 0, 1e-9);
    // Where a circular corner has already met the edge, this one is still curving away from it.
    EXPECT_GT(ContinuousCorner::rectDistance({r * 1.05, 0.1}, box, r), 0);
    EXPECT_LT(ContinuousCorner::rectDistance({r * 1.3, 0.1}, box, r), 0);
    EXPECT_DOUBLE_EQ(ContinuousCorner::reach(-3, {44, 24}), 0);
}

// A capsule's ends take half its height whatever the radius asked, and still blend into its long
// sides; as the sides grow equal the ends become a circle's.
TEST(ContinuousCorner, ACapsuleWithEqualSidesIsACircle)
{
    const auto outline = [](QSizeF size, double radius) {
        return PathGeometry::flatten(PathGeometry::continuousRoundedRect(QRectF(QPointF(), size), radius), 400).value(0);
    };
    // The resting knob of the switch: 30 by 30, its radius half its height.
    for (const double radius : {15.0, 40.0}) {
        double worst = 0;
        for (const QPointF p : outline({30, 30}, radius))
            worst = std::max(worst, std::abs(std::hypot(p.x() - 15, p.y() - 15) - 15));
        EXPECT_LT(worst, 0.01) << "radius " << radius << ": the outline strays from the circle by " << worst;
    }
    const ContinuousCorner::Corner square = ContinuousCorner::corner(15, {30, 30});
    EXPECT_DOUBLE_EQ(square.reachX, 15);
    EXPECT_DOUBLE_EQ(square.reachY, 15);

    // The switch's track, 44 by 24: its ends meet the short sides' middles, and the curve leaves
    // the long sides 1.28 radii from the corner, as a card's does.
    const ContinuousCorner::Corner track = ContinuousCorner::corner(12, {44, 24});
    EXPECT_DOUBLE_EQ(track.reachY, 12);
    EXPECT_NEAR(track.reachX, 15.36, 1e-9);
    EXPECT_DOUBLE_EQ(ContinuousCorner::reach(50, {44, 24}), track.reachX);
    // Where a semicircular end has met the long side (12 from the end), this one is still 0.2
    // below it.
    EXPECT_GT(ContinuousCorner::rectDistance({12, 0.1}, {44, 24}, 12), 0.05);
    EXPECT_LT(ContinuousCorner::rectDistance({12, 0.3}, {44, 24}, 12), 0);

    // A knob stretched to 36 lies between the two: rounder than a card's corner, not yet a circle.
    const ContinuousCorner::Corner pressed = ContinuousCorner::corner(15, {36, 30});
    EXPECT_DOUBLE_EQ(pressed.reachX, 18);
    EXPECT_GT(pressed.handleX, 18 * ContinuousCorner::handleFactor);
    EXPECT_LT(pressed.handleX, 15 * ContinuousCorner::circleHandleFactor);
}

// The band at a page's foot rounds only its two bottom corners, with the same curve.
TEST(ContinuousCorner, ChosenCornersStaySquare)
{
    const QRectF band(0, 0, 300, 96);
    const auto bottom =
        PathGeometry::flatten(PathGeometry::continuousRoundedRect(band, 24, PathGeometry::BottomLeft | PathGeometry::BottomRight),
                              400);
    ASSERT_EQ(bottom.size(), 1);
    const Outline &outline = bottom.first();
    EXPECT_TRUE(outline.contains(QPointF(0, 0)));
    EXPECT_TRUE(outline.contains(QPointF(300, 0)));
    for (const QPointF p : {QPointF(4, 94), QPointF(9, 91), QPointF(296, 93), QPointF(150, 95.9), QPointF(1, 40)}) {
        const double want = ContinuousCorner::rectDistance(p, band.size(), 24);
        EXPECT_NEAR(drawnDistance(p, outline), want, 0.01) << p.x() << "," << p.y();
    }
}
