#pragma once

#include <QString>

// An sRGB colour: red, green, blue and opacity, each from 0 to 1.
struct Color
{
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 1;

    static constexpr Color rgb255(int r, int g, int b, double opacity = 1) { return {r / 255.0, g / 255.0, b / 255.0, opacity}; }
    static constexpr Color white(double opacity = 1) { return {1, 1, 1, opacity}; }
    static constexpr Color black(double opacity = 1) { return {0, 0, 0, opacity}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    // Applying an opacity multiplies the colour's own.
    Color withOpacity(double factor) const { return {red, green, blue, opacity * factor}; }

    // Every component, opacity included, moves linearly towards white (black) by `fraction`.
    Color lightened(double fraction) const;
    Color darkened(double fraction) const;

    // "#rrggbb" in lower case; opacity is not written.
    QString hexRGB() const;

    bool operator==(const Color &) const = default;
};
