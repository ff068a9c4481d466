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
    // The body went past the call's cap: the reply was ended there, and neither the status nor
    // a part of the body is kept.
    bool tooLarge = false;

    // Any 2xx status with no transport failure.
    bool ok() const { return !timedOut && !cancelled && !tooLarge && status >= 200 && status < 300; }
    // Reached the server and got an HTTP status back (which may be an error status).
    bool answered() const { return status > 0 && !timedOut && !cancelled && !tooLarge; }
    QByteArray header(const QByteArray &name) const;
};

// Sends requests on the shared session and hands back a typed result on the main thread.
class HttpClient
{
public:
    using Callback = std::function<void(const HttpResult &)>;

    // `timeoutMs` of 0 leaves the request without a time-out. `maxBody` is the most the caller
    // reads of the body (after decompression): the body is read as it comes, and one that
    // announces or reaches more ends the reply with `tooLarge`. `context` guards the callback:
    // when it is destroyed first, the callback is dropped. Returns the reply so the caller can
    // cancel it with abort() (the callback then sees cancelled == true).
    static QNetworkReply *send(const QByteArray &verb, QNetworkRequest request, const QByteArray &body, int timeoutMs,
                               qint64 maxBody, QObject *context, Callback callback);
    // The same with the time-out on `scheduler` (the event loop's when null), so tests step it.
    static QNetworkReply *send(const QByteArray &verb, QNetworkRequest request, const QByteArray &body, double timeoutSeconds,
                               qint64 maxBody, WebScheduler *scheduler, QObject *context, Callback callback);

    static QNetworkReply *get(const QNetworkRequest &request, int timeoutMs, qint64 maxBody, QObject *context, Callback cb)
    {
        return send("GET", request, {}, timeoutMs, maxBody, context, std::move(cb));
    }
    static QNetworkReply *post(const QNetworkRequest &request, const QByteArray &body, int timeoutMs, qint64 maxBody,
                               QObject *context, Callback cb)
    {
        return send("POST", request, body, timeoutMs, maxBody, context, std::move(cb));
    }

    // How much of a body is held between two reads: the network slows down beyond it.
    static constexpr qint64 kReadBuffer = 256 * 1024;
    // Holds at most `bytes` of `reply`'s body unread, from the moment its request starts.
    static void limitReadBuffer(QNetworkReply *reply, qint64 bytes);
};
