#include "LinuxWebAuthSession.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(LinuxWebAuthSessionTest, DesktopEntryHandsSarvelAddressesToThisExecutable)
{
    const QString plain = LinuxWebAuthSession::desktopEntry(QStringLiteral("/opt/sarvel/bin/sarvel"));
    EXPECT_TRUE(plain.contains("Exec=/opt/sarvel/bin/sarvel %u\n")) << plain.toStdString();
    EXPECT_TRUE(plain.contains("MimeType=x-scheme-handler/sarvel;\n"));
    EXPECT_TRUE(plain.startsWith("[Desktop Entry]\n"));

    // Reserved characters are quoted, then backslashes escaped once more, and % doubled.
    const QString odd = LinuxWebAuthSession::desktopEntry(QStringLiteral("/home/a b/$x\"y`z\\w/100%/sarvel"));
    EXPECT_TRUE(odd.contains(R"(Exec="/home/a b/\\$x\\"y\\`z\\\\w/100%%/sarvel" %u)")) << odd.toStdString();
}

TEST(LinuxWebAuthSessionTest, WritesTheEntryOnce)
{
    QTemporaryDir dir;
    LinuxWebAuthSession session(QStringLiteral("/usr/bin/sarvel"), dir.filePath("applications"));
    ASSERT_TRUE(session.writeDesktopEntry());
    QFile f(session.desktopEntryPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), LinuxWebAuthSession::desktopEntry("/usr/bin/sarvel"));
    EXPECT_TRUE(session.writeDesktopEntry());
    EXPECT_TRUE(session.isAvailable());
}
