/*
 * Checks how a stored preference and the desktop's wishes combine into the reduce-motion and
 * reduce-transparency answers, and that the intro cover signals only real changes. The rule is
 * first tested as a pure function, then through an object that listens to both sources.
 */
#include "TestEnvironment.h"
#include "design/IntroCover.h"
#include "design/MotionPreference.h"
#include "foundation/Preferences.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(MotionPreferenceRuleTest, OverrideWinsOverTheDesktop)
{
    EXPECT_FALSE(MotionPreference::resolve("system", std::nullopt));
    // The second argument says whether animations are enabled, so it is the opposite of the
    // result.
    EXPECT_FALSE(MotionPreference::resolve("system", true));
    EXPECT_TRUE(MotionPreference::resolve("system", false));
    EXPECT_TRUE(MotionPreference::resolve("on", true));
    EXPECT_FALSE(MotionPreference::resolve("off", false));
    // An unknown word is treated like "system", leaving the decision to the desktop.
    EXPECT_TRUE(MotionPreference::resolve("bogus", false));
}

class MotionPreferenceTest : public SarvelTest
{};

TEST_F(MotionPreferenceTest, FollowsDesktopAndPreference)
{
    MotionPreference motion(prefs());
    QSignalSpy spy(&motion, &MotionPreference::reduceMotionChanged);
    EXPECT_FALSE(motion.reduceMotion());
    motion.setDesktopAnimationsEnabled(false);
    EXPECT_TRUE(motion.reduceMotion());
    EXPECT_EQ(spy.count(), 1);
    motion.setReduceMotionOverride("off");
    EXPECT_FALSE(motion.reduceMotion());
    EXPECT_EQ(prefs()->stringValue(MotionPreference::reduceMotionKey), "off");
    motion.setReduceMotionOverride("system");
    // Going back to "system" removes the key, and the desktop's earlier "no animations" applies
    // again.
    EXPECT_FALSE(prefs()->contains(MotionPreference::reduceMotionKey));
    EXPECT_TRUE(motion.reduceMotion());
    // Without a preference the desktop decides transparency; a stored preference wins either way.
    EXPECT_FALSE(motion.reduceTransparency());
    motion.setDesktopReduceTransparency(true);
    EXPECT_TRUE(motion.reduceTransparency());
    // A stored false is a choice and overrules the desktop; only a missing key leaves it the
    // decision.
    prefs()->setValue(MotionPreference::reduceTransparencyKey, false);
    EXPECT_FALSE(motion.reduceTransparency());
    // With the desktop's wish withdrawn, only the preference can explain the final true.
    motion.setDesktopReduceTransparency(false);
    // A preference written elsewhere takes effect too.
    prefs()->setValue(MotionPreference::reduceTransparencyKey, true);
    EXPECT_TRUE(motion.reduceTransparency());
}

TEST(IntroCoverTest, ActiveFromTheStart)
{
    IntroCover cover;
    EXPECT_TRUE(cover.isActive());
    QSignalSpy spy(&cover, &IntroCover::isActiveChanged);
    // The cover starts active, so setting it active again is no change and sends no signal.
    cover.setIsActive(true);
    EXPECT_EQ(spy.count(), 0);
    cover.setIsActive(false);
    EXPECT_EQ(spy.count(), 1);
}
