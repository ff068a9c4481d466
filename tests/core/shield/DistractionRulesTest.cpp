/*
 * Pins down which applications count as distractions without the user saying so, and which ones
 * can't be blocked at all. The verdict is drawn from an application's identifier, plus its name,
 * category and install path where those are known, and the main table runs such combinations
 * through isBuiltInDistraction. Two notions are kept apart: a protected app is left alone by the
 * built-in rule, while a never-blockable one is refused by AppBlockingManager::canBeBlocked as
 * well.
 */
#include "shield/AppBlockingManager.h"
#include "shield/DistractionRules.h"

#include <gtest/gtest.h>

using namespace DistractionRules;

namespace {
const std::optional<QString> none = std::nullopt;
// Wraps a literal as a known value, so a table row can set it beside none, which stands for a fact
// the caller doesn't have.
std::optional<QString> s(const char *t)
{
    return QString::fromUtf8(t);
}
} // namespace

TEST(DistractionRules, TablesHoldTheirDocumentedSizes)
{
    // The macOS tables, before the Linux ids were added beside them.
    EXPECT_EQ(blockedWebAppNames().size(), 16);
    EXPECT_EQ(blockedDomains().size(), 14);
    EXPECT_EQ(blockedDomains().mid(0, 2), (QStringList{"youtube.com", "youtu.be"}));
    EXPECT_EQ(allowedDomains(), (QStringList{"music.youtube.com", "studio.youtube.com"}));
    // These two lists also hold Linux identifiers, so only a lower bound is checked and more can
    // be added without touching the test.
    EXPECT_GE(socialAndGameBundleIDs().size(), 21);
    EXPECT_GE(protectedBundleIDs().size(), 37);
    EXPECT_EQ(neverBlockableBundleIDs().mid(0, 8).first(), QStringLiteral("com.apple.finder"));
}

// The browsers and file managers, macOS and Linux ids alike, are one list: never blockable, and
// protected for that.
TEST(DistractionRules, EveryNeverBlockableAppIsProtected)
{
    for (const QString &id : neverBlockableBundleIDs()) {
        EXPECT_TRUE(protectedBundleIDs().contains(id)) << qPrintable(id);
        EXPECT_TRUE(isProtected(id)) << qPrintable(id);
    }
    // The loop above would pass on an empty list, so a few identifiers of both platforms are named
    // outright.
    for (const char *id : {"org.gnome.Nautilus", "org.kde.dolphin", "firefox-esr", "com.microsoft.Edge"})
        EXPECT_TRUE(neverBlockableBundleIDs().contains(QString::fromUtf8(id))) << id;
}

