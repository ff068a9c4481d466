/*
 * Turns the lists held by an AdminChart item into chart geometry and strokes or fills it with
 * QPainter. Setters and size changes go through changed(), which emits the one shared signal and
 * schedules a repaint. Nothing derived is cached: geometry() converts the raw lists anew on each
 * call, lets build() pick the model function for the kind, and runs it twice for kinds with axes,
 * since the margins depend on the labels the first run yields. paint() and hasMarks() both start
 * from geometry(), so they judge the same shapes.
 */
#include "AdminChart.h"

#include "PainterPaths.h"
#include "design/PathGeometry.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

using Geometry = AdminChartModel::Geometry;
using Segment = AdminChartModel::Segment;

// Used both to reserve room in geometry() and to place text in paint(), so the two stay in step.
// Dates start half of it, 3, below the plot, which leaves the other 3 free beneath them.
constexpr double kLabelGap = 6; // between a y label and the plot, and under the plot to the dates

QPainterPath pathOf(const QList<Segment> &segments, bool closed)
{
    // Only the first segment's `from` is read. Each later curve starts where the previous one
    // ended, so the segments must be in order and joined end to end.
    QPainterPath path;
    if (segments.isEmpty())
        return path;
    path.moveTo(segments.first().from);
    for (const Segment &s : segments)
        path.cubicTo(s.c1, s.c2, s.to);
    if (closed)
        path.closeSubpath();
    return path;
}

QColor withAlpha(QColor c, double alpha)
{
    // The factor scales the alpha the colour already has: 0.5 with a factor of 0.3 gives 0.15. The
    // clamp keeps a factor above 1 or below 0 within what setAlphaF accepts.
    c.setAlphaF(float(std::clamp(c.alphaF() * alpha, 0.0, 1.0)));
    return c;
}

void shift(Geometry &g, QPointF by)
{
    // Bars, ticks and x labels are left where they are, so this suits only a geometry that is
    // drawn without them, as the sparkline is.
    g.plot.translate(by);
    for (QPointF &p : g.points)
        p += by;
    for (QList<Segment> *list : {&g.line, &g.area, &g.before})
        for (Segment &s : *list) {
            s.from += by;
            s.c1 += by;
            s.c2 += by;
            s.to += by;
        }
}

bool isDayKind(AdminChart::Kind kind)
{
    // These kinds put dates under the plot. StarBars has x labels too, but its right margin is not
    // widened for them.
    return kind == AdminChart::Line || kind == AdminChart::Steps || kind == AdminChart::DayBars;
}

} // namespace

AdminChart::AdminChart(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    m_font.setPixelSize(10);
    m_countFont.setPixelSize(11);
    m_countFont.setWeight(QFont::DemiBold);
    // The geometry depends on the item's size, so a resize must also notify bindings on hasMarks,
    // not just repaint.
    connect(this, &QQuickItem::widthChanged, this, &AdminChart::changed);
    connect(this, &QQuickItem::heightChanged, this, &AdminChart::changed);
}

void AdminChart::changed()
{
    emit chartChanged();
    update();
}

// --- Properties

#define ADMIN_CHART_SETTER(Setter, Type, member)                                                                                 \
    void AdminChart::Setter(Type value)                                                                                          \
    {                                                                                                                            \
        if (member == value)                                                                                                     \
            return;                                                                                                              \
        member = value;                                                                                                          \
        changed();                                                                                                               \
    }

