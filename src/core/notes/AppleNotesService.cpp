#include "AppleNotesService.h"

#include "account/AccountScope.h"
#include "foundation/Preferences.h"

namespace {
AppleNotesService *g_shared = nullptr;
}

AppleNotesService::AppleNotesService(QObject *parent) : QObject(parent) {}

AppleNotesService *AppleNotesService::shared()
{
    if (!g_shared)
        g_shared = new AppleNotesService();
    return g_shared;
}

void AppleNotesService::setShared(AppleNotesService *instance)
{
    g_shared = instance;
}

void AppleNotesService::connect()
{
    setConnected(true);
    Preferences::standard()->setValue(connectedKey + AccountScope::suffix(), true);
}

void AppleNotesService::disconnect()
{
    setConnected(false);
    Preferences::standard()->remove(connectedKey + AccountScope::suffix());
}

void AppleNotesService::activateAccount()
{
    setConnected(Preferences::standard()->boolValue(connectedKey + AccountScope::suffix(), false));
}

void AppleNotesService::setConnected(bool on)
{
    if (on == m_isConnected)
        return;
    m_isConnected = on;
    emit isConnectedChanged();
}
