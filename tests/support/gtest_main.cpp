#include <gtest/gtest.h>

#ifdef SARVEL_TEST_GUI
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include "QmlMessageCheck.h"
#include "TestEnvironment.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Nothing a test does may reach the real home folder.
    TestEnvironment::isolateProcess();
    // A QML error or warning fails the test that printed it (one printed between tests fails the
    // run).
    if (!QmlMessageCheck::install([](const QString &printed) { ADD_FAILURE() << "QML message: " << printed.toStdString(); }))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
#ifdef SARVEL_TEST_GUI
    // Qt 6.4's FreeType cache can crash while the GUI application object is destroyed after the
    // web engine and several windows have come and gone; the results are in by then.
    std::fflush(nullptr);
    std::_Exit(result);
#endif
    return result;
}
