#include "SessionFixture.h"

#include "FakeSessionEvents.h"
#include "session/LaunchOrigin.h"
#include "session/QuitController.h"
#include "session/AppQuit.h"
#include "session/AppCommands.h"
#include "foundation/SaveNotice.h"
#include "guards/SessionGuards.h"
#include "platform/AtomicFile.h"

#include <QSignalSpy>

class QuitControllerTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        standInAccount()->setUserID(QString("acct-1"));
        state->activateAccount("acct-1");
        terminated = 0;
        broughtForward = 0;
        quit = std::make_unique<QuitController>(QuitController::Services{state.get(), focus.get()});
        quit->terminate = [this] { ++terminated; };
        quit->bringForward = [this] { ++broughtForward; };
        AppQuit::setTerminateHandler([this] { quit->requestQuit(); });
    }
    std::unique_ptr<QuitController> quit;
    int terminated = 0;
    int broughtForward = 0;
};

TEST_F(QuitControllerTest, DecisionTable)
{
    enum Session { None, Running, Paused };
    struct Case
    {
        Session session;
        bool commitment;
        bool allowed;
        bool dnd;
        QuitController::Reply reply;
    };
    const Case cases[] = {
        {Running, true, false, false, QuitController::Cancel},        {Running, true, false, true, QuitController::Cancel},
        {Running, true, true, false, QuitController::TerminateNow},   {Running, true, true, true, QuitController::TerminateLater},
        {Running, false, false, false, QuitController::TerminateNow}, {Paused, true, false, false, QuitController::TerminateNow},
        {None, true, false, true, QuitController::TerminateLater},    {None, false, false, false, QuitController::TerminateNow},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(
            QString("session %1 commitment %2 allowed %3 dnd %4").arg(c.session).arg(c.commitment).arg(c.allowed).arg(c.dnd).toStdString());
        TearDown();
        SetUp();
        if (c.session != None) {
            state->setIsCommitmentModeOn(false);
            startRunning();
            if (c.session == Paused) {
                state->requestStop(MeboAppStateManager::Pause);
                state->confirmPause(MeboAppStateManager::NeedBreak, std::nullopt);
            }
        }
        state->setIsCommitmentModeOn(c.commitment);
        if (c.allowed)
            AppQuit::allow();
        focus->setFocusActive(c.dnd);
        bool finished = false;
        EXPECT_EQ(quit->shouldTerminate([&] { finished = true; }), c.reply);
        EXPECT_EQ(state->commitmentRequest().has_value(), c.reply == QuitController::Cancel);
        EXPECT_EQ(broughtForward, c.reply == QuitController::Cancel ? 1 : 0);
        EXPECT_EQ(finished, c.reply == QuitController::TerminateLater);
    }
}

TEST_F(QuitControllerTest, AQuitInCommitmentModeWaitsForTheGateThenForgetsTheSession)
{
    startRunning();
    quit->requestQuit();
    EXPECT_EQ(terminated, 0);
    EXPECT_EQ(state->commitmentRequest(), MeboAppStateManager::Quit);
    EXPECT_TRUE(QFile::exists(file("session")));

    state->confirmCommitment();
    EXPECT_EQ(terminated, 1);
    EXPECT_FALSE(QFile::exists(file("session")));
    quit->requestQuit();
    EXPECT_EQ(terminated, 1) << "the process ends once";
}

TEST_F(QuitControllerTest, CancellingTheGateKeepsTheSessionRunning)
{
    startRunning();
    quit->requestQuit();
    state->cancelCommitment();
    EXPECT_TRUE(state->isTimerActive());
    EXPECT_EQ(terminated, 0);
    quit->requestQuit();
    EXPECT_EQ(state->commitmentRequest(), MeboAppStateManager::Quit);
}

TEST_F(QuitControllerTest, PowerOffSkipsTheGateAndKeepsTheSavedSession)
{
    FakeSessionEvents events;
    events.watchPowerOff([this] { quit->powerOffRequested(); });
    startRunning();
    events.firePowerOff();
    quit->requestQuit();
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(AppQuit::reason(), AppQuit::Reason::powerOff);
    EXPECT_TRUE(QFile::exists(file("session")));
}

TEST_F(QuitControllerTest, PowerOffIsHeldBackExactlyWhileTheClockRuns)
{
    FakeSessionEvents events;
    quit = std::make_unique<QuitController>(QuitController::Services{state.get(), focus.get(), &events});
    startRunning();
    EXPECT_EQ(events.holds, QList<bool>{true});
    state->setIsCommitmentModeOn(false);
    state->requestStop(MeboAppStateManager::Pause);
    state->confirmPause(MeboAppStateManager::NeedBreak, std::nullopt);
    ASSERT_FALSE(state->isTimerActive());
    EXPECT_EQ(events.holds, QList<bool>({true, false}));
}

