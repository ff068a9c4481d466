/*
 * Checks which face, size and axis weight are chosen for a requested text size and weight.
 * DotoFont gets a factory callback that reports success, and Font gets a callback that says
 * whether a face exists, so each test can play a machine with or without certain fonts. A request
 * that qualifies for Doto tries it first, then a Montserrat face, and ends at the system font when
 * neither is there.
 */
#include "design/Font.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {
// The callbacks capture this by reference and read it at each call, so a test can take fonts away
// after Font has been built.
struct Faces
{
    bool doto = true;
    QSet<QString> faces = {"Montserrat-Regular", "Montserrat-Medium", "Montserrat-SemiBold", "Montserrat-Bold"};
    int factoryCalls = 0;
};
} // namespace

TEST(FontTest, InterfaceFontTable)
{
    Faces env;
    DotoFont doto([&](double, double) {
        ++env.factoryCalls;
        return env.doto;
    });
    Font font(&doto, [&](const QString &f) { return env.faces.contains(f); });
    using W = FontWeight::Value;
    using K = FontChoice::Kind;
    struct Case
    {
        double size;
        W weight;
        K kind;
        QString face;
        double outSize;
        double axis;
    };
    // Semibold and heavier switch to Doto from 13, while Regular still gets Montserrat at 14 and
    // Light has Doto at 15. Doto sizes snap to steps of 5 and use axis 900 for the heavy weights,
    // 800 for the light ones. Montserrat keeps the exact size, and weights without a face of their
    // own take the nearest: Black becomes Bold, Thin becomes Regular.
    const Case cases[] = {
        {14, W::Semibold, K::Doto, "Doto", 15, 900},
        {14, W::Regular, K::Face, "Montserrat-Regular", 14, 0},
        {12.9, W::Bold, K::Face, "Montserrat-Bold", 12.9, 0},
        {13, W::Semibold, K::Doto, "Doto", 15, 900},
        {13, W::Medium, K::Face, "Montserrat-Medium", 13, 0},
        {15, W::Light, K::Doto, "Doto", 15, 800},
        {17.4, W::Regular, K::Doto, "Doto", 15, 800},
        {17.5, W::Regular, K::Doto, "Doto", 20, 800},
        {22, W::Heavy, K::Doto, "Doto", 20, 900},
        {23, W::Black, K::Doto, "Doto", 25, 900},
        {10, W::Black, K::Face, "Montserrat-Bold", 10, 0},
        {10, W::Thin, K::Face, "Montserrat-Regular", 10, 0},
    };
    for (const auto &c : cases) {
        const FontChoice f = font.appFont(c.size, c.weight);
        EXPECT_EQ(f.kind, c.kind) << c.size << " " << c.weight;
        EXPECT_EQ(f.face, c.face) << c.size;
        EXPECT_DOUBLE_EQ(f.size, c.outSize) << c.size;
        EXPECT_DOUBLE_EQ(f.axisWeight, c.axis) << c.size;
    }
}

TEST(FontTest, CacheSharesRoundedSizesAndNeverStoresFailures)
{
    Faces env;
    DotoFont doto([&](double, double) {
        ++env.factoryCalls;
        return env.doto;
    });
    Font font(&doto, [&](const QString &f) { return env.faces.contains(f); });
    font.appFont(13, FontWeight::Semibold);
    // Sizes 13 and 15 both round to 15, and Semibold and Black both use axis 900, so the two
    // requests share the key 15.0-900.0 and the factory runs once.
    font.appFont(15, FontWeight::Black);
    EXPECT_EQ(env.factoryCalls, 1);
    EXPECT_EQ(doto.cacheSize(), 1);
    EXPECT_EQ(DotoFont::cacheKey(DotoFont::roundedSize(14), 900), "15.0-900.0");

    Faces none;
    none.doto = false;
    DotoFont missing([&](double, double) {
        ++none.factoryCalls;
        return none.doto;
    });
    Font noDoto(&missing, [&](const QString &f) { return none.faces.contains(f); });
    const FontChoice bold = noDoto.appFont(20, FontWeight::Bold);
    EXPECT_EQ(bold.face, "Montserrat-Bold");
    // The fallback face gets the size that was asked for, not Doto's rounded one.
    EXPECT_DOUBLE_EQ(bold.size, 20);
    noDoto.appFont(20, FontWeight::Bold);
    EXPECT_EQ(none.factoryCalls, 2); // asked again: failures are not cached
    EXPECT_EQ(missing.cacheSize(), 0);

    // With the Montserrat faces gone as well, the choice names no file, so it has to carry the
    // requested weight itself.
    none.faces.clear();
    const FontChoice system = noDoto.appFont(20, FontWeight::Bold);
    EXPECT_EQ(system.kind, FontChoice::Kind::System);
    EXPECT_EQ(system.weight, FontWeight::Bold);
    EXPECT_DOUBLE_EQ(system.size, 20);
}

TEST(FontTest, RoundingAndKeys)
{
    struct Case
    {
        double in;
        double out;
    };
    // Rounds to the nearest multiple of 5 with halves going up, then applies a floor of 15: 17.5
    // gives 20, while 12.4 would round to 10 and is lifted to 15. Zero and negative sizes end at
    // the floor too.
    for (const Case c : {Case{12.4, 15}, Case{17.4, 15}, Case{17.5, 20}, Case{22, 20}, Case{23, 25}, Case{0, 15}, Case{-40, 15}})
        EXPECT_DOUBLE_EQ(DotoFont::roundedSize(c.in), c.out) << c.in;
    EXPECT_EQ(DotoFont::cacheKey(20, 800), "20.0-800.0");
    EXPECT_EQ(DotoFont::cacheKey(22.5, 800.5), "22.5-800.5");
}

TEST(FontTest, ScriptAccentFallsBackToItalicSerif)
{
    DotoFont doto([](double, double) { return false; });
    Font without(&doto, [](const QString &) { return false; });
    const FontChoice f = without.scriptAccent(18);
    EXPECT_EQ(f.kind, FontChoice::Kind::System);
    EXPECT_TRUE(f.serif);
    EXPECT_TRUE(f.italic);
    EXPECT_DOUBLE_EQ(f.size, 18);
    // Both script faces are present here, so this fixes their order: Snell Roundhand wins over the
    // bundled one.
    Font with(&doto, [](const QString &face) { return face == "Snell Roundhand" || face == "PinyonScript-Regular"; });
    EXPECT_EQ(with.scriptAccent(18).face, "Snell Roundhand");
    Font bundled(&doto, [](const QString &face) { return face == "PinyonScript-Regular"; });
    EXPECT_EQ(bundled.scriptAccent(18).kind, FontChoice::Kind::Face);
    EXPECT_EQ(bundled.scriptAccent(18).face, "PinyonScript-Regular");
    // Italic only stands in for a missing script face; a real one is not slanted further.
    EXPECT_FALSE(bundled.scriptAccent(18).italic);
}
