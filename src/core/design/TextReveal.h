#pragma once

#include <QStringList>

// The word-by-word title reveal.
namespace TextReveal {

// Split at spaces only (tabs and line breaks stay inside words); empty pieces dropped; every word
// but the last keeps one trailing space.
QStringList words(const QString &text);
inline constexpr double wordDuration = 0.5;
inline constexpr double wordStagger = 0.2;
inline constexpr double hiddenBlur = 10;
double delayFor(int index);
// Seconds until a title of `count` words is fully shown.
double totalDuration(int count);

} // namespace TextReveal

namespace DisplayScale {
// 2.0 from a device pixel ratio of 1.5 up, else 1.0.
double scaleClass(double displayScale);
} // namespace DisplayScale
