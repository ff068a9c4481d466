#include "HttpClient.h"

#include "SecureNetwork.h"

#include "foundation/WebScheduler.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QTimer>

QByteArray HttpResult::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

void HttpClient::limitReadBuffer(QNetworkReply *reply, qint64 bytes)
{
    reply->setReadBufferSize(bytes);
    // A request with a body starts on the next turn of the event loop, and the network thread
    // hears of a limit set before then never: it would read on without bound while this thread
    // is busy. The limit is told again once the request has started.
    QTimer::singleShot(0, reply, [reply, bytes] { reply->setReadBufferSize(bytes); });
}

QNetworkReply *HttpClient::send(const QByteArray &verb, QNetworkRequest request, const QByteArray &body, int timeoutMs,
                                qint64 maxBody, QObject *context, Callback callback)
{
    return send(verb, std::move(request), body, timeoutMs / 1000.0, maxBody, nullptr, context, std::move(callback));
}

namespace {

// The body as it arrives, never more than the cap.
struct Reading
{
    qint64 cap = 0;
    QByteArray body;
    bool tooLarge = false;

    // Takes what the reply holds now; past the cap the reply is ended.
    void take(QNetworkReply *reply)
    {
        while (!tooLarge && reply->isOpen() && reply->bytesAvailable() > 0) {
            // One byte past the room left tells a body that goes on.
            const qint64 room = cap - body.size();
            body += reply->read(qMin(room + 1, reply->bytesAvailable()));
            if (body.size() > cap)
                refuse(reply);
        }
    }
    void refuse(QNetworkReply *reply)
    {
        tooLarge = true;
        body = QByteArray();
        reply->abort();
    }
};

} // namespace

QNetworkReply *HttpClient::send(const QByteArray &verb, QNetworkRequest request, const QByteArray &body, double timeoutSeconds,
                                qint64 maxBody, WebScheduler *scheduler, QObject *context, Callback callback)
{
    SecureNetwork::prepare(request);
    auto *buffer = new QBuffer();
    buffer->setData(body);
    buffer->open(QIODevice::ReadOnly);
    QNetworkReply *reply = SecureNetwork::session()->sendCustomRequest(request, verb, buffer);
    buffer->setParent(reply);
    // The network waits while this much is unread, so a body that streams for ever is never
    // held whole.
    limitReadBuffer(reply, kReadBuffer);

    auto reading = std::make_shared<Reading>();
    reading->cap = qMax<qint64>(0, maxBody);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, reading] {
        // A body announced larger than the cap is not waited for. A compressed one is counted
        // as it is read.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && reply->rawHeader("Content-Encoding").isEmpty() && length.toLongLong() > reading->cap)
            reading->refuse(reply);
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, reading] { reading->take(reply); });

    auto timedOut = std::make_shared<bool>(false);
    if (timeoutSeconds > 0) {
        WebScheduler *clock = scheduler ? scheduler : WebScheduler::system();
        // Guarded by the reply: a finished reply drops its time-out.
        const WebScheduler::Handle timer = clock->after(timeoutSeconds, reply, [reply, timedOut] {
            if (reply->isFinished())
                return;
            *timedOut = true;
            reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [clock, timer] { clock->cancel(timer); });
    }

    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, reading, timedOut, guard, hasContext, callback] {
        // An aborted reply is closed: it has no body to read.
        reading->take(reply);
        HttpResult r;
        r.headers = reply->rawHeaderPairs();
        if (reading->tooLarge) {
            r.tooLarge = true;
            r.error = QNetworkReply::UnknownContentError;
            r.errorString = QStringLiteral("the reply was larger than %1 bytes").arg(reading->cap);
        } else {
            r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            r.error = reply->error();
            r.timedOut = *timedOut;
            r.cancelled = !*timedOut && reply->error() == QNetworkReply::OperationCanceledError;
            if (r.timedOut || r.cancelled)
                r.status = 0;
            r.body = std::move(reading->body);
            if (reply->error() != QNetworkReply::NoError)
                r.errorString = reply->errorString();
        }
        reply->deleteLater();
        if (hasContext && !guard)
            return;
        if (callback)
            callback(r);
    });
    return reply;
}
