/*
 * Checks how children are laid out from left to right and wrapped into rows, by the total size and
 * by the position of each child. Each case gives sizes and a width, with gaps of 8 both ways.
 */
#include "setup/WrapRows.h"

#include <gtest/gtest.h>

namespace {

TEST(WrapRowsTest, SizeTable)
{
    const QList<QSizeF> three(3, QSizeF(64, 44));
    struct Case
    {
        const char *label;
        QList<QSizeF> sizes;
        double width;
        QSizeF size;
    };
    // Three children of 64 by 44 in a width of 200: two fit, 64 + 8 + 64 = 136, and a third would
    // need 208. Two rows make 44 + 8 + 44 = 96.
    const Case cases[] = {
        {"no children", {}, 200, {0, 0}},
        {"one child", {{64, 44}}, 10, {64, 44}},
        {"two then one", three, 200, {136, 96}},
        {"exactly one row", three, 208, {208, 44}},
        {"unbounded", three, WrapRows::unbounded, {208, 44}},
        {"width 0", three, 0, {64, 44 * 3 + 16}},
        {"tallest sets the row", {{64, 20}, {64, 44}, {64, 30}}, WrapRows::unbounded, {208, 44}},
        {"over-wide child", {{300, 44}, {64, 44}}, 200, {300, 96}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(WrapRows::size(c.sizes, 8, 8, c.width), c.size);
    }
}

TEST(WrapRowsTest, Placement)
{
    const QList<QSizeF> three(3, QSizeF(64, 44));
    EXPECT_EQ(WrapRows::positions(three, 8, 8, 200), (QList<QPointF>{{0, 0}, {72, 0}, {0, 52}}));
    EXPECT_EQ(WrapRows::positions(three, 8, 8, 208), (QList<QPointF>{{0, 0}, {72, 0}, {144, 0}}));
    // Short children sit at the top of their row; an over-wide one has a row of its own.
    EXPECT_EQ(WrapRows::positions({{64, 20}, {64, 44}}, 8, 8, 500), (QList<QPointF>{{0, 0}, {72, 0}}));
    EXPECT_EQ(WrapRows::positions({{64, 44}, {300, 44}, {64, 44}}, 8, 8, 200), (QList<QPointF>{{0, 0}, {0, 52}, {0, 104}}));
    // No children still make one row, so callers get a list that is not empty.
    EXPECT_EQ(WrapRows::rows({}, 8, 100).size(), 1);
}

} // namespace
