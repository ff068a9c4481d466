#include "SetupText.h"

#include <QRegularExpression>

namespace SetupText {

QString trimmedSpaces(const QString &text)
{
    auto isSpace = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isSpace(text.at(from)))
        ++from;
    while (to > from && isSpace(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

bool containsText(const QString &haystack, const QString &needle)
{
    return haystack.normalized(QString::NormalizationForm_C)
        .contains(needle.normalized(QString::NormalizationForm_C), Qt::CaseInsensitive);
}

QString minutesSeconds(qint64 seconds)
{
    const qint64 s = qMax<qint64>(0, seconds);
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace SetupText

QString SetupText::hoursAndMinutes(const QTime &time, const QLocale &locale)
{
    QString pattern = locale.timeFormat(QLocale::ShortFormat);
    // Seconds and fractions go with the separator before them; a zone goes with its blank.
    static const QRegularExpression seconds(QStringLiteral("[^hHmaApPt']?s{1,2}(\\.z{1,3})?"));
    static const QRegularExpression zone(QStringLiteral("\\s*t+"));
    pattern.remove(seconds);
    pattern.remove(zone);
    return locale.toString(time, pattern.trimmed());
}
