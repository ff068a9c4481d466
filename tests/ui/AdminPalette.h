#pragma once

#include <QColor>

// The console's palette as its views must draw it, for the screen tests that check colours.
namespace AdminPalette {
inline const QColor amber = QColor::fromRgbF(0.95f, 0.71f, 0.27f);
inline const QColor teal = QColor::fromRgbF(0.24f, 0.84f, 0.77f);
inline const QColor red = QColor::fromRgbF(0.95f, 0.45f, 0.45f);
inline const QColor green = QColor::fromRgbF(0.42f, 0.85f, 0.52f);
inline const QColor muted = QColor::fromRgbF(1, 1, 1, 0.58f);
inline const QColor text = QColor::fromRgbF(1, 1, 1, 0.90f);
inline const QColor white = QColor(Qt::white);
// White at a given opacity.
inline QColor whiteAt(float opacity)
{
    return QColor::fromRgbF(1, 1, 1, opacity);
}
inline QColor amberAt(float opacity)
{
    return QColor::fromRgbF(0.95f, 0.71f, 0.27f, opacity);
}
} // namespace AdminPalette
