#pragma once

// QHttpServer 6.4 reads a whole request body into memory before any handler runs, so a handler
// cannot refuse a large one in time. This listener bounds each request at the socket instead: it
// follows the framing of every connection (head, then the declared length of body) and answers
// a head longer than 16 KiB with 431, a body declared longer than the limit with 413, a body
// of no declared length (chunked) with 411, a head with a line that ends in a bare LF with 400,
// and a head that does not name the server by its own loopback name and port with 421 (a web page after DNS rebinding names its own host), before
// the server sees a byte of that request.
//
// It also keeps the server answering while one local program holds many connections: a request
// has a few seconds to arrive whole, and the open connections stay below the descriptor limit
// (raised to what this process may have). At that cap the connection that has waited longest for
// a request makes room for the newcomer; when every connection is busy with a request, the
// newcomer is told 429 and closed.
//
// It reads nothing itself: it peeks at what arrived before the server's own reader runs, and
// notes what the server left unread after it, so every byte is looked at once.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

class BoundedTcpServer : public QTcpServer
{
public:
    static constexpr qint64 kMaxHead = 16 * 1024;
    // From when the server starts waiting for a request (a new connection, or an answer sent)
    // until the whole request has arrived.
    static constexpr int kRequestMs = 5000;
    // From a whole request until its answer has gone out.
    static constexpr int kAnswerMs = 60000;

    explicit BoundedTcpServer(qint64 maxBody, int maxConnections = connectionLimit(), QObject *parent = nullptr)
        : QTcpServer(parent), m_maxBody(maxBody), m_maxConnections(maxConnections)
    {
        // Taking a connection in can fail (no descriptor left, a peer that gave up first); the
        // listener then stops taking any, so it is started again after a moment.
        connect(this, &QTcpServer::acceptError, this, [this] { QTimer::singleShot(200, this, [this] { resumeAccepting(); }); });
    }

