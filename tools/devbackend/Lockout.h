#pragma once

// The lock-out: ten wrong passwords for an address (or wrong authenticator codes for a factor)
// within five minutes hold it, the sign-ins still being checked counted as wrong ones, as they
// may fail yet.

#include <QHash>
#include <QList>
#include <QString>

class Clock;

class Lockout
{
public:
    static constexpr int kMaxFailures = 10;
    static constexpr qint64 kFailureWindow = 300;

    explicit Lockout(const Clock &clock) : m_clock(clock) {}

    // Failed tries of `key` in the last five minutes, with the ones still being checked.
    bool tooManyFailures(const QString &key);
    void recordFailure(const QString &key);

    // A password sign-in of `key` whose hashing has not finished.
    void startAttempt(const QString &key) { ++m_attempting[key]; }
    void doneAttempting(const QString &key);

private:
    const Clock &m_clock;
    QHash<QString, QList<qint64>> m_failures;
    QHash<QString, int> m_attempting;
};
