/*
 * Turns a day's recorded seconds into what the screen-time page shows: short texts, colours,
 * ranked rows and bar widths. The functions keep no state and leave their arguments as they were.
 * Days are first added up with merged(), and the sum is then read through total(), socialSeconds()
 * and categoryRows(), whose seconds go on to duration() and barWidths().
 */
#include "UsageAnalytics.h"

#include <algorithm>
#include <cmath>

namespace UsageAnalytics {

// Fractions are cut off, so 119.9 s reads "1m", and 3900 s, being 65 minutes, reads "1h 5m".
QString duration(double seconds)
{
    const qint64 minutes = qint64(std::trunc(seconds / 60.0));
    if (minutes <= 0)
        return QString::number(qint64(std::trunc(seconds))) + QLatin1Char('s');
    if (minutes < 60)
        return QString::number(minutes) + QLatin1Char('m');
    const qint64 h = minutes / 60, r = minutes % 60;
    if (r == 0)
        return QString::number(h) + QLatin1Char('h');
    return QString::number(h) + QStringLiteral("h ") + QString::number(r) + QLatin1Char('m');
}

// Expects 0 to 23 and does not check it; 13 gives "1 PM".
QString hourLabel(int hour)
{
    if (hour == 0)
        return QStringLiteral("12 AM");
    if (hour < 12)
        return QString::number(hour) + QStringLiteral(" AM");
    if (hour == 12)
        return QStringLiteral("12 PM");
    return QString::number(hour - 12) + QStringLiteral(" PM");
}

QString categoryLabel(Category c)
{
    switch (c) {
    case Category::Social:
        return QStringLiteral("Social Media");
    case Category::Entertainment:
        return QStringLiteral("Entertainment");
    case Category::Productivity:
        return QStringLiteral("Productivity");
    case Category::Development:
        return QStringLiteral("Development");
    case Category::Web:
        return QStringLiteral("Other Websites");
    case Category::Other:
        return QStringLiteral("Other");
    }
    return QStringLiteral("Other");
}

QString socialPink()
{
    // sRGB 0.96, 0.45, 0.62
    return QStringLiteral("#f5739e");
}

QString categoryColor(Category c)
{
    switch (c) {
    case Category::Social:
        return socialPink();
    case Category::Entertainment:
        return QStringLiteral("#f59e0b");
    case Category::Productivity:
        return QStringLiteral("#10b981");
    case Category::Development:
        return QStringLiteral("#38bdf8");
    case Category::Web:
        return QStringLiteral("#8b5cf6");
    case Category::Other:
        return QStringLiteral("#94a3b8");
    }
    return QStringLiteral("#94a3b8");
}

// Starts from a copy of `left`: an application in both days only gains seconds, one found only in
// `right` comes over whole.
Day merged(const Day &left, const Day &right)
{
    Day out = left;
    for (auto it = right.apps.begin(); it != right.apps.end(); ++it) {
        auto mine = out.apps.find(it.key());
        if (mine != out.apps.end())
            mine->seconds += it->seconds;
        else
            out.apps.insert(it.key(), *it);
    }
    for (auto it = right.sites.begin(); it != right.sites.end(); ++it)
        out.sites[it.key()] += it.value();
    for (auto it = right.categories.begin(); it != right.categories.end(); ++it)
        out.categories[it.key()] += it.value();
    // Stops at the shorter list, so an empty hourly list on either side gives an empty sum, for
    // which total() returns 0.
    const auto add = [](const QList<double> &a, const QList<double> &b) {
        QList<double> sum;
        const qsizetype n = std::min(a.size(), b.size());
        for (qsizetype i = 0; i < n; ++i)
            sum.append(a.at(i) + b.at(i));
        return sum;
    };
    out.hourly = add(left.hourly, right.hourly);
    out.hourlySocial = add(left.hourlySocial, right.hourlySocial);
    return out;
}

// Adds up the hours, not the applications or categories, so the hourly list alone decides the
// total.
double total(const Day &day)
{
    double sum = 0;
    for (double s : day.hourly)
        sum += s;
    return sum;
}

double socialSeconds(const Day &day)
{
    return day.categories.value(QStringLiteral("social"), 0.0);
}

QList<std::pair<Category, double>> categoryRows(const Day &day)
{
    QList<std::pair<Category, double>> rows;
    for (Category c : UsageCategories::allCategories()) {
        const double s = day.categories.value(UsageCategories::rawValue(c), 0.0);
        if (s > 0)
            rows.append({c, s});
    }
    // The sort is stable, so ties stay in the order of allCategories().
    orderBySeconds(rows);
    return rows;
}

// With 60, 30 and 10 s, a total of 100 and a width of 104, two gaps leave 100 points, shared as
// 60, 30 and 10. A total of 0 gives each segment the minimum instead of dividing by zero.
QList<double> barWidths(const QList<double> &seconds, double total, double width)
{
    QList<double> widths;
    const double space = width - 2.0 * std::max<qsizetype>(seconds.size() - 1, 0);
    for (double s : seconds)
        widths.append(std::max(2.0, total > 0 ? space * s / total : 0.0));
    return widths;
}

QString blockedBrowsersNotice(QStringList names)
{
    if (names.isEmpty())
        return {};
    // Sorts the function's own copy, so the text does not depend on the order the names came in.
    names.sort();
    return QStringLiteral("Sarvel can't see tabs in ") + names.join(QStringLiteral(", ")) +
        QStringLiteral(". Add the Sarvel extension to it in Settings › Permissions.");
}

} // namespace UsageAnalytics
