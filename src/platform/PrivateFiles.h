#pragma once

#include <QString>

// Files only this account may read: folders 0700, files 0600.
namespace PrivateFiles {

// Creates `folder` and every missing folder above it with mode 0700 (the base-directory rule
// for a folder an application makes); folders that exist keep their mode. True when `folder`
// is a folder afterwards.
bool makeFolder(const QString &folder);

// Takes group and other access away from `folder` and everything under it: folders become
// 0700, files keep only their owner's bits. Links are neither changed nor followed, and a file
// with more than one hard link is left as it is (its other name may lie outside). For a
// folder this application owns, never for a shared one above it. Returns how many entries
// changed.
int tighten(const QString &folder);

} // namespace PrivateFiles
