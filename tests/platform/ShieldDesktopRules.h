#pragma once

#include "DesktopEntries.h"
#include "shield/DistractionRules.h"

// The rules the application hands the desktop layer: the Shield's never-blockable ids and this
// program's own never quit, the Shield's category of an entry, this program's id and name.
inline DesktopEntries::Rules shieldDesktopRules()
{
    return {DistractionRules::neverBlockableBundleIDs() + QStringList{DistractionRules::ownBundleID()},
            &DistractionRules::categoryFromDesktopCategories, DistractionRules::ownBundleID(), QStringLiteral("Sarvel")};
}
