#pragma once

#include <QMutex>

// libical keeps process-wide state (its error flag, the built-in time zones), so every caller in
// the process parses under this one lock. Taking it also makes libical's errors non-fatal: text
// from outside must never be able to abort the process.
namespace IcalLock {

QMutex &mutex();

class Guard
{
public:
    Guard();
    Guard(const Guard &) = delete;
    Guard &operator=(const Guard &) = delete;

private:
    QMutexLocker<QMutex> m_locker;
};

} // namespace IcalLock
