#include "AppFont.h"
#include "StandInServices.h"
#include "FakeScriptRunner.h"
#include "FakeWorkspace.h"
#include "QmlEngineHost.h"
#include "ScreenCheck.h"
#include "StandInCompositor.h"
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

#include <functional>

// The video check's own window: over everything, frameless, the size of the main screen, a fresh
// panel each time it is shown, destroyed after the fade.
class VideoCheckWindowTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        AppFont::shared()->registerFonts(QStringLiteral(SARVEL_SOURCE_DIR "/resources/fonts"));
        blocker = std::make_unique<AppBlockingManager>(&workspace, &scripts, prefs(), standInAccount(), sweepLane);
        manager = std::make_unique<VideoCheckManager>(VideoCheckManager::Services{blocker.get()});
        VideoCheckManager::setShared(manager.get());
    }
    void TearDown() override
    {
        VideoCheckManager::setShared(nullptr);
        manager.reset();
        blocker.reset();
        SarvelTest::TearDown();
    }
    // Fades the panel out and waits for its window and engine to go.
    void dismissAndWait()
    {
        QSignalSpy engineGone(&engines, &QmlEngineHost::engineDestroyed);
        manager->dismiss();
        ASSERT_TRUE(engineGone.wait(30000)) << "the video check's window did not fade out and go";
    }

    FakeWorkspace workspace;
    FakeScriptRunner scripts;
    TestLane sweepLane;
    std::unique_ptr<AppBlockingManager> blocker;
    std::unique_ptr<VideoCheckManager> manager;
    QmlEngineHost engines{[] {
        auto *e = new QQmlEngine();
        e->addImportPath(QStringLiteral("qrc:/"));
        return e;
    }};
};

TEST_F(VideoCheckWindowTest, CoversTheScreenAndFadesOut)
{
    VideoCheckWindow glue(&engines, manager.get());
    EXPECT_EQ(glue.window(), nullptr) << "made on first use only";

    manager->present(QStringLiteral("https://www.youtube.com/watch?v=AAAAAAAAAAA"));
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
                                                    VideoCheckManager::backToWorkText(), manager->checkButtonText()});
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QLatin1Char('\n')));

    // Faded out: the window, its panel and the engine are gone.
    QPointer<QQuickWindow> shown(window);
    ASSERT_NO_FATAL_FAILURE(dismissAndWait());
    EXPECT_FALSE(shown);
    EXPECT_FALSE(glue.window());
    EXPECT_FALSE(first);
    EXPECT_FALSE(engines.engine());
    EXPECT_EQ(manager->link(), "https://www.youtube.com/watch?v=AAAAAAAAAAA");

    manager->present(QStringLiteral("https://youtu.be/BBBBBBBBBBB"));
    ASSERT_TRUE(glue.window());
    EXPECT_TRUE(glue.window()->isVisible());
    EXPECT_TRUE(glue.panel());
}

// Where the compositor announces that it blurs what lies behind a window that asks (KDE Plasma's
// KWin does, on the root window), the window asks for the whole desktop beneath it to be blurred;
// where no compositor runs, or it offers no blur, the window asks nothing and its veil dims the
// desktop. Run under Xvfb ("video_check_blur_xvfb"), with a stand-in compositor.
TEST_F(VideoCheckWindowTest, TheDesktopIsBlurredBehindWhereTheCompositorOffersIt)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (the video_check_blur_xvfb test)";
    StandInCompositor compositor;
    ASSERT_TRUE(compositor.connected());
    const QByteArray blur = QByteArrayLiteral("_KDE_NET_WM_BLUR_BEHIND_REGION");
    VideoCheckWindow glue(&engines, manager.get());
    const struct
    {
        const char *name;
        std::function<void()> desktop;
        bool blurred;
    } cases[] = {
        {"a compositor that offers no blur", [&] { compositor.start(); }, false},
        {"a compositor that offers it", [&] { compositor.announce(blur); }, true},
        {"no compositor any more", [&] { compositor.stop(); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.desktop();
        manager->present(QStringLiteral("https://www.youtube.com/watch?v=AAAAAAAAAAA"));
        ASSERT_TRUE(glue.window());
        const auto asked = compositor.property(glue.window(), blur);
        EXPECT_EQ(asked.has_value(), c.blurred);
        if (asked)
            EXPECT_TRUE(asked->isEmpty()) << "no rectangles: the whole window";
        ASSERT_NO_FATAL_FAILURE(dismissAndWait());
    }
}
