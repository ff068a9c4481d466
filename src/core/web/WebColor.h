#pragma once

#include <QString>
#include <functional>

// Colours as web pages receive them: sRGB components in [0, 1], written "#rrggbb".
struct WebRgb
{
    double r = 0, g = 0, b = 0;
    bool operator==(const WebRgb &) const = default;
};

namespace WebColor {
// Each component times 255, rounded half away from zero, two lowercase hex digits.
QString hexRGB(const WebRgb &c);
// Blended towards white: 0 keeps the colour, 1 gives white.
WebRgb lightened(const WebRgb &c, double fraction);

// The accent colour of a main-window tab; the design tokens install the real table at start-up.
using AccentResolver = std::function<WebRgb(const QString &tab)>;
void setAccentResolver(AccentResolver resolver);
WebRgb accentColor(const QString &tab);
} // namespace WebColor
