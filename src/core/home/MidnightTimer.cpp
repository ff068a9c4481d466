#include "MidnightTimer.h"

#include <algorithm>

MidnightTimer::MidnightTimer(Clock *clock, QObject *parent) : QObject(parent), m_clock(clock)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &MidnightTimer::fire);
}

qint64 MidnightTimer::msecsToNextMidnight(const QDateTime &now)
{
    const QDateTime next = now.date().addDays(1).startOfDay();
    return std::max<qint64>(1, now.msecsTo(next));
}

void MidnightTimer::start()
{
    // A late wake-up (sleep) fires at once on the next look; a day is far below the timer's limit.
    m_timer.start(int(std::min<qint64>(msecsToNextMidnight(m_clock->now()), 24LL * 3600 * 1000 + 3600 * 1000)));
}

void MidnightTimer::fire()
{
    emit passed();
    start();
}
