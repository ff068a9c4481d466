#include "SessionFixture.h"
#include "StandInServices.h"

#include <QSignalSpy>

// The Shield's own lists belong to the account: a relaunch finds them again, another account
// does not see them.
TEST_F(SessionTest, TheShieldListsComeBackWithTheAccount)
{
    // The window's activation switches the session state and the Shield, each in its own step.
    auto activate = [this](const QString &id) {
        standInAccount()->setUserID(id);
        state->activateAccount(id);
        shield->activateAccount();
    };
    activate(QStringLiteral("acct-1"));
    shield->setBlocked(true, QStringLiteral("org.example.Chat"), QStringLiteral("Chat"), false);
    shield->setBlocked(false, QStringLiteral("discord"), QStringLiteral("Discord"), true);

    // A relaunch: fresh services, the same account.
    state.reset();
    const auto relaunched = std::make_unique<AppBlockingManager>(Workspace::shared(), ScriptRunner::shared(), prefs(), standInAccount(),
                                                                 app.lanes.sweeps);
    shield = app.blocking = relaunched.get();
    state = std::make_unique<MeboAppStateManager>(services());
    EXPECT_TRUE(shield->userBlockedApps().isEmpty());
    activate(QStringLiteral("acct-1"));
    EXPECT_EQ(shield->userBlockedApps().value(QStringLiteral("org.example.Chat")), QStringLiteral("Chat"));
    EXPECT_TRUE(shield->userAllowedApps().contains(QStringLiteral("discord")));

    // Another account starts with its own (empty) lists and leaves the first one's alone.
    activate(QStringLiteral("acct-2"));
    EXPECT_TRUE(shield->userBlockedApps().isEmpty());
    EXPECT_TRUE(shield->userAllowedApps().isEmpty());
    activate(QStringLiteral("acct-1"));
    EXPECT_EQ(shield->userBlockedApps().size(), 1);
    // The state reads the relaunched Shield until it goes.
    state.reset();
}

// The session state loads its own files only: the Shield's lists are the activation's next
// step, so they are read once per activation, not twice.
TEST_F(SessionTest, ActivatingTheStateLeavesTheShieldListsAlone)
{
    standInAccount()->setUserID(QStringLiteral("acct-1"));
    shield->activateAccount();
    shield->setBlocked(true, QStringLiteral("org.example.Chat"), QStringLiteral("Chat"), false);
    QSignalSpy blocked(shield, &AppBlockingManager::userBlockedAppsChanged);
    standInAccount()->setUserID(QStringLiteral("acct-2"));
    state->activateAccount(QStringLiteral("acct-2"));
    EXPECT_EQ(blocked.count(), 0);
    EXPECT_EQ(shield->userBlockedApps().size(), 1);
}
