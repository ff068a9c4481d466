/*
 * Creates accounts and answers questions about them straight from the database, keeping no copy in
 * memory, so each call sees the tables as they are. Addresses are lowered both when stored and
 * when looked up, which is what makes the lookup ignore case. An account without a password is
 * stored with an empty hash, and the password check relies on that.
 */
#include "Accounts.h"

#include "Clock.h"
#include "Http.h"
#include "Journal.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QPasswordDigestor>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <cstdio>

namespace {

// Whether the one value `sql` reads of the account is set: neither zero nor missing.
bool holds(const char *sql, const QString &userID)
{
    // A failed query, an absent row, NULL and zero all come out as false, so callers can't tell
    // them apart.
    QSqlQuery q;
    q.prepare(QString::fromUtf8(sql));
    q.addBindValue(userID);
    return q.exec() && q.next() && q.value(0).toInt() != 0;
}

} // namespace

QByteArray Accounts::hashPassword(const QString &password, const QByteArray &salt)
{
    // The digest, the 60000 rounds and the 32-byte length all shape the key. Changing one makes
    // hashes already stored stop matching the same password and salt.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, 60000, 32);
}

QHttpServerResponse Accounts::banned()
{
    return error(Status::BadRequest, "user_banned", "User is banned");
}

std::optional<QString> Accounts::userByEmail(const QString &email, bool *confirmed) const
{
    QSqlQuery q;
    q.prepare("select id, confirmed from users where email = ?");
    q.addBindValue(email.toLower());
    if (!q.exec() || !q.next())
        return std::nullopt;
    // Written only when a row was found; on nullopt the caller's variable keeps its earlier value.
    if (confirmed)
        *confirmed = q.value(1).toInt() != 0;
    return q.value(0).toString();
}

QString Accounts::createUser(const QString &email, const std::optional<Password> &password, bool confirmed) const
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.transaction())
        return {};
    QSqlQuery q;
    // The provider follows from the password alone: present means email, absent means google.
    const QString provider = password ? QStringLiteral("email") : QStringLiteral("google");
    q.prepare("insert into users(id, email, salt, hash, confirmed, created_at, provider) values(?, ?, ?, ?, ?, ?, ?)");
    q.addBindValue(id);
    q.addBindValue(email.toLower());
    q.addBindValue(password ? password->salt : randomBytes(16));
    // The empty hash marks an account without a password; hasPassword() measures its length, and
    // the random salt above plays no part in that.
    q.addBindValue(password ? password->hash : QByteArray());
    q.addBindValue(confirmed ? 1 : 0);
    q.addBindValue(m_clock.isoNow());
    q.addBindValue(provider);
    QSqlQuery p;
    p.prepare("insert into profiles(id, email, plan, created_at) values(?, ?, 'free', ?)");
    p.addBindValue(id);
    p.addBindValue(email.toLower());
    p.addBindValue(m_clock.isoNow());
    // The profile insert runs only after the user insert succeeded, so at most one of the two
    // queries holds an error to print.
    if (!q.exec() || !p.exec()) {
        fprintf(stderr, "devbackend: could not create the account: %s\n",
                qPrintable((q.lastError().isValid() ? q.lastError() : p.lastError()).text()));
        db.rollback();
        return {};
    }
    // Recorded before the commit, while the transaction is still open, and only once both inserts
    // have succeeded.
    m_journal.recordEvent(QStringLiteral("signup"), id, provider);
    if (!db.commit()) {
        db.rollback();
        return {};
    }
    return id;
}

Password Accounts::keptPassword(const QString &userID) const
{
    QSqlQuery q;
    q.prepare("select salt, hash from users where id = ?");
    q.addBindValue(userID);
    if (!q.exec() || !q.next())
        return {};
    // An account made without a password comes back with its random salt and an empty hash, so
    // test the hash rather than the salt.
    return {q.value(0).toByteArray(), q.value(1).toByteArray()};
}

bool Accounts::hasPassword(const QString &userID) const
{
    return holds("select length(hash) from users where id = ?", userID);
}

bool Accounts::isBanned(const QString &userID) const
{
    return holds("select banned from users where id = ?", userID);
}

bool Accounts::hasVerifiedFactor(const QString &userID) const
{
    return holds("select count(*) from factors where user_id = ? and status = 'verified'", userID);
}

QJsonObject Accounts::userObject(const QString &userID) const
{
    QSqlQuery q;
    q.prepare("select email, created_at, full_name, confirmed from users where id = ?");
    q.addBindValue(userID);
    if (!q.exec() || !q.next())
        return {};
    QJsonArray factors;
    // A second query object is needed because q must stay on the user's row, which is read again
    // below.
    QSqlQuery f;
    f.prepare("select id, status, friendly_name from factors where user_id = ?");
    f.addBindValue(userID);
    f.exec();
    while (f.next())
        factors.append(QJsonObject{{"id", f.value(0).toString()},
                                   {"factor_type", "totp"},
                                   {"status", f.value(1).toString()},
                                   {"friendly_name", f.value(2).toString()}});
    QJsonObject meta;
    if (!q.value(2).toString().isEmpty())
        meta.insert("full_name", q.value(2).toString());
    // No separate confirmation time is read: a confirmed account reports its creation time as
    // email_confirmed_at, an unconfirmed one reports null.
    return {{"id", userID},
            {"email", q.value(0).toString()},
            {"created_at", q.value(1).toString()},
            {"factors", factors},
            {"user_metadata", meta},
            {"aud", "authenticated"},
            {"email_confirmed_at", q.value(3).toInt() ? QJsonValue(q.value(1).toString()) : QJsonValue()}};
}
