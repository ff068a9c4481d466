#include "AtomicFile.h"

#include "PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <sys/statvfs.h>

namespace AtomicFile {

namespace {

// Whether the file system holding `folder` has no room for `bytes` more (one block of slack:
// a file takes whole blocks).
bool noRoomFor(const QString &folder, qint64 bytes)
{
    struct statvfs st
    {};
    if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0)
        return false;
    const qint64 free = qint64(st.f_bavail) * qint64(st.f_frsize ? st.f_frsize : st.f_bsize);
    return free < bytes + qint64(st.f_bsize);
}

// The failure of `file`, told as the disk being full when it is: a write cut short names no
// error of its own.
QString reasonOf(const QSaveFile &file, qint64 bytes)
{
    if (file.error() == QFileDevice::ResourceError || isDiskFull(file.errorString()) ||
        noRoomFor(QFileInfo(file.fileName()).absolutePath(), bytes))
        return diskFullReason();
    return file.errorString();
}

bool writeWhole(const QString &path, const QByteArray &bytes, bool owned, QString *error)
{
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("no data folder");
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (owned)
        PrivateFiles::makeFolder(folder);
    else
        QDir().mkpath(folder);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) ||
        (owned && !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))) {
        if (error)
            *error = reasonOf(f, bytes.size());
        f.cancelWriting();
        return false;
    }
    return finish(f, bytes, error);
}

} // namespace

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    return writeWhole(path, bytes, false, error);
}

bool writePrivate(const QString &path, const QByteArray &bytes, QString *error)
{
    return writeWhole(path, bytes, true, error);
}

bool finish(QSaveFile &file, const QByteArray &bytes, QString *error)
{
    if (!file.isOpen() || file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = file.isOpen() ? reasonOf(file, bytes.size()) : QStringLiteral("the file could not be opened");
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = reasonOf(file, bytes.size());
        return false;
    }
    return true;
}

QString diskFullReason()
{
    return qt_error_string(ENOSPC);
}

bool isDiskFull(const QString &reason)
{
    return !reason.isEmpty() && (reason == qt_error_string(ENOSPC) || reason == qt_error_string(EDQUOT));
}

} // namespace AtomicFile
