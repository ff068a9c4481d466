#include "HttpClient.h"

#include "SecureNetwork.h"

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

QNetworkReply *HttpClient::send(const QByteArray &verb, QNetworkRequest request, const QByteArray &body,
                                int timeoutMs, QObject *context, Callback callback)
{
    SecureNetwork::prepare(request);
    auto *buffer = new QBuffer();
    buffer->setData(body);
    buffer->open(QIODevice::ReadOnly);
    QNetworkReply *reply = SecureNetwork::session()->sendCustomRequest(request, verb, buffer);
    buffer->setParent(reply);

    auto timedOut = std::make_shared<bool>(false);
    if (timeoutMs > 0) {
        auto *timer = new QTimer(reply);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
            *timedOut = true;
            reply->abort();
        });
        timer->start(timeoutMs);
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
        r.body = reply->readAll();
        r.headers = reply->rawHeaderPairs();
        reply->deleteLater();
        if (hasContext && !guard)
            return;
        if (callback)
            callback(r);
    });
    return reply;
}
