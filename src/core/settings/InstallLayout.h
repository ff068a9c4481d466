#pragma once

#include <QString>

// Where an in-place copy lives: "<root>/Sarvel", the name every launcher starts, is a link to a
// copy in a folder of its own beside it (".Sarvel-copy.XXXXXXXX"). The installer stages a new
// copy in a new folder and points the link at it with one rename, so the name never goes
// missing. An install made before this layout is a plain folder; it becomes a link the first
// time an update is handed over.
namespace InstallLayout {

// The name launchers start.
QString linkName();

// What a desktop entry should name to start `executable`: through the link when the executable
// sits in the copy the link leads to (an update replaces that copy's folder, never the link),
// otherwise the executable itself.
QString launcherPath(const QString &executable);

// When "<root>/Sarvel" is a plain folder, makes it a link to the same folder under a copy's name
// in one step: the folder and a fresh link trade places, so no launcher ever finds the name
// missing. Nothing to do when it is a link already or absent. False, with the reason, when the
// file system cannot trade the two in one step; then nothing changed.
bool adoptPlainFolder(const QString &root, QString *error = nullptr);

} // namespace InstallLayout
