/*
 * Reads two built-in files when the routes are added and answers GET requests with copies held in
 * memory. The script gets its token lifetime filled in at that moment, so the value is fixed for
 * as long as the routes live.
 */
#include "ChallengeStandIn.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>

namespace {

QByteArray standInFile(const QString &name)
{
    QFile file(QStringLiteral(":/standin/") + name);
    // The file is a Qt resource inside the program, so failing to open it ends the program at
    // start-up.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("devbackend: the built-in file %s is missing", qPrintable(name));
    return file.readAll();
}

} // namespace

void addChallengeStandIn(QHttpServer &server, qint64 tokenLifetimeMs)
{
    const QByteArray challengeScript =
        standInFile(QStringLiteral("challenge.js")).replace("@TOKEN_LIFETIME_MS@", QByteArray::number(tokenLifetimeMs));
    const QByteArray challengeWidget = standInFile(QStringLiteral("challenge-widget.html"));
    server.route(QStringLiteral("/turnstile/v0/api.js"), QHttpServerRequest::Method::Get, [challengeScript] {
        QHttpServerResponse response("text/javascript; charset=utf-8", challengeScript);
        // Without this a browser could reuse a script that carries another run's lifetime.
        response.addHeader("Cache-Control", "no-store");
        return response;
    });
    server.route(QStringLiteral("/turnstile/v0/standin/widget"), QHttpServerRequest::Method::Get, [challengeWidget] {
        QHttpServerResponse response("text/html; charset=utf-8", challengeWidget);
        response.addHeader("Cache-Control", "no-store");
        return response;
    });
}
