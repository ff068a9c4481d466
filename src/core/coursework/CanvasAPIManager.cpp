#include "CanvasAPIManager.h"

#include "account/AccountScope.h"
#include "account/KeychainStore.h"
#include "foundation/Preferences.h"

namespace {
CanvasAPIManager *g_shared = nullptr;
}

CanvasAPIManager::CanvasAPIManager(QObject *parent) : QObject(parent) {}

CanvasAPIManager *CanvasAPIManager::shared()
{
    if (!g_shared)
        g_shared = new CanvasAPIManager();
    return g_shared;
}

void CanvasAPIManager::setShared(CanvasAPIManager *instance)
{
    g_shared = instance;
}

void CanvasAPIManager::unlink()
{
    const QString service = QStringLiteral("com.sarvel.SarvelMeboApp.canvas-v2");
    const QString suffix = AccountScope::suffix();
    for (const char *item : {"classroom.refreshToken", "canvas.accessToken", "canvas.calendarFeedURL"})
        KeychainStore::remove(service, QString::fromLatin1(item) + suffix);
    Preferences::standard()->remove(QStringLiteral("canvas.host") + suffix);
    Preferences::standard()->remove(QStringLiteral("canvas.linkMethod") + suffix);
    if (m_linkMethod) {
        m_linkMethod.reset();
        emit linkMethodChanged();
    }
    if (!m_assignments.isEmpty()) {
        m_assignments.clear();
        emit assignmentsChanged();
    }
}

void CanvasAPIManager::refresh(std::function<void()> done)
{
    if (done)
        done();
}
