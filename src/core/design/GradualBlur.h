#pragma once

#include "Color.h"

#include <QList>

// The band of progressive blur and tint at the bottom of a scrolling page.
namespace GradualBlur {

// Blur strength per row from the band's top (0) to its bottom (1): (2^(4i/64) - 1) / 15.
QList<double> blurAmounts();
// The tint mask's opacity at the fraction t of the band: 6t^5 - 15t^4 + 10t^3.
double tintMaskAt(double t);
// Content below the visible area, never negative.
double roomBelow(double contentHeight, double visibleMaxY);
// The band's opacity: room / height held to 0...1.
double reveal(double room, double height);
inline constexpr Color tint = {18 / 255.0, 15 / 255.0, 23 / 255.0, 0.6};

} // namespace GradualBlur
