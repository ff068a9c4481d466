#pragma once

#include "Color.h"

#include <QPointF>
#include <QRectF>

// The pointer-proximity glow of cards inside a bento section.
namespace MagicBento {

inline constexpr Color defaultGlow = {132 / 255.0, 0, 1, 1};
inline constexpr double bandWidth = 6;
inline constexpr double gradientRadius = 300;

// 1 within 150 points of the circle of half the larger side around the frame's centre, falling
// linearly to 0 at 225 points.
double intensity(QPointF pointer, const QRectF &frame);
// The gradient centre as a unit point of the card; may lie outside 0...1.
QPointF gradientCenter(QPointF pointer, const QRectF &frame);
// Whether a card at this strength draws any glow at all.
bool drawsGlow(double strength);

} // namespace MagicBento
