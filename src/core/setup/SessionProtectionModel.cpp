#include "SessionProtectionModel.h"

#include "session/MeboAppStateManager.h"
#include "shield/AppBlockingManager.h"
#include "shield/BrowserConnection.h"
#include "shield/FocusModeManager.h"
#include "platform/ScriptRunner.h"

QString SessionProtectionModel::shieldTextFor(bool isShieldActive, const QStringList &quitAppNames, bool tabsClosed)
{
    if (!isShieldActive)
        return QStringLiteral("Shield is off, so games and social media stay open");
    if (quitAppNames.isEmpty())
        return tabsClosed ? QStringLiteral("Shield on: your blocked apps and social media tabs are closed")
                          : QStringLiteral("Shield on: your blocked apps are closed");
    return QStringLiteral("Shield on \u00B7 closed ") + quitAppNames.join(QStringLiteral(", "));
}

SessionProtectionModel::SessionProtectionModel(MeboAppStateManager *state, AppBlockingManager *blocker, FocusModeManager *focus,
                                               const ScriptRunner *scripts, QObject *parent)
    : QObject(parent), m_state(state), m_blocker(blocker), m_focus(focus), m_scripts(scripts)
{
    connect(state, &MeboAppStateManager::isTimerActiveChanged, this, &SessionProtectionModel::changed);
    connect(state, &MeboAppStateManager::isShieldActiveChanged, this, &SessionProtectionModel::changed);
    connect(blocker, &AppBlockingManager::quitAppNamesChanged, this, &SessionProtectionModel::changed);
    connect(focus, &FocusModeManager::setupStateChanged, this, &SessionProtectionModel::changed);
    connect(focus, &FocusModeManager::isFocusActiveChanged, this, &SessionProtectionModel::changed);
    connect(focus, &FocusModeManager::lastErrorChanged, this, &SessionProtectionModel::changed);
    connect(focus, &FocusModeManager::switchAvailabilityChanged, this, &SessionProtectionModel::changed);
    // Whether tabs close follows the browsers as they connect and go.
    if (BrowserConnectionNotices *notices = scripts ? scripts->connectionNotices() : nullptr)
        connect(notices, &BrowserConnectionNotices::changed, this, &SessionProtectionModel::changed);
}

bool SessionProtectionModel::showsLines() const
{
    return m_state->isTimerActive();
}

QString SessionProtectionModel::shieldText() const
{
    return shieldTextFor(m_state->isShieldActive(), m_blocker->quitAppNames(), BrowserConnection::isConnected(m_scripts));
}

QString SessionProtectionModel::shieldSymbol() const
{
    return m_state->isShieldActive() ? QStringLiteral("shield.fill") : QStringLiteral("shield.slash");
}

double SessionProtectionModel::shieldOpacity() const
{
    return m_state->isShieldActive() ? 0.7 : 0.45;
}

bool SessionProtectionModel::showsSetupRow() const
{
    // Where the desktop has no switch, the row says so in place of a promise.
    return !m_focus->canSwitchOn();
}

QString SessionProtectionModel::focusText() const
{
    if (m_focus->isFocusActive())
        return QStringLiteral("Do Not Disturb is on");
    // The last switch failed and none has worked since.
    if (m_focus->lastError())
        return QStringLiteral("Do Not Disturb didn't turn on");
    return QStringLiteral("Do Not Disturb turns on while the timer runs");
}

void SessionProtectionModel::appeared()
{
    m_focus->refreshSetupState();
}
