#pragma once

#include <QRect>
#include <QSize>

// Where a window that opens over another (a sheet of its own, such as the legal reader) goes on
// the screen: its size and place kept inside the screen's available area.
namespace WindowPlacement {

// Room left free at every edge of the available area, for the frame the window manager draws.
inline constexpr int kMargin = 32;

struct Placement
{
    QRect frame; // the window's place and size
    QSize minimum; // its minimum size, never larger than the frame
};

// `wanted` (at least `minimum`) centred over `opener`, or over `available` when there is no
// opener; no larger than `available` less the margin at each edge, and moved inside it.
Placement over(const QRect &opener, QSize wanted, QSize minimum, const QRect &available);

} // namespace WindowPlacement
