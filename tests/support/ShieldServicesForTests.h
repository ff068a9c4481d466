#pragma once

#include "AppServices.h"
#include "StandInServices.h"

#include "calendar/AppleCalendarBridge.h"
#include "foundation/Clock.h"
#include "habits/HabitStore.h"
#include "notes/AppleNotesService.h"
#include "screentime/LaunchAtLogin.h"
#include "screentime/NowPlayingService.h"
#include "screentime/ScreenUsageTracker.h"
#include "shield/AppBlockingManager.h"
#include "shield/CheckInWindowManager.h"
#include "shield/FocusModeManager.h"
#include "shield/VideoCheckManager.h"

// Hands `app` the desktop the running test shares (the stand-ins, or a fake the test shared
// first), the devices the application's platform group would have built.
inline void handInSharedDesktop(AppServices &app)
{
    StandInPlatform &platform = standInPlatform();
    app.events = EventStore::shared();
    app.workspace = Workspace::shared();
    app.scripts = ScriptRunner::shared();
    app.shortcuts = &platform.shortcuts;
    app.notifier = Notifier::shared();
    app.input = InputState::shared();
    app.loginItem = &platform.loginItem;
    app.mediaPlayers = &platform.players;
    app.sessionEvents = &platform.session;
}

// The Shield, habits, screen time, notes and calendar services, built by the application's own
// Shield group on the wall clock, `prefs` and this computer's unavailable platform stand-ins, and
// so installed as the process's instances for code that reaches them through shared(). A test
// that needs its own service builds it and sets it over these; all are unset again when this goes.
class ShieldServicesForTests
{
public:
    explicit ShieldServicesForTests(Preferences *prefs, CurrentAccount *account = standInAccount())
    {
        m_app.clock = Clock::system();
        m_app.prefs = prefs;
        m_app.account = account;
        handInSharedDesktop(m_app);
        m_app.buildShield(nullptr);
        calendar = m_app.calendar;
        screenUsage = m_app.screenUsage;
        habits = m_app.habits;
        blocking = m_app.blocking;
        focusMode = m_app.focusMode;
        checkIns = m_app.checkIns;
        videoChecks = m_app.videoChecks;
        nowPlaying = m_app.nowPlaying;
        launchAtLogin = m_app.launchAtLogin;
        notes = m_app.notes;
    }
    ~ShieldServicesForTests()
    {
        AppleCalendarBridge::setShared(nullptr);
        ScreenUsageTracker::setShared(nullptr);
        HabitStore::setShared(nullptr);
        AppBlockingManager::setShared(nullptr);
        FocusModeManager::setShared(nullptr);
        CheckInWindowManager::setShared(nullptr);
        VideoCheckManager::setShared(nullptr);
        NowPlayingService::setShared(nullptr);
        LaunchAtLogin::setShared(nullptr);
        AppleNotesService::setShared(nullptr);
    }
    ShieldServicesForTests(const ShieldServicesForTests &) = delete;
    ShieldServicesForTests &operator=(const ShieldServicesForTests &) = delete;

private:
    AppServices m_app; // owns what the group built; declared first, so it goes last

public:
    AppleCalendarBridge *calendar = nullptr;
    ScreenUsageTracker *screenUsage = nullptr;
    HabitStore *habits = nullptr;
    AppBlockingManager *blocking = nullptr;
    FocusModeManager *focusMode = nullptr;
    CheckInWindowManager *checkIns = nullptr;
    VideoCheckManager *videoChecks = nullptr;
    NowPlayingService *nowPlaying = nullptr;
    LaunchAtLogin *launchAtLogin = nullptr;
    AppleNotesService *notes = nullptr;
};
