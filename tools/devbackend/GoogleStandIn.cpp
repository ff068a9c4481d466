/*
 * Signs a person in by a mailed code through two HTML forms, then redirects to the application
 * with a one-time authorization code. authorize shows the address form, authorizeComplete has the
 * code mailed and shows the code form, and authorizeConfirm takes the code and finds or creates
 * the account. The form_tokens table links the steps: a token holds the sign-in's challenge and,
 * from the second form on, the address. Both POST handlers go through refusePageForm first, which
 * spends the token.
 */
#include "GoogleStandIn.h"

#include "Accounts.h"
#include "Clock.h"
#include "Codes.h"
#include "Http.h"

#include <QSqlQuery>
#include <QUrl>
#include <QUuid>
#include <QVariant>

namespace {

// The body goes into the page as it is, so callers escape whatever came from a request.
QHttpServerResponse standInPage(const QString &body, Status status = Status::Ok)
{
    const QByteArray page = (QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Sign in (local backend)</title>"
                                            "</head><body style=\"font-family:sans-serif;max-width:28em;margin:4em auto\">"
                                            "<h1>Google sign-in (local stand-in)</h1>") +
                             body + QStringLiteral("</body></html>"))
                                .toUtf8();
    QHttpServerResponse response("text/html; charset=utf-8", page, status);
    // The pages carry one-time form tokens, so they are kept out of caches. The two headers after
    // this one both forbid framing, for browsers that know either.
    response.addHeader("Cache-Control", "no-store");
    response.addHeader("Content-Security-Policy", "frame-ancestors 'none'");
    response.addHeader("X-Frame-Options", "DENY");
    return response;
}

QHttpServerResponse standInRefusal(const char *text, Status status = Status::Forbidden)
{
    return QHttpServerResponse("text/plain", text, status);
}

// The request came from a page this server served: browsers name the origin of a form's POST.
bool fromOwnPage(const QHttpServerRequest &r)
{
    const QByteArray own = "http://" + r.value("Host");
    const QByteArray origin = r.value("Origin");
    if (!origin.isEmpty())
        return origin == own;
    return r.value("Referer").startsWith(own + "/auth/v1/authorize");
}

// Forms send a space as '+', which QUrlQuery leaves alone, so it becomes %20 before parsing. A
// typed plus arrives as %2B and isn't touched: "a+b%2Bc" decodes to "a b+c".
QUrlQuery formOf(const QHttpServerRequest &r)
{
    QString form = QString::fromUtf8(r.body());
    form.replace(QLatin1Char('+'), QStringLiteral("%20"));
    return QUrlQuery(form);
}

} // namespace

QString GoogleStandIn::newFormToken(const QString &challenge, const QString &email) const
{
    const QString token = randomToken();
    QSqlQuery ins;
    ins.prepare("insert into form_tokens(token, challenge, created, email) values(?, ?, ?, ?)");
    ins.addBindValue(token);
    ins.addBindValue(challenge);
    ins.addBindValue(m_clock.nowSecs());
    // A NULL address marks a token of the first form; takeFormToken reads it back as an empty
    // string.
    ins.addBindValue(email.isEmpty() ? QVariant() : QVariant(email));
    ins.exec();
    return token;
}

std::optional<QString> GoogleStandIn::takeFormToken(const QString &token, const QString &challenge) const
{
    QSqlQuery t;
    t.prepare("select challenge, created, used, email from form_tokens where token = ?");
    t.addBindValue(token);
    // An empty token or challenge is turned away before the lookup runs.
    if (token.isEmpty() || challenge.isEmpty() || !t.exec() || !t.next())
        return std::nullopt;
    QSqlQuery u;
    // The token is spent before its age and challenge are judged, so a mismatched or late attempt
    // uses it up as well. The checks below read the row fetched earlier, where used still has its
    // former value.
    u.prepare("update form_tokens set used = 1 where token = ?");
    u.addBindValue(token);
    u.exec();
    // A token created at 1000 passes at 1599 and is refused at 1600.
    if (t.value(2).toInt() || t.value(1).toLongLong() <= m_clock.nowSecs() - 600 || t.value(0).toString() != challenge)
        return std::nullopt;
    return t.value(3).toString();
}

QHttpServerResponse GoogleStandIn::authorize(const QHttpServerRequest &r)
{
    const QUrlQuery q = r.query();
    // The sign-in needs the application's own callback and an S256 code challenge, with the
    // method's name in either case. The challenge then travels through both forms as a hidden
    // field.
    if (q.queryItemValue("redirect_to", QUrl::FullyDecoded) != "sarvel://auth-callback" ||
        q.queryItemValue("code_challenge_method").toLower() != "s256" || q.queryItemValue("code_challenge").isEmpty())
        return QHttpServerResponse("text/plain", "This sign-in link is not valid.", Status::BadRequest);
    const QString challenge = q.queryItemValue("code_challenge", QUrl::FullyDecoded);
    return standInPage(
        QStringLiteral("<p>This local backend stands in for Google. Enter your address: it mails a 6-digit code there "
                       "(to outbox.jsonl in its data folder), as Google would check that the address is yours. "
                       "Accounts that have a password sign in with it.</p>"
                       "<form method=\"post\" action=\"/auth/v1/authorize/complete\">"
                       "<input type=\"hidden\" name=\"code_challenge\" value=\"%1\">"
                       "<input type=\"hidden\" name=\"form_token\" value=\"%2\">"
                       "<input type=\"email\" name=\"email\" required autofocus> <button type=\"submit\">Continue</button>"
                       "</form>")
            .arg(challenge.toHtmlEscaped(), newFormToken(challenge)));
}

