#include "FakeWorkspace.h"
#include "StandInServices.h"
#include "SetupFixture.h"

#include "platform/Worker.h"
#include "setup/LineupEditorModel.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace {

InstalledApp installed(const QString &id, const QString &name, bool builtIn = false)
{
    InstalledApp a;
    a.bundleID = id;
    a.name = name;
    a.url = QUrl::fromLocalFile("/usr/share/applications/" + id + ".desktop");
    a.isBuiltInDistraction = builtIn;
    return a;
}

class EditorTest : public SetupTest
{
protected:
    std::unique_ptr<LineupEditorModel> makeEditor()
    {
        return std::make_unique<LineupEditorModel>(lineup.get(), shield,
                                                   [this](QObject *context, std::function<void(const QList<InstalledApp> &)> done) {
                                                       scans.append({QPointer<QObject>(context), std::move(done)});
                                                   });
    }
    int rowOf(const LineupEditorModel &m, const QString &id) const
    {
        for (int i = 0; i < m.rowCount(); ++i)
            if (m.index(i).data(LineupEditorModel::BundleIDRole).toString() == id)
                return i;
        return -1;
    }
    QList<QPair<QPointer<QObject>, std::function<void(const QList<InstalledApp> &)>>> scans;
    const QList<InstalledApp> apps = {installed("google-chrome", "Google Chrome"), installed("org.gnome.Gedit", "Text Editor"),
                                      installed("steam", "Steam", true), installed("org.x.Safe", "Safe Notes")};
};

