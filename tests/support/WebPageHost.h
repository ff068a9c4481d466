#pragma once

// The application's web pages in a window of their own, for the tests that run the real web
// engine under an X server (SARVEL_WEB_PAGES_TEST=1, set by their Xvfb test); skipped elsewhere.
// Only the view tests include this (it needs Qt Quick).

#include "EventLoopWait.h"
#include "SharedAppState.h"
#include "TestEnvironment.h"

#include <QByteArray>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

inline bool webPagesRun()
{
    return qEnvironmentVariableIntValue("SARVEL_WEB_PAGES_TEST") == 1;
}

// Repeater and Loader items are found through the item tree, not the object tree.
inline QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

// A test of web pages shown in a window that QML text makes; the window keeps the pages'
// messages in its `messages` list.
// Pages reach the app's services through their singletons: the test's stand-ins serve, with a
// session state built as the application builds it.
class WebPageHostTest : public SarvelTest
{
protected:
    // `ctestName` is the Xvfb test that runs these.
    explicit WebPageHostTest(const char *ctestName) : m_ctestName(ctestName) {}

    // Subclasses call this first and return when it skipped (`IsSkipped()`).
    void SetUp() override
    {
        SarvelTest::SetUp();
        if (!webPagesRun())
            GTEST_SKIP() << "needs the web engine under an X server (the " << m_ctestName << " test)";
        session = std::make_unique<SharedSession>(stateServices(Clock::system()));
    }
    // The window goes before the state its pages read, and both before the test's services.
    void TearDown() override
    {
        window.reset();
        engine.reset();
        session.reset();
        SarvelTest::TearDown();
    }

    // Shows the window `qml` makes, with the Sarvel module importable; `url` names the text.
    void show(const char *qml, const QString &url)
    {
        window.reset();
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(engine.get());
        component.setData(qml, QUrl(url));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window) << qPrintable(component.errorString());
    }

    QStringList messages() const { return window->property("messages").toStringList(); }

    std::unique_ptr<SharedSession> session;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;

private:
    const char *m_ctestName;
};
