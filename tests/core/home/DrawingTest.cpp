#include "HomeFixture.h"

#include "home/GhostFibers.h"
#include "home/ReceiptIntroModel.h"
#include "home/StageSpring.h"

#include <cmath>

TEST(GhostFibers, BasesWeightsAndPhasesForEachLayerCount)
{
    EXPECT_TRUE(GhostFibers::fibers(0, 800, 600, 0).isEmpty());
    struct Case
    {
        int layers;
        QList<double> bases;
        QList<double> weights;
    };
    const Case cases[] = {
        {1, {0.15}, {0.5}},
        {2, {0.15, 0.80}, {0.5, 1.0}},
        {5, {0.15, 0.3125, 0.475, 0.6375, 0.80}, {0.5, 0.625, 0.75, 0.875, 1.0}},
    };
    for (const Case &c : cases) {
        const auto fibers = GhostFibers::fibers(c.layers, 1000, 100, 0);
        ASSERT_EQ(fibers.size(), c.layers);
        for (int i = 0; i < c.layers; ++i) {
            EXPECT_NEAR(fibers[i].base, c.bases[i] * 100, 1e-9) << c.layers << " " << i;
            EXPECT_NEAR(fibers[i].weight, c.weights[i], 1e-12) << c.layers << " " << i;
            EXPECT_NEAR(fibers[i].phase, 1.7 * i, 1e-12);
        }
    }
}

TEST(GhostFibers, PathsSampleEveryTenPointsUpToTheWidth)
{
    const auto wide = GhostFibers::fibers(1, 1005, 100, 0);
    EXPECT_EQ(wide[0].points.size(), 101);
    EXPECT_EQ(wide[0].points.last().x(), 1000);
    EXPECT_EQ(GhostFibers::fibers(1, 1000, 100, 0)[0].points.last().x(), 1000);
    EXPECT_EQ(GhostFibers::fibers(1, 9, 100, 0)[0].points.size(), 1) << "narrower than 10: no segment";
    EXPECT_TRUE(GhostFibers::fibers(1, -5, 100, 0)[0].points.isEmpty());
    // The two waves at x = 0, t = 0, phase 0 are both at zero: the fibre starts on its base.
    EXPECT_NEAR(wide[0].points[0].y(), 15, 1e-9);
    // The waves drift with time.
    EXPECT_NE(GhostFibers::fibers(1, 1000, 100, 10)[0].points[0].y(), wide[0].points[0].y());
}

// Frames come as often as the fibres' movement shows: no point moves more than two points
// between frames, at most 20 and at least 10 frames a second.
TEST(GhostFibers, FramesComeAsOftenAsTheMovementShows)
{
    struct Case
    {
        double height;
        double seconds;
    };
    const Case cases[] = {
        {0, 0.1},
        {-20, 0.1},
        {300, 0.1},
        {740, 0.1},
        {1000, 0.1}, // slow enough for ten a second
        {1500, 2 / (1500 * 0.018)}, // taller: sooner, to keep the step
        {3000, 0.05},
        {10000, 0.05}, // never more than twenty a second
    };
    for (const Case &c : cases)
        EXPECT_NEAR(GhostFibers::frameSeconds(c.height), c.seconds, 1e-9) << c.height;

    // Against the curves themselves: the largest move of any point between two frames.
    for (const double h : {300.0, 740.0, 1000.0, 1500.0, 3000.0}) {
        const double dt = GhostFibers::frameSeconds(h);
        double largest = 0;
        for (double t = 8000; t < 8060; t += 0.37) {
            const auto a = GhostFibers::fibers(5, 1600, h, t), b = GhostFibers::fibers(5, 1600, h, t + dt);
            for (int i = 0; i < a.size(); ++i)
                for (int k = 0; k < a[i].points.size(); ++k)
                    largest = std::max(largest, std::abs(a[i].points[k].y() - b[i].points[k].y()));
        }
        // Past twenty frames a second the step grows with the height rather than the rate.
        EXPECT_LE(largest, std::max(GhostFibers::kLargestStepPoints, GhostFibers::fastestSpeed(h) * dt) + 1e-9) << h;
        EXPECT_GT(largest, 0.5 * std::min(GhostFibers::kLargestStepPoints, GhostFibers::fastestSpeed(h) * dt)) << h;
    }
}

class ReceiptIntroTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        intro.onFinished = [this] { ++finishes; };
        QObject::connect(&intro, &ReceiptIntroModel::changeRequested, &intro, [this](const QString &p, const QVariant &v) {
            if (p == QLatin1String("feed"))
                feeds.append(v.toDouble());
        });
    }
    ManualWebScheduler scheduler;
    ReceiptIntroModel intro{&scheduler};
    int finishes = 0;
    QList<double> feeds;
};

