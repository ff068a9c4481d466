/*
 * Reveals its content once, either when the registered components have all reported and a short
 * settle wait has passed, or when the safety time-out fires. Reports that arrive before begin only
 * shrink the pending set.
 */
#include "AssetLoadGate.h"

AssetLoadGate::AssetLoadGate(WebScheduler *scheduler, QObject *parent)
    : QObject(parent), m_scheduler(scheduler ? scheduler : WebScheduler::system())
{}

QUuid AssetLoadGate::registerComponent()
{
    const QUuid id = QUuid::createUuid();
    // After the reveal an id is still handed out, but nothing waits for it.
    if (!m_isRevealed)
        m_pending.insert(id);
    return id;
}

void AssetLoadGate::markLoaded(const QUuid &id)
{
    m_pending.remove(id);
    revealIfSettled();
}

void AssetLoadGate::begin()
{
    if (m_started)
        return;
    m_started = true;
    // This ignores pending components: a release at 1.15 would settle at 1.23, but the reveal
    // comes at 1.2.
    m_scheduler->after(safetyTimeout, this, [this] { reveal(); });
    revealIfSettled();
}

void AssetLoadGate::revealIfSettled()
{
    if (!m_started || !m_pending.isEmpty() || m_isRevealed)
        return;
    if (m_settle)
        m_scheduler->cancel(m_settle);
    // Each emptying release re-arms the wait, so a component that registers meanwhile is waited for.
    m_settle = m_scheduler->after(settleDelay, this, [this] {
        m_settle = 0;
        if (m_pending.isEmpty())
            reveal();
    });
}

void AssetLoadGate::reveal()
{
    if (m_isRevealed)
        return;
    m_isRevealed = true;
    emit isRevealedChanged();
}
