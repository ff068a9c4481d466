#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <functional>

// A loopback HTTP/1.1 server for network tests: records every request and answers with canned
// replies (by method and path) or a handler.
class HttpTestServer : public QObject
{
    Q_OBJECT
signals:
    // A request has arrived (it is already in requests()).
    void requestReceived();

public:
    struct Request
    {
        QByteArray method;
        QByteArray path; // without the query
        QByteArray query; // after "?", undecoded
        QMap<QByteArray, QByteArray> headers; // lower-case names
        QByteArray body;
    };

    struct Reply
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers = {{"Content-Type", "application/json"}};
        int delayMs = 0; // answer later (time-out tests)
        bool hangUp = false; // close the connection without answering
        bool held = false; // wait until the test calls release()
        // Answer 200 with a body that never ends (chunked, `body` again and again, or 64 KiB of
        // "x"), about 50 MB a second, until the client hangs up.
        bool streams = false;
        // Send `body` chunked (64 KiB pieces), as a server that does not know its length.
        bool chunked = false;
    };

    using Handler = std::function<Reply(const Request &)>;

    explicit HttpTestServer(QObject *parent = nullptr);

    // Listens on 127.0.0.1 at a free port.
    bool start();
    QUrl baseUrl() const;

    // Canned reply for a method and path ("GET", "/rest/v1/profiles"). Later calls replace it.
    void on(const QByteArray &method, const QByteArray &path, Reply reply);
    // Handler used when no canned reply matches; the default answers 404.
    void setFallback(Handler handler);

    const QList<Request> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // Waits (running the event loop) until `count` requests have arrived.
    bool waitForRequests(int count, int timeoutMs = 30000);

    // Held replies, oldest first. release(i) answers the i-th one still held; a client that
    // gave up meanwhile gets nothing.
    int heldCount() const { return int(m_held.size()); }
    void release(int index = 0);

    // How much of never-ending bodies has been sent so far.
    qint64 streamedBytes() const { return m_streamed; }
    // Connections taken and never-ending bodies begun, for a test that finds too much was sent.
    int connectionCount() const { return m_connections; }
    int streamCount() const { return m_streams; }

private:
    void handleConnection(class QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request);

    QTcpServer m_server;
    QHash<QByteArray, Reply> m_canned;
    Handler m_fallback;
    QList<Request> m_requests;
    QList<std::function<void()>> m_held;
    qint64 m_streamed = 0;
    int m_connections = 0;
    int m_streams = 0;
};
