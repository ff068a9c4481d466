#pragma once

#include "StandInServices.h"

#include "calendar/AppleCalendarBridge.h"
#include "foundation/Clock.h"
#include "habits/HabitStore.h"
#include "notes/AppleNotesService.h"
#include "platform/EventStore.h"
#include "platform/InputState.h"
#include "platform/LoginItem.h"
#include "platform/MediaPlayers.h"
#include "platform/Notifier.h"
#include "platform/ScriptRunner.h"
#include "platform/SessionEvents.h"
#include "platform/ShortcutsTool.h"
#include "platform/Workspace.h"
#include "screentime/LaunchAtLogin.h"
#include "screentime/NowPlayingService.h"
#include "screentime/ScreenUsageTracker.h"
#include "shield/AppBlockingManager.h"
#include "shield/CheckInWindowManager.h"
#include "shield/FocusModeManager.h"
#include "shield/VideoCheckManager.h"

#include <memory>

// The Shield, habits, screen time, notes and calendar services as the application builds them,
// on the wall clock, `prefs` and this computer's unavailable platform stand-ins, installed as the
// process's instances for code that reaches them through shared(). A test that needs its own
// service builds it and sets it over these.
class ShieldServicesForTests
{
public:
    explicit ShieldServicesForTests(Preferences *prefs, const CurrentAccount *account = standInAccount())
    {
        Clock *clock = Clock::system();
        calendar = std::make_unique<AppleCalendarBridge>(EventStore::shared(), clock, prefs);
        ScreenUsageTracker::Environment usage(*clock, *Workspace::shared(), *InputState::shared(), standInPlatform().session,
                                              *ScriptRunner::shared(), *prefs, *account);
        screenUsage = std::make_unique<ScreenUsageTracker>(usage);
        habits = std::make_unique<HabitStore>(HabitStore::Services{clock, Notifier::shared(), screenUsage.get()});
        blocking = std::make_unique<AppBlockingManager>(Workspace::shared(), ScriptRunner::shared(), prefs, account);
        focusMode = std::make_unique<FocusModeManager>(clock, &standInPlatform().shortcuts, prefs);
        checkIns = std::make_unique<CheckInWindowManager>(clock);
        videoChecks = std::make_unique<VideoCheckManager>(VideoCheckManager::Services{blocking.get()});
        NowPlayingService::Environment media(*clock, standInPlatform().players, *prefs, *account);
        nowPlaying = std::make_unique<NowPlayingService>(media);
        launchAtLogin = std::make_unique<LaunchAtLogin>(&standInPlatform().loginItem);
        notes = std::make_unique<AppleNotesService>(ScriptRunner::shared(), prefs, account, nullptr);
        install(true);
    }
    ~ShieldServicesForTests() { install(false); }

    std::unique_ptr<AppleCalendarBridge> calendar;
    std::unique_ptr<ScreenUsageTracker> screenUsage;
    std::unique_ptr<HabitStore> habits;
    std::unique_ptr<AppBlockingManager> blocking;
    std::unique_ptr<FocusModeManager> focusMode;
    std::unique_ptr<CheckInWindowManager> checkIns;
    std::unique_ptr<VideoCheckManager> videoChecks;
    std::unique_ptr<NowPlayingService> nowPlaying;
    std::unique_ptr<LaunchAtLogin> launchAtLogin;
    std::unique_ptr<AppleNotesService> notes;

private:
    void install(bool on)
    {
        AppleCalendarBridge::setShared(on ? calendar.get() : nullptr);
        ScreenUsageTracker::setShared(on ? screenUsage.get() : nullptr);
        HabitStore::setShared(on ? habits.get() : nullptr);
        AppBlockingManager::setShared(on ? blocking.get() : nullptr);
        FocusModeManager::setShared(on ? focusMode.get() : nullptr);
        CheckInWindowManager::setShared(on ? checkIns.get() : nullptr);
        VideoCheckManager::setShared(on ? videoChecks.get() : nullptr);
        NowPlayingService::setShared(on ? nowPlaying.get() : nullptr);
        LaunchAtLogin::setShared(on ? launchAtLogin.get() : nullptr);
        AppleNotesService::setShared(on ? notes.get() : nullptr);
    }
};
