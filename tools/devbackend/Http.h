#pragma once

// What every route shares: the refusal every interface answers with, the request's JSON body and
// its address, and the random values tokens and salts are made of.

#include <QByteArray>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QString>

using Status = QHttpServerResponder::StatusCode;

QByteArray b64url(const QByteArray &bytes);
QByteArray randomBytes(int n);
QString randomToken(int bytes = 32);

QJsonObject bodyOf(const QHttpServerRequest &r);
// The address a request's body names, as accounts are kept: trimmed and in lower case.
QString emailOf(const QJsonObject &body);

QHttpServerResponse error(Status status, const QString &code, const QString &message);
