#pragma once

#include "design/PathGeometry.h"

#include <QPainterPath>

// Plain path elements of the design rules turned into painter paths.
namespace PainterPaths {
QPainterPath toPainterPath(const PathElements &elements);
QPainterPath toPainterPath(const QList<PathGeometry::Polyline> &lines);
// The closed outline of a stroke, to be filled.
QPainterPath strokeOutline(const QPainterPath &centerLine, double width, Qt::PenCapStyle cap);
} // namespace PainterPaths
