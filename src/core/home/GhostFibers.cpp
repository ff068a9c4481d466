#include "GhostFibers.h"

#include <algorithm>
#include <cmath>

QList<GhostFibers::Fiber> GhostFibers::fibers(int layers, double width, double height, double t)
{
    QList<Fiber> out;
    if (layers <= 0)
        return out;
    const int n = layers;
    const double m = std::max(n, 2) - 1;
    const double a1 = 0.02 * height, a2 = 0.05 * height, wd = std::max(width, 1.0);
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        Fiber f;
        f.phase = 1.7 * i;
        f.base = (0.15 + 0.65 * i / m) * height;
        f.weight = 0.5 + 0.5 * i / m;
        auto y = [&](double x) {
            return f.base + a1 * std::sin(3 * (x / wd) - 0.15 * t + f.phase) + a2 * std::sin(6 * (x / wd) + 0.3 * t + f.phase);
        };
        if (width >= 0) {
            f.points.append(QPointF(0, y(0)));
            for (double x = 10; x <= width; x += 10)
                f.points.append(QPointF(x, y(x)));
        }
        out.append(f);
    }
    return out;
}

double GhostFibers::fastestSpeed(double height)
{
    // Each wave's amplitude times its drift in radians per second.
    return std::max(height, 0.0) * (0.02 * 0.15 + 0.05 * 0.3);
}

double GhostFibers::frameSeconds(double height)
{
    const double speed = fastestSpeed(height);
    if (speed <= 0)
        return kSlowestFrameSeconds;
    return std::clamp(kLargestStepPoints / speed, kFrameSeconds, kSlowestFrameSeconds);
}
