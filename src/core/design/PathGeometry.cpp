#include "PathGeometry.h"

#include "ContinuousCorner.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace PathGeometry {

PathElements continuousRoundedRect(const QRectF &r, double radius, Corners corners)
{
    PathElements out;
    const double x0 = r.left(), y0 = r.top(), x1 = r.right(), y1 = r.bottom();
    // The curve starts further along each edge than a circular arc would and its handles lie on
    // the edges, so the curvature grows smoothly from the straight side.
    const ContinuousCorner::Corner shape = ContinuousCorner::corner(radius, r.size());
    // Along the top and bottom edges (x) and the left and right ones (y): how far from the corner
    // the curve leaves the edge, and where its handle lies; nothing for a square corner.
    auto dx = [&](Corner c) { return corners.testFlag(c) ? shape.reachX : 0.0; };
    auto dy = [&](Corner c) { return corners.testFlag(c) ? shape.reachY : 0.0; };
    auto kx = [&](Corner c) { return corners.testFlag(c) ? shape.handleX : 0.0; };
    auto ky = [&](Corner c) { return corners.testFlag(c) ? shape.handleY : 0.0; };
    auto move = [&](double x, double y) { out.append({PathElement::MoveTo, {x, y}, {}, {}, {}, 0}); };
    auto line = [&](double x, double y) { out.append({PathElement::LineTo, {x, y}, {}, {}, {}, 0}); };
    auto cubic = [&](Corner c, QPointF a, QPointF b, QPointF p) {
        if (dx(c) > 0 && dy(c) > 0)
            out.append({PathElement::CubicTo, p, a, b, {}, 0});
    };
    move(x0 + dx(TopLeft), y0);
    line(x1 - dx(TopRight), y0);
    cubic(TopRight, {x1 - kx(TopRight), y0}, {x1, y0 + ky(TopRight)}, {x1, y0 + dy(TopRight)});
    line(x1, y1 - dy(BottomRight));
    cubic(BottomRight, {x1, y1 - ky(BottomRight)}, {x1 - kx(BottomRight), y1}, {x1 - dx(BottomRight), y1});
    line(x0 + dx(BottomLeft), y1);
    cubic(BottomLeft, {x0 + kx(BottomLeft), y1}, {x0, y1 - ky(BottomLeft)}, {x0, y1 - dy(BottomLeft)});
    line(x0, y0 + dy(TopLeft));
    cubic(TopLeft, {x0, y0 + ky(TopLeft)}, {x0 + kx(TopLeft), y0}, {x0 + dx(TopLeft), y0});
    out.append({PathElement::Close, {}, {}, {}, {}, 0});
    return out;
}

namespace {
QPointF cubicAt(QPointF p0, QPointF c1, QPointF c2, QPointF p3, double t)
{
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p3;
}
QPointF quadAt(QPointF p0, QPointF c, QPointF p2, double t)
{
    const double u = 1 - t;
    return u * u * p0 + 2 * u * t * c + t * t * p2;
}
} // namespace

QList<Polyline> flatten(const PathElements &path, int steps)
{
    QList<Polyline> out;
    Polyline current;
    auto finish = [&] {
        if (current.size() > 1)
            out.append(current);
        current.clear();
    };
    auto appendClosed = [&](const PathElements &sub) {
        finish();
        const auto lines = flatten(sub, steps);
        out.append(lines);
    };
    for (const PathElement &e : path) {
        switch (e.type) {
        case PathElement::MoveTo:
            finish();
            current.append(e.point);
            break;
        case PathElement::LineTo:
            if (current.isEmpty())
                current.append(QPointF());
            current.append(e.point);
            break;
        case PathElement::QuadTo: {
            const QPointF p0 = current.isEmpty() ? QPointF() : current.last();
            for (int i = 1; i <= steps; ++i)
                current.append(quadAt(p0, e.c1, e.point, double(i) / steps));
            break;
        }
        case PathElement::CubicTo: {
            const QPointF p0 = current.isEmpty() ? QPointF() : current.last();
            for (int i = 1; i <= steps; ++i)
                current.append(cubicAt(p0, e.c1, e.c2, e.point, double(i) / steps));
            break;
        }
        case PathElement::Close:
            if (!current.isEmpty() && current.last() != current.first())
                current.append(current.first());
            finish();
            break;
        case PathElement::RoundedRect:
            appendClosed(continuousRoundedRect(e.rect, e.radius));
            break;
        case PathElement::Rect: {
            const QRectF r = e.rect;
            finish();
            out.append({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()});
            break;
        }
        case PathElement::Ellipse: {
            finish();
            Polyline ring;
            const int n = steps * 4;
            for (int i = 0; i <= n; ++i) {
                const double a = 2 * M_PI * i / n;
                ring.append({e.rect.center().x() + e.rect.width() / 2 * std::cos(a),
                             e.rect.center().y() + e.rect.height() / 2 * std::sin(a)});
            }
            out.append(ring);
            break;
        }
        }
    }
    finish();
    return out;
}

