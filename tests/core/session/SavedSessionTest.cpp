#include "SessionFixture.h"

#include "foundation/ReferenceDate.h"
#include "home/AuthGateModel.h"

class SavedSessionTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        standInAccount()->setUserID(QString("acct-1"));
    }
    void writeSaved(double secondsAhead, qint64 total = 1500, const char *extra = R"(,"distractions":2)")
    {
        const double end = ReferenceDate::toSeconds(clock.now()) + secondsAhead;
        writeFile(file("session"),
                  QString(R"({"goal":"Read chapter 4","endDate":%1,"totalSeconds":%2,"plannedSeconds":1500,"shieldOn":false%3})")
                      .arg(end, 0, 'f', 3)
                      .arg(total)
                      .arg(extra)
                      .toUtf8());
    }
};

TEST_F(SavedSessionTest, RecordHoldsExactlySixKeys)
{
    state->activateAccount("acct-1");
    state->startSession("Read chapter 4", 25, QString(), false);
    const QJsonObject saved = readJson(file("session")).object();
    EXPECT_EQ(saved.keys(), (QStringList{"distractions", "endDate", "goal", "plannedSeconds", "shieldOn", "totalSeconds"}));
    EXPECT_TRUE(saved.value("endDate").isDouble());
    EXPECT_DOUBLE_EQ(saved.value("endDate").toDouble(), ReferenceDate::toSeconds(clock.now()) + 1500);
    EXPECT_EQ(saved.value("goal").toString(), "Read chapter 4");
    EXPECT_TRUE(saved.value("shieldOn").toBool());
    EXPECT_EQ(saved.value("distractions").toInteger(), 0);

    state->recordDistractions(2);
    EXPECT_EQ(readJson(file("session")).object().value("distractions").toInteger(), 2);
    state->setIsCommitmentModeOn(false);
    state->requestStop(MeboAppStateManager::Pause);
    state->confirmPause(MeboAppStateManager::NeedBreak, std::nullopt);
    EXPECT_FALSE(QFile::exists(file("session"))) << "a paused session has no file";
}

TEST_F(SavedSessionTest, RestoresWithFiveWholeSecondsLeft)
{
    struct Case
    {
        double ahead;
        bool resumes;
    };
    for (const Case &c : {Case{5.9, true}, Case{4.9, false}, Case{-30, false}}) {
        SCOPED_TRACE(c.ahead);
        TearDown();
        SetUp();
        writeSaved(c.ahead);
        state->activateAccount("acct-1");
        EXPECT_EQ(state->isTimerActive(), c.resumes);
        if (c.resumes) {
            EXPECT_EQ(state->timerSecondsRemaining(), 5);
            EXPECT_EQ(state->focusGoal(), "Read chapter 4");
            EXPECT_FALSE(state->isShieldActive());
            EXPECT_FALSE(shield->isEnforcing());
            EXPECT_EQ(state->sessionDistractions(), 2);
            EXPECT_EQ(state->timerTotalSeconds(), 1500);
            EXPECT_TRUE(chime.plays.isEmpty()) << "a restored session starts without the chime";
            EXPECT_TRUE(QFile::exists(file("session")));
        } else {
            EXPECT_FALSE(QFile::exists(file("session")));
        }
    }
}

TEST_F(SavedSessionTest, StartingWhileRunningSavesTheNewLengthForARestore)
{
    state->activateAccount("acct-1");
    state->startSession("Read chapter 4", 25, QString(), false);
    step(60);
    state->startFocus("Write the summary", 50, false);
    const QJsonObject saved = readJson(file("session")).object();
    EXPECT_EQ(saved.value("plannedSeconds").toInteger(), 3000);
    EXPECT_EQ(saved.value("totalSeconds").toInteger(), 3000);
    EXPECT_EQ(saved.value("goal").toString(), "Write the summary");

    // A new process restores what the file says.
    state.reset();
    state = std::make_unique<MeboAppStateManager>(services());
    state->activateAccount("acct-1");
    ASSERT_TRUE(state->isTimerActive());
    EXPECT_EQ(state->plannedTotalSeconds(), 3000);
    EXPECT_EQ(state->timerTotalSeconds(), 3000);
    EXPECT_EQ(state->timerSecondsRemaining(), 3000);
    EXPECT_EQ(state->focusGoal(), "Write the summary");
}

TEST_F(SavedSessionTest, AFarOffEndIsBoundedOrSetAside)
{
    // An end date past any calendar does not decode: the file is set aside.
    writeFile(file("session"),
              R"({"goal":"g","endDate":1e16,"totalSeconds":1500,"plannedSeconds":1500,"shieldOn":false,"distractions":0})");
    state->activateAccount("acct-1");
    EXPECT_FALSE(state->isTimerActive());
    EXPECT_TRUE(QFile::exists(file("session") + ".unreadable"));

    // A length past what any session can have is set aside too.
    TearDown();
    SetUp();
    writeSaved(900, MeboAppStateManager::maxSessionSeconds + 1);
    state->activateAccount("acct-1");
    EXPECT_FALSE(state->isTimerActive());
    EXPECT_TRUE(QFile::exists(file("session") + ".unreadable"));

    // Thousands of years ahead, but a date: it resumes, and a tick costs one second's work.
    TearDown();
    SetUp();
    writeSaved(2.0e11);
    state->activateAccount("acct-1");
    ASSERT_TRUE(state->isTimerActive());
    const qint64 before = state->timerSecondsRemaining();
    EXPECT_EQ(before, qint64(2.0e11));
    step(1);
    EXPECT_EQ(state->timerSecondsRemaining(), before - 1);
    EXPECT_EQ(state->totalFocusSecondsToday(), 1);
}

