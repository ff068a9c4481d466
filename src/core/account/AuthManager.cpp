#include "AuthManager.h"

#include <QTimer>

namespace {
AuthManager *g_shared = nullptr;
}

AuthManager::AuthManager(QObject *parent) : QObject(parent) {}

AuthManager *AuthManager::shared()
{
    if (!g_shared)
        g_shared = new AuthManager();
    return g_shared;
}

void AuthManager::setShared(AuthManager *instance)
{
    g_shared = instance;
}

std::optional<AuthManager::User> AuthManager::user() const
{
    return m_phase == SignedIn ? m_user : std::nullopt;
}

void AuthManager::serverDataForExport(std::function<void(std::optional<QJsonObject>)> done)
{
    QTimer::singleShot(0, this, [done = std::move(done)] {
        if (done)
            done(std::nullopt);
    });
}

void AuthManager::setSignedIn(const User &user)
{
    m_user = user;
    setPhase(SignedIn);
}

void AuthManager::setPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    emit phaseChanged();
}
