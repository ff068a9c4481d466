/*
 * Matches an asked prefix against a set of SHA-1 digests. Digests and prefix are both brought to
 * upper-case hex first, so a plain byte comparison is enough.
 */
#include "BreachedRange.h"

#include "Http.h"

#include <QCryptographicHash>
#include <QRegularExpression>

void BreachedRange::add(const QString &password)
{
    m_breached.insert(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
}

QHttpServerResponse BreachedRange::range(const QString &prefix, const QHttpServerRequest &r) const
{
    const QByteArray wanted = prefix.toUpper().toLatin1();
    static const QRegularExpression hex5(QStringLiteral("^[0-9A-F]{5}$"));
    if (!hex5.match(QString::fromLatin1(wanted)).hasMatch())
        return QHttpServerResponse("text/plain", "The hash prefix was not in a valid format", Status::BadRequest);
    QByteArray body;
    // Of a digest's 40 digits the five asked are cut off, which leaves 35.
    for (const QByteArray &digest : m_breached)
        if (digest.startsWith(wanted))
            body += digest.mid(5) + ":1\r\n";
    if (r.value("Add-Padding") == "true") {
        // Eighteen bytes make 36 hex digits, cut to 35 so a decoy is as long as a real remainder.
        for (int i = 0; i < 20; ++i)
            body += randomBytes(18).toHex().toUpper().left(35) + ":0\r\n";
    }
    return QHttpServerResponse("text/plain", body);
}
