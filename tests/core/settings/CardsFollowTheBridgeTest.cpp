// What the cards say of a browser follows its extension as it connects and goes, on the models
// already built: the bridge tells, and no card waits to be built again.

#include "FakeBrowserBridge.h"
#include "FakeEventStore.h"
#include "FakeNotifier.h"
#include "FakeWorkspace.h"
#include "StateServices.h"
#include "TestEnvironment.h"
#include "TestLane.h"

#include "foundation/Clock.h"
#include "settings/OtherMediaCardModel.h"
#include "settings/PermissionsCardModel.h"
#include "setup/SessionProtectionModel.h"
#include "shield/BlockedAppsModel.h"
#include "shield/SessionVideosModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Drives the real models with one shared fake bridge, so a single change there has to reach them
// all. The models are locals of the test body and go before TearDown resets state, which matters
// because one of them is given a raw pointer to it.
class CardsFollowTheBridge : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        // The installed list, the running apps and the bridge all use the id "chromium", so the
        // cards and the bridge speak of the same browser.
        workspace.installed = {{"chromium", "Chromium", "/usr/share/applications/chromium.desktop", {}}};
        workspace.apps = {FakeWorkspace::app(10, "chromium", "Chromium")};
        bridge.setUp("chromium");
        state = std::make_unique<MeboAppStateManager>(stateServices(&clock));
    }
    void TearDown() override
    {
        state.reset();
        SarvelTest::TearDown();
    }
    // The bridge's notice has been heard and what it started has come back.
    void heard(QSignalSpy &notices)
    {
        // QSignalSpy::wait counts only emissions that arrive during the wait, up to 30 seconds
        // here. The notice therefore has to come through the event loop; one sent inside
        // setConnected would be missed. A failed ASSERT leaves only this helper, and the test goes
        // on.
        ASSERT_TRUE(notices.wait(30000));
        ASSERT_TRUE(checks.settle());
    }
    QString permissionLabel(const PermissionsCardModel &card) const
    {
        for (int row = 3; row < card.rowCount(); ++row) {
            if (card.index(row).data(PermissionsCardModel::TitleRole).toString() == QLatin1String("Chromium"))
                return card.index(row).data(PermissionsCardModel::LabelRole).toString();
        }
        // A missing row gives text that matches neither wanted label, so the comparison fails and
        // shows why.
        return QStringLiteral("<no row>");
    }

    ManualClock clock;
    FakeWorkspace workspace;
    FakeBrowserBridge bridge;
    FakeEventStore events;
    FakeNotifier notifier;
    TestLane checks;
    TestLane scans;
    std::unique_ptr<MeboAppStateManager> state;
};

TEST_F(CardsFollowTheBridge, ABrowserThatConnectsOrGoesChangesEveryCardAtOnce)
{
    OtherMediaCardModel media(nullptr, &workspace, &bridge);
    PermissionsCardModel permissions({&workspace, &events, &notifier, &bridge}, checks);
    // The only refresh the test asks for. Later changes to the permission row have to come from
    // the bridge's notice.
    permissions.refresh();
    ASSERT_TRUE(checks.settle());
    BlockedAppsModel blocked(AppBlockingManager::shared(), &workspace, &bridge, scans);
    SessionVideosModel videos(AppBlockingManager::shared(), &bridge);
    state->setIsShieldActive(true);
    state->startSession("Essay", 25, QString(), false);
    SessionProtectionModel protection(state.get(), AppBlockingManager::shared(), FocusModeManager::shared(), &bridge);
    QSignalSpy notices(bridge.connectionNotices(), &BrowserConnectionNotices::changed);

    struct Texts
    {
        QString media, permission, blocked, videos, shield;
    };
    // Reads the same model objects on each call, so a new text means that a living model changed.
    const auto texts = [&] {
        return Texts{media.status(NowPlayingService::Player::Chromium), permissionLabel(permissions), blocked.browserNote(),
                     videos.explanation(), protection.shieldText()};
    };
    // Apart from the media line, the wanted texts come from the models' own static functions.
    // Rewording a card does not break the test; showing the wrong one of its two texts does.
    const Texts apart{"Chromium: the Sarvel extension is off", PermissionsCardModel::label(PermissionsCardModel::Status::denied),
                      BlockedAppsModel::browserNote(false), SessionVideosModel::explanation(false),
                      SessionProtectionModel::shieldTextFor(true, {}, false)};
    const Texts connected{"Chromium: ready", PermissionsCardModel::label(PermissionsCardModel::Status::allowed),
                          BlockedAppsModel::browserNote(true), SessionVideosModel::explanation(true),
                          SessionProtectionModel::shieldTextFor(true, {}, true)};
    // EXPECT rather than ASSERT, so one run reports every card that is behind.
    const auto expect = [&](const Texts &want) {
        const Texts now = texts();
        EXPECT_EQ(now.media, want.media);
        EXPECT_EQ(now.permission, want.permission);
        EXPECT_EQ(now.blocked, want.blocked);
        EXPECT_EQ(now.videos, want.videos);
        EXPECT_EQ(now.shield, want.shield);
    };
    expect(apart);

    // Each card tells its view that it changed.
    QSignalSpy mediaRows(&media, &QAbstractItemModel::dataChanged);
    QSignalSpy permissionRows(&permissions, &QAbstractItemModel::modelReset);
    QSignalSpy blockedNote(&blocked, &BlockedAppsModel::browserNoteChanged);
    QSignalSpy videosNote(&videos, &SessionVideosModel::explanationChanged);
    QSignalSpy protectionLines(&protection, &SessionProtectionModel::changed);

    bridge.setConnected("chromium", true);
    heard(notices);
    expect(connected);
    EXPECT_GE(mediaRows.count(), 1);
    EXPECT_GE(permissionRows.count(), 1);
    // The two notes must signal exactly once for one connection, while the row models and the
    // protection lines may signal more often.
    EXPECT_EQ(blockedNote.count(), 1);
    EXPECT_EQ(videosNote.count(), 1);
    EXPECT_GE(protectionLines.count(), 1);

    // Removed and the browser restarted: the extension goes, and the cards say so.
    bridge.setConnected("chromium", false);
    heard(notices);
    expect(apart);
}

} // namespace
