#include "AnimationClock.h"
#include "TestEnvironment.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(SarvelPlugin)

// Runs tests/qml/tst_*.qml with the Sarvel module importable and private data folders.
class Setup : public QObject
{
    Q_OBJECT
public:
    Setup() { TestEnvironment::isolateProcess(); }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        static const bool registered =
            qmlRegisterSingletonInstance("SarvelTest", 1, 0, "AnimationClock", &m_clock) >= 0;
        Q_UNUSED(registered);
    }

private:
    AnimationClock m_clock;
};

QUICK_TEST_MAIN_WITH_SETUP(sarvel_qml, Setup)

#include "tst_qml.moc"