// Making the page also makes a new token tied to the address. The previous one was spent by the
// form that led here, so without a new one a mistyped code could not be tried again.
QHttpServerResponse GoogleStandIn::codePage(const QString &challenge, const QString &email, const QString &notice, Status status) const
{
    return standInPage(QStringLiteral(
                           "%1<p>A 6-digit code went to <b>%2</b> (in the local backend's outbox). Enter it to continue.</p>"
                           "<form method=\"post\" action=\"/auth/v1/authorize/confirm\">"
                           "<input type=\"hidden\" name=\"code_challenge\" value=\"%3\">"
                           "<input type=\"hidden\" name=\"form_token\" value=\"%4\">"
                           "<input type=\"text\" name=\"code\" inputmode=\"numeric\" autocomplete=\"one-time-code\" "
                           "pattern=\"[0-9]{6}\" maxlength=\"6\" required autofocus> <button type=\"submit\">Continue</button>"
                           "</form>")
                           .arg(notice.isEmpty() ? QString() : QStringLiteral("<p><b>%1</b></p>").arg(notice.toHtmlEscaped()),
                                email.toHtmlEscaped(), challenge.toHtmlEscaped(), newFormToken(challenge, email)),
                       status);
}

// Both steps ask this: the first before a code is mailed, the second because the account may have
// gained a password since then.
std::optional<QHttpServerResponse> GoogleStandIn::standInRefuses(const QString &email) const
{
    if (m_accounts.isAdmin(email))
        return standInRefusal("An administrator's account signs in with its password.");
    if (const auto existing = m_accounts.userByEmail(email); existing && m_accounts.hasPassword(*existing))
        return standInRefusal("This account signs in with its password.");
    return std::nullopt;
}

std::optional<QHttpServerResponse> GoogleStandIn::refusePageForm(const QHttpServerRequest &r, bool secondStep, PageForm &form) const
{
    if (r.method() != QHttpServerRequest::Method::Post)
        return standInRefusal("Continue from the sign-in page.", Status::MethodNotAllowed);
    // The method and the origin are checked before the token is taken, so a request refused here
    // doesn't spend it.
    if (!fromOwnPage(r))
        return standInRefusal("Continue from the sign-in page.");
    form.fields = formOf(r);
    form.challenge = form.fields.queryItemValue("code_challenge", QUrl::FullyDecoded);
    const auto token = takeFormToken(form.fields.queryItemValue("form_token", QUrl::FullyDecoded), form.challenge);
    // The first step needs a token without an address, the second a token with one. With
    // secondStep false, an empty address gives true == false and passes; an address gives false ==
    // false and is refused. This keeps a first-form token from skipping the mailing.
    if (!token || token->isEmpty() == secondStep)
        return standInRefusal("This sign-in page has expired. Start again from Sarvel.");
    form.email = *token;
    return std::nullopt;
}

QHttpServerResponse GoogleStandIn::authorizeComplete(const QHttpServerRequest &r)
{
    PageForm form;
    if (auto refusal = refusePageForm(r, false, form))
        return std::move(*refusal);
    const QString email = form.fields.queryItemValue("email", QUrl::FullyDecoded).trimmed().toLower();
    const QString challenge = form.challenge;
    if (!email.contains('@'))
        return standInRefusal("Enter an e-mail address.", Status::BadRequest);
    if (auto refusal = standInRefuses(email))
        return std::move(*refusal);
    // The three outcomes lead to the same code page and differ in the notice. Later leaves the
    // switch for the return below it.
    switch (m_codes.askForCode(email, QStringLiteral("google"))) {
    case Codes::Mailing::Sent:
        return codePage(challenge, email);
    case Codes::Mailing::InMailbox:
        return codePage(challenge, email, QStringLiteral("A code went to this address less than a minute ago: enter that one."));
    case Codes::Mailing::Later:
        break;
    }
    return codePage(challenge, email, QStringLiteral("Your code goes to this address within a minute."));
}

QHttpServerResponse GoogleStandIn::authorizeConfirm(const QHttpServerRequest &r)
{
    PageForm form;
    if (auto refusal = refusePageForm(r, true, form))
        return std::move(*refusal);
    // The address comes from the token, not from the submitted fields, so a code mailed to one
    // address can't be used to sign in another.
    const QString &email = form.email;
    const QString &challenge = form.challenge;
    if (auto refusal = standInRefuses(email))
        return std::move(*refusal);
    // Wrong codes count against the code as they do everywhere: the fifth ends it.
    if (!m_codes.takeCode(email, {QStringLiteral("google")}, form.fields.queryItemValue("code", QUrl::FullyDecoded).trimmed()))
        return codePage(challenge, email,
                        QStringLiteral("That code didn't match or has expired. Check it, or start again from Sarvel for a new one."),
                        Status::Forbidden);
    const QString userID = m_accounts.userByEmail(email).value_or(QString());
    // An account is made here, after the code was accepted, and without a password. An empty ID
    // means that failed, and no authorization code is written.
    const QString id = userID.isEmpty() ? m_accounts.createUser(email, std::nullopt, true) : userID;
    if (id.isEmpty())
        return standInRefusal("The account could not be made. Start again from Sarvel.", Status::InternalServerError);
    const QString code = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlQuery ins;
    // The code is stored with the challenge the sign-in started with, which ties the later
    // exchange to the application that began it.
    ins.prepare("insert into auth_codes(code, user_id, challenge, created) values(?, ?, ?, ?)");
    ins.addBindValue(code);
    ins.addBindValue(id);
    ins.addBindValue(challenge);
    ins.addBindValue(m_clock.nowSecs());
    ins.exec();
    // Only ever back to the application's own callback.
    QHttpServerResponse response("text/plain", "Returning to Sarvel.", Status::Found);
    response.addHeader("Location", "sarvel://auth-callback?code=" + QUrl::toPercentEncoding(code));
    return response;
}
