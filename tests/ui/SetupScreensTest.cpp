// The set-up and focus screens drawn on a real X server with the web engine. Run by the
// "setup_screens_xvfb" test; skipped in the plain offscreen run. The pictures are kept where
// SARVEL_SETUP_SHOT_DIR points.
#include "AppFont.h"
#include "AppIconProvider.h"
#include "FakeWorkspace.h"
#include "TestEnvironment.h"

#include "session/MeboAppStateManager.h"
#include "setup/WorkspaceLineup.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTimer>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <gtest/gtest.h>

namespace {

bool screensRun()
{
    return qEnvironmentVariableIntValue("SARVEL_SETUP_SHOTS") == 1;
}

struct SetupScreensEngine
{
    SetupScreensEngine()
    {
        if (screensRun() && qEnvironmentVariableIntValue("SARVEL_WEB_PAGES_TEST") != 1)
            QtWebEngineQuick::initialize();
    }
} setupScreensEngine;

// Pixels of `area` that differ clearly from the background.
int inked(const QImage &shot, const QRect &area, QColor background)
{
    int count = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue()) > 40)
                ++count;
        }
    return count;
}

// Lets the event loop run for `ms`, so animations and loaders settle.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

class SetupScreens : public SarvelTest
{
protected:
    void SetUp() override
    {
        if (!screensRun())
            GTEST_SKIP() << "needs the web engine under an X server (the setup_screens_xvfb test)";
        SarvelTest::SetUp();
        AppFont::shared()->registerFonts(QStringLiteral(SARVEL_SOURCE_DIR "/resources/fonts"));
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
        if (!screensRun())
            return;
        window.reset();
        engine.reset();
        MeboAppStateManager::shared()->resetTimer();
        MeboAppStateManager::shared()->setIsCountdownPresented(false);
        WorkspaceLineup::setShared(nullptr);
        Workspace::setShared(nullptr);
        SarvelTest::TearDown();
    }
    void load(const QByteArray &body, int height = 720)
    {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->addImageProvider(QStringLiteral("appicon"), new AppIconProvider);
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport QtQuick.Window\nimport Sarvel\nWindow {\n width: 1100; height: "
                          + QByteArray::number(height) + "; visible: true\n color: \"#0b0b0f\"\n" + body + "\n}\n",
                          QUrl(QStringLiteral("qrc:/setup-screens-test/Scene.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window) << qPrintable(component.errorString());
    }
    QQuickItem *named(const char *name) const { return window->findChild<QQuickItem *>(QLatin1String(name)); }
    // Waits for the named web view to show its page.
    void waitShown(const char *name)
    {
        QQuickItem *view = named(name);
        ASSERT_TRUE(view) << name;
        if (!view->property("shown").toBool()) {
            QSignalSpy shown(view, SIGNAL(shownChanged()));
            ASSERT_TRUE(shown.wait(90000)) << name << " never showed its page";
        }
    }
    QImage shoot(const QString &name)
    {
        settle(600);
        QImage shot = window->grabWindow().convertToFormat(QImage::Format_RGB32);
        const QString dir = qEnvironmentVariable("SARVEL_SETUP_SHOT_DIR");
        if (!dir.isEmpty())
            shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        return shot;
    }
    QRect rectOf(const char *name) const
    {
        QQuickItem *item = named(name);
        if (!item || !item->isVisible())
            return {};
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toRect();
    }

    FakeWorkspace workspace;
    std::unique_ptr<WorkspaceLineup> lineup;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
};

TEST_F(SetupScreens, Card)
{
    load("SessionSetupView { objectName: 'subject'; x: 270; y: 60; width: 560; showsCard: true }");
    waitShown("workspaceLogo");
    const QImage shot = shoot("setup-card");
    EXPECT_GT(inked(shot, rectOf("subject"), QColor(0x0b, 0x0b, 0x0f)), 3000);
    EXPECT_GT(inked(shot, rectOf("workspaceLogo"), QColor(0x0b, 0x0b, 0x0f)), 40);
    EXPECT_GT(inked(shot, rectOf("workspaceTiles"), QColor(0x0b, 0x0b, 0x0f)), 300);
}

TEST_F(SetupScreens, Editor)
{
    lineup->presentEditor();
    load("WorkspaceLineupOverlay { objectName: 'subject'; anchors.fill: parent }");
    QQuickItem *grid = nullptr;
    for (int i = 0; i < 200 && !(grid = named("lineupGrid")); ++i)
        settle(50);
    ASSERT_TRUE(grid);
    if (grid->property("count").toInt() == 0) {
        QSignalSpy counted(grid, SIGNAL(countChanged()));
        ASSERT_TRUE(counted.wait(10000));
    }
    EXPECT_EQ(grid->property("count").toInt(), 5);
    const QImage shot = shoot("lineup-editor");
    EXPECT_GT(inked(shot, rectOf("lineupGrid"), QColor(8, 8, 11)), 400);
}

TEST_F(SetupScreens, FocusPageSetUpFace)
{
    // Tall enough that the timer card below the hero is on screen without scrolling.
    load("MeboFocusSessionView { objectName: 'subject'; anchors.fill: parent }", 1000);
    waitShown("focusHero");
    const QImage shot = shoot("focus-setup-face");
    EXPECT_GT(inked(shot, rectOf("focusHero"), QColor(0x0b, 0x0b, 0x0f)), 400);
    EXPECT_GT(inked(shot, rectOf("timerDigits"), QColor(0x0b, 0x0b, 0x0f)), 50);
}

TEST_F(SetupScreens, FocusPageSessionFace)
{
    MeboAppStateManager::shared()->startSession(QStringLiteral("Write the essay introduction"), 25, QString(), false);
    MeboAppStateManager::shared()->setIsCountdownPresented(false);
    load("MeboFocusSessionView { objectName: 'subject'; anchors.fill: parent }");
    waitShown("dialTime");
    const QImage shot = shoot("focus-session-face");
    EXPECT_GT(inked(shot, rectOf("dialTime"), QColor(0x0b, 0x0b, 0x0f)), 100);
    EXPECT_GT(inked(shot, rectOf("sessionFace"), QColor(0x0b, 0x0b, 0x0f)), 5000);
}

TEST_F(SetupScreens, Countdown)
{
    MeboAppStateManager::shared()->startSession(QStringLiteral("Write the essay introduction"), 25, QString(), false);
    load("FocusCountdownView { objectName: 'subject'; anchors.fill: parent }");
    waitShown("dialTime");
    const QImage shot = shoot("countdown");
    EXPECT_GT(inked(shot, rectOf("dialTime"), QColor(0x0b, 0x0b, 0x0f)), 100);
    EXPECT_GT(inked(shot, rectOf("countdownGoal"), QColor(0x0b, 0x0b, 0x0f)), 100);
}
