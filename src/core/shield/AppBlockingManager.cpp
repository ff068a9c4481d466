#include "AppBlockingManager.h"

namespace {
AppBlockingManager *g_shared = nullptr;
}

AppBlockingManager::AppBlockingManager(QObject *parent) : QObject(parent) {}

AppBlockingManager *AppBlockingManager::shared()
{
    if (!g_shared)
        g_shared = new AppBlockingManager();
    return g_shared;
}

void AppBlockingManager::setShared(AppBlockingManager *instance)
{
    g_shared = instance;
}

void AppBlockingManager::setAllowedVideoIDs(const QStringList &ids)
{
    if (ids == m_allowedVideoIDs)
        return;
    m_allowedVideoIDs = ids;
    emit allowedVideoIDsChanged();
}

void AppBlockingManager::start()
{
    if (m_isEnforcing)
        return;
    m_isEnforcing = true;
    emit isEnforcingChanged();
}

void AppBlockingManager::stop()
{
    if (!m_isEnforcing)
        return;
    m_isEnforcing = false;
    emit isEnforcingChanged();
}
