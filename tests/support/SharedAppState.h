#pragma once

#include "StateServices.h"

#include "StandInServices.h"
#include "guards/SessionGuards.h"
#include "session/AppCommands.h"
#include "session/MeboAppStateManager.h"
#include "session/QuitController.h"

#include <QLocale>
#include <optional>

// The session services the views reach, built on one state as the application builds them and
// shared for QML: the state, the quit rules, the menu commands and the guards. Taking it down
// unshares them.
class SharedSession : public MeboAppStateManager
{
public:
    explicit SharedSession(const MeboAppStateManager::Services &services)
        : MeboAppStateManager(services), quit({this, services.focusMode}), commands(this, &quit), guards(this)
    {
        MeboAppStateManager::setShared(this);
        AppCommands::setShared(&commands);
        SessionGuards::setShared(&guards);
    }
    ~SharedSession() override
    {
        SessionGuards::setShared(nullptr);
        AppCommands::setShared(nullptr);
        MeboAppStateManager::setShared(nullptr);
    }

    QuitController quit;
    AppCommands commands;
    SessionGuards guards;
};

// The application state the pages read, on a test's clock, shared as the application shares
// it, with the pages' dates and numbers in US English; a named account is active. Taking it
// down puts the shared state, the account and the locale back.
class SharedAppState : public SharedSession
{
public:
    explicit SharedAppState(Clock *clock, const std::optional<QString> &account = std::nullopt)
        : SharedSession(stateServices(clock))
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        if (account) {
            standInAccount()->setUserID(*account);
            activateAccount(*account);
        }
    }
    ~SharedAppState() override
    {
        standInAccount()->setUserID(std::nullopt);
        QLocale::setDefault(QLocale::c());
    }
};
