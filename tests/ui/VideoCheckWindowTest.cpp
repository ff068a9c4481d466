#include "AppFont.h"
#include "StandInServices.h"
#include "FakeScriptRunner.h"
#include "FakeWorkspace.h"
#include "QmlEngineHost.h"
#include "ScreenCheck.h"
#include "TestEnvironment.h"
#include "VideoCheckWindow.h"
#include "TestLane.h"

#include "shield/AppBlockingManager.h"
#include "shield/VideoCheckManager.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

// The video check's own window: over everything, frameless, the size of the main screen, a fresh
// panel each time it is shown, destroyed after the fade.
class VideoCheckWindowTest : public SarvelTest
{};

TEST_F(VideoCheckWindowTest, CoversTheScreenAndFadesOut)
{
    AppFont::shared()->registerFonts(QStringLiteral(SARVEL_SOURCE_DIR "/resources/fonts"));
    FakeWorkspace workspace;
    FakeScriptRunner scripts;
    TestLane sweepLane;
    AppBlockingManager blocker(&workspace, &scripts, prefs(), standInAccount(), sweepLane);
    VideoCheckManager manager({&blocker});
    VideoCheckManager::setShared(&manager);
    QmlEngineHost engines([] {
        auto *e = new QQmlEngine();
        e->addImportPath(QStringLiteral("qrc:/"));
        return e;
    });
    VideoCheckWindow glue(&engines, &manager);
    EXPECT_EQ(glue.window(), nullptr) << "made on first use only";

    manager.present(QStringLiteral("https://www.youtube.com/watch?v=AAAAAAAAAAA"));
    QQuickWindow *window = glue.window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window->geometry(), QGuiApplication::primaryScreen()->geometry());
    QPointer<QQuickItem> first = glue.panel();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), QSizeF(window->size()));
    // The panel as the window shows it: nothing cut, no stock control, its texts there.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QStringList faults = ScreenCheck::faults(window->contentItem(),
                                                   {VideoCheckManager::headline(), VideoCheckManager::explanation(),
                                                    VideoCheckManager::backToWorkText(), manager.checkButtonText()});
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QLatin1Char('\n')));

    // Faded out: the window, its panel and the engine are gone.
    QPointer<QQuickWindow> shown(window);
    QSignalSpy engineGone(&engines, &QmlEngineHost::engineDestroyed);
    manager.dismiss();
    ASSERT_TRUE(engineGone.wait(3000));
    EXPECT_FALSE(shown);
    EXPECT_FALSE(glue.window());
    EXPECT_FALSE(first);
    EXPECT_FALSE(engines.engine());
    EXPECT_EQ(manager.link(), "https://www.youtube.com/watch?v=AAAAAAAAAAA");

    manager.present(QStringLiteral("https://youtu.be/BBBBBBBBBBB"));
    ASSERT_TRUE(glue.window());
    EXPECT_TRUE(glue.window()->isVisible());
    EXPECT_TRUE(glue.panel());
    VideoCheckManager::setShared(nullptr);
}
