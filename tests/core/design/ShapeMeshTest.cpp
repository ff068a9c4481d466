#include "design/ContinuousCorner.h"
#include "design/PathGeometry.h"
#include "design/ShapeMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

QList<QPointF> cardOutline(const QRectF &r, double radius)
{
    return PathGeometry::flatten(PathGeometry::continuousRoundedRect(r, radius)).value(0);
}

double polygonArea(const QList<QPointF> &p)
{
    double a = 0;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QPointF u = p[i], v = p[(i + 1) % p.size()];
        a += u.x() * v.y() - v.x() * u.y();
    }
    return std::abs(a) / 2;
}

// What the triangles paint: each one's area times its mean coverage.
double paintedArea(const QList<ShapeMesh::Vertex> &v)
{
    double sum = 0;
    for (qsizetype i = 0; i + 2 < v.size(); i += 3) {
        const double a =
            std::abs((v[i + 1].x - v[i].x) * (v[i + 2].y - v[i].y) - (v[i + 2].x - v[i].x) * (v[i + 1].y - v[i].y)) / 2;
        sum += a * (v[i].coverage + v[i + 1].coverage + v[i + 2].coverage) / 3;
    }
    return sum;
}

double perimeter(const QList<QPointF> &p)
{
    double l = 0;
    for (qsizetype i = 0; i < p.size(); ++i)
        l += std::hypot(p[(i + 1) % p.size()].x() - p[i].x(), p[(i + 1) % p.size()].y() - p[i].y());
    return l;
}

} // namespace

// A card's fill paints its shape's area, softened only across the pixel on its edge; its
// hairline paints a one-pixel band along the whole outline, half inside and half outside.
TEST(ShapeMesh, FillAndStrokePaintTheCardShape)
{
    const struct
    {
        QRectF rect;
        double radius;
    } cases[] = {{{0, 0, 320, 180}, 16}, {{10, 20, 60, 30}, 24}, {{0, 0, 40, 40}, 40}, {{0, 0, 200, 100}, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.radius);
        const QList<QPointF> outline = ShapeMesh::cleaned(cardOutline(c.rect, c.radius));
        ASSERT_GE(outline.size(), 4);
        const QList<ShapeMesh::Vertex> fill = ShapeMesh::fill(outline);
        ASSERT_EQ(fill.size() % 3, 0);
        EXPECT_NEAR(paintedArea(fill), polygonArea(outline), polygonArea(outline) * 0.005);
        // Nothing reaches further than half a pixel beyond the shape, and it is all full inside.
        for (const ShapeMesh::Vertex &v : fill) {
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
            EXPECT_GE(v.x, c.rect.left() - 0.75);
            EXPECT_LE(v.x, c.rect.right() + 0.75);
            EXPECT_GE(v.y, c.rect.top() - 0.75);
            EXPECT_LE(v.y, c.rect.bottom() + 0.75);
        }
        const QList<ShapeMesh::Vertex> hairline = ShapeMesh::stroke(outline, 1);
        EXPECT_NEAR(paintedArea(hairline), perimeter(outline), perimeter(outline) * 0.02);
        const QList<ShapeMesh::Vertex> wide = ShapeMesh::stroke(outline, 3);
        EXPECT_NEAR(paintedArea(wide), 3 * perimeter(outline), 3 * perimeter(outline) * 0.03);
        const QList<ShapeMesh::Vertex> thin = ShapeMesh::stroke(outline, 0.5);
        EXPECT_NEAR(paintedArea(thin), 0.5 * perimeter(outline), 0.5 * perimeter(outline) * 0.05);
    }
}

// The corners are the card shape's, not circular: a continuous corner starts further along each
// edge than a circle of the same radius would.
TEST(ShapeMesh, CornersBlendIntoTheEdges)
{
    const QList<QPointF> outline = ShapeMesh::cleaned(cardOutline(QRectF(0, 0, 200, 100), 20));
    bool curvesEarly = false;
    for (const QPointF &p : outline) {
        // On the top edge, left of where a circular corner of radius 20 would begin, yet off it.
        if (p.x() > 20 && p.x() < 25.6 && p.y() > 0.001 && p.y() < 1)
            curvesEarly = true;
    }
    EXPECT_TRUE(curvesEarly);
}

// Nothing to draw gives no triangles, never a stray one.
TEST(ShapeMesh, EmptyAndDamagedOutlinesGiveNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(ShapeMesh::fill({}).isEmpty());
    EXPECT_TRUE(ShapeMesh::fill({{0, 0}, {0, 0}, {0, 0}}).isEmpty());
    EXPECT_TRUE(ShapeMesh::fill({{0, 0}, {nan, 1}, {2, 2}}).isEmpty());
    EXPECT_TRUE(ShapeMesh::stroke(cardOutline(QRectF(0, 0, 10, 10), 2), 0).isEmpty());
    // A list running the other way is the same shape.
    QList<QPointF> backwards = ShapeMesh::cleaned(cardOutline(QRectF(0, 0, 50, 30), 6));
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_NEAR(paintedArea(ShapeMesh::fill(backwards)), polygonArea(backwards), polygonArea(backwards) * 0.005);
}

// An outline stroked inside its edge (a tile's or a field's hairline) paints a band of its width
// that reaches no further out than the soft half pixel on the outline.
TEST(ShapeMesh, InsideStrokeStaysWithinTheShape)
{
    for (const double width : {1.0, 2.0}) {
        SCOPED_TRACE(width);
        const QRectF box(0, 0, 120, 44);
        const QList<QPointF> outline = ShapeMesh::cleaned(cardOutline(box, 16));
        const QList<ShapeMesh::Vertex> inside = ShapeMesh::stroke(outline, width, -width / 2);
        EXPECT_NEAR(paintedArea(inside), width * perimeter(outline), width * perimeter(outline) * 0.04);
        for (const ShapeMesh::Vertex &v : inside) {
            const double out = ContinuousCorner::rectDistance({v.x, v.y}, box.size(), 16);
            EXPECT_LE(out, 0.5 + 1e-3) << v.x << "," << v.y;
            if (out > 0.01) {
                EXPECT_EQ(v.coverage, 0) << "only the soft rim lies outside";
            }
        }
    }
}
