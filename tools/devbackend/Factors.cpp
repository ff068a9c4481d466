/*
 * Enrols authenticator-app factors and serves their removal, challenge and verification. enrol
 * stores a fresh secret in an unverified row and hands it back as text, as an otpauth URI and as a
 * QR picture of that URI. The app turns the secret into 6-digit codes, which factor recomputes
 * with totp once a challenge has been opened. The factors, challenges and sessions tables carry
 * the state between requests, so a client has to enrol, then challenge, then verify. A right code
 * spends the challenge, marks the factor verified and lifts the session to aal2.
 */
#include "Factors.h"

#include "Clock.h"
#include "Codes.h"
#include "Http.h"
#include "Journal.h"
#include "Lockout.h"
#include "Sessions.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>
#include <QtEndian>

#include <qrencode.h>

namespace {

// RFC 4648 base32, no padding (authenticator apps read it).
QString base32(const QByteArray &data)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QString out;
    int buffer = 0, bits = 0;
    // Bits queue up in buffer and leave five at a time, highest first; bits counts those not yet
    // written. The byte 0x66 gives 01100, which is 12 or 'M', and leaves 110 behind.
    for (unsigned char c : data) {
        buffer = (buffer << 8) | c;
        bits += 8;
        while (bits >= 5) {
            out += QLatin1Char(alphabet[(buffer >> (bits - 5)) & 31]);
            bits -= 5;
        }
    }
    // Leftover bits are filled with zeros on the right to make a last character: 110 becomes
    // 11000, which is 24, so 0x66 encodes as "MY". A 20-byte secret is 160 bits, exactly 32
    // characters, and has no leftover.
    if (bits > 0)
        out += QLatin1Char(alphabet[(buffer << (5 - bits)) & 31]);
    return out;
}

// Reverses base32: five bits go in per character, and a byte comes out as soon as eight are there.
// "MY" gives 12 and 24, together 0110011000; the top eight bits are 0x66 and the two filler bits
// are dropped.
QByteArray fromBase32(const QString &s)
{
    QByteArray out;
    int buffer = 0, bits = 0;
    for (QChar ch : s) {
        const int v = ch.isUpper() ? ch.unicode() - 'A' : (ch.isDigit() ? ch.unicode() - '2' + 26 : -1);
        if (v < 0)
            continue;
        buffer = (buffer << 5) | v;
        bits += 5;
        if (bits >= 8) {
            out.append(char((buffer >> (bits - 8)) & 0xff));
            bits -= 8;
        }
    }
    return out;
}

// RFC 6238 with HMAC-SHA1, 30-second steps and 6 digits.
QString totp(const QByteArray &key, qint64 step)
{
    // The step is hashed as eight bytes, most significant first, whatever the machine's own byte
    // order. In another order the codes would not match the app's.
    QByteArray counter(8, '\0');
    qToBigEndian<quint64>(quint64(step), counter.data());
    const QByteArray mac = QMessageAuthenticationCode::hash(counter, key, QCryptographicHash::Sha1);
    // The low four bits of the last byte choose where four bytes are read. The offset is at most
    // 15, so the furthest read is index 18, inside SHA-1's 20 bytes. Masking with 0x7f leaves a
    // 31-bit number.
    const int offset = mac.at(mac.size() - 1) & 0x0f;
    const quint32 binary = (quint32(uchar(mac[offset]) & 0x7f) << 24) | (quint32(uchar(mac[offset + 1])) << 16) |
        (quint32(uchar(mac[offset + 2])) << 8) | quint32(uchar(mac[offset + 3]));
    // Keeps the last six decimal digits, leading zeros included: 1284755224 gives "755224", and a
    // remainder of 5924 gives "005924". The zeros matter because factor compares strings.
    return QStringLiteral("%1").arg(binary % 1000000, 6, 10, QLatin1Char('0'));
}