// Log-out: the session manager announces the end, then the process is told to end.
TEST_F(QuitControllerTest, TerminationFromOutsideIsALogOutOnlyAfterTheAnnouncement)
{
    struct Case
    {
        bool announced;
        bool commitment;
        int terminated;
        bool sessionKept;
        AppQuit::Reason reason;
    };
    const Case cases[] = {
        // SIGTERM alone is an ordinary quit: the gate holds it back in commitment mode...
        {false, true, 0, true, AppQuit::Reason::ordinary},
        // ...and without it the quit forgets the running session.
        {false, false, 1, false, AppQuit::Reason::ordinary},
        // After a log-out was announced it passes the gate and keeps the session, as a power-off.
        {true, true, 1, true, AppQuit::Reason::powerOff},
        {true, false, 1, true, AppQuit::Reason::powerOff},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("announced %1 commitment %2").arg(c.announced).arg(c.commitment).toStdString());
        TearDown();
        SetUp();
        state->setIsCommitmentModeOn(false);
        startRunning();
        state->setIsCommitmentModeOn(c.commitment);
        if (c.announced)
            quit->sessionEndAnnounced();
        EXPECT_FALSE(AppQuit::isAllowed()) << "an announcement alone changes nothing";
        quit->terminationRequested();
        EXPECT_EQ(terminated, c.terminated);
        EXPECT_EQ(QFile::exists(file("session")), c.sessionKept);
        EXPECT_EQ(AppQuit::reason(), c.reason);
        EXPECT_EQ(state->commitmentRequest().has_value(), c.terminated == 0);
    }
}

TEST_F(QuitControllerTest, UpdateInstallKeepsTheSavedSession)
{
    startRunning();
    // How the updater quits once its installer runs.
    AppQuit::allowFor(AppQuit::Reason::updateInstall);
    AppQuit::requestTerminate();
    EXPECT_EQ(terminated, 1) << "the update install passes the gate";
    AppQuit::allowFor(AppQuit::Reason::ordinary);
    EXPECT_EQ(AppQuit::reason(), AppQuit::Reason::updateInstall) << "the reason never goes back";
    EXPECT_TRUE(QFile::exists(file("session")));
}

TEST_F(QuitControllerTest, DoNotDisturbIsTurnedOffBeforeTheQuit)
{
    focus->setFocusActive(true);
    quit->requestQuit();
    EXPECT_EQ(terminated, 1);
}

