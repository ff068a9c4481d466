#include "MagicBento.h"

#include <cmath>

namespace MagicBento {

double intensity(QPointF pointer, const QRectF &frame)
{
    const QPointF c = frame.center();
    const double m = frame.width() <= frame.height() ? frame.height() : frame.width();
    const double d = std::hypot(pointer.x() - c.x(), pointer.y() - c.y()) - 0.5 * m;
    if (d < 0 || d <= 150)
        return 1;
    if (d > 225)
        return 0;
    return (225 - d) / 75;
}

QPointF gradientCenter(QPointF pointer, const QRectF &frame)
{
    const double x = frame.width() > 0 ? (pointer.x() - frame.left()) / frame.width() : 0.5;
    const double y = frame.height() > 0 ? (pointer.y() - frame.top()) / frame.height() : 0.5;
    return {x, y};
}

bool drawsGlow(double strength)
{
    return strength > 0.001;
}

} // namespace MagicBento
