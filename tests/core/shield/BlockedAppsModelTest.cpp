/*
 * Checks the card of blocked apps and the sheet that adds to it, two models that draw on one
 * AppBlockingManager. A test builds a model over that manager, hands it a list of installed apps
 * directly or through a worker scan, and then blocks or releases apps from either side. A change
 * made on the manager has to appear in an open model with no reload. The tests at the end need no
 * fixture and cover the static helpers for tile texts and column widths.
 */
#include "FakeScriptRunner.h"
#include "EventLoopWait.h"
#include "StandInServices.h"
#include "FakeWorkspace.h"
#include "TestEnvironment.h"
#include "TestLane.h"

#include "shield/AddBlockedAppModel.h"
#include "shield/AppBlockingManager.h"
#include "platform/Worker.h"
#include "shield/BlockedAppsModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

InstalledApp app(const QString &id, const QString &name, bool builtIn = false)
{
    return {id, name, QUrl::fromLocalFile("/usr/share/applications/" + id + ".desktop"), builtIn};
}

QStringList names(const AppTilesModel &model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out.append(model.data(model.index(i), AppTilesModel::NameRole).toString());
    return out;
}

class BlockedAppsTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        blocker = std::make_unique<AppBlockingManager>(&workspace, &scripts, prefs(), standInAccount(), sweepLane);
        // Work handed to runLater is dropped, so nothing the manager postpones can run in the
        // middle of a test.
        blocker->runLater = [](int, std::function<void()>) {};
        blocker->activateAccount();
    }
    void TearDown() override
    {
        // The manager was built on prefs() from the base fixture, so it goes before the base class
        // tears down.
        blocker.reset();
        SarvelTest::TearDown();
    }

    // Sorted by name as the scan gives them.
    const QList<InstalledApp> installed = {
        app("org.example.alpha", "alpha"),
        app("org.example.Beta", "Beta", true),
        app("org.example.gamma", "gamma"),
        app("steam", "Steam", true),
    };
    FakeWorkspace workspace;
    FakeScriptRunner scripts;
    ThreadWorker scans; // where the installed applications are read
    TestLane sweepLane; // the tab sweeps' lane
    std::unique_ptr<AppBlockingManager> blocker;
};

