/*
 * Accepts loopback connections, cuts the bytes each one sends into HTTP requests, and records and
 * answers them in order of arrival. A request goes from handleConnection(), which buffers and
 * parses it, to answer(), which picks a reply and sends it at once, after a delay, on release(),
 * or as an endless stream. Everything runs on the event loop of the thread that owns the server,
 * so a test has to keep that loop running for requests to be taken.
 */
#include "HttpTestServer.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

HttpTestServer::HttpTestServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = m_server.nextPendingConnection()) {
            ++m_connections;
            handleConnection(s);
        }
    });
}

bool HttpTestServer::start()
{
    // Port 0 lets the system pick a free port, so baseUrl() is of use only after this has
    // succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl HttpTestServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void HttpTestServer::on(const QByteArray &method, const QByteArray &path, Reply reply)
{
    m_canned.insert(method + ' ' + path, std::move(reply));
}

void HttpTestServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

bool HttpTestServer::waitForRequests(int count, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    // qWait() runs the event loop, which the sockets need to deliver anything. The count includes
    // requests recorded before this call, back to the last clearRequests().
    while (m_requests.size() < count && t.elapsed() < timeoutMs)
        QTest::qWait(5);
    return m_requests.size() >= count;
}

void HttpTestServer::handleConnection(QTcpSocket *socket)
{
    // Shared with the lambda below, so that part of a request survives from one readyRead to the
    // next.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        // One read may bring several requests or only part of one: the loop takes whole ones and
        // leaves the rest in the buffer.
        for (;;) {
            const int headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            Request r;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.method = first.value(0);
            const QByteArray target = first.value(1);
            const int q = target.indexOf('?');
            r.path = q < 0 ? target : target.left(q);
            r.query = q < 0 ? QByteArray() : target.mid(q + 1);
            for (int i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const int colon = line.indexOf(':');
                if (colon > 0)
                    r.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
            }
            const int length = r.headers.value("content-length", "0").toInt();
            // With headerEnd at 60 and a length of 10, the request is whole at 74 bytes. Until
            // then nothing is removed, and the headers are parsed again on the next read.
            if (buffer->size() < headerEnd + 4 + length)
                return;
            r.body = buffer->mid(headerEnd + 4, length);
            buffer->remove(0, headerEnd + 4 + length);
            m_requests.append(r);
            emit requestReceived();
            answer(socket, r);
        }
    });
}

void HttpTestServer::answer(QTcpSocket *socket, const Request &request)
{
    Reply reply;
    const QByteArray key = request.method + ' ' + request.path;
    if (m_canned.contains(key))
        reply = m_canned.value(key);
    else if (m_fallback)
        reply = m_fallback(request);
    else
        reply = Reply{404, R"({"error":"not found"})"};

    // The socket deletes itself on disconnect, which may come before a delayed or held reply is
    // sent.
    QPointer<QTcpSocket> guard(socket);
    // Checked first, so a streaming reply ignores its status, delay, hold and hang-up.
    if (reply.streams) {
        ++m_streams;
        QByteArray head = "HTTP/1.1 200 Status\r\n";
        for (const auto &h : reply.headers)
            head += h.first + ": " + h.second + "\r\n";
        head += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        socket->write(head);
        const QByteArray piece = reply.body.isEmpty() ? QByteArray(64 * 1024, 'x') : reply.body;
        // The size is in hex and counts the piece alone: 64 KiB gives "10000", and 65545 bytes
        // with the framing.
        const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        // At most 256 KiB every 5 ms (about 50 MB a second), kept a few chunks ahead of the
        // client: what a test sees sent is what a client read or was about to.
        auto more = [this, guard, chunk, size = piece.size()] {
            for (qint64 sent = 0; sent < 256 * 1024 && guard && guard->state() == QAbstractSocket::ConnectedState &&
                 guard->bytesToWrite() < 4 * chunk.size();
                 sent += chunk.size()) {
                guard->write(chunk);
                m_streamed += size;
            }
        };
        // As a child of the socket the timer goes with it, which ends the stream.
        auto *beat = new QTimer(socket);
        connect(beat, &QTimer::timeout, socket, more);
        beat->start(5);
        more();
        return;
    }
    auto send = [guard, reply] {
        if (!guard)
            return;
        if (reply.hangUp) {
            guard->abort();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
        for (const auto &h : reply.headers)
            out += h.first + ": " + h.second + "\r\n";
        if (reply.chunked) {
            out += "Transfer-Encoding: chunked\r\nConnection: keep-alive\r\n\r\n";
            // A body of 100000 bytes goes out as pieces of 65536 and 34464. An empty body skips
            // the loop, leaving just the closing zero chunk.
            for (qsizetype at = 0; at < reply.body.size(); at += 64 * 1024) {
                const QByteArray piece = reply.body.mid(at, 64 * 1024);
                out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
            }
            out += "0\r\n\r\n";
        } else {
            out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
            out += "Connection: keep-alive\r\n\r\n";
            out += reply.body;
        }
        guard->write(out);
        guard->flush();
    };
    if (reply.held)
        m_held.append(send);
    else if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, socket, send);
    else
        send();
}

void HttpTestServer::release(int index)
{
    if (index < 0 || index >= m_held.size())
        return;
    // Taken out before it is sent, so later replies move down: after release(1), the former third
    // is at index 1.
    const auto send = m_held.takeAt(index);
    send();
}
