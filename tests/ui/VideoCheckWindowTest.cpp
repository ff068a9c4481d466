#include "AppFont.h"
#include "FakeScriptRunner.h"
#include "FakeWorkspace.h"
#include "TestEnvironment.h"
#include "VideoCheckWindow.h"

#include "shield/AppBlockingManager.h"
#include "shield/VideoCheckManager.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

// The video check's own window: over everything, frameless, the size of the main screen, a fresh
// panel each time it is shown, gone after the fade.
class VideoCheckWindowTest : public SarvelTest
{
};

TEST_F(VideoCheckWindowTest, CoversTheScreenAndFadesOut)
{
    AppFont::shared()->registerFonts(QStringLiteral(SARVEL_SOURCE_DIR "/resources/fonts"));
    FakeWorkspace workspace;
    FakeScriptRunner scripts;
    AppBlockingManager blocker(&workspace, &scripts);
    VideoCheckManager manager(&blocker);
    VideoCheckManager::setShared(&manager);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    VideoCheckWindow glue(&engine, &manager);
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

    manager.dismiss();
    QTRY_VERIFY(!window->isVisible());
    EXPECT_EQ(manager.link(), "https://www.youtube.com/watch?v=AAAAAAAAAAA");

    manager.present(QStringLiteral("https://youtu.be/BBBBBBBBBBB"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(glue.window(), window) << "the window is kept";
    EXPECT_FALSE(first) << "the last panel is not reused";
    EXPECT_TRUE(glue.panel());
    VideoCheckManager::setShared(nullptr);
}
