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

namespace {

// The cubic timing curve through (0, 0), (x1, y1), (x2, y2) and (1, 1), at time fraction x.
double cubicTiming(double x, double x1, double y1, double x2, double y2)
{
    auto at = [](double s, double a, double b) {
        const double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    // x(s) rises from 0 to 1 for control points within [0, 1]: halve towards the s that gives x.
    double lo = 0, hi = 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        (at(mid, x1, x2) < x ? lo : hi) = mid;
    }
    return at((lo + hi) / 2, y1, y2);
}

double fraction(double seconds, double from, double length)
{
    if (length <= 0)
        return seconds >= from ? 1 : 0;
    return std::clamp((seconds - from) / length, 0.0, 1.0);
}

} // namespace

Writing writingAt(double seconds, double delay, double duration)
{
    delay = std::max(0.0, delay);
    duration = std::max(0.0, duration);
    Writing w;
    const double pen = fraction(seconds, delay, duration);
    w.stroke = pen <= 0 ? 0 : pen >= 1 ? 1 : cubicTiming(pen, 0.2, 0.2, 0.8, 0.9);
    const double f = fraction(seconds, delay + fillDelayFraction * duration, fillDuration);
    w.fill = 1 - (1 - f) * (1 - f);
    return w;
}

double writingEnd(double delay, double duration)
{
    delay = std::max(0.0, delay);
    duration = std::max(0.0, duration);
    return std::max(delay + duration, delay + fillDelayFraction * duration + fillDuration);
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
