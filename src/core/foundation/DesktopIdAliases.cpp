/*
 * Matches application ids by reducing each to one canonical id through a fixed table. An id that
 * is not in the table stands for itself, so unlisted applications still match by plain equality.
 * `sameApp` compares the two reduced ids: "firefox" and "firefox-esr" both become
 * "org.mozilla.firefox" and so match.
 */
#include "DesktopIdAliases.h"

#include <QHash>

namespace DesktopIdAliases {

namespace {

const QHash<QString, QString> &table()
{
    // Built once, on the first call. Lookup takes a single step, so a value here must not also be
    // a key with another value: an alias of an alias would stop half-way. Keys are compared with
    // case, which is why "com.spotify.Client" needs an entry of its own beside the lower-case id
    // it maps to.
    static const QHash<QString, QString> aliases = {
        // Chrome: the native package and the Flatpak.
        {QStringLiteral("google-chrome"), QStringLiteral("com.google.Chrome")},
        // VS Code: the native package and the Flatpak.
        {QStringLiteral("code"), QStringLiteral("com.microsoft.VSCode")},
        {QStringLiteral("com.visualstudio.code"), QStringLiteral("com.microsoft.VSCode")},
        // Cursor: its package's entry and its own reverse-domain id.
        {QStringLiteral("cursor"), QStringLiteral("com.todesktop.230313mzl4w4u92")},
        {QStringLiteral("co.anysphere.cursor"), QStringLiteral("com.todesktop.230313mzl4w4u92")},
        // Browsers: native packages and Flatpaks.
        {QStringLiteral("firefox"), QStringLiteral("org.mozilla.firefox")},
        {QStringLiteral("firefox-esr"), QStringLiteral("org.mozilla.firefox")},
        {QStringLiteral("chromium"), QStringLiteral("org.chromium.Chromium")},
        {QStringLiteral("brave-browser"), QStringLiteral("com.brave.Browser")},
        {QStringLiteral("microsoft-edge"), QStringLiteral("com.microsoft.edgemac")},
        {QStringLiteral("com.microsoft.Edge"), QStringLiteral("com.microsoft.edgemac")},
        {QStringLiteral("vivaldi-stable"), QStringLiteral("com.vivaldi.Vivaldi")},
        // Music, chat and work applications of the screen-time tables.
        {QStringLiteral("spotify"), QStringLiteral("com.spotify.client")},
        {QStringLiteral("com.spotify.Client"), QStringLiteral("com.spotify.client")},
        {QStringLiteral("discord"), QStringLiteral("com.hnc.Discord")},
        {QStringLiteral("com.discordapp.Discord"), QStringLiteral("com.hnc.Discord")},
        {QStringLiteral("telegram-desktop"), QStringLiteral("org.telegram.desktop")},
        {QStringLiteral("telegramdesktop"), QStringLiteral("org.telegram.desktop")},
        {QStringLiteral("slack"), QStringLiteral("com.tinyspeck.slackmacgap")},
        {QStringLiteral("com.slack.Slack"), QStringLiteral("com.tinyspeck.slackmacgap")},
        {QStringLiteral("dev.warp.Warp"), QStringLiteral("dev.warp.Warp-Stable")},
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
    // Without this test two empty ids would compare equal, and entries with no id would all match
    // one another.
    if (a.isEmpty() || b.isEmpty())
        return false;
    return canonical(a) == canonical(b);
}

} // namespace DesktopIdAliases
