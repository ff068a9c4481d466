#pragma once

#include "Color.h"

#include <QList>
#include <QPointF>
#include <QSizeF>

// The pointer-tracking glow of action buttons: pointer state, fades, mesh and cone masks.
namespace BorderGlow {

inline constexpr double edgeSensitivity = 30;
inline constexpr Color backgroundColor = Color::rgb255(18, 15, 23);
inline constexpr double borderRadius = 28;
inline constexpr double glowRadius = 40;
inline constexpr double glowIntensity = 1.0;
inline constexpr double coneSpread = 25;
inline constexpr double fillOpacity = 0.5;

struct PointerState
{
    QSizeF size; // zero until the first layout
    double edgeProximity = 0; // 0 at the centre, 100 on the edge of the box
    double cursorAngle = 45; // degrees, clockwise from straight up
    bool isHovering = false;
};

// Updates proximity and angle for a pointer at `p` in the view's own coordinates.
void updatePointer(PointerState &state, QPointF p);

// min(borderRadius, height / 2); 0 before the first layout.
double cornerRadius(QSizeF size);

double innerFade(double edgeProximity);
double outerFade(double edgeProximity);
// Wash of the accent over the fill.
double accentWashOpacity(bool isProminent);

QList<Color> meshColors(const Color &accent);
Color glowColor(const Color &accent);

struct MeshSpot
{
    QPointF position; // fractions of width and height
    int colorIndex;
};
const QList<MeshSpot> &meshSpots();
// Half the distance from the spot to the farthest corner of a w x h frame, at least 1.
double meshSpotRadius(QPointF position, QSizeF frame);

struct ConeStop
{
    double location;
    double alpha;
    bool operator==(const ConeStop &) const = default;
};
using ConeStops = QList<ConeStop>;

ConeStops borderConeStops(double spread = coneSpread);
ConeStops glowConeStops();
// Start and end of the cone's turn, in degrees from the positive x axis, clockwise on screen.
double coneStartAngle(double cursorAngle);
double coneEndAngle(double cursorAngle);
// Opacity of the cone at `direction` degrees (same convention as cursorAngle) from the centre.
double coneAlpha(const ConeStops &stops, double cursorAngle, double direction);

struct HaloLayer
{
    double size;
    double alpha;
};
const QList<HaloLayer> &haloLayers();

} // namespace BorderGlow
