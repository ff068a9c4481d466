/*
 * Computes the prompt's frames, outline, glow and texts from the values passed in, with no state
 * that changes. The notch height sets the panel's size, the panel is hung from the top of the
 * screen, and the shadow's room is added round it to give the window. The remaining functions
 * place the glow and keep slider and time values in range.
 */
#include "CheckInGeometry.h"

#include <algorithm>
#include <cmath>

namespace CheckInGeometry {

Notch notchFor(const QRectF &screen, const QRectF &available)
{
    Notch n;
    n.width = 180;
    // A top panel 32 high gives 32; without one the height is 24.
    n.height = std::max(24.0, available.top() - screen.top());
    return n;
}

QSizeF promptSize(const Notch &notch)
{
    return {kPromptWidth, notch.height + 168 + 36};
}

QRectF anchoredFrame(const QSizeF &size, const QRectF &screen)
{
    const double centre = screen.left() + screen.width() / 2;
    const double x = std::round(centre - size.width() / 2);
    // Screen coordinates grow downwards here: the top edge of the panel is the screen's top.
    return {x, screen.top(), size.width(), size.height()};
}

double blurReach(double radius)
{
    return 1.5 * radius;
}

QMarginsF shadowRoom()
{
    const double reach = blurReach(kShadowRadius);
    // The card's sides already stand in by the ear radius, which covers part of the blur: 33 - 14
    // leaves 19 at each side, while the foot needs 33 + 12 = 45.
    const double side = std::max(0.0, reach - kEarRadius);
    return {side, 0, side, reach + kShadowOffsetY};
}

QRectF promptWindowFrame(const Notch &notch, const QRectF &screen)
{
    // With a notch 24 high the panel is 496 by 228 and the window 534 by 273.
    return anchoredFrame(promptSize(notch), screen).marginsAdded(shadowRoom());
}

QRectF auroraFrame(const QRectF &screen)
{
    return {screen.left(), screen.top(), screen.width(), kAuroraHeight};
}

namespace {
QString n(double v)
{
    // Always writes a dot as the decimal sign, whatever the locale, as SVG path data requires.
    return QString::number(v, 'g', 10);
}
} // namespace

QString notchPath(const QRectF &r, double t, double b)
{
    const double minX = r.left(), minY = r.top(), maxX = r.right(), maxY = r.bottom();
    QString p;
    p += QStringLiteral("M %1 %2 ").arg(n(minX), n(minY));
    // Each curve's control point is the corner it rounds. This flare ends t in from the left edge,
    // where the straight side begins.
    p += QStringLiteral("Q %1 %2 %3 %4 ").arg(n(minX + t), n(minY), n(minX + t), n(minY + t));
    p += QStringLiteral("L %1 %2 ").arg(n(minX + t), n(maxY - b));
    p += QStringLiteral("Q %1 %2 %3 %4 ").arg(n(minX + t), n(maxY), n(minX + t + b), n(maxY));
    p += QStringLiteral("L %1 %2 ").arg(n(maxX - t - b), n(maxY));
    p += QStringLiteral("Q %1 %2 %3 %4 ").arg(n(maxX - t), n(maxY), n(maxX - t), n(maxY - b));
    p += QStringLiteral("L %1 %2 ").arg(n(maxX - t), n(minY + t));
    p += QStringLiteral("Q %1 %2 %3 %4 Z").arg(n(maxX - t), n(minY), n(maxX), n(minY));
    return p;
}

const QList<Glow> &glows()
{
    static const QList<Glow> table = {
        {0.03, 0.30, 0.20, 1.00, 0.0}, {0.19, 0.25, 0.55, 1.00, 1.4}, {0.35, 0.30, 0.85, 0.80, 2.6},
        {0.51, 0.55, 1.00, 0.45, 3.9}, {0.67, 0.35, 0.80, 0.85, 5.1}, {0.83, 0.25, 0.50, 1.00, 0.7},
        {0.98, 0.32, 0.18, 0.90, 2.0},
    };
    return table;
}

double pointerFraction(double pointerX, const QRectF &screen)
{
    if (screen.width() <= 0)
        return 0.5;
    return std::clamp((pointerX - screen.left()) / screen.width(), 0.0, 1.0);
}

QList<QRectF> glowEllipses(double t, double w, double h, double m, bool reduceMotion)
{
    QList<QRectF> out;
    for (const Glow &g : glows()) {
        double cx = g.x * w;
        double dy = 0;
        if (!reduceMotion) {
            // The centre is drawn 7% of the way to the pointer, 0.03 with the pointer at 0.5
            // becoming 0.0629, and then sways by up to 3.5% of the width. The phase keeps the
            // glows from moving in step.
            cx = (g.x + (m - g.x) * 0.07) * w + std::sin(0.32 * t + g.phase) * w * 0.035;
            dy = std::cos(g.phase + 0.27 * t) * 14;
        }
        // With no drift the ellipse runs from -0.42h to 0.5h, so its upper part lies above the
        // canvas.
        out.append(QRectF(cx - 0.15 * w, dy + 0.04 * h - 0.46 * h, 0.3 * w, 0.92 * h));
    }
    return out;
}

double stepProgress(double progress, int direction)
{
    // A direction of 0 counts as a step up.
    return direction < 0 ? std::max(progress - 5, 0.0) : std::min(progress + 5, 100.0);
}

QString percentText(double progress)
{
    // The cast drops the fraction, so 99.9 reads "99%".
    return QString::number(qint64(std::clamp(progress, 0.0, 100.0))) + QLatin1Char('%');
}

QString timeLeft(qint64 secondsRemaining)
{
    const qint64 s = std::max<qint64>(0, secondsRemaining);
    // 3725 seconds read "62:05 left".
    return QString::asprintf("%lld:%02lld left", s / 60, s % 60);
}

} // namespace CheckInGeometry
