#include "HttpTestServer.h"

#include "network/Endpoints.h"
#include "network/HttpClient.h"
#include "network/SecureNetwork.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {
std::optional<HttpResult> sendAndWait(const QByteArray &verb, const QUrl &url, int timeoutMs = 5000, bool abortAtOnce = false,
                                      qint64 maxBody = 64 * 1024)
{
    std::optional<HttpResult> result;
    QObject context;
    QNetworkReply *reply = HttpClient::send(verb, QNetworkRequest(url), "{}", timeoutMs, maxBody, &context,
                                            [&](const HttpResult &r) { result = r; });
    if (abortAtOnce)
        reply->abort();
    for (int i = 0; i < 1000 && !result; ++i)
        QTest::qWait(10);
    return result;
}
// The process's resident memory, in bytes.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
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
    HttpClient::get(QNetworkRequest(server.baseUrl().resolved(QUrl("/a"))), 0, 1024, context, [&](const HttpResult &) { called = true; });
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

// Each call names the most it reads of a body: up to it the body comes whole, whether its length
// is announced or it comes in chunks; one that announces more, or goes past it, ends the reply as
// too large, with neither status nor body.
TEST(HttpClientTest, ABodyIsReadUpToItsCap)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    const qint64 cap = 1000 * 1024;
    struct Case
    {
        qint64 size;
        bool tooLarge;
    };
    for (const bool chunked : {false, true}) {
        for (const Case c : {Case{0, false}, Case{cap - 1, false}, Case{cap, false}, Case{cap + 1, true}, Case{3 * cap, true}}) {
            SCOPED_TRACE(std::to_string(c.size) + (chunked ? " bytes in chunks" : " bytes"));
            HttpTestServer::Reply reply{200, QByteArray(c.size, 'b')};
            reply.chunked = chunked;
            server.on("GET", "/body", reply);
            const auto r = sendAndWait("GET", server.baseUrl().resolved(QUrl("/body")), 5000, false, cap);
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->tooLarge, c.tooLarge);
            EXPECT_EQ(r->ok(), !c.tooLarge);
            EXPECT_EQ(r->answered(), !c.tooLarge);
            EXPECT_EQ(r->status, c.tooLarge ? 0 : 200);
            EXPECT_EQ(r->body, c.tooLarge ? QByteArray() : QByteArray(c.size, 'b'));
            EXPECT_FALSE(r->timedOut);
            EXPECT_FALSE(r->cancelled);
        }
    }
}

// A body that streams for ever (no length announced) is read up to the cap and no further: the
// reply ends at once as too large, the connection is dropped, and memory stays bounded.
TEST(HttpClientTest, ABodyThatNeverEndsStopsAtTheCap)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    HttpTestServer::Reply endless;
    endless.streams = true;
    server.on("GET", "/feed.ics", endless);
    const qint64 cap = 4 * 1024 * 1024;
    const qint64 before = residentBytes();
    QElapsedTimer took;
    took.start();
    // A short time-out: a reader without a cap holds all it gets until then.
    const auto r = sendAndWait("GET", server.baseUrl().resolved(QUrl("/feed.ics")), 4000, false, cap);
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->tooLarge);
    EXPECT_FALSE(r->timedOut) << "the reply ran until its time-out instead of stopping at the cap";
    EXPECT_TRUE(r->body.isEmpty());
    EXPECT_FALSE(r->ok());
    EXPECT_LT(took.elapsed(), 4000);
    // What was sent is about the cap and what the network held ahead of it, not more.
    const qint64 streamed = server.streamedBytes();
    EXPECT_GE(streamed, cap);
    EXPECT_LT(streamed, cap + 32 * 1024 * 1024);
    QTest::qWait(300);
    EXPECT_LT(server.streamedBytes() - streamed, 2 * 1024 * 1024) << "the server went on sending after the reply ended";
    EXPECT_LT(residentBytes() - before, 64LL * 1024 * 1024);
}
