/*
 * Checks the values and rows behind the sidebar in its two forms: a list model whose rows follow
 * the selected tab, and a rail that takes text messages and hands out property maps. The pure
 * helpers for tint, time text, gap and size parsing are tested alone, with no state behind them.
 * The model tests share the fixture's state: activating a row or sending a rail message changes
 * the selected tab there, and the rows and props are read back against it. Steps inside such a
 * test depend on their order, since an ignored message is proved by the tab the step before it
 * left.
 */
#include "HomeFixture.h"

#include "home/SidebarModel.h"
#include "home/SidebarRailModel.h"

#include <cmath>

TEST(LogoTint, TurnsHue072OntoTheAccentTheShortWayRound)
{
    // The rotation is the distance from 0.72 in turns, times 360: 0.75 gives 0.03 * 360 = 10.8
    // degrees.
    EXPECT_NEAR(LogoTint::rotationForHue(0.75), 10.8, 1e-9);
    EXPECT_NEAR(LogoTint::rotationForHue(0.72), 0, 1e-9);
    EXPECT_NEAR(LogoTint::rotationForHue(0.1), 0.38 * 360, 1e-9); // -0.62 goes round the other way
    EXPECT_NEAR(LogoTint::rotationForHue(0.0), 0.28 * 360, 1e-9);
    // Saturation is divided by 0.8 and kept between 0.15 and 1: 0.4 gives 0.5, while 0.95 would
    // give 1.1875 and is held at 1.
    EXPECT_NEAR(LogoTint::saturationFor(0), 0.15, 1e-12);
    EXPECT_NEAR(LogoTint::saturationFor(0.4), 0.5, 1e-12);
    EXPECT_NEAR(LogoTint::saturationFor(0.8), 1, 1e-12);
    EXPECT_NEAR(LogoTint::saturationFor(0.95), 1, 1e-12);
    // "customize" is a grey-blue, "admin" the violet default.
    EXPECT_GT(LogoTint::saturation("customize"), 0.15);
    EXPECT_NEAR(LogoTint::saturation("dashboard"), 1, 1e-12); // rose: saturation 0.905
    // 0.7 / 0.9 is about 0.778, so the result of about 0.972 stays under the cap and shows the
    // scaling, which the capped 1 of the dashboard cannot.
    EXPECT_NEAR(LogoTint::saturation("focus"), (0.7 / 0.9) / 0.8, 1e-12);
}

TEST(LogoTint, TheColourMatrixKeepsGreyAndTurnsAtZeroNothing)
{
    // The matrix is a flat list read row by row, so entry r * 3 + c is row r, column c.
    const QList<double> identity = LogoTint::colorMatrix(0, 1);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(identity[r * 3 + c], r == c ? 1 : 0, 1e-3);
    // Any rotation and saturation leave a grey grey: each row sums to 1.
    const QList<double> m = LogoTint::colorMatrix(123, 0.4);
    // For a grey (v, v, v) a row yields v times the sum of its entries, so a sum of 1 hands v back
    // in each channel.
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(m[r * 3] + m[r * 3 + 1] + m[r * 3 + 2], 1, 1e-3);
}

TEST(SidebarRows, LiveTextCountsWholeMinutesWithoutWrapping)
{
    // Minutes do not roll over into hours: 3600 stays 60:00, and 5999 = 99 * 60 + 59 gives 99:59.
    // Seconds below ten keep a leading zero.
    const QList<QPair<qint64, QString>> cases = {{5, "0:05"}, {59, "0:59"}, {60, "1:00"}, {3600, "60:00"}, {5999, "99:59"}};
    for (const auto &[s, text] : cases)
        EXPECT_EQ(SidebarModel::liveText(s), text) << s;
}

class SidebarTest : public HomeTest
{};

