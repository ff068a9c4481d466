#include "TestEnvironment.h"

#include "session/MeboAppStateManager.h"
#include "shield/CheckInWindowManager.h"
#include "StateServices.h"

#include <QCoreApplication>
#include <QSignalSpy>

class CheckInWindowManagerTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        checkIns = std::make_unique<CheckInWindowManager>(&clock);
        MeboAppStateManager::Services services = stateServices(&clock);
        services.checkIns = checkIns.get();
        state = std::make_unique<MeboAppStateManager>(services);
        QObject::connect(checkIns.get(), &CheckInWindowManager::submitted, state.get(), &MeboAppStateManager::applyCheckIn);
    }
    void TearDown() override
    {
        state.reset();
        checkIns.reset();
        SarvelTest::TearDown();
    }
    // The next turn of the event loop, where the prompt opens.
    void nextTurn() { QCoreApplication::processEvents(); }

    ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 0))};
    std::unique_ptr<CheckInWindowManager> checkIns;
    std::unique_ptr<MeboAppStateManager> state;
};

TEST_F(CheckInWindowManagerTest, PresentingLaysOutClosedThenOpensOnce)
{
    QSignalSpy shown(checkIns.get(), &CheckInWindowManager::promptShown);
    QSignalSpy opened(checkIns.get(), &CheckInWindowManager::isOpenChanged);
    checkIns->present();
    EXPECT_TRUE(checkIns->isPresented());
    EXPECT_TRUE(checkIns->panelsShown());
    EXPECT_FALSE(checkIns->isOpen()); // the content first appears closed
    nextTurn();
    EXPECT_TRUE(checkIns->isOpen());

    // A second mark while the prompt is up does not make a second prompt.
    checkIns->present();
    nextTurn();
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(opened.count(), 1);
}

TEST_F(CheckInWindowManagerTest, APromptClosedBeforeItsFirstTurnNeverOpens)
{
    checkIns->present();
    checkIns->dismiss(false);
    nextTurn();
    EXPECT_FALSE(checkIns->isOpen());
    EXPECT_FALSE(checkIns->panelsShown());
}

TEST_F(CheckInWindowManagerTest, AnimatedCloseKeepsThePanelsUntilTheDelayEnds)
{
    checkIns->present();
    nextTurn();
    checkIns->dismiss(true);
    EXPECT_FALSE(checkIns->isPresented());
    EXPECT_FALSE(checkIns->isOpen());
    EXPECT_TRUE(checkIns->panelsShown()); // still on screen while the content animates closed
    EXPECT_TRUE(checkIns->isClosePending());
    checkIns->orderOutAfterClose();
    EXPECT_FALSE(checkIns->panelsShown());

    // Presenting again inside the delay keeps the panels up when the delay ends.
    checkIns->present();
    checkIns->dismiss(true);
    checkIns->present();
    EXPECT_FALSE(checkIns->isClosePending());
    checkIns->orderOutAfterClose();
    EXPECT_TRUE(checkIns->panelsShown());
    EXPECT_TRUE(checkIns->isPresented());

    // Closing without animation takes the panels away at once; closing again is ignored.
    checkIns->dismiss(false);
    EXPECT_FALSE(checkIns->panelsShown());
    QSignalSpy presented(checkIns.get(), &CheckInWindowManager::isPresentedChanged);
    checkIns->dismiss(true);
    EXPECT_EQ(presented.count(), 0);
    EXPECT_FALSE(checkIns->isClosePending());
}

TEST_F(CheckInWindowManagerTest, NoScreenNoPrompt)
{
    checkIns->setScreenAvailable([] { return false; });
    checkIns->present();
    EXPECT_FALSE(checkIns->isPresented());
    EXPECT_FALSE(checkIns->panelsShown());
    checkIns->setScreenAvailable([] { return true; });
    checkIns->present(); // the next mark tries again
    EXPECT_TRUE(checkIns->isPresented());
}

TEST_F(CheckInWindowManagerTest, SubmitClampsRecordsAndCloses)
{
    state->startFocus("Essay intro", 60, false);
    ASSERT_TRUE(checkIns->isSessionActive());
    struct Case
    {
        int given;
        int recorded;
    };
    const Case cases[] = {{45, 45}, {130, 100}, {-5, 0}};
    int n = 0;
    for (const Case &c : cases) {
        checkIns->present();
        clock.advanceSeconds(10);
        checkIns->submit(c.given);
        ++n;
        ASSERT_EQ(checkIns->history().size(), n);
        EXPECT_EQ(checkIns->history().last().progress, c.recorded) << c.given;
        EXPECT_EQ(checkIns->history().last().date, clock.now());
        EXPECT_EQ(checkIns->lastProgress(), c.recorded);
        EXPECT_FALSE(checkIns->isPresented());
        EXPECT_TRUE(checkIns->isClosePending());
    }
    EXPECT_NE(checkIns->history()[0].id, checkIns->history()[1].id);
}

TEST_F(CheckInWindowManagerTest, SubmitHandsTheClampedAnswerToTheSession)
{
    state->setIsAdaptiveTimeOn(true);
    state->startFocus("Essay intro", 25, false);
    for (int i = 0; i < 750; ++i) {
        clock.advanceSeconds(1);
        state->tick();
    }
    ASSERT_TRUE(checkIns->isPresented()); // the halfway mark of a 25-minute session
    checkIns->submit(130);
    EXPECT_EQ(checkIns->lastProgress(), 100);
    EXPECT_EQ(state->timerSecondsRemaining(), 0); // 100 % ends an adaptive session
    clock.advanceSeconds(1);
    state->tick();
    EXPECT_FALSE(state->isTimerActive());
    EXPECT_FALSE(checkIns->isSessionActive());
}

TEST_F(CheckInWindowManagerTest, TheSliderStartsFromTheLastAnswerUntilTheSessionRunsAgain)
{
    EXPECT_EQ(checkIns->lastProgress(), 0);
    checkIns->beginSession();
    checkIns->present();
    checkIns->submit(35);
    EXPECT_EQ(checkIns->lastProgress(), 35);
    checkIns->submit(60);
    EXPECT_EQ(checkIns->lastProgress(), 60);

    // Pausing and resuming the session starts the answers afresh.
    state->setIsCommitmentModeOn(false);
    state->startFocus("Essay intro", 60, false);
    checkIns->submit(50);
    state->confirmPause(MeboAppStateManager::NeedBreak, QString());
    ASSERT_FALSE(state->isTimerActive());
    EXPECT_FALSE(checkIns->isSessionActive());
    state->toggleTimer();
    ASSERT_TRUE(state->isTimerActive());
    EXPECT_TRUE(checkIns->isSessionActive());
    EXPECT_TRUE(checkIns->history().isEmpty());
    EXPECT_EQ(checkIns->lastProgress(), 0);
}

TEST_F(CheckInWindowManagerTest, EndingTheSessionClosesAnOpenPrompt)
{
    checkIns->beginSession();
    checkIns->present();
    nextTurn();
    checkIns->endSession();
    EXPECT_FALSE(checkIns->isSessionActive());
    EXPECT_FALSE(checkIns->isPresented());
    EXPECT_FALSE(checkIns->isOpen());
    EXPECT_TRUE(checkIns->isClosePending());
    checkIns->orderOutAfterClose();
    EXPECT_FALSE(checkIns->panelsShown());
}
