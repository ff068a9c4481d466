#include "ContinuousCorner.h"

#include <algorithm>
#include <cmath>

namespace ContinuousCorner {

namespace {

// The cubic from (0, reach) to (reach, 0) with its handles at (0, k) and (k, 0).
struct Curve
{
    double d, k;
    QPointF at(double t) const
    {
        const double s = 1 - t;
        const double a = 3 * s * s * t * k + s * s * s * d; // weight of the y = ... end
        const double b = 3 * s * t * t * k + t * t * t * d;
        return {b, a};
    }
    QPointF tangent(double t) const
    {
        const double s = 1 - t;
        const double da = -3 * s * s * d + 3 * k * (s * s - 2 * s * t);
        const double db = 3 * t * t * d + 3 * k * (2 * s * t - t * t);
        return {db, da};
    }
    QPointF bend(double t) const
    {
        const double s = 1 - t;
        const double dda = 6 * s * d + 3 * k * (-2 * s - 2 * (s - t));
        const double ddb = 6 * t * d + 3 * k * (2 * (s - t) - 2 * t);
        return {ddb, dda};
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

double reach(double radius, const QSizeF &size)
{
    return std::max(0.0, std::min({std::max(0.0, radius) * reachFactor, size.width() / 2, size.height() / 2}));
}

QPointF pointAt(double t, double r)
{
    return Curve{r, r * handleFactor}.at(t);
}

double cornerDistance(const QPointF &u, double r)
{
    if (!(r > 0))
        return squareDistance(u);
    const Curve c{r, r * handleFactor};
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
    const double r = reach(radius, size);
    const QPointF half(size.width() / 2, size.height() / 2);
    const QPointF u(half.x() - std::abs(p.x() - half.x()), half.y() - std::abs(p.y() - half.y()));
    if (u.x() < r && u.y() < r)
        return cornerDistance(u, r);
    // Beside a straight edge, or deeper inside: the nearest edge decides.
    return squareDistance(u);
}

} // namespace ContinuousCorner
