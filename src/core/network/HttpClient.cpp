#include "HttpClient.h"

#include "SecureNetwork.h"

#include "foundation/WebScheduler.h"

#include <QBuffer>
#include <QNetworkAccessManager>

QByteArray HttpResult::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

QNetworkReply *HttpClient::send(const QByteArray &verb, QNetworkRequest request, const QByteArray &body, int timeoutMs,
                                QObject *context, Callback callback)
{
    return send(verb, std::move(request), body, timeoutMs / 1000.0, nullptr, context, std::move(callback));
}

QNetworkReply *HttpClient::send(const QByteArray &verb, QNetworkRequest request, const QByteArray &body, double timeoutSeconds,
                                WebScheduler *scheduler, QObject *context, Callback callback)
{
    SecureNetwork::prepare(request);
    auto *buffer = new QBuffer();
    buffer->setData(body);
    buffer->open(QIODevice::ReadOnly);
    QNetworkReply *reply = SecureNetwork::session()->sendCustomRequest(request, verb, buffer);
    buffer->setParent(reply);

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
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, timedOut, guard, hasContext, callback] {
        HttpResult r;
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.error = reply->error();
        r.timedOut = *timedOut;
        r.cancelled = !*timedOut && reply->error() == QNetworkReply::OperationCanceledError;
        if (r.timedOut || r.cancelled)
            r.status = 0;
        // An aborted reply is closed: it has no body to read.
        if (reply->isOpen())
            r.body = reply->readAll();
        if (reply->error() != QNetworkReply::NoError)
            r.errorString = reply->errorString();
        r.headers = reply->rawHeaderPairs();
        reply->deleteLater();
        if (hasContext && !guard)
            return;
        if (callback)
            callback(r);
    });
    return reply;
}
