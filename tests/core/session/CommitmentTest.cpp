#include "SessionFixture.h"

class CommitmentTest : public SessionTest
{};

TEST_F(CommitmentTest, EveryActionInEveryMode)
{
    using A = MeboAppStateManager::CommitmentAction;
    enum Phase { Running, Paused };
    struct Case
    {
        bool commitment;
        Phase phase;
        A action;
        bool gated;
    };
    const Case cases[] = {
        {true, Running, A::Pause, true},      {true, Running, A::End, true},       {true, Running, A::Quit, true},
        {true, Running, A::ShieldOff, true},  {true, Paused, A::Pause, false},     {true, Paused, A::End, false},
        {true, Paused, A::Quit, false},       {true, Paused, A::ShieldOff, false}, {false, Running, A::Pause, false},
        {false, Running, A::End, false},      {false, Running, A::Quit, false},    {false, Running, A::ShieldOff, false},
        {false, Paused, A::Pause, false},     {false, Paused, A::End, false},      {false, Paused, A::Quit, false},
        {false, Paused, A::ShieldOff, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("commitment %1 phase %2 action %3").arg(c.commitment).arg(c.phase).arg(int(c.action)).toStdString());
        TearDown();
        SetUp();
        state->setIsCommitmentModeOn(false);
        startRunning();
        if (c.phase == Paused) {
            state->requestStop(A::Pause);
            state->confirmPause(MeboAppStateManager::NeedBreak, std::nullopt);
            ASSERT_FALSE(state->isTimerActive());
        }
        state->setIsCommitmentModeOn(c.commitment);

        state->requestStop(c.action);
        if (c.gated) {
            EXPECT_EQ(state->commitmentRequest(), c.action);
            EXPECT_TRUE(state->isTimerActive());
            EXPECT_FALSE(state->isPauseReasonPresented());
            EXPECT_TRUE(state->isShieldActive());
            EXPECT_EQ(terminateRequests, 0);
            state->confirmCommitment();
            EXPECT_FALSE(state->commitmentRequest());
        } else {
            EXPECT_FALSE(state->commitmentRequest());
        }
        // The stop itself, once carried out.
        switch (c.action) {
        case A::Pause:
            EXPECT_EQ(state->isPauseReasonPresented(), c.phase == Running);
            EXPECT_EQ(state->isTimerActive(), c.phase == Running);
            break;
        case A::End:
            ASSERT_TRUE(state->completedSession());
            EXPECT_TRUE(state->completedSession()->endedEarly);
            break;
        case A::Quit:
            EXPECT_TRUE(AppQuit::isAllowed());
            EXPECT_EQ(AppQuit::reason(), AppQuit::Reason::ordinary);
            EXPECT_EQ(terminateRequests, 1);
            break;
        case A::ShieldOff:
            EXPECT_FALSE(state->isShieldActive());
            EXPECT_FALSE(shield->isEnforcing());
            break;
        case A::SignOut: // asked for with what signs out: the next test
        case A::SignOutEverywhere:
            break;
        }
    }
}

// A sign-out (here or everywhere) ends a running session as a quit does: in commitment mode it
// waits behind the gate, held as what it is, and only a confirmed gate lets it go; otherwise it
// goes at once. Either way Sarvel goes on running.
TEST_F(CommitmentTest, SignOutWaitsBehindTheGateDuringARunningSession)
{
    using A = MeboAppStateManager::CommitmentAction;
    enum Phase { Running, Paused, NoSession };
    struct Case
    {
        bool commitment;
        Phase phase;
        bool gated;
    };
    const Case cases[] = {
        {true, Running, true},    {true, Paused, false},    {true, NoSession, false},
        {false, Running, false},  {false, Paused, false},   {false, NoSession, false},
    };
    for (const A kind : {A::SignOut, A::SignOutEverywhere})
        for (const Case &c : cases) {
            SCOPED_TRACE(QString("sign-out %1 commitment %2 phase %3").arg(int(kind)).arg(c.commitment).arg(c.phase).toStdString());
            TearDown();
            SetUp();
            state->setIsCommitmentModeOn(false);
            if (c.phase != NoSession)
                startRunning();
            if (c.phase == Paused) {
                state->requestStop(A::Pause);
                state->confirmPause(MeboAppStateManager::NeedBreak, std::nullopt);
            }
            state->setIsCommitmentModeOn(c.commitment);

            int signedOut = 0;
            state->requestSignOut([&] { ++signedOut; }, kind);
            if (!c.gated) {
                EXPECT_EQ(signedOut, 1);
                EXPECT_FALSE(state->commitmentRequest());
                EXPECT_EQ(terminateRequests, 0);
                continue;
            }
            EXPECT_EQ(signedOut, 0);
            EXPECT_EQ(state->commitmentRequest(), kind);
            EXPECT_TRUE(state->isTimerActive());
            EXPECT_TRUE(state->isShieldActive());
            state->confirmCommitment();
            EXPECT_EQ(signedOut, 1);
            EXPECT_FALSE(state->commitmentRequest());
            EXPECT_EQ(terminateRequests, 0) << "a sign-out quit Sarvel";
            EXPECT_FALSE(AppQuit::isAllowed());
            state->confirmCommitment();
            EXPECT_EQ(signedOut, 1) << "signed out twice";
        }
}

