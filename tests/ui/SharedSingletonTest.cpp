#include "SharedSingleton.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A service as the app holds one: a single instance the app sets, reached through shared().
class CountingService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count CONSTANT)
public:
    int count() const { return 7; }

    static CountingService *shared() { return s_shared; }
    static void setShared(CountingService *s) { s_shared = s; }

private:
    static inline CountingService *s_shared = nullptr;
};

} // namespace

// QML reads the app's own instance, and an engine that goes away (the window closes) leaves it
// alive for the tray and the next window.
TEST(SharedSingletonTest, QmlReadsTheAppsInstanceAndTheEngineLeavesItAlive)
{
    auto *app = new CountingService;
    QPointer<CountingService> watched(app);
    CountingService::setShared(app);
    qmlRegisterSingletonType<CountingService>("SharedSingletonTest", 1, 0, "CountingService",
                                              &SharedSingleton<CountingService>::create);

    for (int window = 0; window < 2 && watched; ++window) {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport SharedSingletonTest\nQtObject { property int seen: CountingService.count"
                          "\n property QtObject service: CountingService }",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        EXPECT_EQ(root->property("seen").toInt(), 7);
        EXPECT_EQ(root->property("service").value<QObject *>(), app);
    }
    EXPECT_TRUE(watched) << "an engine deleted the app's instance";
    CountingService::setShared(nullptr);
    delete watched.data();
}

#include "SharedSingletonTest.moc"
