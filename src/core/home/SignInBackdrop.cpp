#include "SignInBackdrop.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Segments of the half circle round the light's centre: their chords stray from the circle by
// under a third of a point at the light's edge.
constexpr int kSegments = 48;
// The light's fade is cut into rings: the light over the gradient is the product of two linear
// changes, which interpolates well only over short spans.
constexpr int kFadeRings = 4;

double lightAt(QPointF p, QSizeF size)
{
    const double r = std::hypot(p.x() - size.width() / 2, p.y());
    const double t = std::clamp((r - SignInBackdrop::kLightInner) / (SignInBackdrop::kLightOuter - SignInBackdrop::kLightInner),
                                0.0, 1.0);
    return SignInBackdrop::kLightOpacity * (1 - t);
}

// The part of the convex polygon `poly` inside the area (0, 0)-(w, h).
QList<QPointF> clipped(QList<QPointF> poly, double w, double h)
{
    const auto cut = [&](auto inside, auto crossing) {
        QList<QPointF> out;
        for (qsizetype i = 0; i < poly.size(); ++i) {
            const QPointF a = poly.at(i), b = poly.at((i + 1) % poly.size());
            if (inside(a))
                out.append(a);
            if (inside(a) != inside(b))
                out.append(crossing(a, b));
        }
        poly = out;
    };
    const auto atX = [](QPointF a, QPointF b, double x) {
        return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
    };
    const auto atY = [](QPointF a, QPointF b, double y) {
        return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y);
    };
    cut([](QPointF p) { return p.x() >= 0; }, [&](QPointF a, QPointF b) { return atX(a, b, 0); });
    cut([&](QPointF p) { return p.x() <= w; }, [&](QPointF a, QPointF b) { return atX(a, b, w); });
    cut([](QPointF p) { return p.y() >= 0; }, [&](QPointF a, QPointF b) { return atY(a, b, 0); });
    cut([&](QPointF p) { return p.y() <= h; }, [&](QPointF a, QPointF b) { return atY(a, b, h); });
    return poly;
}
} // namespace

Color SignInBackdrop::colorAt(QPointF p, QSizeF size, Color top, Color bottom, Color accent)
{
    const double w = std::max(size.width(), 1e-9), h = std::max(size.height(), 1e-9);
    const double t = std::clamp((p.x() / w + p.y() / h) / 2, 0.0, 1.0);
    const auto mix = [](double a, double b, double k) { return a + (b - a) * k; };
    const double a = lightAt(p, size) * accent.opacity;
    return {mix(mix(top.red, bottom.red, t), accent.red, a), mix(mix(top.green, bottom.green, t), accent.green, a),
            mix(mix(top.blue, bottom.blue, t), accent.blue, a), 1};
}

QList<SignInBackdrop::Vertex> SignInBackdrop::triangles(QSizeF size, Color top, Color bottom, Color accent)
{
    QList<Vertex> out;
    const double w = size.width(), h = size.height();
    if (!(w > 0) || !(h > 0))
        return out;
    const QPointF centre(w / 2, 0);
    // The rays: the half circle's segments, and the two bottom corners, so that the far ends of
    // two neighbouring rays always lie on one edge.
    QList<double> angles;
    for (int i = 0; i <= kSegments; ++i)
        angles.append(std::numbers::pi * i / kSegments);
    angles.append(std::atan2(h, w / 2));
    angles.append(std::numbers::pi - std::atan2(h, w / 2));
    std::sort(angles.begin(), angles.end());
    angles.erase(std::unique(angles.begin(), angles.end(), [](double a, double b) { return std::abs(a - b) < 1e-12; }),
                 angles.end());

    const auto along = [&](double angle, double r) { return centre + QPointF(std::cos(angle), std::sin(angle)) * r; };
    // Far enough that the chord between two neighbouring rays passes every point of the area.
    const double far = 2 * std::hypot(w, h) + 1;
    QList<double> radii = {0};
    for (int k = 0; k <= kFadeRings; ++k)
        radii.append(kLightInner + (kLightOuter - kLightInner) * k / kFadeRings);
    radii.append(far);
    for (qsizetype i = 0; i + 1 < angles.size(); ++i) {
        const double a = angles.at(i), b = angles.at(i + 1);
        // Cells of the wedge: within the full light, across its fade and beyond it; each is cut
        // to the area and laid as a fan.
        for (qsizetype k = 0; k + 1 < radii.size(); ++k) {
            QList<QPointF> cell;
            if (k == 0)
                cell = {centre, along(a, radii.at(1)), along(b, radii.at(1))};
            else
                cell = {along(a, radii.at(k)), along(a, radii.at(k + 1)), along(b, radii.at(k + 1)), along(b, radii.at(k))};
            cell = clipped(cell, w, h);
            for (qsizetype j = 1; j + 1 < cell.size(); ++j)
                for (const QPointF &p : {cell.at(0), cell.at(j), cell.at(j + 1)})
                    out.append(Vertex{p, colorAt(p, size, top, bottom, accent)});
        }
    }
    return out;
}
