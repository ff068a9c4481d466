#include "foundation/PrintfFigure.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// What C's printf writes for `format` in the C locale.
QString cPrintf(const char *format, double value)
{
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "C");
    char buf[512];
    std::snprintf(buf, sizeof buf, format, value);
    std::setlocale(LC_NUMERIC, before.c_str());
    return QString::fromLatin1(buf);
}

} // namespace

// Every figure is what printf writes: the double's binary value rounded, exact ties to the even
// digit, never Qt's halves away from zero; a point in a locale with a decimal comma.
TEST(PrintfFigure, WritesWhatPrintfWrites)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct
    {
        double value;
        const char *oneDecimal; // literal "%.1f", where the case is one a reader meets
    } cases[] = {
        {12.25, "12.2"}, // an exact tie: to the even digit
        {0.15, "0.1"},   // just below a half in binary
        {1.15, "1.1"},    {2.25, "2.2"},  {2.46, "2.5"},      {0.35, "0.3"},  {0.25, "0.2"}, {0.45, "0.5"},
        {2.75, "2.8"},    {9.95, "9.9"},  {650.0, "650.0"},   {0.0, "0.0"},   {2.0, "2.0"},  {1234.56, "1234.6"},
        {-0.25, "-0.2"},  {-2.46, "-2.5"}, {-12.25, "-12.2"}, {-1.15, "-1.1"},
        // A negative that rounds to nothing keeps its minus, as printf writes it.
        {-0.04, "-0.0"},  {-0.0, "-0.0"},  {0.04, "0.0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(printfFixed(c.value, 1), QString::fromLatin1(c.oneDecimal));
        EXPECT_EQ(printfFixed(c.value, 1), cPrintf("%.1f", c.value));
        EXPECT_EQ(printfFixed(c.value, 0), cPrintf("%.0f", c.value));
        EXPECT_EQ(printfFixed(c.value, 2), cPrintf("%.2f", c.value));
    }
    // Whole numbers: ties to the even neighbour (26.5 gives 26, 27.5 gives 28).
    for (const double v : {0.5, 1.5, 2.5, 26.5, 27.5, -0.5, -0.4, 499.5, 500.0})
        EXPECT_EQ(printfFixed(v, 0), cPrintf("%.0f", v)) << v;
    EXPECT_EQ(printfFixed(26.5, 0), QStringLiteral("26"));
    EXPECT_EQ(printfFixed(27.5, 0), QStringLiteral("28"));
    EXPECT_EQ(printfFixed(0.125, 2), QStringLiteral("0.12"));
    QLocale::setDefault(before);
}

TEST(PrintfFigure, ExtremesAreWrittenInFull)
{
    const double extremes[] = {1e300, -1e300, std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
    for (const double v : extremes) {
        SCOPED_TRACE(v);
        EXPECT_EQ(printfFixed(v, 1), cPrintf("%.1f", v));
        EXPECT_EQ(printfFixed(v, 0), cPrintf("%.0f", v));
    }
    EXPECT_EQ(printfFixed(std::numeric_limits<double>::max(), 1).size(), 311);
    EXPECT_EQ(printfFixed(2.5, -1), QStringLiteral("2")) << "a negative count of decimals is none";
}