QString svgPath(const PathElements &path)
{
    QString out;
    const auto num = [](double v) { return QString::number(v, 'g', 8); };
    const auto pt = [&](QPointF p) { return num(p.x()) + QLatin1Char(' ') + num(p.y()); };
    for (const PathElement &e : path) {
        switch (e.type) {
        case PathElement::MoveTo:
            out += QLatin1Char('M') + pt(e.point);
            break;
        case PathElement::LineTo:
            out += QLatin1Char('L') + pt(e.point);
            break;
        case PathElement::QuadTo:
            out += QLatin1Char('Q') + pt(e.c1) + QLatin1Char(' ') + pt(e.point);
            break;
        case PathElement::CubicTo:
            out += QLatin1Char('C') + pt(e.c1) + QLatin1Char(' ') + pt(e.c2) + QLatin1Char(' ') + pt(e.point);
            break;
        case PathElement::Close:
            out += QLatin1Char('Z');
            break;
        case PathElement::RoundedRect:
            out += svgPath(continuousRoundedRect(e.rect, e.radius));
            break;
        case PathElement::Rect:
        case PathElement::Ellipse:
            for (const Polyline &line : flatten({e})) {
                for (qsizetype i = 0; i < line.size(); ++i)
                    out += (i == 0 ? QLatin1Char('M') : QLatin1Char('L')) + pt(line[i]);
                out += QLatin1Char('Z');
            }
            break;
        }
    }
    return out;
}

double length(const QList<Polyline> &lines)
{
    double total = 0;
    for (const Polyline &l : lines)
        for (qsizetype i = 1; i < l.size(); ++i)
            total += QLineF(l[i - 1], l[i]).length();
    return total;
}

QList<Polyline> trimmed(const QList<Polyline> &lines, double from, double to)
{
    from = std::clamp(from, 0.0, 1.0);
    to = std::clamp(to, 0.0, 1.0);
    QList<Polyline> out;
    const double total = length(lines);
    if (to <= from || total <= 0)
        return out;
    const double a = from * total, b = to * total;
    double walked = 0;
    for (const Polyline &l : lines) {
        Polyline piece;
        for (qsizetype i = 1; i < l.size(); ++i) {
            const QLineF seg(l[i - 1], l[i]);
            const double len = seg.length();
            const double s0 = walked, s1 = walked + len;
            walked = s1;
            if (s1 < a || s0 > b || len <= 0)
                continue;
            const QPointF p = seg.pointAt(std::max(0.0, (a - s0) / len));
            const QPointF q = seg.pointAt(std::min(1.0, (b - s0) / len));
            if (piece.isEmpty() || piece.last() != p)
                piece.append(p);
            piece.append(q);
        }
        if (piece.size() > 1)
            out.append(piece);
    }
    return out;
}

} // namespace PathGeometry

PathElements PathGeometry::shackle(const QRectF &rect)
{
    const double r = rect.width() / 2;
    const double k = 0.5522847498 * r; // a quarter circle as one cubic
    const double cy = rect.top() + r;
    const double mx = rect.center().x();
    return {
        {PathElement::MoveTo, {rect.left(), rect.bottom()}, {}, {}, {}, 0},
        {PathElement::LineTo, {rect.left(), cy}, {}, {}, {}, 0},
        {PathElement::CubicTo, {mx, rect.top()}, {rect.left(), cy - k}, {mx - k, rect.top()}, {}, 0},
        {PathElement::CubicTo, {rect.right(), cy}, {mx + k, rect.top()}, {rect.right(), cy - k}, {}, 0},
        {PathElement::LineTo, {rect.right(), rect.bottom()}, {}, {}, {}, 0},
    };
}
