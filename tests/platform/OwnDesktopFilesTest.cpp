#include "ApplicationEntry.h"
#include "LinuxLoginItem.h"
#include "RegularFile.h"
#include "TestFiles.h"
#include "session/LaunchOrigin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// What stands where the program keeps a file of its own, made by the student's tools or by
// accident: `outside` is a file beyond the folder a link may point to.
struct InThePlace
{
    const char *what;
    const char *said; // how the refusal names it
    std::function<void(const QString &place, const QString &outside)> make;
};

const QList<InThePlace> kInThePlace = {
    {"a dangling link", "a link",
     [](const QString &place, const QString &outside) {
         ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(place).constData()), 0);
     }},
    {"a link to a file outside", "a link",
     [](const QString &place, const QString &outside) {
         writeFile(outside, "theirs");
         ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(place).constData()), 0);
     }},
    {"a pipe", "a pipe",
     [](const QString &place, const QString &) { ASSERT_EQ(::mkfifo(QFile::encodeName(place).constData(), 0600), 0); }},
    {"a folder", "a folder", [](const QString &place, const QString &) { ASSERT_TRUE(QDir().mkpath(place)); }},
};

// The kind of what is at `path`, the link itself not followed: 'l', 'p', 'd', 'f' or '-'.
char kindOf(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return '-';
    return S_ISLNK(st.st_mode) ? 'l' : S_ISFIFO(st.st_mode) ? 'p' : S_ISDIR(st.st_mode) ? 'd' : S_ISREG(st.st_mode) ? 'f' : '?';
}

// Runs `work` on a thread of its own and waits up to 5 s for it. When it is still waiting then
// (on a pipe's open), the pipe at `place` is opened for writing, which lets it go.
::testing::AssertionResult endsAtOnce(const std::function<void()> &work, const QString &place)
{
    std::packaged_task<void()> task(work);
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    const bool ended = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!ended) {
        const int fd = ::open(QFile::encodeName(place).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    thread.join();
    return ended ? ::testing::AssertionSuccess()
                 : ::testing::AssertionFailure() << "it waited on what is at " << place.toStdString();
}

} // namespace

// The files the program keeps in the desktop's folders (its desktop entry, written at every
// start; the icon the entry names; the login item) are only ever regular files of its own.
// Whatever else stands in their place stays as it is: a link is not followed (nothing is written
// outside the folder), a pipe is not opened (nothing waits on it), a folder is not replaced, and
// the refusal names what is there.
TEST(OwnDesktopFiles, OnlyARegularFileOfItsOwnIsWrittenOrRead)
{
    const QString exe = QCoreApplication::applicationFilePath();
    struct Writer
    {
        const char *name;
        std::function<QString(const QString &root)> place;
        std::function<bool(const QString &root, QString *error)> write;
    };
    const QList<Writer> writers = {
        {"the desktop entry at a start", [](const QString &root) { return ApplicationEntry::path(root + "/applications"); },
         [&](const QString &root, QString *error) {
             return ApplicationEntry::writeAtStart(exe, {}, {root + "/applications"}, error);
         }},
        {"the icon", [](const QString &root) { return ApplicationEntry::iconPath(root + "/icons"); },
         [](const QString &root, QString *error) {
             return ApplicationEntry::writeIcon(ApplicationEntry::iconPath(root + "/icons"), "<svg/>", nullptr, error);
         }},
        {"the login item",
         [&](const QString &root) { return LinuxLoginItem(exe, LaunchOrigin::loginItemVariable(), root).entryPath(); },
         [&](const QString &root, QString *error) {
             LinuxLoginItem item(exe, LaunchOrigin::loginItemVariable(), root);
             // Nothing there is an entry, and asking does not wait either.
             EXPECT_EQ(item.status(), LoginItem::Status::NotRegistered);
             return item.registerItem(error);
         }},
    };
    for (const Writer &w : writers) {
        for (const InThePlace &c : kInThePlace) {
            SCOPED_TRACE(std::string(w.name) + ", " + c.what);
            QTemporaryDir dir;
            const QString root = dir.filePath("desktop"), outside = dir.filePath("outside/theirs.desktop");
            const QString place = w.place(root);
            QDir().mkpath(QFileInfo(place).path());
            QDir().mkpath(QFileInfo(outside).path());
            c.make(place, outside);
            const char kindBefore = kindOf(place);

            bool written = true;
            QString error;
            ASSERT_TRUE(endsAtOnce([&] { written = w.write(root, &error); }, place));
            EXPECT_FALSE(written);
            EXPECT_TRUE(error.contains(place)) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("is %1").arg(c.said))) << error.toStdString();
            EXPECT_EQ(kindOf(place), kindBefore);
            EXPECT_EQ(QDir(QFileInfo(outside).path()).entryList(QDir::Files | QDir::Hidden),
                      QFileInfo::exists(outside) ? QStringList{"theirs.desktop"} : QStringList{});
            if (QFileInfo::exists(outside)) {
                EXPECT_EQ(readFile(outside), "theirs");
            }
            // Nothing of a write left behind beside it.
            EXPECT_EQ(QDir(QFileInfo(place).path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                      kindBefore == 'd' ? QStringList{} : QStringList{QFileInfo(place).fileName()});
        }
    }
}

// Read where nothing else stands, and replaced whole: the file is new, any link to it gone.
TEST(OwnDesktopFiles, ARegularFileIsReadAndReplacedWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("apps/sarvel.desktop");
    EXPECT_EQ(RegularFile::kindAt(path), RegularFile::Kind::Missing);
    EXPECT_EQ(RegularFile::read(path, 100), std::nullopt);
    QString error;
    ASSERT_TRUE(RegularFile::write(path, "first", &error)) << error.toStdString();
    EXPECT_EQ(RegularFile::kindAt(path), RegularFile::Kind::Regular);
    EXPECT_EQ(RegularFile::read(path, 100), QByteArray("first"));
    EXPECT_EQ(RegularFile::read(path, 3), QByteArray("fir"));
    ASSERT_TRUE(RegularFile::write(path, "second"));
    EXPECT_EQ(RegularFile::read(path, 100), QByteArray("second"));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::ReadOther);
    ASSERT_TRUE(RegularFile::remove(path));
    EXPECT_EQ(RegularFile::kindAt(path), RegularFile::Kind::Missing);
    EXPECT_TRUE(RegularFile::remove(path));
}
