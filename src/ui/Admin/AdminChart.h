#pragma once

#include "admin/AdminChartModel.h"

#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QVariantList>

// One chart of the admin console, painted from the geometry `AdminChartModel` gives for the
// item's size: every rule of the chart is the model's, this only strokes and fills it.
//
// Data comes in as plain lists so any page can fill it: `values` (counts, oldest first; the five
// counts of 1 to 5 stars; or one count per bucket), `before` (the dashed comparison line of a
// `Line`), `days` (one calendar date per value: "yyyy-MM-dd" texts, dates, date-times or
// milliseconds since the epoch) and `labels` (the buckets' names). Colours are the console
// theme's, handed in by the view.
class AdminChart : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY chartChanged)
    Q_PROPERTY(QVariantList values READ values WRITE setValues NOTIFY chartChanged)
    Q_PROPERTY(QVariantList before READ before WRITE setBefore NOTIFY chartChanged)
    Q_PROPERTY(QVariantList days READ days WRITE setDays NOTIFY chartChanged)
    Q_PROPERTY(QStringList labels READ labels WRITE setLabels NOTIFY chartChanged)
    Q_PROPERTY(int dayStride READ dayStride WRITE setDayStride NOTIFY chartChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY chartChanged)
    Q_PROPERTY(qreal areaOpacity READ areaOpacity WRITE setAreaOpacity NOTIFY chartChanged)
    Q_PROPERTY(qreal barOpacity READ barOpacity WRITE setBarOpacity NOTIFY chartChanged)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY chartChanged)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY chartChanged)
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor NOTIFY chartChanged)
    Q_PROPERTY(QColor labelColor READ labelColor WRITE setLabelColor NOTIFY chartChanged)
    Q_PROPERTY(QColor categoryColor READ categoryColor WRITE setCategoryColor NOTIFY chartChanged)
    Q_PROPERTY(QColor countColor READ countColor WRITE setCountColor NOTIFY chartChanged)
    Q_PROPERTY(QColor beforeColor READ beforeColor WRITE setBeforeColor NOTIFY chartChanged)
    Q_PROPERTY(QString greyLabel READ greyLabel WRITE setGreyLabel NOTIFY chartChanged)
    Q_PROPERTY(QColor greyColor READ greyColor WRITE setGreyColor NOTIFY chartChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY chartChanged)
    Q_PROPERTY(QFont countFont READ countFont WRITE setCountFont NOTIFY chartChanged)
    // Whether anything beyond the axes is drawn: a line, an area or a bar of some length.
    Q_PROPERTY(bool hasMarks READ hasMarks NOTIFY chartChanged)

public:
    enum Kind {
        Sparkline, // a small line with its area, no axes
        Line, // a monotone day line over its area, with the dashed `before` line
        Steps, // a step-end day line over its area
        DayBars, // one upright bar per day
        StarBars, // five upright bars, 1 ★ to 5 ★
        BucketBars, // one horizontal bar per bucket, its count at its end
    };
    Q_ENUM(Kind)

    explicit AdminChart(QQuickItem *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    QVariantList values() const { return m_values; }
    void setValues(const QVariantList &values);
    QVariantList before() const { return m_before; }
    void setBefore(const QVariantList &before);
    QVariantList days() const { return m_days; }
    void setDays(const QVariantList &days);
    QStringList labels() const { return m_labels; }
    void setLabels(const QStringList &labels);
    int dayStride() const { return m_dayStride; }
    void setDayStride(int stride);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal areaOpacity() const { return m_areaOpacity; }
    void setAreaOpacity(qreal opacity);
    qreal barOpacity() const { return m_barOpacity; }
    void setBarOpacity(qreal opacity);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    QColor gridColor() const { return m_gridColor; }
    void setGridColor(const QColor &color);
    QColor labelColor() const { return m_labelColor; }
    void setLabelColor(const QColor &color);
    QColor categoryColor() const { return m_categoryColor; }
    void setCategoryColor(const QColor &color);
    QColor countColor() const { return m_countColor; }
    void setCountColor(const QColor &color);
    QColor beforeColor() const { return m_beforeColor; }
    void setBeforeColor(const QColor &color);
    QString greyLabel() const { return m_greyLabel; }
    void setGreyLabel(const QString &label);
    QColor greyColor() const { return m_greyColor; }
    void setGreyColor(const QColor &color);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QFont countFont() const { return m_countFont; }
    void setCountFont(const QFont &font);

    bool hasMarks() const;

    // What the item paints at its present size, its axes' margins measured in its font.
    AdminChartModel::Geometry geometry() const;
    // The fill of a bar: the grey for the bucket named exactly `greyLabel`, else the chart's colour.
    QColor barColor(const AdminChartModel::Bar &bar) const;

    void paint(QPainter *painter) override;

    // Calendar days from the kinds of value a view hands in; anything else is no day.
    static QDateTime dayOf(const QVariant &value);

signals:
    void chartChanged();

private:
    void changed();
    AdminChartModel::Geometry build(const AdminChartModel::Margins &margins) const;
    QList<qint64> counts(const QVariantList &list) const;
    QList<QDateTime> dayList() const;

    Kind m_kind = Line;
    QVariantList m_values, m_before, m_days;
    QStringList m_labels;
    int m_dayStride = 1;
    QColor m_color = QColor::fromRgbF(0.24f, 0.84f, 0.77f);
    qreal m_areaOpacity = 0.3;
    qreal m_barOpacity = 1;
    qreal m_lineWidth = 2;
    qreal m_cornerRadius = 2;
    QColor m_gridColor = QColor::fromRgbF(1, 1, 1, 0.07f);
    QColor m_labelColor = QColor::fromRgbF(1, 1, 1, 0.58f);
    QColor m_categoryColor = QColor::fromRgbF(1, 1, 1, 0.75f);
    QColor m_countColor = QColor::fromRgbF(1, 1, 1, 0.7f);
    QColor m_beforeColor = QColor::fromRgbF(1, 1, 1, 0.35f);
    QString m_greyLabel;
    QColor m_greyColor = QColor::fromRgbF(1, 1, 1, 0.25f);
    QFont m_font;
    QFont m_countFont;
};
