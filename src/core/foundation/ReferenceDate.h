#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <optional>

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

// The years 1 to 9999, in seconds from the epoch.
constexpr double minSeconds = -63113904000.0; // 0001-01-01 00:00:00 UTC
constexpr double maxSeconds = 252423993599.999; // 9999-12-31 23:59:59.999 UTC

// A date read from a file can be anything: only a finite number within the years 1 to 9999
// is a date; anything else is a value that does not decode.
inline std::optional<QDateTime> checkedFromSeconds(double s)
{
    if (!std::isfinite(s) || s < minSeconds || s > maxSeconds)
        return std::nullopt;
    return epoch().addMSecs(qint64(std::llround(s * 1000.0))).toLocalTime();
}

// For values this program computed or already bounded: held to the same years instead of
// overflowing; not a number gives an invalid date.
inline QDateTime fromSeconds(double s)
{
    if (std::isnan(s))
        return {};
    return *checkedFromSeconds(std::clamp(s, minSeconds, std::floor(maxSeconds)));
}

} // namespace ReferenceDate
