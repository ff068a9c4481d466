// Each kind of the console's chart drawn on a real X server: the series in its colour where the
// chart stands, and the axes alone when there is nothing to plot.
#include "ScreenshotChecks.h"

// Draws AdminChart items straight from a QML scene, without an admin manager or a snapshot. It
// passes the same two names to the base as AdminAnalyticsScreens does, so both follow the same
// settings.
class AdminChartScreens : public ScreenshotTest
{
protected:
    AdminChartScreens() : ScreenshotTest("SARVEL_ADMIN_ANALYTICS_SCREENS", "SARVEL_ADMIN_ANALYTICS_SHOT_DIR") {}

    // Pixels of the named item within `distance` of `colour` (summed over the channels).
    int colourIn(const QImage &shot, const char *name, QColor colour, int distance = 60)
    {
        // Cut to the picture, so that an item reaching past the window is counted only where
        // pixels exist.
        const QRect r = rectOf(name).intersected(shot.rect());
        int count = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // A teal of (61, 214, 196) drawn as (71, 204, 186) is 30 away and counts. A faint
                // fill blended into a dark page is much further off, so this measures strokes and
                // solid bars, unlike a test by hue.
                if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) + std::abs(c.blue() - colour.blue()) <=
                    distance)
                    ++count;
            }
        return count;
    }
};

namespace {

// One chart of each kind and one without values. The objectNames are what the test looks up, and
// teal and amber must stay equal to the two colours it compares with. The line's earlier series
// has 4 values against 7 days, so a shorter one is drawn as well. The texts above the charts are
// checked too.
const QByteArray kScene = R"QML(
    readonly property color teal: Qt.rgba(0.24, 0.84, 0.77, 1)
    readonly property color amber: Qt.rgba(0.95, 0.71, 0.27, 1)
    readonly property var week: ["2026-05-03", "2026-05-04", "2026-05-05", "2026-05-06", "2026-05-07", "2026-05-08", "2026-05-09"]
    readonly property var counts: [3, 5, 4, 9, 7, 2, 6]
    Grid {
        x: 20; y: 20; columns: 3; columnSpacing: 24; rowSpacing: 16
        Column { spacing: 6
            Text { text: "Sparkline"; color: "white" }
            AdminChart { objectName: "sparkline"; kind: AdminChart.Sparkline; width: 340; height: 28; values: counts
                         color: teal; areaOpacity: 0.25; lineWidth: 1.5 }
        }
        Column { spacing: 6
            Text { text: "Day line"; color: "white" }
            AdminChart { objectName: "line"; kind: AdminChart.Line; width: 340; height: 190; values: counts
                         before: [6, 6, 8, 3]; days: week; dayStride: 1; color: teal }
        }
        Column { spacing: 6
            Text { text: "Step totals"; color: "white" }
            AdminChart { objectName: "steps"; kind: AdminChart.Steps; width: 340; height: 170; values: [10, 10, 12, 13, 13, 15, 18]
                         days: week; dayStride: 1; color: amber }
        }
        Column { spacing: 6
            Text { text: "Day bars"; color: "white" }
            AdminChart { objectName: "dayBars"; kind: AdminChart.DayBars; width: 340; height: 170; values: counts
                         days: week; dayStride: 1; color: amber }
        }
        Column { spacing: 6
            Text { text: "Star bars"; color: "white" }
            AdminChart { objectName: "starBars"; kind: AdminChart.StarBars; width: 340; height: 150; values: [1, 0, 2, 6, 9]
                         color: amber; cornerRadius: 3; categoryColor: Qt.rgba(1, 1, 1, 0.7) }
        }
        Column { spacing: 6
            Text { text: "Bucket bars"; color: "white" }
            AdminChart { objectName: "bucketBars"; kind: AdminChart.BucketBars; width: 340; height: 170
                         labels: ["Never used", "1 day", "2-4 days", "5-9 days", "10+ days"]; values: [4, 7, 5, 0, 2]
                         greyLabel: "Never used"; color: teal; cornerRadius: 3 }
        }
        Column { spacing: 6
            Text { text: "No data"; color: "white" }
            AdminChart { objectName: "empty"; kind: AdminChart.Line; width: 340; height: 170; color: teal }
        }
    }
)QML";

} // namespace

// Draws the whole scene at both window sizes and holds each chart to its own colour and least
// number of pixels.
TEST_F(AdminChartScreens, EveryKindDrawsItsSeriesAndNoDataDrawsTheAxes)
{
    // The same fractions as in kScene; a change to one side alone makes the counts fall short.
    const QColor teal = QColor::fromRgbF(0.24f, 0.84f, 0.77f), amber = QColor::fromRgbF(0.95f, 0.71f, 0.27f);
    for (const QSize size : {QSize(1140, 740), QSize(1600, 1000)}) {
        load(kScene, size);
        const QImage shot = shoot(QStringLiteral("admin-charts-%1x%2").arg(size.width()).arg(size.height()), 300);
        struct Case
        {
            const char *name;
            QColor colour;
            int least;
        };
        const Case cases[] = {
            {"sparkline", teal, 100}, {"line", teal, 300},       {"steps", amber, 300},
            {"dayBars", amber, 2000}, {"starBars", amber, 2000}, {"bucketBars", teal, 2000},
        };
        for (const Case &c : cases) {
            QQuickItem *chart = named(c.name);
            ASSERT_TRUE(chart) << c.name;
            EXPECT_TRUE(chart->property("hasMarks").toBool()) << c.name;
            EXPECT_GE(colourIn(shot, c.name, c.colour), c.least) << c.name;
        }
        // Axes only: grid lines and value labels, and not a pixel of the series.
        EXPECT_FALSE(named("empty")->property("hasMarks").toBool());
        // Exactly 0 is possible because the grid lines and labels are not within 60 of the series'
        // teal.
        EXPECT_EQ(colourIn(shot, "empty", teal), 0);
        // Together with the count of 0 above, this tells drawn axes from a chart that drew nothing
        // at all.
        EXPECT_GT(inkedPixels(shot, rectOf("empty"), kPageBackground, 1, 20), 20);
        // The grey bucket is drawn grey, the others in the chart's colour.
        EXPECT_GE(colourIn(shot, "bucketBars", QColor(0x49, 0x49, 0x4b), 30), 200);
        checkScreen({"Sparkline", "Day line", "Step totals", "Day bars", "Star bars", "Bucket bars", "No data"});
    }
}
