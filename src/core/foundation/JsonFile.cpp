/*
 * Reads whole files for the stores and manages the files left beside them: numbered copies of
 * damaged files and temporaries of interrupted writes. The copies' names come from one helper, so
 * setting aside, listing and removing agree on them. Nothing here parses JSON; a caller that
 * cannot decode the bytes asks for the file to be set aside.
 */
#include "JsonFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace JsonFile {

ReadResult read(const QString &path)
{
    ReadResult r;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        r.status = ReadStatus::Missing;
        return r;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.status = ReadStatus::Unreadable;
        return r;
    }
    r.bytes = f.readAll();
    // An empty file is also Ok, with no bytes.
    r.status = ReadStatus::Ok;
    return r;
}

namespace {
// A bound on the numbered copies: past it the last one is replaced.
constexpr int kMaxUnreadableCopies = 100;

QString unreadableName(const QString &path, int n)
{
    const QString first = path + QStringLiteral(".unreadable");
    // The first copy has no number: ".unreadable", then ".unreadable.2".
    return n <= 1 ? first : first + QLatin1Char('.') + QString::number(n);
}
} // namespace

QString setAsideUnreadable(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    QString aside;
    for (int n = 1; n <= kMaxUnreadableCopies; ++n) {
        aside = unreadableName(path, n);
        if (!QFileInfo::exists(aside))
            break;
    }
    // True only when all the names are taken; the last one is freed because QFile::rename does not
    // overwrite.
    if (QFileInfo::exists(aside))
        QFile::remove(aside);
    if (!QFile::rename(path, aside))
        return {};
    return aside;
}

QStringList unreadableCopies(const QString &path)
{
    QStringList out;
    if (path.isEmpty())
        return out;
    // Checks every number rather than stopping at the first gap, since a copy may have been
    // deleted by hand.
    for (int n = 1; n <= kMaxUnreadableCopies; ++n) {
        const QString aside = unreadableName(path, n);
        if (QFileInfo::exists(aside))
            out.append(aside);
    }
    return out;
}

void removeWithUnreadableCopies(const QString &path)
{
    if (path.isEmpty())
        return;
    QFile::remove(path);
    for (const QString &aside : unreadableCopies(path))
        QFile::remove(aside);
}

int removeStaleTemporaries(const QString &folder, int minimumAgeSeconds)
{
    if (folder.isEmpty())
        return 0;
    // QSaveFile's temporary name: the target's name, a dot and six letters or digits.
    static const QRegularExpression pattern(QStringLiteral("^.+\\.json\\.[A-Za-z0-9]{6}$"));
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addSecs(-minimumAgeSeconds);
    int removed = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &info : entries) {
        // Skips names that do not fit the pattern and files changed after the cutoff, which a
        // running write may still own.
        if (!pattern.match(info.fileName()).hasMatch() || info.lastModified().toUTC() > cutoff)
            continue;
        if (QFile::remove(info.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

} // namespace JsonFile
