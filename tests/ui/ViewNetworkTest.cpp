// The views' engines load nothing from the network: an image or component address that came
// from outside must not make a request, whatever view it reaches.
#include "HttpTestServer.h"
#include "LocalOnlyNetworkAccess.h"
#include "QmlEngineHost.h"
#include "QmlMessageCheck.h"
#include "TestEnvironment.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

// A local server plays the remote host, so a request that got through would be on record. The
// final checks need each other: an Error status alone cannot tell a refused load from a bad
// picture, and an empty request list alone could mean that nothing was tried.
TEST(ViewNetwork, EnginesOfTheHostRefuseRemoteLoads)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.setFallback([](const HttpTestServer::Request &) {
        HttpTestServer::Reply r;
        r.headers = {{"Content-Type", "image/png"}};
        return r;
    });
    QObject user;
    // The factory hands over a bare engine, so the refusal has to be put in place outside it.
    QmlEngineHost engines([] { return new QQmlEngine(); });
    QQmlEngine *engine = engines.acquire(&user);
    const QByteArray remote = server.baseUrl().toString().toUtf8();
    // The refused image says why.
    const QmlMessageCheck::Expected refused(QStringLiteral("Image: The views load nothing from the network"));
    QQmlComponent component(engine);
    // The scene's own address is a qrc one, which leaves the two sources as its only remote
    // addresses. The aliases bring both statuses, with their change signals, up to the root
    // object.
    component.setData("import QtQuick\nItem {\n"
                      " property alias imageStatus: picture.status\n"
                      " property alias loaderStatus: loader.status\n"
                      " Image { id: picture; source: '" +
                          remote +
                          "/cover.png' }\n"
                          " Loader { id: loader; source: '" +
                          remote +
                          "/Panel.qml' }\n"
                          "}\n",
                      QUrl(QStringLiteral("qrc:/view-network-test/Scene.qml")));
    std::unique_ptr<QObject> scene(component.create());
    ASSERT_TRUE(scene) << qPrintable(component.errorString());
    QSignalSpy image(scene.get(), SIGNAL(imageStatusChanged()));
    QSignalSpy loader(scene.get(), SIGNAL(loaderStatusChanged()));
    // Status values of Image and Loader: 2 is Loading, 3 is Error.
    if (scene->property("imageStatus").toInt() == 2)
        image.wait(5000);
    // A load that has already failed sends no further signal, so an unconditional wait would sit
    // out its five seconds.
    if (scene->property("loaderStatus").toInt() == 2)
        loader.wait(5000);
    EXPECT_EQ(scene->property("imageStatus").toInt(), 3);
    EXPECT_EQ(scene->property("loaderStatus").toInt(), 3);
    EXPECT_TRUE(server.requests().isEmpty()) << server.requests().first().path.constData();
    EXPECT_TRUE(refused.seen());
    // The scene goes first, since its objects must not outlive the engine that made them.
    scene.reset();
    engines.release(&user);
}

TEST(ViewNetwork, OnlyWhatTheApplicationCarriesIsLocal)
{
    struct Case
    {
        const char *url;
        bool local;
    };
    // The scheme decides, not how near the host is: loopback over http is refused too. The last
    // address has a host but no scheme, so a check that merely looked for http would let it
    // through.
    for (const Case &c :
         {Case{"qrc:/Sarvel/Main.qml", true}, Case{"file:///usr/share/icons/a.png", true},
          Case{"data:image/png;base64,AAAA", true}, Case{"http://127.0.0.1/x", false}, Case{"https://example.org/x.png", false},
          Case{"ftp://example.org/x", false}, Case{"//example.org/x", false}})
        EXPECT_EQ(LocalOnlyNetworkAccess::isLocal(QUrl(c.url)), c.local) << c.url;
}
