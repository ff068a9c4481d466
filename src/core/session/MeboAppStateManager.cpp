#include "MeboAppStateManager.h"

namespace {
MeboAppStateManager *g_shared = nullptr;
}

MeboAppStateManager::MeboAppStateManager(Clock *clock, QObject *parent)
    : QObject(parent), m_clock(clock)
{
}

MeboAppStateManager *MeboAppStateManager::shared()
{
    if (!g_shared)
        g_shared = new MeboAppStateManager();
    return g_shared;
}

void MeboAppStateManager::setShared(MeboAppStateManager *instance)
{
    g_shared = instance;
}

void MeboAppStateManager::setSelectedTab(const QString &tab)
{
    QString value = tab;
    // While a session runs the dashboard gives way to the focus page.
    if (m_isTimerActive && value == QLatin1String("dashboard"))
        value = QStringLiteral("focus");
    if (value == m_selectedTab)
        return;
    m_selectedTab = value;
    emit selectedTabChanged();
}

void MeboAppStateManager::setIsShieldActive(bool on)
{
    if (on == m_isShieldActive)
        return;
    m_isShieldActive = on;
    emit isShieldActiveChanged();
}

void MeboAppStateManager::toggleTimer(const QString &)
{
    if (!m_isGoalDefined) {
        setSelectedTab(QStringLiteral("dashboard"));
        return;
    }
}

void MeboAppStateManager::requestStop(CommitmentAction)
{
}

void MeboAppStateManager::addNote()
{
}
