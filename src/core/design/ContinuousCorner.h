#pragma once

#include <QPointF>
#include <QSizeF>

// The continuous-curvature corner of every rounded shape the views draw: one cubic per corner
// that leaves each edge further from the corner than a circular arc of the same radius would,
// its handles on the edges, so the curvature grows from nothing at the straight side. The
// shaders that draw a rounded shape trace the same curve (shaders/continuouscorner.glsl under
// src/ui/DesignSystem).
//
// Where a side is too short for the curve's full reach (a capsule's ends), the curve meets that
// side's middle and bends there as a circle does: a capsule keeps its continuous blend into its
// long sides, and a capsule whose sides are equal is a circle.
//
// Corner-local coordinates: a point's distances in from the two edges that meet at the corner,
// so the corner point is (0, 0) and the shape lies towards positive values.
namespace ContinuousCorner {

// The curve leaves each edge this many radii from the corner...
inline constexpr double reachFactor = 1.28;
// ...and its handles lie on the edges, this share of that reach from the corner.
inline constexpr double handleFactor = 0.32;
// A quarter circle's handles, as a share of its radius from the corner (1 - 0.5523).
inline constexpr double circleHandleFactor = 0.4477152501998041;

// One corner's curve: from (0, reachY) on the edge the corner's second coordinate runs along, to
// (reachX, 0), with its handles at (0, handleY) and (handleX, 0).
struct Corner
{
    double reachX = 0;
    double reachY = 0;
    double handleX = 0;
    double handleY = 0;
};

// The corner of `radius` in a box of `size`: the radius held to half the shorter side (a capsule
// at most), each reach held to half its own side, and the handles of a side held short moved
// towards a circle's as far as that side takes from the reach. A negative radius counts as none.
Corner corner(double radius, const QSizeF &size);

// How far from the corner the curve reaches along the edge it leaves last: the larger reach.
double reach(double radius, const QSizeF &size);

// The curve's point at t (0 on the edge x = 0, 1 on the edge y = 0), in corner-local coordinates.
QPointF pointAt(double t, const Corner &corner);

// The signed distance (negative inside) from a corner-local point to the corner's curve, for
// points within the corner's box of its reaches or beyond its edges.
double cornerDistance(const QPointF &u, const Corner &corner);

// The signed distance (negative inside) from `p` to the outline of the card shape that fills a
// box of `size` at the origin with corners of `radius`.
double rectDistance(const QPointF &p, const QSizeF &size, double radius);

} // namespace ContinuousCorner
