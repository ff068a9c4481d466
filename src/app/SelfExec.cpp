/*
 * Replaces the running process with a fresh start of its own executable, keeping the arguments and
 * adding environment values. The identity recorded by rememberExecutable() is what
 * executableUnchanged() later compares with the file on disk; without that record it answers
 * false. restart() does not make this check itself. It returns only on failure, with the reason as
 * text.
 */
#include "SelfExec.h"

#include "QuitSignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
struct Identity
{
    dev_t dev = 0;
    ino_t ino = 0;
    // False when stat failed, so two failed lookups, both 0 and 0, never pass for the same file.
    bool known = false;
};
Identity g_started;

Identity identityOf(const char *path)
{
    struct stat st
    {};
    if (::stat(path, &st) != 0)
        return {};
    return {st.st_dev, st.st_ino, true};
}

// Every descriptor above the standard three closes at the exec.
void closeOnExec()
{
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return;
    const int own = ::dirfd(dir);
    while (dirent *entry = ::readdir(dir)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", which are not numbers, and the descriptor of this listing, which
        // closedir() closes.
        if (end == entry->d_name || *end != '\0' || fd <= 2 || fd == own)
            continue;
        const int flags = ::fcntl(int(fd), F_GETFD);
        if (flags >= 0)
            ::fcntl(int(fd), F_SETFD, flags | FD_CLOEXEC);
    }
    ::closedir(dir);
}
} // namespace

namespace SelfExec {

QString executablePath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

void rememberExecutable()
{
    // Stat follows the link to the running image itself, even if its path already names another
    // file.
    g_started = identityOf("/proc/self/exe");
}

bool executableUnchanged()
{
    // The link names the file this image was mapped from; a replaced file reads "(deleted)"
    // there, and a new file at the path has another inode.
    const QString target = executablePath();
    if (target.isEmpty() || target.endsWith(QLatin1String(" (deleted)")))
        return false;
    const Identity now = identityOf(QFile::encodeName(target).constData());
    return g_started.known && now.known && now.dev == g_started.dev && now.ino == g_started.ino;
}

QString restart(const QList<QPair<QByteArray, QByteArray>> &environment, const std::function<void()> &whileHeld)
{
    const QByteArray path = QFile::encodeName(executablePath());
    if (path.isEmpty())
        return QStringLiteral("the executable's path is unknown");
    // Set in this process, since execv() passes on the current environment.
    for (const auto &[name, value] : environment)
        qputenv(name.constData(), value);

    const QStringList args = QCoreApplication::arguments();
    // Owns the bytes that argv points into, so it is filled before any pointer is taken and left
    // unchanged until the exec.
    std::vector<QByteArray> held;
    held.reserve(size_t(args.size()));
    for (const QString &a : args)
        held.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &a : held)
        argv.push_back(a.data());
    if (argv.empty())
        argv.push_back(const_cast<char *>(path.constData()));
    argv.push_back(nullptr);

    // A quit signal that comes during the exec waits, blocked, for the new image's handler.
    if (!QuitSignals::holdForExec())
        return QStringLiteral("a quit was asked for");
    if (whileHeld)
        whileHeld();
    // Comes after whileHeld, so descriptors opened there are marked too. They are only marked, so
    // a failed exec leaves them open.
    closeOnExec();
    ::execv(path.constData(), argv.data());
    // Saved first, as releasing the signals may overwrite errno.
    const int error = errno;
    QuitSignals::releaseAfterFailedExec();
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace SelfExec
