#include "Color.h"

#include <cmath>

namespace {
Color blend(const Color &c, const Color &target, double f)
{
    auto mix = [f](double a, double b) { return a + (b - a) * f; };
    return {mix(c.red, target.red), mix(c.green, target.green), mix(c.blue, target.blue), mix(c.opacity, target.opacity)};
}

int channel(double v)
{
    // Halves round away from zero (0.5 -> 128); out-of-gamut values are held to a byte.
    const long n = std::lround(v * 255.0);
    return int(n < 0 ? 0 : (n > 255 ? 255 : n));
}
} // namespace

Color Color::lightened(double fraction) const
{
    return blend(*this, white(), fraction);
}

Color Color::darkened(double fraction) const
{
    return blend(*this, black(), fraction);
}

QString Color::hexRGB() const
{
    return QString::asprintf("#%02x%02x%02x", channel(red), channel(green), channel(blue));
}
