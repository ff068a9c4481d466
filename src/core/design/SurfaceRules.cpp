#include "SurfaceRules.h"

#include <algorithm>
#include <cmath>

namespace SurfaceRules {

double scrollPhase(double itemStart, double itemLength, double visibleStart, double visibleLength)
{
    if (itemLength <= 0)
        return 0;
    const double itemEnd = itemStart + itemLength;
    const double visibleEnd = visibleStart + visibleLength;
    if (itemStart < visibleStart)
        return -std::min(1.0, (visibleStart - itemStart) / itemLength);
    if (itemEnd > visibleEnd)
        return std::min(1.0, (itemEnd - visibleEnd) / itemLength);
    return 0;
}

RevealLook scrollReveal(double phase)
{
    const double p = std::clamp(phase, -1.0, 1.0);
    const double k = std::abs(p);
    return {1 - k, 1 - 0.03 * k, 14 * p};
}

double glassBoxWashOpacity(double accentOpacity, double tintOpacity)
{
    return accentOpacity * tintOpacity;
}

} // namespace SurfaceRules
