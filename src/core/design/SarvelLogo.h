#pragma once

#include "PathGeometry.h"

// The padlock mark in a 100 by 100 unit square (origin top left, y downward).
namespace SarvelLogo {

// The silhouette as one closed loop of lines and two cubics, to be stroked.
const PathElements &tracePath();
// The rounded shackle's centre line; views stroke it 7.5 units wide with round caps.
const PathElements &shackleCenterLine();
// The rounded body with its keyhole, filled with the even-odd rule.
const PathElements &body();
// The square shackle's centre line; stroked 8 units wide with butt caps.
const PathElements &squareShackleCenterLine();
// The square body with its slot, filled with the even-odd rule.
const PathElements &squareBody();

inline constexpr double shackleLineWidth = 7.5;
inline constexpr double squareShackleLineWidth = 8;
// How far the open shackle of the menu-bar image is lifted, in logo units.
inline constexpr double openShackleLift = 9;
inline constexpr double menuBarImageSize = 18;

// The trace loop flattened once (cubics in fine chords), shared by every loader.
const QList<PathGeometry::Polyline> &traceLines();

// The program's icon, as the desktop's menus, launchers and lists show it: the sidebar's logo
// tile (the square padlock in white on the violet gradient, continuous corners) as SVG text.
QByteArray appIconSvg();

} // namespace SarvelLogo
