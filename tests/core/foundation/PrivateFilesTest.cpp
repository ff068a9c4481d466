#include "TestEnvironment.h"
#include "TestFiles.h"

#include "foundation/DataFolder.h"
#include "foundation/Preferences.h"
#include "platform/AtomicFile.h"
#include "session/SessionFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The permission bits of `path` itself (a link's own, never its target's); -1 when missing.
int modeOf(const QString &path)
{
    struct stat st
    {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

bool setMode(const QString &path, int mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

// The usual desktop umask, which lets every account read what a program makes.
struct ReadableUmask
{
    mode_t before = ::umask(022);
    ~ReadableUmask() { ::umask(before); }
};

} // namespace

class PrivateFilesTest : public SarvelTest
{
protected:
    QString dataHome() const { return QDir(root()).filePath(QStringLiteral("data")); }
    QString configHome() const { return QDir(root()).filePath(QStringLiteral("config")); }
    QString prefsFolder() const { return QFileInfo(prefs()->path()).absolutePath(); }
};

// From the first write on, the data folder and every folder made in it are 0700 and the files
// 0600; the preferences file too, in a folder made 0700. The locations above (shared by every
// program) keep their mode, and a file shared with other programs keeps the usual one.
TEST_F(PrivateFilesTest, TheAppsFilesAreCreatedPrivate)
{
    const ReadableUmask umask;
    ASSERT_TRUE(setMode(dataHome(), 0755));
    ASSERT_TRUE(setMode(configHome(), 0755));
    ASSERT_FALSE(QFileInfo::exists(DataFolder::path()));
    ASSERT_FALSE(QFileInfo::exists(prefsFolder()));

    SessionFiles files;
    files.setUserID(QStringLiteral("u-1"));
    ASSERT_TRUE(files.save(QJsonArray{QStringLiteral("a note")}, QStringLiteral("notes")));
    ASSERT_TRUE(AtomicFile::writePrivate(DataFolder::file(QStringLiteral("Shortcuts/deeper/file.json")), "{}"));
    prefs()->setValue(QStringLiteral("habits.enabled"), true);
    prefs()->flush();
    ASSERT_TRUE(AtomicFile::write(QDir(dataHome()).filePath(QStringLiteral("calendars/personal/item.ics")), "BEGIN:VCALENDAR\n"));

    struct Case
    {
        QString path;
        int mode;
    };
    const QList<Case> cases{
        {DataFolder::path(), 0700},
        {files.url(QStringLiteral("notes")), 0600},
        {DataFolder::file(QStringLiteral("Shortcuts")), 0700},
        {DataFolder::file(QStringLiteral("Shortcuts/deeper")), 0700},
        {DataFolder::file(QStringLiteral("Shortcuts/deeper/file.json")), 0600},
        {prefsFolder(), 0700},
        {prefs()->path(), 0600},
        {dataHome(), 0755},
        {configHome(), 0755},
        {QDir(dataHome()).filePath(QStringLiteral("calendars/personal/item.ics")), 0644},
    };
    for (const Case &c : cases)
        EXPECT_EQ(modeOf(c.path), c.mode) << c.path.toStdString();

    // A file others could read, written again, is theirs no more.
    ASSERT_TRUE(setMode(prefs()->path(), 0644));
    prefs()->setValue(QStringLiteral("habits.enabled"), false);
    prefs()->flush();
    EXPECT_EQ(modeOf(prefs()->path()), 0600);
}

// What an older build left readable is tightened by the start-up step: every folder 0700, every
// file without group or other bits (a program keeps its owner's exec bit). Links are neither
// changed nor followed, a file with a second hard link (perhaps outside) keeps its mode, and
// nothing above the app's folders changes.
TEST_F(PrivateFilesTest, AnOlderInstallsFoldersAreTightenedAtStart)
{
    const ReadableUmask umask;
    ASSERT_TRUE(setMode(dataHome(), 0755));
    const QString data = DataFolder::path();
    const QString outside = QDir(root()).filePath(QStringLiteral("outside"));
    ASSERT_TRUE(writeFile(QDir(data).filePath(QStringLiteral("stats-u.json")), "{}"));
    ASSERT_TRUE(writeFile(QDir(data).filePath(QStringLiteral("browser-host/sarvel-browser-host")), "#!/bin/sh\n"));
    ASSERT_TRUE(writeFile(QDir(data).filePath(QStringLiteral("Shortcuts/deeper/a.shortcut")), "x"));
    ASSERT_TRUE(writeFile(prefs()->path(), "{}"));
    ASSERT_TRUE(writeFile(QDir(outside).filePath(QStringLiteral("shared.txt")), "shared"));
    ASSERT_TRUE(QFile::link(QDir(outside).filePath(QStringLiteral("shared.txt")), QDir(data).filePath(QStringLiteral("link-to-file"))));
    ASSERT_TRUE(QFile::link(outside, QDir(data).filePath(QStringLiteral("link-to-folder"))));
    // A hard link: the same file as one outside, which must keep its mode.
    ASSERT_TRUE(writeFile(QDir(outside).filePath(QStringLiteral("report.txt")), "my report"));
    ASSERT_EQ(::link(QFile::encodeName(QDir(outside).filePath(QStringLiteral("report.txt"))).constData(),
                     QFile::encodeName(QDir(data).filePath(QStringLiteral("hard-link.txt"))).constData()),
              0);
    for (const auto &[path, mode] : QList<QPair<QString, int>>{
             {data, 0755},
             {QDir(data).filePath(QStringLiteral("stats-u.json")), 0644},
             {QDir(data).filePath(QStringLiteral("browser-host")), 0775},
             {QDir(data).filePath(QStringLiteral("browser-host/sarvel-browser-host")), 0755},
             {QDir(data).filePath(QStringLiteral("Shortcuts/deeper")), 0755},
             {QDir(data).filePath(QStringLiteral("Shortcuts/deeper/a.shortcut")), 0664},
             {prefsFolder(), 0755},
             {prefs()->path(), 0644},
             {outside, 0755},
             {QDir(outside).filePath(QStringLiteral("shared.txt")), 0644},
             {QDir(outside).filePath(QStringLiteral("report.txt")), 0644},
         })
        ASSERT_TRUE(setMode(path, mode)) << path.toStdString();

    DataFolder::makePrivate({prefsFolder()});

    const QList<QPair<QString, int>> expected{
        {data, 0700},
        {QDir(data).filePath(QStringLiteral("stats-u.json")), 0600},
        {QDir(data).filePath(QStringLiteral("browser-host")), 0700},
        {QDir(data).filePath(QStringLiteral("browser-host/sarvel-browser-host")), 0700},
        {QDir(data).filePath(QStringLiteral("Shortcuts")), 0700},
        {QDir(data).filePath(QStringLiteral("Shortcuts/deeper")), 0700},
        {QDir(data).filePath(QStringLiteral("Shortcuts/deeper/a.shortcut")), 0600},
        {prefsFolder(), 0700},
        {prefs()->path(), 0600},
        {dataHome(), 0755},
        {outside, 0755},
        {QDir(outside).filePath(QStringLiteral("shared.txt")), 0644},
        {QDir(outside).filePath(QStringLiteral("report.txt")), 0644},
        {QDir(data).filePath(QStringLiteral("hard-link.txt")), 0644},
    };
    for (const auto &[path, mode] : expected)
        EXPECT_EQ(modeOf(path), mode) << path.toStdString();
    EXPECT_TRUE(QFileInfo(QDir(data).filePath(QStringLiteral("link-to-file"))).isSymLink());

    // A first start makes the folder, private.
    ASSERT_TRUE(QDir(data).removeRecursively());
    DataFolder::makePrivate();
    EXPECT_EQ(modeOf(data), 0700);
}
