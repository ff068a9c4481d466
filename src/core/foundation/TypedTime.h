#pragma once

#include <QLocale>
#include <QString>
#include <QTime>
#include <optional>

// A time of day as a field shows it and as a student types it, in the computer's language.
namespace TypedTime {

// The locale's short time with hours and minutes only (the C locale's own has seconds).
QString format(const QLocale &locale);
QString text(const QTime &time, const QLocale &locale);
// Its short time, or 24-hour "14:30", "1430", "14", with or without "am"/"pm" ("2:30 pm",
// "2pm"); none when the text names no time of day.
std::optional<QTime> parse(const QString &text, const QLocale &locale);
// Whether Up and Down at `cursorPosition` in `shown` move the hour (the cursor stands in or just
// after the leading digits) rather than the minute.
bool movesHour(const QString &shown, int cursorPosition);

} // namespace TypedTime
