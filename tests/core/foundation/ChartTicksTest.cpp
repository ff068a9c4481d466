#include "foundation/ChartTicks.h"

#include <QSet>
#include <gtest/gtest.h>

// A value axis's labels tell every mark apart, however small or large the step: an axis of
// hours over a day of a few minutes steps by 0.05 and must not read "0.1" twice.
TEST(ChartTicks, NoTwoLabelsReadTheSame)
{
    const struct
    {
        double maximum;
        QStringList expected;
    } cases[] = {
        {0.15, {"0", "0.05", "0.1", "0.15"}},
        {0.07, {"0", "0.02", "0.04", "0.06", "0.08"}},
        {0.004, {"0", "0.001", "0.002", "0.003", "0.004"}},
        {1.3, {"0", "0.5", "1", "1.5"}},
        {7, {"0", "2", "4", "6", "8"}},
        {2500, {"0", "1000", "2000", "3000"}},
        {0, {"0", "1"}},
    };
    for (const auto &c : cases) {
        const QStringList labels = ChartTicks::labels(ChartTicks::nice(c.maximum));
        EXPECT_EQ(labels, c.expected) << c.maximum;
    }
    // Every maximum from a second to a full day of hours gives distinct labels.
    for (double hours = 1.0 / 3600; hours < 24; hours *= 1.37) {
        const QStringList labels = ChartTicks::labels(ChartTicks::nice(hours));
        EXPECT_EQ(QSet<QString>(labels.cbegin(), labels.cend()).size(), labels.size())
            << hours << ": " << labels.join(' ').toStdString();
    }
}
