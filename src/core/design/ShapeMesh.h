#pragma once

#include <QList>
#include <QPointF>

// Triangles that fill or stroke a closed convex outline (a card shape, flattened), each corner
// with the share of the pixel it covers, so a scene graph draws smooth edges without
// multisampling: a one-pixel soft rim on every edge.
namespace ShapeMesh {

struct Vertex
{
    float x = 0, y = 0;
    float coverage = 0; // 0 to 1
    bool operator==(const Vertex &) const = default;
};

// The outline without repeated points (a closed polyline repeats its first point at the end).
QList<QPointF> cleaned(const QList<QPointF> &outline);

// The inside of the outline, its edge softened across one pixel centred on the outline.
QList<Vertex> fill(const QList<QPointF> &outline);

// A band `width` wide centred on the outline moved `offset` outwards (negative: inwards), soft
// on both sides; a band under a pixel wide covers the pixel on its line in part. An offset of
// -width / 2 strokes just inside the outline.
QList<Vertex> stroke(const QList<QPointF> &outline, double width, double offset = 0);

} // namespace ShapeMesh
