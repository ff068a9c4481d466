#include "AppServices.h"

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
