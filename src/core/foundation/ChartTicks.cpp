/*
 * Picks round axis steps for a maximum and writes the tick values as text with just enough
 * decimals.
 */
#include "ChartTicks.h"

#include <algorithm>
#include <cmath>

namespace ChartTicks {

QList<double> nice(double maximum, int wanted, double minimumStep)
{
    if (!(maximum > 0) || !std::isfinite(maximum))
        return {0.0, 1.0};
    // A maximum of 7 with 4 wanted gives 1.75, magnitude 1 and step 2, so the ticks are 0, 2, 4,
    // 6, 8.
    const double rough = maximum / std::max(1, wanted);
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = magnitude;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (rough <= m * magnitude) {
            step = m * magnitude;
            break;
        }
    }
    step = std::max(step, minimumStep);
    QList<double> ticks;
    for (double v = 0;; v += step) {
        ticks.append(v);
        // Ten additions of 0.1 land just under 1.0; the tolerance accepts that tick instead of
        // adding one at 1.1.
        if (v >= maximum - step * 1e-9)
            break;
    }
    return ticks;
}

QStringList labels(const QList<double> &ticks)
{
    // The step's first significant digit sets the decimals: a step of 0.05 needs two, 2 none.
    int decimals = 0;
    if (ticks.size() >= 2) {
        const double step = std::abs(ticks.at(1) - ticks.at(0));
        if (step > 0 && std::isfinite(step))
            decimals = std::clamp(int(-std::floor(std::log10(step) + 1e-9)), 0, 12);
    }
    QStringList out;
    for (double v : ticks) {
        QString text = QString::number(v, 'f', decimals);
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        if (text == QLatin1String("-0"))
            text = QStringLiteral("0");
        out.append(text);
    }
    return out;
}

} // namespace ChartTicks
