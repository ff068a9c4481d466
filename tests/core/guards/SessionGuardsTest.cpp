#include "TestEnvironment.h"

#include "guards/SessionGuards.h"
#include "session/MeboAppStateManager.h"
#include "StateServices.h"

#include <QSignalSpy>
#include <functional>

class SessionGuardsTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        state = std::make_unique<MeboAppStateManager>(stateServices(&clock));
        guards = std::make_unique<SessionGuards>(state.get());
    }
    void TearDown() override
    {
        guards.reset();
        state.reset();
        SarvelTest::TearDown();
    }
    void run(int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            clock.advanceSeconds(1);
            state->tick();
        }
    }

    ManualClock clock;
    std::unique_ptr<MeboAppStateManager> state;
    std::unique_ptr<SessionGuards> guards;
};

TEST_F(SessionGuardsTest, PauseGoesThroughTheGateAndThePrompt)
{
    state->setIsCommitmentModeOn(true);
    state->startFocus("Essay draft", 25, false);
    ASSERT_TRUE(state->isTimerActive());
    EXPECT_TRUE(guards->hasSession());
    EXPECT_EQ(guards->panelPrimaryLabel(), "Pause");

    state->requestStop(MeboAppStateManager::Pause);
    ASSERT_TRUE(guards->gate()->isShown());
    EXPECT_EQ(guards->gate()->title(), "Pause this session?");
    EXPECT_EQ(guards->gateGoalLine(), QString::fromUtf8("\u201CEssay draft\u201D"));
    EXPECT_TRUE(guards->gateMessage().startsWith("25:00 left."));

    guards->confirmCommitment(); // still counting: nothing happens
    EXPECT_TRUE(guards->gate()->isShown());
    for (int i = 0; i < 10; ++i)
        guards->gate()->tick();
    guards->confirmCommitment();
    EXPECT_FALSE(guards->gate()->isShown());
    EXPECT_EQ(guards->moment(), SessionGuards::Layer::Pause);
    EXPECT_TRUE(state->isTimerActive()); // the timer runs until a reason is chosen

    EXPECT_FALSE(guards->canConfirmPause("Other", "tired"));
    guards->confirmPause("Other", "tired"); // refused
    EXPECT_TRUE(state->isTimerActive());
    guards->confirmPause("Need a break", "");
    EXPECT_FALSE(state->isTimerActive());
    EXPECT_EQ(guards->moment(), SessionGuards::Layer::Empty);
    EXPECT_EQ(guards->panelPrimaryLabel(), "Resume");
    EXPECT_EQ(guards->panelStatus(), "Paused. The Shield is off.");
}

TEST_F(SessionGuardsTest, KeepFocusingAndTimerStopCloseThePrompt)
{
    state->setIsCommitmentModeOn(false);
    state->startFocus("Read", 25, false);
    state->requestStop(MeboAppStateManager::Pause);
    EXPECT_EQ(guards->moment(), SessionGuards::Layer::Pause);
    guards->keepFocusing();
    EXPECT_EQ(guards->moment(), SessionGuards::Layer::Empty);
    EXPECT_TRUE(state->isTimerActive());

    state->requestStop(MeboAppStateManager::Pause);
    EXPECT_EQ(guards->moment(), SessionGuards::Layer::Pause);
    run(25 * 60 + 1); // the session runs out while the prompt is open
    EXPECT_EQ(guards->moment(), SessionGuards::Layer::Celebration);
    EXPECT_FALSE(state->isPauseReasonPresented());
}

TEST_F(SessionGuardsTest, CelebrationFiguresAndClosing)
{
    state->setIsCommitmentModeOn(false);
    state->startFocus("Chemistry", 25, false);
    state->setSelectedTab("calendar");
    run(25 * 60);
    ASSERT_EQ(guards->moment(), SessionGuards::Layer::Celebration);
    EXPECT_EQ(guards->celebrationTitle(), "Session complete");
    EXPECT_EQ(guards->celebrationGoal(), "Chemistry");
    ASSERT_FALSE(guards->celebrationStats().isEmpty());
    EXPECT_EQ(guards->celebrationStats().first(), "25 min focused");
    EXPECT_TRUE(guards->celebrationAnnouncement().startsWith("Session complete. 25 min focused"));

    const QString tabBefore = state->selectedTab();
    guards->closeCelebration(false);
    EXPECT_EQ(guards->moment(), SessionGuards::Layer::Empty);
    EXPECT_EQ(state->selectedTab(), tabBefore); // only "Start Another" changes the tab
}

