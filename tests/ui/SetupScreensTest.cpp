// The set-up and focus screens drawn on a real X server with the web engine. Run by the
// "setup_screens_xvfb" test; skipped in the plain offscreen run. The pictures are kept where
// SARVEL_SETUP_SHOT_DIR points.
#include "FakeWorkspace.h"
#include "ScreenshotChecks.h"

#include "session/MeboAppStateManager.h"
#include "setup/WorkspaceLineup.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

class SetupScreens : public ScreenshotTest
{
protected:
    SetupScreens() : ScreenshotTest("SARVEL_SETUP_SHOTS", "SARVEL_SETUP_SHOT_DIR") { shotSettleMs = 600; }

    void SetUp() override
    {
        ScreenshotTest::SetUp();
        if (!running())
            return;
        const QString apps = root() + "/applications";
        QDir().mkpath(apps);
        for (const auto &[id, name, icon] : {std::tuple{"google-chrome", "Google Chrome", "web-browser"},
                                             {"org.gnome.Gedit", "Text Editor", "accessories-text-editor"},
                                             {"steam", "Steam", "applications-games"},
                                             {"org.example.Notes", "Notes", "x-office-document"},
                                             {"org.example.Terminal", "Terminal", "utilities-terminal"}}) {
            const QString path = apps + "/" + id + ".desktop";
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nIcon=%2\n").arg(name, icon).toUtf8());
            workspace.installed.append({id, name, path, QString(id) == "steam" ? "public.app-category.games" : ""});
        }
        Workspace::setShared(&workspace);
        lineup = std::make_unique<WorkspaceLineup>();
        WorkspaceLineup::setShared(lineup.get());
    }
    void TearDown() override
    {
        if (!running())
            return;
        closeScene();
        MeboAppStateManager::shared()->resetTimer();
        MeboAppStateManager::shared()->setIsCountdownPresented(false);
        WorkspaceLineup::setShared(nullptr);
        Workspace::setShared(nullptr);
        ScreenshotTest::TearDown();
    }
    void load(const QByteArray &body, int height = 720) { ScreenshotTest::load(body, {1100, height}); }

    FakeWorkspace workspace;
    std::unique_ptr<WorkspaceLineup> lineup;
};

TEST_F(SetupScreens, Card)
{
    load("SessionSetupView { objectName: 'subject'; x: 270; y: 60; width: 560; showsCard: true }");
    ASSERT_TRUE(waitShown("workspaceLogo")) << "workspaceLogo never showed its page";
    const QImage shot = shoot("setup-card");
    EXPECT_GT(inkedPixels(shot, rectOf("subject"), QColor(0x0b, 0x0b, 0x0f)), 3000);
    EXPECT_GT(inkedPixels(shot, rectOf("workspaceLogo"), QColor(0x0b, 0x0b, 0x0f)), 40);
    EXPECT_GT(inkedPixels(shot, rectOf("workspaceTiles"), QColor(0x0b, 0x0b, 0x0f)), 300);
}

TEST_F(SetupScreens, Editor)
{
    lineup->presentEditor();
    load("WorkspaceLineupOverlay { objectName: 'subject'; anchors.fill: parent }");
    QQuickItem *grid = waitForItem("lineupGrid", 10000);
    ASSERT_TRUE(grid);
    if (grid->property("count").toInt() == 0) {
        QSignalSpy counted(grid, SIGNAL(countChanged()));
        ASSERT_TRUE(counted.wait(10000));
    }
    EXPECT_EQ(grid->property("count").toInt(), 5);
    const QImage shot = shoot("lineup-editor");
    EXPECT_GT(inkedPixels(shot, rectOf("lineupGrid"), QColor(8, 8, 11)), 400);
}

TEST_F(SetupScreens, FocusPageSetUpFace)
{
    // Tall enough that the timer card below the hero is on screen without scrolling.
    load("MeboFocusSessionView { objectName: 'subject'; anchors.fill: parent }", 1000);
    ASSERT_TRUE(waitShown("focusHero")) << "focusHero never showed its page";
    const QImage shot = shoot("focus-setup-face");
    EXPECT_GT(inkedPixels(shot, rectOf("focusHero"), QColor(0x0b, 0x0b, 0x0f)), 400);
    EXPECT_GT(inkedPixels(shot, rectOf("timerDigits"), QColor(0x0b, 0x0b, 0x0f)), 50);
}

TEST_F(SetupScreens, FocusPageSessionFace)
{
    MeboAppStateManager::shared()->startSession(QStringLiteral("Write the essay introduction"), 25, QString(), false);
    MeboAppStateManager::shared()->setIsCountdownPresented(false);
    load("MeboFocusSessionView { objectName: 'subject'; anchors.fill: parent }");
    ASSERT_TRUE(waitShown("dialTime")) << "dialTime never showed its page";
    const QImage shot = shoot("focus-session-face");
    EXPECT_GT(inkedPixels(shot, rectOf("dialTime"), QColor(0x0b, 0x0b, 0x0f)), 100);
    EXPECT_GT(inkedPixels(shot, rectOf("sessionFace"), QColor(0x0b, 0x0b, 0x0f)), 5000);
}

TEST_F(SetupScreens, Countdown)
{
    MeboAppStateManager::shared()->startSession(QStringLiteral("Write the essay introduction"), 25, QString(), false);
    load("FocusCountdownView { objectName: 'subject'; anchors.fill: parent }");
    ASSERT_TRUE(waitShown("dialTime")) << "dialTime never showed its page";
    const QImage shot = shoot("countdown");
    EXPECT_GT(inkedPixels(shot, rectOf("dialTime"), QColor(0x0b, 0x0b, 0x0f)), 100);
    EXPECT_GT(inkedPixels(shot, rectOf("countdownGoal"), QColor(0x0b, 0x0b, 0x0f)), 100);
}
