// The console's chart item: what it takes from the view, the room its axes keep, and what it
// draws of each kind, read from the geometry it paints.
#include "AdminChart.h"

#include <QFontMetricsF>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

QVariantList numbers(std::initializer_list<double> values)
{
    QVariantList out;
    for (double v : values)
        out.append(v);
    return out;
}

QVariantList isoDays(QDate first, int count)
{
    QVariantList out;
    for (int i = 0; i < count; ++i)
        out.append(first.addDays(i).toString(Qt::ISODate));
    return out;
}

struct EnglishLocale
{
    QLocale previous;
    EnglishLocale() { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    ~EnglishLocale() { QLocale::setDefault(previous); }
};

} // namespace

TEST(AdminChartItem, DaysComeAsTextsDatesOrDateTimes)
{
    const QDateTime may3(QDate(2026, 5, 3), QTime(0, 0));
    EXPECT_EQ(AdminChart::dayOf(QStringLiteral("2026-05-03")), may3);
    EXPECT_EQ(AdminChart::dayOf(QStringLiteral("2026-05-03T23:30:00")), may3);
    EXPECT_EQ(AdminChart::dayOf(QDate(2026, 5, 3)), may3);
    EXPECT_EQ(AdminChart::dayOf(QDateTime(QDate(2026, 5, 3), QTime(18, 45))), may3);
    EXPECT_EQ(AdminChart::dayOf(double(QDateTime(QDate(2026, 5, 3), QTime(0, 0)).toMSecsSinceEpoch())), may3);
    EXPECT_FALSE(AdminChart::dayOf(QStringLiteral("May 3")).isValid());
    EXPECT_FALSE(AdminChart::dayOf(QVariant(std::nan(""))).isValid());
    EXPECT_FALSE(AdminChart::dayOf(QVariant(true)).isValid());
}

TEST(AdminChartItem, EachKindDrawsItsMarksAndNoDataLeavesTheAxes)
{
    const EnglishLocale english;
    struct Case
    {
        AdminChart::Kind kind;
        QVariantList values;
        QStringList labels;
        bool marks;
    };
    const QVariantList five = numbers({3, 0, 4, 9, 2});
    const Case cases[] = {
        {AdminChart::Sparkline, five, {}, true},
        {AdminChart::Sparkline, numbers({7}), {}, false}, // one value is no line
        {AdminChart::Line, five, {}, true},
        {AdminChart::Line, {}, {}, false},
        {AdminChart::Steps, five, {}, true},
        {AdminChart::Steps, {}, {}, false},
        {AdminChart::DayBars, five, {}, true},
        {AdminChart::DayBars, numbers({0, 0, 0, 0, 0}), {}, false}, // bars of height 0
        {AdminChart::StarBars, five, {}, true},
        {AdminChart::StarBars, numbers({0, 0, 0, 0, 0}), {}, false},
        {AdminChart::BucketBars, five, {"Never used", "1 day", "2-4 days", "5-9 days", "10+ days"}, true},
        {AdminChart::BucketBars, {}, {}, false},
    };
    for (const Case &c : cases) {
        AdminChart chart;
        chart.setSize(QSizeF(480, 190));
        chart.setKind(c.kind);
        chart.setValues(c.values);
        chart.setDays(isoDays(QDate(2026, 5, 3), int(c.values.size())));
        chart.setLabels(c.labels);
        EXPECT_EQ(chart.hasMarks(), c.marks) << int(c.kind) << " with " << c.values.size() << " values";
        const AdminChartModel::Geometry g = chart.geometry();
        if (c.kind == AdminChart::Line || c.kind == AdminChart::Steps || c.kind == AdminChart::DayBars ||
            c.kind == AdminChart::StarBars) {
            EXPECT_GE(g.yTicks.size(), 2) << int(c.kind) << ": the value axis is always drawn";
        }
    }
}