// A guard that goes keeps what it showed while it fades out: the celebration its session after
// the record is cleared, the gate its action, goal and time after the stop it held back is done,
// the pause prompt its line after the session it asked about has ended. The next one shows its
// own.
TEST_F(SessionGuardsTest, AGuardThatGoesKeepsWhatItShowed)
{
    state->setIsCommitmentModeOn(false);
    state->startFocus("Chemistry", 25, false);
    run(25 * 60);
    ASSERT_EQ(guards->moment(), SessionGuards::Layer::Celebration);
    const QStringList stats = guards->celebrationStats();
    guards->closeCelebration(true);
    ASSERT_EQ(guards->moment(), SessionGuards::Layer::Empty);
    ASSERT_FALSE(state->completedSession());
    EXPECT_EQ(guards->celebrationTitle(), "Session complete");
    EXPECT_EQ(guards->celebrationGoal(), "Chemistry");
    EXPECT_EQ(guards->celebrationStats(), stats);

    // Ending early through the gate: the session is over before the gate has faded.
    state->setIsCommitmentModeOn(true);
    state->startFocus("History essay", 45, false);
    run(60);
    state->requestStop(MeboAppStateManager::End);
    for (int i = 0; i < 20; ++i)
        guards->gate()->tick();
    const QString message = guards->gateMessage();
    EXPECT_TRUE(message.startsWith("44:00 left.")) << qPrintable(message);
    guards->confirmCommitment();
    ASSERT_FALSE(guards->gate()->isShown());
    ASSERT_FALSE(state->isTimerActive());
    EXPECT_EQ(guards->gate()->title(), "End this session early?");
    EXPECT_EQ(guards->gate()->confirmText(), "End session");
    EXPECT_EQ(guards->gate()->ringText(), "OK");
    EXPECT_EQ(guards->gateGoalLine(), QString::fromUtf8("\u201CHistory essay\u201D"));
    EXPECT_EQ(guards->gateMessage(), message);
    EXPECT_FALSE(guards->gate()->isReady()); // gone: nothing to confirm
    // The celebration that follows is the new session's.
    EXPECT_EQ(guards->celebrationGoal(), "History essay");
    EXPECT_EQ(guards->celebrationTitle(), "Finished early");
    guards->closeCelebration(false);

    // A new gate shows its own action and a fresh wait at once.
    state->startFocus("Read", 25, false);
    state->requestStop(MeboAppStateManager::Quit);
    EXPECT_EQ(guards->gate()->title(), "Quit Sarvel mid-session?");
    EXPECT_EQ(guards->gate()->ringText(), "20");
    EXPECT_EQ(guards->gateGoalLine(), QString::fromUtf8("\u201CRead\u201D"));
    guards->cancelCommitment();

    // The pause prompt follows the running session while up, and keeps its line once the
    // session it asked about has ended beneath it.
    state->setIsCommitmentModeOn(false);
    state->requestStop(MeboAppStateManager::Pause);
    ASSERT_EQ(guards->moment(), SessionGuards::Layer::Pause);
    const QString asked = guards->pauseStatusLine();
    run(60);
    EXPECT_NE(guards->pauseStatusLine(), asked); // the time left goes on while it asks
    const QString last = guards->pauseStatusLine();
    guards->confirmPause("Finished early", "");
    ASSERT_EQ(guards->moment(), SessionGuards::Layer::Celebration);
    EXPECT_EQ(guards->pauseStatusLine(), last);
}

TEST_F(SessionGuardsTest, StartAnotherGoesToTheDashboard)
{
    state->setIsCommitmentModeOn(false);
    state->startFocus("Maths", 5, false);
    run(5 * 60);
    ASSERT_EQ(guards->moment(), SessionGuards::Layer::Celebration);
    state->setSelectedTab("calendar");
    guards->closeCelebration(true);
    EXPECT_EQ(state->selectedTab(), "dashboard");
}

