#include "TextReveal.h"

#include <algorithm>

namespace TextReveal {

QStringList words(const QString &text)
{
    QStringList out = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 1 < out.size(); ++i)
        out[i].append(QLatin1Char(' '));
    return out;
}

double delayFor(int index)
{
    return wordStagger * std::max(0, index);
}

double totalDuration(int count)
{
    return count <= 0 ? 0 : wordStagger * (count - 1) + wordDuration;
}

} // namespace TextReveal

double DisplayScale::scaleClass(double displayScale)
{
    return displayScale >= 1.5 ? 2.0 : 1.0;
}
