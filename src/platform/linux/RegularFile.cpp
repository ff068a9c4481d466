/*
 * Reads, writes and removes files by path, acting only on regular ones. kindAt() looks with lstat,
 * so a link at the end of the path shows as a link, and write() and remove() refuse whatever it
 * calls Other. write() fills a temporary file and renames it into place, while read() checks the
 * descriptor it has opened rather than the path. No state is kept between calls.
 */
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

QString refusal(const QString &path)
{
    return QStringLiteral("%1 is %2, not a file of this program's; it was left as it is").arg(path, describe(path));
}

// Writes all of `bytes` to `fd`, through interruptions; the error number on failure, else 0.
int writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // write() may take only part of the bytes: if 4 of 10 are taken, the next call offers the
        // remaining 6.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno, so EIO stands for it; going on could loop without end.
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += n;
    }
    // Flushed before write() renames the file; otherwise a crash could leave the final name on
    // data that never reached the disk.
    return ::fsync(fd) == 0 ? 0 : errno;
}

} // namespace

Kind kindAt(const QString &path)
{
    struct stat st;
    // Other errors, such as a folder that may not be searched, count as Other, so callers refuse
    // when they cannot tell what is there.
    if (::lstat(encoded(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::Other;
    return S_ISREG(st.st_mode) ? Kind::Regular : Kind::Other;
}

QString describe(const QString &path)
{
    struct stat st;
    if (::lstat(encoded(path).constData(), &st) != 0)
        return errno == ENOENT ? QStringLiteral("missing") : qt_error_string(errno);
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("a link");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("a pipe");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("a socket");
    if (S_ISREG(st.st_mode))
        return QStringLiteral("a file");
    return QStringLiteral("a device");
}

std::optional<QByteArray> read(const QString &path, qint64 maxBytes)
{
    // O_NOFOLLOW makes the open fail on a link, and O_NONBLOCK keeps a pipe without a writer from
    // holding it up; fstat then turns the pipe away.
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    std::optional<QByteArray> out;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // The smaller of the limit and the file size, never below 0: a file of 5000 bytes with a
        // limit of 4096 gives 4096.
        QByteArray bytes(qsizetype(std::max<qint64>(0, std::min<qint64>(maxBytes, st.st_size))), Qt::Uninitialized);
        qsizetype done = 0;
        bool ok = true;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                ok = false;
            // 0 means the file ended sooner than fstat said; the buffer is then cut to what was
            // read. After an error nothing is returned, not even the part already read.
            if (n <= 0)
                break;
            done += n;
        }
        if (ok) {
            bytes.truncate(done);
            out = bytes;
        }
    }
    ::close(fd);
    return out;
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    if (kindAt(path) == Kind::Other)
        return fail(error, refusal(path));
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(error, QStringLiteral("could not make the folder %1").arg(folder));
    // A new name of its own in the same folder (O_EXCL: nothing that is there is opened).
    QByteArray temp = encoded(QDir(folder).filePath(QStringLiteral(".%1.XXXXXX").arg(QFileInfo(path).fileName())));
    // mkostemp fills in the X's in place, so `temp` holds the real name from here on.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(error, QStringLiteral("could not write in %1: %2").arg(folder, qt_error_string(errno)));
    // mkostemp creates the file readable by its owner only, and the rename would carry that mode
    // over.
    int failure = ::fchmod(fd, 0644) == 0 ? 0 : errno;
    if (failure == 0)
        failure = writeAll(fd, bytes);
    // close() can still report a failed write. An earlier error is kept, so the first cause is the
    // one named.
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    // Looked at again just before the rename, which replaces a file but never writes through a link.
    if (failure == 0 && kindAt(path) == Kind::Other) {
        ::unlink(temp.constData());
        return fail(error, refusal(path));
    }
    if (failure == 0 && ::rename(temp.constData(), encoded(path).constData()) != 0)
        failure = errno;
    if (failure != 0) {
        ::unlink(temp.constData());
        return fail(error, QStringLiteral("could not write %1: %2").arg(path, qt_error_string(failure)));
    }
    return true;
}

bool remove(const QString &path, QString *error)
{
    switch (kindAt(path)) {
    case Kind::Missing:
        return true;
    case Kind::Other:
        return fail(error, refusal(path));
    case Kind::Regular:
        break;
    }
    // A file that vanished after kindAt() looked counts as removed.
    if (::unlink(encoded(path).constData()) != 0 && errno != ENOENT)
        return fail(error, QStringLiteral("could not remove %1: %2").arg(path, qt_error_string(errno)));
    return true;
}

} // namespace RegularFile
