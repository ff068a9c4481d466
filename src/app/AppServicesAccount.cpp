#include "AppServices.h"

#include "account/AgeGate.h"
#include "account/AuthManager.h"
#include "account/CurrentAccount.h"
#include "account/TurnstileGate.h"
#include "foundation/WebScheduler.h"
#include "session/MeboAppStateManager.h"
#include "admin/AdminManager.h"
#include "admin/AdminSnapshot.h"
#include "settings/AppUpdater.h"
#include "settings/FeedbackManager.h"

#include <QTimeZone>

void AppServices::buildAccount(QObject *owner)
{
    buildAccountState(owner);
    buildSignIn(owner);
    buildAccountServices(owner);
}

void AppServices::buildAccountState(QObject *owner)
{
    if (!account)
        account = own(new CurrentAccount);

    turnstile = own(new TurnstileGate(prefs, owner));
    TurnstileGate::setShared(turnstile);
}

void AppServices::buildSignIn(QObject *owner)
{
    auth = own(new AuthManager({clock, prefs, turnstile, webAuth, *keychain}, owner));
    AccountService::setShared(auth);
    // The stored session is read off the GUI thread; the window shows the loader meanwhile.
    auth->start();
}

void AppServices::buildAccountServices(QObject *owner)
{
    ageGate = own(new AgeGate(clock, prefs, account, auth, owner));
    AgeGate::setShared(ageGate);

    admin = own(
        new AdminManager(
            [a = auth](bool checkOnly, std::function<void(int, QJsonObject)> done) {
                // With no sign-in there is no account to be an administrator.
                if (!a) {
                    done(403, {});
                    return;
                }
                // The overview's days are this computer's, in the zone it has at each request.
                a->adminOverview(checkOnly, QString::fromLatin1(QTimeZone::systemTimeZoneId()), std::move(done));
            },
            owner));
    AdminManager::setShared(admin);
    // The console's figures come from one snapshot per reply; its update alert names the site.
    const QUrl site = AppUpdater::site();
    const QString siteHost = site.port() > 0 ? site.host() + u':' + QString::number(site.port()) : site.host();
    adminSnapshot = own(new AdminSnapshot(admin, clock, siteHost, std::nullopt, owner));
    AdminSnapshot::setShared(adminSnapshot);

    updater = own(new AppUpdater(clock, WebScheduler::system(), prefs, lanes.updates, owner));
    AppUpdater::setShared(updater);
    // An update that cannot install in place sends the student to the website.
    updater->setSiteOpener(openUrl);
}

void AppServices::buildAccountLate(QObject *owner)
{
    // The feedback prompt never shows during a running focus session.
    feedback = own(new FeedbackManager(
        clock, prefs, account, [s = state] { return s && s->isTimerActive(); }, owner));
    FeedbackManager::setShared(feedback);
}

void AppServices::wireAccount()
{
    // The updater installs a downloaded update only on the sign-in screen; a signed-out phase
    // lets it try.
    updater->setSignInScreenProbe([a = auth] { return a->phase().is(AuthPhase::SignedOut); });
    QObject::connect(auth, &AuthManager::signedOutPhaseSet, updater, [u = updater] { u->installIfOnSignInScreen(); });
}
