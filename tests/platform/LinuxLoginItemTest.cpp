#include "LinuxLoginItem.h"
#include "TestFiles.h"
#include "session/LaunchOrigin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kMark = LaunchOrigin::loginItemVariable();

} // namespace

TEST(LinuxLoginItem, EntryMarksTheLoginStartBeforeTheProgram)
{
    const QString plain = LinuxLoginItem::entryText(QStringLiteral("/opt/sarvel/bin/sarvel"), kMark);
    EXPECT_TRUE(plain.startsWith("[Desktop Entry]\n"));
    // A plain path stays bare: quotes are only for what the desktop-entry rules reserve.
    EXPECT_TRUE(plain.contains("\nExec=env SARVEL_LAUNCHED_AS_LOGIN_ITEM=1 /opt/sarvel/bin/sarvel\n")) << plain.toStdString();
    EXPECT_TRUE(plain.contains("\nType=Application\n"));

    // A path with spaces and the entry format's reserved characters stays one argument.
    const QString odd = LinuxLoginItem::entryText(QStringLiteral("/home/a b/$x\"y/100%/sarvel"), kMark);
    EXPECT_TRUE(odd.contains(R"(Exec=env SARVEL_LAUNCHED_AS_LOGIN_ITEM=1 "/home/a b/\\$x\\"y/100%%/sarvel")")) << odd.toStdString();
}

// Register, read back, switch off from outside, remove: over a temporary XDG config folder.
TEST(LinuxLoginItem, AutostartEntryLifecycle)
{
    QTemporaryDir config;
    const QString exe = QCoreApplication::applicationFilePath();
    LinuxLoginItem item(exe, kMark, config.path());
    EXPECT_EQ(item.entryPath(), config.filePath("autostart/sarvel.desktop"));
    EXPECT_EQ(item.status(), LoginItem::Status::NotRegistered);

    QString error;
    ASSERT_TRUE(item.registerItem(&error)) << error.toStdString();
    EXPECT_EQ(item.status(), LoginItem::Status::Enabled);
    QFile entry(item.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(entry.readAll()), LinuxLoginItem::entryText(exe, kMark));
    entry.close();

    // Registering again rewrites the same entry and stays enabled.
    ASSERT_TRUE(item.registerItem(&error));
    EXPECT_EQ(item.status(), LoginItem::Status::Enabled);

    // The desktop's settings can keep the entry but switch it off.
    for (const QByteArray &off : {QByteArray("Hidden=true"), QByteArray("X-GNOME-Autostart-enabled=false")}) {
        writeFile(item.entryPath(), "[Desktop Entry]\nType=Application\nExec=sarvel\n" + off + "\n");
        EXPECT_EQ(item.status(), LoginItem::Status::NotRegistered) << off.constData();
    }
    writeFile(item.entryPath(), "[Desktop Entry]\nType=Application\nHidden=false\nExec=sarvel\n");
    EXPECT_EQ(item.status(), LoginItem::Status::Enabled);

    ASSERT_TRUE(item.unregisterItem(&error));
    EXPECT_FALSE(QFile::exists(item.entryPath()));
    EXPECT_EQ(item.status(), LoginItem::Status::NotRegistered);
    // Removing what is not there is no failure.
    EXPECT_TRUE(item.unregisterItem(&error));
}

TEST(LinuxLoginItem, MissingProgramIsNotFoundAndCannotRegister)
{
    QTemporaryDir config;
    LinuxLoginItem item(config.filePath("no-such-program"), kMark, config.path());
    EXPECT_EQ(item.status(), LoginItem::Status::NotFound);
    QString error;
    EXPECT_FALSE(item.registerItem(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(item.entryPath()));
}

TEST(LinuxLoginItem, UnwritableConfigFolderFailsWithAReason)
{
    QTemporaryDir config;
    // A file where the autostart folder should be.
    writeFile(config.filePath("autostart"), "not a folder");
    LinuxLoginItem item(QCoreApplication::applicationFilePath(), kMark, config.path());
    QString error;
    EXPECT_FALSE(item.registerItem(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(item.status(), LoginItem::Status::NotRegistered);
}
