#include "TrackerTestSupport.h"

// Past the idle limit the samples stop where the desktop can tell of the user's return, and the
// time away never counts, whichever report of the return comes first.
class TrackerRestTest : public TrackerTest
{
protected:
    // One sample a second with the idle time growing, up to the first one past the limit.
    void idleUntilPastTheLimit()
    {
        for (int i = 1; i <= 301; ++i) {
            input.idle = double(i);
            ticks(1);
        }
    }
    double seconds(const QString &id) const { return today().apps.value(id).seconds; }
};

TEST_F(TrackerRestTest, SamplesRestPastTheIdleLimitAndGoOnAtTheNextInput)
{
    input.watches = true;
    startWith(QStringLiteral("app"));
    ASSERT_TRUE(tracker->isSampling());
    for (int i = 1; i <= 300; ++i) {
        input.idle = double(i);
        ticks(1);
    }
    EXPECT_TRUE(tracker->isSampling());
    EXPECT_FALSE(input.isWatched());

    input.idle = 301;
    ticks(1);
    EXPECT_FALSE(tracker->isSampling());
    EXPECT_TRUE(input.isWatched());
    EXPECT_TRUE(tracker->isPaused());
    EXPECT_DOUBLE_EQ(seconds("app"), 300.0);

    // An hour away; the watch reports the first key.
    clock.advanceSeconds(3600);
    input.userInput();
    EXPECT_TRUE(tracker->isSampling());
    EXPECT_FALSE(tracker->isPaused());
    EXPECT_DOUBLE_EQ(seconds("app"), 300.0);
    ticks(2);
    EXPECT_DOUBLE_EQ(seconds("app"), 302.0);
    EXPECT_EQ(input.watchCalls, 1);
}

TEST_F(TrackerRestTest, AnActivationHeardBeforeTheWatchCountsOnlySinceTheInput)
{
    input.watches = true;
    startWith(QStringLiteral("app"));
    idleUntilPastTheLimit();
    ASSERT_FALSE(tracker->isSampling());

    // Ten minutes away; the click that brings another window up was half a second ago, and the
    // window manager's report of it comes before the watch's.
    clock.advanceSeconds(600);
    input.idle = 0.5;
    bringToFront(QStringLiteral("other"));
    EXPECT_TRUE(tracker->isSampling());
    EXPECT_FALSE(input.isWatched());
    EXPECT_FALSE(tracker->isPaused());
    EXPECT_DOUBLE_EQ(seconds("app"), 300.5);
    input.idle = 0;
    ticks(1);
    EXPECT_DOUBLE_EQ(seconds("other"), 1.0);
    EXPECT_DOUBLE_EQ(seconds("app"), 300.5);
}

TEST_F(TrackerRestTest, AReportTheIdleTimeDoesNotShowLetsTheSamplesDecide)
{
    input.watches = true;
    startWith(QStringLiteral("app"));
    idleUntilPastTheLimit();
    // A watch that broke down calls back with the user still away.
    input.idle = 400;
    input.fireWatch();
    EXPECT_TRUE(tracker->isSampling());
    EXPECT_TRUE(tracker->isPaused());
    ticks(1);
    EXPECT_FALSE(tracker->isSampling());
    EXPECT_TRUE(input.isWatched());
    EXPECT_EQ(input.watchCalls, 2);
    EXPECT_DOUBLE_EQ(seconds("app"), 300.0);

    // A tracker that goes away drops its watch.
    tracker.reset();
    EXPECT_FALSE(input.isWatched());
}

TEST_F(TrackerRestTest, WithoutAWatchTheSamplesGoOnAndSeeTheReturn)
{
    startWith(QStringLiteral("app"));
    idleUntilPastTheLimit();
    ticks(100);
    EXPECT_TRUE(tracker->isSampling());
    // Asked once, not every second.
    EXPECT_EQ(input.watchCalls, 1);
    input.idle = 0;
    ticks(1);
    EXPECT_FALSE(tracker->isPaused());
    EXPECT_DOUBLE_EQ(seconds("app"), 301.0);
}
