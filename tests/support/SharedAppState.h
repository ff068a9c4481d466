#pragma once

#include "account/AccountScope.h"
#include "session/MeboAppStateManager.h"

#include <QLocale>
#include <optional>

// The application state the pages read, on a test's clock, shared as the application shares
// it, with the pages' dates and numbers in US English; a named account is active. Taking it
// down puts the shared state, the account and the locale back.
class SharedAppState : public MeboAppStateManager
{
public:
    explicit SharedAppState(Clock *clock, const std::optional<QString> &account = std::nullopt)
        : MeboAppStateManager(clock)
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        MeboAppStateManager::setShared(this);
        if (account) {
            AccountScope::setUserID(*account);
            activateAccount(*account);
        }
    }
    ~SharedAppState() override
    {
        MeboAppStateManager::setShared(nullptr);
        AccountScope::setUserID(std::nullopt);
        QLocale::setDefault(QLocale::c());
    }
};
