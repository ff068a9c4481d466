#include "guards/CheckInGeometry.h"

#include <gtest/gtest.h>

using namespace CheckInGeometry;

TEST(CheckInGeometryTest, PromptHangsFromTheTopCentre)
{
    const QRectF screen(0, 0, 1600, 1000);
    const Notch notch = notchFor(screen, QRectF(0, 32, 1600, 968));
    EXPECT_DOUBLE_EQ(notch.width, 180);
    EXPECT_DOUBLE_EQ(notch.height, 32);
    EXPECT_DOUBLE_EQ(notchFor(screen, screen).height, 24); // no top panel
    const QSizeF size = promptSize(notch);
    EXPECT_EQ(size, QSizeF(496, 32 + 168 + 36));
    EXPECT_EQ(anchoredFrame(size, screen), QRectF(552, 0, 496, 236));
    // A second screen to the right, with an odd width: x rounds half away from zero.
    EXPECT_EQ(anchoredFrame(QSizeF(495, 100), QRectF(1600, 0, 1920, 1080)).x(), std::round(1600 + 960 - 247.5));
    EXPECT_EQ(auroraFrame(QRectF(1600, 0, 1920, 1080)), QRectF(1600, 0, 1920, 380));
}

// The window keeps room round the panel for the open card's shadow (blurred 22 points, 12 down):
// its reach past the card's sides, which stand 14 points in, and below the card's foot.
TEST(CheckInGeometryTest, TheWindowHoldsTheCardsShadow)
{
    EXPECT_DOUBLE_EQ(blurReach(kShadowRadius), 33);
    EXPECT_EQ(shadowRoom(), QMarginsF(19, 0, 19, 45));
    const QRectF screen(0, 0, 1600, 1000);
    const Notch notch = notchFor(screen, QRectF(0, 32, 1600, 968));
    const QRectF panel = anchoredFrame(promptSize(notch), screen);
    const QRectF window = promptWindowFrame(notch, screen);
    EXPECT_EQ(window, QRectF(533, 0, 534, 281));
    // Still hung from the top centre, with the panel inside.
    EXPECT_DOUBLE_EQ(window.center().x(), panel.center().x());
    EXPECT_TRUE(window.contains(panel));
    EXPECT_DOUBLE_EQ(window.top(), screen.top());
}

TEST(CheckInGeometryTest, NotchOutline)
{
    EXPECT_EQ(notchPath(QRectF(0, 0, 100, 50), 6, 10),
              "M 0 0 Q 6 0 6 6 L 6 40 Q 6 50 16 50 L 84 50 Q 94 50 94 40 L 94 6 Q 94 0 100 0 Z");
}

TEST(CheckInGeometryTest, GlowsLeanSwayAndRest)
{
    ASSERT_EQ(glows().size(), 7);
    const auto still = glowEllipses(123.0, 1000, 380, 0.0, true);
    for (int i = 0; i < 7; ++i) {
        EXPECT_DOUBLE_EQ(still[i].center().x(), glows()[i].x * 1000) << i;
        EXPECT_DOUBLE_EQ(still[i].width(), 300);
        EXPECT_DOUBLE_EQ(still[i].height(), 0.92 * 380);
    }
    // At t = 0 the sway is sin(phase); the lean pulls 7 % of the way to the pointer.
    const auto left = glowEllipses(0, 1000, 380, 0.0, false);
    const Glow &g = glows()[3];
    EXPECT_NEAR(left[3].center().x(), (g.x - g.x * 0.07) * 1000 + std::sin(g.phase) * 35, 1e-9);
    EXPECT_NEAR(left[3].top(), std::cos(g.phase) * 14 + 0.04 * 380 - 0.46 * 380, 1e-9);

    EXPECT_DOUBLE_EQ(pointerFraction(-50, QRectF(0, 0, 1000, 800)), 0.0);
    EXPECT_DOUBLE_EQ(pointerFraction(1500, QRectF(0, 0, 1000, 800)), 1.0);
    EXPECT_DOUBLE_EQ(pointerFraction(10, QRectF()), 0.5);
}

TEST(CheckInGeometryTest, TimeLeft)
{
    EXPECT_EQ(timeLeft(305), "5:05 left");
    EXPECT_EQ(timeLeft(5400), "90:00 left");
}

TEST(CheckInGeometryTest, ArrowStepsStayWithinTheSlider)
{
    struct Case
    {
        double from;
        int direction;
        double to;
    };
    const Case cases[] = {{0, -1, 0}, {100, 1, 100}, {50, 1, 55}, {50, -1, 45}, {2, -1, 0}, {97, 1, 100}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(stepProgress(c.from, c.direction), c.to) << c.from << " " << c.direction;
    EXPECT_EQ(percentText(0), "0%");
    EXPECT_EQ(percentText(57.9), "57%"); // the whole percentage, as the answer is handed on
    EXPECT_EQ(percentText(100), "100%");
}
