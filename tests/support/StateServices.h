#pragma once

#include "ai/AITaskFormatter.h"
#include "coursework/CanvasAPIManager.h"
#include "foundation/Preferences.h"
#include "habits/HabitStore.h"
#include "session/MeboAppStateManager.h"
#include "shield/AppBlockingManager.h"
#include "shield/CheckInWindowManager.h"
#include "shield/FocusModeManager.h"
#include "shield/VideoCheckManager.h"

// What a test's session state reads: its clock, the test's preferences and the Shield, habit,
// AI and coursework services the test has shared (or their process instances); no
// account service (a new account is named from nothing) and no chime.
inline MeboAppStateManager::Services stateServices(Clock *clock, Preferences *prefs)
{
    MeboAppStateManager::Services s;
    s.clock = clock;
    s.prefs = prefs;
    s.shield = AppBlockingManager::shared();
    s.focusMode = FocusModeManager::shared();
    s.checkIns = CheckInWindowManager::shared();
    s.habits = HabitStore::shared();
    s.ai = AITaskFormatter::shared();
    s.coursework = CanvasAPIManager::shared();
    return s;
}

// The same over the preference store the test installed.
inline MeboAppStateManager::Services stateServices(Clock *clock)
{
    return stateServices(clock, Preferences::standard());
}

// Runs a session of `minutes` on `goal` to its end on `clock`, a second at a time, as the
// session's tick does: it ends as finished (with commitment mode off, nothing holds it back).
inline void runSessionToItsEnd(MeboAppStateManager &state, ManualClock &clock, const QString &goal, int minutes = 5)
{
    state.setIsCommitmentModeOn(false);
    state.startFocus(goal, minutes, false);
    for (int i = 0; i < minutes * 60; ++i) {
        clock.advanceSeconds(1);
        state.tick();
    }
}
