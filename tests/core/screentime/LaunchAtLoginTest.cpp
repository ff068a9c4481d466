/*
 * Checks the launch-at-login switch against a fake login item that counts calls and can be told to
 * fail. The switch shows the status the system item holds, not the one asked for: set() passes the
 * request on and then takes over the item's status, and refresh() only does the latter.
 * statusChanged is sent only when that status differs from before.
 */
#include "FakeLoginItem.h"
#include "screentime/LaunchAtLogin.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using Status = LaunchAtLogin::Status;

TEST(LaunchAtLogin, IsOnFollowsTheStatus)
{
    // RequiresApproval counts as on although it is not yet Enabled.
    const struct
    {
        LoginItem::Status status;
        bool on;
    } cases[] = {
        {LoginItem::Status::NotRegistered, false},
        {LoginItem::Status::Enabled, true},
        {LoginItem::Status::RequiresApproval, true},
        {LoginItem::Status::NotFound, false},
    };
    for (const auto &c : cases) {
        FakeLoginItem item;
        item.current = c.status;
        LaunchAtLogin login(&item);
        EXPECT_EQ(int(login.status()), int(c.status));
        EXPECT_EQ(login.isOn(), c.on) << int(c.status);
    }
}

TEST(LaunchAtLogin, SetAsksEveryTimeAndShowsWhatTheSystemHolds)
{
    FakeLoginItem item;
    LaunchAtLogin login(&item);
    QSignalSpy changed(&login, &LaunchAtLogin::statusChanged);

    login.set(true);
    EXPECT_EQ(item.registerCalls, 1);
    EXPECT_EQ(login.status(), Status::Enabled);
    EXPECT_EQ(changed.count(), 1);

    // Already on: asked again, nothing published when nothing changed.
    login.set(true);
    EXPECT_EQ(item.registerCalls, 2);
    EXPECT_EQ(changed.count(), 1);

    login.set(false);
    EXPECT_EQ(item.unregisterCalls, 1);
    EXPECT_FALSE(login.isOn());
}

TEST(LaunchAtLogin, RefusedRegistrationIsLoggedAndLeavesTheRealState)
{
    FakeLoginItem item;
    // With this text set, the fake refuses both registering and unregistering.
    item.failWith = QStringLiteral("permission denied");
    LaunchAtLogin login(&item);
    testing::internal::CaptureStderr();
    login.set(true);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("LaunchAtLogin: couldn't turn on: permission denied"), std::string::npos) << log;
    EXPECT_FALSE(login.isOn());

    // The switch is not told of this change. It still shows up after the failed set(false), so a
    // refusal must also end in reading the status again.
    item.current = LoginItem::Status::Enabled;
    testing::internal::CaptureStderr();
    login.set(false);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("couldn't turn off"), std::string::npos);
    EXPECT_TRUE(login.isOn());
}

TEST(LaunchAtLogin, RefreshShowsAChangeMadeOutside)
{
    FakeLoginItem item;
    LaunchAtLogin login(&item);
    // Changed after the switch was built, so only refresh() can bring it in.
    item.current = LoginItem::Status::RequiresApproval;
    QSignalSpy changed(&login, &LaunchAtLogin::statusChanged);
    login.refresh();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(login.isOn());
}
