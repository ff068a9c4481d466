#include "HttpTestServer.h"

#include "network/Endpoints.h"
#include "network/HttpClient.h"
#include "network/SecureNetwork.h"

#include <QNetworkAccessManager>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {
std::optional<HttpResult> sendAndWait(const QByteArray &verb, const QUrl &url, int timeoutMs = 5000, bool abortAtOnce = false)
{
    std::optional<HttpResult> result;
    QObject context;
    QNetworkReply *reply = HttpClient::send(verb, QNetworkRequest(url), "{}", timeoutMs, &context,
                                            [&](const HttpResult &r) { result = r; });
    if (abortAtOnce)
        reply->abort();
    for (int i = 0; i < 1000 && !result; ++i)
        QTest::qWait(10);
    return result;
}
} // namespace

TEST(HttpClientTest, AnyTwoHundredIsSuccess)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    struct Case
    {
        int status;
        bool ok;
    };
    for (const Case c : {Case{200, true}, Case{201, true}, Case{204, true}, Case{299, true}, Case{301, false}, Case{404, false},
                         Case{500, false}}) {
        server.on("POST", "/x", {c.status, c.status == 204 ? QByteArray() : QByteArray("{\"a\":1}")});
        const auto r = sendAndWait("POST", server.baseUrl().resolved(QUrl("/x")));
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->status, c.status);
        EXPECT_EQ(r->ok(), c.ok) << c.status;
        EXPECT_TRUE(r->answered());
    }
    EXPECT_EQ(server.requests().last().body, QByteArray("{}"));
}

TEST(HttpClientTest, TimeOutIsToldApartFromCancel)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.on("GET", "/slow", {200, "late", {}, 3000});
    const auto timedOut = sendAndWait("GET", server.baseUrl().resolved(QUrl("/slow")), 100);
    EXPECT_TRUE(timedOut->timedOut);
    EXPECT_FALSE(timedOut->cancelled);
    EXPECT_FALSE(timedOut->ok());

    const auto cancelled = sendAndWait("GET", server.baseUrl().resolved(QUrl("/slow")), 0, true);
    EXPECT_TRUE(cancelled->cancelled);
    EXPECT_FALSE(cancelled->timedOut);
    EXPECT_EQ(cancelled->status, 0);
}

TEST(HttpClientTest, NoCookieIsKeptBetweenRequests)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.on("GET", "/set", {200, "{}", {{"Set-Cookie", "session=abc; Path=/"}}});
    server.on("GET", "/next", {200, "{}"});
    sendAndWait("GET", server.baseUrl().resolved(QUrl("/set")));
    sendAndWait("GET", server.baseUrl().resolved(QUrl("/next")));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_FALSE(server.requests().at(1).headers.contains("cookie"));
    EXPECT_EQ(SecureNetwork::session()->cache(), nullptr);
}

TEST(HttpClientTest, DroppedContextDropsTheCallback)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.on("GET", "/a", {200, "{}", {}, 50});
    bool called = false;
    auto *context = new QObject;
    HttpClient::get(QNetworkRequest(server.baseUrl().resolved(QUrl("/a"))), 0, context, [&](const HttpResult &) { called = true; });
    delete context;
    server.waitForRequests(1);
    QTest::qWait(200);
    EXPECT_FALSE(called);
}

TEST(EndpointsTest, EnvironmentWinsOverDefault)
{
    qputenv("SARVEL_EXAMPLE_URL", "http://127.0.0.1:9");
    EXPECT_EQ(Endpoints::base("example", "https://example.com").toString(), "http://127.0.0.1:9");
    qunsetenv("SARVEL_EXAMPLE_URL");
}
