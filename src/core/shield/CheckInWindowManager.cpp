#include "CheckInWindowManager.h"

#include "session/MeboAppStateManager.h"

#include <algorithm>

namespace {
CheckInWindowManager *g_shared = nullptr;
}

CheckInWindowManager::CheckInWindowManager(QObject *parent) : QObject(parent) {}

CheckInWindowManager *CheckInWindowManager::shared()
{
    if (!g_shared)
        g_shared = new CheckInWindowManager();
    return g_shared;
}

void CheckInWindowManager::setShared(CheckInWindowManager *instance)
{
    g_shared = instance;
}

void CheckInWindowManager::setIsSessionActive(bool on)
{
    if (on == m_isSessionActive)
        return;
    m_isSessionActive = on;
    emit isSessionActiveChanged();
}

void CheckInWindowManager::setHistory(const QList<CheckIn> &history)
{
    m_history = history;
    emit historyChanged();
}

QVariantList CheckInWindowManager::historyForViews() const
{
    QVariantList out;
    for (const CheckIn &c : m_history)
        out.append(QVariantMap{{QStringLiteral("id"), c.id.toString(QUuid::WithoutBraces)},
                               {QStringLiteral("date"), c.date},
                               {QStringLiteral("progress"), c.progress}});
    return out;
}

void CheckInWindowManager::present()
{
    if (!m_isPresented) {
        m_isPresented = true;
        emit isPresentedChanged();
    }
    emit presented();
}

void CheckInWindowManager::dismiss(bool)
{
    if (!m_isPresented)
        return;
    m_isPresented = false;
    emit isPresentedChanged();
}

void CheckInWindowManager::submit(int progress)
{
    const int clamped = std::clamp(progress, 0, 100);
    CheckIn c;
    c.date = QDateTime::currentDateTime();
    c.progress = clamped;
    m_history.append(c);
    emit historyChanged();
    MeboAppStateManager::shared()->applyCheckIn(clamped);
    dismiss(true);
}