TEST_F(SessionGuardsTest, PanelQuitAndEnd)
{
    QSignalSpy showApp(guards.get(), &SessionGuards::showAppRequested);
    guards->panelStart();
    EXPECT_EQ(state->selectedTab(), "dashboard");
    EXPECT_EQ(showApp.count(), 1);

    state->setIsCommitmentModeOn(true);
    state->startFocus("Essay", 30, false);
    guards->panelQuit(); // held at the gate: the window comes forward
    EXPECT_EQ(showApp.count(), 2);
    EXPECT_EQ(guards->gate()->title(), "Quit Sarvel mid-session?");
    EXPECT_EQ(guards->gate()->secondsLeft(), 20);
    guards->cancelCommitment();
    guards->panelEnd();
    EXPECT_EQ(showApp.count(), 3);
    EXPECT_EQ(guards->gate()->title(), "End this session early?");
}

TEST_F(SessionGuardsTest, AdaptivePreviewSharesTheSessionRule)
{
    struct Case
    {
        qint64 total, remaining, planned;
        double progress;
        const char *text;
    };
    const Case cases[] = {
        {1500, 1500, 1500, 50, "Adaptive time: move the slider to adjust the time left."},
        {1500, 300, 1500, 0, "Adaptive time: move the slider to adjust the time left."},
        {1500, 300, 1500, 0.5, "Adaptive time: move the slider to adjust the time left."},
        {1500, 300, 1500, 100, "Adaptive time: checking in at 100% ends the session."},
        {1500, 300, 1500, 50, "Adaptive time: 20 min left after this check-in."},
        {1500, 300, 1500, 95, "Adaptive time: 5 min left after this check-in."},
        {7200, 1200, 7200, 5, "Adaptive time: 80 min left after this check-in."}, // capped at 10 800 s
    };
    for (const auto &c : cases)
        EXPECT_EQ(SessionGuards::adaptivePreviewFor(c.total, c.remaining, c.planned, c.progress), QString::fromLatin1(c.text))
            << c.progress;
}

// The layer that takes the window's keys follows what is drawn on top: the gate over the pause
// prompt, then the prompt again once the gate goes; the celebration when the session ends.
TEST_F(SessionGuardsTest, TheTopLayerTakesTheKeys)
{
    QSignalSpy changes(guards.get(), &SessionGuards::topLayerChanged);
    EXPECT_EQ(guards->topLayer(), SessionGuards::Layer::Empty);
    state->setIsCommitmentModeOn(true);
    state->startFocus("Essay draft", 25, false);
    state->requestStop(MeboAppStateManager::Pause);
    EXPECT_EQ(guards->topLayer(), SessionGuards::Layer::Gate);
    for (int i = 0; i < 10; ++i)
        guards->gate()->tick();
    guards->confirmCommitment();
    EXPECT_EQ(guards->topLayer(), SessionGuards::Layer::Pause);

    // File › Quit while the prompt is open: the quit gate stands over the prompt.
    state->requestStop(MeboAppStateManager::Quit);
    EXPECT_EQ(guards->topLayer(), SessionGuards::Layer::Gate);
    // Escape on the gate ("Keep focusing"): the prompt is on top again.
    guards->cancelCommitment();
    EXPECT_EQ(guards->topLayer(), SessionGuards::Layer::Pause);
    guards->keepFocusing();
    EXPECT_EQ(guards->topLayer(), SessionGuards::Layer::Empty);

    // A gate that turns into another action stays on top, with no change to announce.
    state->requestStop(MeboAppStateManager::End);
    const qsizetype before = changes.size();
    state->requestStop(MeboAppStateManager::Quit);
    EXPECT_EQ(guards->topLayer(), SessionGuards::Layer::Gate);
    EXPECT_EQ(changes.size(), before);
    guards->cancelCommitment();

    state->setIsCommitmentModeOn(false);
    state->requestStop(MeboAppStateManager::End);
    EXPECT_EQ(guards->topLayer(), SessionGuards::Layer::Celebration);
    guards->closeCelebration(false);
    EXPECT_EQ(guards->topLayer(), SessionGuards::Layer::Empty);
    EXPECT_GE(changes.size(), 8);
}

