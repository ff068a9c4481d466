#pragma once

#include "AppServices.h"
#include "FakeAuthManager.h"
#include "ShieldServicesForTests.h"
#include "StandInServices.h"
#include "TestEnvironment.h"

#include "account/AccountScope.h"
#include "account/AgeGate.h"
#include "ai/AITaskFormatter.h"
#include "calendar/AppleCalendarBridge.h"
#include "coursework/CanvasAPIManager.h"
#include "habits/HabitStore.h"
#include "platform/Notifier.h"
#include "session/AppQuit.h"
#include "session/FocusSound.h"
#include "session/MeboAppStateManager.h"
#include "shield/AppBlockingManager.h"
#include "shield/CheckInWindowManager.h"
#include "shield/FocusModeManager.h"
#include "shield/VideoCheckManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <memory>

// An AI client whose answers the test gives by hand.
class ScriptedAI : public AITaskFormatter
{
public:
    explicit ScriptedAI(AgeGate *gate) : AITaskFormatter(standInAIServices(gate)) {}
    struct Pending
    {
        QString goal;
        Context context;
        std::function<void(const MilestonesResult &)> done;
    };
    AIRequest milestones(const QString &goal, const Context &context, std::function<void(const MilestonesResult &)> done) override
    {
        pending.append({goal, context, std::move(done)});
        return std::make_shared<AIRequestHandle>();
    }
    void setProvider(std::optional<Provider> p) { m_provider = p; }
    QList<Pending> pending;
};

class RecordingChime : public ChimePlayer
{
public:
    void play(const QByteArray &wav, double volume) override
    {
        plays.append(wav.size());
        lastVolume = volume;
    }
    QList<qsizetype> plays;
    double lastVolume = 0;
};

class SignedInAuth : public FakeAuthManager
{
public:
    void signIn(const QString &email, std::optional<QString> name) { setSignedIn({QStringLiteral("u"), email, std::move(name)}); }
};

class HabitFixtureStore : public HabitStore
{
public:
    HabitFixtureStore() : HabitStore({Clock::system(), Notifier::shared()}) {}
    void setHabits(const QList<Habit> &h)
    {
        m_habits = h;
        emit habitsChanged();
    }
};

class FocusModeForTests : public FocusModeManager
{
public:
    FocusModeForTests() : FocusModeManager(Clock::system(), &standInPlatform().shortcuts, Preferences::standard()) {}
    using FocusModeManager::setFocusActive;
    void setSetupStateForTest(SetupState s) { setSetupState(s); }
    using FocusModeManager::setLacksSwitch;
    using FocusModeManager::setLastError;
};

// A fresh state on a manual clock, for each test, amid the Shield group the application builds
// and wires, on this computer's stand-ins and the neighbours the test drives by hand.
class SessionTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        AppQuit::resetForTesting();
        terminateRequests = 0;
        AppQuit::setTerminateHandler([this] { ++terminateRequests; });
        focus = std::make_unique<FocusModeForTests>();
        habits = std::make_unique<HabitFixtureStore>();
        canvas = std::make_unique<CanvasAPIManager>(standInCanvasServices());
        ai = std::make_unique<ScriptedAI>(&aiGate);
        auth = std::make_unique<SignedInAuth>();

        app.clock = &clock;
        app.prefs = prefs();
        app.account = standInAccount();
        handInSharedDesktop(app);
        app.chime = &chime;
        app.ai = ai.get();
        app.coursework = canvas.get();
        app.habits = habits.get();
        app.focusMode = focus.get();
        app.buildShield(nullptr);
        shield = app.blocking;
        checkIns = app.checkIns;
        video = app.videoChecks;
        state = std::make_unique<MeboAppStateManager>(services());
        app.state = state.get();
        app.wireShield();
    }

    void TearDown() override
    {
        state.reset();
        app.destroy();
        AppQuit::resetForTesting();
        SarvelTest::TearDown();
    }

    // What the state reads: the application's list over this test's clock, preferences and
    // neighbours, with the account service the test drives (the application's is the full one).
    MeboAppStateManager::Services services()
    {
        MeboAppStateManager::Services s = app.stateServices();
        s.auth = auth.get();
        return s;
    }

    // Moves the clock and lets the 1-second clock run once.
    void step(double seconds)
    {
        clock.advanceSeconds(seconds);
        state->tick();
    }

    void startRunning(qint64 minutes = 25, const QString &goal = QStringLiteral("Essay intro"))
    {
        state->startSession(goal, minutes, QString(), false);
    }

    QString file(const QString &kind, const QString &account = QStringLiteral("acct-1")) const
    {
        return QDir(dataFolder()).filePath(kind + AccountScope::scope(account) + QStringLiteral(".json"));
    }

    QJsonDocument readJson(const QString &path) const
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll());
    }

    void writeFile(const QString &path, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 0))};
    AgeGate aiGate{&clock, Preferences::standard(), standInAccount(), nullptr};
    RecordingChime chime;
    int terminateRequests = 0;
    std::unique_ptr<FocusModeForTests> focus;
    std::unique_ptr<HabitFixtureStore> habits;
    std::unique_ptr<CanvasAPIManager> canvas;
    std::unique_ptr<ScriptedAI> ai;
    std::unique_ptr<SignedInAuth> auth;
    std::unique_ptr<MeboAppStateManager> state;
    // The Shield group's services, built by the application's own steps; the test's neighbours
    // above are handed in and stay the fixture's.
    AppServices app;
    AppBlockingManager *shield = nullptr;
    CheckInWindowManager *checkIns = nullptr;
    VideoCheckManager *video = nullptr;
};
