#include "FocusModeManager.h"

namespace {
FocusModeManager *g_shared = nullptr;
}

FocusModeManager::FocusModeManager(QObject *parent) : QObject(parent) {}

FocusModeManager *FocusModeManager::shared()
{
    if (!g_shared)
        g_shared = new FocusModeManager();
    return g_shared;
}

void FocusModeManager::setShared(FocusModeManager *instance)
{
    g_shared = instance;
}

void FocusModeManager::refreshSetupState()
{
    setSetupState(NotSetUp);
}

void FocusModeManager::activate(std::function<void()> done)
{
    if (done)
        done();
}

void FocusModeManager::deactivate(std::function<void()> done)
{
    if (done)
        done();
}

void FocusModeManager::setFocusActive(bool on)
{
    if (on == m_isFocusActive)
        return;
    m_isFocusActive = on;
    emit isFocusActiveChanged();
}

void FocusModeManager::setSetupState(SetupState state, const QString &waitingName)
{
    if (state == m_setupState && waitingName == m_waitingShortcutName)
        return;
    m_setupState = state;
    m_waitingShortcutName = waitingName;
    emit setupStateChanged();
}
