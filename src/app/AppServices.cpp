#include "AppServices.h"

#include "account/KeychainStore.h"
#include "platform/SecretStore.h"

void AppServices::build(QObject *owner)
{
    buildPlatform(owner);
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
    // The secret store goes last: a keyring call still running finishes on it first.
    while (!m_owned.empty()) {
        if (m_owned.size() == 1)
            KeychainStore::waitForIdle(2000);
        const std::function<void()> deleteLast = std::move(m_owned.back());
        m_owned.pop_back();
        deleteLast();
    }
}
