/*
 * Computes a damped spring's progress in closed form from elapsed time, and turns that progress
 * into card and stage scale and opacity; no state is kept between frames.
 */
#include "StageSpring.h"

#include <algorithm>
#include <cmath>

double StageSpring::position(double seconds, double response, double dampingFraction)
{
    if (seconds <= 0)
        return 0;
    const double omega = 2 * M_PI / response;
    const double zeta = dampingFraction;
    if (zeta >= 1) {
        // Critically damped (or more): no overshoot.
        return 1 - std::exp(-omega * seconds) * (1 + omega * seconds);
    }
    // Zeta is below 1 here, so omegaD is above zero and can divide. The defaults peak near 1.011
    // after about 0.35 s.
    const double omegaD = omega * std::sqrt(1 - zeta * zeta);
    const double decay = std::exp(-zeta * omega * seconds);
    return 1 - decay * (std::cos(omegaD * seconds) + zeta * omega / omegaD * std::sin(omegaD * seconds));
}

double StageSpring::settleTime(double response, double dampingFraction)
{
    // The envelope of the swing, e^(-zeta omega t) / sqrt(1 - zeta^2), bounds the distance left.
    const double omega = 2 * M_PI / response;
    // Keeps zeta off 0 and 1, where the divisions below would fail.
    const double zeta = std::clamp(dampingFraction, 0.05, 0.999);
    const double bound = 1 / std::sqrt(1 - zeta * zeta);
    // With the defaults: ln(1.747 / 0.001) / (0.82 * 15.71), about 0.58 s.
    return std::log(bound / 0.001) / (zeta * omega);
}

double StageSpring::travelAt(double from, double to, double seconds)
{
    // Lands exactly on the target instead of a fraction short.
    if (seconds >= settleTime())
        return to;
    return from + (to - from) * position(seconds);
}

double StageSpring::cardScale(double travel)
{
    // Clamping hides the overshoot; travel 0.5 gives 0.97.
    return kCardStartScale + (1 - kCardStartScale) * std::clamp(travel, 0.0, 1.0);
}

double StageSpring::cardOpacity(double travel)
{
    return std::clamp(travel, 0.0, 1.0);
}

double StageSpring::stageOpacity(double travel)
{
    return 1 - std::clamp(travel, 0.0, 1.0);
}
