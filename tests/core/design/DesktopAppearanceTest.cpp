/*
 * Checks how single desktop settings are folded into answers about animations, transparency and
 * the panel's colour. The tests hand a namespace, key and value to apply, whose result says
 * whether the value was taken, and then ask the object for its combined answer. An answer that no
 * source has settled is nullopt, except for the panel, which falls back to dark. The kdeglobals
 * parser is tested by itself on plain text.
 */
#include "design/DesktopAppearance.h"

#include <gtest/gtest.h>

namespace {
const QString kAppearance = DesktopAppearance::appearanceNamespace;
const QString kGnome = DesktopAppearance::gnomeNamespace;
const QString kKde = DesktopAppearance::kdeNamespace;
} // namespace

TEST(DesktopAppearance, AnySourceThatAsksForLessMotionWins)
{
    struct Case
    {
        const char *name;
        // A source left empty here is never passed to apply, so it stays unknown instead of
        // counting as on or off.
        std::optional<uint> reducedMotion;
        std::optional<bool> gnome;
        std::optional<double> kde;
        std::optional<bool> expected;
    };
    // One source asking for less motion outweighs the others: KDE's 0.0 beats GNOME's true. A
    // factor of 2.5 only slows animations down, so it still counts as on.
    const Case cases[] = {
        {"nothing known", {}, {}, {}, std::nullopt},
        {"portal: no preference", 0u, {}, {}, true},
        {"portal: reduce", 1u, {}, {}, false},
        {"GNOME off", {}, false, {}, false},
        {"GNOME on", {}, true, {}, true},
        {"KDE instant", {}, {}, 0.0, false},
        {"KDE slower", {}, {}, 2.5, true},
        {"KDE off beats GNOME on", {}, true, 0.0, false},
        {"portal reduce beats KDE normal", 1u, {}, 1.0, false},
    };
    for (const Case &c : cases) {
        DesktopAppearance a;
        if (c.reducedMotion) {
            EXPECT_TRUE(a.apply(kAppearance, "reduced-motion", QVariant::fromValue(*c.reducedMotion))) << c.name;
        }
        if (c.gnome) {
            EXPECT_TRUE(a.apply(kGnome, "enable-animations", *c.gnome)) << c.name;
        }
        if (c.kde) {
            EXPECT_TRUE(a.apply(kKde, "AnimationDurationFactor", *c.kde)) << c.name;
        }
        EXPECT_EQ(a.animationsEnabled(), c.expected) << c.name;
    }
}

TEST(DesktopAppearance, IgnoresKeysAndValuesItDoesNotKnow)
{
    DesktopAppearance a;
    EXPECT_FALSE(a.apply(kGnome, "enable-animations", QStringLiteral("false")));
    // The type matters as well as the key: the portal's number is refused as text, while KDE's
    // factor further down is accepted as text if it reads as a number.
    EXPECT_FALSE(a.apply(kAppearance, "reduced-motion", QStringLiteral("1")));
    EXPECT_FALSE(a.apply(kAppearance, "accent-color", 1u));
    EXPECT_FALSE(a.apply(kKde, "AnimationDurationFactor", -1.0));
    EXPECT_FALSE(a.apply(kKde, "AnimationDurationFactor", QStringLiteral("fast")));
    EXPECT_FALSE(a.apply("org.example", "enable-animations", false));
    // The six refused calls left no trace, or the answer would no longer be nullopt.
    EXPECT_EQ(a.animationsEnabled(), std::nullopt);
    EXPECT_TRUE(a.apply(kKde, "AnimationDurationFactor", QStringLiteral("0")));
    EXPECT_EQ(a.animationsEnabled(), false);
}

TEST(DesktopAppearance, HighContrastReducesTransparency)
{
    DesktopAppearance a;
    EXPECT_EQ(a.reduceTransparency(), std::nullopt);
    a.apply(kAppearance, "contrast", 1u);
    EXPECT_EQ(a.reduceTransparency(), true);
    // A reported normal contrast is an answer too, so the result is false and not nullopt.
    a.apply(kAppearance, "contrast", 0u);
    EXPECT_EQ(a.reduceTransparency(), false);
}

TEST(DesktopAppearance, ThePanelIsDarkUnlessTheDesktopPrefersLight)
{
    DesktopAppearance a;
    EXPECT_TRUE(a.darkPanel("KDE")) << "unknown scheme: the common dark panel";
    a.apply(kAppearance, "color-scheme", 2u);
    EXPECT_FALSE(a.darkPanel("KDE"));
    EXPECT_FALSE(a.darkPanel("XFCE"));
    // GNOME has to be recognised inside a longer desktop name, so comparing the whole string would
    // not be enough.
    EXPECT_TRUE(a.darkPanel("ubuntu:GNOME")) << "GNOME's top bar is dark in either scheme";
    a.apply(kAppearance, "color-scheme", 1u);
    EXPECT_TRUE(a.darkPanel("KDE"));
}

TEST(DesktopAppearance, ReadsTheAnimationSpeedFromKdeGlobals)
{
    // Only the key in the [KDE] group counts: the 3 under [General] is passed over and 0 is
    // returned.
    EXPECT_EQ(DesktopAppearance::parseKdeGlobals("[General]\nAnimationDurationFactor=3\n[KDE]\nAnimationDurationFactor=0\n"), 0.0);
    EXPECT_EQ(DesktopAppearance::parseKdeGlobals("[KDE]\nSingleClick=false\nAnimationDurationFactor = 0.5\n"), 0.5);
    EXPECT_EQ(DesktopAppearance::parseKdeGlobals("[KDE]\nSingleClick=false\n"), std::nullopt);
    // An unreadable number must give nullopt; a 0 in its place would switch animations off.
    EXPECT_EQ(DesktopAppearance::parseKdeGlobals("[KDE]\nAnimationDurationFactor=slow\n"), std::nullopt);
    EXPECT_EQ(DesktopAppearance::parseKdeGlobals(""), std::nullopt);
}
