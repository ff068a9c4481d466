#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// The key that names a day in stored tables (habits, focus statistics, screen time), in the local
// calendar and time zone, read afresh on each call.
namespace DayKey {

// "%04d-%02d-%02d" of the date in the local calendar.
QString key(const QDate &date);
QString key(const QDateTime &date);

// The start of the day a key names ("2025-3-7" reads as well as "2025-03-07"); nothing unless
// the text holds exactly three numbers that form a real date.
std::optional<QDateTime> date(const QString &key);

// The first moment of the date's local day.
QDateTime startOfDay(const QDateTime &date);

} // namespace DayKey
