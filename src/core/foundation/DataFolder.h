#pragma once

#include <QString>

// The folder that holds the per-account data files ("SarvelMeboApp" in the user's data location).
namespace DataFolder {

// Absolute path of the folder, or empty when the system reports no data location.
// Only located here, never created.
QString path();

// Path of a file inside the folder, or empty when there is no folder.
QString file(const QString &name);

// Creates the folder when it is missing; false when it cannot be had.
bool ensure();

} // namespace DataFolder
