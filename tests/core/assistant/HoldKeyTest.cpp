#include "AssistantTestSupport.h"

#include <gtest/gtest.h>

namespace {

using HK = VoiceAssistant::HoldKey;
constexpr quint32 kLeftAlt = InputState::option | InputState::leftOption;

class HoldKeyTest : public AssistantFixture
{
protected:
    void SetUp() override
    {
        AssistantFixture::SetUp();
        assistant->startHotkey();
    }
    // Holds the key for `seconds`, in the poller's steps.
    void hold(double seconds, quint32 flags = kLeftAlt)
    {
        input.setFlags(flags);
        advance(seconds);
    }
    void release() { input.setFlags(0u); }
};

TEST_F(HoldKeyTest, FlagWordTable)
{
    using IS = InputState;
    struct Case
    {
        HK key;
        quint32 flags;
        bool down;
        bool alone;
    };
    const QList<Case> cases{
        {HK::leftOption, IS::option | IS::leftOption, true, true},
        {HK::leftOption, IS::option | IS::rightOption, false, false}, // the other side does not count
        {HK::leftOption, IS::option, true, true}, // no sides reported: either key
        {HK::leftOption, IS::option | IS::leftOption | IS::capsLock, true, true},
        {HK::leftOption, IS::option | IS::shift | IS::leftOption | IS::leftShift, true, false},
        {HK::leftOption, IS::option | IS::shift, true, false},
        {HK::leftOption, IS::option | IS::numericPad | IS::capsLock, true, true},
        {HK::leftControl, IS::control | IS::rightControl, false, false},
        {HK::leftControl, IS::control | IS::leftControl, true, true},
        {HK::rightCommand, IS::command | IS::rightCommand, true, true},
        {HK::rightCommand, IS::command | IS::rightCommand | IS::function, true, false},
        {HK::fn, IS::function, true, true},
        {HK::fn, IS::function | IS::option | IS::leftOption, true, false},
        {HK::fn, IS::option | IS::leftOption, false, false},
        {HK::off, IS::option | IS::leftOption, false, false},
    };
    for (const auto &c : cases) {
        const auto s = VoiceAssistant::holdKeyState(c.key, c.flags);
        EXPECT_EQ(s.down, c.down) << int(c.key) << " " << c.flags;
        EXPECT_EQ(s.alone, c.alone) << int(c.key) << " " << c.flags;
    }
}

TEST_F(HoldKeyTest, AShortHoldDoesNothingAndAFullOneListensUntilRelease)
{
    EXPECT_FALSE(assistant->isHotkeyTimerRunning()); // nothing held, nothing ticks
    hold(0.29);
    release();
    EXPECT_FALSE(assistant->isConversationOn());
    EXPECT_FALSE(assistant->isHotkeyTimerRunning());

    hold(0.30);
    EXPECT_TRUE(assistant->isConversationOn());
    settle();
    EXPECT_EQ(assistant->phase(), Phase::listening);
    EXPECT_EQ(world.sounds, 0); // the app is in front
    recognizer.partial(QStringLiteral("what's due"));
    release();
    EXPECT_TRUE(recognizer.audioEnded);
    recognizer.final(QStringLiteral("what's due"));
    EXPECT_EQ(assistant->phase(), Phase::thinking);
    EXPECT_FALSE(assistant->isHotkeyTimerRunning());
}

TEST_F(HoldKeyTest, OtherKeysSettleThePress)
{
    hold(1.0, kLeftAlt | InputState::shift | InputState::leftShift);
    release();
    EXPECT_FALSE(assistant->isConversationOn());

    // A letter pressed 0.04 s into the hold.
    input.otherInput = std::nullopt;
    input.setFlags(kLeftAlt);
    advance(0.06);
    input.otherInput = 0.02; // pressed 0.04 s after the press began
    advance(0.03);
    input.otherInput = 0.05;
    advance(1.0);
    EXPECT_FALSE(assistant->isConversationOn());
    release();
}

TEST_F(HoldKeyTest, InTheBackgroundATickIsHeard)
{
    world.active = false;
    hold(0.3);
    EXPECT_EQ(world.sounds, 1);
    release();
}

TEST_F(HoldKeyTest, APressWhileSpeakingInterruptsAndStartsNothing)
{
    assistant->send(QStringLiteral("hi"));
    ai->reply(QStringLiteral("{\"say\":\"Hello there.\"}"));
    ASSERT_EQ(assistant->phase(), Phase::speaking);
    hold(1.0);
    EXPECT_EQ(assistant->phase(), Phase::idle);
    EXPECT_FALSE(assistant->isConversationOn());
    release();
    // A second press can.
    hold(0.3);
    EXPECT_TRUE(assistant->isConversationOn());
    release();
}

TEST_F(HoldKeyTest, HoldingEndsAContinuousConversation)
{
    listen(false);
    ASSERT_EQ(assistant->phase(), Phase::listening);
    hold(0.3);
    EXPECT_FALSE(assistant->isConversationOn());
    EXPECT_EQ(assistant->phase(), Phase::idle);
    release();
}

TEST_F(HoldKeyTest, ReleasingBeforeListeningBeganEndsTheConversation)
{
    recognizer.available = false; // listening cannot start: the phase stays idle
    hold(0.3);
    ASSERT_TRUE(assistant->isConversationOn());
    EXPECT_EQ(assistant->errorText(), VoiceAssistant::kRecognizerNotReady);
    release();
    EXPECT_FALSE(assistant->isConversationOn());
    EXPECT_EQ(assistant->phase(), Phase::idle);
}

TEST_F(HoldKeyTest, TheGateForgetsAPressInProgress)
{
    input.setFlags(kLeftAlt);
    advance(0.1);
    ai->setProvider(false);
    advance(0.3);
    EXPECT_FALSE(assistant->isConversationOn());
    EXPECT_FALSE(assistant->isHotkeyTimerRunning());
    ai->setProvider(true);
    release();
    EXPECT_FALSE(assistant->isConversationOn());

    world.signedIn = false;
    hold(0.5);
    EXPECT_FALSE(assistant->isConversationOn());
    release();

    world.signedIn = true;
    assistant->setHoldKey(HK::off);
    hold(0.5);
    EXPECT_FALSE(assistant->isConversationOn());
    EXPECT_FALSE(assistant->isHotkeyTimerRunning());
}

TEST_F(HoldKeyTest, StoppingForgetsEverything)
{
    input.setFlags(kLeftAlt);
    advance(0.1);
    assistant->stopHotkey();
    EXPECT_FALSE(assistant->isHotkeyTimerRunning());
    EXPECT_FALSE(bool(input.keyWatcher));
    advance(1.0);
    EXPECT_FALSE(assistant->isConversationOn());
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(HoldKeyTest, WhereKeysCannotBeReadNothingTicks)
{
    assistant->stopHotkey();
    input.available = false;
    input.reportsKeyEvents = false;
    input.flags = std::nullopt;
    assistant->startHotkey();
    EXPECT_FALSE(assistant->isHotkeyTimerRunning());
    advance(1.0);
    EXPECT_EQ(scheduler.pendingCount(), 0);
    EXPECT_FALSE(assistant->isConversationOn());
}

TEST_F(HoldKeyTest, LosingActivityEndsTheConversation)
{
    listen(false);
    assistant->applicationResignedActive();
    EXPECT_FALSE(assistant->isConversationOn());
}

} // namespace
