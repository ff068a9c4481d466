#include "HttpTestServer.h"
#include "SecondCopy.h"

#include "network/HttpClient.h"
#include "network/SecureNetwork.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTest>
#include <gtest/gtest.h>
#include <cstdio>

// The session's transfer thread hands its events to the application object, so the session
// has to be gone before that object is; otherwise a late event on that thread (a connection
// closing as the process ends) reaches an application object that no longer exists. A second
// copy of this program makes a request and says, as it ends, which came first.
TEST(SecureNetworkExit, TheSessionIsDeletedWhileTheApplicationObjectStillExists)
{
    static const char *kChild = "SARVEL_SESSION_EXIT_CHILD";
    if (qEnvironmentVariableIsSet(kChild)) {
        HttpTestServer server;
        ASSERT_TRUE(server.start());
        server.on("GET", "/x", {200, "{}"});
        bool answered = false;
        QObject context;
        HttpClient::send("GET", QNetworkRequest(server.baseUrl().resolved(QUrl("/x"))), {}, 60000, 1024, &context,
                         [&](const HttpResult &r) { answered = r.ok(); });
        for (int i = 0; i < 6000 && !answered; ++i)
            QTest::qWait(10);
        ASSERT_TRUE(answered);
        QObject::connect(SecureNetwork::session(), &QObject::destroyed, [] {
            std::printf(QCoreApplication::instance() ? "session deleted before the application object\n"
                                                     : "session deleted after the application object\n");
            std::fflush(stdout);
        });
        return;
    }
    const QByteArray out = runSecondCopy(kChild);
    EXPECT_TRUE(out.contains("session deleted before the application object")) << out.constData();
}
