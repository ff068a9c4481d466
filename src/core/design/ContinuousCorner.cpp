#include "ContinuousCorner.h"

#include <algorithm>
#include <cmath>

namespace ContinuousCorner {

namespace {

// The cubic from (0, reachY) to (reachX, 0) with its handles at (0, handleY) and (handleX, 0).
struct Curve
{
    Corner c;
    QPointF at(double t) const
    {
        const double s = 1 - t;
        return {3 * s * t * t * c.handleX + t * t * t * c.reachX, s * s * s * c.reachY + 3 * s * s * t * c.handleY};
    }
    QPointF tangent(double t) const
    {
        const double s = 1 - t;
        return {3 * t * t * c.reachX + 3 * c.handleX * (2 * s * t - t * t),
                -3 * s * s * c.reachY + 3 * c.handleY * (s * s - 2 * s * t)};
    }
    QPointF bend(double t) const
    {
        const double s = 1 - t;
        return {6 * t * c.reachX + 3 * c.handleX * (2 * (s - t) - 2 * t),
                6 * s * c.reachY + 3 * c.handleY * (-2 * s - 2 * (s - t))};
    }
};

double dot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// The signed distance to the edges of the quadrant x >= 0, y >= 0: a square corner.
double squareDistance(const QPointF &u)
{
    const double in = std::min(u.x(), u.y());
    return in >= 0 ? -in : std::hypot(std::min(u.x(), 0.0), std::min(u.y(), 0.0));
}

} // namespace

Corner corner(double radius, const QSizeF &size)
{
    const double r = std::max(0.0, std::min({radius, size.width() / 2, size.height() / 2}));
    if (!(r > 0))
        return {};
    const double full = r * reachFactor;
    // How far a side's half held the reach back, from none (0) to all the way to the radius (1).
    const auto held = [&](double reach) { return std::clamp((full - reach) / (full - r), 0.0, 1.0); };
    const auto handle = [&](double reach) {
        const double s = held(reach);
        return (1 - s) * full * handleFactor + s * r * circleHandleFactor;
    };
    const double x = std::min(full, size.width() / 2);
    const double y = std::min(full, size.height() / 2);
    return {x, y, handle(x), handle(y)};
}

double reach(double radius, const QSizeF &size)
{
    const Corner c = corner(radius, size);
    return std::max(c.reachX, c.reachY);
}

QPointF pointAt(double t, const Corner &c)
{
    return Curve{c}.at(t);
}

double cornerDistance(const QPointF &u, const Corner &corner)
{
    if (!(corner.reachX > 0) || !(corner.reachY > 0))
        return squareDistance(u);
    const Curve c{corner};
    // The nearest of nine samples, then Newton's steps on the distance's slope.
    double t = 0;
    double best = 1e300;
    for (int i = 0; i <= 8; ++i) {
        const QPointF e = c.at(i / 8.0) - u;
        const double dd = dot(e, e);
        if (dd < best) {
            best = dd;
            t = i / 8.0;
        }
    }
    for (int i = 0; i < 4; ++i) {
        const QPointF e = c.at(t) - u;
        const QPointF d1 = c.tangent(t);
        const double g = dot(e, d1);
        const double h = dot(d1, d1) + dot(e, c.bend(t));
        if (h <= 0)
            break;
        t = std::clamp(t - g / h, 0.0, 1.0);
    }
    const QPointF near = c.at(t);
    QPointF along = c.tangent(t);
    if (dot(along, along) < 1e-18)
        along = QPointF(1, -1);
    // The curve runs from the edge at x = 0 towards the edge at y = 0; outward lies to its right
    // on screen, towards the corner point.
    const QPointF out(along.y(), -along.x());
    const QPointF e = u - near;
    const double dist = std::sqrt(dot(e, e));
    return dot(e, out) > 0 ? dist : -dist;
}

double rectDistance(const QPointF &p, const QSizeF &size, double radius)
{
    const Corner c = corner(radius, size);
    const QPointF half(size.width() / 2, size.height() / 2);
    const QPointF u(half.x() - std::abs(p.x() - half.x()), half.y() - std::abs(p.y() - half.y()));
    if (u.x() < c.reachX && u.y() < c.reachY)
        return cornerDistance(u, c);
    // Beside a straight edge, or deeper inside: the nearest edge decides.
    return squareDistance(u);
}

} // namespace ContinuousCorner
