#include "SpringMotion.h"

#include <QtMath>

namespace SpringMotion {

namespace {
constexpr double kStepSeconds = 0.016;
}

Parameters forResponse(double responseSeconds, double dampingFraction)
{
    if (responseSeconds <= 0 || dampingFraction < 0)
        return {};
    // Chosen so that each 16 ms step moves exactly as the continuous spring does over 16 ms:
    // the stepped motion's two roots are the spring's, e^(p·16 ms). With ω = 2π / response
    // and ζ the damping fraction, the roots multiply to e^(−2ζω·dt) and add up to
    // 2·e^(−ζω·dt)·cos(ω·√(1−ζ²)·dt) (cosh past critical damping).
    const double omega = 2 * M_PI / responseSeconds;
    const double decay = std::exp(-dampingFraction * omega * kStepSeconds);
    const double shape = 1 - dampingFraction * dampingFraction;
    const double swing = shape >= 0 ? std::cos(omega * std::sqrt(shape) * kStepSeconds)
                                    : std::cosh(omega * std::sqrt(-shape) * kStepSeconds);
    const double product = decay * decay;
    const double sum = 2 * decay * swing;
    const double damping = 1 - product;
    return {(2 - damping - sum) / kStepSeconds, damping};
}

} // namespace SpringMotion