// Draws the code as a single SVG path with a unit square per dark module. The result is empty when
// libqrencode can't encode the text.
QString qrSvg(const QString &text)
{
    QRcode *code = QRcode_encodeString(text.toUtf8().constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code)
        return {};
    const int size = code->width;
    // Scanners need a light border of four modules around the code. A 21-module code gets a
    // viewBox of 29, and its first module sits at 4,4.
    const int margin = 4;
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %1\" shape-rendering=\"crispEdges\">"
                                 "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/><path fill=\"#000\" d=\"")
                      .arg(size + 2 * margin);
    // The lowest bit of a module's byte tells dark from light; the higher bits hold other facts
    // about the module, so they are masked off.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (code->data[y * size + x] & 1)
                svg += QStringLiteral("M%1 %2h1v1h-1z").arg(x + margin).arg(y + margin);
    svg += QStringLiteral("\"/></svg>");
    QRcode_free(code);
    return svg;
}

} // namespace

QHttpServerResponse Factors::enrol(const QHttpServerRequest &r)
{
    const auto c = m_sessions.caller(r);
    if (!c)
        return error(Status::Unauthorized, "bad_jwt", "Invalid token");
    const QJsonObject b = bodyOf(r);
    if (b.value("factor_type").toString() != "totp")
        return error(Status::BadRequest, "validation_failed", "Only totp factors are supported");
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString secret = base32(randomBytes(20));
    QSqlQuery q;
    // The row becomes verified in factor, once a right code shows that the app holds the secret.
    // The secret is stored in the base32 form the client gets, so factor decodes it before
    // hashing.
    q.prepare("insert into factors(id, user_id, secret, status, friendly_name) values(?, ?, ?, 'unverified', ?)");
    q.addBindValue(id);
    q.addBindValue(c->userID);
    q.addBindValue(secret);
    q.addBindValue(b.value("friendly_name").toString());
    q.exec();
    m_journal.recordChange(c->userID, QStringLiteral("insert"), QStringLiteral("factors"));
    const QString uri = QStringLiteral("otpauth://totp/Sarvel:%1?secret=%2&issuer=Sarvel")
                            .arg(QString::fromLatin1(QUrl::toPercentEncoding(c->email)), secret);
    return QHttpServerResponse(QJsonObject{{"id", id},
                                           {"type", "totp"},
                                           {"friendly_name", b.value("friendly_name")},
                                           {"totp",
                                            QJsonObject{{"qr_code", QStringLiteral("data:image/svg+xml;utf-8,") + qrSvg(uri)},
                                                        {"secret", secret},
                                                        {"uri", uri}}}});
}

