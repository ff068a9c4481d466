#pragma once

#include <QPointF>
#include <QSizeF>

// The continuous-curvature corner of every rounded shape the views draw: one cubic per corner
// that leaves each edge further from the corner than a circular arc of the same radius would,
// its handles on the edges, so the curvature grows from nothing at the straight side. The
// shaders that draw a rounded shape trace the same curve (shaders/continuouscorner.glsl under
// src/ui/DesignSystem).
//
// Corner-local coordinates: a point's distances in from the two edges that meet at the corner,
// so the corner point is (0, 0) and the shape lies towards positive values.
namespace ContinuousCorner {

// The curve leaves each edge this many radii from the corner...
inline constexpr double reachFactor = 1.28;
// ...and its handles lie on the edges, this share of that reach from the corner.
inline constexpr double handleFactor = 0.32;

// How far from the corner the curve leaves the edges for a box of `size`: the radius's reach,
// held to half of each side (a capsule at most). A negative radius counts as none.
double reach(double radius, const QSizeF &size);

// The curve's point at t (0 on the edge along the second coordinate, 1 on the other), for a
// corner of `reach`, in corner-local coordinates.
QPointF pointAt(double t, double reach);

// The signed distance (negative inside) from a corner-local point to the corner's curve, for
// points within the corner's square of `reach` or beyond its edges.
double cornerDistance(const QPointF &u, double reach);

// The signed distance (negative inside) from `p` to the outline of the card shape that fills a
// box of `size` at the origin with corners of `radius`.
double rectDistance(const QPointF &p, const QSizeF &size, double radius);

} // namespace ContinuousCorner
