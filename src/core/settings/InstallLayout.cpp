#include "InstallLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace InstallLayout {

QString linkName()
{
    return QStringLiteral("Sarvel");
}

QString launcherPath(const QString &executable)
{
    const QFileInfo exe(executable);
    const QString folder = exe.absolutePath();
    const QFileInfo link(QDir(QFileInfo(folder).absolutePath()).filePath(linkName()));
    if (!link.isSymLink())
        return executable;
    const QString copy = QFileInfo(folder).canonicalFilePath();
    if (copy.isEmpty() || link.canonicalFilePath() != copy)
        return executable;
    return QDir(link.absoluteFilePath()).filePath(exe.fileName());
}

bool adoptPlainFolder(const QString &root, QString *error)
{
    const QByteArray folder = QFile::encodeName(QDir(root).filePath(linkName()));
    struct stat st
    {};
    if (::lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return true;
    // The link's text names itself until the trade, after which it names the folder beside it.
    const QString name = QStringLiteral(".Sarvel-copy.") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QByteArray copy = QFile::encodeName(QDir(root).filePath(name));
    if (::symlink(QFile::encodeName(name).constData(), copy.constData()) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (::renameat2(AT_FDCWD, folder.constData(), AT_FDCWD, copy.constData(), RENAME_EXCHANGE) != 0) {
        const int e = errno;
        ::unlink(copy.constData());
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(e));
        return false;
    }
    return true;
}

} // namespace InstallLayout
