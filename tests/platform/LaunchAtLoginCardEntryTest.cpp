// The open-at-login card over the real autostart entry in a temporary config folder.
#include "LinuxLoginItem.h"
#include "screentime/LaunchAtLogin.h"
#include "session/LaunchOrigin.h"
#include "settings/LaunchAtLoginCardModel.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(LaunchAtLoginCard, WritesAndRemovesTheAutostartEntryInTheUsersConfigFolder)
{
    QTemporaryDir config, bin;
    ASSERT_TRUE(config.isValid() && bin.isValid());
    const QString exe = bin.filePath(QStringLiteral("sarvel"));
    QFile program(exe);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    LinuxLoginItem item(exe, LaunchOrigin::loginItemVariable(), config.path());
    LaunchAtLogin login(&item);
    LaunchAtLoginCardModel card(&login);
    EXPECT_FALSE(card.isOn());
    card.setOn(true);
    EXPECT_TRUE(card.isOn());
    EXPECT_TRUE(QFile::exists(config.filePath(QStringLiteral("autostart/sarvel.desktop"))));

    // Switched off by hand in the entry: off on the next visit, and on again rewrites it.
    QFile entry(config.filePath(QStringLiteral("autostart/sarvel.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::Append));
    entry.write("Hidden=true\n");
    entry.close();
    card.appeared();
    EXPECT_FALSE(card.isOn());
    card.setOn(true);
    EXPECT_TRUE(card.isOn());

    card.setOn(false);
    EXPECT_FALSE(card.isOn());
    EXPECT_FALSE(QFile::exists(config.filePath(QStringLiteral("autostart/sarvel.desktop"))));
}
