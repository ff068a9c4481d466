#include "GradualBlur.h"

#include <algorithm>
#include <cmath>

namespace GradualBlur {

QList<double> blurAmounts()
{
    QList<double> out;
    for (int i = 0; i <= 64; ++i)
        out.append((std::pow(2.0, 4.0 * i / 64) - 1) / 15);
    return out;
}

double tintMaskAt(double t)
{
    return 6 * std::pow(t, 5) - 15 * std::pow(t, 4) + 10 * std::pow(t, 3);
}

double roomBelow(double contentHeight, double visibleMaxY)
{
    return std::max(0.0, contentHeight - visibleMaxY);
}

double reveal(double room, double height)
{
    if (height <= 0)
        return 0;
    return std::min(1.0, std::max(0.0, room / height));
}

} // namespace GradualBlur
