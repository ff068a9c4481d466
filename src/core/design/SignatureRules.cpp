#include "SignatureRules.h"

#include <algorithm>
#include <cmath>

namespace SignatureRules {

QString playedKey(const QString &playKey, const QString &text)
{
    return playKey + QLatin1Char('|') + text;
}

QString decimalText(double value)
{
    // Fixed notation with at least one digit after the point, as few as read back the same.
    for (int places = 1; places <= 17; ++places) {
        const QString candidate = QString::number(value, 'f', places);
        if (candidate.toDouble() == value)
            return candidate;
    }
    return QString::number(value, 'f', 17);
}

QString outlineKey(double size, const QString &text)
{
    return decimalText(size) + QLatin1Char('|') + text;
}

double margin(double size)
{
    return std::max(size * 0.08, 2.0);
}

double lineWidth(double size)
{
    return std::max(size * 0.035, 0.8);
}

QSizeF measuredSize(QSizeF ink, double size)
{
    const double m = margin(size);
    return {std::ceil(ink.width() + 2 * m), std::ceil(ink.height() + 2 * m)};
}

StartDecision decideStart(QSet<QString> &playedSet, const QString &playKey, const QString &text, bool reduceMotion,
                          bool waitsForIntro, bool coverActive)
{
    const QString key = playedKey(playKey, text);
    if (reduceMotion || playedSet.contains(key))
        return StartDecision::ShowFinished;
    if (waitsForIntro && coverActive)
        return StartDecision::HoldBlank;
    playedSet.insert(key);
    return StartDecision::Play;
}

QSet<QString> &played()
{
    static QSet<QString> set;
    return set;
}

} // namespace SignatureRules
