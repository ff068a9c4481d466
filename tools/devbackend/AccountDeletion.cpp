/*
 * Erases the account of whoever sends the request; the target is taken from the caller's session,
 * not from the request body. The caller is identified first, then the second factor is checked,
 * and only then does one transaction on the default database connection cover the deletes. A
 * single ok flag carries the outcome from opening the transaction to the commit.
 */
#include "AccountDeletion.h"

#include "Accounts.h"
#include "Http.h"
#include "Journal.h"
#include "Sessions.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <utility>

QHttpServerResponse AccountDeletion::route(const QHttpServerRequest &r) const
{
    const auto c = m_sessions.caller(r);
    if (!c)
        return error(Status::Unauthorized, "bad_jwt", "Invalid token");
    // An account without a verified factor passes whatever level its session has; one with a
    // factor needs an aal2 session.
    if (m_accounts.hasVerifiedFactor(c->userID) && c->aal != "aal2")
        return QHttpServerResponse(QJsonObject{{"error", "AAL2 required"}}, Status::Forbidden);
    // All of the account goes, or none of it.
    QSqlDatabase db = QSqlDatabase::database();
    bool ok = db.transaction();
    m_journal.recordChange(c->userID, QStringLiteral("delete"), QStringLiteral("users"));
    const std::pair<const char *, QString> deletes[] = {{"delete from feedback where user_id = ?", c->userID},
                                                        {"delete from activity where user_id = ?", c->userID},
                                                        {"delete from profiles where id = ?", c->userID},
                                                        {"delete from factors where user_id = ?", c->userID},
                                                        {"delete from sessions where user_id = ?", c->userID},
                                                        {"delete from users where id = ?", c->userID},
                                                        {"delete from codes where email = ?", c->email}};
    for (const auto &[sql, value] : deletes) {
        QSqlQuery q;
        q.prepare(QString::fromLatin1(sql));
        q.addBindValue(value);
        // Once ok is false the short circuit skips the remaining deletes, so one failure is enough
        // to reach the rollback below.
        ok = ok && q.exec();
    }
    if (!ok || !db.commit()) {
        db.rollback();
        return QHttpServerResponse(QJsonObject{{"error", "Could not delete the account"}}, Status::InternalServerError);
    }
    return QHttpServerResponse(QJsonObject{{"deleted", true}});
}
