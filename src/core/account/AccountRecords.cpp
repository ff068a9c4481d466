/*
 * Reads and writes an account's backend rows through AuthTransport and reports each result to the
 * caller's callback. The two reads that use the stored access token directly, consent and export,
 * first make a user request and then take the token from the vault, so that they pick up a
 * refreshed one. The other calls go through authorizedRequest() in one step. Failures reach the
 * callback as an empty optional, false, status 0 or an error text, depending on the method.
 */
#include "AccountRecords.h"

#include "AccountService.h"
#include "AuthJson.h"
#include "AuthTransport.h"
#include "SessionVault.h"
#include "foundation/Graphemes.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <QTimer>
#include <cmath>

using AuthJson::encoded;
using AuthJson::textValue;

namespace {

// "yyyy-MM-dd'T'HH:mm:ss" read as UTC from the start: read as local time first, a time in this
// computer's daylight-saving gap would not exist and the value would be lost.
std::optional<QDateTime> utcDateTime(const QString &text)
{
    // The fixed length makes the cuts below valid: characters 0 to 9 are the date, 10 is the T and
    // 11 to 18 are the time.
    if (text.size() != 19 || text.at(10) != QLatin1Char('T'))
        return std::nullopt;
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

// A whole number of a row; none for anything else.
std::optional<int> wholeNumber(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // JSON numbers arrive as doubles. 2007.0 gives 2007 and 7.5 gives none; the limit of 1e9 keeps
    // the cast below within the range of int.
    if (std::floor(d) != d || std::abs(d) > 1e9)
        return std::nullopt;
    return int(d);
}

// The first row of a reply whose rows are all objects; none for anything else.
std::optional<QJsonObject> onlyObjectRows(const AuthReply &reply)
{
    // A body that is not JSON gives a null document, which isArray() turns away along with
    // objects. An empty array means no row matched and also counts as none.
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
    if (!doc.isArray() || doc.array().isEmpty())
        return std::nullopt;
    for (const QJsonValue &row : doc.array()) {
        if (!row.isObject())
            return std::nullopt;
    }
    return doc.array().first().toObject();
}

// A reply's rows or object, as the export keeps them; none when it was not a success.
std::optional<QJsonValue> exportedValue(const std::optional<AuthError> &err, const AuthReply &r)
{
    // Unlike onlyObjectRows(), this accepts an empty array: an account that never sent feedback
    // exports an empty list and is not treated as a failure.
    if (err || r.status != 200)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(r.body);
    if (doc.isArray())
        return QJsonValue(doc.array());
    if (doc.isObject())
        return QJsonValue(doc.object());
    return std::nullopt;
}

} // namespace

AccountRecords::AccountRecords(SessionVault *vault, AuthTransport *transport, QObject *parent)
    : QObject(parent), m_vault(vault), m_transport(transport)
{}

void AccountRecords::fetchConsent(const QString &userID, std::function<void(std::optional<AccountConsent>)> done)
{
    // The user request refreshes a session that has run out before the row is read.
    m_transport->authorizedRequest(QStringLiteral("/auth/v1/user"), std::nullopt, "GET",
                                   [this, userID, done](std::optional<AuthError>, int, QJsonObject) {
                                       // The outcome of the user request is ignored on purpose of
                                       // control flow: if it failed, the row read finds no token
                                       // or fails by itself, and done still gets its answer from
                                       // there.
                                       readConsentRow(userID, done);
                                   });
}

void AccountRecords::readConsentRow(const QString &userID, std::function<void(std::optional<AccountConsent>)> done)
{
    // Must be read here and not before the user request, which may have replaced the token.
    const auto access = m_vault->accessToken();
    if (!access)
        return done(std::nullopt);
    m_transport->requestData(QStringLiteral("/rest/v1/profiles?select=birth_month,birth_year,terms_agreed_at&id=eq.") +
                                 encoded(userID),
                             std::nullopt, access, "GET", [done](std::optional<AuthError> err, AuthReply reply) {
                                 const auto row = err || reply.status != 200 ? std::nullopt : onlyObjectRows(reply);
                                 if (!row)
                                     return done(std::nullopt);
                                 // From here on the row was read, so done gets a value even if all
                                 // its fields are unset. An empty optional means the row could not
                                 // be read.
                                 AccountConsent c;
                                 if (const auto at = textValue(*row, QStringLiteral("terms_agreed_at"))) {
                                     // The first 19 characters drop the fraction and the offset:
                                     // "2025-03-30T02:30:00.51+00:00" is read as 02:30:00 UTC. The
                                     // time must therefore come from the backend in UTC.
                                     if (const auto t = utcDateTime(at->left(19)))
                                         c.agreedAt = *t;
                                 }
                                 c.month = wholeNumber(row->value(QStringLiteral("birth_month")));
                                 c.year = wholeNumber(row->value(QStringLiteral("birth_year")));
                                 done(c);
                             });
}

void AccountRecords::saveConsent(const QString &userID, std::optional<int> month, std::optional<int> year, bool agreed,
                                 std::function<void(bool)> done)
{
    QJsonObject body;
    // Month and year are sent only as a pair. With just one of them given, neither field is in the
    // body.
    if (month && year) {
        body.insert(QStringLiteral("birth_month"), *month);
        body.insert(QStringLiteral("birth_year"), *year);
    }
    // Sends the word "now" in place of this computer's clock time, leaving the backend to fill in
    // the moment. When agreed is false the field is left out, so this call cannot withdraw an
    // earlier agreement.
    if (agreed)
        body.insert(QStringLiteral("terms_agreed_at"), QStringLiteral("now"));
    if (body.isEmpty()) {
        // Nothing to save counts as a failure. It is reported from the event loop, so the callback
        // does not run inside saveConsent(); if this object is destroyed first, the callback is
        // not run.
        QTimer::singleShot(0, this, [done] { done(false); });
        return;
    }
    m_transport->authorizedRequest(QStringLiteral("/rest/v1/profiles?id=eq.") + encoded(userID), body, "PATCH",
                                   [done](std::optional<AuthError> err, int status, QJsonObject) {
                                       done(!err && (status == 200 || status == 204));
                                   });
}

void AccountRecords::submitFeedback(std::optional<int> rating, const QString &message, std::function<void(bool)> done)
{
    QJsonObject body{{QStringLiteral("message"), Graphemes::left(message, 2000)}};
    // A rating outside the scale is pulled to its nearest end: 0 is sent as 1 and 7 as 5. Without
    // a rating the field is left out.
    if (rating)
        body.insert(QStringLiteral("rating"), qBound(1, *rating, 5));
    const QString version = QCoreApplication::applicationVersion();
    if (!version.isEmpty())
        body.insert(QStringLiteral("app_version"), Graphemes::left(version, 20));
    m_transport->authorizedRequest(QStringLiteral("/rest/v1/feedback"), body, {},
                                   [done](std::optional<AuthError> err, int status, QJsonObject) {
                                       done(!err && (status == 201 || status == 204));
                                   });
}

void AccountRecords::adminOverview(bool checkOnly, const QString &timeZone, std::function<void(int, QJsonObject)> done)
{
    QJsonObject body{{QStringLiteral("check"), checkOnly}};
    if (!timeZone.isEmpty())
        body.insert(QStringLiteral("timeZone"), timeZone);
    m_transport->authorizedRequest(QStringLiteral("/functions/v1/admin-overview"), body, {},
                                   [done](std::optional<AuthError> err, int status, QJsonObject reply) {
                                       // 0 is not an HTTP status, so the caller can tell a request
                                       // that ended in an error from a reply. Any other status is
                                       // passed on unjudged, with its body.
                                       if (err)
                                           return done(0, {});
                                       done(status, reply);
                                   });
}

// The text handed to done is the error to show; an empty optional means the change was made. It
// posts to the same function as adminOverview(), with an action in place of the check flag.
void AccountRecords::adminSetBan(const QString &userID, bool banned, std::function<void(std::optional<QString>)> done)
{
    m_transport->authorizedRequest(QStringLiteral("/functions/v1/admin-overview"),
                                   QJsonObject{{QStringLiteral("action"), banned ? QStringLiteral("ban") : QStringLiteral("unban")},
                                               {QStringLiteral("userId"), userID}},
                                   {}, [done](std::optional<AuthError> err, int status, QJsonObject reply) {
                                       if (err)
                                           return done(QStringLiteral("Couldn't reach the server. Try again."));
                                       if (status == 403)
                                           return done(QStringLiteral("This account isn't an admin."));
                                       if (status == 200)
                                           return done(std::nullopt);
                                       // For other statuses the backend's own error text is
                                       // preferred, and the fixed sentence stands in when the
                                       // reply has none.
                                       done(textValue(reply, QStringLiteral("error"))
                                                .value_or(QStringLiteral("Couldn't change that account. Try again.")));
                                   });
}

void AccountRecords::exportData(std::function<void(std::optional<QJsonObject>)> done)
{
    // The user request refreshes a session that has run out before the rows are read.
    m_transport->authorizedRequest(QStringLiteral("/auth/v1/user"), std::nullopt, "GET",
                                   [this, done](std::optional<AuthError>, int, QJsonObject) { readExportRows(done); });
}

void AccountRecords::readExportRows(std::function<void(std::optional<QJsonObject>)> done)
{
    // Both requests below use this one token, taken after the user request has had its chance to
    // refresh it.
    const auto access = m_vault->accessToken();
    if (!access)
        return done(std::nullopt);
    // The second step, run only once the profile has arrived. It carries the profile along,
    // because done is called a single time with both parts together.
    auto feedback = [this, access, done](const QJsonValue &profile) {
        m_transport->requestData(QStringLiteral(
                                     "/rest/v1/feedback?select=rating,message,app_version,created_at&order=created_at.desc"),
                                 std::nullopt, access, "GET", [done, profile](std::optional<AuthError> err, AuthReply reply) {
                                     const auto rows = exportedValue(err, reply);
                                     // If the feedback cannot be read, the profile already fetched
                                     // is dropped too, so the caller gets either both parts or
                                     // nothing.
                                     if (!rows)
                                         return done(std::nullopt);
                                     done(QJsonObject{{QStringLiteral("profile"), profile}, {QStringLiteral("feedback"), *rows}});
                                 });
    };
    // Neither query filters by account id; the access token is all that tells the backend whose
    // rows are wanted.
    m_transport->requestData(
        QStringLiteral(
            "/rest/v1/profiles?select=id,email,full_name,avatar_url,plan,created_at,birth_month,birth_year,terms_agreed_at"),
        std::nullopt, access, "GET", [done, feedback](std::optional<AuthError> err, AuthReply reply) {
            const auto profile = exportedValue(err, reply);
            if (!profile)
                return done(std::nullopt);
            feedback(*profile);
        });
}