    // Takes the most descriptors this process may have: a desktop session's default (1,024) would
    // let a flood of connections reach the cap long before the hashing is the bound.
    static void raiseDescriptorLimit()
    {
        rlimit r{};
        if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
            r.rlim_cur = r.rlim_max;
            setrlimit(RLIMIT_NOFILE, &r);
        }
    }

    // The most connections open at once: this process's descriptor limit, less room for the
    // database, the outbox and the rest it opens.
    static int connectionLimit()
    {
        rlimit r{};
        if (getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == RLIM_INFINITY)
            return 4096;
        return int(qBound<rlim_t>(8, r.rlim_cur > 72 ? r.rlim_cur - 64 : 8, 4096));
    }

    // Call once the HTTP server is bound to this listener, so these slots run after its own.
    void followServerReads()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            for (const Tracked &p : std::as_const(m_fresh)) {
                if (!p.socket)
                    continue;
                QTcpSocket *socket = p.socket;
                auto state = p.state;
                connect(socket, &QTcpSocket::readyRead, socket, [socket, state] { state->unread = socket->bytesAvailable(); });
            }
            m_fresh.clear();
        });
    }

    // The Host values a request may carry: this computer's loopback names with the port.
    static QList<QByteArray> ownNames(quint16 port)
    {
        const QByteArray p = ':' + QByteArray::number(port);
        QList<QByteArray> names{"127.0.0.1" + p, "localhost" + p, "[::1]" + p};
        if (port == 80)
            names += {"127.0.0.1", "localhost", "[::1]"};
        return names;
    }

    // The framing of one connection's byte stream. Returns 0 while all is well, or the status
    // to refuse with.
    struct Framing
    {
        QByteArray head;
        qint64 bodyLeft = 0;
        qint64 refusedBodyLeft = 0; // of a body refused for its size: what is still to come
        int completed = 0; // requests that have arrived whole

        bool midRequest() const { return !head.isEmpty() || bodyLeft > 0; }

        // An LF in `text` from `from` to `to` that no CR comes right before.
        static bool hasBareLineFeed(const QByteArray &text, qsizetype from, qsizetype to)
        {
            for (qsizetype i = text.indexOf('\n', from); i >= 0 && i < to; i = text.indexOf('\n', i + 1))
                if (i == 0 || text.at(i - 1) != '\r')
                    return true;
            return false;
        }

        int feed(QByteArray data, qint64 maxBody, const QList<QByteArray> &names)
        {
            while (!data.isEmpty()) {
                if (bodyLeft > 0) {
                    const qint64 n = qMin<qint64>(bodyLeft, data.size());
                    bodyLeft -= n;
                    data.remove(0, n);
                    if (bodyLeft == 0)
                        ++completed;
                    continue;
                }
                const qsizetype before = head.size();
                head += data;
                const qsizetype end = head.indexOf("\r\n\r\n");
                // The server's parser also ends a line at a bare LF, where this framing would not
                // see the head end: such a head is refused, never passed on unframed.
                if (hasBareLineFeed(head, before, end < 0 ? head.size() : end + 4))
                    return 400;
                if (end < 0)
                    return head.size() > kMaxHead ? 431 : 0;
                const qsizetype headLength = end + 4;
                if (headLength > kMaxHead)
                    return 431;
                data = data.mid(headLength - before);
                const QByteArray lines = head.left(headLength);
                head.clear();
                bool haveLength = false;
                qint64 length = 0;
                QList<QByteArray> hosts;
                for (const QByteArray &raw : lines.split('\n')) {
                    const qsizetype colon = raw.indexOf(':');
                    if (colon < 0)
                        continue;
                    const QByteArray name = raw.left(colon).trimmed().toLower();
                    const QByteArray value = raw.mid(colon + 1).trimmed();
                    if (name == "transfer-encoding" && value.toLower() != "identity")
                        return 411;
                    if (name == "host")
                        hosts.append(value.toLower());
                    if (name == "content-length") {
                        bool ok = false;
                        const qint64 v = value.toLongLong(&ok);
                        if (!ok || v < 0 || (haveLength && v != length))
                            return 400;
                        haveLength = true;
                        length = v;
                    }
                }
                if (hosts.size() != 1 || !names.contains(hosts.first()))
                    return 421;
                if (length > maxBody) {
                    refusedBodyLeft = length - data.size();
                    return 413;
                }
                bodyLeft = length;
                if (bodyLeft == 0)
                    ++completed;
            }
            return 0;
        }
    };

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (m_names.isEmpty())
            m_names = ownNames(serverPort());
        m_open.removeIf([](const Tracked &o) { return !o.socket || o.socket->state() == QAbstractSocket::UnconnectedState; });
        if (m_open.size() >= m_maxConnections && !makeRoom()) {
            turnAway(descriptor);
            return;
        }
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            ::close(int(descriptor));
            return;
        }
        auto state = std::make_shared<State>();
        state->deadline = new QTimer(socket);
        state->deadline->setSingleShot(true);
        connect(state->deadline, &QTimer::timeout, socket, [socket, state] {
            // A connection that never finished its request is closed; one whose answer could not
            // go out is dropped.
            if (state->waiting && socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
            else
                socket->abort();
        });
        waitForRequest(state.get());
        const qint64 maxBody = m_maxBody;
        const QList<QByteArray> names = m_names;
        // Connected before the server's reader, so it runs first.
        connect(socket, &QTcpSocket::readyRead, socket, [socket, state, maxBody, names] {
            if (state->refused) {
                state->drainLeft -= socket->readAll().size();
                if (state->drainLeft <= 0)
                    socket->disconnectFromHost();
                return;
            }
            const QByteArray buffered = socket->peek(socket->bytesAvailable());
            const QByteArray fresh = buffered.mid(qMin<qint64>(state->unread, buffered.size()));
            state->unread = buffered.size();
            const int completed = state->framing.completed;
            if (const int status = state->framing.feed(fresh, maxBody, names))
                return refuse(socket, state.get(), status);
            if (state->framing.completed > completed) {
                state->waiting = false;
                state->deadline->start(kAnswerMs);
            }
        });
        connect(socket, &QTcpSocket::bytesWritten, socket, [socket, state] {
            if (!state->refused && !state->waiting && socket->bytesToWrite() == 0)
                waitForRequest(state.get());
        });
        m_open.append({socket, state});
        m_fresh.append({socket, state});
        addPendingConnection(socket);
    }

