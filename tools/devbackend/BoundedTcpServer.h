#pragma once

// QHttpServer 6.4 reads a whole request body into memory before any handler runs, so a handler
// cannot refuse a large one in time. This listener bounds each request at the socket instead: it
// follows the framing of every connection (head, then the declared length of body) and answers
// a head longer than 16 KiB with 431, a body declared longer than the limit with 413, and a body
// of no declared length (chunked) with 411, before the server sees a byte of that request.
//
// It reads nothing itself: it peeks at what arrived before the server's own reader runs, and
// notes what the server left unread after it, so every byte is looked at once.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

class BoundedTcpServer : public QTcpServer
{
public:
    static constexpr qint64 kMaxHead = 16 * 1024;

    explicit BoundedTcpServer(qint64 maxBody, QObject *parent = nullptr) : QTcpServer(parent), m_maxBody(maxBody) {}

    // Call once the HTTP server is bound to this listener, so these slots run after its own.
    void followServerReads()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            for (const Pending &p : std::as_const(m_fresh)) {
                if (!p.socket)
                    continue;
                QTcpSocket *socket = p.socket;
                auto state = p.state;
                connect(socket, &QTcpSocket::readyRead, socket, [socket, state] { state->unread = socket->bytesAvailable(); });
            }
            m_fresh.clear();
        });
    }

    // The framing of one connection's byte stream. Returns 0 while all is well, or the status
    // to refuse with.
    struct Framing
    {
        QByteArray head;
        qint64 bodyLeft = 0;
        qint64 refusedBodyLeft = 0; // of a body refused for its size: what is still to come

        int feed(QByteArray data, qint64 maxBody)
        {
            while (!data.isEmpty()) {
                if (bodyLeft > 0) {
                    const qint64 n = qMin<qint64>(bodyLeft, data.size());
                    bodyLeft -= n;
                    data.remove(0, n);
                    continue;
                }
                const qsizetype before = head.size();
                head += data;
                const qsizetype end = head.indexOf("\r\n\r\n");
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
                for (const QByteArray &raw : lines.split('\n')) {
                    const qsizetype colon = raw.indexOf(':');
                    if (colon < 0)
                        continue;
                    const QByteArray name = raw.left(colon).trimmed().toLower();
                    const QByteArray value = raw.mid(colon + 1).trimmed();
                    if (name == "transfer-encoding" && value.toLower() != "identity")
                        return 411;
                    if (name == "content-length") {
                        bool ok = false;
                        const qint64 v = value.toLongLong(&ok);
                        if (!ok || v < 0 || (haveLength && v != length))
                            return 400;
                        haveLength = true;
                        length = v;
                    }
                }
                if (length > maxBody) {
                    refusedBodyLeft = length - data.size();
                    return 413;
                }
                bodyLeft = length;
            }
            return 0;
        }
    };

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        auto state = std::make_shared<State>();
        const qint64 maxBody = m_maxBody;
        // Connected before the server's reader, so it runs first.
        connect(socket, &QTcpSocket::readyRead, socket, [socket, state, maxBody] {
            if (state->refused) {
                state->drainLeft -= socket->readAll().size();
                if (state->drainLeft <= 0)
                    socket->disconnectFromHost();
                return;
            }
            const QByteArray buffered = socket->peek(socket->bytesAvailable());
            const QByteArray fresh = buffered.mid(qMin<qint64>(state->unread, buffered.size()));
            state->unread = buffered.size();
            if (const int status = state->framing.feed(fresh, maxBody))
                refuse(socket, state.get(), status);
        });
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
    };
    struct Pending
    {
        QPointer<QTcpSocket> socket;
        std::shared_ptr<State> state;
    };

    static void refuse(QTcpSocket *socket, State *state, int status)
    {
        state->refused = true;
        // Drained here, so the server's reader finds nothing of it.
        socket->readAll();
        const QByteArray reason = status == 413 ? "Payload Too Large"
            : status == 431                     ? "Request Header Fields Too Large"
            : status == 411                     ? "Length Required"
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
    QList<Pending> m_fresh;
};
