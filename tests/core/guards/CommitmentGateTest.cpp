#include "guards/CommitmentGate.h"

#include <gtest/gtest.h>

using Action = CommitmentGate::Action;

TEST(CommitmentGateTest, ClockFormat)
{
    struct Case
    {
        qint64 seconds;
        const char *text;
    };
    for (const Case c : {Case{0, "0:00"}, Case{59, "0:59"}, Case{60, "1:00"}, Case{3599, "59:59"}, Case{3600, "1:00:00"},
                         Case{3661, "1:01:01"}, Case{36000, "10:00:00"}, Case{-5, "0:00"}, Case{5400, "1:30:00"}})
        EXPECT_EQ(CommitmentGate::clock(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(CommitmentGateTest, TextsAndWaitsPerAction)
{
    struct Case
    {
        Action action;
        int wait;
        const char *title;
        const char *confirm;
    };
    const Case cases[] = {
        {Action::Pause, 10, "Pause this session?", "Pause"},
        {Action::End, 20, "End this session early?", "End session"},
        {Action::Quit, 20, "Quit Sarvel mid-session?", "Quit Sarvel"},
        {Action::ShieldOff, 20, "Turn off the Shield?", "Turn off the Shield"},
        // A sign-out ends the session as a quit does: the same wait, its own words.
        {Action::SignOut, 20, "Sign out mid-session?", "Sign out"},
        {Action::SignOutEverywhere, 20, "Sign out everywhere mid-session?", "Sign out everywhere"},
    };
    for (const auto &c : cases) {
        CommitmentGate gate;
        gate.show(c.action);
        EXPECT_EQ(gate.wait(), c.wait);
        EXPECT_EQ(gate.secondsLeft(), c.wait);
        EXPECT_EQ(gate.title(), QString::fromUtf8(c.title));
        EXPECT_EQ(gate.confirmText(), QString::fromUtf8(c.confirm) + " in " + QString::number(c.wait) + "s");
        EXPECT_EQ(gate.confirmHint(), "Available in " + QString::number(c.wait) + " seconds");
        EXPECT_DOUBLE_EQ(gate.ringFraction(), 1.0);
        for (int i = 0; i < c.wait - 1; ++i)
            gate.tick();
        EXPECT_FALSE(gate.isReady());
        EXPECT_EQ(gate.ringText(), "1");
        gate.tick();
        EXPECT_TRUE(gate.isReady());
        EXPECT_EQ(gate.ringText(), "OK");
        EXPECT_EQ(gate.confirmText(), QString::fromUtf8(c.confirm));
        EXPECT_TRUE(gate.confirmHint().isEmpty());
        EXPECT_FALSE(gate.ticker().isActive());
        gate.tick(); // a late firing changes nothing
        EXPECT_EQ(gate.secondsLeft(), 0);
    }
}

TEST(CommitmentGateTest, SameActionKeepsCountingAnotherRestarts)
{
    CommitmentGate gate;
    gate.show(Action::Pause);
    for (int i = 0; i < 4; ++i)
        gate.tick();
    gate.show(Action::Pause);
    EXPECT_EQ(gate.secondsLeft(), 6);
    gate.show(Action::Quit); // a quit during a pause gate starts a fresh 20 s wait
    EXPECT_EQ(gate.secondsLeft(), 20);
    EXPECT_TRUE(gate.ticker().isActive());
    gate.show(std::nullopt);
    EXPECT_FALSE(gate.isShown());
    EXPECT_FALSE(gate.ticker().isActive());
    gate.show(Action::Quit);
    gate.tick();
    gate.restart(); // shown again after the window reopened
    EXPECT_EQ(gate.secondsLeft(), 20);
}

TEST(CommitmentGateTest, MessageAndGoal)
{
    EXPECT_EQ(CommitmentGate::message(3725), "1:02:05 left. You set this time for a reason. Take a breath before you decide.");
    EXPECT_TRUE(CommitmentGate::message(1453).startsWith("24:13 left."));
    EXPECT_EQ(CommitmentGate::quotedGoal(""), "");
    EXPECT_EQ(CommitmentGate::quotedGoal("Essay"), QString::fromUtf8("\u201CEssay\u201D"));
}
