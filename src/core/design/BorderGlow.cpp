#include "BorderGlow.h"

#include <algorithm>
#include <cmath>

namespace BorderGlow {

void updatePointer(PointerState &s, QPointF p)
{
    const double cx = s.size.width() / 2, cy = s.size.height() / 2;
    if (cx <= 0 || cy <= 0)
        return;
    const double dx = p.x() - cx, dy = p.y() - cy;
    const double k = std::max(std::abs(dx) / cx, std::abs(dy) / cy);
    s.edgeProximity = k <= 0 ? 0 : 100 * std::min(1.0, k);
    if (dx == 0 && dy == 0)
        return;
    double angle = std::atan2(dy, dx) * 180 / M_PI + 90;
    if (angle < 0)
        angle += 360;
    s.cursorAngle = angle;
}

double cornerRadius(QSizeF size)
{
    return std::max(0.0, std::min(borderRadius, size.height() / 2));
}

double innerFade(double proximity)
{
    return std::clamp((proximity - (edgeSensitivity + 20)) / (100 - (edgeSensitivity + 20)), 0.0, 1.0);
}

double outerFade(double proximity)
{
    return std::clamp((proximity - edgeSensitivity) / (100 - edgeSensitivity), 0.0, 1.0);
}

double accentWashOpacity(bool isProminent)
{
    return isProminent ? 0.3 : 0.08;
}

QList<Color> meshColors(const Color &accent)
{
    return {accent.lightened(0.3), accent, accent.darkened(0.25)};
}

Color glowColor(const Color &accent)
{
    return accent.lightened(0.35);
}

const QList<MeshSpot> &meshSpots()
{
    static const QList<MeshSpot> spots = {
        {{0.80, 0.55}, 0}, {{0.69, 0.34}, 1}, {{0.08, 0.06}, 2}, {{0.41, 0.38}, 0},
        {{0.86, 0.85}, 1}, {{0.82, 0.18}, 2}, {{0.51, 0.04}, 1},
    };
    return spots;
}

double meshSpotRadius(QPointF pos, QSizeF frame)
{
    const double w = frame.width(), h = frame.height();
    return std::max(1.0, 0.5 * std::hypot(w * std::max(pos.x(), 1 - pos.x()), h * std::max(pos.y(), 1 - pos.y())));
}

ConeStops borderConeStops(double spread)
{
    const double s = spread / 100;
    return {{0, 1}, {s, 1}, {s + 0.15, 0}, {(1 - s) - 0.15, 0}, {1 - s, 1}, {1, 1}};
}

ConeStops glowConeStops()
{
    return {{0, 1}, {0.025, 1}, {0.1, 0}, {0.9, 0}, {0.975, 1}, {1, 1}};
}

double coneStartAngle(double cursorAngle)
{
    return cursorAngle - 90;
}

double coneEndAngle(double cursorAngle)
{
    return cursorAngle + 270;
}

double coneAlpha(const ConeStops &stops, double cursorAngle, double direction)
{
    if (stops.isEmpty())
        return 0;
    double loc = std::fmod(direction - cursorAngle, 360.0) / 360.0;
    if (loc < 0)
        loc += 1;
    // Stops stand as given; between two stops the alpha runs linearly.
    if (loc <= stops.first().location)
        return stops.first().alpha;
    for (qsizetype i = 1; i < stops.size(); ++i) {
        const ConeStop &a = stops[i - 1], &b = stops[i];
        if (loc <= b.location) {
            const double span = b.location - a.location;
            return span <= 0 ? b.alpha : a.alpha + (b.alpha - a.alpha) * (loc - a.location) / span;
        }
    }
    return stops.last().alpha;
}

const QList<HaloLayer> &haloLayers()
{
    static const QList<HaloLayer> layers = {{1, 0.6}, {3, 0.5}, {6, 0.4}, {15, 0.3}, {25, 0.2}, {50, 0.1}};
    return layers;
}

} // namespace BorderGlow
