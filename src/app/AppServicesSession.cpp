#include "AppServices.h"

#include "AccountActivationBindings.h"
#include "AccountTeardownBindings.h"
#include "account/AuthManager.h"
#include "home/AuthGateModel.h"
#include "session/AppCommands.h"
#include "session/MeboAppStateManager.h"
#include "session/QuitController.h"
#include "settings/AppUpdater.h"
#include "guards/SessionGuards.h"
#include "signin/AgeGate.h"

void AppServices::buildSession(QObject *owner)
{
    state = MeboAppStateManager::shared();
    commands = AppCommands::shared();
    guards = SessionGuards::shared();
    quit = new QuitController(state, owner);
    QuitController::setShared(quit);

    // The root gate follows the account from launch, window or not: a start at login activates
    // the restored account while the window stays closed.
    gate = new AuthGateModel(auth, AgeGate::shared(), owner);
    AccountActivationBindings::bind(gate->activation());
    gate->startUpdater = [u = updater] { u->start(); };
    AuthGateModel::setShared(gate);
}

void AppServices::wireSession()
{
    // A deleted account's data on this computer goes in the teardown's order.
    AccountTeardownBindings::bind(auth->teardown());
}
