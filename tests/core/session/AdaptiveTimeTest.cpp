#include "SessionFixture.h"

TEST(AdaptiveRule, Cases)
{
    struct Case
    {
        qint64 elapsed;
        qint64 planned;
        qint64 progress;
        std::optional<qint64> result;
    };
    const Case cases[] = {
        {600, 1500, 40, 900},        {600, 1500, 20, 2400},        {600, 1500, 90, 300},
        {823, 1500, 40, 1260},       {3000, 1500, 50, 300}, // cap reached: the floor still leaves five minutes
        {4000, 1500, 50, 300}, // past the cap
        {3600, 7200, 10, 7200}, // two hours plan caps at three hours, not four
        {600, 1500, 100, 0},         {600, 1500, 150, 0},          {600, 1500, 0, std::nullopt},
        {0, 1500, 50, std::nullopt}, {0, 1500, 100, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MeboAppStateManager::adaptedRemaining(c.elapsed, 0, c.planned, c.progress), c.result)
            << c.elapsed << " " << c.planned << " " << c.progress;
}

class AdaptiveTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        standInAccount()->setUserID(QString("acct-1"));
        state->activateAccount("acct-1");
        state->setIsAdaptiveTimeOn(true);
        startRunning();
        step(600);
    }
};

TEST_F(AdaptiveTest, StretchingRewritesTheTimerTheEndAndTheSavedTotal)
{
    state->applyCheckIn(20);
    EXPECT_EQ(state->timerSecondsRemaining(), 2400);
    EXPECT_EQ(state->timerTotalSeconds(), 3000);
    EXPECT_EQ(state->lastTimeAdjustment(), "Adjusted at your 20% check-in: 40 min left (was 15).");
    EXPECT_EQ(clock.now().secsTo(*state->sessionEndDate()), 2400);
    // The saved session carries the new total, so a restore keeps the worked time.
    const QJsonObject saved = readJson(file("session")).object();
    EXPECT_EQ(saved.value("totalSeconds").toInteger(), 3000);
}

TEST_F(AdaptiveTest, SameRemainingKeepsTheTextButMovesTheEnd)
{
    state->applyCheckIn(20);
    const QString text = state->lastTimeAdjustment();
    step(600); // 1200 elapsed, 1800 left; 60% says 800 s more, rounded to 780
    state->applyCheckIn(60);
    EXPECT_EQ(state->timerSecondsRemaining(), 780);
    const QString text2 = state->lastTimeAdjustment();
    EXPECT_NE(text2, text);
    clock.advanceSeconds(0.5);
    state->applyCheckIn(60); // still 1200 elapsed: the same 780
    EXPECT_EQ(state->lastTimeAdjustment(), text2);
    EXPECT_EQ(clock.now().msecsTo(*state->sessionEndDate()), 780000);
}

TEST_F(AdaptiveTest, HundredPercentEndsAtTheNextTick)
{
    state->applyCheckIn(100);
    EXPECT_EQ(state->timerSecondsRemaining(), 0);
    EXPECT_EQ(state->timerTotalSeconds(), 600);
    EXPECT_EQ(state->lastTimeAdjustment(), "You said you're done, so the session ended.");
    EXPECT_TRUE(state->isTimerActive());
    state->tick();
    ASSERT_TRUE(state->completedSession());
    EXPECT_FALSE(state->completedSession()->endedEarly);
    EXPECT_EQ(state->completedSession()->minutes, 10);
}

TEST_F(AdaptiveTest, NoChangeWhenOffOrNothingToGoOn)
{
    state->applyCheckIn(0);
    EXPECT_EQ(state->timerSecondsRemaining(), 900);
    EXPECT_TRUE(state->lastTimeAdjustment().isNull());
    state->setIsAdaptiveTimeOn(false);
    state->applyCheckIn(20);
    EXPECT_EQ(state->timerSecondsRemaining(), 900);
}

TEST_F(AdaptiveTest, TheCheckInPanelClampsAndRecordsItsAnswer)
{
    checkIns->present();
    checkIns->submit(250);
    ASSERT_EQ(checkIns->history().size(), 1);
    EXPECT_EQ(checkIns->history().first().progress, 100);
    EXPECT_FALSE(checkIns->isPresented());
    EXPECT_EQ(state->timerSecondsRemaining(), 0);
}
