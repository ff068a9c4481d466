/*
 * Helpers the route handlers share for reading JSON bodies, building JSON refusals and making
 * random strings that fit in a URL.
 */
#include "Http.h"

#include <QJsonDocument>
#include <QRandomGenerator>

QByteArray b64url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray randomBytes(int n)
{
    QByteArray data(n, Qt::Uninitialized);
    QRandomGenerator::system()->generate(data.begin(), data.end());
    return data;
}

QString randomToken(int bytes)
{
    return QString::fromLatin1(b64url(randomBytes(bytes)));
}

QJsonObject bodyOf(const QHttpServerRequest &r)
{
    // A body that is not JSON, or is not an object, gives an empty object, so callers find fields
    // missing instead of getting an error.
    return QJsonDocument::fromJson(r.body()).object();
}

QString emailOf(const QJsonObject &body)
{
    return body.value("email").toString().trimmed().toLower();
}

QHttpServerResponse error(Status status, const QString &code, const QString &message)
{
    return QHttpServerResponse(QJsonObject{{"error_code", code}, {"msg", message}, {"code", int(status)}}, status);
}
