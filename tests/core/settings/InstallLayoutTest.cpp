#include "TestFiles.h"

#include "settings/InstallLayout.h"

#include <QTemporaryDir>

#include <sys/stat.h>

namespace {
ino_t inodeOf(const QString &path)
{
    struct stat st
    {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}
} // namespace

// An install from before the link layout: the folder itself goes behind the link, not a copy of
// it, so the running program and everything in the folder stay where they are.
TEST(InstallLayoutTest, APlainFolderBecomesALinkToItselfInOneStep)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("opt"));
    ASSERT_TRUE(writeFile(root + QStringLiteral("/Sarvel/sarvel"), "program", true));
    const ino_t folder = inodeOf(root + QStringLiteral("/Sarvel"));

    ASSERT_TRUE(InstallLayout::adoptPlainFolder(root));
    const QFileInfo link(root + QStringLiteral("/Sarvel"));
    ASSERT_TRUE(link.isSymLink());
    const QString target = QFile::symLinkTarget(link.filePath());
    EXPECT_TRUE(QFileInfo(target).fileName().startsWith(QLatin1String(".Sarvel-copy.")));
    EXPECT_EQ(QFileInfo(target).absolutePath(), QFileInfo(root).absoluteFilePath());
    EXPECT_EQ(inodeOf(target), folder);
    EXPECT_EQ(readFile(root + QStringLiteral("/Sarvel/sarvel")), QByteArray("program"));
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), 2);

    // Already a link, or nothing there: nothing to do.
    ASSERT_TRUE(InstallLayout::adoptPlainFolder(root));
    EXPECT_EQ(QFile::symLinkTarget(link.filePath()), target);
    const QString empty = dir.filePath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    ASSERT_TRUE(InstallLayout::adoptPlainFolder(empty));
    EXPECT_TRUE(QDir(empty).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

// Desktop entries (the sign-in handler, the autostart entry) name the program through the link
// every update keeps, never the copy's own folder, which the next update removes.
TEST(InstallLayoutTest, LaunchersNameTheProgramThroughTheLink)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.filePath(QStringLiteral("opt"))).absoluteFilePath();
    ASSERT_TRUE(writeFile(root + QStringLiteral("/.Sarvel-copy.abcd1234/sarvel"), "new", true));
    ASSERT_TRUE(writeFile(root + QStringLiteral("/.Sarvel-copy.0ld0ld00/sarvel"), "old", true));
    ASSERT_TRUE(QFile::link(QStringLiteral(".Sarvel-copy.abcd1234"), root + QStringLiteral("/Sarvel")));
    const QString plain = dir.filePath(QStringLiteral("plain/Sarvel/sarvel"));
    ASSERT_TRUE(writeFile(plain, "plain", true));
    const QString build = dir.filePath(QStringLiteral("build/src/app/sarvel"));
    ASSERT_TRUE(writeFile(build, "build", true));

    const QList<QPair<QString, QString>> cases{
        {root + QStringLiteral("/.Sarvel-copy.abcd1234/sarvel"), root + QStringLiteral("/Sarvel/sarvel")},
        {root + QStringLiteral("/Sarvel/sarvel"), root + QStringLiteral("/Sarvel/sarvel")},
        // A copy the link does not lead to, a plain install and a build run keep their path.
        {root + QStringLiteral("/.Sarvel-copy.0ld0ld00/sarvel"), root + QStringLiteral("/.Sarvel-copy.0ld0ld00/sarvel")},
        {plain, plain},
        {build, build},
    };
    for (const auto &[executable, named] : cases)
        EXPECT_EQ(InstallLayout::launcherPath(executable), named) << executable.toStdString();
}
