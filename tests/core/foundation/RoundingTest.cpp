/*
 * Pins how doubles become whole numbers, both as plain integers and as percentages of a share, at
 * the half-way points where rounding rules differ and at values an integer cannot hold.
 */
#include "foundation/Rounding.h"

#include <gtest/gtest.h>

#include <limits>

TEST(Rounding, HalvesGoAwayFromZeroInBothDirections)
{
    const struct
    {
        double in;
        std::int64_t out;
    } cases[] = {
        {12.5, 13}, {-12.5, -13}, {0.5, 1},  {-0.5, -1}, {12.49, 12}, {-12.49, -12},
        {62.5, 63}, {0.0, 0},     {-0.0, 0}, {2.5, 3},   {-2.5, -3},  {99.99999, 100},
    };
    for (const auto &c : cases)
        EXPECT_EQ(roundHalfAwayFromZero(c.in), c.out) << c.in;
}

TEST(Rounding, OutOfRangeValuesSaturateAndNaNIsZero)
{
    EXPECT_EQ(roundHalfAwayFromZero(1e300), INT64_MAX);
    EXPECT_EQ(roundHalfAwayFromZero(-1e300), INT64_MIN);
    EXPECT_EQ(roundHalfAwayFromZero(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(roundHalfAwayFromZero(std::numeric_limits<double>::infinity()), INT64_MAX);
}

TEST(Rounding, SharesBecomeWholePercentages)
{
    EXPECT_EQ(percentOf(0.125), 13);
    EXPECT_EQ(percentOf(0.625), 63);
    EXPECT_EQ(percentOf(0.4), 40);
    EXPECT_EQ(percentOf(0.0), 0);
    EXPECT_EQ(percentOf(1.0), 100);
    // The subtraction comes before the rounding: 0.625 - 0.5 is exactly 0.125 in binary, so 12.5
    // becomes 13, and swapped operands give -13.
    EXPECT_EQ(percentOf(0.625 - 0.5), 13);
    EXPECT_EQ(percentOf(0.5 - 0.625), -13);
    EXPECT_EQ(percentOf(0.501 - 0.5), 0);
}