TEST_F(SavedSessionTest, TotalGrowsToTheTimeLeft)
{
    writeSaved(900, 600);
    state->activateAccount("acct-1");
    EXPECT_EQ(state->timerTotalSeconds(), 900);
    EXPECT_EQ(state->timerSecondsRemaining(), 900);
}

TEST_F(SavedSessionTest, AMissingKeyIsNotRestored)
{
    writeSaved(900, 1500, "");
    state->activateAccount("acct-1");
    EXPECT_FALSE(state->isTimerActive());
    EXPECT_TRUE(QFile::exists(file("session") + ".unreadable"));
}

TEST_F(SavedSessionTest, ARunningSessionIsNotReplacedByTheFile)
{
    startRunning(10, "Now");
    writeSaved(900);
    state->activateAccount("acct-1");
    EXPECT_EQ(state->focusGoal(), "Now");
}

TEST_F(SavedSessionTest, OrdinaryQuitForgetsTheFile)
{
    state->activateAccount("acct-1");
    startRunning();
    ASSERT_TRUE(QFile::exists(file("session")));
    state->endRunningSessionForQuit();
    EXPECT_FALSE(QFile::exists(file("session")));
}

// The running session belongs to its account, whatever the way out: signing out, or another
// account signing in. It is saved for that account and stopped; the next account starts clean;
// the first account finds it again at its next sign-in, as after a restart.
TEST_F(SavedSessionTest, TheRunningSessionStaysWithItsAccountWhateverTheWayOut)
{
    for (const bool signOutFirst : {true, false}) {
        SCOPED_TRACE(signOutFirst ? "signed out, then another account" : "another account straight away");
        TearDown();
        SetUp();
        standInAccount()->setUserID(std::nullopt);
        // The gate as the application wires it, with the two steps this needs.
        AuthGateModel gate(auth.get(), &aiGate);
        gate.activation().scopeReader = [] { return standInAccount()->userID(); };
        gate.activation().bind(QStringLiteral("accountScope"), [](const QString &id) { standInAccount()->setUserID(id); });
        gate.activation().bind(QStringLiteral("appState"), [this](const QString &id) { state->activateAccount(id); });
        QObject::connect(&gate, &AuthGateModel::accountLeft, state.get(), &MeboAppStateManager::putAwayAccount);
        gate.start();
        auto signIn = [&](const QString &id) {
            auth->setPhase(AuthPhase::signedIn({id, id + QStringLiteral("@school.edu"), std::nullopt}));
            QCoreApplication::processEvents();
            ASSERT_EQ(state->accountUserID(), id);
        };

        signIn(QStringLiteral("acct-a"));
        state->startSession(QStringLiteral("Read chapter 4"), 25, QString(), false);
        state->addMilestone(QStringLiteral("Outline the answer"));
        step(60);
        ASSERT_TRUE(state->isTimerActive());
        ASSERT_TRUE(shield->isEnforcing());
        ASSERT_FALSE(state->milestoneList().isEmpty());

        if (signOutFirst) {
            auth->setPhase(AuthPhase::signedOut());
            EXPECT_FALSE(state->isTimerActive()) << "the session went on counting while nobody was signed in";
            EXPECT_FALSE(shield->isEnforcing());
        }
        signIn(QStringLiteral("acct-b"));
        EXPECT_FALSE(state->isTimerActive());
        EXPECT_FALSE(state->isGoalDefined());
        EXPECT_EQ(state->focusGoal(), QString()) << "the next account sees the goal of the one before";
        EXPECT_TRUE(state->milestoneList().isEmpty());
        EXPECT_FALSE(shield->isEnforcing());
        EXPECT_EQ(state->timerSecondsRemaining(), state->timerTotalSeconds());
        EXPECT_FALSE(QFile::exists(file("session", QStringLiteral("acct-b"))));
        const QJsonObject kept = readJson(file("session", QStringLiteral("acct-a"))).object();
        EXPECT_EQ(kept.value("goal").toString(), QStringLiteral("Read chapter 4")) << "the session was not kept for its account";
        // Time B spends is not A's.
        step(30);
        EXPECT_EQ(state->stats().focusSecondsByDay.value(QStringLiteral("2026-03-04")), 0);

        auth->setPhase(AuthPhase::signedOut());
        signIn(QStringLiteral("acct-a"));
        EXPECT_TRUE(state->isTimerActive()) << "the account's session did not come back";
        EXPECT_EQ(state->focusGoal(), QStringLiteral("Read chapter 4"));
        EXPECT_EQ(state->timerSecondsRemaining(), 25 * 60 - 90);
        ASSERT_FALSE(state->milestoneList().isEmpty());
        EXPECT_EQ(state->milestoneList().last().text, QStringLiteral("Outline the answer"));
        EXPECT_TRUE(shield->isEnforcing());
        EXPECT_EQ(state->stats().focusSecondsByDay.value(QStringLiteral("2026-03-04")), 60);
    }
}
