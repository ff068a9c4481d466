#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

// Whole-file reads and atomic writes for the stores' JSON files.
namespace JsonFile {

enum class ReadStatus { Ok, Missing, Unreadable };

struct ReadResult
{
    ReadStatus status = ReadStatus::Missing;
    QByteArray bytes;
};

ReadResult read(const QString &path);

// Writes the bytes whole: either the new content is on disk or the old one is untouched.
// Creates the parent folder. False (with the reason in `error`) when it fails.
bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// A file that no longer decodes is moved aside as "<name>.unreadable" before its store starts
// empty, so the next save never overwrites what the user had. Replaces an older aside copy.
// Returns the new path, or empty when nothing was moved.
QString setAsideUnreadable(const QString &path);

} // namespace JsonFile
