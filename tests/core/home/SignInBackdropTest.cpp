// The sign-in backdrop: the corner-to-corner gradient with the accent's light over the top edge's
// centre, and the triangles that draw it with colours interpolated between their corners.
#include "home/SignInBackdrop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const Color kTop = Color::rgb255(26, 21, 48), kBottom = Color::rgb255(8, 8, 11), kAccent = Color::rgb255(139, 92, 246);

void expectColor(const Color &got, const Color &want, double tolerance, const char *where)
{
    EXPECT_NEAR(got.red, want.red, tolerance) << where;
    EXPECT_NEAR(got.green, want.green, tolerance) << where;
    EXPECT_NEAR(got.blue, want.blue, tolerance) << where;
    EXPECT_EQ(got.opacity, 1) << where;
}

Color mix(const Color &a, const Color &b, double k)
{
    return {a.red + (b.red - a.red) * k, a.green + (b.green - a.green) * k, a.blue + (b.blue - a.blue) * k, 1};
}

double cross(QPointF o, QPointF a, QPointF b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

} // namespace

TEST(SignInBackdrop, GradientFromCornerToCornerWithTheLightOverTheTopCentre)
{
    const QSizeF size(1140, 740);
    // Far from the light: the gradient alone, running along both axes at once.
    expectColor(SignInBackdrop::colorAt({0, 0}, size, kTop, kBottom, kAccent), kTop, 1e-12, "top left");
    expectColor(SignInBackdrop::colorAt({1140, 740}, size, kTop, kBottom, kAccent), kBottom, 1e-12, "bottom right");
    expectColor(SignInBackdrop::colorAt({1140, 0}, size, kTop, kBottom, kAccent), mix(kTop, kBottom, 0.5), 1e-12, "top right");
    expectColor(SignInBackdrop::colorAt({0, 740}, size, kTop, kBottom, kAccent), mix(kTop, kBottom, 0.5), 1e-12, "bottom left");
    // The light: full (0.16) within 40 points of the top edge's centre, half at 280, none from 520.
    struct Case
    {
        QPointF at;
        double light;
    };
    const Case cases[] = {{{570, 0}, 0.16},       {{570, 39}, 0.16}, {{570 + 24, 32}, 0.16}, {{570, 280}, 0.08},
                          {{570 - 280, 0}, 0.08}, {{570, 520}, 0},   {{570, 600}, 0},        {{30, 0}, 0}};
    for (const Case &c : cases) {
        const double t = (c.at.x() / 1140 + c.at.y() / 740) / 2;
        const QString where = QStringLiteral("(%1, %2)").arg(c.at.x()).arg(c.at.y());
        expectColor(SignInBackdrop::colorAt(c.at, size, kTop, kBottom, kAccent), mix(mix(kTop, kBottom, t), kAccent, c.light),
                    1e-9, qPrintable(where));
    }
    // A light of lower opacity lays less over the gradient.
    expectColor(SignInBackdrop::colorAt({570, 0}, size, kTop, kBottom, kAccent.withOpacity(0.5)),
                mix(mix(kTop, kBottom, 0.25), kAccent, 0.08), 1e-9, "half accent");
}

TEST(SignInBackdrop, TrianglesCoverTheAreaOnceAndInterpolateToTheBackdrop)
{
    // The window's smallest and a wide size, one smaller than the light and a flat strip.
    for (const QSizeF size : {QSizeF(1140, 740), QSizeF(1600, 1000), QSizeF(300, 200), QSizeF(1000, 100)}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        const auto tris = SignInBackdrop::triangles(size, kTop, kBottom, kAccent);
        ASSERT_EQ(tris.size() % 3, 0);
        ASSERT_LT(tris.size(), 3 * 2000) << "a backdrop of many triangles costs every frame";
        double area = 0;
        for (qsizetype i = 0; i < tris.size(); i += 3) {
            area += std::abs(cross(tris[i].at, tris[i + 1].at, tris[i + 2].at)) / 2;
            for (int k = 0; k < 3; ++k) {
                const QPointF p = tris[i + k].at;
                ASSERT_TRUE(p.x() >= -1e-9 && p.x() <= size.width() + 1e-9 && p.y() >= -1e-9 && p.y() <= size.height() + 1e-9)
                    << "a corner outside the area: " << p.x() << ", " << p.y();
            }
        }
        EXPECT_NEAR(area, size.width() * size.height(), 1e-6 * size.width() * size.height());
        // Sample points off every edge: each lies in one triangle, whose corners' colours
        // interpolated there give the backdrop's colour to well within one step of eight bits.
        double worst = 0;
        int samples = 0;
        for (double fy = 0.0123; fy < 1; fy += 0.0371)
            for (double fx = 0.0071; fx < 1; fx += 0.0137) {
                const QPointF p(fx * size.width(), fy * size.height());
                int inside = 0;
                for (qsizetype i = 0; i < tris.size(); i += 3) {
                    const QPointF a = tris[i].at, b = tris[i + 1].at, c = tris[i + 2].at;
                    const double whole = cross(a, b, c);
                    if (std::abs(whole) < 1e-12)
                        continue;
                    const double wa = cross(p, b, c) / whole, wb = cross(a, p, c) / whole, wc = cross(a, b, p) / whole;
                    if (wa < 0 || wb < 0 || wc < 0)
                        continue;
                    ++inside;
                    const Color want = SignInBackdrop::colorAt(p, size, kTop, kBottom, kAccent);
                    const auto at = [&](auto part) {
                        return wa * part(tris[i].color) + wb * part(tris[i + 1].color) + wc * part(tris[i + 2].color);
                    };
                    worst = std::max({worst, std::abs(at([](const Color &c) { return c.red; }) - want.red),
                                      std::abs(at([](const Color &c) { return c.green; }) - want.green),
                                      std::abs(at([](const Color &c) { return c.blue; }) - want.blue)});
                }
                EXPECT_EQ(inside, 1) << "at " << p.x() << ", " << p.y();
                ++samples;
            }
        EXPECT_GT(samples, 1000);
        EXPECT_LT(worst * 255, 0.25) << "the triangles stray from the backdrop";
    }
    EXPECT_TRUE(SignInBackdrop::triangles({0, 740}, kTop, kBottom, kAccent).isEmpty());
    EXPECT_TRUE(SignInBackdrop::triangles({1140, -1}, kTop, kBottom, kAccent).isEmpty());
}