// Panels, sheets and the check-in join the stack beneath the session's layers: the top one takes
// the keys, a closing one gives them back to the one beneath, and of equal layers the last opened
// is on top.
TEST_F(SessionGuardsTest, PanelsAndSheetsStandBeneathTheSessionsLayers)
{
    using L = SessionGuards::Layer;
    state->setIsCommitmentModeOn(true);
    state->startFocus("Essay draft", 25, false);

    QSignalSpy sheetOpen(guards.get(), &SessionGuards::sheetOpenChanged);
    const int history = guards->openLayer(L::Panel);
    ASSERT_GT(history, 0);
    EXPECT_EQ(guards->topLayer(), L::Panel);
    EXPECT_EQ(guards->topToken(), history);
    EXPECT_TRUE(guards->pageHasTheKeys());
    EXPECT_FALSE(guards->sheetOpen()) << "a panel is no sheet";
    const int sheet = guards->openLayer(L::Sheet);
    EXPECT_TRUE(guards->sheetOpen());
    EXPECT_EQ(sheetOpen.size(), 1);
    const int picker = guards->openLayer(L::Sheet);
    EXPECT_EQ(guards->topToken(), picker) << "the sheet opened last is on top";
    EXPECT_FALSE(guards->pageHasTheKeys());
    // A panel that comes while a sheet is open stays beneath it.
    const int other = guards->openLayer(L::Panel);
    EXPECT_EQ(guards->topToken(), picker);
    // The check-in's window stands over the sheets.
    const int checkIn = guards->openLayer(L::CheckIn);
    ASSERT_GT(checkIn, 0);
    EXPECT_EQ(guards->topToken(), checkIn);

    struct Step
    {
        const char *what;
        std::function<void()> act;
        L top;
        int token;
        // A sheet is open, on top or beneath.
        bool sheet = true;
    };
    const QList<Step> steps{
        {"a pause asked for: the gate over all of them", [&] { state->requestStop(MeboAppStateManager::Pause); }, L::Gate, 0},
        {"the gate confirmed: the prompt",
         [&] {
             for (int i = 0; i < 10; ++i)
                 guards->gate()->tick();
             guards->confirmCommitment();
         },
         L::Pause, 0},
        {"a quit over the prompt", [&] { state->requestStop(MeboAppStateManager::Quit); }, L::Gate, 0},
        {"Keep focusing: the prompt again", [&] { guards->cancelCommitment(); }, L::Pause, 0},
        {"the prompt closed: the check-in", [&] { guards->keepFocusing(); }, L::CheckIn, checkIn},
        {"the check-in answered: the top sheet", [&] { guards->closeLayer(checkIn); }, L::Sheet, picker},
        {"a sheet beneath closes: the top sheet still", [&] { guards->closeLayer(sheet); }, L::Sheet, picker},
        {"the last sheet closes: the panel opened last", [&] { guards->closeLayer(picker); }, L::Panel, other, false},
        {"closed twice: nothing changes", [&] { guards->closeLayer(picker); }, L::Panel, other, false},
        {"the other panel closes", [&] { guards->closeLayer(other); }, L::Panel, history, false},
        {"the session ends: the celebration over the panel",
         [&] {
             state->setIsCommitmentModeOn(false);
             state->requestStop(MeboAppStateManager::End);
         },
         L::Celebration, 0, false},
        {"the celebration closes", [&] { guards->closeCelebration(false); }, L::Panel, history, false},
        {"the panel closes: the page", [&] { guards->closeLayer(history); }, L::Empty, 0, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(guards->topLayer(), s.top);
        EXPECT_EQ(guards->topToken(), s.token);
        EXPECT_EQ(guards->sheetOpen(), s.sheet);
    }
    // Told once as the first sheet came and once as the last one went.
    EXPECT_EQ(sheetOpen.size(), 2);
    // Only panels and sheets are opened by the views; the session's layers follow the state.
    for (const L layer : {L::Empty, L::Celebration, L::Pause, L::Gate}) {
        EXPECT_EQ(guards->openLayer(layer), 0);
        EXPECT_EQ(guards->topLayer(), L::Empty);
    }
}
