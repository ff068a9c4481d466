/*
 * Checks the padlock logo's geometry, the trimming of lines by length, and the loader that runs a
 * segment along the outline. The geometry tests pin down points and bounds that the drawing
 * depends on. The loader is tested in two halves: pure functions that turn a clock time into a
 * segment, and a state that moves from looping through closing the outline and fading in the fill
 * to done. Its delays are collected by a harness and run by hand, so no test waits for real time.
 */
#include "design/LogoTraceLoaderState.h"
#include "design/PathGeometry.h"
#include "design/SarvelLogo.h"

#include <QLineF>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Compares straight-line distance, so eps limits the two axes together.
bool near(QPointF a, QPointF b, double eps = 1e-9)
{
    return QLineF(a, b).length() < eps;
}
} // namespace

TEST(SarvelLogoTest, TracePathStartEndAndArcs)
{
    const PathElements &p = SarvelLogo::tracePath();
    const QPointF start(33, 43.35088935932648);
    ASSERT_EQ(p.first().type, PathElement::MoveTo);
    EXPECT_TRUE(near(p.first().point, start));
    // 5 leading elements, 4 arcs of 14 chords, 3 lines between them, the close.
    ASSERT_EQ(p.size(), 5 + 4 * 14 + 3 + 1);
    EXPECT_EQ(p.last().type, PathElement::Close);
    // The last chord of the last arc ends on the start, so closing adds nothing visible.
    EXPECT_TRUE(near(p[p.size() - 2].point, start, 1e-9));
    // The first arc ends exactly at (77, 56); no arc repeats its own starting point.
    EXPECT_TRUE(near(p[4 + 14].point, QPointF(77, 56)));
    // Element 4 is where the first arc begins and 5 is the end of its first chord; equal points
    // would mean the arc had added its start again.
    EXPECT_FALSE(near(p[5].point, p[4].point, 1e-6));
    // Stops before the last element, which is the close and adds no point to compare.
    for (qsizetype i = 1; i < p.size() - 1; ++i)
        EXPECT_FALSE(near(p[i].point, p[i - 1].point, 1e-9)) << "zero-length step at " << i;
    // Every arc point lies on its radius-13 corner circle.
    for (int i = 5; i < 5 + 14; ++i)
        EXPECT_NEAR(QLineF(QPointF(64, 56), p[i].point).length(), 13, 1e-9);
}

TEST(SarvelLogoTest, OutlineSpansTheBody)
{
    const auto lines = SarvelLogo::traceLines();
    ASSERT_EQ(lines.size(), 1);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (QPointF q : lines.first()) {
        minX = std::min(minX, q.x());
        maxX = std::max(maxX, q.x());
        minY = std::min(minY, q.y());
        maxY = std::max(maxY, q.y());
    }
    EXPECT_NEAR(minX, 23, 1e-6);
    // Follows from the corner circle: centre x 64 plus radius 13.
    EXPECT_NEAR(maxX, 77, 1e-6);
    EXPECT_NEAR(minY, 15, 1e-6);
    EXPECT_NEAR(maxY, 85, 1e-6);
    // The square padlock: shackle legs end under the body's top edge.
    EXPECT_EQ(SarvelLogo::squareShackleCenterLine().last().point, QPointF(67, 45));
    // The body's top edge is at 43 and the shackle ends at 45, so they overlap by 2 and no gap
    // shows.
    EXPECT_EQ(SarvelLogo::squareBody()[0].rect, QRectF(21, 43, 58, 42));
    // Centred on the body: 46.5 + 3.5 and 21 + 29 both give 50.
    EXPECT_EQ(SarvelLogo::squareBody()[1].rect, QRectF(46.5, 55, 7, 17));
    EXPECT_EQ(SarvelLogo::body()[1].rect, QRectF(45.5, 54.5, 9, 9));
}

TEST(PathGeometryTest, TrimmingByLength)
{
    // The first point is repeated at the end; without it the fourth side would be missing and the
    // length would be 30.
    const QList<PathGeometry::Polyline> square = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}};
    EXPECT_DOUBLE_EQ(PathGeometry::length(square), 40);
    const auto half = PathGeometry::trimmed(square, 0, 0.5);
    ASSERT_EQ(half.size(), 1);
    EXPECT_EQ(half.first().last(), QPointF(10, 10));
    EXPECT_DOUBLE_EQ(PathGeometry::length(half), 20);
    // The cuts are fractions of the whole length: 0.125 and 0.375 of 40 are 5 and 15, so the piece
    // starts in the middle of the first side and ends in the middle of the second.
    const auto middle = PathGeometry::trimmed(square, 0.125, 0.375);
    EXPECT_EQ(middle.first().first(), QPointF(5, 0));
    EXPECT_EQ(middle.first().last(), QPointF(10, 5));
    EXPECT_TRUE(PathGeometry::trimmed(square, 0.5, 0.5).isEmpty());
    // A reversed range gives nothing and does not wrap; a segment crossing the start has to be
    // split into two ranges beforehand, as segmentPieces does.
    EXPECT_TRUE(PathGeometry::trimmed(square, 0.7, 0.2).isEmpty());
}

