#include "design/GlassSwitch.h"
#include "design/GradualBlur.h"
#include "design/SignatureRules.h"
#include "design/SquircleTokens.h"
#include "design/SurfaceRules.h"
#include "design/TextReveal.h"

#include <gtest/gtest.h>

TEST(SignatureRulesTest, KeysAndMeasures)
{
    EXPECT_EQ(SignatureRules::playedKey("launch", "Sarvel"), "launch|Sarvel");
    EXPECT_EQ(SignatureRules::outlineKey(30, "Ada?"), "30.0|Ada?");
    EXPECT_EQ(SignatureRules::outlineKey(12.5, "x"), "12.5|x");
    EXPECT_EQ(SignatureRules::outlineKey(0.1, "x"), "0.1|x");
    EXPECT_NEAR(SignatureRules::lineWidth(30), 1.05, 1e-12);
    EXPECT_NEAR(SignatureRules::lineWidth(60), 2.1, 1e-12);
    EXPECT_EQ(SignatureRules::lineWidth(20), 0.8);
    EXPECT_NEAR(SignatureRules::margin(30), 2.4, 1e-12);
    EXPECT_EQ(SignatureRules::margin(20), 2);
    // An empty title measures twice the margin, rounded up.
    EXPECT_EQ(SignatureRules::measuredSize({0, 0}, 30), QSizeF(5, 5));
    EXPECT_EQ(SignatureRules::measuredSize({0, 0}, 12), QSizeF(4, 4));
    EXPECT_EQ(SignatureRules::measuredSize({100.2, 40}, 30), QSizeF(105, 45));
}

TEST(SignatureRulesTest, PlaysOncePerOccasion)
{
    using D = SignatureRules::StartDecision;
    QSet<QString> played;
    EXPECT_EQ(SignatureRules::decideStart(played, "local", "Ada?", false, false, true), D::Play);
    EXPECT_EQ(SignatureRules::decideStart(played, "local", "Ada?", false, false, false), D::ShowFinished);
    EXPECT_EQ(SignatureRules::decideStart(played, "other", "Ada?", false, false, false), D::Play);
    EXPECT_EQ(SignatureRules::decideStart(played, "local", "Bo?", false, false, false), D::Play);
    // Reduce Motion shows it finished and does not record the occasion.
    EXPECT_EQ(SignatureRules::decideStart(played, "k", "T", true, false, false), D::ShowFinished);
    EXPECT_FALSE(played.contains("k|T"));
    // Held behind the intro cover without recording; plays once the cover goes.
    EXPECT_EQ(SignatureRules::decideStart(played, "k", "T", false, true, true), D::HoldBlank);
    EXPECT_FALSE(played.contains("k|T"));
    EXPECT_EQ(SignatureRules::decideStart(played, "k", "T", false, true, false), D::Play);
    EXPECT_TRUE(played.contains("k|T"));
}

// The writing as a function of time: the worked timelines (duration 1.5 s after 0.15 s: stroke
// 0.15 to 1.65, fill 1.35 to 1.85; duration 2.8 s after 0.25 s: stroke 0.25 to 3.05, fill 2.49 to
// 2.99), the pen's curve half way, and the fill's ease-out half way.
TEST(SignatureRulesTest, WritingFollowsTime)
{
    const struct
    {
        double seconds, delay, duration, stroke, fill;
    } cases[] = {
        {0, 0.15, 1.5, 0, 0},
        {0.15, 0.15, 1.5, 0, 0},
        {0.9, 0.15, 1.5, 0.5375, 0},
        {1.35, 0.15, 1.5, 0.8415, 0},
        {1.6, 0.15, 1.5, 0.98, 0.75},
        {1.65, 0.15, 1.5, 1, 0.84},
        {1.85, 0.15, 1.5, 1, 1},
        {60, 0.15, 1.5, 1, 1},
        {0.25, 0.25, 2.8, 0, 0},
        {2.49, 0.25, 2.8, 0.8415, 0},
        {2.99, 0.25, 2.8, 0.988, 1},
        {3.05, 0.25, 2.8, 1, 1},
        // A title with no duration is whole at its delay, but for the fill's own half second.
        {0.1, 0.1, 0, 1, 0},
        {0.35, 0.1, 0, 1, 0.75},
    };
    for (const auto &c : cases) {
        const SignatureRules::Writing w = SignatureRules::writingAt(c.seconds, c.delay, c.duration);
        EXPECT_NEAR(w.stroke, c.stroke, 0.006) << c.seconds << " s of " << c.duration;
        EXPECT_NEAR(w.fill, c.fill, 0.006) << c.seconds << " s of " << c.duration;
    }
    EXPECT_NEAR(SignatureRules::writingEnd(0.15, 1.5), 1.85, 1e-12);
    EXPECT_NEAR(SignatureRules::writingEnd(0.25, 2.8), 3.05, 1e-12);
    EXPECT_FALSE(SignatureRules::writingAt(1.84, 0.15, 1.5).isWhole());
    EXPECT_TRUE(SignatureRules::writingAt(1.85, 0.15, 1.5).isWhole());
    // The pen never goes back.
    double last = 0;
    for (int ms = 0; ms <= 2000; ms += 5) {
        const double stroke = SignatureRules::writingAt(ms / 1000.0, 0.15, 1.5).stroke;
        EXPECT_GE(stroke, last) << ms;
        last = stroke;
    }
}

