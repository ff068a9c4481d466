#pragma once

#include "FakeAuthManager.h"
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
};

// A fresh state on a manual clock, with fresh neighbour services, for each test.
class SessionTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        AppQuit::resetForTesting();
        terminateRequests = 0;
        AppQuit::setTerminateHandler([this] { ++terminateRequests; });
        shield = std::make_unique<AppBlockingManager>(Workspace::shared(), ScriptRunner::shared(), prefs(), standInAccount());
        AppBlockingManager::setShared(shield.get());
        focus = std::make_unique<FocusModeForTests>();
        FocusModeManager::setShared(focus.get());
        checkIns = std::make_unique<CheckInWindowManager>(&clock);
        CheckInWindowManager::setShared(checkIns.get());
        video = std::make_unique<VideoCheckManager>(VideoCheckManager::Services{shield.get()});
        VideoCheckManager::setShared(video.get());
        habits = std::make_unique<HabitFixtureStore>();
        HabitStore::setShared(habits.get());
        canvas = std::make_unique<CanvasAPIManager>(standInCanvasServices());
        CanvasAPIManager::setShared(canvas.get());
        ai = std::make_unique<ScriptedAI>(&aiGate);
        AITaskFormatter::setShared(ai.get());
        auth = std::make_unique<SignedInAuth>();
        AccountService::setShared(auth.get());
        state = std::make_unique<MeboAppStateManager>(services());
        MeboAppStateManager::setShared(state.get());
        // What the application connects between the Shield and the session.
        QObject::connect(shield.get(), &AppBlockingManager::distractionsBlocked, state.get(),
                         &MeboAppStateManager::recordDistractions);
        QObject::connect(shield.get(), &AppBlockingManager::youTubeBlocked, video.get(), &VideoCheckManager::present);
        QObject::connect(checkIns.get(), &CheckInWindowManager::submitted, state.get(), &MeboAppStateManager::applyCheckIn);
        video->setGoal(state->focusGoal());
        QObject::connect(state.get(), &MeboAppStateManager::focusGoalChanged, video.get(),
                         [this] { video->setGoal(state->focusGoal()); });
    }

    void TearDown() override
    {
        state.reset();
        MeboAppStateManager::setShared(nullptr);
        AccountService::setShared(nullptr);
        AITaskFormatter::setShared(nullptr);
        CanvasAPIManager::setShared(nullptr);
        HabitStore::setShared(nullptr);
        VideoCheckManager::setShared(nullptr);
        CheckInWindowManager::setShared(nullptr);
        FocusModeManager::setShared(nullptr);
        AppBlockingManager::setShared(nullptr);
        AppQuit::resetForTesting();
        SarvelTest::TearDown();
    }

    // What the state reads: this test's clock, preferences and neighbours.
    MeboAppStateManager::Services services()
    {
        return {&clock,       prefs(),    shield.get(), focus.get(),  checkIns.get(),
                habits.get(), auth.get(), ai.get(),     canvas.get(), &chime};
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
    std::unique_ptr<AppBlockingManager> shield;
    std::unique_ptr<FocusModeForTests> focus;
    std::unique_ptr<CheckInWindowManager> checkIns;
    std::unique_ptr<VideoCheckManager> video;
    std::unique_ptr<HabitFixtureStore> habits;
    std::unique_ptr<CanvasAPIManager> canvas;
    std::unique_ptr<ScriptedAI> ai;
    std::unique_ptr<SignedInAuth> auth;
    std::unique_ptr<MeboAppStateManager> state;
};
