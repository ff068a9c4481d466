#pragma once

#include <QPointF>

// Whether and where the pointer is passed to a web component.
struct PointerForwarding
{
    enum Kind { Off, At, Outside };
    Kind kind = Off;
    QPointF point; // only for At

    static PointerForwarding off() { return {}; }
    static PointerForwarding outside() { return {Outside, {}}; }
    static PointerForwarding at(QPointF p) { return {At, p}; }

    bool operator==(const PointerForwarding &o) const
    {
        if (kind != o.kind)
            return false;
        return kind != At || (point.x() == o.point.x() && point.y() == o.point.y());
    }
    bool operator!=(const PointerForwarding &o) const { return !(*this == o); }
};
