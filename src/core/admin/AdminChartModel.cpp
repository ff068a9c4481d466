#include "AdminChartModel.h"

#include "foundation/ChartTicks.h"
#include "foundation/DateText.h"

#include <algorithm>
#include <cmath>

namespace {

using Segment = AdminChartModel::Segment;

Segment straight(QPointF a, QPointF b)
{
    return {a, a, b, b};
}

double highest(const QList<qint64> &a, const QList<qint64> &b = {})
{
    qint64 top = 0;
    for (qint64 v : a)
        top = std::max(top, v);
    for (qint64 v : b)
        top = std::max(top, v);
    return double(top);
}

// The y axis from 0 to the first nice tick at or above the highest value.
QList<AdminChartModel::Tick> yAxis(double top, const QRectF &plot, double *scaleTop)
{
    // Counts: whole steps only.
    const QList<double> values = ChartTicks::nice(top, 4, 1.0);
    *scaleTop = values.last() > 0 ? values.last() : 1.0;
    QList<AdminChartModel::Tick> ticks;
    for (double v : values)
        ticks.append({v, plot.bottom() - v / *scaleTop * plot.height(), QString::number(qint64(v))});
    return ticks;
}

double yOf(double value, const QRectF &plot, double scaleTop)
{
    // Below zero is drawn at the baseline: counts are never negative in a sound reply.
    return plot.bottom() - std::max(0.0, value) / scaleTop * plot.height();
}

double xOf(qsizetype i, qsizetype count, const QRectF &plot)
{
    if (count <= 1)
        return plot.center().x();
    return plot.left() + plot.width() * double(i) / double(count - 1);
}

// The line followed by the baseline back to its start.
QList<Segment> closedArea(const QList<Segment> &line, double baseline)
{
    if (line.isEmpty())
        return {};
    QList<Segment> area = line;
    const QPointF end = line.last().to, start = line.first().from;
    area.append(straight(end, QPointF(end.x(), baseline)));
    area.append(straight(QPointF(end.x(), baseline), QPointF(start.x(), baseline)));
    area.append(straight(QPointF(start.x(), baseline), start));
    return area;
}

QRectF inset(QSizeF size, const AdminChartModel::Margins &m)
{
    return QRectF(m.left, m.top, std::max(0.0, size.width() - m.left - m.right), std::max(0.0, size.height() - m.top - m.bottom));
}

int sign(double v)
{
    return (v > 0) - (v < 0);
}

} // namespace

QList<Segment> AdminChartModel::monotone(const QList<QPointF> &p)
{
    const qsizetype n = p.size();
    if (n < 2)
        return {};
    if (n == 2)
        return {straight(p[0], p[1])};
    // Steffen's tangents: a point between a rise and a fall is flat, others take the smaller slope.
    QList<double> h(n - 1), s(n - 1), m(n);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        h[i] = p[i + 1].x() - p[i].x();
        s[i] = h[i] != 0 ? (p[i + 1].y() - p[i].y()) / h[i] : 0;
    }
    for (qsizetype i = 1; i + 1 < n; ++i) {
        const double mid = (h[i - 1] + h[i]) != 0 ? (s[i - 1] * h[i] + s[i] * h[i - 1]) / (h[i - 1] + h[i]) : 0;
        m[i] = (sign(s[i - 1]) + sign(s[i])) * std::min({std::fabs(s[i - 1]), std::fabs(s[i]), 0.5 * std::fabs(mid)});
    }
    m[0] = h[0] != 0 ? (3 * s[0] - m[1]) / 2 : m[1];
    m[n - 1] = h[n - 2] != 0 ? (3 * s[n - 2] - m[n - 2]) / 2 : m[n - 2];
    // An end tangent pointing against its segment would bulge past the end point.
    if (sign(m[0]) != sign(s[0]))
        m[0] = 0;
    if (sign(m[n - 1]) != sign(s[n - 2]))
        m[n - 1] = 0;
    QList<Segment> out;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const double d = h[i] / 3;
        out.append(
            {p[i], QPointF(p[i].x() + d, p[i].y() + m[i] * d), QPointF(p[i + 1].x() - d, p[i + 1].y() - m[i + 1] * d), p[i + 1]});
    }
    return out;
}

QList<Segment> AdminChartModel::stepEnd(const QList<QPointF> &p)
{
    QList<Segment> out;
    for (qsizetype i = 0; i + 1 < p.size(); ++i) {
        const QPointF corner(p[i + 1].x(), p[i].y());
        out.append(straight(p[i], corner));
        out.append(straight(corner, p[i + 1]));
    }
    return out;
}

QList<int> AdminChartModel::labelledDays(const QList<QDateTime> &days, int stride)
{
    QList<int> out;
    if (days.isEmpty())
        return out;
    const int step = std::max(1, stride);
    const QDate first = days.first().date();
    for (qsizetype i = 0; i < days.size(); ++i) {
        // Counted in calendar days, so a missing row or a daylight-saving change keeps the rhythm.
        if (first.daysTo(days[i].date()) % step == 0)
            out.append(int(i));
    }
    return out;
}

QString AdminChartModel::dayLabel(const QDateTime &day)
{
    // The row's own calendar date, written at noon so no zone moves it to another day.
    return DateText::skeleton(QDateTime(day.date(), QTime(12, 0)), QStringLiteral("MMMd"));
}

