/*
 * Stores a signed-in user's feedback on POST and lists that user's own rows on GET. The caller is
 * settled before the method is looked at, and the user ID comes from the session, not from the
 * body.
 */
#include "Feedback.h"

#include "Clock.h"
#include "Http.h"
#include "Journal.h"
#include "Sessions.h"

#include <QJsonArray>
#include <QSqlQuery>

QHttpServerResponse Feedback::route(const QHttpServerRequest &r) const
{
    const auto c = m_sessions.caller(r);
    if (!c)
        return error(Status::Unauthorized, "bad_jwt", "Invalid token");
    if (r.method() == QHttpServerRequest::Method::Post) {
        const QJsonObject b = bodyOf(r);
        const QJsonValue rating = b.value("rating");
        // The rating may be missing or null. Otherwise 4 passes, while 4.5 fails because toInt
        // gives 0 for a fraction, and "4" fails because it is a string.
        if (!rating.isUndefined() && !rating.isNull() &&
            (!rating.isDouble() || rating.toDouble() != double(rating.toInt()) || rating.toInt() < 1 || rating.toInt() > 5))
            return error(Status::BadRequest, "23514", "The rating must be a whole number from 1 to 5");
        QSqlQuery q;
        q.prepare("insert into feedback(user_id, rating, message, app_version, created_at) values(?, ?, ?, ?, ?)");
        q.addBindValue(c->userID);
        // After the check above, a rating that isn't a number is a missing or null one, and is
        // stored as NULL.
        q.addBindValue(rating.isDouble() ? QVariant(rating.toInt()) : QVariant());
        q.addBindValue(b.value("message").toString());
        q.addBindValue(b.contains("app_version") ? QVariant(b.value("app_version").toString()) : QVariant());
        q.addBindValue(m_clock.isoNow());
        q.exec();
        m_journal.recordEvent(QStringLiteral("feedback"), c->userID,
                              rating.isDouble() ? QString::number(rating.toInt()) : QString());
        return QHttpServerResponse(Status::Created);
    }
    if (r.method() == QHttpServerRequest::Method::Get) {
        QSqlQuery q;
        q.prepare("select rating, message, app_version, created_at from feedback where user_id = ? order by created_at desc");
        q.addBindValue(c->userID);
        q.exec();
        QJsonArray rows;
        // NULL columns go out as JSON null; a plain toInt would turn a missing rating into 0.
        while (q.next())
            rows.append(QJsonObject{{"rating", q.value(0).isNull() ? QJsonValue() : QJsonValue(q.value(0).toInt())},
                                    {"message", q.value(1).toString()},
                                    {"app_version", q.value(2).isNull() ? QJsonValue() : QJsonValue(q.value(2).toString())},
                                    {"created_at", q.value(3).toString()}});
        return QHttpServerResponse(rows);
    }
    return error(Status::MethodNotAllowed, "method", "Not allowed");
}
