#include "AppServices.h"

void AppServices::buildGroups(QObject *owner)
{
    buildAccount(owner);
    buildPlanning(owner);
    buildShield(owner);
    buildSession(owner);
    buildAccountLate(owner);
    wireAccount();
    wirePlanning();
    wireShield();
    wireSession();
}

void AppServices::destroy()
{
    // Short work on the shared lane may use a service of any group (the voice engine's check):
    // it ends, within the lane's bound, before any service goes.
    lanes.background.finish("AppServices");
    // In the reverse of their building: the keyring's worker, waiting for a call still running,
    // goes before the secret store it calls.
    while (!m_owned.empty()) {
        const std::function<void()> deleteLast = std::move(m_owned.back());
        m_owned.pop_back();
        deleteLast();
    }
}
