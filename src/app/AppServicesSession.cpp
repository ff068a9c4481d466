#include "AppServices.h"

#include "AccountActivationBindings.h"
#include "AccountTeardownBindings.h"
#include "account/AgeGate.h"
#include "account/AuthManager.h"
#include "ai/AITaskFormatter.h"
#include "assistant/AssistantHistoryStore.h"
#include "coursework/CanvasAPIManager.h"
#include "design/IntroCover.h"
#include "design/MotionPreference.h"
#include "foundation/Preferences.h"
#include "foundation/SaveNotice.h"
#include "foundation/WebScheduler.h"
#include "guards/SessionGuards.h"
#include "habits/HabitStore.h"
#include "home/AuthGateModel.h"
#include "screentime/NowPlayingService.h"
#include "screentime/ScreenUsageTracker.h"
#include "session/AppCommands.h"
#include "session/MeboAppStateManager.h"
#include "session/QuitController.h"
#include "session/WindowTitleBar.h"
#include "settings/AppUpdater.h"
#include "shield/CheckInWindowManager.h"
#include "shield/VideoCheckManager.h"
#include "shield/AppBlockingManager.h"
#include "shield/FocusModeManager.h"

void AppServices::buildSession(QObject *owner)
{
    buildLooks(owner);
    buildSessionState(owner);
    buildGate(owner);
}

void AppServices::buildLooks(QObject *owner)
{
    // The desktop's reduce-motion reading, which the tray and the check-in glow read from launch.
    motion = own(new MotionPreference(prefs, owner));
    MotionPreference::setShared(motion);
    // Covered from launch until the intro host clears it.
    introCover = own(new IntroCover(owner));
    IntroCover::setShared(introCover);
    titleBar = own(new WindowTitleBar(owner));
    WindowTitleBar::setShared(titleBar);
    // The one notice of changes that could not be saved, over the main content; every store
    // built so far or later reports to it.
    saveNotice = own(new SaveNotice(WebScheduler::system(), owner));
    SaveNotice::setShared(saveNotice);
    if (prefs)
        saveNotice->watch(prefs);
}

void AppServices::buildSessionState(QObject *owner)
{
    state = own(new MeboAppStateManager(stateServices(), owner));
    MeboAppStateManager::setShared(state);
    quit = own(new QuitController({state, focusMode, sessionEvents, screenUsage, nowPlaying, saveNotice}, owner));
    commands = own(new AppCommands(state, quit, owner));
    AppCommands::setShared(commands);
    guards = own(new SessionGuards(state, owner));
    SessionGuards::setShared(guards);
    if (saveNotice) {
        saveNotice->watch(state);
        if (habits)
            saveNotice->watch(habits);
        if (screenUsage)
            saveNotice->watch(screenUsage);
        if (assistantHistory)
            saveNotice->watch(assistantHistory);
    }
}

void AppServices::buildGate(QObject *owner)
{
    // The root gate follows the account from launch, window or not: a start at login activates
    // the restored account while the window stays closed.
    gate = own(new AuthGateModel(auth, ageGate, owner));
    AccountActivationBindings::bind(gate->activation(), *this);
    // What the account that goes could not save is written first, while the stores still hold
    // it. A running session belongs to its account: saved for it and stopped when the account goes.
    if (saveNotice)
        QObject::connect(gate, &AuthGateModel::accountLeft, saveNotice, &SaveNotice::retry);
    QObject::connect(gate, &AuthGateModel::accountLeft, state, &MeboAppStateManager::putAwayAccount);
    // At once, before the gate goes on: the updater's start comes first, as it always has.
    QObject::connect(gate, &AuthGateModel::updaterStartRequested, updater, &AppUpdater::start, Qt::DirectConnection);
    AuthGateModel::setShared(gate);
}

MeboAppStateManager::Services AppServices::stateServices() const
{
    return {clock, prefs, blocking, focusMode, checkIns, habits, auth, ai, coursework, chime};
}

void AppServices::wireSession()
{
    // A deleted account's data on this computer goes in the teardown's order.
    AccountTeardownBindings::bind(auth->teardown(), *this);
}
