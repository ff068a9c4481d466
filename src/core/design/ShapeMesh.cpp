#include "ShapeMesh.h"

#include <algorithm>
#include <cmath>

namespace ShapeMesh {

namespace {

// Each point's outward direction, long enough that moving a point along it by a distance
// moves both neighbouring edges by that distance. Clockwise on screen (y down), outward is
// to the left of the direction of travel.
QList<QPointF> outward(const QList<QPointF> &p)
{
    const qsizetype n = p.size();
    QList<QPointF> out(n);
    const auto normal = [](QPointF a, QPointF b) {
        const QPointF d = b - a;
        const double len = std::hypot(d.x(), d.y());
        return QPointF(d.y() / len, -d.x() / len);
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF before = normal(p[(i + n - 1) % n], p[i]);
        const QPointF after = normal(p[i], p[(i + 1) % n]);
        QPointF m = before + after;
        const double len = std::hypot(m.x(), m.y());
        if (len < 1e-9) {
            out[i] = after;
            continue;
        }
        m /= len;
        // Miter: 1 / cos of half the turn, held to 4 so a sharp corner cannot spike.
        const double cosHalf = std::max(0.25, m.x() * after.x() + m.y() * after.y());
        out[i] = m / cosHalf;
    }
    return out;
}

void band(QList<Vertex> &out, const QList<QPointF> &p, const QList<QPointF> &n, double from, float coverFrom, double to,
          float coverTo)
{
    const qsizetype count = p.size();
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype j = (i + 1) % count;
        const QPointF a0 = p[i] + n[i] * from, a1 = p[i] + n[i] * to;
        const QPointF b0 = p[j] + n[j] * from, b1 = p[j] + n[j] * to;
        const Vertex va0{float(a0.x()), float(a0.y()), coverFrom}, va1{float(a1.x()), float(a1.y()), coverTo};
        const Vertex vb0{float(b0.x()), float(b0.y()), coverFrom}, vb1{float(b1.x()), float(b1.y()), coverTo};
        out << va0 << va1 << vb0 << vb0 << va1 << vb1;
    }
}

// Clockwise on screen, as the card shape runs; a list running the other way is turned round.
QList<QPointF> clockwise(QList<QPointF> p)
{
    double area = 0;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QPointF a = p[i], b = p[(i + 1) % p.size()];
        area += a.x() * b.y() - b.x() * a.y();
    }
    if (area < 0)
        std::reverse(p.begin(), p.end());
    return p;
}

} // namespace

QList<QPointF> cleaned(const QList<QPointF> &outline)
{
    QList<QPointF> out;
    for (const QPointF &pt : outline) {
        if (!std::isfinite(pt.x()) || !std::isfinite(pt.y()))
            return {};
        if (out.isEmpty() || std::hypot(pt.x() - out.last().x(), pt.y() - out.last().y()) > 1e-6)
            out.append(pt);
    }
    while (out.size() > 1 && std::hypot(out.first().x() - out.last().x(), out.first().y() - out.last().y()) <= 1e-6)
        out.removeLast();
    return out.size() >= 3 ? clockwise(out) : QList<QPointF>();
}

QList<Vertex> fill(const QList<QPointF> &outline)
{
    const QList<QPointF> p = cleaned(outline);
    if (p.isEmpty())
        return {};
    const QList<QPointF> n = outward(p);
    QPointF centre;
    for (const QPointF &pt : p)
        centre += pt;
    centre /= double(p.size());
    QList<Vertex> out;
    out.reserve(p.size() * 9);
    const Vertex c{float(centre.x()), float(centre.y()), 1};
    for (qsizetype i = 0; i < p.size(); ++i) {
        const qsizetype j = (i + 1) % p.size();
        const QPointF a = p[i] - n[i] * 0.5, b = p[j] - n[j] * 0.5;
        out << c << Vertex{float(a.x()), float(a.y()), 1} << Vertex{float(b.x()), float(b.y()), 1};
    }
    band(out, p, n, -0.5, 1, 0.5, 0);
    return out;
}

QList<Vertex> stroke(const QList<QPointF> &outline, double width, double offset)
{
    const QList<QPointF> p = cleaned(outline);
    if (p.isEmpty() || !(width > 0))
        return {};
    const QList<QPointF> n = outward(p);
    QList<Vertex> out;
    const double lo = offset - width / 2, hi = offset + width / 2;
    if (width >= 1) {
        band(out, p, n, lo - 0.5, 0, lo + 0.5, 1);
        if (width > 1)
            band(out, p, n, lo + 0.5, 1, hi - 0.5, 1);
        band(out, p, n, hi - 0.5, 1, hi + 0.5, 0);
    } else {
        // One pixel wide, covered in part.
        band(out, p, n, offset - 0.5, float(width), offset + 0.5, float(width));
    }
    return out;
}

} // namespace ShapeMesh
