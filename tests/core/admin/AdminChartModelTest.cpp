/*
 * Checks the numbers AdminChartModel computes for charts, such as curve pieces, ticks, labels and
 * bar rectangles, with no drawing involved. The chart tests pass days, points or counts to the
 * model's static functions and compare the result with positions that follow from the plot
 * rectangle or the given size. Dates come from daysFrom, and smooth curves go through
 * expectNoOvershoot. The last test leaves charts: it feeds replies through AdminFixture and checks
 * which accounts recentSignups returns and in what order.
 */
#include "AdminFixture.h"
#include "admin/AdminChartModel.h"

#include <QJsonArray>
#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using Chart = AdminChartModel;

// Steps by calendar day and takes the start of each in the zone, because adding 24 hours at a time
// would drift by an hour across a clock change. Berlin has one on 29 March 2026, and three of the
// date ranges below cross it.
QList<QDateTime> daysFrom(const QDate &first, int count, const QTimeZone &zone = QTimeZone("Europe/Berlin"))
{
    QList<QDateTime> out;
    for (int i = 0; i < count; ++i)
        out.append(first.addDays(i).startOfDay(zone));
    return out;
}

// Every control point of a piece lies between its two ends, so the curve stays between them.
void expectNoOvershoot(const QList<Chart::Segment> &segments)
{
    for (const Chart::Segment &s : segments) {
        // The slack of 1e-9 absorbs rounding: on a level piece both ends share one y, so without
        // it a control point off by the last bit would fail.
        const double lo = std::min(s.from.y(), s.to.y()) - 1e-9, hi = std::max(s.from.y(), s.to.y()) + 1e-9;
        EXPECT_TRUE(lo <= s.c1.y() && s.c1.y() <= hi && lo <= s.c2.y() && s.c2.y() <= hi)
            << s.from.y() << " " << s.c1.y() << " " << s.c2.y() << " " << s.to.y();
        // Control points in x order keep a cubic piece from running backwards in x. Equal values
        // are allowed.
        EXPECT_TRUE(s.from.x() <= s.c1.x() && s.c1.x() <= s.c2.x() && s.c2.x() <= s.to.x());
    }
}

} // namespace

TEST(AdminChartModel, MonotoneCurvePassesThroughEveryPointWithoutOvershoot)
{
    const QList<QList<QPointF>> series = {
        {{0, 100}, {10, 0}, {20, 100}, {30, 100}, {40, 0}}, // peaks and a plateau
        {{0, 50}, {10, 49}, {20, 0}, {30, 0}, {40, 100}}, // a steep jump after a flat run
        {{0, 0}, {1, 100}, {50, 100}, {51, 0}}, // uneven spacing
    };
    for (const QList<QPointF> &points : series) {
        const QList<Chart::Segment> curve = Chart::monotone(points);
        // A curve has one piece per gap, so five points give four. The assertion stops the test
        // here on a mismatch, which keeps points[i + 1] below within range.
        ASSERT_EQ(curve.size(), points.size() - 1);
        for (qsizetype i = 0; i < curve.size(); ++i) {
            EXPECT_EQ(curve[i].from, points[i]);
            EXPECT_EQ(curve[i].to, points[i + 1]);
        }
        expectNoOvershoot(curve);
    }
    // A flat neighbour keeps its piece flat: no dip below a plateau.
    const QList<Chart::Segment> plateau = Chart::monotone({{0, 100}, {10, 0}, {20, 0}, {30, 100}});
    // Piece 1 joins (10, 0) and (20, 0). With steep slopes on both sides, a tangent averaged from
    // the neighbours would pull its control points off 0.
    EXPECT_DOUBLE_EQ(plateau[1].c1.y(), 0);
    EXPECT_DOUBLE_EQ(plateau[1].c2.y(), 0);
    // A single point has no gap to span, so the result is empty and not a piece of zero length.
    EXPECT_TRUE(Chart::monotone({{0, 1}}).isEmpty());
}

