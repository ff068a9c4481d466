#pragma once

#include <QString>
#include <QStringList>

// The folder that holds the per-account data files ("SarvelMeboApp" in the user's data location).
namespace DataFolder {

// Absolute path of the folder, or empty when the system reports no data location.
// Only located here, never created.
QString path();

// Path of a file inside the folder, or empty when there is no folder.
QString file(const QString &name);

// Creates the folder when it is missing, 0700 like every folder made in it; false when it cannot
// be had. Its files are written private (AtomicFile::writePrivate).
bool ensure();

// Makes the folder when missing, then takes every other account's access away from it and from
// `others` (folders of this application alone, such as the preferences' folder), with all they
// hold: an older build left them readable. Folders above them are left as they are. Blocking:
// run it off the GUI thread.
void makePrivate(const QStringList &others = {});

} // namespace DataFolder
