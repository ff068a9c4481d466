#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The marks of a chart's value axis, shared by every chart that counts things.
namespace ChartTicks {

// Nice steps (1, 2 or 5 times a power of ten) up to `maximum`: 0, step, 2 step … up to the
// first at or above it; {0, 1} when there is nothing to show. Steps are at least `minimumStep`.
QList<double> nice(double maximum, int wanted = 4, double minimumStep = 0);

// The axis's texts for `ticks` (evenly spaced, as `nice` gives them): each with as many decimals
// as the step needs and no trailing zeros, so no two read the same ("0", "0.05", "0.1", "0.15").
QStringList labels(const QList<double> &ticks);

} // namespace ChartTicks
