#include "AdminFixture.h"
#include "admin/AdminReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {
// A value as the JSON parser gives it, so numbers carry the parser's own storage.
QJsonValue json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}
} // namespace

TEST(AdminReader, IntegerIsLenientButNeverGuesses)
{
    const struct
    {
        const char *value;
        qint64 expected;
    } cases[] = {
        {"\" 12\"", 0},
        {"\"12abc\"", 0},
        {"\"1e3\"", 0},
        {"\"+\"", 0},
        {"\"\"", 0},
        {"\"12.0\"", 0},
        {"\"12345678901234567890\"", 0},
        {"1e30", 0},
        {"-1e30", 0},
        {"null", 0},
        {"[]", 0},
        {"\"+12\"", 12},
        {"\"-12\"", -12},
        {"12.7", 12},
        {"-12.7", -12},
        {"true", 1},
        {"false", 0},
        {"\"9223372036854775807\"", INT64_MAX},
        {"\"-9223372036854775808\"", INT64_MIN},
        {"\"9223372036854775808\"", 0},
        {"9223372036854775807", INT64_MAX},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AdminReader::integer(json(c.value)), c.expected) << c.value;
}

TEST(AdminReader, NumbersBeyondSixtyFourBitsAreMistyped)
{
    // Truncating 1e30 into an integer is undefined; it must read as "not given".
    EXPECT_EQ(AdminReader::numberAsInteger(json("1e30")), std::nullopt);
    EXPECT_EQ(AdminReader::numberAsInteger(json("-1e30")), std::nullopt);
    EXPECT_EQ(AdminReader::wholeNumber(json("1e30")), std::nullopt);
    EXPECT_EQ(AdminReader::numberAsInteger(json("120.9")), 120);
    EXPECT_EQ(AdminReader::numberAsInteger(json("\"120\"")), std::nullopt);
    EXPECT_EQ(AdminReader::numberAsInteger(json("true")), 1);
    EXPECT_EQ(AdminReader::wholeNumber(json("4")), 4);
    EXPECT_EQ(AdminReader::wholeNumber(json("4.0")), 4);
    EXPECT_EQ(AdminReader::wholeNumber(json("4.5")), std::nullopt);
    EXPECT_EQ(AdminReader::wholeNumber(json("\"4\"")), std::nullopt);
    EXPECT_EQ(AdminReader::wholeNumber(json("true")), std::nullopt);
}

TEST(AdminReader, TimestampsAreStrictRfc3339)
{
    const QDateTime at0830 = QDateTime(QDate(2024, 5, 1), QTime(8, 30), Qt::UTC);
    const struct
    {
        const char *text;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"2024-05-01T08:30:00Z", at0830},
        {"2024-05-01 08:30:00+00", at0830},
        {"2024-05-01T08:30:00.123456+00:00", at0830},
        {"2024-05-01T08:30:00.5", at0830}, // no zone after a fraction: UTC
        {"2024-05-01T08:30:00.5-07:00", QDateTime(QDate(2024, 5, 1), QTime(15, 30), Qt::UTC)},
        {"2024-05-01T10:30:00+02:00", at0830},
        {"2024-05-01", std::nullopt},
        {"", std::nullopt},
        {"2024-05-01T08:30:00", std::nullopt}, // no zone and no fraction
        {"2024-05-01T08:30Z", std::nullopt},
        {"2024-05-01t08:30:00z", std::nullopt},
        {"2024-05-01T08:30:00+0200", std::nullopt},
        {"2024-02-30T08:30:00Z", std::nullopt},
        {"2024-05-01T24:00:00Z", std::nullopt},
        {"2024-05-01T08:30:00Z ", std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<QDateTime> got = AdminReader::timestamp(QJsonValue(QString::fromLatin1(c.text)));
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
        if (got) {
            EXPECT_EQ(got->toMSecsSinceEpoch(), c.expected->toMSecsSinceEpoch()) << c.text;
        }
    }
    EXPECT_EQ(AdminReader::timestamp(QJsonValue(1714552200)), std::nullopt);
}

TEST(AdminReader, DaysAreLocalMidnightsOfTheDatePart)
{
    AdminFixture f;
    // Late in the evening UTC is already the next day in Berlin; the date part still decides.
    EXPECT_EQ(AdminReader::day(QJsonValue(QStringLiteral("2026-03-29T23:30:00Z")), f.zone), f.local(2026, 3, 29));
    EXPECT_EQ(AdminReader::day(QJsonValue(QStringLiteral("2026-03-29")), f.zone), f.local(2026, 3, 29));
    for (const QJsonValue &bad : {QJsonValue(QStringLiteral("2026-3-29")), QJsonValue(QStringLiteral("2026-02-30")),
                                  QJsonValue(QStringLiteral("29.03.2026")), QJsonValue(7), QJsonValue()})
        EXPECT_EQ(AdminReader::day(bad, f.zone), std::nullopt) << bad.toVariant().toString().toStdString();

    // A day that begins inside a gap (Santiago went from 00:00 to 01:00 on 12 August 2018) starts at 01:00.
    const QTimeZone santiago("America/Santiago");
    const std::optional<QDateTime> gap = AdminReader::day(QJsonValue(QStringLiteral("2018-08-12")), santiago);
    ASSERT_TRUE(gap && gap->isValid());
    EXPECT_EQ(gap->date(), QDate(2018, 8, 12));
}
