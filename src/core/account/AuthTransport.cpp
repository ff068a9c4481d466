/*
 * Carries requests to the account backend and hands each outcome to a callback, either as an
 * AuthError or as a status with a body. A plain request goes through requestData, which may first
 * fetch a human-check token, and then send. An authorized request waits for the vault's tokens,
 * takes the same path, and after a 401 is repeated with a newer access token. Refreshes are
 * shared: the first caller starts one, later ones queue in m_refreshWaiters, and finishRefresh
 * stores the tokens before it answers them. An HTTP error status is not an AuthError here, so
 * callers must check the status too.
 */
#include "AuthTransport.h"

#include "AuthJson.h"
#include "SessionVault.h"
#include "TurnstileGate.h"
#include "network/Endpoints.h"
#include "network/HttpClient.h"
#include "foundation/LogCategories.h"

#include <QJsonDocument>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

// Compared as prefixes. The password entry includes its query because the refresh uses the same
// endpoint with another grant_type and must not wait for a human check.
const QStringList kHumanCheckedPaths = {
    QStringLiteral("/auth/v1/signup"),  QStringLiteral("/auth/v1/token?grant_type=password"),
    QStringLiteral("/auth/v1/otp"),     QStringLiteral("/auth/v1/resend"),
    QStringLiteral("/auth/v1/recover"),
};

bool isHumanChecked(const QString &path)
{
    for (const QString &p : kHumanCheckedPaths)
        if (path.startsWith(p))
            return true;
    return false;
}

} // namespace

QJsonObject AuthReply::object() const
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    // Both tests are needed: a body such as [1] parses without error yet is not an object.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    return doc.object();
}

AuthTransport::AuthTransport(SessionVault *vault, TurnstileGate *gate, const Preferences *prefs, QObject *parent)
    : QObject(parent), m_vault(vault), m_gate(gate), m_prefs(prefs)
{}

void AuthTransport::requestData(const QString &path, const std::optional<QJsonObject> &body, const std::optional<QString> &bearer,
                                const QByteArray &method, ReplyDone done)
{
    // The check's token travels inside the JSON body, so a request without a body skips the check
    // even on a listed path.
    if (!body || !isHumanChecked(path)) {
        send(path, body, bearer, method, std::move(done));
        return;
    }
    if (!m_gate) {
        // No human check to pass: the request would be refused anyway.
        done(AuthError::message(TurnstileGate::errorDescription()), {});
        return;
    }
    // The gate may answer after this object is gone; the request is then dropped and done is not
    // called.
    QPointer<AuthTransport> self(this);
    m_gate->token([self, path, bearer, method, body, done](TurnstileGate::Result result) {
        if (!self)
            return;
        if (result.failed) {
            done(AuthError::message(TurnstileGate::errorDescription()), {});
            return;
        }
        QJsonObject b = *body;
        if (result.token)
            b.insert(QStringLiteral("gotrue_meta_security"), QJsonObject{{QStringLiteral("captcha_token"), *result.token}});
        self->send(path, b, bearer, method, done);
    });
}

void AuthTransport::send(const QString &path, const std::optional<QJsonObject> &body, const std::optional<QString> &bearer,
                         const QByteArray &method, ReplyDone done)
{
    const auto origin = Endpoints::backend();
    if (!origin) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            qCWarning(lcAccount, "AuthManager: %s", qPrintable(Endpoints::backendProblem()));
        }
        // Deferred to the event loop, so done does not run inside the caller's own call. With this
        // as context, the callback is dropped if the transport is destroyed first.
        QTimer::singleShot(0, this, [done] { done(AuthError::transport(), {}); });
        return;
    }
    // The path is joined as already encoded text, which keeps its query intact. Callers must
    // therefore percent-encode the variable parts, as the authenticator flows do with a factor ID.
    const QUrl url = QUrl::fromEncoded(origin->toString(QUrl::FullyEncoded).toUtf8() + path.toUtf8(), QUrl::TolerantMode);
    QNetworkRequest request(url);
    request.setRawHeader("apikey", Endpoints::publishableKey(m_prefs).toUtf8());
    if (bearer)
        request.setRawHeader("Authorization", "Bearer " + bearer->toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    // The session goes only to the backend: a redirect elsewhere is not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // An explicit method wins; otherwise the presence of a body decides. An empty QJsonObject
    // still counts as a body, so it goes out as a POST of {}, while std::nullopt gives a GET.
    const QByteArray verb = !method.isEmpty() ? method : (body ? QByteArray("POST") : QByteArray("GET"));
    const QByteArray bytes = body ? QJsonDocument(*body).toJson(QJsonDocument::Compact) : QByteArray();
    HttpClient::send(verb, request, bytes, kRequestTimeoutMs, kMaxReplyBytes, this, [done](const HttpResult &r) {
        if (!r.answered()) {
            done(AuthError::transport(), {});
            return;
        }
        done(std::nullopt, AuthReply{r.status, r.body});
    });
}

