#pragma once

// The breached-password range interface: the remainders of the listed passwords whose SHA-1
// starts with the five digits asked, padded with decoys of count 0 when asked to. It lists the
// common passwords the application refuses, and any given to it.

#include <QByteArray>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QSet>
#include <QString>

class BreachedRange
{
public:
    void add(const QString &password);

    // /range/`prefix`
    QHttpServerResponse range(const QString &prefix, const QHttpServerRequest &r) const;

private:
    // SHA-1 digests (upper-case hex) of the passwords listed as breached.
    QSet<QByteArray> m_breached;
};
