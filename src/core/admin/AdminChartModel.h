#pragma once

#include "AdminData.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// Room a chart's axes take; the item measures its font and may set others.
struct AdminChartMargins
{
    double left = 32; // y labels
    double bottom = 20; // x labels
    double top = 6;
    double right = 6;
};

// The geometry of the console's charts, in item coordinates: paths as cubic segments, bars as
// rectangles, axis marks with their texts. The painted item only strokes and fills what this
// gives, so every rule of a chart is here and tested.
class AdminChartModel
{
public:
    // One piece of a path; a straight piece has its control points on its ends.
    struct Segment
    {
        QPointF from, c1, c2, to;
    };
    struct Tick
    {
        double value = 0;
        double y = 0;
        QString label;
    };
    struct XLabel
    {
        double x = 0;
        QString text;
    };
    struct Bar
    {
        QRectF rect;
        QString label; // the category: a day, "4 ★", a bucket's label
        QString valueText; // the count at a horizontal bar's end
        QPointF valueAt; // where that count begins
        qint64 value = 0;
    };
    struct Geometry
    {
        QRectF plot;
        QList<Tick> yTicks; // left axis, with grid lines across the plot
        QList<XLabel> xLabels; // dates under a day chart, categories under star bars
        QList<QPointF> points; // the main series' points
        QList<Segment> line; // the main series
        QList<Segment> area; // a closed outline down to the baseline
        QList<Segment> before; // the window before, drawn dashed
        QList<Bar> bars;
    };

    enum class Curve { Monotone, StepEnd };

    using Margins = AdminChartMargins;

    // A small line with its area and no axes, over positions 0, 1, 2 …; fewer than two values
    // draw nothing.
    static Geometry sparkline(const QList<qint64> &values, QSizeF size);
    // A line over days with its area beneath; `before` lies over the first days of the window
    // (the window before's counts at the same positions). `stride` days between date labels.
    static Geometry dayLine(const QList<QDateTime> &days, const QList<qint64> &values, const QList<qint64> &before, Curve curve,
                            int stride, QSizeF size, const Margins &margins = {});
    // One bar per day.
    static Geometry dayBars(const QList<QDateTime> &days, const QList<qint64> &values, int stride, QSizeF size,
                            const Margins &margins = {});
    // Five upright bars, 1 ★ to 5 ★.
    static Geometry starBars(const QList<AdminData::StarCount> &counts, QSizeF size, const Margins &margins = {});
    // One horizontal bar per bucket, the first at the top, the label in a column `labelWidth`
    // wide at the left and the count just after the bar's end (`countWidth` kept for it).
    static Geometry bucketBars(const QList<AdminData::Bucket> &buckets, QSizeF size, double labelWidth, double countWidth);

    // Monotone cubic through the points (no bump beyond its neighbours); straight for two.
    static QList<Segment> monotone(const QList<QPointF> &points);
    // Each value held up to the next point, changing there.
    static QList<Segment> stepEnd(const QList<QPointF> &points);
    // The positions of the date labels: every `stride` days from the first day.
    static QList<int> labelledDays(const QList<QDateTime> &days, int stride);
    // The abbreviated month and day in the user's locale ("May 3").
    static QString dayLabel(const QDateTime &day);
};
