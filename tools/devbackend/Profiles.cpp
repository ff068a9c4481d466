/*
 * Serves reads and updates of the profiles table in the style of a REST row interface. A request
 * passes the session check and the filter check, then its method decides: GET builds a select and
 * returns a JSON array, PATCH builds an update and returns no content. Column names become part of
 * the SQL text, so they are matched against fixed names first, while values are bound. The where
 * clause takes the caller's id and not the one in the filter, which can only narrow the result to
 * nothing.
 */
#include "Profiles.h"

#include "Clock.h"
#include "Http.h"
#include "Journal.h"
#include "Sessions.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QStringList>
#include <QUrlQuery>

// Row security: every table call sees and changes the caller's rows only.
QHttpServerResponse Profiles::route(const QHttpServerRequest &r) const
{
    const auto c = m_sessions.caller(r);
    if (!c)
        return error(Status::Unauthorized, "bad_jwt", "Invalid token");
    static const QStringList columns = {"id",         "email",       "full_name",  "avatar_url",     "plan",
                                        "created_at", "birth_month", "birth_year", "terms_agreed_at"};
    const QUrlQuery query = r.query();
    const QString idFilter = query.queryItemValue("id", QUrl::FullyDecoded);
    if (!idFilter.isEmpty() && !idFilter.startsWith("eq."))
        return error(Status::BadRequest, "PGRST100", "Only eq. filters are supported");
    // Drops the "eq.", so "eq.abc" leaves "abc". No filter, or a bare "eq.", leaves an empty
    // string, which counts as unfiltered below.
    const QString wanted = idFilter.mid(3);
    if (r.method() == QHttpServerRequest::Method::Get) {
        QStringList select = query.queryItemValue("select").split(',', Qt::SkipEmptyParts);
        if (select.isEmpty())
            select = columns;
        // One unknown name refuses the whole request before any SQL is built from the list.
        for (const QString &col : select)
            if (!columns.contains(col))
                return error(Status::BadRequest, "42703", "No such column");
        QSqlQuery q;
        q.prepare("select " + select.join(',') + " from profiles where id = ?");
        q.addBindValue(c->userID);
        q.exec();
        QJsonArray rows;
        while (q.next()) {
            // A filter naming another account gives an empty array, not a refusal.
            if (!wanted.isEmpty() && wanted != c->userID)
                continue;
            QJsonObject row;
            for (int i = 0; i < select.size(); ++i) {
                const QVariant v = q.value(i);
                // An SQL null stays in the row as a JSON null, so each selected column has its
                // key.
                row.insert(select[i], v.isNull() ? QJsonValue() : QJsonValue::fromVariant(v));
            }
            rows.append(row);
        }
        return QHttpServerResponse(rows);
    }
    if (r.method() == QHttpServerRequest::Method::Patch) {
        const QJsonObject b = bodyOf(r);
        QStringList assignments;
        QVariantList values;
        for (const QString &key : b.keys()) {
            if (key != "birth_month" && key != "birth_year" && key != "terms_agreed_at")
                return error(Status::BadRequest, "42703", "No such column");
            assignments.append(key + QStringLiteral(" = ?"));
            // The word "now" is replaced by the backend's own clock; other values are stored as
            // sent.
            values.append(key == "terms_agreed_at" && b.value(key).toString() == "now" ? QVariant(m_clock.isoNow())
                                                                                       : b.value(key).toVariant());
        }
        // A change that reaches no row (another account's, or a row that is missing) stored
        // nothing, and says so.
        QSqlQuery q;
        // An empty body changes nothing but must still report whether the row exists, so it counts
        // instead of updating.
        if (assignments.isEmpty()) {
            q.prepare("select count(*) from profiles where id = ?");
            q.addBindValue(c->userID);
        } else {
            q.prepare("update profiles set " + assignments.join(QStringLiteral(", ")) + " where id = ?");
            // Bound in the order the assignments were appended, with the id last, to match the
            // placeholders.
            for (const QVariant &v : std::as_const(values))
                q.addBindValue(v);
            q.addBindValue(c->userID);
        }
        // With no filter, row security leaves the caller's own row.
        const bool reached = (wanted.isEmpty() || wanted == c->userID) && q.exec() &&
            (assignments.isEmpty() ? q.next() && q.value(0).toInt() > 0 : q.numRowsAffected() > 0);
        // The id test stands before exec() in the chain, so a filter for another account ends here
        // with nothing written.
        if (!reached)
            return error(Status::NotFound, "PGRST116", "No row matched the filter");
        if (!assignments.isEmpty())
            m_journal.recordChange(c->userID, QStringLiteral("update"), QStringLiteral("profiles"));
        return QHttpServerResponse(Status::NoContent);
    }
    return error(Status::MethodNotAllowed, "method", "Not allowed");
}
