#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The console's figure texts. Numbers are plain decimals with no grouping; percentages round
// halves away from zero. A figure given as a printf format ("%.1f") is written by printfFixed.
namespace AdminFormat {

// "13%" for 1 of 8; "0%" for a total of 0; "-13%" for -1 of 8.
QString percent(qint64 part, qint64 total);
// The whole part of a double, cut toward zero and written in full (400.5 gives "400").
QString wholeNumber(double value);
// "never" without a date; else the date relative to `now` ("yesterday", "3 hours ago").
QString relative(const std::optional<QDateTime> &date, const QDateTime &now);
// Outside text for a one-line place (an address in a row): each line break (LF, CR, CR LF,
// vertical tab, form feed, next line, line or paragraph separator) becomes one space.
QString oneLine(const QString &text);

// A figure against the one of the window before.
enum class Trend { Up, Down, Flat };
// "no change", "new", "▲ 13%", "▼ 1%".
QString deltaText(double current, double previous);
// Up (green) when current is greater, down (red) when smaller, flat (muted) when equal.
Trend deltaTrend(double current, double previous);

} // namespace AdminFormat
