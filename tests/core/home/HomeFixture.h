#pragma once

#include "../session/SessionFixture.h"
#include "StandInServices.h"
#include "TestLane.h"

#include "foundation/WebScheduler.h"
#include "platform/MediaPlayers.h"
#include "screentime/NowPlayingService.h"
#include "admin/AdminManager.h"

#include <QAbstractItemModelTester>
#include <ctime>
#include <ostream>

// Every home test runs in one zone with daylight saving (clocks go forward on 29 March 2026).
inline const bool kHomeTestZone = [] {
    qputenv("TZ", "Europe/Berlin");
    tzset();
    return true;
}();

inline std::ostream &operator<<(std::ostream &os, const QString &s)
{
    return os << s.toStdString();
}

// An administrator check the test answers.
class ScriptedAdmin : public AdminManager
{
public:
    ScriptedAdmin() : AdminManager({}) {}
    using AdminManager::setIsAdmin;
};

// Now playing as the test sets it.
class ScriptedNowPlaying : public NowPlayingService
{
public:
    explicit ScriptedNowPlaying(const Environment &env) : NowPlayingService(env) {}
    using NowPlayingService::setAccess;
    using NowPlayingService::setRunningPlayers;
    using NowPlayingService::setTrack;
    void connect() override { ++connects; }
    void send(const QString &command) override { sent.append(command); }
    int connects = 0;
    QStringList sent;
};

// The session fixture with the shell's neighbours.
class HomeTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        NowPlayingService::Environment env(*Clock::system(), standInPlatform().players, *prefs(), *standInAccount(),
                                           mediaLane);
        nowPlaying = std::make_unique<ScriptedNowPlaying>(env);
    }
    void TearDown() override
    {
        nowPlaying.reset();
        SessionTest::TearDown();
    }

    ScriptedAdmin admin;
    TestLane mediaLane;
    std::unique_ptr<ScriptedNowPlaying> nowPlaying;
    ManualWebScheduler scheduler;
};

// A habit store on the test's clock whose habits the test sets.
class ClockedHabitStore : public HabitStore
{
public:
    explicit ClockedHabitStore(Clock *clock) : HabitStore({clock, Notifier::shared()}) {}
    void setHabitsForTest(const QList<Habit> &h)
    {
        m_habits = h;
        emit habitsChanged();
    }
};

// Assignments as the test lists them.
class ListedCanvas : public CanvasAPIManager
{
public:
    ListedCanvas() : CanvasAPIManager(standInCanvasServices()) {}
    void setAssignmentsForTest(const QList<CanvasAssignment> &list)
    {
        m_assignments = list;
        emit assignmentsChanged();
    }
};

inline Habit makeHabit(const QString &name, Habit::Schedule schedule, const QDateTime &created)
{
    Habit h;
    h.name = name;
    h.symbol = QStringLiteral("book.fill");
    h.schedule = std::move(schedule);
    h.createdAt = created;
    return h;
}

inline CanvasAssignment assignment(const QString &title, std::optional<QDateTime> due)
{
    CanvasAssignment a;
    a.id = title;
    a.title = title;
    a.dueDate = std::move(due);
    return a;
}
