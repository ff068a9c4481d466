#include "ChartTicks.h"

#include <algorithm>
#include <cmath>

namespace ChartTicks {

QList<double> nice(double maximum, int wanted, double minimumStep)
{
    if (!(maximum > 0) || !std::isfinite(maximum))
        return {0.0, 1.0};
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
        if (v >= maximum - step * 1e-9)
            break;
    }
    return ticks;
}

} // namespace ChartTicks