TEST_F(ReceiptIntroTest, PrintsTheTenFeedStepsAndEndsAfterAboutSixAndAHalfSeconds)
{
    intro.play();
    EXPECT_TRUE(intro.panned());
    EXPECT_EQ(intro.status(), "Printing your receipt");
    scheduler.advance(1.24);
    EXPECT_TRUE(feeds.isEmpty());
    scheduler.advance(1.75);
    EXPECT_EQ(feeds, ReceiptIntroModel::feedSteps());
    EXPECT_DOUBLE_EQ(feeds.first(), 0.09);
    EXPECT_TRUE(intro.isPrinting());
    scheduler.advance(0.02);
    EXPECT_FALSE(intro.isPrinting());
    EXPECT_TRUE(intro.fallLayerReady());
    EXPECT_FALSE(intro.falling());
    EXPECT_EQ(intro.status(), "All set. It's on us.");
    scheduler.advance(0.8);
    EXPECT_TRUE(intro.falling());
    EXPECT_TRUE(intro.printerGone());
    scheduler.advance(6.64 - 3.81);
    EXPECT_EQ(finishes, 0);
    scheduler.advance(0.02);
    EXPECT_EQ(finishes, 1);
    scheduler.advance(30);
    EXPECT_EQ(finishes, 1);
}

TEST_F(ReceiptIntroTest, UnderReduceMotionItShowsTheWholeReceiptAndEndsAfterAboutTwoSeconds)
{
    intro.setReduceMotion(true);
    intro.play();
    EXPECT_DOUBLE_EQ(intro.feed(), 1);
    EXPECT_FALSE(intro.isPrinting());
    EXPECT_EQ(intro.status(), "All set. It's on us.");
    scheduler.advance(2.07);
    EXPECT_EQ(finishes, 0);
    scheduler.advance(0.02);
    EXPECT_EQ(finishes, 1);
}

