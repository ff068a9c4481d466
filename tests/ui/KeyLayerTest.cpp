// A layer gives the keyboard back to what had it when it opened, the first layer the application
// makes too: a page's first sheet can be made late (a busy machine incubates it after the student
// has moved the keyboard), and its opener had the keyboard before any layer existed.
#include "TestEnvironment.h"
#include "EventLoopWait.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(SarvelPlugin)

namespace {
// A button on a page, and a sheet made by a Loader over it, as the set-up modal is made over the
// dashboard; the page takes nothing while the sheet stands.
const char *kScene = R"QML(
import QtQuick
import Sarvel

Window {
    id: win
    width: 400; height: 300; visible: true
    property bool sheetOpen: false
    Item {
        anchors.fill: parent
        enabled: !win.sheetOpen
        Rectangle { objectName: "opener"; width: 120; height: 40; activeFocusOnTab: true }
    }
    Loader {
        anchors.fill: parent
        active: win.sheetOpen
        sourceComponent: FocusScope {
            id: sheet
            KeyLayer { open: sheet.visible; scope: sheet; fence: true }
            Component.onCompleted: forceActiveFocus()
            Rectangle { objectName: "inSheet"; y: 100; width: 120; height: 40; focus: true; activeFocusOnTab: true }
        }
    }
}
)QML";
} // namespace

// Run alone (as CTest runs each case), the sheet's layer is the first this process makes.
TEST(KeyLayer, TheFirstLayerMadeGivesTheKeysBackToItsOpener)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(kScene, QUrl(QStringLiteral("qrc:/key-layer-test/Scene.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    ASSERT_TRUE(window) << qPrintable(component.errorString());
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto *opener = window->findChild<QQuickItem *>(QStringLiteral("opener"));
    ASSERT_TRUE(opener);
    opener->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_EQ(window->activeFocusItem(), opener);

    window->setProperty("sheetOpen", true);
    ASSERT_TRUE(waitUntil([&] { return window->activeFocusItem() && window->activeFocusItem()->objectName() == "inSheet"; }, 20000))
        << "the sheet did not take the keyboard";
    window->setProperty("sheetOpen", false);
    EXPECT_TRUE(waitUntil([&] { return window->activeFocusItem() == opener; }, 20000))
        << "the keys went to " << (window->activeFocusItem() ? window->activeFocusItem()->metaObject()->className() : "nothing");
}
