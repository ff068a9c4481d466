#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>

// Whole-file reads for the stores' JSON files (AtomicFile writes them), and the copies set aside.
namespace JsonFile {

enum class ReadStatus { Ok, Missing, Unreadable };

struct ReadResult
{
    ReadStatus status = ReadStatus::Missing;
    QByteArray bytes;
};

ReadResult read(const QString &path);

// A file that no longer decodes is moved aside as "<name>.unreadable" before its store starts
// empty, so the next save never overwrites what the user had. A later damaged file of the same
// name goes to "<name>.unreadable.2", ".3" and so on: every copy is kept.
// Returns the new path, or empty when nothing was moved.
QString setAsideUnreadable(const QString &path);

// Every copy set aside for `path`, in the order they were made.
QStringList unreadableCopies(const QString &path);

// Removes the file and every copy set aside for it.
void removeWithUnreadableCopies(const QString &path);

// An atomic write that was killed half-way leaves its temporary file ("<name>.json.XXXXXX")
// behind. Removes those in `folder` that are older than `minimumAgeSeconds` (a live write
// of this process is younger). Returns how many were removed.
int removeStaleTemporaries(const QString &folder, int minimumAgeSeconds = 60);

} // namespace JsonFile
