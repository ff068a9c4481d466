#include "design/Color.h"
#include "design/SquircleTokens.h"
#include "foundation/Pages.h"

#include <gtest/gtest.h>

namespace {
void expectColor(const Color &actual, const Color &expected, const std::string &what)
{
    EXPECT_NEAR(actual.red, expected.red, 1e-12) << what;
    EXPECT_NEAR(actual.green, expected.green, 1e-12) << what;
    EXPECT_NEAR(actual.blue, expected.blue, 1e-12) << what;
    EXPECT_NEAR(actual.opacity, expected.opacity, 1e-12) << what;
}
} // namespace

TEST(TokensTest, TokenValues)
{
    using namespace SquircleTokens;
    EXPECT_EQ(radiusMicro, 8);
    EXPECT_EQ(radiusXL, 26);
    expectColor(obsidianBase, {11 / 255.0, 11 / 255.0, 15 / 255.0, 1}, "obsidianBase");
    expectColor(titaniumBorder, {0.35, 0.35, 0.35, 0.3}, "titaniumBorder");
    expectColor(textSecondary, {1, 1, 1, 0.72}, "textSecondary");
    expectColor(glassScrimRaised, {0.17, 0.17, 0.19, 0.6}, "glassScrimRaised");
    EXPECT_EQ(colorTokens().size(), 24);
    EXPECT_EQ(colorTokens().first().first, "obsidianBase");
    EXPECT_EQ(colorTokens().last().first, "glassScrimRaised");
    EXPECT_EQ(PageWidth::columnWidth(1160, 900), 844);
    EXPECT_EQ(PageWidth::columnWidth(1160, 1400), 1160);
    EXPECT_EQ(PageWidth::columnWidth(880, 40), 0);
}

TEST(TokensTest, ThemeTableKeysAndAliases)
{
    using namespace SquircleTokens;
    const Color sky = Color::rgb255(56, 189, 248);
    struct Row
    {
        const char *key;
        Color accent;
        Color top;
        QList<Color> glow;
    };
    const Row rows[] = {
        {"dashboard", restrainedRose, {0.09, 0.03, 0.05, 1}, {restrainedRose, logoMagenta, smokedAmber}},
        {"focus", logoViolet, {0.06, 0.04, 0.09, 1}, {logoViolet, logoMagenta, vividNavy}},
        {"calendar", mintAccent, {0.03, 0.07, 0.05, 1}, {mintAccent, sky, vividNavy}},
        {"analytics", smokedAmber, {0.05, 0.06, 0.09, 1}, {smokedAmber, amberDashboard, restrainedRose}},
        {"artifacts", royalPlum, {0.07, 0.05, 0.10, 1}, {royalPlum, logoViolet, logoMagenta}},
        {"customize", titaniumPlatinum, {0.05, 0.05, 0.07, 1}, {titaniumPlatinum, vividNavy, royalPlum}},
        {"routines", {0.9, 0.75, 0.35, 1}, {0.06, 0.05, 0.08, 1}, {{0.9, 0.75, 0.35, 1}, smokedAmber, amberDashboard}},
        {"usage", sky, {0.03, 0.06, 0.09, 1}, {sky, vividNavy, mintAccent}},
        // "assistant" has its own accent only; the other lookups give the default row.
        {"assistant", Color::rgb255(251, 113, 88), obsidianBase, {logoViolet, vividNavy, royalPlum}},
    };
    for (const Row &r : rows) {
        expectColor(accentColor(r.key), r.accent, r.key);
        expectColor(bgTop(r.key), r.top, r.key);
        EXPECT_EQ(glowGradientColors(r.key), r.glow) << r.key;
        expectColor(readableAccent(r.key), r.accent.lightened(0.45), r.key);
    }
    const std::pair<const char *, const char *> aliases[] = {{"new", "dashboard"},
                                                             {"session", "focus"},
                                                             {"habits", "analytics"},
                                                             {"notes", "artifacts"},
                                                             {"settings", "customize"}};
    for (const auto &[alias, key] : aliases) {
        EXPECT_EQ(accentColor(alias), accentColor(key)) << alias;
        EXPECT_EQ(bgTop(alias), bgTop(key)) << alias;
        EXPECT_EQ(glowGradientColors(alias), glowGradientColors(key)) << alias;
    }
    EXPECT_NE(accentColor("routines"), textGold);
}

