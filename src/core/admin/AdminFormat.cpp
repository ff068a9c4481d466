#include "AdminFormat.h"

#include "foundation/DateText.h"
#include "foundation/Rounding.h"

#include <algorithm>
#include <cmath>

namespace AdminFormat {

QString percent(qint64 part, qint64 total)
{
    if (total == 0)
        return QStringLiteral("0%");
    const double share = double(part) / double(total) * 100.0;
    return QString::number(roundHalfAwayFromZero(share)) + u'%';
}

QString wholeNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Written from the double itself: a size beyond 64 bits is never squeezed into an integer.
    return QString::number(std::trunc(value), 'f', 0);
}

QString relative(const std::optional<QDateTime> &date, const QDateTime &now)
{
    if (!date)
        return QStringLiteral("never");
    return DateText::relative(*date, now);
}

QString deltaText(double current, double previous)
{
    if (previous == 0)
        return current == 0 ? QStringLiteral("no change") : QStringLiteral("new");
    const double change = (current - previous) / previous * 100.0;
    if (std::fabs(change) < 0.5)
        return QStringLiteral("no change");
    const QString arrow = change > 0 ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC");
    return arrow + u' ' + QString::number(roundHalfAwayFromZero(std::fabs(change))) + u'%';
}

Trend deltaTrend(double current, double previous)
{
    if (current > previous)
        return Trend::Up;
    if (current < previous)
        return Trend::Down;
    return Trend::Flat;
}

QString oneLine(const QString &text)
{
    const auto isBreak = [](QChar c) {
        switch (c.unicode()) {
        case u'\n':
        case u'\r':
        case 0x0B:
        case 0x0C:
        case 0x85:
        case 0x2028:
        case 0x2029:
            return true;
        }
        return false;
    };
    if (std::none_of(text.cbegin(), text.cend(), isBreak))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isBreak(text[i])) {
            out += text[i];
            continue;
        }
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        out += u' ';
    }
    return out;
}

} // namespace AdminFormat
