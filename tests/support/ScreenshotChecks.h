#pragma once

// Pictures of the views for the tests that run under Xvfb: counting the ink a subject draws,
// letting the event loop settle, and one fixture that shows a piece of QML in a window whose
// engine is set up the way the application sets up its own, and keeps the pictures it takes.
// Only the view tests include this (it needs Qt Quick and the web engine).

#include "AppFont.h"
#include "AppIconProvider.h"
#include "ControlAccessible.h"
#include "ScreenCheck.h"
#include "SurfaceItems.h"
#include "SharedAppState.h"
#include "StandInAccountServices.h"
#include "TestEnvironment.h"

#include <QColor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>
#include <QTest>
#include <QTimer>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

// The background of the application's pages.
inline const QColor kPageBackground(0x0b, 0x0b, 0x0f);

// The background of the admin console's window.
inline const QColor kConsoleBackground(13, 14, 17);

// Pixels of `area` (every `step`th one, each way) that differ from `background` by more than
// `threshold` (summed over the channels).
inline int inkedPixels(const QImage &shot, const QRect &area, QColor background = kPageBackground, int step = 2, int threshold = 40)
{
    int count = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); y += step)
        for (int x = r.left(); x <= r.right(); x += step) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) >
                threshold)
                ++count;
        }
    return count;
}

// Runs the event loop for `ms`, so animations, loaders and pages settle.
inline void settleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds, looking again every `stepMs`, for `ms` at the most.
inline bool settleUntil(const std::function<bool()> &done, int ms, int stepMs = 50)
{
    for (int waited = 0; !done(); waited += stepMs) {
        if (waited >= ms)
            return false;
        settleFor(stepMs);
    }
    return true;
}

// Whether `object` is a QML animation: an Animation, an Animator, a Behavior's or a Transition's.
inline bool isQmlAnimation(const QObject *object)
{
    for (const QMetaObject *m = object->metaObject(); m; m = m->superClass()) {
        if (qstrcmp(m->className(), "QQuickAbstractAnimation") == 0)
            return true;
    }
    return false;
}

// Whether no animation under `root` that comes to an end is running (one set to loop for ever,
// such as a loader's spin, never does).
inline bool isStill(QObject *root)
{
    const QList<QObject *> all = root->findChildren<QObject *>();
    return std::none_of(all.begin(), all.end(), [](QObject *o) {
        return isQmlAnimation(o) && o->property("running").toBool() && o->property("loops").toInt() > 0;
    });
}

// Runs the event loop until `root` is still, for `ms` at the most. A loaded machine draws an
// entrance over far more time than its length; this waits for its end rather than for a time
// that usually covers it.
inline bool settleUntilStill(QObject *root, int ms = 20000)
{
    return settleUntil([root] { return isStill(root); }, ms);
}

// The web engine has to be set up once, before the application object exists. The view tests
// that draw on a real X server (QT_QPA_PLATFORM=xcb, the *_xvfb tests) may show web pages, so
// it is set up for all of them here.
inline const bool kWebEngineBeforeApplication = [] {
    if (qgetenv("QT_QPA_PLATFORM") == "xcb")
        QtWebEngineQuick::initialize();
    return true;
}();

// A view test that shows QML in a window and takes pictures of it. The tests run only when
// `runVariable` is 1 (their CTest entry sets it under Xvfb), or always when it is null, and keep
// their pictures in the folder `shotDirVariable` names.
class ScreenshotTest : public SarvelTest
{
protected:
    ScreenshotTest(const char *runVariable, const char *shotDirVariable)
        : m_runVariable(runVariable), m_shotDirVariable(shotDirVariable)
    {}

    bool running() const { return !m_runVariable || qEnvironmentVariableIntValue(m_runVariable) == 1; }

