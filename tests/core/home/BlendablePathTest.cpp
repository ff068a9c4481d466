/*
 * Tests a small path parser and the blending of two parsed paths into scaled drawing elements.
 * Path text becomes a list of steps that is compared whole, while the blending tests read points
 * back at a chosen fraction and size. Blending pairs steps by position, so both paths need the
 * same kinds of step in the same order.
 */
#include "HomeFixture.h"

#include "home/BlendablePath.h"

using Step = BlendablePath::Step;

namespace {
Step mv(double x, double y)
{
    return Step{Step::Move, QPointF(x, y), {}, {}};
}
Step ln(double x, double y)
{
    return Step{Step::Line, QPointF(x, y), {}, {}};
}
Step cl()
{
    return Step{Step::Close, {}, {}, {}};
}
} // namespace

TEST(BlendablePath, ReadsItsSubsetAndSkipsTheRest)
{
    struct Case
    {
        QString data;
        QList<Step> steps;
    };
    // H and V become lines that keep the other coordinate: from (1, 2), H3 gives (3, 2) and V4
    // then gives (3, 4). L, lower-case commands and a curve with five of its six numbers add no
    // step. Numbers left over after a complete command are dropped, so H1 2 3 yields one line.
    const Case cases[] = {
        {"M 0 0 L 10 10 Z", {mv(0, 0), cl()}},
        {"M1,2 H3 V4", {mv(1, 2), ln(3, 2), ln(3, 4)}},
        {"M0 0 C1 2 3 4 5", {mv(0, 0)}},
        {"M10-5", {}},
        {"M0 0 Z 4 5", {mv(0, 0), cl()}},
        {"M0 0 Z Z", {mv(0, 0), cl(), cl()}},
        {"M0 0 H1 2 3", {mv(0, 0), ln(1, 0)}},
        {"m0 0 h1", {}},
        {"", {}},
        {"M0 0 C1 2 3 4 5 6", {mv(0, 0), {Step::Curve, QPointF(1, 2), QPointF(3, 4), QPointF(5, 6)}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BlendablePath(c.data).steps(), c.steps) << c.data;
}

TEST(BlendablePath, TheSidebarOutlinesParseToTheirFourteenSteps)
{
    const QList<Step::Kind> panel = {Step::Move,  Step::Curve, Step::Curve, Step::Line,  Step::Curve, Step::Curve, Step::Line,
                                     Step::Curve, Step::Curve, Step::Line,  Step::Curve, Step::Curve, Step::Line,  Step::Close};
    const QList<Step::Kind> outline = {Step::Move, Step::Line,  Step::Curve, Step::Curve, Step::Line,  Step::Curve, Step::Curve,
                                       Step::Line, Step::Curve, Step::Curve, Step::Line,  Step::Curve, Step::Curve, Step::Close};
    auto kinds = [](const BlendablePath &p) {
        QList<Step::Kind> k;
        for (const Step &s : p.steps())
            k.append(s.kind);
        return k;
    };
    EXPECT_EQ(kinds(SidebarShapes::panelClosed()), panel);
    EXPECT_EQ(kinds(SidebarShapes::panelOpen()), panel);
    EXPECT_EQ(kinds(SidebarShapes::outline()), outline);
}

TEST(BlendablePath, BlendsEveryPointAndScalesFromTheOrigin)
{
    const PathElements closed = SidebarShapes::panel(0, 24);
    const PathElements open = SidebarShapes::panel(1, 24);
    const PathElements mid = SidebarShapes::panel(0.5, 24);
    const PathElements doubled = SidebarShapes::panel(1, 48);
    ASSERT_EQ(closed.size(), 14);
    // The first point's x runs from 10 closed to 14 open, so 0.5 gives 12 and 2 gives 10 + 2 * 4 =
    // 18. Doubling the size from 24 to 48 turns 14 into 28.
    EXPECT_EQ(closed[0].point, QPointF(10, 5.5));
    EXPECT_EQ(open[0].point, QPointF(14, 6));
    EXPECT_EQ(mid[0].point, QPointF(12, 5.75));
    EXPECT_EQ(doubled[0].point, QPointF(28, 12));
    EXPECT_EQ(mid[1].c1, (closed[1].c1 + open[1].c1) / 2);
    // Outside 0 ... 1 it extrapolates.
    EXPECT_EQ(SidebarShapes::panel(2, 24)[0].point, QPointF(18, 6.5));
    // A path blended with itself is the path scaled.
    EXPECT_EQ(SidebarShapes::outer(48)[0].point, QPointF(22, 6));
}

TEST(BlendablePath, PathsOfAnotherShapeBlendToNothing)
{
    // Against the four steps of a, shorter has three, while curved has four but a curve where a
    // has a line.
    const BlendablePath a("M0 0 H1 V1 Z"), shorter("M0 0 H1 Z"), curved("M0 0 C1 1 1 1 1 0 V1 Z");
    EXPECT_TRUE(a.blended(shorter, 0.5, 1).isEmpty());
    EXPECT_TRUE(a.blended(curved, 0.5, 1).isEmpty());
    EXPECT_EQ(a.blended(a, 0.3, 2).size(), 4);
}
