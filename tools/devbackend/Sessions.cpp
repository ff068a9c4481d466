/*
 * Issues, checks and ends sessions, with their state in the database. newSession() stores a
 * session row and has issue() sign an access token and store a refresh token for it; token()
 * exchanges a refresh token or an authorization code for a new pair; caller() turns an access
 * token back into the account behind it. A valid signature is not enough there: the session and
 * user rows are read on each call, so a revoked session or a banned account is refused from the
 * next request on.
 */
#include "Sessions.h"

#include "Accounts.h"
#include "Clock.h"
#include "Http.h"
#include "Journal.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QSqlQuery>
#include <QUrlQuery>
#include <QUuid>
#include <QVariant>

// Builds a JWT: header and claims in base64url, joined by a dot, then an HMAC-SHA256 over exactly
// that text. caller() computes the same MAC over the parts it receives, so the two must change
// together.
QString Sessions::sign(const QJsonObject &claims) const
{
    const QByteArray head = b64url(QJsonDocument(QJsonObject{{"alg", "HS256"}, {"typ", "JWT"}}).toJson(QJsonDocument::Compact));
    const QByteArray body = b64url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const QByteArray mac = QMessageAuthenticationCode::hash(head + '.' + body, m_jwtSecret, QCryptographicHash::Sha256);
    return QString::fromLatin1(head + '.' + body + '.' + b64url(mac));
}

// Gives nothing for a token that is missing, malformed, wrongly signed, expired or without a live
// session. `expired` is set only for a correctly signed token past its time and is otherwise left
// untouched, so it should start out false.
std::optional<Sessions::Caller> Sessions::caller(const QHttpServerRequest &r, bool *expired) const
{
    const QByteArray auth = r.value("Authorization");
    if (!auth.startsWith("Bearer "))
        return std::nullopt;
    const QList<QByteArray> parts = auth.mid(7).split('.');
    if (parts.size() != 3)
        return std::nullopt;
    // Computed over the text as received and compared before the claims are decoded, so no claim
    // is used from a token that fails. The header's algorithm is not consulted.
    const QByteArray mac = QMessageAuthenticationCode::hash(parts[0] + '.' + parts[1], m_jwtSecret, QCryptographicHash::Sha256);
    if (b64url(mac) != parts[2])
        return std::nullopt;
    const QJsonObject claims = QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)).object();
    // With exp at 1000 the token passes at 999 and is refused at 1000. A missing exp reads as 0
    // and so counts as expired.
    if (claims.value("exp").toInteger() <= m_clock.nowSecs()) {
        if (expired)
            *expired = true;
        return std::nullopt;
    }
    // The level and the address come from the tables and not from the claims, so a change to
    // either holds for access tokens already handed out.
    QSqlQuery q;
    q.prepare(
        "select s.user_id, s.aal, u.email, s.created from sessions s join users u on u.id = s.user_id where s.id = ? and s.revoked = 0 and u.banned = 0");
    q.addBindValue(claims.value("session_id").toString());
    if (!q.exec() || !q.next())
        return std::nullopt;
    return Caller{q.value(0).toString(), claims.value("session_id").toString(), q.value(1).toString(), q.value(2).toString(),
                  q.value(3).toLongLong()};
}

// Makes tokens for a session that already exists. A refresh passes the stored id and level, so the
// same session carries on under a new pair.
QJsonObject Sessions::issue(const QString &userID, const QString &sessionID, const QString &aal) const
{
    const qint64 now = m_clock.nowSecs();
    QSqlQuery e;
    e.prepare("select email from users where id = ?");
    e.addBindValue(userID);
    e.exec();
    const QString email = e.next() ? e.value(0).toString() : QString();
    const QString access = sign({{"sub", userID},
                                 {"email", email},
                                 {"aal", aal},
                                 {"session_id", sessionID},
                                 {"role", "authenticated"},
                                 {"iat", now},
                                 {"exp", now + m_accessSeconds}});
    const QString refresh = randomToken();
    QSqlQuery q;
    q.prepare("insert into refresh_tokens(token, session_id) values(?, ?)");
    q.addBindValue(refresh);
    q.addBindValue(sessionID);
    q.exec();
    return {{"access_token", access},        {"token_type", "bearer"},
            {"expires_in", m_accessSeconds}, {"expires_at", now + m_accessSeconds},
            {"refresh_token", refresh},      {"user", m_accounts.userObject(userID)}};
}

// The row has to be stored for the tokens to work, since caller() looks up the session_id they
// carry.
QJsonObject Sessions::newSession(const QString &userID) const
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlQuery q;
    q.prepare("insert into sessions(id, user_id, aal, created) values(?, ?, 'aal1', ?)");
    q.addBindValue(id);
    q.addBindValue(userID);
    q.addBindValue(m_clock.nowSecs());
    q.exec();
    m_journal.recordEvent(QStringLiteral("signin"), userID);
    m_journal.countActivity(userID, true);
    return issue(userID, id, QStringLiteral("aal1"));
}

