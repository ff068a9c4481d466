#pragma once

#include <QString>
#include <QStringList>

// This program's own desktop entry, "sarvel.desktop" in the user's applications folder: what an
// installed desktop program has (menus and launchers list it, the desktop knows the program by
// it), and the handler of "sarvel:" addresses that a web sign-in comes back through.
namespace ApplicationEntry {

// The entry's text for an executable path, quoted as desktop entries require. It also handles
// `extraSchemes` (a sign-in whose callback comes back under its own scheme).
QString text(const QString &executable, const QStringList &extraSchemes = {});
// "sarvel.desktop" in `applicationsFolder`, or in the user's "applications" data folder when empty.
QString path(const QString &applicationsFolder = {});
// Writes the text at `path` when the file differs; false when it cannot be written.
bool write(const QString &path, const QString &text);

// At a start: writes the entry into the first of `folders` (the user's) unless an entry of this
// program is there already that runs another program (the student's own, or another copy's), or
// one lies in a later folder (a package's, which the user's would hide). An entry that runs this
// executable is brought up to date. False when it should have been written and could not be.
// Blocking: reads and writes files.
bool writeAtStart(const QString &executable, const QStringList &extraSchemes, const QStringList &folders);

} // namespace ApplicationEntry
