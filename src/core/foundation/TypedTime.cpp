/*
 * Turns a time of day into the text a field shows, and typed text back into a time. text() writes
 * with the pattern format() derives from the locale, while parse() is looser: it takes off a
 * morning or afternoon mark first, then matches the digits left. Nothing is kept between calls.
 */
#include "TypedTime.h"

#include <QRegularExpression>
#include <QStringList>

namespace TypedTime {

QString format(const QLocale &locale)
{
    // Seconds and what leads to them go; quoted text stays as it is.
    const QString full = locale.timeFormat(QLocale::ShortFormat);
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < full.size(); ++i) {
        const QChar c = full.at(i);
        // A doubled quote flips the flag twice, so the state after it is unchanged.
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u's') {
            out += c;
            continue;
        }
        while (i + 1 < full.size() && full.at(i + 1) == u's')
            ++i;
        // The separator before the seconds goes with them: "h:mm:ss AP" is "h:mm:" here, becomes
        // "h:mm", and the rest makes "h:mm AP".
        while (!out.isEmpty() && (out.back() == u':' || out.back() == u'.' || out.back() == u' '))
            out.chop(1);
    }
    return out;
}

QString text(const QTime &time, const QLocale &locale)
{
    return locale.toString(time, format(locale));
}

std::optional<QTime> parse(const QString &text, const QLocale &locale)
{
    QString t = text.simplified().toLower();
    // A morning or afternoon mark at the end: the locale's own, or am/pm in their usual forms.
    std::optional<bool> afternoon;
    const auto cut = [&t](const QString &mark) {
        // Every string ends with an empty mark, so a locale without one would otherwise turn each
        // time into an afternoon.
        if (mark.isEmpty() || !t.endsWith(mark))
            return false;
        t.chop(mark.size());
        t = t.trimmed();
        return true;
    };
    const QStringList morning{locale.amText().toLower(), QStringLiteral("a.m."), QStringLiteral("am"), QStringLiteral("a")};
    const QStringList later{locale.pmText().toLower(), QStringLiteral("p.m."), QStringLiteral("pm"), QStringLiteral("p")};
    for (const QString &mark : later) {
        if (cut(mark)) {
            afternoon = true;
            break;
        }
    }
    if (!afternoon) {
        for (const QString &mark : morning) {
            if (cut(mark)) {
                afternoon = false;
                break;
            }
        }
    }
    static const QRegularExpression apart(QStringLiteral("^(\\d{1,2})(?:[:.h ](\\d{2}))?$"));
    // The first group gives back a digit when it must: "930" reads as 9 and 30, "1430" as 14 and
    // 30.
    static const QRegularExpression together(QStringLiteral("^(\\d{1,2})(\\d{2})$"));
    auto m = apart.match(t);
    if (!m.hasMatch())
        m = together.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    int hour = m.captured(1).toInt();
    const int minute = m.hasCaptured(2) ? m.captured(2).toInt() : 0;
    if (minute > 59)
        return std::nullopt;
    if (afternoon) {
        // With a mark the hour is on the 12-hour clock, so "14:30 pm" is refused.
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // The remainder makes 12 count as 0: 12 am gives 0, 12 pm gives 12, 2 pm gives 14.
        hour = hour % 12 + (*afternoon ? 12 : 0);
    } else if (hour > 23) {
        return std::nullopt;
    }
    return QTime(hour, minute);
}

bool movesHour(const QString &shown, int cursorPosition)
{
    qsizetype hourEnd = 0;
    while (hourEnd < shown.size() && shown.at(hourEnd).isDigit())
        ++hourEnd;
    // In "14:30" positions 0 to 2 move the hour, 3 onwards the minute.
    return cursorPosition <= hourEnd;
}

} // namespace TypedTime
