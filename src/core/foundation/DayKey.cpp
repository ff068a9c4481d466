/*
 * Turns a moment into its local date and that date into a zero-padded key, and reads keys back by
 * gathering their numeric pieces.
 */
#include "DayKey.h"

#include <QList>
#include <QStringList>

#include <limits>

namespace DayKey {

namespace {

QDate localDay(const QDateTime &t)
{
    return t.toLocalTime().date();
}

// Reads a whole decimal number with an optional leading plus sign, nothing else.
std::optional<int> wholeNumber(const QString &piece)
{
    qsizetype i = 0;
    if (piece.startsWith(QLatin1Char('+')))
        i = 1;
    if (i >= piece.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < piece.size(); ++i) {
        const QChar c = piece.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the piece is.
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return int(value);
}

} // namespace

QString key(const QDate &date)
{
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

QString key(const QDateTime &date)
{
    return key(localDay(date));
}

std::optional<QDateTime> date(const QString &key)
{
    QList<int> numbers;
    // Empty and non-numeric pieces are passed over, not refused; only the count of numbers left
    // decides.
    for (const QString &piece : key.split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
        if (const auto n = wholeNumber(piece))
            numbers.append(*n);
    }
    if (numbers.size() != 3)
        return std::nullopt;
    const QDate d(numbers.at(0), numbers.at(1), numbers.at(2));
    if (!d.isValid())
        return std::nullopt;
    // The first moment that exists on that day, which is later than midnight where a clock change
    // skips it.
    return d.startOfDay();
}

QDateTime startOfDay(const QDateTime &date)
{
    return localDay(date).startOfDay();
}

} // namespace DayKey
