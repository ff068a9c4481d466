#include "AdminReader.h"

#include <QVariant>
#include <cmath>
#include <limits>

namespace AdminReader {

namespace {

// The value of a JSON number truncated toward zero, when it lies within 64 bits.
std::optional<qint64> truncated(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (!value.isDouble())
        return std::nullopt;
    // Integral numbers the parser kept exact need no trip through a double.
    const QVariant exact = value.toVariant();
    if (exact.userType() == QMetaType::LongLong)
        return exact.toLongLong();
    const double t = std::trunc(value.toDouble());
    // 2^63 is exact as a double; anything at or beyond it (and NaN, infinities) is mistyped.
    constexpr double limit = 9223372036854775808.0;
    if (!(t >= -limit && t < limit))
        return std::nullopt;
    return static_cast<qint64>(t);
}

int twoDigits(QStringView s, qsizetype at)
{
    const QChar a = s[at], b = s[at + 1];
    if (a < u'0' || a > u'9' || b < u'0' || b > u'9')
        return -1;
    return (a.unicode() - u'0') * 10 + (b.unicode() - u'0');
}

int fourDigits(QStringView s, qsizetype at)
{
    const int hi = twoDigits(s, at), lo = twoDigits(s, at + 2);
    return hi < 0 || lo < 0 ? -1 : hi * 100 + lo;
}

// "yyyy-MM-dd" exactly, a date the calendar has.
std::optional<QDate> isoDate(QStringView s)
{
    if (s.size() != 10 || s[4] != u'-' || s[7] != u'-')
        return std::nullopt;
    const int y = fourDigits(s, 0), m = twoDigits(s, 5), d = twoDigits(s, 8);
    if (y < 0 || m < 0 || d < 0 || !QDate::isValid(y, m, d))
        return std::nullopt;
    return QDate(y, m, d);
}

// "yyyy-MM-ddTHH:mm:ss" then "Z" or "+hh:mm" / "-hh:mm"; nothing else.
std::optional<QDateTime> rfc3339(QStringView s)
{
    if (s.size() < 20 || s[10] != u'T' || s[13] != u':' || s[16] != u':')
        return std::nullopt;
    const std::optional<QDate> date = isoDate(s.first(10));
    const int h = twoDigits(s, 11), mi = twoDigits(s, 14), sec = twoDigits(s, 17);
    if (!date || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59)
        return std::nullopt;
    int offsetSeconds = 0;
    const QStringView zone = s.sliced(19);
    if (zone == u"Z") {
        offsetSeconds = 0;
    } else {
        if (zone.size() != 6 || (zone[0] != u'+' && zone[0] != u'-') || zone[3] != u':')
            return std::nullopt;
        const int oh = twoDigits(zone, 1), om = twoDigits(zone, 4);
        if (oh < 0 || oh > 23 || om < 0 || om > 59)
            return std::nullopt;
        offsetSeconds = (oh * 3600 + om * 60) * (zone[0] == u'-' ? -1 : 1);
    }
    const QDateTime wall(*date, QTime(h, mi, sec), Qt::UTC);
    return wall.addSecs(-offsetSeconds);
}

} // namespace

std::optional<qint64> decimal(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i >= text.size())
        return std::nullopt;
    // Accumulated as a negative number, whose range reaches one further than the positive one.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    if (value == lowest)
        return std::nullopt;
    return -value;
}

qint64 integer(const QJsonValue &value)
{
    if (value.isString())
        return decimal(value.toString()).value_or(0);
    return truncated(value).value_or(0);
}

std::optional<qint64> numberAsInteger(const QJsonValue &value)
{
    return truncated(value);
}

std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const QVariant exact = value.toVariant();
    if (exact.userType() == QMetaType::LongLong)
        return exact.toLongLong();
    const double d = value.toDouble();
    if (std::trunc(d) != d)
        return std::nullopt;
    return truncated(value);
}

double numberAsFloat(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool() ? 1.0 : 0.0;
    return value.isDouble() ? value.toDouble() : 0.0;
}

std::optional<QDateTime> day(const QJsonValue &value, const QTimeZone &zone)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    const std::optional<QDate> date = isoDate(QStringView(text).first(std::min<qsizetype>(10, text.size())));
    if (!date)
        return std::nullopt;
    // Qt finds the first valid moment of a day that begins inside a daylight-saving gap.
    const QDateTime start = date->startOfDay(zone);
    if (!start.isValid())
        return std::nullopt;
    return start;
}

std::optional<QDateTime> timestamp(const QJsonValue &value)
{
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    QString text = value.toString();
    text.replace(u' ', u'T');
    const qsizetype dot = text.indexOf(u'.');
    if (dot >= 0) {
        qsizetype zoneAt = -1;
        for (qsizetype i = dot; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u'Z' || c == u'+' || c == u'-') {
                zoneAt = i;
                break;
            }
        }
        const QString zone = zoneAt >= 0 ? text.sliced(zoneAt) : QStringLiteral("Z");
        text = text.first(dot) + zone;
    }
    if (text.endsWith(QLatin1String("+00")))
        text += QLatin1String(":00");
    return rfc3339(text);
}

} // namespace AdminReader