TEST(DistractionRules, BuiltInDistractionTable)
{
    struct Case
    {
        const char *bundleID;
        // The install path decides when the category is missing or is entertainment: under
        // steamapps/common an app with either is caught, but one marked as utilities isn't.
        // Entertainment alone, without such a folder, makes no distraction.
        std::optional<QString> name, category, path;
        bool expected;
    };
    // Protection outranks the signs of a game: the JetBrains rows stay false with a games
    // category, and the Unreal editor stays false under "Epic Games". That folder name is matched
    // by case, so "epic games" doesn't count. A distracting name helps only together with a
    // browser's web-app identifier: org.example.Tool called YouTube is no distraction.
    const Case cases[] = {
        {"com.hnc.Discord", none, none, none, true},
        {"com.valvesoftware.steam", none, none, none, true},
        {"com.apple.MobileSMS", none, none, none, true},
        // Linux and Flatpak ids of the same applications.
        {"discord", none, none, none, true},
        {"com.discordapp.Discord", none, none, none, true},
        {"org.telegram.desktop", none, none, none, true},
        {"telegram-desktop", none, none, none, true},
        {"steam", none, none, none, true},
        {"com.valvesoftware.Steam", none, none, none, true},
        {"code", none, none, none, false},
        {"com.visualstudio.code", none, none, none, false},
        {"org.gnome.Terminal", none, none, none, false},
        // Web apps: the whole trimmed name decides; the web-app check beats protection.
        {"com.google.Chrome.app.abc", s(" TikTok "), none, none, true},
        {"com.google.Chrome.app.abc", s("TikTok Live"), none, none, false},
        {"com.google.Chrome.app.abc", none, none, none, false},
        {"com.microsoft.edgemac.app.xyz", s("Discord"), none, none, true},
        {"chrome-agimnkijcaahngcdmfeangaknmldooml-Default", s("YouTube"), none, none, true},
        {"chrome-cinhimbnkkaeohfgghhklpknlkffjgod-Default", s("YouTube Music"), none, none, false},
        {"msedge-abc-Default", s("Instagram"), none, none, true},
        {"org.example.Tool", s("YouTube"), none, none, false},
        // Protection: exact ids and vendor prefixes.
        {"com.microsoft.VSCode", none, none, none, false},
        {"com.jetbrains.intellij", none, s("public.app-category.games"), none, false},
        {"jetbrains-idea", none, s("public.app-category.games"), none, false},
        {"com.epicgames.UnrealEditor", none, none, s("/Users/x/Epic Games/UE_5/Editor"), false},
        // Games by category or install folder.
        {"org.example.game", none, s("public.app-category.games"), none, true},
        {"org.example.kids", none, s("public.app-category.kids-games"), s("/opt/kids"), true},
        {"org.example.steamgame", none, none, s("/home/a/.steam/steamapps/common/Game/game"), true},
        {"org.example.steamgame", none, s("public.app-category.entertainment"), s("/x/steamapps/common/G/g"), true},
        {"org.example.steamgame", none, s("public.app-category.utilities"), s("/x/steamapps/common/G/g"), false},
        {"org.example.epic", none, none, s("/x/Epic Games/Fortnite/f"), true},
        {"org.example.epic", none, none, s("/x/epic games/Fortnite/f"), false},
        {"org.example.entertainment", none, s("public.app-category.entertainment"), s("/usr/bin/x"), false},
        {"org.example.plain", s("Plain"), none, none, false},
    };
    for (const Case &c : cases) {
        // Several rows share an identifier, so a failure prints the name and path too; a dash
        // stands for an unknown one.
        EXPECT_EQ(isBuiltInDistraction(QString::fromUtf8(c.bundleID), c.name, c.category, c.path), c.expected)
            << c.bundleID << " " << qPrintable(c.name.value_or("-")) << " " << qPrintable(c.path.value_or("-"));
    }
}

TEST(DistractionRules, NeverBlockableApplications)
{
    // Browsers and file managers are refused under their macOS and their Linux identifiers alike.
    for (const char *id :
         {"com.apple.finder", "com.apple.Safari", "com.google.Chrome", "company.thebrowser.Browser", "com.brave.Browser",
          "com.microsoft.edgemac", "ai.perplexity.comet", "org.mozilla.firefox", "firefox", "firefox-esr", "google-chrome",
          "chromium", "brave-browser", "microsoft-edge", "org.gnome.Nautilus", "sarvel"})
        EXPECT_FALSE(AppBlockingManager::canBeBlocked(QString::fromUtf8(id))) << id;
    // Protection keeps an app out of the built-in rule only; the student may still block it.
    for (const char *id : {"com.microsoft.VSCode", "code", "com.hnc.Discord", "discord"})
        EXPECT_TRUE(AppBlockingManager::canBeBlocked(QString::fromUtf8(id))) << id;
}

TEST(DistractionRules, DesktopCategoriesMapToCategoryTypes)
{
    EXPECT_EQ(categoryFromDesktopCategories({"Game", "ActionGame"}), QStringLiteral("public.app-category.games"));
    // The narrower category wins although Game stands first in the list.
    EXPECT_EQ(categoryFromDesktopCategories({"Game", "KidsGame"}), QStringLiteral("public.app-category.kids-games"));
    EXPECT_EQ(categoryFromDesktopCategories({"Development", "IDE"}), QStringLiteral("public.app-category.developer-tools"));
    EXPECT_EQ(categoryFromDesktopCategories({"Network", "InstantMessaging"}),
              QStringLiteral("public.app-category.social-networking"));
    EXPECT_EQ(categoryFromDesktopCategories({"AudioVideo", "Audio", "Player"}), QStringLiteral("public.app-category.music"));
    EXPECT_EQ(categoryFromDesktopCategories({"Utility", "Archiving"}), QString());
    // The path is left out here, so the category alone has to decide, and kids' games count as
    // games too.
    EXPECT_TRUE(isGame(categoryFromDesktopCategories({"Game", "KidsGame"}), none));
    // Only the game types make a game.
    EXPECT_FALSE(isGame(categoryFromDesktopCategories({"AudioVideo", "Video"}), none));
}
