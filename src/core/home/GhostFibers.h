#pragma once

#include <QList>
#include <QPointF>

// The ghost fibres: slow glowing lines that undulate across a view. Each frame is a pure
// function of the size, the time and the number of fibres.
namespace GhostFibers {

struct Fiber
{
    double base = 0;   // the fibre's base line, in points from the top
    double weight = 0; // 0.5 for the first, 1 for the last
    double phase = 0;
    QList<QPointF> points; // (0, y), then every 10 points while x stays within the width
};

inline constexpr double kFrameSeconds = 0.05; // at most 20 frames a second
inline constexpr double kGlowBlur = 8;
inline constexpr double kGlowWidth = 4;
inline constexpr double kGlowOpacity = 0.55;
inline constexpr double kLineWidth = 1.2;
inline constexpr double kLineOpacity = 0.4;

// `t` in seconds since the reference date.
QList<Fiber> fibers(int layers, double width, double height, double t);

} // namespace GhostFibers
