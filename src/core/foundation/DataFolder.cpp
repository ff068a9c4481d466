/*
 * Builds each path from the system's generic data location and passes a missing location on as an
 * empty path, which `ensure` reports as false.
 */
#include "DataFolder.h"

#include "platform/PrivateFiles.h"

#include <QDir>
#include <QStandardPaths>

namespace DataFolder {

QString path()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    return QDir(base).filePath(QStringLiteral("SarvelMeboApp"));
}

QString file(const QString &name)
{
    const QString folder = path();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(name);
}

bool ensure()
{
    const QString folder = path();
    return !folder.isEmpty() && PrivateFiles::makeFolder(folder);
}

void makePrivate(const QStringList &others)
{
    if (ensure())
        PrivateFiles::tighten(path());
    // The other folders are tightened even when the data folder cannot be had.
    for (const QString &folder : others)
        PrivateFiles::tighten(folder);
}

} // namespace DataFolder