TEST_F(BlockedAppsTest, CardShowsBlockedAppsAndPlaceholdersByNameAndFollowsTheShield)
{
    blocker->setBlocked(true, "org.example.gamma", "gamma", false);
    // Blocked, then deleted: known only by its identifier and stored name.
    blocker->setBlocked(true, "org.gone.Deleted", "Delta Notes", false);
    // Kept open, but not installed: named nowhere.
    blocker->setBlocked(false, "org.gone.Game", "Zork", true);

    BlockedAppsModel card(blocker.get(), &workspace, nullptr, scans);
    QAbstractItemModelTester tester(&card, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(card.isLoading());
    EXPECT_FALSE(card.showsEmptyText());
    card.applyScan(installed);
    EXPECT_FALSE(card.isLoading());

    // Beta and Steam are built-in distractions, blocked without an entry; gamma and Delta Notes
    // come from the user's list. alpha is neither, so it has no tile. The order ignores case: by
    // character code Steam would stand before gamma.
    EXPECT_EQ(names(card), (QStringList{"Beta", "Delta Notes", "gamma", "Steam"}));
    EXPECT_EQ(card.keptOpenText(), QString());
    EXPECT_FALSE(card.showsEmptyText());
    const QModelIndex placeholder = card.index(1);
    EXPECT_EQ(card.data(placeholder, AppTilesModel::IconSourceRole).toString(), "image://appicon/generic");
    for (int i = 0; i < card.rowCount(); ++i)
        EXPECT_TRUE(card.data(card.index(i), AppTilesModel::IsBlockedRole).toBool());

    // A built-in distraction clicked in the card moves to the kept-open line.
    QSignalSpy kept(&card, &BlockedAppsModel::keptOpenTextChanged);
    // Row 3 is Steam. It has no entry in the block list to remove, so releasing it has to be
    // recorded as a permission.
    card.unblock(3);
    EXPECT_EQ(names(card), (QStringList{"Beta", "Delta Notes", "gamma"}));
    EXPECT_EQ(card.keptOpenText(), "Kept open: Steam");
    card.unblock(0);
    EXPECT_EQ(card.keptOpenText(), "Kept open: Beta, Steam");
    EXPECT_EQ(kept.count(), 2);

    // The deleted app goes for good.
    card.unblock(0);
    // With Beta gone, row 0 was Delta Notes. The scan doesn't know it, so removing its stored
    // entry leaves nothing to show it by.
    EXPECT_FALSE(blocker->userBlockedApps().contains("org.gone.Deleted"));
    EXPECT_EQ(names(card), (QStringList{"gamma"}));

    // Changes made elsewhere (the sheet) show at once.
    blocker->setBlocked(true, "org.example.alpha", "alpha", false);
    EXPECT_EQ(names(card), (QStringList{"alpha", "gamma"}));

    // Rows move up after a release: the first call removes alpha, the second finds gamma at row 0.
    card.unblock(0);
    card.unblock(0);
    EXPECT_EQ(card.rowCount(), 0);
    EXPECT_TRUE(card.showsEmptyText());
    card.unblock(0); // nothing left to click
}

TEST_F(BlockedAppsTest, EmptyScanStillShowsTheUsersBlockList)
{
    blocker->setBlocked(true, "org.gone.b", "beta", false);
    blocker->setBlocked(true, "org.gone.a", "Alpha", false);
    BlockedAppsModel card(blocker.get(), &workspace, nullptr, scans);
    card.applyScan({});
    EXPECT_EQ(names(card), (QStringList{"Alpha", "beta"}));
    EXPECT_FALSE(card.showsEmptyText());
}

TEST_F(BlockedAppsTest, LoadScansOnAWorkerOnceAndOpensThePickerOnlyAfterwards)
{
    workspace.installed = {{"steam", "Steam", "/usr/share/applications/steam.desktop", "public.app-category.games"},
                           {"org.example.alpha", "alpha", "/usr/share/applications/org.example.alpha.desktop", ""}};
    BlockedAppsModel card(blocker.get(), &workspace, nullptr, scans);
    card.openPicker();
    EXPECT_FALSE(card.showingPicker()) << "the sheet needs the loaded list";

    // The card counts as loading from its construction, so the two load() calls add no change and
    // the one signal is the end of the scan.
    QSignalSpy loading(&card, &BlockedAppsModel::isLoadingChanged);
    card.load();
    card.load(); // a second appearance while the scan runs starts none
    ASSERT_TRUE(waitUntil([&] { return !card.isLoading(); }, 20000)) << "the scan never ended";
    EXPECT_EQ(loading.count(), 1);
    EXPECT_EQ(names(card), (QStringList{"Steam"}));
    EXPECT_EQ(card.apps().size(), 2);

    // A search left over in the sheet would hide Steam; opening the picker has to clear it.
    card.sheet()->setSearch("al");
    card.openPicker();
    EXPECT_TRUE(card.showingPicker());
    EXPECT_EQ(card.sheet()->search(), QString());
    EXPECT_EQ(names(*card.sheet()), (QStringList{"alpha", "Steam"}));
}

TEST_F(BlockedAppsTest, SheetSearchesNamesOnlyKeepingTheOrder)
{
    AddBlockedAppModel sheet(blocker.get());
    QAbstractItemModelTester tester(&sheet, QAbstractItemModelTester::FailureReportingMode::Fatal);
    sheet.setApps(installed);
    // The search loses its outer spaces and tabs and is matched without case anywhere in the name:
    // " \tAL  " becomes "al" and finds only alpha. "org.example" is in three identifiers but in no
    // name, so it finds nothing.
    const struct
    {
        QString search;
        QStringList expected;
    } cases[] = {
        {"", {"alpha", "Beta", "gamma", "Steam"}},
        {"   ", {"alpha", "Beta", "gamma", "Steam"}},
        {" \tAL  ", {"alpha"}},
        {"a", {"alpha", "Beta", "gamma", "Steam"}},
        {"m", {"gamma", "Steam"}},
        {"org.example", {}},
        // Line breaks are not blanks here.
        {"beta\n", {}},
    };
    for (const auto &c : cases) {
        sheet.setSearch(c.search);
        EXPECT_EQ(names(sheet), c.expected) << qPrintable(c.search);
    }
}

TEST_F(BlockedAppsTest, SheetTogglesWhatTheTileShows)
{
    AddBlockedAppModel sheet(blocker.get());
    QAbstractItemModelTester tester(&sheet, QAbstractItemModelTester::FailureReportingMode::Fatal);
    sheet.setApps(installed);
    auto blockedAt = [&](int row) { return sheet.data(sheet.index(row), AppTilesModel::IsBlockedRole).toBool(); };
    EXPECT_EQ((QList<bool>{blockedAt(0), blockedAt(1), blockedAt(2), blockedAt(3)}), (QList<bool>{false, true, false, true}));

    // A built-in distraction: kept open, then closed again.
    QSignalSpy changed(&sheet, &QAbstractItemModel::dataChanged);
    // For a built-in app the toggle works through the allowed list: the first click adds Beta to
    // it, the second takes it out and the built-in rule blocks Beta again.
    sheet.toggle(1);
    EXPECT_FALSE(blockedAt(1));
    EXPECT_TRUE(blocker->userAllowedApps().contains("org.example.Beta"));
    EXPECT_FALSE(blocker->userBlockedApps().contains("org.example.Beta"));
    EXPECT_GE(changed.count(), 1);
    sheet.toggle(1);
    EXPECT_TRUE(blockedAt(1));
    EXPECT_FALSE(blocker->userAllowedApps().contains("org.example.Beta"));

    // An ordinary app enters the block list under its name, then leaves it.
    sheet.toggle(0);
    EXPECT_TRUE(blockedAt(0));
    EXPECT_EQ(blocker->userBlockedApps().value("org.example.alpha"), "alpha");
    sheet.toggle(0);
    EXPECT_FALSE(blockedAt(0));
    EXPECT_FALSE(blocker->userBlockedApps().contains("org.example.alpha"));
}

TEST(AppTilesModelTest, TileTexts)
{
    // The tooltip and the hint tell what a click would do, so a blocked tile speaks of keeping the
    // app open; the value tells the present state.
    EXPECT_EQ(AppTilesModel::toolTip("Steam", true), "Keep Steam open during sessions");
    EXPECT_EQ(AppTilesModel::toolTip("Steam", false), "Block Steam during sessions");
    EXPECT_EQ(AppTilesModel::accessibleValue(true), "Blocked");
    EXPECT_EQ(AppTilesModel::accessibleValue(false), "Not blocked");
    EXPECT_EQ(AppTilesModel::accessibleHint(true), "Keeps it open during sessions");
    EXPECT_EQ(AppTilesModel::accessibleHint(false), "Closes it during sessions");
    // The root folder yields the generic icon. A desktop file's path goes into the address
    // percent-encoded, slashes as %2F and the blank as %20, so it stays one segment after
    // "entry/".
    EXPECT_EQ(AppTilesModel::iconSource(QUrl::fromLocalFile("/")), "image://appicon/generic");
    EXPECT_EQ(AppTilesModel::iconSource(QUrl::fromLocalFile("/usr/share/applications/my app.desktop")),
              "image://appicon/entry/%2Fusr%2Fshare%2Fapplications%2Fmy%20app.desktop");
}

TEST(AppTilesModelTest, AdaptiveColumns)
{
    const struct
    {
        // The figures fit cells at least 96 wide with gaps of 10: two columns need 96 + 10 + 96 =
        // 202, so 201 still gives one. At 372 three columns share 372 - 20 = 352, or 117.33 each;
        // four would need 414. Below 96 there is still one column, as narrow as the space, down to
        // 0.
        double width;
        int columns;
        double cell;
    } cases[] = {{0, 1, 0}, {95, 1, 95}, {96, 1, 96}, {201, 1, 201}, {202, 2, 96}, {372, 3, 117.33333333333333}};
    for (const auto &c : cases) {
        EXPECT_EQ(AppTilesModel::columnsFor(c.width), c.columns) << c.width;
        EXPECT_NEAR(AppTilesModel::cellWidthFor(c.width), c.cell, 1e-9) << c.width;
    }
}

} // namespace
