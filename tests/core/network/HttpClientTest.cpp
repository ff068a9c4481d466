#include "HttpTestServer.h"

#include "network/Endpoints.h"
#include "network/HttpClient.h"
#include "network/SecureNetwork.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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

// A server on a thread of its own that answers one request with a body that never ends, as fast
// as the client takes it: it goes on sending while the test's own thread is held.
class EndlessServerThread
{
public:
    EndlessServerThread()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&at), size) != 0 || ::listen(m_listener, 1) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&at), &size) != 0)
            return;
        m_port = ntohs(at.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~EndlessServerThread()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/feed").arg(m_port)); }
    bool listening() const { return m_port != 0; }
    qint64 sent() const { return m_sent; }

private:
    void serve()
    {
        pollfd waiting{m_listener, POLLIN, 0};
        while (!m_stop && ::poll(&waiting, 1, 50) <= 0) {
        }
        if (m_stop)
            return;
        const int client = ::accept(m_listener, nullptr, nullptr);
        QByteArray asked;
        char in[4096];
        while (!asked.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(client, in, sizeof in, 0);
            if (n <= 0)
                break;
            asked.append(in, n);
        }
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        const QByteArray piece(64 * 1024, 'x');
        const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        bool open = ::send(client, head.constData(), head.size(), MSG_NOSIGNAL) == head.size();
        pollfd writing{client, POLLOUT, 0};
        while (open && !m_stop) {
            if (::poll(&writing, 1, 50) <= 0 || !(writing.revents & POLLOUT))
                continue;
            open = ::send(client, chunk.constData(), chunk.size(), MSG_NOSIGNAL) == chunk.size();
            if (open)
                m_sent += piece.size();
        }
        ::close(client);
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_sent{0};
    std::thread m_thread;
};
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

// The read buffer holds from the start of a request, with a body or without: while this thread is
// busy elsewhere, the network reads no further ahead of the reader than its buffer and what the
// system holds in the connection, however long the body goes on.
TEST(HttpClientTest, AFastEndlessBodyIsNotReadAheadWhileTheApplicationIsBusy)
{
    for (const QByteArray &verb : {QByteArray("GET"), QByteArray("POST")}) {
        SCOPED_TRACE(verb.constData());
        EndlessServerThread server;
        ASSERT_TRUE(server.listening());
        const qint64 cap = 1024 * 1024;
        std::optional<HttpResult> result;
        QObject context;
        HttpClient::send(verb, QNetworkRequest(server.url()), verb == "POST" ? QByteArray("{}") : QByteArray(), 0, cap,
                         &context, [&](const HttpResult &r) { result = r; });
        // Held once the request is on its way, as a busy machine holds an application.
        QTimer::singleShot(0, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); });
        for (int i = 0; i < 3000 && !result; ++i)
            QTest::qWait(10);
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->tooLarge);
        EXPECT_LT(server.sent(), cap + 32 * 1024 * 1024) << "the network read on while the application was held";
    }
}