TEST_F(SidebarTest, RowsHighlightTheirTabsAndTheAdminRowJoinsForAdministrators)
{
    SidebarModel rows(state.get(), &admin);
    // Attached before the admin flag changes, so the later row insertion is checked as well; in
    // Fatal mode an inconsistent model signal aborts the run.
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(rows.rowCount(), 8) << "seven rows and the divider";
    // Collects the titles of all highlighted rows, so a second highlight fails a case just as a
    // missing one does.
    auto selected = [&] {
        QStringList titles;
        for (int i = 0; i < rows.rowCount(); ++i)
            if (rows.data(rows.index(i), SidebarModel::IsSelectedRole).toBool())
                titles.append(rows.data(rows.index(i), SidebarModel::TitleRole).toString());
        return titles;
    };
    // Two tabs share the New row. Settings and customize have no row here, so nothing lights up
    // and selectedRow() must be negative.
    const QList<QPair<QString, QStringList>> cases = {
        {"new", {"New"}},
        {"dashboard", {"New"}},
        {"habits", {"Habit Tracker"}},
        {"notes", {"Notes & Reminders"}},
        {"usage", {"Analytics"}},
        {"settings", {}},
        {"customize", {}},
    };
    for (const auto &[tab, titles] : cases) {
        state->setSelectedTab(tab);
        EXPECT_EQ(selected(), titles) << tab;
        EXPECT_EQ(rows.selectedRow() >= 0, !titles.isEmpty()) << tab;
    }
    // The model already exists, so it has to append the row when the flag changes; the earlier
    // indexes stay as they were.
    admin.setIsAdmin(true);
    ASSERT_EQ(rows.rowCount(), 9);
    EXPECT_EQ(rows.data(rows.index(8), SidebarModel::TitleRole).toString(), "Admin");
    rows.activate(8);
    EXPECT_EQ(state->selectedTab(), "admin");
    rows.activate(1); // the divider selects nothing
    EXPECT_EQ(state->selectedTab(), "admin");
    rows.activate(0);
    EXPECT_EQ(state->selectedTab(), "dashboard");
}

TEST_F(SidebarTest, OnlyTheFocusRowCarriesTheTimeLeftAndOnlyWhileTheTimerRuns)
{
    SidebarModel rows(state.get(), &admin);
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    startRunning(1);
    // One minute less 55 seconds leaves 5, the 0:05 expected below.
    step(55);
    // Row 0 is New and row 1 the divider, which puts focus at 2.
    const int focus = 2;
    EXPECT_EQ(rows.data(rows.index(focus), SidebarModel::LiveTextRole).toString(), "0:05");
    EXPECT_TRUE(rows.data(rows.index(0), SidebarModel::LiveTextRole).toString().isEmpty());
    // Each second changes the one row.
    const int before = int(changed.count());
    step(1);
    EXPECT_EQ(changed.count(), before + 1);
    // The first argument of dataChanged is the top left index of the changed range.
    EXPECT_EQ(changed.last().at(0).value<QModelIndex>().row(), focus);
    state->resetTimer();
    ASSERT_FALSE(state->isTimerActive());
    EXPECT_TRUE(rows.data(rows.index(focus), SidebarModel::LiveTextRole).toString().isEmpty());
}

TEST(SidebarRail, MarksTheEntryOfTheSelectedTab)
{
    // Tab names and entry ids cross over: the tab analytics marks the entry habits, while the
    // entry analytics belongs to the tab usage. Keep the two apart when adding a case.
    const QList<QPair<QString, QString>> cases = {
        {"dashboard", "new"},     {"new", "new"},         {"analytics", "habits"}, {"habits", "habits"},
        {"usage", "analytics"},   {"artifacts", "notes"}, {"notes", "notes"},      {"customize", "settings"},
        {"settings", "settings"}, {"focus", "focus"},     {"admin", "admin"},      {"calendar", "calendar"},
    };
    for (const auto &[tab, id] : cases)
        EXPECT_EQ(SidebarRailModel::selectedID(tab), id) << tab;
}

TEST(SidebarRail, GapFollowsTheHeightWithinItsBoundsAndPrintsTiesToEven)
{
    // With 8 entries, 380 comes off the height and the rest is split by 8. 500 gives 15, raised to
    // 18; 700 gives 40, cut to 30; 580 gives exactly 25, inside the bounds.
    EXPECT_EQ(SidebarRailModel::gapText(SidebarRailModel::gapFor(500, 8)), "18");
    EXPECT_EQ(SidebarRailModel::gapText(SidebarRailModel::gapFor(700, 8)), "30");
    EXPECT_DOUBLE_EQ(SidebarRailModel::gapFor(60 + 320 + 8 * 25, 8), 25);
    EXPECT_EQ(SidebarRailModel::gapText(26.5), "26");
    EXPECT_EQ(SidebarRailModel::gapText(27.5), "28");
    // No entries must not lead to a division by zero; the lower bound comes back.
    EXPECT_EQ(SidebarRailModel::gapText(SidebarRailModel::gapFor(0, 0)), "18");
}

