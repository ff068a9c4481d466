#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <functional>

class WebScheduler;

// What came back from one request.
struct HttpResult
{
    int status = 0; // HTTP status, 0 when none arrived
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
    QString errorString; // the transport's own description of a failure
    bool timedOut = false;
    bool cancelled = false;

    // Any 2xx status with no transport failure.
    bool ok() const { return !timedOut && !cancelled && status >= 200 && status < 300; }
    // Reached the server and got an HTTP status back (which may be an error status).
    bool answered() const { return status > 0 && !timedOut && !cancelled; }
    QByteArray header(const QByteArray &name) const;
};

// Sends requests on the shared session and hands back a typed result on the main thread.
class HttpClient
{
public:
    using Callback = std::function<void(const HttpResult &)>;

    // `timeoutMs` of 0 leaves the request without a time-out. `context` guards the callback:
    // when it is destroyed first, the callback is dropped. Returns the reply so the caller can
    // cancel it with abort() (the callback then sees cancelled == true).
    static QNetworkReply *send(const QByteArray &verb, QNetworkRequest request, const QByteArray &body, int timeoutMs,
                               QObject *context, Callback callback);
    // The same with the time-out on `scheduler` (the event loop's when null), so tests step it.
    static QNetworkReply *send(const QByteArray &verb, QNetworkRequest request, const QByteArray &body, double timeoutSeconds,
                               WebScheduler *scheduler, QObject *context, Callback callback);

    static QNetworkReply *get(const QNetworkRequest &request, int timeoutMs, QObject *context, Callback cb)
    {
        return send("GET", request, {}, timeoutMs, context, std::move(cb));
    }
    static QNetworkReply *post(const QNetworkRequest &request, const QByteArray &body, int timeoutMs, QObject *context, Callback cb)
    {
        return send("POST", request, body, timeoutMs, context, std::move(cb));
    }
};
