#pragma once

#include <QByteArray>
#include <QString>

class QSaveFile;

// Whole-file writes for the stores' files (JSON, iCalendar items, small text files).
namespace AtomicFile {

// Writes the bytes whole: either the new content is on disk or the old one is untouched.
// Creates the parent folder. False (with the reason in `error`) when it fails.
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The same for a file only this account may read: the file is 0600 before a byte is written
// (an existing one is tightened too), and missing folders are made 0700.
bool writePrivate(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Writes `bytes` into `file` (opened for writing) and commits it, or cancels it so that the old
// file stays whole. Every writer of a QSaveFile goes through here: a small write only fills the
// file's buffer, and the flush inside commit() may fail while commit() still renames the cut
// file over the old one and answers true.
bool finish(QSaveFile &file, const QByteArray &bytes, QString *error = nullptr);

// The reason a write gives when the disk (or the account's quota) is full.
QString diskFullReason();
bool isDiskFull(const QString &reason);

} // namespace AtomicFile
