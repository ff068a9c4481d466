/*
 * Checks when a region of loading components is shown, on a clock moved by hand. After begin, the
 * gate waits until no component is pending and then for a settle delay of 80 ms; a safety time-out
 * shows it after 1.2 s in any case. Once shown it stays shown.
 */
#include "web/AssetLoadGate.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
struct GateFixture : ::testing::Test
{
    // Declared before the gate, which holds a pointer to it, so it is destroyed after it.
    ManualWebScheduler time;
    AssetLoadGate gate{&time};
};

TEST_F(GateFixture, EmptyRegionRevealsOneSettleDelayAfterBegin)
{
    QSignalSpy spy(&gate, &AssetLoadGate::isRevealedChanged);
    gate.begin();
    time.advance(0.079);
    EXPECT_FALSE(gate.isRevealed());
    time.advance(0.002);
    EXPECT_TRUE(gate.isRevealed());
    time.advance(2.0);
    EXPECT_EQ(spy.count(), 1); // the safety time-out finds it revealed already
}

TEST_F(GateFixture, ComponentThatNeverReportsIsShownByTheSafetyTimeout)
{
    // The id is dropped, so this component can never be marked loaded. The steps stop at 1.19 s
    // and 1.21 s, either side of the time-out.
    gate.registerComponent();
    gate.begin();
    time.advance(1.19);
    EXPECT_FALSE(gate.isRevealed());
    time.advance(0.02);
    EXPECT_TRUE(gate.isRevealed());
}

TEST_F(GateFixture, WaitsForBothComponentsThenSettles)
{
    const QUuid a = gate.registerComponent();
    const QUuid b = gate.registerComponent();
    gate.begin();
    gate.markLoaded(a);
    time.advance(0.5);
    EXPECT_FALSE(gate.isRevealed());
    gate.markLoaded(b);
    time.advance(0.07);
    EXPECT_FALSE(gate.isRevealed());
    time.advance(0.02);
    EXPECT_TRUE(gate.isRevealed());
}

TEST_F(GateFixture, RegistrationDuringSettleWaitHoldsTheReveal)
{
    const QUuid a = gate.registerComponent();
    gate.begin();
    gate.markLoaded(a);
    // The wait armed at 0 would end at 0.08 s, but `b` registers at 0.05 s. Its release at 0.15 s
    // starts a new wait, over by 0.231 s.
    time.advance(0.05);
    const QUuid b = gate.registerComponent();
    time.advance(0.1); // the armed wait ends and finds `b` pending
    EXPECT_FALSE(gate.isRevealed());
    gate.markLoaded(b);
    time.advance(0.081);
    EXPECT_TRUE(gate.isRevealed());
}

TEST_F(GateFixture, RepeatedReleaseReArmsTheWait)
{
    gate.begin();
    time.advance(0.05);
    gate.markLoaded(QUuid::createUuid()); // never pending: only re-arms
    // The wait now ends at 0.05 + 0.08 = 0.13 s, so the region is hidden at 0.10 s and shown at
    // 0.14 s.
    time.advance(0.05);
    EXPECT_FALSE(gate.isRevealed());
    time.advance(0.04);
    EXPECT_TRUE(gate.isRevealed());
}

TEST_F(GateFixture, ReleasesBeforeBeginOnlyShrinkPending)
{
    const QUuid a = gate.registerComponent();
    gate.markLoaded(a);
    // A second release of the same id must not take the count below zero.
    gate.markLoaded(a);
    EXPECT_EQ(gate.pendingCount(), 0);
    time.advance(5);
    EXPECT_FALSE(gate.isRevealed());
    EXPECT_EQ(time.pendingCount(), 0);
}

TEST_F(GateFixture, SecondBeginStartsNoSecondSafetyTask)
{
    gate.registerComponent();
    gate.begin();
    const int armed = time.pendingCount();
    time.advance(0.5);
    gate.begin();
    EXPECT_EQ(time.pendingCount(), armed);
}

TEST_F(GateFixture, ComponentAfterRevealDoesNotHideAgain)
{
    gate.begin();
    time.advance(0.1);
    ASSERT_TRUE(gate.isRevealed());
    // A latecomer still gets a valid id to release, but it is not counted as pending.
    const QUuid late = gate.registerComponent();
    EXPECT_FALSE(late.isNull());
    EXPECT_EQ(gate.pendingCount(), 0);
    gate.markLoaded(late);
    EXPECT_TRUE(gate.isRevealed());
}

TEST_F(GateFixture, GateDestroyedBeforeItsTimersDoesNotCrash)
{
    auto *owned = new AssetLoadGate(&time);
    owned->registerComponent();
    owned->begin();
    delete owned;
    time.advance(2);
    SUCCEED();
}

} // namespace
