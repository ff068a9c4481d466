#pragma once

// The database the local backend keeps in its folder: the folder made private to its user, the
// tables made or brought up to date, and what an older or interrupted run left mended.

#include <QString>

// Opens (making when missing) the database in `dataDir` as the default connection. False, with
// the reason on standard error, when it cannot.
bool openStore(const QString &dataDir);
