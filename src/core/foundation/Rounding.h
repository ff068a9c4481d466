#pragma once

#include <cmath>
#include <cstdint>

// Rounds to the nearest whole number, halves away from zero: 12.5 gives 13 and -12.5 gives -13
// (qRound gives -12). Values beyond the integer range saturate; NaN gives 0.
inline std::int64_t roundHalfAwayFromZero(double value)
{
    if (std::isnan(value))
        return 0;
    const double r = std::round(value); // std::round already rounds halves away from zero
    if (r >= 9.2e18)
        return INT64_MAX;
    if (r <= -9.2e18)
        return INT64_MIN;
    return static_cast<std::int64_t>(r);
}

// A share from 0 to 1 as a whole percentage, halves away from zero (0.125 gives 13).
inline int percentOf(double share)
{
    const std::int64_t p = roundHalfAwayFromZero(share * 100.0);
    return p > 1000000 ? 1000000 : (p < -1000000 ? -1000000 : static_cast<int>(p));
}
