#pragma once

#include "AppServices.h"
#include "StandInServices.h"

#include "account/AgeGate.h"
#include "account/TurnstileGate.h"
#include "admin/AdminManager.h"
#include "admin/AdminSnapshot.h"
#include "foundation/Clock.h"
#include "settings/AppUpdater.h"
#include "settings/FeedbackManager.h"

// The account group's services as the application builds them with no sign-in, for views and
// activation steps that reach them through shared(): the human check, an age gate with no
// account to merge with, an admin check that never answers "admin" and its snapshot, the updater
// and the feedback prompt, which sees no session running. A test that hands in its own sets it
// after these; all are unset again when this goes.
class StandInAccountServices
{
public:
    explicit StandInAccountServices(Preferences *prefs, CurrentAccount *account = standInAccount())
    {
        m_app.clock = Clock::system();
        m_app.prefs = prefs;
        m_app.account = account;
        m_app.buildAccountState(nullptr);
        m_app.buildAccountServices(nullptr);
        m_app.buildAccountLate(nullptr);
        turnstile = m_app.turnstile;
        ageGate = m_app.ageGate;
        admin = m_app.admin;
        adminSnapshot = m_app.adminSnapshot;
        updater = m_app.updater;
        feedback = m_app.feedback;
    }
    ~StandInAccountServices()
    {
        FeedbackManager::setShared(nullptr);
        AppUpdater::setShared(nullptr);
        AdminSnapshot::setShared(nullptr);
        AdminManager::setShared(nullptr);
        AgeGate::setShared(nullptr);
        TurnstileGate::setShared(nullptr);
    }
    StandInAccountServices(const StandInAccountServices &) = delete;
    StandInAccountServices &operator=(const StandInAccountServices &) = delete;

private:
    AppServices m_app; // owns what the steps built; declared first, so it goes last

public:
    TurnstileGate *turnstile = nullptr;
    AgeGate *ageGate = nullptr;
    AdminManager *admin = nullptr;
    AdminSnapshot *adminSnapshot = nullptr;
    AppUpdater *updater = nullptr;
    FeedbackManager *feedback = nullptr;
};
