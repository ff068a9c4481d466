#include "SignUps.h"

#include "Clock.h"
#include "Codes.h"
#include "HashingQueue.h"
#include "Http.h"
#include "Journal.h"
#include "Sessions.h"

#include <QSqlQuery>
#include <QUuid>

void SignUps::signup(const QHttpServerRequest &r, QHttpServerResponder &&responder)
{
    const QJsonObject b = bodyOf(r);
    const QString email = emailOf(b);
    const QString password = b.value("password").toString();
    if (!email.contains('@') || password.size() < 6)
        return error(Status::UnprocessableEntity, "validation_failed", "Email and a password of 6 or more characters are required")
            .write(std::move(responder));
    const QByteArray salt = randomBytes(16);
    m_hashing.add(
        std::move(responder), HashingQueue::Kind::CannotSucceed,
        [password, salt] { return QList<QByteArray>{Accounts::hashPassword(password, salt)}; },
        [this, email, salt](const QList<QByteArray> &hash) {
            return signUp(email, {salt, hash.first()});
        });
}

// Whoever proves the mailbox sets the password, and with the code of their own sign-up: a
// later sign-up of the same address (with another password) neither voids an earlier one's
// code nor changes what that code confirms. The reply names the sign-up ("signup_id"), and
// verifying its code with that id confirms it and no other. However many sign-ups the address
// had, a new one is taken and its code comes within an interval.
QHttpServerResponse SignUps::signUp(const QString &email, const Password &password)
{
    const Codes::SignUp made{QUuid::createUuid().toString(QUuid::WithoutBraces), password};
    bool confirmed = false;
    const auto existing = m_accounts.userByEmail(email, &confirmed);
    if (existing && confirmed)
        return error(Status::UnprocessableEntity, "user_already_exists", "User already registered");
    const QString id = existing ? *existing : m_accounts.createUser(email, password, false);
    if (id.isEmpty())
        return error(Status::InternalServerError, "unexpected_failure", "Could not create the account");
    // The sign-up's password is kept until its code is made, so a resend that names it finds it.
    QSqlQuery q;
    q.prepare("insert into codes(email, type, created, signup, salt, hash) values(?, 'signup', ?, ?, ?, ?)");
    q.addBindValue(email);
    q.addBindValue(m_clock.nowSecs());
    q.addBindValue(made.id);
    q.addBindValue(password.salt);
    q.addBindValue(password.hash);
    if (!q.exec())
        return error(Status::InternalServerError, "unexpected_failure", "Could not keep the sign-up");
    m_codes.askForSignUpCode(email, made);
    QJsonObject reply = m_accounts.userObject(id);
    reply.insert("signup_id", made.id);
    return QHttpServerResponse(reply);
}

QHttpServerResponse SignUps::otp(const QHttpServerRequest &r)
{
    const QString email = emailOf(bodyOf(r));
    bool confirmed = false;
    if (!m_accounts.userByEmail(email, &confirmed) || !confirmed)
        return error(Status::UnprocessableEntity, "otp_disabled", "Signups not allowed for otp");
    // Asking needs no password, so another program may ask too: its asking spaces the mails,
    // and the code the student is sent (or was sent a moment ago) stays good.
    m_codes.askForCode(email, QStringLiteral("email"));
    return QHttpServerResponse(QJsonObject{});
}

QHttpServerResponse SignUps::resend(const QHttpServerRequest &r)
{
    const QJsonObject b = bodyOf(r);
    const QString email = emailOf(b);
    bool confirmed = true;
    const auto id = m_accounts.userByEmail(email, &confirmed);
    if (b.value("type").toString() != "signup" || !id || confirmed)
        return error(Status::BadRequest, "validation_failed", "Nothing to resend");
    // A resend names no password: it mails a new code for the sign-up it names. Every code of a
    // sign-up is for a named one, so without a name there is nothing to send.
    const QString named = b.value("signup_id").toString();
    if (named.isEmpty())
        return error(Status::BadRequest, "validation_failed", "Name the sign-up, or sign up again for a new code");
    QSqlQuery q;
    q.prepare("select salt, hash from codes where email = ? and type = 'signup' and signup = ? and length(hash) > 0"
              " order by rowid desc limit 1");
    q.addBindValue(email);
    q.addBindValue(named);
    if (!q.exec() || !q.next())
        return error(Status::BadRequest, "validation_failed", "No such sign-up: sign up again for a new code");
    m_codes.askForSignUpCode(email, Codes::SignUp{named, {q.value(0).toByteArray(), q.value(1).toByteArray()}});
    return QHttpServerResponse(QJsonObject{});
}

QHttpServerResponse SignUps::verify(const QHttpServerRequest &r)
{
    const QJsonObject b = bodyOf(r);
    const QString email = emailOf(b);
    const QString type = b.value("type").toString();
    const QStringList types = type == "signup" ? QStringList{"signup"} : QStringList{"email"};
    const auto id = m_accounts.userByEmail(email);
    // A sign-up's code confirms the sign-up named with it and no other, so a code mailed for
    // someone else's sign-up of the same address never confirms the student's. Every sign-up
    // code is made for a named sign-up: a guess that names none confirms nothing, and counts
    // against no one's code.
    const QString signUpID = type == "signup" ? b.value("signup_id").toString() : QString();
    QVariant taken;
    if (!id || (type == "signup" && signUpID.isEmpty()) ||
        !m_codes.takeCode(email, types, b.value("token").toString(), &taken, signUpID))
        return error(Status::Forbidden, "otp_expired", "Token has expired or is invalid");
    if (m_accounts.isBanned(*id))
        return Accounts::banned();
    if (type == "signup")
        confirm(*id, email, taken);
    return QHttpServerResponse(m_sessions.newSession(*id));
}

// The sign-up whose code was taken sets the password; the account is confirmed once, and the
// codes of every other sign-up of it end there.
void SignUps::confirm(const QString &userID, const QString &email, const QVariant &codeRow)
{
    QSqlQuery c;
    c.prepare("select salt, hash from codes where rowid = ?");
    c.addBindValue(codeRow);
    const bool carries = c.exec() && c.next() && !c.value(1).toByteArray().isEmpty();
    QSqlQuery q;
    if (carries) {
        q.prepare("update users set confirmed = 1, salt = ?, hash = ? where id = ? and confirmed = 0");
        q.addBindValue(c.value(0).toByteArray());
        q.addBindValue(c.value(1).toByteArray());
    } else {
        q.prepare("update users set confirmed = 1 where id = ? and confirmed = 0");
    }
    q.addBindValue(userID);
    if (q.exec() && q.numRowsAffected() > 0)
        m_journal.recordEvent(QStringLiteral("confirmed"), userID);
    QSqlQuery others;
    others.prepare("update codes set used = 1 where email = ? and type = 'signup' and used = 0");
    others.addBindValue(email);
    others.exec();
    m_codes.forgetWaitingSignUps(email);
}
