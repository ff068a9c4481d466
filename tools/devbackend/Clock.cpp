/*
 * Adds elapsed time to a set start, or reads system time.
 */
#include "Clock.h"

void Clock::startAt(const QDateTime &start)
{
    m_start = start;
    m_sinceStart.start();
}

QDateTime Clock::now() const
{
    return m_start ? m_start->addMSecs(m_sinceStart.elapsed()) : QDateTime::currentDateTimeUtc();
}
