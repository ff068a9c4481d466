#include "AppFont.h"
#include "ScreenCheck.h"
#include "ScreenshotChecks.h"
#include "SharedAppState.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(SarvelPlugin)

// The gallery shows every component; each tile must have drawn something. Under Xvfb (the
// "gallery_screenshot" test) it runs on a real X server and keeps the picture for a look.
// The views' looks come from what the application builds; the test's own stand-ins serve here,
// with the session state whose page tints the switches.
class GalleryScreenshot : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        session = std::make_unique<SharedSession>(stateServices(Clock::system()));
    }
    void TearDown() override
    {
        session.reset();
        SarvelTest::TearDown();
    }

    std::unique_ptr<SharedSession> session;
};

TEST_F(GalleryScreenshot, EveryComponentDraws)
{
    AppFont::shared()->registerFonts(QStringLiteral(SARVEL_SOURCE_DIR "/resources/fonts"));
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    view.setSource(QUrl(QStringLiteral("qrc:/Sarvel/DesignSystem/Gallery.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready)
        << qPrintable(view.errors().isEmpty() ? QString() : view.errors().first().toString());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QQuickItem *root = view.rootObject();
    ASSERT_TRUE(root);
    // The timed reveals (signature, closing loader, word reveal) reach their end state.
    EXPECT_TRUE(QTest::qWaitFor([&] { return root->property("settled").toBool(); }, 8000));
    QMetaObject::invokeMethod(root, "showPointerGlows");
    // The hover layers fade in: the picture waits for their end.
    EXPECT_TRUE(settleUntilStill(root));

    const QImage shot = view.grabWindow().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    const QString out = qEnvironmentVariable("SARVEL_GALLERY_SHOT");
    if (!out.isEmpty())
        shot.save(out);

    const qreal dpr = shot.devicePixelRatio();
    const QColor background = root->property("color").value<QColor>();
    const QList<QQuickItem *> tiles = root->findChildren<QQuickItem *>();
    int checked = 0;
    for (QQuickItem *item : tiles) {
        if (!item->objectName().startsWith(QLatin1String("tile-")))
            continue;
        const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const QRect px((scene.topLeft() * dpr).toPoint(), (scene.size() * dpr).toSize());
        const int ink = inkedPixels(shot, px, background, 1, 24);
        EXPECT_GT(ink, 80) << qPrintable(item->objectName()) << " drew nothing";
        ++checked;
    }
    EXPECT_GE(checked, 16);

    // Every tile's caption is shown whole, no piece stands outside its card and no control wears
    // the stock style: the dark controls are the design system's own.
    const QStringList faults = ScreenCheck::faults(view.contentItem(),
                                                   {"Colour tokens", "Tab themes", "Adaptive glass, liquid glass",
                                                    "Obsidian cards with bento glow", "Glass box", "Border trace confirm",
                                                    "Dark controls", "Border glow buttons", "Glass switch",
                                                    "Glass pill and rim light", "Quiet action, divider, symbols",
                                                    "Page header and word reveal", "Logo trace loader", "Signature title",
                                                    "Scroll reveal and gradual blur", "Cancel", "Paste your token", "School",
                                                    "Access token"});
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QLatin1Char('\n')));
}
