#include "Passwords.h"

#include "Accounts.h"
#include "Clock.h"
#include "Codes.h"
#include "HashingQueue.h"
#include "Http.h"
#include "Journal.h"
#include "Lockout.h"
#include "Sessions.h"

#include <QSqlQuery>

Passwords::Passwords(const Clock &clock, const Accounts &accounts, const Sessions &sessions, const Journal &journal, Codes &codes,
                     Lockout &lockout, HashingQueue &hashing)
    : m_clock(clock),
      m_accounts(accounts),
      m_sessions(sessions),
      m_journal(journal),
      m_codes(codes),
      m_lockout(lockout),
      m_hashing(hashing),
      m_dummySalt(randomBytes(16))
{}

void Passwords::signIn(const QHttpServerRequest &r, QHttpServerResponder &&responder)
{
    const QJsonObject b = bodyOf(r);
    const QString email = emailOf(b);
    if (m_lockout.tooManyFailures(email))
        return error(Status::TooManyRequests, "over_request_rate_limit", "Too many sign-in attempts. Try again later.")
            .write(std::move(responder));
    bool confirmed = false;
    const std::optional<QString> id = m_accounts.userByEmail(email, &confirmed);
    const Password kept = id ? m_accounts.keptPassword(*id) : Password{};
    // An unknown address, or one without a password, costs the same hashing as a known one.
    const QByteArray salt = kept.hash.isEmpty() ? m_dummySalt : kept.salt;
    const QString password = b.value("password").toString();
    // Only a confirmed account's password can sign in: it is checked before the ones that cannot.
    const auto kind = confirmed && !kept.hash.isEmpty() && !m_accounts.isBanned(*id) ? HashingQueue::Kind::CanSucceed
                                                                                     : HashingQueue::Kind::CannotSucceed;
    const bool queued = m_hashing.add(
        std::move(responder), kind, [password, salt] { return QList<QByteArray>{Accounts::hashPassword(password, salt)}; },
        [this, email, id, kept](const QList<QByteArray> &hash) {
            m_lockout.doneAttempting(email);
            // Checked against the password as it was when the attempt began, if it is still the one kept.
            bool confirmed = false;
            const bool matches = id && !kept.hash.isEmpty() && hash.first() == kept.hash &&
                m_accounts.userByEmail(email, &confirmed) == id && m_accounts.keptPassword(*id).hash == kept.hash;
            if (!matches) {
                m_lockout.recordFailure(email);
                return error(Status::BadRequest, "invalid_credentials", "Invalid login credentials");
            }
            if (!confirmed)
                return error(Status::BadRequest, "email_not_confirmed", "Email not confirmed");
            if (m_accounts.isBanned(*id))
                return Accounts::banned();
            return QHttpServerResponse(m_sessions.newSession(*id));
        },
        // Dropped before it was checked: no guess was made.
        [this, email] { m_lockout.doneAttempting(email); });
    // Counted once queued; its answer comes on a later turn of the event loop.
    if (queued)
        m_lockout.startAttempt(email);
}

// A new password needs the e-mailed reauthentication code, or a session that began moments
// ago (as a password reset's does): a session token alone is not enough.
void Passwords::change(const QHttpServerRequest &r, QHttpServerResponder &&responder)
{
    const auto c = m_sessions.caller(r);
    if (!c)
        return error(Status::Unauthorized, "bad_jwt", "Invalid token").write(std::move(responder));
    if (m_accounts.hasVerifiedFactor(c->userID) && c->aal != "aal2")
        return error(Status::Forbidden, "insufficient_aal", "AAL2 required").write(std::move(responder));
    const QJsonObject b = bodyOf(r);
    const QString password = b.value("password").toString();
    if (!b.contains("nonce") && c->signedInAt <= m_clock.nowSecs() - kFreshSignIn)
        return error(Status::BadRequest, "reauthentication_needed", "Password update requires reauthentication")
            .write(std::move(responder));
    if (b.contains("nonce") && !m_codes.takeCode(c->email, {"reauthentication"}, b.value("nonce").toString()))
        return error(Status::BadRequest, "reauthentication_not_valid", "Verification code not valid").write(std::move(responder));
    if (password.size() < 8)
        return error(Status::UnprocessableEntity, "weak_password", "Password is too weak").write(std::move(responder));
    const Password kept = m_accounts.keptPassword(c->userID);
    const QByteArray salt = randomBytes(16);
    // Only a live session of the account asks this, so it can succeed.
    m_hashing.add(
        std::move(responder), HashingQueue::Kind::CanSucceed,
        [password, kept, salt] {
            return QList<QByteArray>{kept.hash.isEmpty() ? QByteArray() : Accounts::hashPassword(password, kept.salt),
                                     Accounts::hashPassword(password, salt)};
        },
        [this, userID = c->userID, kept, salt](const QList<QByteArray> &hashes) {
            if (!kept.hash.isEmpty() && hashes.at(0) == kept.hash)
                return error(Status::UnprocessableEntity, "same_password",
                             "New password should be different from the old password.");
            QSqlQuery q;
            q.prepare("update users set salt = ?, hash = ? where id = ?");
            q.addBindValue(salt);
            q.addBindValue(hashes.at(1));
            q.addBindValue(userID);
            q.exec();
            m_journal.recordChange(userID, QStringLiteral("update"), QStringLiteral("users"));
            return QHttpServerResponse(m_accounts.userObject(userID));
        });
}

QHttpServerResponse Passwords::reauthenticate(const QHttpServerRequest &r)
{
    const auto c = m_sessions.caller(r);
    if (!c)
        return error(Status::Unauthorized, "bad_jwt", "Invalid token");
    m_codes.askForCode(c->email, QStringLiteral("reauthentication"));
    return QHttpServerResponse(QJsonObject{});
}
