// The console's palette and the colour of each tone its view models hand the views, read by the
// tone's name.
#include "AdminPalette.h"
#include "AdminTheme.h"

#include <gtest/gtest.h>

TEST(AdminTheme, EachToneHasItsColour)
{
    using Tone = AdminTone::Tone;
    const struct
    {
        Tone tone;
        QColor colour;
    } cases[] = {
        {Tone::Text, AdminPalette::text},
        {Tone::White, AdminPalette::white},
        {Tone::Soft, AdminPalette::whiteAt(0.85f)},
        {Tone::Muted, AdminPalette::muted},
        {Tone::Dim, AdminPalette::whiteAt(0.55f)},
        {Tone::Teal, AdminPalette::teal},
        {Tone::Green, AdminPalette::green},
        {Tone::Amber, AdminPalette::amber},
        {Tone::AmberDim, AdminPalette::amberAt(0.7f)},
        {Tone::Red, AdminPalette::red},
    };
    const AdminTheme theme;
    for (const auto &c : cases) {
        EXPECT_EQ(theme.toneColor(int(c.tone)).rgba(), c.colour.rgba()) << int(c.tone);
        EXPECT_EQ(AdminTheme::colorOf(c.tone).rgba(), c.colour.rgba()) << int(c.tone);
    }
    // A value that names no tone is body text.
    EXPECT_EQ(theme.toneColor(-1).rgba(), AdminPalette::text.rgba());
    EXPECT_EQ(theme.toneColor(int(Tone::Red) + 1).rgba(), AdminPalette::text.rgba());
    // The palette's own colours.
    EXPECT_EQ(AdminTheme::bg().rgba(), QColor::fromRgbF(0.05f, 0.055f, 0.065f).rgba());
    EXPECT_EQ(AdminTheme::faint().rgba(), AdminPalette::whiteAt(0.07f).rgba());
    EXPECT_EQ(AdminTheme::line().rgba(), AdminPalette::whiteAt(0.12f).rgba());
}
