#include "SessionFixture.h"

#include <limits>

class LifecycleTest : public SessionTest
{};

TEST_F(LifecycleTest, CheckInMarksOfASessionLength)
{
    struct Case
    {
        qint64 total;
        QList<qint64> marks;
    };
    const Case cases[] = {
        {1500, {750}}, {1800, {900}}, {1860, {1800}}, {5400, {1800, 3600}}, {3600, {1800}}, {1, {}}, {2, {1}}, {0, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MeboAppStateManager::checkInMarks(c.total, 0, c.total), c.marks) << c.total;
    // Only the marks inside the stretch of seconds a tick covers.
    EXPECT_EQ(MeboAppStateManager::checkInMarks(5400, 1800, 3600), QList<qint64>{3600});
    EXPECT_EQ(MeboAppStateManager::checkInMarks(5400, 1799, 1800), QList<qint64>{1800});
    EXPECT_TRUE(MeboAppStateManager::checkInMarks(5400, 1800, 1800).isEmpty());
}

TEST_F(LifecycleTest, TicksPresentEachCheckInOnceAtItsSecond)
{
    struct Case
    {
        qint64 minutes;
        QList<qint64> at;
    };
    const Case cases[] = {{25, {750}}, {30, {900}}, {31, {1800}}, {90, {1800, 3600}}};
    for (const Case &c : cases) {
        QList<qint64> shown;
        auto conn = QObject::connect(checkIns, &CheckInWindowManager::presented, checkIns,
                                     [&] { shown.append(state->timerTotalSeconds() - state->timerSecondsRemaining()); });
        startRunning(c.minutes);
        for (qint64 s = 0; s < c.minutes * 60 && state->isTimerActive(); ++s)
            step(1);
        QObject::disconnect(conn);
        EXPECT_EQ(shown, c.at) << c.minutes;
        EXPECT_FALSE(state->isTimerActive());
        state->dismissCelebration();
    }
}

TEST_F(LifecycleTest, AClockJumpPresentsEveryMarkCrossedCountsTheDropAndCompletes)
{
    QSignalSpy presented(checkIns, &CheckInWindowManager::presented);
    startRunning(90);
    step(1);
    EXPECT_EQ(state->timerSecondsRemaining(), 5399);
    // The machine sleeps past both marks and the end.
    step(6000);
    EXPECT_EQ(presented.count(), 2);
    EXPECT_EQ(state->totalFocusSecondsToday(), 5400);
    EXPECT_FALSE(state->isTimerActive());
    ASSERT_TRUE(state->completedSession());
    EXPECT_FALSE(state->completedSession()->endedEarly);
    EXPECT_EQ(state->completedSession()->minutes, 90);
}

TEST_F(LifecycleTest, LastSecondShowsOneAndCompletesAtTheEndDate)
{
    startRunning(1);
    step(59.3);
    EXPECT_EQ(state->timerSecondsRemaining(), 1);
    EXPECT_TRUE(state->isTimerActive());
    step(0.7);
    EXPECT_EQ(state->timerSecondsRemaining(), 0);
    EXPECT_FALSE(state->isTimerActive());
    ASSERT_TRUE(state->completedSession());
}

TEST_F(LifecycleTest, IdleTickDoesNothing)
{
    QSignalSpy remaining(state.get(), &MeboAppStateManager::timerSecondsRemainingChanged);
    QSignalSpy stats(state.get(), &MeboAppStateManager::statsChanged);
    for (int i = 0; i < 100; ++i)
        step(1);
    EXPECT_EQ(remaining.count(), 0);
    EXPECT_EQ(stats.count(), 0);
}

TEST_F(LifecycleTest, StartSwitchesTheIntegrationsAndStopSwitchesThemBack)
{
    startRunning();
    EXPECT_TRUE(state->isTimerActive());
    EXPECT_TRUE(shield->isEnforcing());
    EXPECT_TRUE(checkIns->isSessionActive());
    ASSERT_TRUE(state->sessionEndDate());
    EXPECT_EQ(clock.now().secsTo(*state->sessionEndDate()), 1500);
    EXPECT_EQ(chime.plays.size(), 1);
    EXPECT_DOUBLE_EQ(chime.lastVolume, 0.6);

    state->setIsCommitmentModeOn(false);
    state->requestStop(MeboAppStateManager::Pause);
    state->confirmPause(MeboAppStateManager::NeedBreak, std::nullopt);
    EXPECT_FALSE(state->isTimerActive());
    EXPECT_TRUE(state->isGoalDefined());
    EXPECT_FALSE(shield->isEnforcing());
    EXPECT_FALSE(checkIns->isSessionActive());
    EXPECT_FALSE(state->sessionEndDate());
}

TEST_F(LifecycleTest, StartingWhileRunningKeepsStepsAndDistractions)
{
    startRunning(25, "First");
    state->addMilestone("Outline");
    state->recordDistractions(2);
    step(100);
    state->startSession("Second", 40, QString(), true);
    EXPECT_TRUE(state->isTimerActive());
    EXPECT_FALSE(state->isSessionIntroPlaying());
    EXPECT_EQ(state->focusGoal(), "Second");
    EXPECT_EQ(state->timerSecondsRemaining(), 2400);
    EXPECT_EQ(clock.now().secsTo(*state->sessionEndDate()), 2400);
    EXPECT_EQ(state->sessionDistractions(), 2);
    EXPECT_EQ(state->milestoneList().size(), 1);

    state->setIsCountdownPresented(false);
    state->startFocus("Third", 10, false);
    EXPECT_TRUE(state->isCountdownPresented());
    EXPECT_EQ(state->timerSecondsRemaining(), 600);
}

TEST_F(LifecycleTest, ToggleWithoutGoalShowsTheDashboardOnly)
{
    state->setSelectedTab("calendar");
    state->toggleTimer();
    EXPECT_EQ(state->selectedTab(), "dashboard");
    EXPECT_FALSE(state->isTimerActive());
    EXPECT_EQ(state->sessionsStartedToday(), 0);
}

TEST_F(LifecycleTest, EveryStartAndResumeCountsAndTheAppIsCounted)
{
    state->setIsCommitmentModeOn(false);
    state->startSession("Read", 25, "Writer", false);
    state->requestStop(MeboAppStateManager::Pause);
    state->confirmPause(MeboAppStateManager::Interrupted, std::nullopt);
    state->toggleTimer("Writer");
    EXPECT_EQ(state->sessionsStartedToday(), 2);
    EXPECT_EQ(state->stats().appUsageCounts.value("Writer"), 2);
    EXPECT_EQ(state->mostUsedApp(), QString("Writer"));
}

TEST_F(LifecycleTest, IntroWaitsAndAnyPageStartsTheTimerWithoutCountdown)
{
    state->startSession("Read", 25, "Writer", true);
    EXPECT_TRUE(state->isSessionIntroPlaying());
    EXPECT_FALSE(state->isTimerActive());
    state->setSelectedTab("calendar");
    EXPECT_FALSE(state->isSessionIntroPlaying());
    EXPECT_TRUE(state->isTimerActive());
    EXPECT_FALSE(state->isCountdownPresented());
    EXPECT_EQ(state->stats().appUsageCounts.value("Writer"), 1);

    // While running, the dashboard and the new-session page give way to the focus page.
    for (const char *tab : {"dashboard", "new"}) {
        state->setSelectedTab(tab);
        EXPECT_EQ(state->selectedTab(), "focus") << tab;
    }
}

TEST_F(LifecycleTest, IntroEndingNormallyKeepsTheCountdown)
{
    state->startFocus("Read", 25, true);
    state->finishSessionIntro(true);
    EXPECT_TRUE(state->isTimerActive());
    EXPECT_TRUE(state->isCountdownPresented());
    EXPECT_EQ(state->selectedTab(), "focus");
}

TEST_F(LifecycleTest, CompletionMinutesRoundTowardZero)
{
    struct Case
    {
        double seconds;
        qint64 minutes;
    };
    for (const Case &c : {Case{59, 0}, Case{89, 1}, Case{120, 2}}) {
        startRunning(25);
        step(c.seconds);
        state->completeSession(true);
        ASSERT_TRUE(state->completedSession());
        EXPECT_EQ(state->completedSession()->minutes, c.minutes) << c.seconds;
        EXPECT_TRUE(state->completedSession()->endedEarly);
        state->dismissCelebration();
    }
}

TEST_F(LifecycleTest, CompletionRecordCountsStepsAndClearsThePausePrompt)
{
    state->setIsCommitmentModeOn(false);
    startRunning();
    state->addMilestone("a");
    state->addMilestone("b");
    state->toggleMilestone(state->milestoneList().first().id);
    state->recordDistractions(3);
    shield->setAllowedVideoIDs({"abc"});
    state->requestStop(MeboAppStateManager::Pause);
    EXPECT_TRUE(state->isPauseReasonPresented());
    // The clock runs out while the prompt is shown.
    step(1500);
    EXPECT_FALSE(state->isPauseReasonPresented());
    ASSERT_TRUE(state->completedSession());
    EXPECT_EQ(state->completedSession()->stepsDone, 1);
    EXPECT_EQ(state->completedSession()->stepsTotal, 2);
    EXPECT_EQ(state->completedSession()->distractionsBlocked, 3);
    EXPECT_EQ(state->completedSession()->goal, "Essay intro");
    EXPECT_TRUE(shield->allowedVideoIDs().isEmpty());
    EXPECT_FALSE(state->isGoalDefined());

    state->dismissCelebration();
    EXPECT_FALSE(state->completedSession());
    EXPECT_EQ(state->timerSecondsRemaining(), 1500);
}

TEST_F(LifecycleTest, ResetClearsThePausePromptAndRestoresThePlannedLength)
{
    state->setIsAdaptiveTimeOn(true);
    state->setIsCommitmentModeOn(false);
    startRunning();
    step(600);
    state->applyCheckIn(20);
    EXPECT_EQ(state->timerTotalSeconds(), 3000);
    state->requestStop(MeboAppStateManager::Pause);
    state->resetTimer();
    EXPECT_FALSE(state->isPauseReasonPresented());
    EXPECT_FALSE(state->isTimerActive());
    EXPECT_EQ(state->timerTotalSeconds(), 1500);
    EXPECT_EQ(state->timerSecondsRemaining(), 1500);
    EXPECT_TRUE(state->lastTimeAdjustment().isNull());
    EXPECT_TRUE(state->isGoalDefined());
}

TEST_F(LifecycleTest, CompletingWithNothingRunningDoesNothing)
{
    state->completeSession(true);
    EXPECT_FALSE(state->completedSession());
}

TEST_F(LifecycleTest, HugeLengthsSaturateInsteadOfWrapping)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    state->startSession("Forever", max / 10, QString(), false);
    EXPECT_EQ(state->timerTotalSeconds(), MeboAppStateManager::maxSessionSeconds);
    EXPECT_TRUE(state->isTimerActive());
    ASSERT_TRUE(state->sessionEndDate());
    EXPECT_GT(*state->sessionEndDate(), clock.now());
    step(10);
    EXPECT_TRUE(state->isTimerActive());
    state->completeSession(true);
    EXPECT_GE(state->completedSession()->minutes, 0);

    state->dismissCelebration();
    state->startSession("Never", std::numeric_limits<qint64>::min() / 10, QString(), false);
    EXPECT_EQ(state->timerTotalSeconds(), -MeboAppStateManager::maxSessionSeconds);
    step(1);
    EXPECT_FALSE(state->isTimerActive());
}

TEST_F(LifecycleTest, ShieldSwitchFollowsTheSession)
{
    startRunning();
    state->setIsCommitmentModeOn(false);
    state->requestStop(MeboAppStateManager::ShieldOff);
    EXPECT_FALSE(state->isShieldActive());
    EXPECT_FALSE(shield->isEnforcing());
    state->setIsShieldActive(true);
    EXPECT_TRUE(shield->isEnforcing());
}

TEST_F(LifecycleTest, BlockedDistractionsReachTheStateThroughTheShield)
{
    startRunning();
    emit shield->distractionsBlocked(2);
    EXPECT_EQ(state->sessionDistractions(), 2);
    EXPECT_EQ(state->distractionAttemptsThisWeek(), 2);
    QSignalSpy videos(video, &VideoCheckManager::presented);
    emit shield->youTubeBlocked("https://video.example/watch?v=x");
    EXPECT_EQ(videos.count(), 1);
}
