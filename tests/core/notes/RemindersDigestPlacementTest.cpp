// When the reminders column shows the AI digest panel.
#include "../calendar/CalendarFixture.h"

#include "notes/RemindersColumnModel.h"

#include <QSignalSpy>

TEST(RemindersDigestRule, AllFourConditionsMustHold)
{
    const std::optional<bool> unknown;
    struct Case
    {
        const char *name;
        bool access, aiOn;
        std::optional<bool> adult;
        bool anyOpen, shows;
    };
    const Case cases[] = {
        {"adult", true, true, true, true, true},
        {"no birth date on record passes", true, true, unknown, true, true},
        {"under 18", true, true, false, true, false},
        {"AI switched off", true, false, true, true, false},
        {"no reminders access", false, true, true, true, false},
        {"nothing open in any list", true, true, true, false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RemindersColumnModel::showsDigest(c.access, c.aiOn, c.adult, c.anyOpen), c.shows) << c.name;
}

class RemindersDigestPlacementTest : public CalendarFixture
{
protected:
    bool aiOn = true;
    std::optional<bool> adult;
};

TEST_F(RemindersDigestPlacementTest, FollowsTheBridgeAndTheAIConditionsNotTheFilter)
{
    grantAll();
    store.reminders = {reminder("r1", "L1")};
    make();
    RemindersColumnModel column(bridge.get(), &clock);
    EXPECT_FALSE(column.showsDigest()); // nothing says the AI may be used yet

    QSignalSpy changed(&column, &RemindersColumnModel::showsDigestChanged);
    column.setAIConditions([this] { return aiOn; }, [this] { return adult; });
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(column.showsDigest());

    // A list with nothing open keeps the panel: it covers every list.
    column.setListFilter("L2");
    EXPECT_EQ(column.headerCount(), 0);
    EXPECT_TRUE(column.showsDigest());

    adult = false;
    column.aiConditionsChanged();
    EXPECT_FALSE(column.showsDigest());
    adult = true;
    aiOn = false;
    EXPECT_FALSE(column.showsDigest());
    aiOn = true;

    // The last open reminder done: the panel goes, and says so.
    changed.clear();
    bridge->setReminderCompleted("r1", true);
    settle();
    EXPECT_TRUE(bridge->openReminders().isEmpty());
    EXPECT_GE(changed.count(), 1);
    EXPECT_FALSE(column.showsDigest());
}