TEST(SidebarRail, AcceptsOnlyTwoFiniteSizesAboveZero)
{
    struct Case
    {
        QString message;
        std::optional<QSizeF> size;
    };
    // A doubled x still leaves two numbers and passes, but a third number or a missing one fails.
    // Infinity and NaN are refused although they can be read as floating-point text, and so is a
    // message without its prefix.
    const Case cases[] = {
        {"size:92x412", QSizeF(92, 412)}, {"size:92xx300", QSizeF(92, 300)}, {"size:92.5x60", QSizeF(92.5, 60)},
        {"size:0x300", std::nullopt},     {"size:92x", std::nullopt},        {"size:92x300x10", std::nullopt},
        {"size:-1x300", std::nullopt},    {"size:infx300", std::nullopt},    {"size:92xinf", std::nullopt},
        {"size:nanx300", std::nullopt},   {"size:axb", std::nullopt},        {"size:", std::nullopt},
        {"92x300", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SidebarRailModel::parseSize(c.message), c.size) << c.message;
}

TEST(SidebarRail, PropsCarryFiveKeysWithItemsAsJsonText)
{
    const QVariantMap p = SidebarRailModel::props(SidebarRailModel::pages(false).mid(0, 2), 26.5, "focus", false);
    EXPECT_EQ(p.keys(), (QStringList{"closing", "gap", "items", "size", "value"}));
    // The text is compared whole, so the compact form and the alphabetical order of the keys are
    // part of what is checked.
    EXPECT_EQ(p["items"].toString(), R"([{"icon":"new","id":"new","label":"New"},{"icon":"focus","id":"focus","label":"Focus"}])");
    EXPECT_EQ(p["value"].toString(), "focus");
    EXPECT_EQ(p["size"].toString(), "40");
    EXPECT_EQ(p["gap"].toString(), "26");
    EXPECT_EQ(p["closing"].toString(), "") << "not \"0\"";
    EXPECT_EQ(SidebarRailModel::props({}, 18, "new", true)["closing"].toString(), "1");
}

class SidebarRailTest : public HomeTest
{};

TEST_F(SidebarRailTest, SelectsFromEitherGroupAndAdminOnlyForAnAdministrator)
{
    SidebarRailModel rail(state.get());
    const QList<QPair<QString, QString>> cases = {
        {"select:new", "dashboard"},   {"select:habits", "analytics"},  {"select:analytics", "usage"},
        {"select:notes", "artifacts"}, {"select:settings", "settings"},
    };
    // Settings sits in the bottom group, yet its message is accepted from main. It comes last, so
    // the refused messages after the loop must leave the tab on settings.
    for (const auto &[message, tab] : cases) {
        rail.handle("main", message);
        EXPECT_EQ(state->selectedTab(), tab) << message;
    }
    rail.handle("bottom", "select:admin");
    EXPECT_EQ(state->selectedTab(), "settings");
    rail.handle("main", "select:nope");
    EXPECT_EQ(state->selectedTab(), "settings");
    rail.setIsAdmin(true);
    EXPECT_EQ(rail.bottomProps()["items"].toString(),
              R"([{"icon":"settings","id":"settings","label":"Settings"},{"icon":"admin","id":"admin","label":"Admin"}])");
    rail.handle("bottom", "select:admin");
    EXPECT_EQ(state->selectedTab(), "admin");
    // While a session runs the state itself turns the dashboard into the focus page.
    startRunning();
    rail.handle("main", "select:new");
    EXPECT_EQ(state->selectedTab(), "focus");
}

TEST_F(SidebarRailTest, SizesFollowTheirOwnGroupAndIgnoreBadReports)
{
    SidebarRailModel rail(state.get());
    EXPECT_EQ(rail.railSize(), QSizeF(92, 300));
    EXPECT_EQ(rail.bottomSize(), QSizeF(92, 60));
    rail.handle("main", "size:92x412");
    rail.handle("bottom", "size:92x110");
    // Both bad reports come after a good one, so the size to keep is 412 and not the initial 300.
    rail.handle("main", "size:infx300");
    rail.handle("main", "size:0x300");
    EXPECT_EQ(rail.railSize(), QSizeF(92, 412));
    EXPECT_EQ(rail.bottomSize(), QSizeF(92, 110));
    rail.setAvailableHeight(500);
    EXPECT_EQ(rail.mainProps()["gap"].toString(), "18");
    rail.setAvailableHeight(700);
    EXPECT_EQ(rail.mainProps()["gap"].toString(), "30");
    rail.setIsClosing(true);
    EXPECT_EQ(rail.mainProps()["closing"].toString(), "1");
    state->setSelectedTab("customize");
    EXPECT_EQ(rail.bottomProps()["value"].toString(), "settings");
}