TEST(TextRevealTest, WordSplit)
{
    struct Case
    {
        QString text;
        QStringList words;
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"  Two   words ", {"Two ", "words"}},
        {"One", {"One"}},
        {"tab\tkept line\nkept", {"tab\tkept ", "line\nkept"}},
        {"Good evening, Ada", {"Good ", "evening, ", "Ada"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextReveal::words(c.text), c.words) << c.text.toStdString();
    EXPECT_EQ(TextReveal::delayFor(0), 0);
    EXPECT_NEAR(TextReveal::delayFor(2), 0.4, 1e-12);
    EXPECT_NEAR(TextReveal::totalDuration(1), 0.5, 1e-12);
    EXPECT_NEAR(TextReveal::totalDuration(4), 1.1, 1e-12);
    EXPECT_EQ(DisplayScale::scaleClass(1.5), 2.0);
    EXPECT_EQ(DisplayScale::scaleClass(1.49), 1.0);
    EXPECT_EQ(DisplayScale::scaleClass(3), 2.0);
}

TEST(GlassSwitchTest, KnobAndTrack)
{
    EXPECT_EQ(GlassSwitch::knobX(false, false), -3);
    EXPECT_EQ(GlassSwitch::knobX(true, false), 44 - 30 + 3);
    EXPECT_EQ(GlassSwitch::knobX(true, true), 44 - 36 + 3);
    EXPECT_EQ(GlassSwitch::knobX(false, true), -3);
    EXPECT_EQ(GlassSwitch::knobY(), -3);
    EXPECT_EQ(GlassSwitch::trackTint(std::nullopt, "calendar"), SquircleTokens::mintAccent);
    EXPECT_EQ(GlassSwitch::trackTint(SquircleTokens::smokedAmber, "calendar"), SquircleTokens::smokedAmber);
    EXPECT_EQ(GlassSwitch::trackFill(false, SquircleTokens::mintAccent), Color::white(0.12));
    EXPECT_EQ(GlassSwitch::trackRim(true), Color::white(0.18));
    EXPECT_EQ(GlassSwitch::trackRim(false), Color::white(0.1));
}

TEST(GradualBlurTest, BandValues)
{
    const QList<double> a = GradualBlur::blurAmounts();
    ASSERT_EQ(a.size(), 65);
    EXPECT_EQ(a[0], 0);
    EXPECT_NEAR(a[16], 1.0 / 15, 1e-12);
    EXPECT_NEAR(a[32], 0.2, 1e-12);
    EXPECT_NEAR(a[48], 7.0 / 15, 1e-12);
    EXPECT_NEAR(a[64], 1, 1e-12);
    EXPECT_EQ(GradualBlur::tintMaskAt(0), 0);
    EXPECT_NEAR(GradualBlur::tintMaskAt(0.5), 0.5, 1e-12);
    EXPECT_NEAR(GradualBlur::tintMaskAt(1), 1, 1e-12);
    EXPECT_EQ(GradualBlur::reveal(0, 96), 0);
    EXPECT_EQ(GradualBlur::reveal(48, 96), 0.5);
    EXPECT_EQ(GradualBlur::reveal(500, 96), 1);
    EXPECT_EQ(GradualBlur::roomBelow(400, 500), 0);
    EXPECT_EQ(GradualBlur::roomBelow(1000, 600), 400);
    EXPECT_NEAR(GradualBlur::tint.opacity, 0.6, 1e-12);
}

TEST(SurfaceRulesTest, ScrollRevealPhases)
{
    // Wholly inside: unchanged. Just above: transparent, 97 %, raised 14.
    auto look = SurfaceRules::scrollReveal(SurfaceRules::scrollPhase(100, 40, 0, 400));
    EXPECT_EQ(look.opacity, 1);
    EXPECT_EQ(look.scale, 1);
    EXPECT_EQ(look.offsetY, 0);
    look = SurfaceRules::scrollReveal(SurfaceRules::scrollPhase(-40, 40, 0, 400));
    EXPECT_EQ(look.opacity, 0);
    EXPECT_NEAR(look.scale, 0.97, 1e-12);
    EXPECT_EQ(look.offsetY, -14);
    look = SurfaceRules::scrollReveal(SurfaceRules::scrollPhase(380, 40, 0, 400));
    EXPECT_EQ(look.opacity, 0.5);
    EXPECT_EQ(look.offsetY, 7);
    EXPECT_NEAR(SurfaceRules::glassBoxWashOpacity(0.5, 0.2), 0.1, 1e-12);
}