// Each setter returns early on an equal value, so a binding that hands in the same data again
// causes neither a signal nor a repaint.
ADMIN_CHART_SETTER(setKind, Kind, m_kind)
ADMIN_CHART_SETTER(setValues, const QVariantList &, m_values)
ADMIN_CHART_SETTER(setBefore, const QVariantList &, m_before)
ADMIN_CHART_SETTER(setDays, const QVariantList &, m_days)
ADMIN_CHART_SETTER(setLabels, const QStringList &, m_labels)
ADMIN_CHART_SETTER(setDayStride, int, m_dayStride)
ADMIN_CHART_SETTER(setColor, const QColor &, m_color)
ADMIN_CHART_SETTER(setAreaOpacity, qreal, m_areaOpacity)
ADMIN_CHART_SETTER(setBarOpacity, qreal, m_barOpacity)
ADMIN_CHART_SETTER(setLineWidth, qreal, m_lineWidth)
ADMIN_CHART_SETTER(setCornerRadius, qreal, m_cornerRadius)
ADMIN_CHART_SETTER(setGridColor, const QColor &, m_gridColor)
ADMIN_CHART_SETTER(setLabelColor, const QColor &, m_labelColor)
ADMIN_CHART_SETTER(setCategoryColor, const QColor &, m_categoryColor)
ADMIN_CHART_SETTER(setCountColor, const QColor &, m_countColor)
ADMIN_CHART_SETTER(setBeforeColor, const QColor &, m_beforeColor)
ADMIN_CHART_SETTER(setGreyLabel, const QString &, m_greyLabel)
ADMIN_CHART_SETTER(setGreyColor, const QColor &, m_greyColor)
ADMIN_CHART_SETTER(setFont, const QFont &, m_font)
ADMIN_CHART_SETTER(setCountFont, const QFont &, m_countFont)

#undef ADMIN_CHART_SETTER

// --- Data

QDateTime AdminChart::dayOf(const QVariant &value)
{
    // The switch goes by the exact stored type, so a number held as another type, such as an
    // unsigned int, ends in the default and gives an invalid day.
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return QDateTime(value.toDateTime().date(), QTime(0, 0));
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QString: {
        // Only the date part is read and no zone is applied: "2024-03-05T23:30:00Z" gives 5 March
        // on every computer.
        const QDate date = QDate::fromString(value.toString().left(10), Qt::ISODate);
        return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
    }
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int: {
        // Milliseconds since the epoch, read on this computer's calendar.
        bool ok = false;
        const double ms = value.toDouble(&ok);
        // Checked before the cast below, because converting NaN or a double outside the range of
        // qint64 is undefined.
        if (!ok || !std::isfinite(ms) || std::fabs(ms) > 8.64e15)
            return {};
        return QDateTime(QDateTime::fromMSecsSinceEpoch(qint64(ms)).date(), QTime(0, 0));
    }
    default:
        return {};
    }
}

QList<qint64> AdminChart::counts(const QVariantList &list) const
{
    QList<qint64> out;
    out.reserve(list.size());
    for (const QVariant &v : list) {
        // Numbers from QML arrive as doubles; anything that is no finite number counts as 0.
        bool ok = false;
        const double d = v.toDouble(&ok);
        // A bad entry becomes 0 instead of being dropped, so later values keep their index and
        // still match their day or label. Fractions round to the nearest whole, halves away from
        // zero: 2.5 gives 3. Negative numbers pass through.
        out.append(ok && std::isfinite(d) && std::fabs(d) < 9e15 ? qint64(std::llround(d)) : 0);
    }
    return out;
}

QList<QDateTime> AdminChart::dayList() const
{
    QList<QDateTime> out;
    out.reserve(m_days.size());
    // An unreadable day stays in the list as an invalid date-time, which keeps the days aligned
    // with the values.
    for (const QVariant &v : m_days)
        out.append(dayOf(v));
    return out;
}

// --- Geometry

