#include "AIDigestStore.h"
#include "platform/Installed.h"

namespace {
AIDigestStore *g_shared = nullptr;
}

AIDigestStore::AIDigestStore(QObject *parent) : QObject(parent)
{}

AIDigestStore *AIDigestStore::shared()
{
    return installedInstance(g_shared, "AIDigestStore");
}

void AIDigestStore::setShared(AIDigestStore *store)
{
    g_shared = store;
}

void AIDigestStore::setReminders(const Digest &digest)
{
    m_reminders = digest;
    emit remindersChanged();
}

void AIDigestStore::setWeek(const Digest &digest)
{
    m_week = digest;
    emit weekChanged();
}

void AIDigestStore::reset()
{
    ++m_generation;
    if (m_reminders) {
        m_reminders.reset();
        emit remindersChanged();
    }
    if (m_week) {
        m_week.reset();
        emit weekChanged();
    }
}