TEST(LoaderSegmentTest, WrapsPastTheEnd)
{
    // The segment is 0.16 long, so from 0.9 it would reach 1.06; the 0.06 past the end becomes a
    // second piece from 0.
    const auto pieces = LogoTraceLoaderState::segmentPieces(0.9);
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_DOUBLE_EQ(pieces[0].from, 0.9);
    EXPECT_DOUBLE_EQ(pieces[0].to, 1);
    EXPECT_DOUBLE_EQ(pieces[1].from, 0);
    EXPECT_NEAR(pieces[1].to, 0.06, 1e-12);
    EXPECT_EQ(LogoTraceLoaderState::segmentPieces(0.5).size(), 1);
    // 0.84 + 0.16 ends right at 1, which must not produce an empty second piece.
    EXPECT_EQ(LogoTraceLoaderState::segmentPieces(0.84).size(), 1);
    EXPECT_EQ(LogoTraceLoaderState::faintLineWidth(1), 1);
    // Half the width with a floor of 1, which is why a width of 1 stays 1.
    EXPECT_EQ(LogoTraceLoaderState::faintLineWidth(9), 4.5);
    // The position depends on the clock alone, so loaders run in step.
    EXPECT_NEAR(LogoTraceLoaderState::segmentStart(14.7, 1.4), 0.5, 1e-9);
    // The clock is taken modulo the period: 0.35 s into a 1.4 s round is a quarter, however many
    // rounds went before.
    EXPECT_NEAR(LogoTraceLoaderState::segmentStart(1.4 * 1000 + 0.35, 1.4), 0.25, 1e-9);
    // A period of zero has no position, so it gives 0 instead of dividing by it.
    EXPECT_EQ(LogoTraceLoaderState::segmentStart(5, 0), 0);
}

namespace {
// Runs the loader's delayed steps by hand, in order.
struct Harness
{
    QList<std::pair<double, std::function<void()>>> pending;
    QList<double> closeAnimations, fillAnimations;
    int done = 0;
    // Declared last because its hooks write to the members above, which must exist before it and
    // outlive it. The hooks hold this harness's address, so a copied harness would still write to
    // the first one. One hook is left null, so the state must cope without it.
    LogoTraceLoaderState state{LogoTraceLoaderState::Hooks{[this](double s) { closeAnimations.append(s); },
                                                           [this](double s) { fillAnimations.append(s); },
                                                           [this](double s, std::function<void()> f) {
                                                               pending.append({s, std::move(f)});
                                                           },
                                                           nullptr, [this] { ++done; }}};
    void runNext()
    {
        // Taken off the list before it runs, because a step may append the next one to the same
        // list.
        auto step = pending.takeFirst();
        step.second();
    }
};
} // namespace

TEST(LoaderPhaseTest, ClosingSequence)
{
    Harness h;
    h.state.setFillFadeSeconds(0.35);
    // The first argument says whether loading is still going on, the second whether Reduce Motion
    // is set.
    h.state.appear(true, false);
    EXPECT_EQ(h.state.phase(), LogoTraceLoaderState::Phase::Loop);
    EXPECT_TRUE(h.state.showsSegment(false));
    EXPECT_FALSE(h.state.showsSegment(true));
    h.state.loadingChanged(false, false);
    EXPECT_EQ(h.state.phase(), LogoTraceLoaderState::Phase::ClosingOutline);
    EXPECT_EQ(h.closeAnimations, QList<double>{0.45});
    ASSERT_EQ(h.pending.size(), 1);
    // The next step is due after the same 0.45 s as the closing animation, so the fill begins when
    // the outline is complete.
    EXPECT_EQ(h.pending.first().first, 0.45);
    h.runNext();
    EXPECT_EQ(h.state.phase(), LogoTraceLoaderState::Phase::FadingFill);
    // The outline stays visible under the fill while that fades in; dropping it here would leave
    // only a half-transparent shape.
    EXPECT_TRUE(h.state.showsClosingOutline());
    EXPECT_TRUE(h.state.showsFill());
    EXPECT_EQ(h.fillAnimations, QList<double>{0.35});
    ASSERT_EQ(h.pending.size(), 1);
    EXPECT_EQ(h.pending.first().first, 0.35);
    h.runNext();
    EXPECT_EQ(h.state.phase(), LogoTraceLoaderState::Phase::Done);
    EXPECT_EQ(h.done, 1);
    // Nothing leads back, and onDone is called once.
    h.state.loadingChanged(true, false);
    h.state.loadingChanged(false, false);
    h.state.finish(false);
    EXPECT_EQ(h.state.phase(), LogoTraceLoaderState::Phase::Done);
    EXPECT_TRUE(h.pending.isEmpty());
    EXPECT_EQ(h.done, 1);
}

TEST(LoaderPhaseTest, ReduceMotionAndStartingFinished)
{
    Harness shown;
    shown.state.appear(true, true); // Reduce Motion: solid padlock at once, even while loading
    EXPECT_EQ(shown.state.phase(), LogoTraceLoaderState::Phase::Done);
    EXPECT_EQ(shown.state.fillOpacity(), 1);
    EXPECT_EQ(shown.done, 1);
    shown.state.loadingChanged(false, true);
    // The state was already done on appearing, so the end of loading must not report it a second
    // time.
    EXPECT_EQ(shown.done, 1);

    Harness later;
    later.state.appear(true, false);
    later.state.loadingChanged(false, true); // Reduce Motion turned on meanwhile
    EXPECT_EQ(later.state.phase(), LogoTraceLoaderState::Phase::Done);
    EXPECT_TRUE(later.closeAnimations.isEmpty());

    Harness finished;
    finished.state.appear(false, false); // already done when first shown
    // Finished loading alone does not skip the animation; only Reduce Motion jumps straight to
    // done.
    EXPECT_EQ(finished.state.phase(), LogoTraceLoaderState::Phase::ClosingOutline);
}
