#pragma once

#include <QList>
#include <QPointF>

// The ghost fibres: slow glowing lines that undulate across a view. Each frame is a pure
// function of the size, the time and the number of fibres.
namespace GhostFibers {

struct Fiber
{
    double base = 0; // the fibre's base line, in points from the top
    double weight = 0; // 0.5 for the first, 1 for the last
    double phase = 0;
    QList<QPointF> points; // (0, y), then every 10 points while x stays within the width
};

inline constexpr double kFrameSeconds = 0.05; // at most 20 frames a second
// A frame is drawn when the fibres have moved far enough to show it: their fastest point moves
// at most this far between two frames, and frames come no more often than needed for that, and
// at least every `kSlowestFrameSeconds`.
inline constexpr double kLargestStepPoints = 2;
inline constexpr double kSlowestFrameSeconds = 0.1;
inline constexpr double kGlowBlur = 8;
inline constexpr double kGlowWidth = 4;
inline constexpr double kGlowOpacity = 0.55;
inline constexpr double kLineWidth = 1.2;
inline constexpr double kLineOpacity = 0.4;

// `t` in seconds since the reference date.
QList<Fiber> fibers(int layers, double width, double height, double t);

// How far a fibre's point can move up or down in a second, in points, in a view of `height`.
double fastestSpeed(double height);
// Seconds between two frames in a view of `height`: never less than `kFrameSeconds`.
double frameSeconds(double height);

} // namespace GhostFibers
