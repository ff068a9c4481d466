#pragma once

#include <QString>

// The stored lineup and its defaults keep the original application ids; on this desktop the same
// applications carry desktop file ids (native packages and Flatpak). This table maps those ids
// onto the original ones, so a lineup entry and an installed entry of one application match.
namespace DesktopIdAliases {

// The original id an installed application stands for; the id itself when it has no alias.
QString canonical(const QString &bundleID);

// True when both ids name the same application. Empty ids never match.
bool sameApp(const QString &a, const QString &b);

} // namespace DesktopIdAliases
