/*
 * Judges whether an application is a distraction from its identifier, display name, category and
 * install path. isBuiltInDistraction combines the other tests in a fixed order, and the first one
 * that decides ends the search: blocked web app, protected application, listed social or game
 * identifier, then game by category or path. The lists behind these tests are built on first use
 * and shared by const reference. Categories are written as "public.app-category." strings;
 * categoryFromDesktopCategories turns a Linux menu entry's categories into that form, which isGame
 * can read.
 */
#include "DistractionRules.h"

namespace DistractionRules {

// Looked up by exact, case-sensitive match, which is why "com.valvesoftware.steam" and
// "com.valvesoftware.Steam" are separate entries. Protection is tested first, so an id that is
// also protected would have no effect here.
const QSet<QString> &socialAndGameBundleIDs()
{
    // A local static is built once, on the first call, and lives until the program exits, so
    // callers may keep the returned reference.
    static const QSet<QString> ids = {
        QStringLiteral("com.hnc.Discord"),
        QStringLiteral("com.apple.MobileSMS"),
        QStringLiteral("net.whatsapp.WhatsApp"),
        QStringLiteral("desktop.WhatsApp"),
        QStringLiteral("ru.keepcoder.Telegram"),
        QStringLiteral("org.telegram.desktop"),
        QStringLiteral("com.facebook.archon"),
        QStringLiteral("com.atebits.Tweetie2"),
        QStringLiteral("com.twitter.twitter-mac"),
        QStringLiteral("com.burbn.instagram"),
        QStringLiteral("com.zhiliaoapp.musically"),
        QStringLiteral("com.reddit.Reddit"),
        QStringLiteral("com.toyopagroup.picaboo"),
        QStringLiteral("com.google.ios.youtube"),
        QStringLiteral("com.valvesoftware.steam"),
        QStringLiteral("com.epicgames.EpicGamesLauncher"),
        QStringLiteral("net.battle.app"),
        QStringLiteral("com.riotgames.RiotGames.RiotClient"),
        QStringLiteral("com.mojang.minecraftlauncher"),
        QStringLiteral("com.roblox.RobloxPlayer"),
        QStringLiteral("com.gog.galaxy"),
        // Linux desktop ids of the same applications (native packages, then Flatpak).
        QStringLiteral("discord"),
        QStringLiteral("com.discordapp.Discord"),
        QStringLiteral("telegram-desktop"),
        QStringLiteral("telegramdesktop"),
        QStringLiteral("steam"),
        QStringLiteral("com.valvesoftware.Steam"),
        QStringLiteral("minecraft-launcher"),
        QStringLiteral("com.mojang.Minecraft"),
    };
    return ids;
}

// Entries must be lower case and free of outer spaces, because isBlockedWebApp trims and lowers
// the name before it looks for a whole match. "YouTube" is found, "YouTube Music" is not.
const QSet<QString> &blockedWebAppNames()
{
    static const QSet<QString> names = {
        QStringLiteral("youtube"),  QStringLiteral("instagram"), QStringLiteral("facebook"), QStringLiteral("x"),
        QStringLiteral("twitter"),  QStringLiteral("reddit"),    QStringLiteral("tiktok"),   QStringLiteral("threads"),
        QStringLiteral("snapchat"), QStringLiteral("pinterest"), QStringLiteral("tumblr"),   QStringLiteral("twitch"),
        QStringLiteral("discord"),  QStringLiteral("messenger"), QStringLiteral("whatsapp"), QStringLiteral("telegram"),
    };
    return names;
}

// The closing dot or hyphen is part of each prefix. It keeps the browser itself out:
// "com.google.Chrome" does not start with "com.google.Chrome.app.", while an app installed by it
// does.
const QStringList &webAppBundlePrefixes()
{
    static const QStringList prefixes = {
        QStringLiteral("com.apple.Safari.WebApp."),
        QStringLiteral("com.google.Chrome.app."),
        QStringLiteral("com.microsoft.edgemac.app."),
        QStringLiteral("com.brave.Browser.app."),
        // The desktop ids Chromium-based browsers give the web apps they install on Linux.
        QStringLiteral("chrome-"),
        QStringLiteral("chromium-"),
        QStringLiteral("msedge-"),
        QStringLiteral("brave-"),
        QStringLiteral("com.google.Chrome.flextop.chrome-"),
    };
    return prefixes;
}

const QSet<QString> &protectedBundleIDs()
{
    // The lambda is called on the spot, so the set can be filled by a loop and still be const
    // afterwards.
    static const QSet<QString> ids = [] {
        QSet<QString> set = {
            QStringLiteral("com.apple.dt.Xcode"),
            QStringLiteral("com.microsoft.VSCode"),
            QStringLiteral("com.todesktop.230313mzl4w4u92"),
            QStringLiteral("com.apple.Terminal"),
            QStringLiteral("com.googlecode.iterm2"),
            QStringLiteral("dev.warp.Warp-Stable"),
            QStringLiteral("com.sublimetext.4"),
            QStringLiteral("com.github.GitHubClient"),
            QStringLiteral("com.canva.CanvaDesktop"),
            QStringLiteral("com.figma.Desktop"),
            QStringLiteral("com.bohemiancoding.sketch3"),
            QStringLiteral("com.seriflabs.affinitydesigner2"),
            QStringLiteral("com.seriflabs.affinityphoto2"),
            QStringLiteral("org.blenderfoundation.blender"),
            QStringLiteral("org.godotengine.godot"),
            QStringLiteral("com.epicgames.UnrealEditor"),
            QStringLiteral("com.igarastudio.aseprite"),
            QStringLiteral("com.apple.FinalCut"),
            QStringLiteral("com.apple.iMovieApp"),
            QStringLiteral("com.apple.logic10"),
            QStringLiteral("com.apple.garageband10"),
            QStringLiteral("com.apple.iWork.Pages"),
            QStringLiteral("com.apple.iWork.Keynote"),
            QStringLiteral("com.apple.iWork.Numbers"),
            QStringLiteral("com.apple.Notes"),
            QStringLiteral("notion.id"),
            QStringLiteral("md.obsidian"),
            QStringLiteral("com.spotify.client"),
            QStringLiteral("com.apple.Music"),
            // Linux desktop ids of the same tools, and the desktop's own terminal and office
            // counterparts.
            QStringLiteral("code"),
            QStringLiteral("code-oss"),
            QStringLiteral("com.visualstudio.code"),
            QStringLiteral("cursor"),
            QStringLiteral("org.gnome.Terminal"),
            QStringLiteral("org.gnome.Console"),
            QStringLiteral("org.kde.konsole"),
            QStringLiteral("sublime_text"),
            QStringLiteral("com.sublimetext.three"),
            QStringLiteral("github-desktop"),
            QStringLiteral("io.github.shiftey.Desktop"),
            QStringLiteral("blender"),
            QStringLiteral("org.blender.Blender"),
            QStringLiteral("godot"),
            QStringLiteral("org.godotengine.Godot"),
            QStringLiteral("aseprite"),
            QStringLiteral("obsidian"),
            QStringLiteral("md.obsidian.Obsidian"),
            QStringLiteral("libreoffice-writer"),
            QStringLiteral("libreoffice-impress"),
            QStringLiteral("libreoffice-calc"),
            QStringLiteral("org.libreoffice.LibreOffice"),
            QStringLiteral("spotify"),
            QStringLiteral("com.spotify.Client"),
        };
        // The browsers and file managers, never blocked, are protected too.
        for (const QString &id : neverBlockableBundleIDs())
            set.insert(id);
        // An id present in both sources is stored once, so the two lists may overlap.
        return set;
    }();
    return ids;
}

// Covers a vendor's whole range without naming every product. A prefix that is too short would
// shield unrelated applications from the later tests in isBuiltInDistraction.
const QStringList &protectedVendorPrefixes()
{
    static const QStringList prefixes = {
        QStringLiteral("com.adobe."),
        QStringLiteral("com.microsoft."),
        QStringLiteral("com.jetbrains."),
        QStringLiteral("com.unity3d."),
        QStringLiteral("com.autodesk."),
        // JetBrains IDEs installed from their own archives.
        QStringLiteral("jetbrains-"),
    };
    return prefixes;
}

// An id added here also becomes protected, because protectedBundleIDs copies this list when it is
// first built.
const QStringList &neverBlockableBundleIDs()
{
    static const QStringList ids = {
        QStringLiteral("com.apple.finder"),
        QStringLiteral("com.apple.Safari"),
        QStringLiteral("com.google.Chrome"),
        QStringLiteral("company.thebrowser.Browser"),
        QStringLiteral("com.brave.Browser"),
        QStringLiteral("com.microsoft.edgemac"),
        QStringLiteral("ai.perplexity.comet"),
        QStringLiteral("org.mozilla.firefox"),
        // The file managers and browsers of the Linux desktop.
        QStringLiteral("org.gnome.Nautilus"),
        QStringLiteral("org.kde.dolphin"),
        QStringLiteral("firefox"),
        QStringLiteral("firefox-esr"),
        QStringLiteral("google-chrome"),
        QStringLiteral("chromium"),
        QStringLiteral("org.chromium.Chromium"),
        QStringLiteral("brave-browser"),
        QStringLiteral("microsoft-edge"),
        QStringLiteral("com.microsoft.Edge"),
        QStringLiteral("vivaldi-stable"),
        QStringLiteral("com.vivaldi.Vivaldi"),
    };
    return ids;
}

const QStringList &blockedDomains()
{
    static const QStringList domains = {
        QStringLiteral("youtube.com"),  QStringLiteral("youtu.be"),    QStringLiteral("twitter.com"),
        QStringLiteral("x.com"),        QStringLiteral("reddit.com"),  QStringLiteral("instagram.com"),
        QStringLiteral("facebook.com"), QStringLiteral("tiktok.com"),  QStringLiteral("snapchat.com"),
        QStringLiteral("threads.net"),  QStringLiteral("threads.com"), QStringLiteral("pinterest.com"),
        QStringLiteral("tumblr.com"),   QStringLiteral("twitch.tv"),
    };
    return domains;
}

// Both hosts lie under youtube.com, which blockedDomains contains, so code that matches subdomains
// has to give this list precedence.
const QStringList &allowedDomains()
{
    static const QStringList domains = {QStringLiteral("music.youtube.com"), QStringLiteral("studio.youtube.com")};
    return domains;
}

// This id is in neither the protected set nor under a protected prefix, so isProtected returns
// false for it and callers have to compare it separately.
QString ownBundleID()
{
    return QStringLiteral("sarvel");
}

// Needs both a web app prefix and a blocked name. "chrome-abc" named " YouTube " gives true; the
// same id named "Calendar", or an ordinary application named "YouTube", gives false.
bool isBlockedWebApp(const QString &bundleID, const std::optional<QString> &name)
{
    bool web = false;
    for (const QString &prefix : webAppBundlePrefixes()) {
        if (bundleID.startsWith(prefix)) {
            web = true;
            break;
        }
    }
    // The prefix shows only that a browser installed the app. Without a name there is nothing to
    // tell a social site from a work tool, so the answer is no.
    if (!web || !name)
        return false;
    return blockedWebAppNames().contains(name->trimmed().toLower());
}

// Tries the exact set, then the vendor prefixes, both case-sensitive. "com.microsoft.Word" is not
// listed but starts with "com.microsoft.", so it is protected.
bool isProtected(const QString &bundleID)
{
    if (protectedBundleIDs().contains(bundleID))
        return true;
    for (const QString &prefix : protectedVendorPrefixes()) {
        if (bundleID.startsWith(prefix))
            return true;
    }
    return false;
}

// A game category is enough by itself; an install path counts only when the category is missing or
// says entertainment.
bool isGame(const std::optional<QString> &category, const std::optional<QString> &bundlePath)
{
    // The suffix test catches subcategories such as "public.app-category.kids-games". The plain
    // games category ends in ".games", not "-games", so it needs its own comparison.
    if (category && (*category == QLatin1String("public.app-category.games") || category->endsWith(QLatin1String("-games"))))
        return true;
    if (!bundlePath)
        return false;
    // The folder may appear anywhere in the path, with its slashes and exact case, so the library
    // can be on any drive or in any home folder.
    if (!bundlePath->contains(QLatin1String("/steamapps/common/")) && !bundlePath->contains(QLatin1String("/Epic Games/")))
        return false;
    // Only an absent category passes here. An optional holding an empty string counts as stated
    // and fails the comparison below.
    if (!category)
        return true;
    // Game stores also deliver tools: one marked "public.app-category.developer-tools" under
    // "/steamapps/common/" is not taken for a game.
    return *category == QLatin1String("public.app-category.entertainment");
}

bool isBuiltInDistraction(const QString &bundleID, const std::optional<QString> &name, const std::optional<QString> &category,
                          const std::optional<QString> &bundlePath)
{
    // A social web app counts even when a protected vendor's browser installed it.
    if (isBlockedWebApp(bundleID, name))
        return true;
    // Protection must come before the list and the game test. Blender installed under
    // "/steamapps/common/" without a category would otherwise be reported as a game.
    if (isProtected(bundleID))
        return false;
    if (socialAndGameBundleIDs().contains(bundleID))
        return true;
    // Reached only by applications that are neither protected nor listed, so category and path
    // decide.
    return isGame(category, bundlePath);
}

QString categoryFromDesktopCategories(const QStringList &categories)
{
    // Tested before "Game" because an entry may carry both; the list "Game", "KidsGame" gives
    // kids-games whatever its order. isGame accepts either result.
    if (categories.contains(QLatin1String("KidsGame")))
        return QStringLiteral("public.app-category.kids-games");
    if (categories.contains(QLatin1String("Game")))
        return QStringLiteral("public.app-category.games");
    // The other main and additional categories of the desktop menu that have a counterpart.
    static const QList<std::pair<QLatin1String, QLatin1String>> table = {
        {QLatin1String("Chat"), QLatin1String("social-networking")},
        {QLatin1String("InstantMessaging"), QLatin1String("social-networking")},
        {QLatin1String("Development"), QLatin1String("developer-tools")},
        {QLatin1String("Office"), QLatin1String("productivity")},
        {QLatin1String("Education"), QLatin1String("education")},
        {QLatin1String("Finance"), QLatin1String("finance")},
        {QLatin1String("Photography"), QLatin1String("photography")},
        {QLatin1String("Graphics"), QLatin1String("graphics-design")},
        {QLatin1String("Sports"), QLatin1String("sports")},
        {QLatin1String("Video"), QLatin1String("video")},
        {QLatin1String("Music"), QLatin1String("music")},
        {QLatin1String("Audio"), QLatin1String("music")},
    };
    // The table's order decides, not the entry's. An entry with "Office" and "Chat" becomes
    // social-networking, since the "Chat" row comes first.
    for (const auto &[desktop, type] : table) {
        if (categories.contains(desktop))
            return QStringLiteral("public.app-category.") + type;
    }
    return {};
}

} // namespace DistractionRules
