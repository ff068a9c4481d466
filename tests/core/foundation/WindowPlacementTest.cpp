/*
 * Checks the frame and the minimum size that WindowPlacement::over returns for a window of one
 * wanted size, as the opener and the screen's available area vary. The expected frames keep 32
 * pixels clear of the area's edges, and sums left unfolded in the table show where a number comes
 * from.
 */
#include "foundation/WindowPlacement.h"

#include <gtest/gtest.h>

// A window that opens over another stands over it and inside the screen's available area, made
// smaller only when the area is smaller than it.
TEST(WindowPlacement, OverItsOpenerAndInsideTheScreen)
{
    const QSize wanted(860, 780);
    const QSize minimum(760, 620);
    // Centring gives x = 230 + 570 - 430 = 370 and y = 130 + 370 - 390 = 110 in the first row. In
    // the second, y would be 380 and the foot 1160, past 968, so y becomes 188. A 600-high area
    // leaves 536, below the minimum of 620, so both heights become 536.
    const struct
    {
        const char *what;
        QRect opener;
        QRect available;
        QRect frame;
        QSize minimum;
    } cases[] = {
        {"centred over an opener in the middle", QRect(230, 130, 1140, 740), QRect(0, 0, 1600, 1000), QRect(370, 110, 860, 780),
         minimum},
        {"an opener low on a 1000-high screen: lifted to the margin", QRect(230, 400, 1140, 740), QRect(0, 0, 1600, 1000),
         QRect(370, 1000 - 32 - 780, 860, 780), minimum},
        {"an opener past the right edge: moved in", QRect(1200, 100, 1140, 740), QRect(0, 0, 1600, 1000),
         QRect(1600 - 32 - 860, 100 + 370 - 390, 860, 780), minimum},
        {"a panel above the area and a second screen to the right", QRect(1700, 0, 1140, 740), QRect(1600, 40, 1920, 1040),
         QRect(1700 + 570 - 430, 40 + 32, 860, 780), minimum},
        {"a screen lower than the window: as tall as the area less the margins", QRect(0, 0, 1140, 700), QRect(0, 0, 1280, 720),
         QRect(140, 32, 860, 720 - 64), minimum},
        {"a screen lower than the minimum: the minimum gives way too", QRect(0, 0, 1000, 560), QRect(0, 0, 1024, 600),
         QRect(70, 32, 860, 600 - 64), QSize(760, 600 - 64)},
        {"no opener: the area's middle", QRect(), QRect(0, 0, 1600, 1000), QRect(370, 110, 860, 780), minimum},
    };
    for (const auto &c : cases) {
        const WindowPlacement::Placement p = WindowPlacement::over(c.opener, wanted, minimum, c.available);
        EXPECT_EQ(p.frame, c.frame) << c.what;
        EXPECT_EQ(p.minimum, c.minimum) << c.what;
        EXPECT_TRUE(c.available.contains(p.frame)) << c.what;
    }
}
