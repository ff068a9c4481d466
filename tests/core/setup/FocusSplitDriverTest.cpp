#include "setup/FocusSplitDriver.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace FocusSplit;

TEST(FocusSplitTest, PositionsAlongTheScroll)
{
    const double cw = 1000, full = 800, top = 100;
    const double column = columnWidth(cw); // 488
    const double hero = heroHeight(full, top); // 600
    EXPECT_DOUBLE_EQ(column, 488);
    EXPECT_DOUBLE_EQ(hero, 600);

    struct Case
    {
        double s;
        double colX;
        double colY;
        double heroX;
        double heroY;
    };
    const double drop = heroDrop(full, top); // (700 - 600) / 2
    const Case cases[] = {
        {0, 0, top + 24 + hero, 50 + (cw - column) * 0.5, top},
        {216, (cw - column) * 0.5, top + 24 + hero, 50, top},
        {480, (cw - column) * 0.5, top + 8, 50, top + drop},
        {600, (cw - column) * 0.5, top + 8 - 120, 50, top + drop},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.s);
        const QPointF col = columnOffset(cw, full, top, c.s, c.s);
        EXPECT_NEAR(col.x(), c.colX, 1e-9);
        // On screen the column sits at its offset less the scroll.
        EXPECT_NEAR(col.y() - c.s, c.colY, 1e-9);
        const QPointF h = heroOffset(cw, 50, full, top, c.s);
        EXPECT_NEAR(h.x(), c.heroX, 1e-9);
        EXPECT_NEAR(h.y(), c.heroY, 1e-9);
    }
    // Beyond 480 the column moves up with the scroll.
    EXPECT_NEAR(columnOffset(cw, full, top, 600, 600).y() - 600, top + 8 - 120, 1e-9);
    // Overscroll above the top moves it down by the overscroll.
    EXPECT_NEAR(columnOffset(cw, full, top, -30, -30).y() + 30, top + 24 + hero + 30, 1e-9);
}

// In the page: at rest the column stands centred under the hero, after the slide it is flush
// with the content area's right edge while the hero is flush with its left edge.
TEST(FocusSplitTest, ColumnPositionInThePage)
{
    const double cw = 1000, side = 50, full = 800, top = 100;
    const double column = columnWidth(cw);
    const QPointF rest = columnPosition(cw, side, full, top, 0, 0);
    EXPECT_NEAR(rest.x(), side + (cw - column) * 0.5, 1e-9);
    EXPECT_NEAR(rest.x(), heroOffset(cw, side, full, top, 0).x(), 1e-9);
    EXPECT_NEAR(rest.y(), top + 24 + heroHeight(full, top), 1e-9);
    const QPointF slid = columnPosition(cw, side, full, top, 216, 216);
    EXPECT_NEAR(slid.x() + column, side + cw, 1e-9);
    EXPECT_NEAR(heroOffset(cw, side, full, top, 216).x(), side, 1e-9);
    // A raw offset ahead of the smoothed one moves the column with the content meanwhile.
    EXPECT_NEAR(columnPosition(cw, side, full, top, 300, 0).y() - 300, rest.y(), 1e-9);
}

TEST(FocusSplitTest, HeroHeightStaysWithin200And600)
{
    for (const auto &[full, height, drop] : {std::tuple{300.0, 200.0, 0.0}, {500.0, 360.0, 20.0}, {1000.0, 600.0, 150.0}}) {
        EXPECT_DOUBLE_EQ(heroHeight(full, 100), height) << full;
        EXPECT_DOUBLE_EQ(heroDrop(full, 100), drop) << full;
    }
    EXPECT_DOUBLE_EQ(columnWidth(20), 0);
}

TEST(FocusSplitTest, PointerOnTheHeroIncludesItsEdges)
{
    EXPECT_TRUE(pointerOnHero({488, 600}, 1000, 800, 100));
    EXPECT_TRUE(pointerOnHero({0, 0}, 1000, 800, 100));
    EXPECT_FALSE(pointerOnHero({488.5, 10}, 1000, 800, 100));
    EXPECT_FALSE(pointerOnHero({-0.5, 10}, 1000, 800, 100));
    EXPECT_TRUE(pointerOnHero({0, 10}, 20, 800, 100));
    EXPECT_FALSE(pointerOnHero({1, 10}, 20, 800, 100));
}

class DriverTest : public ::testing::Test
{
protected:
    qint64 now = 1000;
    FocusSplitDriver driver{[this] { return now; }};
};

TEST_F(DriverTest, ReduceMotionCopiesTheOffset)
{
    driver.update(300, true);
    EXPECT_EQ(driver.smoothOffset(), 300);
    EXPECT_FALSE(driver.isSmoothing());
}

TEST_F(DriverTest, SmallGapsStartNothing)
{
    driver.update(0.25, false);
    EXPECT_FALSE(driver.isSmoothing());
    driver.update(0.26, false);
    EXPECT_TRUE(driver.isSmoothing());
}

TEST_F(DriverTest, FiltersTowardsTheRawOffsetAndSettles)
{
    QSignalSpy running(&driver, &FocusSplitDriver::isSmoothingChanged);
    driver.update(1000, false);
    now += 250;
    driver.tick();
    EXPECT_NEAR(driver.smoothOffset(), 1000 * (1 - std::exp(-1.0)), 1e-6);
    driver.update(500, false); // a running filter chases the new offset
    int steps = 0;
    while (driver.isSmoothing() && steps++ < 1000) {
        now += 16;
        driver.tick();
    }
    EXPECT_EQ(driver.smoothOffset(), 500);
    EXPECT_EQ(running.count(), 2);
}

TEST_F(DriverTest, AClockSetBackNeverOvershoots)
{
    driver.update(400, false);
    now -= 60000; // the clock jumps back
    driver.tick();
    EXPECT_EQ(driver.smoothOffset(), 0);
    for (int i = 0; i < 500 && driver.isSmoothing(); ++i) {
        now += 16;
        driver.tick();
        EXPECT_GE(driver.smoothOffset(), 0);
        EXPECT_LE(driver.smoothOffset(), 400);
    }
    EXPECT_EQ(driver.smoothOffset(), 400);
}

TEST(FocusSplitTest, EaseIsTheCubicInOut)
{
    EXPECT_DOUBLE_EQ(ease(0), 0);
    EXPECT_DOUBLE_EQ(ease(0.25), 4 * 0.25 * 0.25 * 0.25);
    EXPECT_DOUBLE_EQ(ease(0.5), 0.5);
    EXPECT_DOUBLE_EQ(ease(1), 1);
    EXPECT_DOUBLE_EQ(slide(216), 1);
    EXPECT_DOUBLE_EQ(lift(216), 0);
    EXPECT_DOUBLE_EQ(slide(-50), 0);
}

} // namespace