// A withdrawn or replaced sign-out is dropped: the student stays signed in, the session runs.
TEST_F(CommitmentTest, AWithdrawnOrReplacedSignOutIsDropped)
{
    using A = MeboAppStateManager::CommitmentAction;
    struct Case
    {
        const char *what;
        std::function<void()> after;
    };
    const QList<Case> cases{
        {"Keep focusing", [&] { state->cancelCommitment(); }},
        {"a quit asked for meanwhile, then confirmed",
         [&] {
             state->requestStop(A::Quit);
             state->confirmCommitment();
         }},
        {"the end asked for meanwhile, then withdrawn",
         [&] {
             state->requestStop(A::End);
             state->cancelCommitment();
         }},
        {"the account put away", [&] { state->putAwayAccount(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        startRunning();
        int signedOut = 0;
        state->requestSignOut([&] { ++signedOut; });
        ASSERT_EQ(state->commitmentRequest(), A::SignOut);
        c.after();
        state->requestStop(A::SignOut);
        state->confirmCommitment();
        EXPECT_EQ(signedOut, 0);
    }
    // A second sign-out replaces the first: one sign-out, the last asked for.
    TearDown();
    SetUp();
    startRunning();
    QStringList asked;
    state->requestSignOut([&] { asked << "here"; });
    state->requestSignOut([&] { asked << "everywhere"; }, A::SignOutEverywhere);
    EXPECT_EQ(state->commitmentRequest(), A::SignOutEverywhere);
    state->confirmCommitment();
    EXPECT_EQ(asked, QStringList{"everywhere"});
}

TEST_F(CommitmentTest, PendingRequestIsReplacedCancelledAndOutlivesTheSession)
{
    startRunning();
    state->requestStop(MeboAppStateManager::Pause);
    state->requestStop(MeboAppStateManager::End);
    EXPECT_EQ(state->commitmentRequest(), MeboAppStateManager::End);
    state->cancelCommitment();
    EXPECT_FALSE(state->commitmentRequest());
    EXPECT_TRUE(state->isTimerActive());

    state->requestStop(MeboAppStateManager::Quit);
    state->resetTimer();
    EXPECT_EQ(state->commitmentRequest(), MeboAppStateManager::Quit);
}

TEST_F(CommitmentTest, ConfirmingWithNothingPendingDoesNothing)
{
    startRunning();
    state->confirmCommitment();
    EXPECT_TRUE(state->isTimerActive());
    EXPECT_FALSE(state->isPauseReasonPresented());
}

TEST_F(CommitmentTest, ModesAreStoredAsBooleansOnEveryAssignment)
{
    EXPECT_TRUE(state->isCommitmentModeOn());
    EXPECT_FALSE(state->isAdaptiveTimeOn());
    EXPECT_FALSE(prefs()->contains("focus.commitmentMode"));
    state->setIsCommitmentModeOn(true);
    EXPECT_EQ(prefs()->value("focus.commitmentMode"), QVariant(true));
    state->setIsAdaptiveTimeOn(false);
    EXPECT_EQ(prefs()->value("focus.adaptiveTime"), QVariant(false));
}

TEST_F(CommitmentTest, StoredModesAreReadAtConstruction)
{
    struct Case
    {
        QVariant commitment;
        bool expected;
    };
    for (const Case &c : {Case{false, false}, Case{true, true}, Case{QString("no"), true}, Case{0.0, true}}) {
        prefs()->setValue("focus.commitmentMode", c.commitment);
        prefs()->setValue("focus.adaptiveTime", true);
        MeboAppStateManager fresh(services());
        EXPECT_EQ(fresh.isCommitmentModeOn(), c.expected) << c.commitment.toString().toStdString();
        EXPECT_TRUE(fresh.isAdaptiveTimeOn());
    }
}
