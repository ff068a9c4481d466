#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The built-in rules of what counts as a distraction. Bundle identifiers are the macOS ones
// together with the desktop file ids (native and Flatpak) of the same applications on Linux.
namespace DistractionRules {

const QSet<QString> &socialAndGameBundleIDs();
const QSet<QString> &blockedWebAppNames();
const QStringList &webAppBundlePrefixes();
const QSet<QString> &protectedBundleIDs();
const QStringList &protectedVendorPrefixes();
// Never blockable, in the order they are compared (after the program's own identifier).
const QStringList &neverBlockableBundleIDs();

// Host names the tab sweep closes: the video site's main and short-link domains come first.
const QStringList &blockedDomains();
// Subdomains of the video site that are never closed.
const QStringList &allowedDomains();

// The program's own desktop file id.
QString ownBundleID();

bool isBlockedWebApp(const QString &bundleID, const std::optional<QString> &name);
bool isProtected(const QString &bundleID);
bool isGame(const std::optional<QString> &category, const std::optional<QString> &bundlePath);
bool isBuiltInDistraction(const QString &bundleID, const std::optional<QString> &name, const std::optional<QString> &category,
                          const std::optional<QString> &bundlePath);

// The category type of a desktop entry's "Categories" list; empty when none applies.
QString categoryFromDesktopCategories(const QStringList &categories);

} // namespace DistractionRules
