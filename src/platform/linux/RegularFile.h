#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Files this program keeps in the desktop's own folders (its desktop entry, its login item, its
// icon): only ever a regular file at the path it names. A link there is never followed (a
// dangling one would have the write land outside the folder), and a pipe, device, socket or
// folder is never opened (a pipe would hold the opening thread for the program's life).
namespace RegularFile {

enum class Kind {
    Missing, // nothing at the path
    Regular, // a regular file, not a link
    Other, // a link (to anything), a folder, a pipe, a device or a socket
};

// What is at `path`, the last part of it not followed.
Kind kindAt(const QString &path);
// Names the kind of what is at `path` in a log line ("a link", "a folder", ...).
QString describe(const QString &path);

// Up to `maxBytes` of the regular file at `path`; none when nothing or something else is there.
// Never waits on the open.
std::optional<QByteArray> read(const QString &path, qint64 maxBytes);

// Writes `bytes` whole at `path`: a new file in the same folder, renamed over the old one, so
// the old one stays whole when anything fails. Refuses, and changes nothing, when something
// other than a regular file is at `path`. Makes the folder. False with the reason in `error`.
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Removes the regular file at `path`; true when none is there. Anything else there is left.
bool remove(const QString &path, QString *error = nullptr);

} // namespace RegularFile
