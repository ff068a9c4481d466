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
// Writes the text at `path` when the file differs, only ever as a regular file of its own
// (`RegularFile`); false, with the reason in `error`, when it cannot be written.
bool write(const QString &path, const QString &text, QString *error = nullptr);

// At a start: writes the entry into the first of `folders` (the user's) unless an entry of this
// program is there already that runs another program (the student's own, or another copy's), or
// one lies in a later folder (a package's, which the user's would hide). An entry that runs this
// executable is brought up to date. A link, folder or pipe in the entry's place is left alone.
// False, with the reason in `error`, when it should have been written and could not be.
// Blocking: reads and writes files.
bool writeAtStart(const QString &executable, const QStringList &extraSchemes, const QStringList &folders, QString *error = nullptr);

// The user's folder of icon themes ("icons" in the user's data folder).
QString userIconsFolder();
// The icon the entry names ("sarvel"), where the desktop's icon theme finds it: the scalable
// applications folder of the hicolor theme in `iconsFolder` (the user's when empty).
QString iconPath(const QString &iconsFolder = {});
// Writes the icon's SVG text at `path` when the file differs, the way the entry is written;
// `changed` tells whether it was written now.
bool writeIcon(const QString &path, const QByteArray &svg, bool *changed = nullptr, QString *error = nullptr);

} // namespace ApplicationEntry