QHttpServerResponse Factors::factor(const QHttpServerRequest &r, const QString &rest)
{
    const auto c = m_sessions.caller(r);
    if (!c)
        return error(Status::Unauthorized, "bad_jwt", "Invalid token");
    const QStringList parts = rest.split('/');
    const QString factorID = QUrl::fromPercentEncoding(parts.value(0).toUtf8());
    QSqlQuery f;
    // The lookup also asks for the caller's user ID, so another user's factor is answered like an
    // unknown one. The statements below can then go by the factor's ID alone.
    f.prepare("select secret, status from factors where id = ? and user_id = ?");
    f.addBindValue(factorID);
    f.addBindValue(c->userID);
    if (!f.exec() || !f.next())
        return error(Status::NotFound, "mfa_factor_not_found", "Factor not found");
    const QString secret = f.value(0).toString();
    const QString status = f.value(1).toString();
    using M = QHttpServerRequest::Method;

    if (parts.size() == 1 && r.method() == M::Delete) {
        // Removing a verified factor takes a caller already at aal2, or a first-level session
        // could simply drop the second step. An unverified factor can go at either level.
        if (status == "verified" && c->aal != "aal2")
            return error(Status::Forbidden, "insufficient_aal", "AAL2 required");
        QSqlQuery d;
        d.prepare("delete from factors where id = ?");
        d.addBindValue(factorID);
        d.exec();
        m_journal.recordChange(c->userID, QStringLiteral("delete"), QStringLiteral("factors"));
        return QHttpServerResponse(QJsonObject{{"id", factorID}});
    }
    if (parts.size() == 2 && parts[1] == "challenge" && r.method() == M::Post) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QSqlQuery q;
        q.prepare("insert into challenges(id, factor_id, created) values(?, ?, ?)");
        q.addBindValue(id);
        q.addBindValue(factorID);
        q.addBindValue(m_clock.nowSecs());
        q.exec();
        return QHttpServerResponse(QJsonObject{{"id", id}, {"type", "totp"}, {"expires_at", m_clock.nowSecs() + 300}});
    }
    if (parts.size() == 2 && parts[1] == "verify" && r.method() == M::Post) {
        const QJsonObject b = bodyOf(r);
        // New challenges are free, so the guesses per factor are counted too.
        if (m_lockout.tooManyFailures(QStringLiteral("factor:") + factorID))
            return error(Status::TooManyRequests, "over_request_rate_limit", "Too many attempts. Try again later.");
        QSqlQuery ch;
        ch.prepare("select created from challenges where id = ? and factor_id = ?");
        ch.addBindValue(b.value("challenge_id").toString());
        ch.addBindValue(factorID);
        // The limit matches the expires_at given with the challenge: one created at 1000 still
        // passes at 1300 and is refused at 1301. A challenge of another factor is answered the
        // same way.
        if (!ch.exec() || !ch.next() || ch.value(0).toLongLong() < m_clock.nowSecs() - 300)
            return error(Status::UnprocessableEntity, "mfa_challenge_expired", "Challenge expired");
        const QByteArray key = fromBase32(secret);
        // Authenticator apps read the wall clock, whatever the records are dated by.
        const qint64 step = QDateTime::currentSecsSinceEpoch() / 30;
        // The steps before and after are accepted too, for a phone clock that is slightly off: at
        // 59 seconds the step is 1, and codes of steps 0, 1 and 2 pass. A code sent as a JSON
        // number reads as an empty string and counts as wrong.
        bool ok = false;
        for (qint64 s : {step - 1, step, step + 1})
            ok = ok || totp(key, s) == b.value("code").toString();
        if (!ok) {
            // Like an e-mailed code, a challenge takes five wrong guesses and no more.
            QSqlQuery t;
            // In SQL null + 1 stays null, hence the coalesce for a challenge without a count. The
            // count rises before the delete below reads it, so the guess that reaches the limit
            // also removes the challenge.
            t.prepare("update challenges set tries = coalesce(tries, 0) + 1 where id = ?");
            t.addBindValue(b.value("challenge_id").toString());
            t.exec();
            QSqlQuery d;
            d.prepare("delete from challenges where id = ? and tries >= ?");
            d.addBindValue(b.value("challenge_id").toString());
            d.addBindValue(Codes::kMaxCodeTries);
            d.exec();
            m_lockout.recordFailure(QStringLiteral("factor:") + factorID);
            return error(Status::UnprocessableEntity, "mfa_verification_failed", "Invalid TOTP code entered");
        }
        QSqlQuery del;
        del.prepare("delete from challenges where id = ?");
        del.addBindValue(b.value("challenge_id").toString());
        del.exec();
        QSqlQuery v;
        v.prepare("update factors set status = 'verified' where id = ?");
        v.addBindValue(factorID);
        v.exec();
        // status still holds the value read before the update, so the event marks the change to
        // verified and is not repeated at later sign-ins.
        if (status != "verified")
            m_journal.recordEvent(QStringLiteral("mfa"), c->userID);
        QSqlQuery s;
        s.prepare("update sessions set aal = 'aal2' where id = ?");
        s.addBindValue(c->sessionID);
        s.exec();
        return QHttpServerResponse(m_sessions.issue(c->userID, c->sessionID, "aal2"));
    }
    return error(Status::NotFound, "not_found", "No such path");
}