TEST(TokensTest, UnknownKeysGetTheDefaultRow)
{
    using namespace SquircleTokens;
    // Whole-key, case-sensitive comparison: no trimming, no case folding.
    for (const char *key : {"admin", "", "Dashboard", " focus", "focus ", "FOCUS"}) {
        EXPECT_EQ(accentColor(key), logoViolet) << key;
        EXPECT_EQ(bgTop(key), obsidianBase) << key;
        const QList<Color> glow = glowGradientColors(key);
        ASSERT_EQ(glow.size(), 3) << key;
        EXPECT_EQ(glow, (QList<Color>{logoViolet, vividNavy, royalPlum})) << key;
        expectColor(readableAccent(key), logoViolet.lightened(0.45), key);
    }
    for (const char *key : {"calendar", "admin", ""})
        EXPECT_EQ(bgBottom(key), Color::rgb255(8, 8, 11)) << key;
}

TEST(ColorTest, HexText)
{
    struct Case
    {
        Color color;
        const char *hex;
    };
    const Case cases[] = {
        {Color::white(), "#ffffff"},
        {Color::rgb255(18, 15, 23), "#120f17"},
        {Color::rgb255(18, 15, 23, 0.5), "#120f17"}, // opacity is not written
        {{0.5, 0.5, 0.5, 1}, "#808080"}, // 127.5 rounds away from zero
        {Color::black(), "#000000"},
        {{1.2, -0.1, 0.5, 1}, "#ff0080"}, // out of gamut held to a byte
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.color.hexRGB(), c.hex);
}

TEST(ColorTest, Blends)
{
    const Color c = Color::rgb255(16, 185, 129, 0.5);
    EXPECT_EQ(c.lightened(0), c);
    EXPECT_EQ(c.darkened(0), c);
    EXPECT_EQ(c.lightened(1), Color::white());
    EXPECT_EQ(c.darkened(1), Color::black());
    // Every component, opacity included, moves towards the target.
    const Color half = Color{0.2, 0.4, 0.6, 0.5}.lightened(0.5);
    EXPECT_NEAR(half.red, 0.6, 1e-12);
    EXPECT_NEAR(half.blue, 0.8, 1e-12);
    EXPECT_NEAR(half.opacity, 0.75, 1e-12);
    const Color dark = Color{0.2, 0.4, 0.6, 0.5}.darkened(0.25);
    EXPECT_NEAR(dark.green, 0.3, 1e-12);
    EXPECT_NEAR(dark.opacity, 0.625, 1e-12); // black is opaque, so opacity rises too
    EXPECT_NEAR(Color::rgb255(10, 10, 10, 0.5).withOpacity(0.2).opacity, 0.1, 1e-12);
}

TEST(TokensTest, EveryPageWithAnAccentKeyHasItsTheme)
{
    using namespace SquircleTokens;
    // A key with no theme would fall back to the default row without a word.
    for (const Pages::Page &p : Pages::all()) {
        const QString tab = p.id;
        const bool isDefault = accentColor(tab) == logoViolet && bgTop(tab) == obsidianBase &&
            glowGradientColors(tab) == QList<Color>{logoViolet, vividNavy, royalPlum};
        EXPECT_EQ(isDefault, p.accentKey.isEmpty()) << p.id.data();
        for (const QLatin1String other : {p.tabs[1], p.markedBy}) {
            if (!other.isEmpty()) {
                EXPECT_EQ(accentColor(other), accentColor(tab)) << other.data();
            }
        }
    }
}
