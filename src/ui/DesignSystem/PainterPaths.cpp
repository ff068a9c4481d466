/*
 * Converts the plain path elements and polylines of the design rules into QPainterPath objects,
 * and a centre line into the fillable outline of its stroke.
 */
#include "PainterPaths.h"

#include <QPainterPathStroker>

namespace PainterPaths {

QPainterPath toPainterPath(const PathElements &elements)
{
    QPainterPath p;
    for (const PathElement &e : elements) {
        switch (e.type) {
        case PathElement::MoveTo:
            p.moveTo(e.point);
            break;
        case PathElement::LineTo:
            p.lineTo(e.point);
            break;
        case PathElement::QuadTo:
            p.quadTo(e.c1, e.point);
            break;
        case PathElement::CubicTo:
            p.cubicTo(e.c1, e.c2, e.point);
            break;
        case PathElement::Close:
            p.closeSubpath();
            break;
        case PathElement::RoundedRect:
            // The shape is first expanded into elements that pass through this same function, so
            // continuousRoundedRect must not return a RoundedRect element itself.
            p.addPath(toPainterPath(PathGeometry::continuousRoundedRect(e.rect, e.radius)));
            break;
        case PathElement::Ellipse:
            p.addEllipse(e.rect);
            break;
        case PathElement::Rect:
            p.addRect(e.rect);
            break;
        }
    }
    return p;
}

QPainterPath toPainterPath(const QList<PathGeometry::Polyline> &lines)
{
    QPainterPath p;
    for (const auto &line : lines) {
        // An empty polyline has no first point to move to. A line of one point adds a moveTo and
        // no segment.
        if (line.isEmpty())
            continue;
        p.moveTo(line.first());
        for (qsizetype i = 1; i < line.size(); ++i)
            p.lineTo(line[i]);
    }
    return p;
}

QPainterPath strokeOutline(const QPainterPath &centerLine, double width, Qt::PenCapStyle cap)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(10);
    // simplified() merges the overlapping parts of the stroke, so the outline has no crossing
    // edges when it is filled.
    return stroker.createStroke(centerLine).simplified();
}

} // namespace PainterPaths
