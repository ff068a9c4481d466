#include "GlassSwitch.h"

#include "SquircleTokens.h"

namespace GlassSwitch {

double knobWidth(bool pressed)
{
    return pressed ? 36 : 30;
}

SpringMotion::Parameters knobSpring()
{
    return SpringMotion::forResponse(0.3, 0.62);
}

double knobX(bool isOn, bool pressed)
{
    return isOn ? frameWidth - knobWidth(pressed) + overhang : -overhang;
}

Color trackTint(const std::optional<Color> &tint, const QString &selectedTab)
{
    return tint ? *tint : SquircleTokens::accentColor(selectedTab);
}

Color trackFill(bool isOn, const Color &tint)
{
    return isOn ? tint : Color::white(0.12);
}

Color trackRim(bool isOn)
{
    return Color::white(isOn ? 0.18 : 0.1);
}

} // namespace GlassSwitch
