#include "DesktopIdAliases.h"

#include <QHash>

namespace DesktopIdAliases {

namespace {

const QHash<QString, QString> &table()
{
    static const QHash<QString, QString> aliases = {
        // Chrome: the native package and the Flatpak.
        {QStringLiteral("google-chrome"), QStringLiteral("com.google.Chrome")},
        // VS Code: the native package and the Flatpak.
        {QStringLiteral("code"), QStringLiteral("com.microsoft.VSCode")},
        {QStringLiteral("com.visualstudio.code"), QStringLiteral("com.microsoft.VSCode")},
        // Cursor: its package's entry and its own reverse-domain id.
        {QStringLiteral("cursor"), QStringLiteral("com.todesktop.230313mzl4w4u92")},
        {QStringLiteral("co.anysphere.cursor"), QStringLiteral("com.todesktop.230313mzl4w4u92")},
    };
    return aliases;
}

} // namespace

QString canonical(const QString &bundleID)
{
    return table().value(bundleID, bundleID);
}

bool sameApp(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    return canonical(a) == canonical(b);
}

} // namespace DesktopIdAliases
