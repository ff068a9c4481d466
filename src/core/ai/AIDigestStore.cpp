#include "AIDigestStore.h"

namespace {
AIDigestStore *g_shared = nullptr;
}

AIDigestStore::AIDigestStore(QObject *parent) : QObject(parent)
{}

AIDigestStore *AIDigestStore::shared()
{
    Q_ASSERT_X(g_shared, "AIDigestStore::shared", "the app sets its instance at launch");
    return g_shared;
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
