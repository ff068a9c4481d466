#include "TestEnvironment.h"

#include "shield/FocusModeManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

class ShortcutsHelper : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        helper = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../src/app/sarvel-shortcuts");
        if (!QFileInfo(helper).isExecutable())
            GTEST_SKIP() << "helper not built";
        QDir(root()).mkpath("bin");
        // A stand-in for gsettings that records what it was asked to set.
        write("bin/gsettings", "#!/bin/sh\n"
                               "case \"$1\" in\n"
                               "writable) echo \"$(cat '" + root().toUtf8() + "/writable' 2>/dev/null || echo true)\";;\n"
                               "set) echo \"$*\" >> '" + root().toUtf8() + "/gsettings-calls';;\n"
                               "esac\n");
        QFile::setPermissions(QDir(root()).filePath("bin/gsettings"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void write(const QString &rel, const QByteArray &bytes)
    {
        QFile f(QDir(root()).filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QPair<int, QString> tool(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", QDir(root()).filePath("data"));
        env.insert("HOME", root());
        env.insert("PATH", QDir(root()).filePath("bin") + ":/usr/bin:/bin");
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(helper, args);
        EXPECT_TRUE(p.waitForFinished(10000));
        return {p.exitCode(), QString::fromUtf8(p.readAll()).trimmed()};
    }
    QString gsettingsCalls()
    {
        QFile f(QDir(root()).filePath("gsettings-calls"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QString helper;
};

} // namespace

TEST_F(ShortcutsHelper, SignImportListAndRunSwitchBanners)
{
    const QString in = QDir(root()).filePath("Sarvel Focus On unsigned.shortcut");
    const QString out = QDir(root()).filePath("Sarvel Focus On.shortcut");
    write("Sarvel Focus On unsigned.shortcut", FocusModeManager::shortcutData(true));
    write("Sarvel Focus Off.shortcut", FocusModeManager::shortcutData(false));

    EXPECT_EQ(tool({"list"}), qMakePair(0, QString()));
    EXPECT_EQ(tool({"sign", "--mode", "anyone", "--input", in, "--output", out}).first, 0);
    EXPECT_TRUE(QFileInfo::exists(out));
    EXPECT_EQ(tool({"import", out}).first, 0);
    EXPECT_EQ(tool({"import", QDir(root()).filePath("Sarvel Focus Off.shortcut")}).first, 0);
    EXPECT_EQ(tool({"list"}), qMakePair(0, QString("Sarvel Focus Off\nSarvel Focus On")));

    EXPECT_EQ(tool({"run", "Sarvel Focus On"}).first, 0);
    EXPECT_EQ(tool({"run", "Sarvel Focus Off"}).first, 0);
    EXPECT_EQ(gsettingsCalls(), QStringLiteral("set org.gnome.desktop.notifications show-banners false\n"
                                               "set org.gnome.desktop.notifications show-banners true\n"));
}

TEST_F(ShortcutsHelper, Refusals)
{
    write("junk.shortcut", "not a property list");
    const QString junk = QDir(root()).filePath("junk.shortcut");
    EXPECT_EQ(tool({"sign", "--mode", "anyone", "--input", junk, "--output", QDir(root()).filePath("out")}).first, 1);
    EXPECT_FALSE(QFileInfo::exists(QDir(root()).filePath("out")));
    EXPECT_EQ(tool({"import", junk}).first, 1);
    const auto missing = tool({"run", "Sarvel Focus On"});
    EXPECT_EQ(missing.first, 1);
    EXPECT_EQ(missing.second, QStringLiteral("No shortcut named \"Sarvel Focus On\"."));
    EXPECT_EQ(tool({"bogus"}).first, 64);

    // Without the banners setting or a notification server, a run fails and says why.
    write("writable", "false\n");
    write("Sarvel Focus On.shortcut", FocusModeManager::shortcutData(true));
    EXPECT_EQ(tool({"import", QDir(root()).filePath("Sarvel Focus On.shortcut")}).first, 0);
    const auto none = tool({"run", "Sarvel Focus On"});
    EXPECT_EQ(none.first, 1);
    EXPECT_EQ(none.second, QStringLiteral("This desktop has no Do Not Disturb switch Sarvel can use."));
}
