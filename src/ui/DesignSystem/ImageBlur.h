#pragma once

#include <QImage>

// A Gaussian-like blur (three box passes) for images drawn once and reused, where a live blur
// would be too costly without a GPU.
namespace ImageBlur {
QImage blurred(const QImage &source, double radius);
} // namespace ImageBlur
