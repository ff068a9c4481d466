#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

namespace {

constexpr mode_t kOthers = S_IRWXG | S_IRWXO;

// Walks the folder open as `fd` (closed here), tightening what it holds.
int tightenAt(int fd)
{
    int changed = 0;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return 0;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st
        {};
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode))
            continue;
        if (S_ISDIR(st.st_mode)) {
            // Opened without following a link that took the folder's place since.
            const int child = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0)
                continue;
            if ((st.st_mode & 07777) != S_IRWXU && ::fchmod(child, S_IRWXU) == 0)
                ++changed;
            changed += tightenAt(child);
        } else if (S_ISREG(st.st_mode) && st.st_nlink == 1 && (st.st_mode & kOthers) != 0) {
            // A file with another name elsewhere (a hard link) may belong outside the folder:
            // it is left as it is.
            if (::fchmodat(fd, name, st.st_mode & S_IRWXU, 0) == 0)
                ++changed;
        }
    }
    ::closedir(dir);
    return changed;
}

} // namespace

bool makeFolder(const QString &folder)
{
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).absolutePath();
    if (parent != clean && !makeFolder(parent))
        return false;
    if (::mkdir(QFile::encodeName(clean).constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    return QFileInfo(clean).isDir();
}

int tighten(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    int changed = 0;
    struct stat st
    {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 07777) != S_IRWXU && ::fchmod(fd, S_IRWXU) == 0)
        ++changed;
    return changed + tightenAt(fd);
}

} // namespace PrivateFiles
