#include "AppServices.h"

#include "account/AuthManager.h"
#include "settings/AppUpdater.h"

#include <QDesktopServices>

void AppServices::buildAccount(QObject *)
{
    auth = AuthManager::shared();
    updater = AppUpdater::shared();
    // An update that cannot install in place sends the student to the website.
    updater->setSiteOpener([](const QUrl &url) { QDesktopServices::openUrl(url); });
}

void AppServices::wireAccount()
{
    // A signed-out phase lets the updater install a downloaded update on the sign-in screen.
    QObject::connect(auth, &AuthManager::signedOutPhaseSet, updater, [u = updater] { u->installIfOnSignInScreen(); });
}