AdminChartModel::Geometry AdminChartModel::sparkline(const QList<qint64> &values, QSizeF size)
{
    Geometry g;
    g.plot = QRectF(QPointF(0, 0), size);
    if (values.size() < 2)
        return g;
    // The scale runs from zero (or the lowest value below it) to the highest value.
    qint64 lo = 0, hi = 0;
    for (qint64 v : values) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    for (qsizetype i = 0; i < values.size(); ++i) {
        const double y = hi == lo
            ? g.plot.bottom()
            : g.plot.bottom() - (double(values[i]) - double(lo)) / (double(hi) - double(lo)) * g.plot.height();
        g.points.append(QPointF(xOf(i, values.size(), g.plot), y));
    }
    g.line = monotone(g.points);
    g.area = closedArea(g.line, g.plot.bottom());
    return g;
}

AdminChartModel::Geometry AdminChartModel::dayLine(const QList<QDateTime> &days, const QList<qint64> &values,
                                                   const QList<qint64> &before, Curve curve, int stride, QSizeF size,
                                                   const Margins &margins)
{
    Geometry g;
    g.plot = inset(size, margins);
    const qsizetype n = std::min(days.size(), values.size());
    const QList<qint64> shown = values.first(n);
    const QList<qint64> earlier = before.first(std::min(before.size(), n));
    double scaleTop = 1;
    g.yTicks = yAxis(highest(shown, earlier), g.plot, &scaleTop);
    for (int i : labelledDays(days.first(n), stride))
        g.xLabels.append({xOf(i, n, g.plot), dayLabel(days[i])});
    for (qsizetype i = 0; i < n; ++i)
        g.points.append(QPointF(xOf(i, n, g.plot), yOf(double(shown[i]), g.plot, scaleTop)));
    g.line = curve == Curve::StepEnd ? stepEnd(g.points) : monotone(g.points);
    g.area = closedArea(g.line, g.plot.bottom());
    QList<QPointF> beforePoints;
    for (qsizetype i = 0; i < earlier.size(); ++i)
        beforePoints.append(QPointF(xOf(i, n, g.plot), yOf(double(earlier[i]), g.plot, scaleTop)));
    g.before = monotone(beforePoints);
    return g;
}

AdminChartModel::Geometry AdminChartModel::dayBars(const QList<QDateTime> &days, const QList<qint64> &values, int stride,
                                                   QSizeF size, const Margins &margins)
{
    Geometry g;
    g.plot = inset(size, margins);
    const qsizetype n = std::min(days.size(), values.size());
    double scaleTop = 1;
    g.yTicks = yAxis(highest(values.first(n)), g.plot, &scaleTop);
    if (n == 0)
        return g;
    const double band = g.plot.width() / double(n);
    const double width = std::max(1.0, band * 0.7);
    for (qsizetype i = 0; i < n; ++i) {
        const double centre = g.plot.left() + band * (double(i) + 0.5);
        const double top = yOf(double(values[i]), g.plot, scaleTop);
        g.bars.append({QRectF(centre - width / 2, top, width, g.plot.bottom() - top), dayLabel(days[i]),
                       QString::number(values[i]), QPointF(), values[i]});
    }
    for (int i : labelledDays(days.first(n), stride))
        g.xLabels.append({g.plot.left() + band * (double(i) + 0.5), dayLabel(days[i])});
    return g;
}

AdminChartModel::Geometry AdminChartModel::starBars(const QList<AdminData::StarCount> &counts, QSizeF size, const Margins &margins)
{
    Geometry g;
    g.plot = inset(size, margins);
    QList<qint64> values;
    for (const AdminData::StarCount &c : counts)
        values.append(c.count);
    double scaleTop = 1;
    g.yTicks = yAxis(highest(values), g.plot, &scaleTop);
    const qsizetype n = counts.size();
    if (n == 0)
        return g;
    const double band = g.plot.width() / double(n);
    const double width = band * 0.6;
    for (qsizetype i = 0; i < n; ++i) {
        const double centre = g.plot.left() + band * (double(i) + 0.5);
        const double top = yOf(double(counts[i].count), g.plot, scaleTop);
        const QString label = QString::number(counts[i].stars) + QStringLiteral(" \u2605");
        g.bars.append({QRectF(centre - width / 2, top, width, g.plot.bottom() - top), label, QString::number(counts[i].count),
                       QPointF(), counts[i].count});
        g.xLabels.append({centre, label});
    }
    return g;
}

AdminChartModel::Geometry AdminChartModel::bucketBars(const QList<AdminData::Bucket> &buckets, QSizeF size, double labelWidth,
                                                      double countWidth)
{
    Geometry g;
    g.plot = QRectF(labelWidth, 0, std::max(0.0, size.width() - labelWidth - countWidth), size.height());
    const qsizetype n = buckets.size();
    if (n == 0)
        return g;
    qint64 top = 0;
    for (const AdminData::Bucket &b : buckets)
        top = std::max(top, b.count);
    const double band = g.plot.height() / double(n);
    const double thickness = band * 0.6;
    for (qsizetype i = 0; i < n; ++i) {
        const double centre = band * (double(i) + 0.5);
        const double length = top > 0 ? g.plot.width() * double(std::max<qint64>(0, buckets[i].count)) / double(top) : 0;
        const QRectF rect(g.plot.left(), centre - thickness / 2, length, thickness);
        // Every bar carries its count, a zero too, just past its end.
        g.bars.append(
            {rect, buckets[i].label, QString::number(buckets[i].count), QPointF(rect.right() + 4, centre), buckets[i].count});
    }
    return g;
}