TEST_F(ReceiptIntroTest, ASkipEndsOnceAndTheTimelineNeverAgain)
{
    intro.play();
    scheduler.advance(0.5);
    intro.skip();
    EXPECT_EQ(finishes, 1);
    scheduler.advance(10);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(ReceiptIntroTest, HidingCancelsWithoutEndingAndShowingAgainStartsOver)
{
    intro.play();
    scheduler.advance(2);
    intro.cancel();
    scheduler.advance(10);
    EXPECT_EQ(finishes, 0);
    feeds.clear();
    intro.play();
    scheduler.advance(7);
    EXPECT_EQ(feeds.size(), 10);
    EXPECT_EQ(finishes, 1);
}

TEST(ReceiptPaper, TornEdgeTeeth)
{
    const QRectF paper(0, 0, 250, 330);
    const auto one = ReceiptPaper::tornEdge(paper, 1, 5);
    EXPECT_EQ(one, (QList<QPointF>{{0, 0}, {250, 0}, {250, 325}, {125, 330}, {0, 325}}));
    const auto many = ReceiptPaper::tornEdge(paper, 24, 5);
    ASSERT_EQ(many.size(), 3 + 48);
    EXPECT_EQ(many.last(), QPointF(0, 325));
    int tips = 0;
    for (const QPointF &p : many)
        tips += p.y() == 330 ? 1 : 0;
    EXPECT_EQ(tips, 24);
    EXPECT_NEAR(many[3].x(), 250 - 250.0 / 48, 1e-9);
}

TEST(ReceiptPaper, TheFallStartsOnTheReceiptAndEndsBelowTheWindow)
{
    EXPECT_NEAR(ReceiptPaper::fallCurve(0), 0, 1e-12);
    EXPECT_NEAR(ReceiptPaper::fallCurve(1), 1, 1e-9);
    EXPECT_NEAR(ReceiptPaper::fallCurve(0.5), 0.37, 0.01);
    const QSizeF window(1140, 740);
    const QRectF start(445, 150, 250, 330);
    const auto begin = ReceiptPaper::fall(0, window, start);
    // The paper lies 40 points into the drawing area, so the area's top is 40 above the paper.
    EXPECT_NEAR(begin.offset.x(), start.center().x() - window.width() / 2, 1e-9);
    EXPECT_NEAR(begin.offset.y() + 40, start.top(), 1e-9);
    EXPECT_NEAR(begin.rotationDegrees, 0, 1e-9);
    EXPECT_NEAR(begin.shadowOpacity, 0, 1e-12);
    for (double h : {400.0, 740.0, 2000.0}) {
        const auto end = ReceiptPaper::fall(1, QSizeF(1140, h), start);
        EXPECT_NEAR(end.offset.y(), h + 40, 1e-6) << h;
    }
    // With no frame reported the paper falls from the middle.
    const auto middle = ReceiptPaper::fall(0, window, QRectF());
    EXPECT_NEAR(middle.offset.x(), 0, 1e-12);
    EXPECT_NEAR(middle.offset.y() + 40, 740 / 2 - 165, 1e-9);
}

TEST(ReceiptPaper, SlicesAreFlatBeforeTheCurlAndShadedAfter)
{
    const auto flat = ReceiptPaper::slices(0, 0);
    ASSERT_EQ(flat.size(), 40);
    for (const auto &s : flat) {
        EXPECT_EQ(s.image, QRectF(0, 40, 250, 330));
        EXPECT_EQ(s.shade, 0);
    }
    EXPECT_NEAR(flat[39].clip.right(), 250 + 0.6, 1e-9);
    const auto curled = ReceiptPaper::slices(1, 1);
    EXPECT_GT(curled[20].shade, 0) << "the middle darkens";
    EXPECT_LT(curled[0].shade, 0) << "the edges lighten";
    EXPECT_LT(curled[0].image.top(), curled[20].image.top()) << "the edges lift";
}

// The shadow under the falling paper: none at rest (the switch from the printed receipt is
// invisible), softest and lowest once the paper has tipped away, and never reaching back into the
// window at the end of the fall.
TEST(ReceiptPaper, TheFallingShadowGrowsInAndLeavesWithThePaper)
{
    struct Case
    {
        double p;
        double opacity;
        double radius;
        double dy;
    };
    const Case cases[] = {
        {0, 0, 14, 10},
        {0.125, 0.3 * 0.5 * (1 - 0.5 * 0.125 / 0.6), 14 + 10 * 0.125 / 0.6, 10 + 16 * 0.125 / 0.6},
        {0.6, 0.15, 24, 26},
        {1, 0.15, 24, 26},
    };
    for (const Case &c : cases) {
        const auto g = ReceiptPaper::fallShadow(c.p);
        EXPECT_NEAR(g.opacity, c.opacity, 1e-12) << c.p;
        EXPECT_NEAR(g.radius, c.radius, 1e-12) << c.p;
        EXPECT_NEAR(g.dy, c.dy, 1e-12) << c.p;
        const auto f = ReceiptPaper::fall(c.p, QSizeF(1140, 740), QRectF());
        EXPECT_EQ(f.shadowOpacity, g.opacity);
    }
    // At the end, the topmost point the paper's shadow can reach, tilt included, is below the
    // window whatever its height.
    const auto tipped = ReceiptPaper::slices(1, 1);
    double paperTop = 410;
    for (const auto &s : tipped)
        paperTop = std::min(paperTop, s.image.top());
    const auto shadow = ReceiptPaper::fallShadow(1);
    for (double h : {300.0, 740.0, 2000.0}) {
        const auto f = ReceiptPaper::fall(1, QSizeF(1140, h), QRectF(445, 150, 250, 330));
        // A tilt of θ lifts a point of the 250 x 410 area by at most half its diagonal times sin θ.
        const double lift = std::hypot(125.0, 205.0) * std::sin(std::abs(f.rotationDegrees) * M_PI / 180);
        EXPECT_GT(f.offset.y() + paperTop + shadow.dy - ReceiptPaper::glowReach(shadow) - lift, h) << h;
    }
}

TEST(StageSpring, SetsOffFromRestOvershootsALittleAndSettles)
{
    EXPECT_EQ(StageSpring::position(0), 0);
    EXPECT_EQ(StageSpring::position(-1), 0);
    // Quick at first: more than half way after a tenth of a second.
    EXPECT_NEAR(StageSpring::position(0.1), 0.519, 0.005);
    double peak = 0;
    for (double t = 0.005; t < 1.5; t += 0.005)
        peak = std::max(peak, StageSpring::position(t));
    // Damping 0.82 overshoots by about 1 %, once.
    EXPECT_GT(peak, 1.005);
    EXPECT_LT(peak, 1.02);
    const double settle = StageSpring::settleTime();
    EXPECT_GT(settle, 0.4);
    EXPECT_LT(settle, 0.7);
    for (double t = settle; t < settle + 1; t += 0.01)
        EXPECT_NEAR(StageSpring::position(t), 1, 0.001) << t;
}

TEST(StageSpring, AMoveStartsWhereTheLastOneStands)
{
    const double settle = StageSpring::settleTime();
    EXPECT_EQ(StageSpring::travelAt(0, 1, 0), 0);
    EXPECT_EQ(StageSpring::travelAt(0, 1, settle), 1);
    EXPECT_EQ(StageSpring::travelAt(1, 0, settle + 5), 0);
    // Closing a card half way into its entrance goes back from there.
    const double midway = StageSpring::travelAt(0, 1, 0.05);
    EXPECT_NEAR(StageSpring::travelAt(midway, 0, 0), midway, 1e-12);
    EXPECT_LT(StageSpring::travelAt(midway, 0, 0.1), midway);
}

TEST(StageSpring, TheCardGrowsFromPointNineFourAsItFadesIn)
{
    struct Case
    {
        double travel;
        double scale;
        double card;
        double stage;
    };
    const Case cases[] = {
        {0, 0.94, 0, 1},    {0.5, 0.97, 0.5, 0.5},
        {1, 1, 1, 0},       {1.01, 1, 1, 0}, // the overshoot neither grows the card past its size nor shows the orb
        {-0.2, 0.94, 0, 1},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(StageSpring::cardScale(c.travel), c.scale, 1e-12) << c.travel;
        EXPECT_NEAR(StageSpring::cardOpacity(c.travel), c.card, 1e-12) << c.travel;
        EXPECT_NEAR(StageSpring::stageOpacity(c.travel), c.stage, 1e-12) << c.travel;
    }
}