QHttpServerResponse Sessions::token(const QHttpServerRequest &r) const
{
    const QString grant = r.query().queryItemValue("grant_type");
    const QJsonObject b = bodyOf(r);
    if (grant == "refresh_token") {
        QSqlQuery q;
        q.prepare(
            "select t.session_id, t.used, s.user_id, s.aal, s.revoked from refresh_tokens t join sessions s on s.id = t.session_id where t.token = ?");
        q.addBindValue(b.value("refresh_token").toString());
        // An unknown token and one of a revoked session get the same answer.
        if (!q.exec() || !q.next() || q.value(4).toInt())
            return error(Status::BadRequest, "refresh_token_not_found", "Invalid Refresh Token");
        if (q.value(1).toInt()) {
            // A used token coming back means two holders: the session ends for both.
            QSqlQuery revoke;
            // This also stops the session's access tokens, as caller() checks the same column.
            revoke.prepare("update sessions set revoked = 1 where id = ?");
            revoke.addBindValue(q.value(0));
            revoke.exec();
            return error(Status::BadRequest, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
        }
        // Tested before the token is marked used, so a refused refresh does not spend it.
        if (m_accounts.isBanned(q.value(2).toString()))
            return Accounts::banned();
        QSqlQuery u;
        // Each refresh token is good for one exchange; presenting it again leads to the branch
        // above that revokes the session.
        u.prepare("update refresh_tokens set used = 1 where token = ?");
        u.addBindValue(b.value("refresh_token").toString());
        u.exec();
        m_journal.countActivity(q.value(2).toString(), false);
        return QHttpServerResponse(issue(q.value(2).toString(), q.value(0).toString(), q.value(3).toString()));
    }
    if (grant == "pkce") {
        QSqlQuery q;
        q.prepare("select user_id, challenge, created, used from auth_codes where code = ?");
        q.addBindValue(b.value("auth_code").toString());
        // The code must be known, unused and at most 300 seconds old: one created at 1000 passes
        // at 1300 and fails at 1301.
        if (!q.exec() || !q.next() || q.value(3).toInt() || q.value(2).toLongLong() < m_clock.nowSecs() - 300)
            return error(Status::BadRequest, "flow_state_not_found", "Invalid flow state");
        // The PKCE check: the verifier's SHA-256 in unpadded base64url must equal the challenge
        // stored with the code. A mismatch returns before the code is marked used, so the right
        // verifier can still redeem it in time.
        const QByteArray computed = b64url(
            QCryptographicHash::hash(b.value("code_verifier").toString().toUtf8(), QCryptographicHash::Sha256));
        if (computed != q.value(1).toString().toLatin1())
            return error(Status::BadRequest, "bad_code_verifier", "Code challenge does not match");
        if (m_accounts.isBanned(q.value(0).toString()))
            return Accounts::banned();
        QSqlQuery u;
        u.prepare("update auth_codes set used = 1 where code = ?");
        u.addBindValue(b.value("auth_code").toString());
        u.exec();
        return QHttpServerResponse(newSession(q.value(0).toString()));
    }
    return error(Status::BadRequest, "unsupported_grant_type", "Unsupported grant type");
}

// Ends all of the account's sessions for "global", all but the current one for "others", and just
// the current one for any other scope or none. Rows are marked revoked and not deleted, which is
// what caller() and the refresh exchange test.
QHttpServerResponse Sessions::logout(const QHttpServerRequest &r) const
{
    const auto c = caller(r);
    if (!c)
        return error(Status::Unauthorized, "bad_jwt", "Invalid token");
    const QString scope = r.query().queryItemValue("scope");
    QSqlQuery q;
    if (scope == "global") {
        q.prepare("update sessions set revoked = 1 where user_id = ?");
        q.addBindValue(c->userID);
    } else if (scope == "others") {
        q.prepare("update sessions set revoked = 1 where user_id = ? and id <> ?");
        q.addBindValue(c->userID);
        q.addBindValue(c->sessionID);
    } else {
        q.prepare("update sessions set revoked = 1 where id = ?");
        q.addBindValue(c->sessionID);
    }
    q.exec();
    return QHttpServerResponse(Status::NoContent);
}

QHttpServerResponse Sessions::getUser(const QHttpServerRequest &r) const
{
    const auto c = caller(r);
    if (!c)
        return error(Status::Unauthorized, "bad_jwt", "Invalid token");
    return QHttpServerResponse(m_accounts.userObject(c->userID));
}