// The clock saves focus seconds every 30; whatever ends the process writes the rest first.
TEST_F(QuitControllerTest, EveryQuitPathSavesTheFocusSecondsNotYetWritten)
{
    struct Case
    {
        const char *path;
        std::function<void()> quitBy;
        bool ends;
    };
    const Case cases[] = {
        {"window menu", [this] { AppCommands(state.get(), quit.get()).trigger("file.quit"); }, true},
        {"tray", [this] { state->requestStop(MeboAppStateManager::Quit); }, true},
        {"signal", [this] { quit->terminationRequested(); }, true},
        {"power-off",
         [this] {
             quit->powerOffRequested();
             quit->terminationRequested();
         },
         true},
        {"update install",
         [] {
             AppQuit::allowFor(AppQuit::Reason::updateInstall);
             AppQuit::requestTerminate();
         },
         true},
        {"event loop ending", [this] { quit->willTerminate(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        TearDown();
        SetUp();
        state->setIsCommitmentModeOn(false);
        startRunning();
        // The start saved the statistics; the clock's seconds since wait for the 30-second save.
        for (int i = 0; i < 13; ++i)
            step(1);
        const auto secondsOnDisk = [this] {
            return readJson(file("stats")).object().value("focusSecondsByDay").toObject().value("2026-03-04").toDouble();
        };
        ASSERT_EQ(secondsOnDisk(), 0) << "the clock has not saved since the start";
        c.quitBy();
        EXPECT_EQ(terminated, c.ends ? 1 : 0);
        EXPECT_EQ(secondsOnDisk(), 13);
    }
}

TEST_F(QuitControllerTest, CtrlQFromTheWindowGoesThroughTheQuitRules)
{
    AppCommands commands(state.get(), quit.get());
    bool listed = false;
    for (const QVariant &v : commands.commands()) {
        const QVariantMap c = v.toMap();
        if (c.value("id") == "file.quit") {
            listed = true;
            EXPECT_EQ(c.value("menu"), "File");
            EXPECT_EQ(c.value("title"), "Quit Sarvel");
            EXPECT_EQ(c.value("shortcut"), "Ctrl+Q");
        }
    }
    EXPECT_TRUE(listed);

    // During a running session in commitment mode the quit waits at the gate...
    startRunning();
    commands.trigger("file.quit");
    EXPECT_EQ(terminated, 0);
    EXPECT_EQ(state->commitmentRequest(), MeboAppStateManager::Quit);
    EXPECT_EQ(broughtForward, 1);
    // ...and goes through once confirmed, forgetting the running session.
    state->confirmCommitment();
    EXPECT_EQ(terminated, 1);
    EXPECT_FALSE(QFile::exists(file("session")));
}

// A change that cannot be written: a stand-in store's file whose every write gives `reason`
// (empty: it is written).
class QuitWithUnsavedChanges : public QuitControllerTest
{
protected:
    void SetUp() override
    {
        QuitControllerTest::SetUp();
        quit = std::make_unique<QuitController>(
            QuitController::Services{state.get(), focus.get(), nullptr, nullptr, nullptr, &saves});
        quit->terminate = [this] { ++terminated; };
        quit->bringForward = [this] { ++broughtForward; };
        shown = 0;
        quit->showWindow = [this] { ++shown; };
        again = [this](const QString &file) {
            ++writes;
            saves.report(file, reason, again);
            return true;
        };
    }
    void failToSave()
    {
        reason = AtomicFile::diskFullReason();
        saves.report(QStringLiteral("/data/habits-acct-1.json"), reason, again);
        writes = 0;
    }

public:
    ManualWebScheduler scheduler;
    SaveNotice saves{&scheduler};
    SaveNotice::WriteAgain again;
    QString reason;
    int writes = 0;
    int shown = 0;
};

// The student's quit writes again what failed; while it still cannot be written the window
// shows the question, and the quit waits for the answer.
TEST_F(QuitWithUnsavedChanges, TheStudentsQuitAsksFirstAndWaitsForTheAnswer)
{
    struct Case
    {
        const char *name;
        std::function<void(QuitWithUnsavedChanges &)> answer;
        int terminated;
    };
    const Case cases[] = {
        {"Keep Sarvel Open", [](QuitWithUnsavedChanges &t) { t.saves.answerQuit(false); }, 0},
        {"Quit Anyway", [](QuitWithUnsavedChanges &t) { t.saves.answerQuit(true); }, 1},
        // Room came back and the retry wrote everything while the question stood.
        {"written meanwhile",
         [](QuitWithUnsavedChanges &t) {
             t.reason.clear();
             t.scheduler.advance(SaveNotice::kRetrySeconds);
         },
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        failToSave();
        QSignalSpy cancelled(quit.get(), &QuitController::quitCancelled);
        AppCommands(state.get(), quit.get()).trigger(QStringLiteral("file.quit"));
        EXPECT_EQ(writes, 1) << "the quit writes again what failed before it asks";
        EXPECT_TRUE(saves.isAskingBeforeQuit());
        EXPECT_EQ(shown, 1) << "the window comes, closed or not";
        EXPECT_EQ(terminated, 0);

        testing::internal::CaptureStderr();
        c.answer(*this);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(saves.isAskingBeforeQuit());
        EXPECT_EQ(terminated, c.terminated);
        EXPECT_EQ(cancelled.count(), 1 - c.terminated);
        // A change given up at quit is named in the log.
        EXPECT_EQ(log.find("SaveNotice: couldn't save /data/habits-acct-1.json") != std::string::npos,
                  c.terminated == 1 && saves.isFailing())
            << log;
    }

    // Kept open, the next quit asks again.
    TearDown();
    SetUp();
    failToSave();
    quit->requestQuit();
    saves.answerQuit(false);
    quit->requestQuit();
    EXPECT_TRUE(saves.isAskingBeforeQuit());
    EXPECT_EQ(shown, 2);
    // Asked again while the question stands: it only comes forward again.
    quit->requestQuit();
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(writes, 2);
}

// A quit nobody can answer writes what it can, logs what it could not, and ends.
TEST_F(QuitWithUnsavedChanges, AQuitNobodyCanAnswerWritesWhatItCanAndLogsTheRest)
{
    const struct
    {
        const char *name;
        std::function<void(QuitController &)> quitBy;
    } cases[] = {
        {"SIGTERM", [](QuitController &q) { q.terminationRequested(); }},
        {"power-off",
         [](QuitController &q) {
             q.powerOffRequested();
             q.terminationRequested();
         }},
        {"update install",
         [](QuitController &) {
             AppQuit::allowFor(AppQuit::Reason::updateInstall);
             AppQuit::requestTerminate();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        failToSave();
        testing::internal::CaptureStderr();
        c.quitBy(*quit);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(saves.isAskingBeforeQuit());
        EXPECT_EQ(shown, 0);
        EXPECT_EQ(terminated, 1);
        EXPECT_GE(writes, 1) << "it tried once more";
        EXPECT_NE(log.find("SaveNotice: couldn't save /data/habits-acct-1.json: "), std::string::npos) << log;
    }

    // The question stands when SIGTERM comes: the process ends all the same.
    TearDown();
    SetUp();
    failToSave();
    quit->requestQuit();
    ASSERT_TRUE(saves.isAskingBeforeQuit());
    quit->terminationRequested();
    EXPECT_FALSE(saves.isAskingBeforeQuit());
    EXPECT_EQ(terminated, 1);
}

// In commitment mode a quit mid-session meets the gate first; the question comes only when the
// quit would really happen, once the gate let it through.
TEST_F(QuitWithUnsavedChanges, TheCommitmentGateComesBeforeTheQuestion)
{
    startRunning();
    failToSave();
    SessionGuards guards(state.get());
    guards.panelQuit();
    EXPECT_EQ(state->commitmentRequest(), MeboAppStateManager::Quit);
    EXPECT_FALSE(saves.isAskingBeforeQuit());

    state->confirmCommitment();
    EXPECT_TRUE(saves.isAskingBeforeQuit());
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(state->isTimerActive()) << "the session runs on while the student decides";

    saves.answerQuit(true);
    EXPECT_EQ(terminated, 1);
    EXPECT_FALSE(QFile::exists(file("session"))) << "the quit forgets the running session";
}

// Kept open after the gate: the next quit mid-session meets the gate again.
TEST_F(QuitWithUnsavedChanges, AQuitKeptOpenAfterTheGateMeetsTheGateAgain)
{
    startRunning();
    failToSave();
    SessionGuards guards(state.get());
    guards.panelQuit();
    state->confirmCommitment();
    ASSERT_TRUE(saves.isAskingBeforeQuit());
    saves.answerQuit(false);
    EXPECT_FALSE(AppQuit::isAllowed());

    guards.panelQuit();
    EXPECT_EQ(state->commitmentRequest(), MeboAppStateManager::Quit);
    EXPECT_FALSE(saves.isAskingBeforeQuit());
    EXPECT_EQ(terminated, 0);

    // A power-off's permission stays, kept open or not.
    quit->powerOffRequested();
    state->cancelCommitment();
    quit->requestQuit();
    EXPECT_EQ(terminated, 1) << "past the gate, and no question with nobody to answer it";
}

TEST(LaunchOriginTest, OnlyTheAutostartMarkMeansALoginLaunch)
{
    QProcessEnvironment env;
    EXPECT_FALSE(LaunchOrigin::isLoginItemLaunch(env));
    env.insert(LaunchOrigin::loginItemVariable(), "0");
    EXPECT_FALSE(LaunchOrigin::isLoginItemLaunch(env));
    env.insert(LaunchOrigin::loginItemVariable(), "1");
    EXPECT_TRUE(LaunchOrigin::isLoginItemLaunch(env));

    qputenv(qPrintable(LaunchOrigin::loginItemVariable()), "1");
    EXPECT_TRUE(LaunchOrigin::takeLoginItemLaunch());
    EXPECT_FALSE(qEnvironmentVariableIsSet(qPrintable(LaunchOrigin::loginItemVariable())));
    EXPECT_FALSE(LaunchOrigin::takeLoginItemLaunch());
}

#include "session/WindowTitleBar.h"

TEST(WindowTitleBarTest, ButtonsAreCentredInTheStrip)
{
    struct Case
    {
        int index;
        double w;
        double h;
        QPointF origin;
    };
    for (const Case &c : {Case{0, 12, 12, {20, 16}}, Case{1, 14, 16, {39, 14}}, Case{2, 12, 12, {60, 16}}, Case{3, 12, 12, {}}})
        EXPECT_EQ(WindowTitleBar::buttonOrigin(c.index, c.w, c.h), c.origin) << c.index;
    EXPECT_EQ(WindowTitleBar().height(), 44.0);
}