    // Subclasses call this first and return when it skipped (`running()` is false).
    void SetUp() override
    {
        if (!running())
            GTEST_SKIP() << "draws on a real X server: runs in its Xvfb test, with " << m_runVariable << "=1";
        SarvelTest::SetUp();
        AppFont::shared()->registerFonts(QStringLiteral(SARVEL_SOURCE_DIR "/resources/fonts"));
        // As the application: a screen reader hears the controls through it.
        ControlAccessible::install();
        m_accountServices = std::make_unique<StandInAccountServices>(prefs());
    }
    // Subclasses call `closeScene()` before they take down what the scene shows, and this last.
    void TearDown() override
    {
        if (!running())
            return;
        closeScene();
        m_session.reset();
        m_accountServices.reset();
        SarvelTest::TearDown();
    }
    // Builds and shares the session state the views read (the selected page's tint, the focus
    // buttons), as the application builds it, over `auth` where the test has one; it goes after
    // the scene.
    void shareSession(AccountService *auth = nullptr)
    {
        auto services = stateServices(Clock::system());
        services.auth = auth;
        m_session = std::make_unique<SharedSession>(services);
    }
    void closeScene()
    {
        window.reset();
        engine.reset();
    }

    // Shows `body` (QML items, with the Sarvel module and any further `imports` lines) in a
    // window of `size` filled with `color`, on an engine set up as the application's.
    void load(const QByteArray &body, QSize size, QColor color = kPageBackground, const QByteArray &imports = {})
    {
        closeScene();
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->addImageProvider(QStringLiteral("appicon"), new AppIconProvider);
        QQmlComponent component(engine.get());
        component.setData(imports + "import QtQuick\nimport QtQuick.Window\nimport Sarvel\nWindow {\n width: " +
                              QByteArray::number(size.width()) + "; height: " + QByteArray::number(size.height()) +
                              "; visible: true\n color: \"" + color.name().toLatin1() + "\"\n" + body + "\n}\n",
                          QUrl(QStringLiteral("qrc:/screenshot-test/Scene.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window) << qPrintable(component.errorString());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Scrolls the page called `pageName` (its first child is the flickable) so that the item
    // called `name` starts near the top of the window.
    void scrollPageTo(const char *pageName, const char *name)
    {
        QQuickItem *page = named(pageName);
        QQuickItem *target = named(name);
        ASSERT_TRUE(page && target) << name;
        QQuickItem *flickable = page->childItems().value(0);
        ASSERT_TRUE(flickable && flickable->property("contentY").isValid());
        const qreal y = target->mapToItem(flickable->property("contentItem").value<QQuickItem *>(), QPointF(0, 0)).y();
        flickable->setProperty("contentY", qMax<qreal>(0, y - 20));
    }

    // The item called `name`, through the object tree and then the item tree (items a Repeater
    // or Loader made have no object parent to be found by).
    QQuickItem *named(const char *name) const
    {
        if (!window)
            return nullptr;
        if (auto *item = window->findChild<QQuickItem *>(QLatin1String(name)))
            return item;
        QList<QQuickItem *> queue{window->contentItem()};
        while (!queue.isEmpty()) {
            QQuickItem *item = queue.takeFirst();
            if (item->objectName() == QLatin1String(name))
                return item;
            queue += item->childItems();
        }
        return nullptr;
    }
    // Every shown item called `name`, top to bottom.
    QList<QQuickItem *> allNamed(const char *name) const
    {
        QList<QQuickItem *> out;
        if (!window)
            return out;
        QList<QQuickItem *> queue{window->contentItem()};
        while (!queue.isEmpty()) {
            QQuickItem *item = queue.takeFirst();
            if (item->objectName() == QLatin1String(name) && ScreenCheck::shown(item))
                out << item;
            queue += item->childItems();
        }
        std::sort(out.begin(), out.end(),
                  [](QQuickItem *a, QQuickItem *b) { return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y(); });
        return out;
    }
    // Where the named item stands in the window; empty when it is missing or hidden.
    QRect rectOf(const char *name) const
    {
        QQuickItem *item = named(name);
        if (!item || !item->isVisible())
            return {};
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toRect();
    }
    QQuickItem *waitForItem(const char *name, int ms = 20000)
    {
        QQuickItem *item = nullptr;
        settleUntil([&] { return (item = named(name)) != nullptr; }, ms);
        return item;
    }
    // Until the named web view shows its page and its fade-in has ended (it counts as shown from
    // the fade's start); it is looked up afresh each time, as it may be rebuilt meanwhile.
    bool waitShown(const char *name, int ms = 90000)
    {
        return settleUntil(
            [&] {
                QQuickItem *view = named(name);
                return view && view->property("shown").toBool() && isStill(view);
            },
            ms, 100);
    }
    // Until every visible web view under `under` (the whole window when null) shows its page, its
    // fade-in ended.
    // The scene's items are the window's children, not its content item's.
    bool waitPagesShown(const char *under = nullptr, int ms = 90000)
    {
        QObject *root = under ? static_cast<QObject *>(named(under)) : window.get();
        if (!root)
            return false;
        return settleUntil(
            [root] {
                for (QQuickItem *i : root->findChildren<QQuickItem *>()) {
                    if (i->property("page").isValid() && i->property("shown").isValid() && i->isVisible() &&
                        (!i->property("shown").toBool() || !isStill(i)))
                        return false;
                }
                return true;
            },
            ms, 100);
    }

    // Lets the scene settle for `settleMs` (`shotSettleMs` when negative), then grabs `of` (the
    // scene's window by default) and keeps the picture as `<name>.png`.
    QImage shoot(const QString &name, int settleMs = -1, QQuickWindow *of = nullptr)
    {
        settleFor(settleMs < 0 ? shotSettleMs : settleMs);
        QQuickWindow *w = of ? of : window.get();
        if (!w)
            return {};
        const QImage shot = w->grabWindow().convertToFormat(QImage::Format_RGB32);
        const QString dir = qEnvironmentVariable(m_shotDirVariable);
        if (!dir.isEmpty())
            shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        return shot;
    }

    // Fails the test with every fault the screen check finds in `of`'s scene (the test's own
    // window by default): cut texts, pieces outside their card, stock controls, empty delegate
    // labels, and any of `keyTexts` not shown.
    void checkScreen(const QStringList &keyTexts = {}, const ScreenCheckOptions &options = {}, QQuickWindow *of = nullptr)
    {
        QQuickWindow *w = of ? of : window.get();
        ASSERT_TRUE(w) << "no window to check";
        const QStringList found = ScreenCheck::faults(w->contentItem(), keyTexts, options);
        EXPECT_TRUE(found.isEmpty()) << qPrintable(found.join(QLatin1Char('\n')));
    }

    // Fails unless the item called `name` is drawn in the card shape (continuous corners) with
    // corners of `radius`; a Rectangle's radius would draw circular ones.
    void expectCardShape(const char *name, double radius) const
    {
        QQuickItem *item = named(name);
        ASSERT_TRUE(item) << name << " is not in the scene";
        auto *shape = qobject_cast<CardShape *>(item);
        ASSERT_TRUE(shape) << name << " is a " << item->metaObject()->className() << ", not the card shape";
        EXPECT_DOUBLE_EQ(shape->radius(), radius) << name;
    }

    // As `shoot`, once every web view on screen shows its page (or `waitMs` have passed).
    QImage shootWhenShown(const QString &name, int waitMs = 20000)
    {
        waitPagesShown(nullptr, waitMs);
        return shoot(name);
    }

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<StandInAccountServices> m_accountServices;
    std::unique_ptr<SharedSession> m_session;
    // How long a picture waits for entrance animations and fades by default.
    int shotSettleMs = 800;

private:
    const char *m_runVariable;
    const char *m_shotDirVariable;
};
