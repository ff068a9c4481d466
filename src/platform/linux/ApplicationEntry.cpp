#include "ApplicationEntry.h"

#include "DesktopEntryExec.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kFileName = QStringLiteral("sarvel.desktop");

// The Exec line of the entry at `path`; empty when there is none. An entry is a few hundred
// bytes: only its start is read.
QString execLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = f.read(64 * 1024).split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5)).trimmed();
    }
    return {};
}

} // namespace

QString ApplicationEntry::text(const QString &executable, const QStringList &extraSchemes)
{
    QString mimeTypes = QStringLiteral("x-scheme-handler/sarvel;");
    for (const QString &scheme : extraSchemes)
        mimeTypes += QStringLiteral("x-scheme-handler/") + scheme + QLatin1Char(';');
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Sarvel\n"
                          "Exec=%1 %u\n"
                          "Icon=sarvel\n"
                          "Terminal=false\n"
                          "Categories=Education;\n"
                          "MimeType=%2\n")
        .arg(execArgument(executable), mimeTypes);
}

QString ApplicationEntry::path(const QString &applicationsFolder)
{
    const QString folder = !applicationsFolder.isEmpty()
        ? applicationsFolder
        : QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("applications"));
    return QDir(folder).filePath(kFileName);
}

bool ApplicationEntry::write(const QString &path, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.read(bytes.size() + 1) == bytes)
        return true;
    existing.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return AtomicFile::finish(file, bytes);
}

bool ApplicationEntry::writeAtStart(const QString &executable, const QStringList &extraSchemes, const QStringList &folders)
{
    if (folders.isEmpty())
        return false;
    const QString own = path(folders.first());
    const QString wanted = text(executable, extraSchemes);
    if (QFileInfo::exists(own)) {
        // Ours (an earlier start's or sign-in's, for this very program) is kept up to date;
        // anything else there is the student's to keep.
        const QString exec = execLine(own);
        if (exec != execArgument(executable) + QStringLiteral(" %u"))
            return true;
        return write(own, wanted);
    }
    for (qsizetype i = 1; i < folders.size(); ++i) {
        if (QFileInfo::exists(QDir(folders.at(i)).filePath(kFileName)))
            return true;
    }
    return write(own, wanted);
}
