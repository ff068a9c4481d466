#include "SessionFixture.h"

// The Shield's own lists belong to the account: a relaunch finds them again, another account
// does not see them.
TEST_F(SessionTest, TheShieldListsComeBackWithTheAccount)
{
    AccountScope::setUserID(QStringLiteral("acct-1"));
    state->activateAccount(QStringLiteral("acct-1"));
    shield->setBlocked(true, QStringLiteral("org.example.Chat"), QStringLiteral("Chat"), false);
    shield->setBlocked(false, QStringLiteral("discord"), QStringLiteral("Discord"), true);

    // A relaunch: fresh services, the same account.
    state.reset();
    shield = std::make_unique<AppBlockingManager>();
    AppBlockingManager::setShared(shield.get());
    state = std::make_unique<MeboAppStateManager>(&clock);
    MeboAppStateManager::setShared(state.get());
    EXPECT_TRUE(shield->userBlockedApps().isEmpty());
    state->activateAccount(QStringLiteral("acct-1"));
    EXPECT_EQ(shield->userBlockedApps().value(QStringLiteral("org.example.Chat")), QStringLiteral("Chat"));
    EXPECT_TRUE(shield->userAllowedApps().contains(QStringLiteral("discord")));

    // Another account starts with its own (empty) lists and leaves the first one's alone.
    AccountScope::setUserID(QStringLiteral("acct-2"));
    state->activateAccount(QStringLiteral("acct-2"));
    EXPECT_TRUE(shield->userBlockedApps().isEmpty());
    EXPECT_TRUE(shield->userAllowedApps().isEmpty());
    AccountScope::setUserID(QStringLiteral("acct-1"));
    state->activateAccount(QStringLiteral("acct-1"));
    EXPECT_EQ(shield->userBlockedApps().size(), 1);
}