Geometry AdminChart::build(const AdminChartModel::Margins &margins) const
{
    // The margins matter only to the kinds with axes; Sparkline and BucketBars ignore them.
    const QSizeF size(width(), height());
    const QList<qint64> values = counts(m_values);
    switch (m_kind) {
    case Sparkline:
        return AdminChartModel::sparkline(values, size);
    case Line:
        return AdminChartModel::dayLine(dayList(), values, counts(m_before), AdminChartModel::Curve::Monotone, m_dayStride, size,
                                        margins);
    case Steps:
        return AdminChartModel::dayLine(dayList(), values, {}, AdminChartModel::Curve::StepEnd, m_dayStride, size, margins);
    case DayBars:
        return AdminChartModel::dayBars(dayList(), values, m_dayStride, size, margins);
    case StarBars: {
        QList<AdminData::StarCount> stars;
        // The position gives the star number: the first value is the count for 1 star.
        for (qsizetype i = 0; i < values.size(); ++i)
            stars.append({int(i + 1), values[i]});
        return AdminChartModel::starBars(stars, size, margins);
    }
    case BucketBars: {
        QList<AdminData::Bucket> buckets;
        // The labels decide how many bars there are. With three labels and two values the third
        // bucket counts 0, and values beyond the last label are ignored.
        for (qsizetype i = 0; i < m_labels.size(); ++i)
            buckets.append({m_labels[i], values.value(i)});
        const QFontMetricsF labelMetrics(m_font), countMetrics(m_countFont);
        double labelWidth = 0, countWidth = 0;
        for (const AdminData::Bucket &b : buckets) {
            labelWidth = std::max(labelWidth, labelMetrics.horizontalAdvance(b.label));
            countWidth = std::max(countWidth, countMetrics.horizontalAdvance(QString::number(b.count)));
        }
        // paint() takes the same 10 off the plot's left edge when it draws the bucket names, so
        // change both together.
        return AdminChartModel::bucketBars(buckets, size, std::ceil(labelWidth) + 10, std::ceil(countWidth) + 8);
    }
    }
    return {};
}

Geometry AdminChart::geometry() const
{
    if (m_kind == Sparkline) {
        // The line's stroke stays inside the item at the highest and lowest points.
        const double inset = std::max(0.0, m_lineWidth / 2);
        // With a line width of 2 the inset is 1: a 100 by 30 item is laid out as 98 by 28, then
        // moved by 1 each way.
        Geometry g = AdminChartModel::sparkline(counts(m_values),
                                                QSizeF(std::max(0.0, width() - 2 * inset), std::max(0.0, height() - 2 * inset)));
        shift(g, QPointF(inset, inset));
        return g;
    }
    if (m_kind == BucketBars)
        return build({});

    // The axes take the room their labels need: the widest value at the left, a line of dates
    // under the plot, half a line above the top value so its label is not cut.
    const QFontMetricsF fm(m_font);
    AdminChartModel::Margins margins;
    margins.top = std::ceil(fm.height() / 2);
    margins.bottom = std::ceil(fm.height()) + kLabelGap;
    margins.left = 0;
    margins.right = std::max(6.0, m_lineWidth);
    // This first pass serves only to learn the label texts. Top and bottom are already final, so
    // the second pass differs only in the left and right margins.
    const Geometry first = build(margins);
    double widest = 0;
    for (const AdminChartModel::Tick &t : first.yTicks)
        widest = std::max(widest, fm.horizontalAdvance(t.label));
    margins.left = std::ceil(widest) + kLabelGap;
    // A date under the last day stands centred on it, so the plot leaves half of it free.
    if (isDayKind(m_kind) && !first.xLabels.isEmpty())
        margins.right = std::max(margins.right, std::ceil(fm.horizontalAdvance(first.xLabels.last().text) / 2));
    // For example, a widest value label of 17.3 gives a left margin of 18 + 6 = 24, and a last
    // date 31 wide raises the right margin from 6 to 16.
    return build(margins);
}

QColor AdminChart::barColor(const AdminChartModel::Bar &bar) const
{
    // An empty grey label means no bucket is grey, even one with an empty name. The grey is
    // returned as set, without the bar opacity.
    if (m_kind == BucketBars && !m_greyLabel.isEmpty() && bar.label == m_greyLabel)
        return m_greyColor;
    return withAlpha(m_color, m_barOpacity);
}

bool AdminChart::hasMarks() const
{
    const Geometry g = geometry();
    if (!g.line.isEmpty() || !g.before.isEmpty())
        return true;
    // The same size test as in paint(), so bars of no length do not count as marks although their
    // texts may be drawn.
    return std::any_of(g.bars.cbegin(), g.bars.cend(),
                       [](const AdminChartModel::Bar &b) { return b.rect.width() > 0 && b.rect.height() > 0; });
}

// --- Painting

