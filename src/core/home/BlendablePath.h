#pragma once

#include "design/PathGeometry.h"

#include <QList>
#include <QPointF>
#include <QString>

// A path read from a small subset of SVG path data (absolute M, H, V, C and Z) as drawing steps,
// so that two paths of the same shape can be blended point by point.
class BlendablePath
{
public:
    struct Step
    {
        enum Kind { Move, Line, Curve, Close };
        Kind kind = Move;
        QPointF p1, p2, p3; // Move/Line: p1; Curve: control 1, control 2, end
        bool operator==(const Step &) const = default;
    };

    // Never fails: what it does not understand is skipped.
    explicit BlendablePath(const QString &data);

    const QList<Step> &steps() const { return m_steps; }

    // Every point at a + (b - a) * t, scaled by s about the origin; empty when the two paths'
    // steps differ in number or kind.
    PathElements blended(const BlendablePath &target, double t, double s) const;

private:
    QList<Step> m_steps;
};

// The outlines of the sidebar switch icon, in a 24-point design space.
namespace SidebarShapes {
const BlendablePath &panelClosed();
const BlendablePath &panelOpen();
const BlendablePath &outline();
// The panel at `progress` (0 closed, 1 open) and the outline, drawn `width` points wide.
PathElements panel(double progress, double width);
PathElements outer(double width);
} // namespace SidebarShapes
