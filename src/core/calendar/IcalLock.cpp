/*
 * Sets libical's error mode once per process, with the lock already held by `m_locker`.
 */
#include "IcalLock.h"

#include <libical/ical.h>

namespace IcalLock {

QMutex &mutex()
{
    static QMutex m;
    return m;
}

Guard::Guard() : m_locker(&mutex())
{
    static const bool once = [] {
        icalerror_set_errors_are_fatal(0);
        return true;
    }();
    Q_UNUSED(once);
}

} // namespace IcalLock