TEST(AdminChartModel, StepEndHoldsEachValueUntilTheNextPoint)
{
    const QList<Chart::Segment> steps = Chart::stepEnd({{0, 90}, {10, 60}, {20, 60}, {30, 10}});
    QList<QPointF> corners;
    for (const Chart::Segment &s : steps) {
        EXPECT_TRUE(s.from.x() == s.to.x() || s.from.y() == s.to.y()); // only level and upright pieces
        corners.append(s.to);
    }
    // Each gap gives two pieces, a level one at the old value and an upright one to the new. From
    // 60 to 60 the upright piece has no length but is still there, hence (20, 60) twice and six
    // corners for four points.
    EXPECT_EQ(corners, (QList<QPointF>{{10, 90}, {10, 60}, {20, 60}, {20, 60}, {30, 60}, {30, 10}}));
}

TEST(AdminChartModel, DayLineWithTheWindowBeforeDashedOverItsFirstDays)
{
    // A default-constructed QLocale copies the current default, which is put back at the end. The
    // month names expected below need English.
    const QLocale previousLocale;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const QList<QDateTime> days = daysFrom(QDate(2026, 3, 3), 30);
    QList<qint64> values, before;
    // The values stay within 0 to 6 while the window before is a constant 40, so only the dashed
    // series can push the top tick to 40.
    for (int i = 0; i < 30; ++i)
        values.append(i % 7);
    for (int i = 0; i < 12; ++i)
        before.append(40);
    Chart::Margins m;
    const Chart::Geometry g = Chart::dayLine(days, values, before, Chart::Curve::Monotone, 5, QSizeF(600, 200), m);

    EXPECT_EQ(g.plot, QRectF(m.left, m.top, 600 - m.left - m.right, 200 - m.top - m.bottom));
    ASSERT_EQ(g.points.size(), 30);
    EXPECT_DOUBLE_EQ(g.points.first().x(), g.plot.left());
    EXPECT_DOUBLE_EQ(g.points.last().x(), g.plot.right());
    ASSERT_EQ(g.before.size(), 11); // twelve points over the first twelve days
    // Day i of the window before shares its x with day i of the current one, so the twelfth point
    // lands on points[11] and the dashed line stops there instead of stretching over the plot.
    EXPECT_DOUBLE_EQ(g.before.last().to.x(), g.points[11].x());
    // The scale reaches the higher series: 40 sits on the top tick.
    EXPECT_EQ(g.yTicks.last().value, 40);
    EXPECT_DOUBLE_EQ(g.before.first().from.y(), g.plot.top());
    expectNoOvershoot(g.line);
    // The area closes along the baseline.
    EXPECT_DOUBLE_EQ(g.area.last().to.x(), g.points.first().x());
    // The last two pieces close the shape: one ends on the plot's bottom, and the final one runs
    // along it back to the first point's x.
    EXPECT_DOUBLE_EQ(g.area[g.area.size() - 2].to.y(), g.plot.bottom());

    QStringList labels;
    for (const Chart::XLabel &l : g.xLabels)
        labels.append(l.text);
    // A stride of 5 labels the indices 0, 5, 10, 15, 20 and 25. The next would be index 30, one
    // past the last day.
    EXPECT_EQ(labels, (QStringList{"Mar 3", "Mar 8", "Mar 13", "Mar 18", "Mar 23", "Mar 28"}));
    EXPECT_DOUBLE_EQ(g.xLabels[1].x, g.points[5].x());
    QLocale::setDefault(previousLocale);
}

TEST(AdminChartModel, LabelStridesCountCalendarDays)
{
    // Across the spring change: 29 March is 23 hours long and still one day.
    const QList<QDateTime> days = daysFrom(QDate(2026, 3, 20), 30);
    EXPECT_EQ(Chart::labelledDays(days, 1).size(), 30);
    // Index 14 is 3 April, only 335 hours after the first midnight. Dividing by 24 and rounding
    // down would give 13 and lose the label.
    EXPECT_EQ(Chart::labelledDays(days, 14), (QList<int>{0, 14, 28}));
    // A missing row does not shift the rhythm of the dates.
    QList<QDateTime> gap = daysFrom(QDate(2026, 3, 1), 7);
    // Removing 6 March leaves 7 March at index 5. It is six days after the first, so it gets no
    // label, though counting rows would give it one.
    gap.removeAt(5);
    EXPECT_EQ(Chart::labelledDays(gap, 5), (QList<int>{0}));
}

