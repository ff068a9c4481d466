#pragma once

#include "StandInServices.h"

#include "account/AgeGate.h"
#include "account/TurnstileGate.h"
#include "foundation/Clock.h"
#include "foundation/WebScheduler.h"
#include "platform/Worker.h"
#include "admin/AdminManager.h"
#include "admin/AdminSnapshot.h"
#include "settings/AppUpdater.h"
#include "settings/FeedbackManager.h"

// The account group's services as the application sets them, for views and activation steps
// that reach them through shared(): the human check, an age gate with no account to merge with,
// an admin check that never answers "admin" and its snapshot, the updater and the feedback
// prompt. A test that hands in its own sets it after these; all are unset again when this goes.
class StandInAccountServices
{
public:
    explicit StandInAccountServices(Preferences *prefs, const CurrentAccount *account = standInAccount())
        : turnstile(prefs),
          ageGate(Clock::system(), prefs, account, nullptr),
          admin([](bool, std::function<void(int, QJsonObject)> done) { done(403, {}); }),
          adminSnapshot(&admin, Clock::system(), QStringLiteral("localhost")),
          updater(Clock::system(), WebScheduler::system(), prefs, Worker::background()),
          feedback(Clock::system(), prefs, account, [] { return false; })
    {
        TurnstileGate::setShared(&turnstile);
        AgeGate::setShared(&ageGate);
        AdminManager::setShared(&admin);
        AdminSnapshot::setShared(&adminSnapshot);
        AppUpdater::setShared(&updater);
        FeedbackManager::setShared(&feedback);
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

    TurnstileGate turnstile;
    AgeGate ageGate;
    AdminManager admin;
    AdminSnapshot adminSnapshot;
    AppUpdater updater;
    FeedbackManager feedback;
};
