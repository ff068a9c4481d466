#pragma once

#include <QDateTime>
#include <QTimeZone>

// Dates in stored JSON are seconds since 2001-01-01 00:00:00 UTC, so files stay readable
// by every version that wrote them.
namespace ReferenceDate {

inline QDateTime epoch()
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
}

inline double toSeconds(const QDateTime &t)
{
    return double(epoch().msecsTo(t)) / 1000.0;
}

inline QDateTime fromSeconds(double s)
{
    return epoch().addMSecs(qint64(s * 1000.0 + (s >= 0 ? 0.5 : -0.5))).toLocalTime();
}

} // namespace ReferenceDate
