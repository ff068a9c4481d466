// What compiling the main window loads. Nothing its first frame shows needs the controls: their
// plugins and their text held that frame back, so the window's menus bring them in once the frame
// is on screen. Each case runs in a process of its own under CTest; run in one process with
// others, a case that already loaded the controls makes the check meaningless, and it says so.
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

namespace {

bool controlsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6QuickTemplates2.so");
}

} // namespace

TEST(MainWindowImports, TheWindowCompilesWithoutTheControlsAndItsMenusBringThemIn)
{
    if (controlsLoaded())
        GTEST_SKIP() << "an earlier case in this process loaded the controls";
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));

    QQmlComponent window(&engine, QUrl(QStringLiteral("qrc:/Sarvel/Main.qml")));
    ASSERT_TRUE(window.isReady()) << qPrintable(window.errorString());
    EXPECT_FALSE(controlsLoaded()) << "a file of the window's first frame imports the controls";

    QQmlComponent menus(&engine, QUrl(QStringLiteral("qrc:/Sarvel/WindowMenus.qml")));
    ASSERT_TRUE(menus.isReady()) << qPrintable(menus.errorString());
    EXPECT_TRUE(controlsLoaded()) << "the menus are made of the controls, so the check can see them load";
}
