#include "guards/MenuBarTimer.h"

#include <gtest/gtest.h>

using namespace MenuBarTimer;

TEST(MenuBarTimerTest, LabelTable)
{
    struct Case
    {
        Snapshot s;
        Label label;
        bool session;
    };
    const Case cases[] = {
        {{false, false, 1500, 1500, ""}, {false, ""}, false}, // no session
        {{true, true, 5400, 5400, "Read"}, {false, "1:30:00"}, true}, // just started, 90 min
        {{true, true, 3599, 5400, "Read"}, {false, "59:59"}, true},
        {{false, true, 600, 1500, "Read"}, {true, "10:00"}, true}, // paused
        {{false, true, 1500, 1500, "Read"}, {false, ""}, false}, // goal set, nothing used
        {{false, true, 0, 1500, ""}, {true, "0:00"}, true}, // paused with nothing left
    };
    for (const auto &c : cases) {
        EXPECT_EQ(label(c.s), c.label) << c.s.secondsRemaining;
        EXPECT_EQ(hasSession(c.s), c.session) << c.s.secondsRemaining;
    }
}

TEST(MenuBarTimerTest, PanelTexts)
{
    Snapshot running{true, true, 600, 1500, ""};
    EXPECT_EQ(goalText(running), "Focus session");
    EXPECT_EQ(status(running), "The Shield is on.");
    EXPECT_EQ(primaryButton(running), "Pause");
    EXPECT_DOUBLE_EQ(progress(running), 0.6);
    Snapshot paused{false, true, 600, 1500, "Essay"};
    EXPECT_EQ(goalText(paused), "Essay");
    EXPECT_EQ(status(paused), "Paused. The Shield is off.");
    EXPECT_EQ(primaryButton(paused), "Resume");
    EXPECT_EQ(tooltip(paused), "Sarvel 10:00 (paused)");
    EXPECT_EQ(tooltip(Snapshot{}), "Sarvel");
}

TEST(MenuBarTimerTest, ProgressBounds)
{
    EXPECT_DOUBLE_EQ(progress({true, true, 0, 0, ""}), 0.0); // total of 0 counts as 1
    EXPECT_DOUBLE_EQ(progress({true, true, 2000, 1500, ""}), 0.0); // more left than the total
    EXPECT_DOUBLE_EQ(progress({true, true, 0, 1500, ""}), 1.0);
}