TEST_F(EditorTest, TileTable)
{
    auto editor = makeEditor();
    QAbstractItemModelTester tester(editor.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    editor->load();
    editor->load();
    ASSERT_EQ(scans.size(), 1);
    EXPECT_EQ(editor->rowCount(), 0); // empty until the scan is in
    scans[0].second(apps);
    ASSERT_EQ(editor->rowCount(), 4);

    struct Case
    {
        QString id;
        bool isIn;
        bool isBlocked;
        bool enabled;
        double opacity;
        QString label;
        QString tip;
        QString value;
    };
    auto check = [&](const Case &c) {
        SCOPED_TRACE(c.id.toStdString());
        const QModelIndex i = editor->index(rowOf(*editor, c.id));
        EXPECT_EQ(i.data(LineupEditorModel::IsInRole).toBool(), c.isIn);
        EXPECT_EQ(i.data(LineupEditorModel::IsBlockedRole).toBool(), c.isBlocked);
        EXPECT_EQ(i.data(LineupEditorModel::IsEnabledRole).toBool(), c.enabled);
        EXPECT_DOUBLE_EQ(i.data(LineupEditorModel::OpacityRole).toDouble(), c.opacity);
        EXPECT_EQ(i.data(LineupEditorModel::LabelRole).toString(), c.label);
        EXPECT_EQ(i.data(LineupEditorModel::ToolTipRole).toString(), c.tip);
        EXPECT_EQ(i.data(LineupEditorModel::AccessibleValueRole).toString(), c.value);
    };
    // In (through the alias), blocked, free.
    check({"google-chrome", true, false, true, 1, "Google Chrome", "Remove Google Chrome", "In your apps"});
    check({"steam", false, true, false, 0.45, "Blocked", "Steam is blocked during focus", "Blocked during focus"});
    check({"org.gnome.Gedit", false, false, true, 1, "Text Editor", "Add Text Editor", "Not in your apps"});

    editor->tap(rowOf(*editor, "org.gnome.Gedit"));
    ASSERT_EQ(lineup->apps().size(), 7); // now full
    check({"org.x.Safe", false, false, false, 0.45, "Safe Notes", "Add Safe Notes", "Not in your apps"});
    check({"org.gnome.Gedit", true, false, true, 1, "Text Editor", "Remove Text Editor", "In your apps"});
    editor->tap(rowOf(*editor, "org.x.Safe")); // disabled: nothing happens
    EXPECT_EQ(lineup->apps().size(), 7);
    editor->tap(rowOf(*editor, "steam"));
    EXPECT_EQ(lineup->apps().size(), 7);

    // A blocked app that is in the lineup can still be taken out.
    shield->setBlocked(true, "org.gnome.Gedit", "Text Editor", false);
    check({"org.gnome.Gedit", true, true, true, 1, "Text Editor", "Remove Text Editor", "In your apps"});
    editor->tap(rowOf(*editor, "org.gnome.Gedit"));
    EXPECT_EQ(lineup->apps().size(), 6);
    editor->tap(rowOf(*editor, "google-chrome")); // removes the default Chrome entry through its alias
    EXPECT_EQ(lineup->apps().first().name, "Safari");
}

TEST_F(EditorTest, ResetAppearsWhenOnlyTheOrderDiffers)
{
    auto editor = makeEditor();
    EXPECT_FALSE(editor->showsReset());
    QList<WorkspaceLineup::Entry> swapped = WorkspaceLineup::defaults();
    swapped.swapItemsAt(0, 1);
    prefs()->setValue(WorkspaceLineup::key(*standInAccount()), WorkspaceLineup::encode(swapped));
    lineup->activateAccount();
    EXPECT_TRUE(editor->showsReset());
    editor->reset();
    EXPECT_FALSE(editor->showsReset());
    EXPECT_TRUE(prefs()->dataValue(WorkspaceLineup::key(*standInAccount())).isNull());
}

TEST_F(EditorTest, ChipsRemoveDownToOne)
{
    auto editor = makeEditor();
    QAbstractItemModelTester tester(editor->chips(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(editor->chips()->rowCount(), 6);
    EXPECT_EQ(editor->chips()->index(0, 0).data(LineupTilesModel::RemoveLabelRole).toString(), "Remove Google Chrome");
    for (int i = 0; i < 6; ++i)
        editor->removeChip(0);
    EXPECT_EQ(editor->chips()->rowCount(), 1);
    EXPECT_FALSE(editor->showsRemove());
    EXPECT_EQ(editor->headerLine(),
              QString::fromUtf8("Up to 7 apps show under “Where you’ll work”. Tap an app to add or remove it."));
}

TEST_F(EditorTest, SearchTrimsSpacesAndTabsButNotLineBreaks)
{
    struct Case
    {
        QString search;
        QStringList names;
    };
    const Case cases[] = {
        {"  ", {"Google Chrome", "Text Editor", "Steam", "Safe Notes"}},
        {"\t saf ", {"Safe Notes"}},
        {"SAF", {"Safe Notes"}},
        {"saf\n", {}},
        {"gedit", {}}, // never the id
    };
    for (const Case &c : cases) {
        QStringList names;
        for (const InstalledApp &a : LineupEditorModel::results(apps, c.search))
            names << a.name;
        EXPECT_EQ(names, c.names) << c.search.toStdString();
    }
}

TEST_F(EditorTest, AScanEndingAfterTheCloseIsDropped)
{
    lineup->presentEditor();
    auto editor = makeEditor();
    editor->load();
    editor->close();
    EXPECT_FALSE(lineup->isEditorPresented());
    scans[0].second(apps);
    EXPECT_EQ(editor->rowCount(), 0);
}

TEST_F(EditorTest, RealScanRunsOffTheCallingThreadAndComesBack)
{
    // The default scanner (the lineup's) hands over through the event loop, never inside load().
    FakeWorkspace workspace;
    ThreadWorker scans;
    lineup->setScanner([&workspace, &scans](QObject *context, std::function<void(const QList<InstalledApp> &)> done) {
        InstalledAppsScanner::scanAsync(false, context, std::move(done), &workspace, scans);
    });
    LineupEditorModel editor(lineup.get(), shield, {});
    QSignalSpy counted(&editor, &LineupEditorModel::countChanged);
    editor.load();
    EXPECT_EQ(counted.count(), 0);
    EXPECT_TRUE(counted.wait(10000));
    EXPECT_TRUE(editor.isScanned());
}

} // namespace
