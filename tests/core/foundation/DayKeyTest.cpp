#include "ScopedTimeZone.h"
#include "TestEnvironment.h"
#include "foundation/DayKey.h"

#include <gtest/gtest.h>

namespace {

QDateTime localAt(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

} // namespace

TEST(DayKey, KeysAndTheDaysTheyName)
{
    const ScopedTimeZone berlin("Europe/Berlin");
    EXPECT_EQ(DayKey::key(QDate(2025, 3, 7)), "2025-03-07");
    EXPECT_EQ(DayKey::key(QDate(987, 12, 31)), "0987-12-31");
    EXPECT_EQ(DayKey::key(localAt(2026, 1, 5, 23, 59)), "2026-01-05");
    EXPECT_EQ(DayKey::key(localAt(2026, 1, 6, 0, 0)), "2026-01-06");
    // An instant given in UTC is keyed by its local day: 23:30 UTC is already tomorrow in Berlin.
    EXPECT_EQ(DayKey::key(QDateTime(QDate(2026, 1, 5), QTime(23, 30), Qt::UTC)), "2026-01-06");

    const QDateTime start = QDate(2026, 3, 29).startOfDay();
    EXPECT_EQ(DayKey::date(DayKey::key(start)), start);

    struct Case
    {
        const char *text;
        std::optional<QDate> day;
    };
    const QList<Case> cases = {
        {"2025-03-07", QDate(2025, 3, 7)},   {"2025-3-7", QDate(2025, 3, 7)},
        {"+2025-+3-07", QDate(2025, 3, 7)},  {"x-2025-03-07", QDate(2025, 3, 7)},
        {"2025--03-07-", QDate(2025, 3, 7)}, {"2025-03", std::nullopt},
        {"2025-03-07-1", std::nullopt},      {"", std::nullopt},
        {"2025-13-01", std::nullopt},        {"2025-02-30", std::nullopt},
        {"2025- 3-07", std::nullopt},        {"99999999999-01-01", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto got = DayKey::date(QString::fromLatin1(c.text));
        if (c.day)
            EXPECT_EQ(got, c.day->startOfDay()) << c.text;
        else
            EXPECT_FALSE(got) << c.text;
    }
}
