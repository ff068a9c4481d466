/*
 * Keeps one lazily created admin flag holder, replaceable through setShared; activateAccount
 * resets the flag to false, and isAdminChanged is emitted only when the value really changes.
 */
#include "AdminManager.h"

namespace {
AdminManager *g_shared = nullptr;
}

AdminManager::AdminManager(QObject *parent) : QObject(parent) {}

AdminManager *AdminManager::shared()
{
    if (!g_shared)
        g_shared = new AdminManager();
    return g_shared;
}

void AdminManager::setShared(AdminManager *instance)
{
    g_shared = instance;
}

void AdminManager::activateAccount()
{
    setIsAdmin(false);
}

void AdminManager::setIsAdmin(bool isAdmin)
{
    if (m_isAdmin == isAdmin)
        return;
    m_isAdmin = isAdmin;
    emit isAdminChanged();
}
