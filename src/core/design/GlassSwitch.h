#pragma once

#include "Color.h"
#include "SpringMotion.h"

#include <optional>

// The geometry and colours of the glass switch's knob and track.
namespace GlassSwitch {

inline constexpr double frameWidth = 44;
inline constexpr double frameHeight = 24;
inline constexpr double knobHeight = 30;
inline constexpr double overhang = 3;
inline constexpr double disabledOpacity = 0.45;

double knobWidth(bool pressed);
// The knob's slide and stretch: response 0.3 s, damping fraction 0.62.
SpringMotion::Parameters knobSpring();
// The knob's left edge in the 44 x 24 frame: 3 points beyond the end it rests at.
double knobX(bool isOn, bool pressed);
inline double knobY()
{
    return (frameHeight - knobHeight) / 2;
}
// The tint when one is given, else the accent of the selected page.
Color trackTint(const std::optional<Color> &tint, const QString &selectedTab);
Color trackFill(bool isOn, const Color &tint);
Color trackRim(bool isOn);

} // namespace GlassSwitch
