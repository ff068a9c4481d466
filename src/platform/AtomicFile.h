#pragma once

#include <QByteArray>
#include <QString>

// Whole-file writes for the stores' files (JSON, iCalendar items, small text files).
namespace AtomicFile {

// Writes the bytes whole: either the new content is on disk or the old one is untouched.
// Creates the parent folder. False (with the reason in `error`) when it fails.
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The same for a file only this account may read: the file is 0600 before a byte is written
// (an existing one is tightened too), and missing folders are made 0700.
bool writePrivate(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace AtomicFile
