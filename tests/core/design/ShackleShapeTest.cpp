#include "design/PathGeometry.h"

#include <gtest/gtest.h>

TEST(ShackleShapeTest, RunsUpOverTheTopAndDown)
{
    const PathElements p = PathGeometry::shackle(QRectF(0, 0, 20, 30));
    ASSERT_EQ(p.size(), 5);
    const QList<QPointF> points{{0, 30}, {0, 10}, {10, 0}, {20, 10}, {20, 30}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(p[i].point, points[i]) << i;
    EXPECT_NE(p.last().type, PathElement::Close);
    // The arc stays on its circle: its midpoint sits at the radius from the centre.
    const auto lines = PathGeometry::flatten(p, 64);
    ASSERT_EQ(lines.size(), 1);
    for (const QPointF &q : lines[0]) {
        if (q.y() < 10) {
            EXPECT_NEAR(std::hypot(q.x() - 10, q.y() - 10), 10, 0.05);
        }
    }

    // Less tall than half its width: the arc's ends lie below the bottom edge.
    const PathElements flat = PathGeometry::shackle(QRectF(0, 0, 20, 5));
    EXPECT_EQ(flat[1].point, QPointF(0, 10));
    EXPECT_EQ(flat[4].point, QPointF(20, 5));
}
