#include "FakeWorkspace.h"
#include "TestEnvironment.h"

#include "platform/Worker.h"
#include "shield/InstalledAppsScanner.h"

#include <QTest>
#include <gtest/gtest.h>

TEST(InstalledAppsScannerTest, FiltersMarksAndSorts)
{
    FakeWorkspace ws;
    ws.installed = {
        {"org.example.gamma", "gamma", "/usr/share/applications/org.example.gamma.desktop", ""},
        {"steam", "Steam", "/usr/share/applications/steam.desktop", "public.app-category.games"},
        {"org.example.Beta", "Beta", "/home/u/.local/share/applications/org.example.Beta.desktop", ""},
        // A later entry of the same id never replaces the first.
        {"org.example.Beta", "Beta (system)", "/usr/share/applications/org.example.Beta.desktop", ""},
        {"org.example.alpha", "alpha", "/usr/share/applications/org.example.alpha.desktop", ""},
        {"firefox", "Firefox", "/usr/share/applications/firefox.desktop", ""},
        {"sarvel", "Sarvel", "/usr/share/applications/sarvel.desktop", ""},
        {"org.example.Unnamed", "", "/usr/share/applications/org.example.Unnamed.desktop", ""},
        {"chrome-abc-Default", "YouTube", "/home/u/.local/share/applications/chrome-abc-Default.desktop", ""},
        {"org.example.Quest", "Quest", "/x/steamapps/common/Quest/quest.desktop", ""},
    };
    const QList<InstalledApp> blockable = InstalledAppsScanner::scan(true, &ws);
    QStringList names;
    for (const InstalledApp &a : blockable)
        names.append(a.name);
    EXPECT_EQ(names, (QStringList{"alpha", "Beta", "gamma", "org.example.Unnamed", "Quest", "Steam", "YouTube"}));
    for (const InstalledApp &a : blockable) {
        const bool builtIn = a.bundleID == "steam" || a.bundleID == "chrome-abc-Default" || a.bundleID == "org.example.Quest";
        EXPECT_EQ(a.isBuiltInDistraction, builtIn) << qPrintable(a.bundleID);
    }
    EXPECT_EQ(blockable[1].url, QUrl::fromLocalFile("/home/u/.local/share/applications/org.example.Beta.desktop"));

    // The full list keeps the browsers but never this application.
    const QList<InstalledApp> all = InstalledAppsScanner::scan(false, &ws);
    EXPECT_EQ(all.size(), blockable.size() + 1);
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const InstalledApp &a) { return a.bundleID == "firefox"; }));
    EXPECT_FALSE(std::any_of(all.begin(), all.end(), [](const InstalledApp &a) { return a.bundleID == "sarvel"; }));
}

TEST(InstalledAppsScannerTest, ScansOffTheMainThread)
{
    FakeWorkspace ws;
    ws.installed = {{"steam", "Steam", "/s.desktop", ""}};
    QObject context;
    std::optional<QList<InstalledApp>> got;
    ThreadWorker scans;
    InstalledAppsScanner::scanAsync(
        true, &context, [&](const QList<InstalledApp> &apps) { got = apps; }, &ws, scans);
    EXPECT_FALSE(got.has_value()) << "handed back through the event loop, never at once";
    ASSERT_TRUE(scans.settle());
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(got->size(), 1);
    EXPECT_EQ(got->first().id(), QStringLiteral("steam"));
}
