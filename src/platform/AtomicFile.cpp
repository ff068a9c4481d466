#include "AtomicFile.h"

#include "PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace AtomicFile {

namespace {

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
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    if (f.write(bytes) != bytes.size()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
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

} // namespace AtomicFile
