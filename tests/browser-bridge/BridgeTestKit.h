#pragma once

// What the browser-bridge tests share: frames over Qt's byte streams, and Sarvel's side of the
// socket as a small server speaking the protocol.

#include "Framing.h"
#include "TestEnvironment.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QString>
#include <optional>
#include <ostream>

inline void PrintTo(const QJsonObject &object, std::ostream *os)
{
    *os << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

inline void PrintTo(const QJsonArray &array, std::ostream *os)
{
    *os << QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

namespace BridgeTest {

inline QByteArray frame(const QByteArray &payload)
{
    const std::string bytes = BrowserHost::encodeFrame(std::string_view(payload.constData(), std::size_t(payload.size())));
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

inline QByteArray frame(const QJsonObject &object)
{
    return frame(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A header announcing `length` bytes, without them.
inline QByteArray header(quint32 length)
{
    return QByteArray(reinterpret_cast<const char *>(&length), 4);
}

// Reads one whole frame from a blocking-capable device (a socket, a process's output), waiting
// up to `ms` for its bytes. None when the stream ends first or nothing comes in time.
inline std::optional<QByteArray> readFrame(QIODevice *device, int ms = 5000)
{
    const auto waitFor = [&](qint64 bytes) {
        while (device->bytesAvailable() < bytes) {
            if (!device->waitForReadyRead(ms))
                return false;
        }
        return true;
    };
    if (!waitFor(4))
        return std::nullopt;
    quint32 length = 0;
    device->read(reinterpret_cast<char *>(&length), 4);
    if (!waitFor(qint64(length)))
        return std::nullopt;
    return device->read(qint64(length));
}

inline QJsonObject object(const std::optional<QByteArray> &payload)
{
    return payload ? QJsonDocument::fromJson(*payload).object() : QJsonObject();
}

// Sarvel's end: a private folder 0700 under a runtime folder, with the socket in it.
inline QString socketFolder(const QString &runtime)
{
    return runtime + QStringLiteral("/sarvel");
}

inline bool makePrivateFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

inline bool listen(QLocalServer &server, const QString &runtime)
{
    if (!makePrivateFolder(socketFolder(runtime)))
        return false;
    const QString path = socketFolder(runtime) + QStringLiteral("/browser-bridge");
    QLocalServer::removeServer(path);
    return server.listen(path);
}

// The browser's id of an extension: the first 16 bytes of the SHA-256 of its public key (DER),
// each hex digit written as a letter from a to p.
inline QString extensionId(const QByteArray &publicKeyDer)
{
    const QByteArray hex = QCryptographicHash::hash(publicKeyDer, QCryptographicHash::Sha256).left(16).toHex();
    QString id;
    for (char c : hex)
        id += QChar(c <= '9' ? 'a' + (c - '0') : 'a' + 10 + (c - 'a'));
    return id;
}

} // namespace BridgeTest
