#include "WebColor.h"

#include <QtGlobal>
#include <cmath>

namespace {
WebColor::AccentResolver &resolver()
{
    static WebColor::AccentResolver r;
    return r;
}

int channel(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(qBound(0.0, std::round(v * 255.0), 255.0));
}
} // namespace

QString WebColor::hexRGB(const WebRgb &c)
{
    return QStringLiteral("#%1%2%3")
        .arg(channel(c.r), 2, 16, QLatin1Char('0'))
        .arg(channel(c.g), 2, 16, QLatin1Char('0'))
        .arg(channel(c.b), 2, 16, QLatin1Char('0'));
}

WebRgb WebColor::lightened(const WebRgb &c, double f)
{
    return {c.r + (1.0 - c.r) * f, c.g + (1.0 - c.g) * f, c.b + (1.0 - c.b) * f};
}

void WebColor::setAccentResolver(AccentResolver r)
{
    resolver() = std::move(r);
}

WebRgb WebColor::accentColor(const QString &tab)
{
    if (resolver())
        return resolver()(tab);
    // Until the design tokens are installed: the default violet accent.
    return {0.545, 0.361, 0.965};
}
