#include "SetupFixture.h"

#include "setup/SessionSetupModalModel.h"
#include "shield/BlockedAppsModel.h"
#include "shield/BrowserConnection.h"

#include <gtest/gtest.h>

namespace {

// A runner whose browsers take scripts, as a connected browser would.
class ConnectedRunner : public ScriptRunner
{
public:
    bool isAvailable() const override { return available; }
    int automationPermission(bool, bool isRunning) const override { return isRunning ? 0 : -600; }
    bool available = true;
};

TEST_F(SetupTest, ModalClosesThroughTheStateAndComesInSmall)
{
    SessionSetupModalModel modal(state.get());
    state->setIsSessionSetupPresented(true);
    modal.close();
    EXPECT_FALSE(state->isSessionSetupPresented());
    EXPECT_EQ(modal.title(), "Start a focus session");
    EXPECT_EQ(modal.cancelTitle(), "Cancel");
    EXPECT_DOUBLE_EQ(SessionSetupModalModel::hiddenScale(false), 0.97);
    EXPECT_DOUBLE_EQ(SessionSetupModalModel::hiddenScale(true), 1.0);
    // 640 wide wherever the window leaves room; never wider than the window less 24 a side.
    EXPECT_DOUBLE_EQ(SessionSetupModalModel::cardWidthIn(1140 - 240), 640);
    EXPECT_DOUBLE_EQ(SessionSetupModalModel::cardWidthIn(600), 552);
    EXPECT_DOUBLE_EQ(SessionSetupModalModel::cardWidthIn(10), 0);
    EXPECT_GT(modal.entrySpring(), 0);
    EXPECT_GT(modal.entryDamping(), 0);
}

// A text that promises closed tabs holds only while a browser here takes the tab sweep.
TEST(ShieldTextsTest, TabsArePromisedOnlyWithAConnectedBrowser)
{
    ConnectedRunner connected;
    EXPECT_TRUE(BrowserConnection::isConnected(&connected));
    connected.available = false;
    EXPECT_FALSE(BrowserConnection::isConnected(&connected));
    ScriptRunner refusing; // browsers take no scripts here
    EXPECT_FALSE(BrowserConnection::isConnected(&refusing));

    EXPECT_EQ(BlockedAppsModel::browserNote(true),
              "Browsers are never closed; Sarvel closes social media and YouTube tabs in them instead.");
    const QString here = BlockedAppsModel::browserNote(false);
    EXPECT_FALSE(here.contains("closes social media"));
    EXPECT_TRUE(here.contains("tabs stay open"));
}

} // namespace