TEST(AdminChartItem, AxesKeepRoomForTheirLabels)
{
    const EnglishLocale english;
    AdminChart chart;
    chart.setSize(QSizeF(600, 190));
    QFont font;
    font.setPixelSize(12);
    chart.setFont(font);
    chart.setKind(AdminChart::Line);
    QVariantList values;
    for (int i = 0; i < 30; ++i)
        values.append(i * 397); // up to five-digit ticks
    chart.setValues(values);
    chart.setDays(isoDays(QDate(2026, 3, 3), 30));
    chart.setDayStride(5);

    const AdminChartModel::Geometry g = chart.geometry();
    const QFontMetricsF fm(font);
    ASSERT_FALSE(g.yTicks.isEmpty());
    for (const AdminChartModel::Tick &t : g.yTicks)
        EXPECT_LE(fm.horizontalAdvance(t.label), g.plot.left()) << qPrintable(t.label);
    // Half a line above the top mark, a line of dates under the plot.
    EXPECT_GE(g.yTicks.last().y - fm.height() / 2, 0);
    EXPECT_LE(g.plot.bottom() + fm.height(), chart.height());
    // Every fifth day is named, and the last name still fits beside the plot.
    QStringList texts;
    for (const AdminChartModel::XLabel &l : g.xLabels)
        texts.append(l.text);
    EXPECT_EQ(texts, (QStringList{"Mar 3", "Mar 8", "Mar 13", "Mar 18", "Mar 23", "Mar 28"}));
    EXPECT_LE(g.plot.right(), chart.width() - 1);

    // The sparkline keeps its stroke inside the item at its highest and lowest points.
    chart.setKind(AdminChart::Sparkline);
    chart.setSize(QSizeF(200, 28));
    chart.setLineWidth(1.5);
    chart.setValues(numbers({0, 10, 0, 10}));
    for (const QPointF &p : chart.geometry().points) {
        EXPECT_GE(p.y(), 0.75);
        EXPECT_LE(p.y(), 28 - 0.75);
        EXPECT_GE(p.x(), 0.75);
        EXPECT_LE(p.x(), 200 - 0.75);
    }
}

TEST(AdminChartItem, OnlyTheExactGreyBucketIsGrey)
{
    AdminChart chart;
    chart.setSize(QSizeF(400, 170));
    chart.setKind(AdminChart::BucketBars);
    chart.setColor(QColor(240, 180, 70));
    chart.setBarOpacity(1);
    chart.setGreyLabel(QStringLiteral("Never"));
    chart.setLabels({"Today", "This week", "This month", "Never used", "Never"});
    chart.setValues(numbers({4, 0, 2, 1, 3}));
    const AdminChartModel::Geometry g = chart.geometry();
    ASSERT_EQ(g.bars.size(), 5);
    EXPECT_EQ(chart.barColor(g.bars[3]), QColor(240, 180, 70)); // only contains the word
    EXPECT_EQ(chart.barColor(g.bars[4]), chart.greyColor());
    // A count of 0 keeps its label just past its empty bar.
    EXPECT_EQ(g.bars[1].valueText, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(g.bars[1].rect.width(), 0);
    EXPECT_GT(g.bars[1].valueAt.x(), g.bars[1].rect.left());
    // The names' column is as wide as the widest name.
    EXPECT_GE(g.plot.left(), QFontMetricsF(chart.font()).horizontalAdvance(QStringLiteral("This month")));
}

TEST(AdminChartItem, CountsThatAreNoNumbersDrawAsZero)
{
    AdminChart chart;
    chart.setSize(QSizeF(300, 150));
    chart.setKind(AdminChart::DayBars);
    chart.setDays(isoDays(QDate(2026, 5, 3), 4));
    chart.setValues({QVariant(std::nan("")), QVariant(1e30), QVariant(QStringLiteral("x")), QVariant(6)});
    const AdminChartModel::Geometry g = chart.geometry();
    ASSERT_EQ(g.bars.size(), 4);
    EXPECT_EQ(g.bars[0].value, 0);
    EXPECT_EQ(g.bars[1].value, 0);
    EXPECT_EQ(g.bars[2].value, 0);
    EXPECT_EQ(g.bars[3].value, 6);
    // The scale follows the one real count, so that bar reaches the top mark.
    EXPECT_DOUBLE_EQ(g.bars[3].rect.top(), g.yTicks.last().y);
}
