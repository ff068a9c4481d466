#include "WebColor.h"

#include "design/Color.h"
#include "design/SquircleTokens.h"

namespace {
WebColor::AccentResolver &resolver()
{
    static WebColor::AccentResolver r;
    return r;
}

Color toColor(const WebRgb &c)
{
    return {c.r, c.g, c.b, 1};
}

WebRgb toWeb(const Color &c)
{
    return {c.red, c.green, c.blue};
}
} // namespace

QString WebColor::hexRGB(const WebRgb &c)
{
    return toColor(c).hexRGB().toLower();
}

WebRgb WebColor::lightened(const WebRgb &c, double f)
{
    return toWeb(toColor(c).lightened(f));
}

void WebColor::setAccentResolver(AccentResolver r)
{
    resolver() = std::move(r);
}

WebRgb WebColor::accentColor(const QString &tab)
{
    if (resolver())
        return resolver()(tab);
    return toWeb(SquircleTokens::accentColor(tab));
}