TEST(AdminChartModel, NoDataDrawsTheAxesOnly)
{
    // An empty series still gets a scale of two ticks, so the axes can be drawn without a special
    // case for the caller.
    const Chart::Geometry line = Chart::dayLine({}, {}, {}, Chart::Curve::StepEnd, 1, QSizeF(300, 150));
    EXPECT_EQ(line.yTicks.size(), 2);
    EXPECT_TRUE(line.points.isEmpty() && line.line.isEmpty() && line.area.isEmpty() && line.before.isEmpty());
    EXPECT_TRUE(line.xLabels.isEmpty());
    const Chart::Geometry bars = Chart::dayBars({}, {}, 1, QSizeF(300, 150));
    EXPECT_EQ(bars.yTicks.size(), 2);
    EXPECT_TRUE(bars.bars.isEmpty());
    // One value makes no line, as with a single point in monotone.
    EXPECT_TRUE(Chart::sparkline({7}, QSizeF(100, 28)).line.isEmpty());
}

TEST(AdminChartModel, StepEndTotalsAndDayBars)
{
    const QList<QDateTime> days = daysFrom(QDate(2026, 3, 27), 4);
    const Chart::Geometry total = Chart::dayLine(days, {3, 3, 5, 8}, {}, Chart::Curve::StepEnd, 1, QSizeF(400, 170));
    // Four totals have three gaps of two pieces each. The unchanged step from 3 to 3 counts in
    // full.
    EXPECT_EQ(total.line.size(), 6);
    EXPECT_TRUE(total.before.isEmpty());
    EXPECT_EQ(total.yTicks.last().value, 8);

    const Chart::Geometry bars = Chart::dayBars(days, {0, 2, 4, 1}, 1, QSizeF(400, 170));
    ASSERT_EQ(bars.bars.size(), 4);
    // A day with a zero keeps its place in the list as a bar of no height, so bar indices still
    // match day indices.
    EXPECT_DOUBLE_EQ(bars.bars[0].rect.height(), 0);
    EXPECT_DOUBLE_EQ(bars.bars[2].rect.top(), bars.plot.top()); // the highest bar meets the top tick
    EXPECT_DOUBLE_EQ(bars.bars[1].rect.height() * 2, bars.bars[2].rect.height());
    for (const Chart::Bar &b : bars.bars)
        EXPECT_DOUBLE_EQ(b.rect.bottom(), bars.plot.bottom());
    // With a stride of 1 each bar has a label, placed under the bar's middle and not at its left
    // edge.
    EXPECT_EQ(bars.xLabels.size(), 4);
    EXPECT_DOUBLE_EQ(bars.xLabels[0].x, bars.bars[0].rect.center().x());
}

TEST(AdminChartModel, StarAndBucketBars)
{
    // The stars without ratings are passed in too, and each keeps its bar, so the axis runs from 1
    // to 5 whatever was rated.
    const Chart::Geometry stars = Chart::starBars({{1, 0}, {2, 1}, {3, 0}, {4, 1}, {5, 0}}, QSizeF(300, 160));
    ASSERT_EQ(stars.bars.size(), 5);
    EXPECT_EQ(stars.xLabels.first().text, QStringLiteral("1 \u2605"));
    EXPECT_EQ(stars.xLabels.last().text, QStringLiteral("5 \u2605"));
    EXPECT_LT(stars.bars[1].rect.left(), stars.bars[3].rect.left());
    // Counts are whole: no tick between 0 and 1.
    for (const Chart::Tick &t : stars.yTicks)
        EXPECT_EQ(t.value, std::floor(t.value));

    // The two numbers after the size reserve room at the left and right of the bars. Of 300 that
    // leaves 190 for the largest count, so 4 fills 190 and 2 takes 95.
    const Chart::Geometry buckets = Chart::bucketBars({{"Never used", 4}, {"1 day", 0}, {"10+ days", 2}}, QSizeF(300, 120), 80, 30);
    ASSERT_EQ(buckets.bars.size(), 3);
    EXPECT_LT(buckets.bars[0].rect.top(), buckets.bars[2].rect.top()); // the first at the top
    EXPECT_DOUBLE_EQ(buckets.bars[0].rect.left(), 80);
    EXPECT_DOUBLE_EQ(buckets.bars[0].rect.width(), 300 - 80 - 30);
    EXPECT_DOUBLE_EQ(buckets.bars[2].rect.width(), (300 - 80 - 30) / 2.0);
    // Every bar carries its count at its end, a zero too.
    EXPECT_EQ(buckets.bars[1].valueText, QStringLiteral("0"));
    EXPECT_GT(buckets.bars[1].valueAt.x(), buckets.bars[1].rect.right());
    EXPECT_TRUE(Chart::bucketBars({}, QSizeF(300, 120), 80, 30).bars.isEmpty());
}

