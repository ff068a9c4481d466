#pragma once

#include <QFlags>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

// A vector path as plain elements, so geometry is built and measured without a drawing layer.
struct PathElement
{
    enum Type { MoveTo, LineTo, QuadTo, CubicTo, Close, RoundedRect, Ellipse, Rect };
    Type type = MoveTo;
    QPointF point; // end point (MoveTo, LineTo, QuadTo, CubicTo)
    QPointF c1, c2; // control points (QuadTo uses c1)
    QRectF rect; // RoundedRect, Ellipse, Rect
    double radius = 0; // RoundedRect: continuous-curvature corner radius

    bool operator==(const PathElement &) const = default;
};
using PathElements = QList<PathElement>;

namespace PathGeometry {

using Polyline = QList<QPointF>;

enum Corner { TopLeft = 1, TopRight = 2, BottomRight = 4, BottomLeft = 8, AllCorners = 15 };
Q_DECLARE_FLAGS(Corners, Corner)

// Cubic corners that blend into the straight edges (ContinuousCorner), as a closed subpath of
// cubics and lines; the corners left out of `corners` stay square.
PathElements continuousRoundedRect(const QRectF &rect, double radius, Corners corners = AllCorners);

// The moves, lines, curves and closes of the path as SVG path data ("M0 0L10 0C…Z"), for shapes
// drawn by QML. Rounded rectangles, ellipses and rectangles are written out as their outlines.
QString svgPath(const PathElements &path);

// The path as polylines, one per subpath (closed subpaths repeat their first point at the end).
// Curves are cut into `curveSteps` chords.
QList<Polyline> flatten(const PathElements &path, int curveSteps = 24);

double length(const QList<Polyline> &lines);

// The open outline of a padlock shackle: up the left edge, a half circle as wide as the rectangle
// over the top, down the right edge.
PathElements shackle(const QRectF &rect);

// The stretch between the fractions `from` and `to` of the whole length, measured subpath after
// subpath. Fractions are held to 0...1; an empty stretch gives no polylines.
QList<Polyline> trimmed(const QList<Polyline> &lines, double from, double to);

} // namespace PathGeometry

Q_DECLARE_OPERATORS_FOR_FLAGS(PathGeometry::Corners)