private:
    struct State
    {
        Framing framing;
        qint64 unread = 0; // bytes the server had left unread after its last turn
        bool refused = false;
        qint64 drainLeft = 0;
        bool waiting = true; // for a request, rather than for the answer to one
        quint64 waitingOrder = 0; // larger for the ones that started waiting later
        QTimer *deadline = nullptr;
    };
    struct Tracked
    {
        QPointer<QTcpSocket> socket;
        std::shared_ptr<State> state;
    };

    static void waitForRequest(State *state)
    {
        state->waiting = true;
        static quint64 order = 0;
        state->waitingOrder = ++order;
        state->deadline->start(kRequestMs);
    }

    // Closes the connection that has waited longest for a request; false when none waits.
    bool makeRoom()
    {
        const Tracked *oldest = nullptr;
        for (const Tracked &o : std::as_const(m_open)) {
            if (o.socket && o.state->waiting && !o.state->refused && o.socket->state() == QAbstractSocket::ConnectedState &&
                (!oldest || o.state->waitingOrder < oldest->state->waitingOrder))
                oldest = &o;
        }
        if (!oldest)
            return false;
        QPointer<QTcpSocket> socket = oldest->socket;
        m_open.removeIf([&socket](const Tracked &o) { return o.socket == socket; });
        socket->abort();
        return true;
    }

    // Answers a connection there is no room for without taking it in.
    static void turnAway(qintptr descriptor)
    {
        static const QByteArray body =
            "{\"code\":429,\"error_code\":\"over_request_rate_limit\",\"msg\":\"Too many connections at once. Try again shortly.\"}";
        static const QByteArray answer = "HTTP/1.1 429 Too Many Requests\r\nContent-Type: application/json\r\nContent-Length: " +
            QByteArray::number(body.size()) + "\r\nRetry-After: 1\r\nConnection: close\r\n\r\n" + body;
        const int fd = int(descriptor);
        (void)::send(fd, answer.constData(), size_t(answer.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
    }

    static void refuse(QTcpSocket *socket, State *state, int status)
    {
        state->refused = true;
        state->deadline->stop();
        // Drained here, so the server's reader finds nothing of it.
        socket->readAll();
        const QByteArray reason = status == 413 ? "Payload Too Large"
            : status == 431                     ? "Request Header Fields Too Large"
            : status == 411                     ? "Length Required"
            : status == 421                     ? "Misdirected Request"
                                                : "Bad Request";
        const QByteArray body = "{\"code\":" + QByteArray::number(status) + ",\"error_code\":\"request_refused\",\"msg\":\"" +
            reason + "\"}";
        socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                      "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        // A client still sending a body it announced would see its connection reset, and maybe
        // not the answer: up to 1 MiB of it is read and dropped, for two seconds at most.
        state->drainLeft = status == 413 ? qMin<qint64>(state->framing.refusedBodyLeft, 1024 * 1024) : 0;
        if (state->drainLeft <= 0) {
            socket->disconnectFromHost();
            return;
        }
        QTimer::singleShot(2000, socket, [socket] { socket->disconnectFromHost(); });
    }

    qint64 m_maxBody;
    int m_maxConnections;
    QList<QByteArray> m_names;
    QList<Tracked> m_fresh;
    QList<Tracked> m_open;
};