TEST(AdminChartModel, SparklineSpansItsBox)
{
    const Chart::Geometry g = Chart::sparkline({0, 5, 3, 9}, QSizeF(120, 28));
    ASSERT_EQ(g.points.size(), 4);
    // A sparkline has no margins: x runs from 0 to the full width, and y from 28 for the value 0
    // up to 0 for the largest, 9.
    EXPECT_DOUBLE_EQ(g.points.first().x(), 0);
    EXPECT_DOUBLE_EQ(g.points.last().x(), 120);
    EXPECT_DOUBLE_EQ(g.points.last().y(), 0); // the highest at the top
    EXPECT_DOUBLE_EQ(g.points.first().y(), 28); // zero on the baseline
    expectNoOvershoot(g.line);
    const Chart::Geometry flat = Chart::sparkline({4, 4}, QSizeF(120, 28));
    EXPECT_DOUBLE_EQ(flat.points[0].y(), flat.points[1].y());
}

TEST(AdminLists, RecentSignupsNewestFirstUndatedLast)
{
    AdminFixture f;
    // Builds a reply from pairs of id and creation time, in the order given. A null time leaves
    // "createdAt" out altogether, which makes the account undated.
    auto reply = [&](const QList<std::pair<const char *, const char *>> &accounts) {
        QJsonArray users;
        for (const auto &[id, created] : accounts) {
            QJsonObject u{{"id", id}};
            if (created)
                u.insert("createdAt", created);
            users.append(u);
        }
        return f.data(QJsonObject{{"users", users}});
    };
    auto ids = [](const QList<AdminData::User> &list) {
        QStringList out;
        for (const AdminData::User &u : list)
            out.append(u.id);
        return out;
    };
    // The reply order differs from both date orders, so a list that is merely passed through or
    // reversed would fail. The two replies of six accounts that follow each come back as four
    // rows.
    EXPECT_EQ(ids(reply({{"may3", "2026-05-03T10:00:00Z"}, {"may5", "2026-05-05T10:00:00Z"}, {"may4", "2026-05-04T10:00:00Z"}})
                      .recentSignups()),
              (QStringList{"may5", "may4", "may3"}));
    // Six accounts, two undated: the four dated ones, newest first.
    EXPECT_EQ(ids(reply({{"u1", nullptr},
                         {"d1", "2026-05-01T10:00:00Z"},
                         {"d3", "2026-05-03T10:00:00Z"},
                         {"u2", nullptr},
                         {"d4", "2026-05-04T10:00:00Z"},
                         {"d2", "2026-05-02T10:00:00Z"}})
                      .recentSignups()),
              (QStringList{"d4", "d3", "d2", "d1"}));
    // Two dated: those two, then the first two undated in reply order; equal dates keep theirs.
    EXPECT_EQ(ids(reply({{"u1", nullptr},
                         {"tieA", "2026-05-02T10:00:00Z"},
                         {"u2", nullptr},
                         {"u3", nullptr},
                         {"tieB", "2026-05-02T10:00:00Z"},
                         {"u4", nullptr}})
                      .recentSignups()),
              (QStringList{"tieA", "tieB", "u1", "u2"}));
}
