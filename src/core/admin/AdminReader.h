#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QStringView>
#include <QTimeZone>
#include <optional>

// The lenient readers of the admin overview reply. None fails: a value that is missing, null or
// of another kind reads as the caller's default (0, none). Numbers beyond the 64-bit range are
// read as mistyped rather than cut to some other value.
namespace AdminReader {

// A JSON number truncated toward zero (true 1, false 0), or a decimal text: an optional sign,
// then ASCII digits only. Anything else, and anything beyond 64 bits, gives 0.
qint64 integer(const QJsonValue &value);
// A JSON number truncated toward zero (true 1, false 0); none for other kinds or beyond 64 bits.
std::optional<qint64> numberAsInteger(const QJsonValue &value);
// A JSON number with an exactly integral value within 64 bits; none otherwise.
std::optional<qint64> wholeNumber(const QJsonValue &value);
// A JSON number as a double (true 1, false 0); 0 for other kinds.
double numberAsFloat(const QJsonValue &value);
// An optional sign, then one or more ASCII digits and nothing else, within 64 bits.
std::optional<qint64> decimal(QStringView text);

// The first ten characters of a text as yyyy-MM-dd, at the start of that day in `zone`.
std::optional<QDateTime> day(const QJsonValue &value, const QTimeZone &zone);
// An RFC 3339 time to the second ("2024-05-01T08:30:00Z", "…+02:00"); a space for the "T",
// fractional seconds dropped, "+00" taken as "+00:00" and no zone after a fraction as UTC.
std::optional<QDateTime> timestamp(const QJsonValue &value);

} // namespace AdminReader
