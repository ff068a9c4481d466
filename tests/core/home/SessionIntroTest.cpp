#include "HomeFixture.h"

#include "home/SessionIntroModel.h"

class SessionIntroTest : public HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        state->startFocus("Essay", 25, true);
        ASSERT_TRUE(state->isSessionIntroPlaying());
    }
};

TEST_F(SessionIntroTest, DoneEndsTheIntroAndTheWatchdogThenStartsNothingMore)
{
    SessionIntroModel intro(state.get(), &scheduler);
    intro.shown();
    QSignalSpy timer(state.get(), &MeboAppStateManager::isTimerActiveChanged);
    intro.handle("done");
    EXPECT_FALSE(state->isSessionIntroPlaying());
    EXPECT_TRUE(state->isTimerActive());
    EXPECT_TRUE(state->isCountdownPresented());
    intro.handle("done");
    scheduler.advance(10);
    EXPECT_EQ(timer.count(), 1) << "the timer started once";
}

TEST_F(SessionIntroTest, FlyingKeepsTheIntroAliveAndSilenceEndsItAfterSixSeconds)
{
    SessionIntroModel intro(state.get(), &scheduler);
    intro.shown();
    for (int i = 0; i < 4; ++i) {
        scheduler.advance(5);
        intro.handle("flying");
    }
    EXPECT_TRUE(state->isSessionIntroPlaying());
    intro.handle("ready");
    intro.handle("");
    intro.handle("Done");
    scheduler.advance(5.99);
    EXPECT_TRUE(state->isSessionIntroPlaying());
    scheduler.advance(0.02);
    EXPECT_FALSE(state->isSessionIntroPlaying());
    EXPECT_TRUE(state->isTimerActive());
}

TEST_F(SessionIntroTest, APageThatNeverSpeaksEndsSixSecondsAfterShowing)
{
    SessionIntroModel intro(state.get(), &scheduler);
    intro.shown();
    scheduler.advance(6.01);
    EXPECT_FALSE(state->isSessionIntroPlaying());
    EXPECT_TRUE(state->isCountdownPresented());
}

TEST_F(SessionIntroTest, ClosingTheWindowMidIntroStartsTheTimerAsTheWatchdogWould)
{
    {
        SessionIntroModel intro(state.get(), &scheduler);
        intro.shown();
        scheduler.advance(2);
        intro.hidden();
    }
    EXPECT_FALSE(state->isSessionIntroPlaying());
    EXPECT_TRUE(state->isTimerActive());
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(SessionIntroTest, ChoosingAnotherPageEndsTheIntroWithoutTheCountdown)
{
    SessionIntroModel intro(state.get(), &scheduler);
    intro.shown();
    state->setSelectedTab("calendar");
    EXPECT_FALSE(state->isSessionIntroPlaying());
    EXPECT_TRUE(state->isTimerActive());
    EXPECT_FALSE(state->isCountdownPresented());
    // The view then goes away; ending again changes nothing.
    intro.hidden();
    EXPECT_FALSE(state->isCountdownPresented());
}