void AuthTransport::refreshSession(const QString &refreshToken, ReplyDone done)
{
    // Queued before the check, so the caller that starts the refresh is answered in the same way
    // as those that join it. The token passed by a joining caller is not used.
    m_refreshWaiters.append(std::move(done));
    if (m_refreshing)
        return;
    m_refreshing = true;
    requestData(QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                QJsonObject{{QStringLiteral("refresh_token"), refreshToken}}, std::nullopt, {},
                [this](std::optional<AuthError> err, AuthReply reply) { finishRefresh(err, reply); });
}

void AuthTransport::finishRefresh(std::optional<AuthError> err, const AuthReply &reply)
{
    // A failed or refused refresh leaves the stored tokens as they were; the waiters learn of it
    // from err or the status.
    if (!err && reply.status == 200) {
        const QJsonObject o = reply.object();
        if (const auto access = AuthJson::textValue(o, QStringLiteral("access_token"))) {
            m_vault->storeAccessToken(*access);
            m_vault->storeRefreshToken(AuthJson::textValue(o, QStringLiteral("refresh_token")));
        }
    }
    // The flag is cleared and the list emptied before any waiter runs. A waiter that calls
    // refreshSession again then starts a new refresh instead of changing the list being walked.
    m_refreshing = false;
    const auto waiters = std::exchange(m_refreshWaiters, {});
    for (const auto &w : waiters)
        w(err, reply);
}

void AuthTransport::authorizedRequest(const QString &path, const std::optional<QJsonObject> &body, const QByteArray &method,
                                      ObjectDone done)
{
    // The access token is looked up only after the vault's read, so an early call is not taken for
    // a signed-out one.
    m_vault->afterTokensRead([=, this] { authorizedRequestWithTokens(path, body, method, done); });
}

void AuthTransport::authorizedRequestWithTokens(const QString &path, const std::optional<QJsonObject> &body,
                                                const QByteArray &method, ObjectDone done)
{
    const auto access = m_vault->accessToken();
    if (!access) {
        QTimer::singleShot(0, this, [done] { done(AuthError::message(QStringLiteral("Sign in again to continue.")), 0, {}); });
        return;
    }
    auto answer = [done](std::optional<AuthError> err, const AuthReply &reply) {
        if (err)
            done(err, 0, {});
        else
            done(std::nullopt, reply.status, reply.object());
    };
    // Repeats through requestData, not authorizedRequest, so a second 401 reaches the caller
    // instead of starting another round.
    auto retry = [this, path, body, method, answer](const QString &token) { requestData(path, body, token, method, answer); };
    auto refreshed = [retry, done](std::optional<AuthError> err, AuthReply r) {
        if (err)
            return done(err, 0, {});
        const auto access = AuthJson::textValue(r.object(), QStringLiteral("access_token"));
        if (r.status != 200 || !access)
            return done(AuthError::message(QStringLiteral("Your session expired. Sign out and sign in again.")), 0, {});
        retry(*access);
    };
    requestData(path, body, access, method,
                [this, answer, retry, refreshed, used = *access](std::optional<AuthError> err, AuthReply reply) {
                    if (err || reply.status != 401)
                        return answer(err, reply);
                    // Another call refreshed the session while this one was on its way: use its token.
                    const auto current = m_vault->accessToken();
                    // Two requests sent with token A may both get 401. If the first has already
                    // stored B, the second finds B here and repeats with it, without spending the
                    // refresh token again.
                    if (current && *current != used)
                        return retry(*current);
                    const auto refresh = m_vault->refreshToken();
                    // With nothing to refresh with, the caller gets the 401 itself as a status,
                    // not an AuthError.
                    if (!refresh)
                        return answer(std::nullopt, reply);
                    refreshSession(*refresh, refreshed);
                });
}
