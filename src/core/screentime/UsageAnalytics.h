#pragma once

#include "ScreenTimeDays.h"
#include "UsageCategories.h"
#include "foundation/ChartTicks.h"

#include <QList>
#include <QString>
#include <utility>

// The rules of the screen-time page: how spans, hours and categories read, how days add up and
// how ranked lists are ordered.
namespace UsageAnalytics {

using Day = ScreenTimeDays::Day;
using Category = UsageCategories::Category;

// "0s", "59s", "1m", "59m", "1h", "1h 5m", "30h 10m": whole units, never rounded up.
QString duration(double seconds);
// "12 AM", "7 AM", "12 PM", "1 PM".
QString hourLabel(int hour);
QString categoryLabel(Category c);
// The category's colour as "#rrggbb".
QString categoryColor(Category c);
QString socialPink();

// The sum of two days: the left record's names stay; hourly arrays as long as the shorter.
Day merged(const Day &left, const Day &right);
double total(const Day &day);
double socialSeconds(const Day &day);

// Ranked lists: by seconds, largest first, keeping the earlier order among equals.
template <typename T> void orderBySeconds(QList<std::pair<T, double>> &list)
{
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
}

// The categories with time, ranked (the fixed order among equals).
QList<std::pair<Category, double>> categoryRows(const Day &day);

// Widths of the share bar's segments for a bar `width` wide with 2-point gaps; each at least 2.
QList<double> barWidths(const QList<double> &seconds, double total, double width);

// "Sarvel can't see tabs in A, B. ..." for the browsers that refused; empty when none did.
QString blockedBrowsersNotice(QStringList names);

// Nice steps for an axis up to `maximum` (shared with the admin console's charts).
inline QList<double> niceTicks(double maximum, int wanted = 4)
{
    return ChartTicks::nice(maximum, wanted);
}

} // namespace UsageAnalytics
