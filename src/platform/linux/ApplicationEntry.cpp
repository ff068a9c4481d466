#include "ApplicationEntry.h"

#include "DesktopEntryExec.h"
#include "RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kFileName = QStringLiteral("sarvel.desktop");

// The Exec line of the entry at `path`; empty when there is none. An entry is a few hundred
// bytes: only its start is read.
QString execLine(const QString &path)
{
    const auto bytes = RegularFile::read(path, 64 * 1024);
    if (!bytes)
        return {};
    const QList<QByteArray> lines = bytes->split('\n');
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

namespace {

// Writes `bytes` at `path` unless the regular file there holds them already.
bool writeChanged(const QString &path, const QByteArray &bytes, bool *changed, QString *error)
{
    if (changed)
        *changed = false;
    if (RegularFile::read(path, bytes.size() + 1) == bytes)
        return true;
    if (!RegularFile::write(path, bytes, error))
        return false;
    if (changed)
        *changed = true;
    return true;
}

} // namespace

bool ApplicationEntry::write(const QString &path, const QString &text, QString *error)
{
    return writeChanged(path, text.toUtf8(), nullptr, error);
}

bool ApplicationEntry::writeAtStart(const QString &executable, const QStringList &extraSchemes, const QStringList &folders,
                                    QString *error)
{
    if (folders.isEmpty())
        return false;
    const QString own = path(folders.first());
    const QString wanted = text(executable, extraSchemes);
    switch (RegularFile::kindAt(own)) {
    case RegularFile::Kind::Regular: {
        // Ours (an earlier start's or sign-in's, for this very program) is kept up to date;
        // anything else there is the student's to keep.
        const QString exec = execLine(own);
        if (exec != execArgument(executable) + QStringLiteral(" %u"))
            return true;
        return write(own, wanted, error);
    }
    case RegularFile::Kind::Other:
        // A link (dangling or not), a folder or a pipe: not ours to follow, open or replace.
        return write(own, wanted, error);
    case RegularFile::Kind::Missing:
        break;
    }
    for (qsizetype i = 1; i < folders.size(); ++i) {
        if (QFileInfo::exists(QDir(folders.at(i)).filePath(kFileName)))
            return true;
    }
    return write(own, wanted, error);
}

QString ApplicationEntry::userIconsFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("icons"));
}

QString ApplicationEntry::iconPath(const QString &iconsFolder)
{
    return QDir(iconsFolder.isEmpty() ? userIconsFolder() : iconsFolder).filePath(QStringLiteral("hicolor/scalable/apps/sarvel.svg"));
}

bool ApplicationEntry::writeIcon(const QString &path, const QByteArray &svg, bool *changed, QString *error)
{
    return writeChanged(path, svg, changed, error);
}
