/*
 * Holds failure times and running attempts per key in memory, and refuses a key once both together
 * reach the limit.
 */
#include "Lockout.h"

#include "Clock.h"

bool Lockout::tooManyFailures(const QString &key)
{
    QList<qint64> &times = m_failures[key];
    const qint64 now = m_clock.nowSecs();
    times.removeIf([now](qint64 t) { return t <= now - kFailureWindow; });
    // No empty list may stay in the table: recordFailure() calls last() on each entry when it
    // prunes.
    if (times.isEmpty())
        m_failures.remove(key);
    // Seven recent failures and three running attempts make ten, which already holds the key.
    return m_failures.value(key).size() + m_attempting.value(key) >= kMaxFailures;
}

void Lockout::recordFailure(const QString &key)
{
    const qint64 now = m_clock.nowSecs();
    // Many addresses tried once each must not grow the table without end.
    if (m_failures.size() > 10000) {
        for (auto it = m_failures.begin(); it != m_failures.end();)
            it = it->last() <= now - kFailureWindow ? m_failures.erase(it) : std::next(it);
    }
    m_failures[key].append(now);
}

void Lockout::doneAttempting(const QString &key)
{
    if (--m_attempting[key] <= 0)
        m_attempting.remove(key);
}
