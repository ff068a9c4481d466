#pragma once

// Small rules of the surface modifiers.
namespace SurfaceRules {

// Where a row stands against the visible region of its scroll view: 0 fully inside, towards -1
// as it leaves by the leading (top) side, towards +1 by the trailing (bottom) side.
double scrollPhase(double itemStart, double itemLength, double visibleStart, double visibleLength);

struct RevealLook
{
    double opacity;
    double scale;
    double offsetY;
};
RevealLook scrollReveal(double phase);

// The traced border: drawn over 0.55 s when set, retracted over 0.25 s when cleared.
inline constexpr double traceOnSeconds = 0.55;
inline constexpr double traceOffSeconds = 0.25;
inline constexpr double traceLineWidth = 1.5;
inline constexpr double traceOpacity = 0.9;

// The accent wash of a glass box: the accent's own opacity times the tint opacity.
double glassBoxWashOpacity(double accentOpacity, double tintOpacity);

// Halves of 1 pt hairlines land on pixel edges: the inset of a stroke drawn inside an outline.
inline constexpr double insideStrokeInset(double lineWidth)
{
    return lineWidth / 2;
}

} // namespace SurfaceRules