void AdminChart::paint(QPainter *painter)
{
    if (width() <= 0 || height() <= 0)
        return;
    const Geometry g = geometry();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    const QFontMetricsF fm(m_font);

    // Value axis: a faint line across the plot at each mark, its value at the leading edge.
    if (m_kind != Sparkline && m_kind != BucketBars) {
        painter->setFont(m_font);
        for (const AdminChartModel::Tick &t : g.yTicks) {
            // Half a pixel off the whole number puts a line of width 1 over a single pixel row at
            // normal scale, not blurred across two: 40.2 becomes 40.5.
            const double y = std::round(t.y) + 0.5;
            painter->setPen(QPen(m_gridColor, 1));
            painter->drawLine(QPointF(g.plot.left(), y), QPointF(g.plot.right(), y));
            painter->setPen(m_labelColor);
            painter->drawText(QRectF(0, t.y - fm.height() / 2, std::max(0.0, g.plot.left() - kLabelGap), fm.height()),
                              Qt::AlignRight | Qt::AlignVCenter, t.label);
        }
        // Dates (or star categories) under the plot, each centred on its mark and kept inside.
        painter->setPen(m_kind == StarBars ? m_categoryColor : m_labelColor);
        for (const AdminChartModel::XLabel &l : g.xLabels) {
            const double w = fm.horizontalAdvance(l.text);
            // In an item 200 wide, a label 30 wide centred on 195 would start at 180 and is pulled
            // back to 170. The inner max keeps the upper bound from falling below 0, which
            // std::clamp requires; a label wider than the item starts at 0.
            const double x = std::clamp(l.x - w / 2, 0.0, std::max(0.0, width() - w));
            painter->drawText(QRectF(x, g.plot.bottom() + kLabelGap / 2, w + 1, fm.height()), Qt::AlignLeft | Qt::AlignTop, l.text);
        }
    }

    // Area under the line, fading from the series colour to nothing.
    if (!g.area.isEmpty()) {
        // The fade spans the whole plot, not the height of the line, so the area under a low line
        // starts already faint.
        QLinearGradient fade(0, g.plot.top(), 0, g.plot.bottom());
        fade.setColorAt(0, withAlpha(m_color, m_areaOpacity));
        fade.setColorAt(1, withAlpha(m_color, 0));
        painter->setPen(Qt::NoPen);
        painter->setBrush(fade);
        painter->drawPath(pathOf(g.area, true));
    }
    if (!g.before.isEmpty()) {
        QPen dashed(m_beforeColor, 1.5);
        // Another cap would lengthen each dash by the pen's width and shrink the gaps by as much.
        dashed.setCapStyle(Qt::FlatCap);
        // Four on, four off; the pattern counts in pen widths.
        dashed.setDashPattern({4 / 1.5, 4 / 1.5});
        painter->setPen(dashed);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(pathOf(g.before, false));
    }
    // Drawn after the area and the dashed line, so it lies on top of both.
    if (!g.line.isEmpty()) {
        QPen pen(m_color, m_lineWidth);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(pathOf(g.line, false));
    }

    for (const AdminChartModel::Bar &bar : g.bars) {
        if (bar.rect.width() > 0 && bar.rect.height() > 0) {
            // Continuous corners, held to half the bar's thinner side.
            painter->fillPath(PainterPaths::toPainterPath(
                                  PathGeometry::continuousRoundedRect(bar.rect, std::max(0.0, m_cornerRadius))),
                              barColor(bar));
        }
        // Outside the size test above, so an empty bucket still shows its name and its count.
        if (m_kind != BucketBars)
            continue;
        // The bucket's name in the column at the left, its count just past the bar's end.
        painter->setFont(m_font);
        // Font and pen are set anew for each bar, because the count below leaves its own behind.
        painter->setPen(m_categoryColor);
        const double centre = bar.valueAt.y();
        painter->drawText(QRectF(0, centre - fm.height() / 2, std::max(0.0, g.plot.left() - 10), fm.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, bar.label);
        const QFontMetricsF cm(m_countFont);
        painter->setFont(m_countFont);
        painter->setPen(m_countColor);
        painter->drawText(QRectF(bar.valueAt.x(), centre - cm.height() / 2, cm.horizontalAdvance(bar.valueText) + 1, cm.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, bar.valueText);
    }
}
