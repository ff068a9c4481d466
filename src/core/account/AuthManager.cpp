#include "AuthManager.h"

#include "KeychainStore.h"
#include "PasswordPolicy.h"
#include "TurnstileGate.h"
#include "foundation/Graphemes.h"
#include "foundation/Preferences.h"
#include "foundation/TrimBlanks.h"
#include "network/Endpoints.h"
#include "network/HttpClient.h"
#include "platform/WebAuthSession.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrlQuery>
#include <cmath>

const QString AuthManager::kSessionService = QStringLiteral("com.sarvel.SarvelMeboApp.session");

namespace {

AuthManager *g_shared = nullptr;
AuthManager::CallbackInvoker g_invoker;

const QString kAccessToken = QStringLiteral("accessToken");
const QString kRefreshToken = QStringLiteral("refreshToken");
const QString kLastUser = QStringLiteral("lastUser");
const QString kFailuresKey = QStringLiteral("auth.throttle.failures");
const QString kLockedUntilKey = QStringLiteral("auth.throttle.lockedUntil");

const QString kIncorrect = QStringLiteral("Email or password is incorrect.");
const QString kUnreachable = QStringLiteral("Couldn't reach the server. Check your connection.");
const QString kInvalidEmail = QStringLiteral("Enter a valid email address.");
const QString kTooManyWait = QStringLiteral("Too many attempts. Wait a minute and try again.");
const QString kCodeJustSent = QStringLiteral("A code was just sent. Wait a minute before asking for another.");
const QString kCouldNotSendCode = QStringLiteral("Couldn't send your code. Try again.");
const QString kCodeMismatch = QStringLiteral("That code didn't match or has expired. Check your email or send a new one.");
const QString kMFAMismatch = QStringLiteral("That code didn't match. Check your authenticator app and try again.");
const QString kBreached = QStringLiteral("This password has appeared in a data breach. Choose a different one.");
const QString kGoogleUnfinished = QStringLiteral("Google sign-in didn't finish. Try again.");
const QString kPasswordChanged = QStringLiteral("Password changed. Your other computers were signed out.");
const QString kPasswordChangedOthersKept =
    QStringLiteral("Password changed, but your other sessions couldn't be signed out.");
const QString kSignedOutHereOnly =
    QStringLiteral("Signed out here only. Your other sessions couldn't be signed out.");
// A global sign-out with no stored session had nothing to send the backend.
const QString kSignedOutNoSession =
    QStringLiteral("Signed out here. This computer had no saved session, so your other sessions weren't signed out.");
const QString kDeleteFailed = QStringLiteral("Couldn't delete your account right now. Try again.");

const QStringList kHumanCheckedPaths = {
    QStringLiteral("/auth/v1/signup"),
    QStringLiteral("/auth/v1/token?grant_type=password"),
    QStringLiteral("/auth/v1/otp"),
    QStringLiteral("/auth/v1/resend"),
    QStringLiteral("/auth/v1/recover"),
};

const QStringList kCommonEmailDomains = {
    QStringLiteral("gmail.com"),   QStringLiteral("googlemail.com"), QStringLiteral("yahoo.com"),
    QStringLiteral("ymail.com"),   QStringLiteral("outlook.com"),    QStringLiteral("hotmail.com"),
    QStringLiteral("live.com"),    QStringLiteral("msn.com"),        QStringLiteral("icloud.com"),
    QStringLiteral("me.com"),      QStringLiteral("aol.com"),        QStringLiteral("proton.me"),
    QStringLiteral("protonmail.com"),
};
const QStringList kRealLookalikeDomains = {
    QStringLiteral("gmx.com"),     QStringLiteral("mail.com"),       QStringLiteral("yahoo.co.uk"),
    QStringLiteral("hotmail.co.uk"), QStringLiteral("mac.com"),      QStringLiteral("aim.com"),
    QStringLiteral("gmx.net"),
};

std::optional<QString> textValue(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

// The first verified authenticator factor's id of a user reply; none when there is none.
// `found` tells apart "no such factor" from "a factor without a text id".
std::optional<QString> firstVerifiedTOTP(const QJsonObject &user, bool *found = nullptr)
{
    if (found)
        *found = false;
    const QJsonArray factors = user.value(QStringLiteral("factors")).toArray();
    for (const QJsonValue &f : factors) {
        if (!f.isObject())
            continue;
        const QJsonObject o = f.toObject();
        if (o.value(QStringLiteral("factor_type")) == QJsonValue(QStringLiteral("totp"))
            && o.value(QStringLiteral("status")) == QJsonValue(QStringLiteral("verified"))) {
            if (found)
                *found = true;
            return textValue(o, QStringLiteral("id"));
        }
    }
    return std::nullopt;
}

// "yyyy-MM-dd'T'HH:mm:ss" read as UTC from the start: read as local time first, a time in this
// computer's daylight-saving gap would not exist and the value would be lost.
std::optional<QDateTime> utcDateTime(const QString &text)
{
    if (text.size() != 19 || text.at(10) != QLatin1Char('T'))
        return std::nullopt;
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

int editDistance(const QString &a, const QString &b)
{
    const QStringList x = Graphemes::split(a);
    const QStringList y = Graphemes::split(b);
    QList<int> row(y.size() + 1);
    for (qsizetype j = 0; j <= y.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= x.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= y.size(); ++j) {
            const int above = row[j];
            const int cost = x[i - 1] == y[j - 1] ? 0 : 1;
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row[y.size()];
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Records

QString AuthPhase::name() const
{
    switch (m_kind) {
    case Restoring: return QStringLiteral("restoring");
    case SignedOut: return QStringLiteral("signedOut");
    case NeedsEmailCode: return QStringLiteral("needsEmailCode");
    case NeedsMFA: return QStringLiteral("needsMFA");
    case ResetCode: return QStringLiteral("resetCode");
    case ResetMFA: return QStringLiteral("resetMFA");
    case ResetNewPassword: return QStringLiteral("resetNewPassword");
    case SignedIn: return QStringLiteral("signedIn");
    }
    return {};
}

QJsonObject AuthManager::Reply::object() const
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    return doc.object();
}

// ---------------------------------------------------------------------------------------------
// Construction and state

AuthManager::AuthManager(QObject *parent) : AuthManager(nullptr, nullptr, parent) {}

AuthManager::AuthManager(Clock *clock, TurnstileGate *gate, QObject *parent)
    : QObject(parent), m_clock(clock ? clock : Clock::system()), m_gate(gate)
{
    m_reverifyTimer.setSingleShot(true);
    m_reverifyTimer.setInterval(kReverifyIntervalMs);
    connect(&m_reverifyTimer, &QTimer::timeout, this, &AuthManager::reverifyTick);
}

AuthManager::~AuthManager()
{
    if (g_shared == this)
        g_shared = nullptr;
}

AuthManager *AuthManager::shared()
{
    if (!g_shared) {
        g_shared = new AuthManager();
        g_shared->start();
    }
    return g_shared;
}

void AuthManager::setShared(AuthManager *instance)
{
    g_shared = instance;
}

void AuthManager::start()
{
    if (m_started)
        return;
    m_started = true;
    // The keyring can wait on a person (an unlock prompt), so it is read off the GUI thread; the
    // window shows the loader meanwhile.
    readStoredTokens([this](CachedToken access, CachedToken refresh) {
        KeychainStore::readAsync(kSessionService, kLastUser, this, [this, access, refresh](const SecretStore::ReadResult &r) {
            m_launchUser = r.status == SecretStore::Status::Ok ? parseLastUser(r.value) : std::nullopt;
            const bool hasToken = access.state == TokenRead::Token || refresh.state == TokenRead::Token;
            if (hasToken && m_launchUser && m_phase.is(Phase::Restoring))
                applyCachedPhase(m_launchUser->first, m_launchUser->second);
            emit storedSessionRead();
            restoreSession();
        });
    });
}

void AuthManager::setPhase(const Phase &phase)
{
    const bool changed = !(m_phase == phase);
    m_phase = phase;
    if (changed)
        emit phaseChanged();
    if (phase.is(Phase::SignedOut)) {
        setJustSignedIn(false);
        emit signedOutPhaseSet();
    }
}

void AuthManager::setJustSignedIn(bool value)
{
    if (m_justSignedIn == value)
        return;
    m_justSignedIn = value;
    emit justSignedInChanged();
}

void AuthManager::setTotpFactorID(const std::optional<QString> &id)
{
    if (m_totpFactorID == id)
        return;
    m_totpFactorID = id;
    emit totpFactorIDChanged();
}

void AuthManager::setIsWorking(bool value)
{
    if (m_isWorking == value)
        return;
    m_isWorking = value;
    emit isWorkingChanged();
}

void AuthManager::setErrorMessage(const std::optional<QString> &text)
{
    if (m_errorMessage == text)
        return;
    m_errorMessage = text;
    emit errorMessageChanged();
}

void AuthManager::setNoticeMessage(const std::optional<QString> &text)
{
    if (m_noticeMessage == text)
        return;
    m_noticeMessage = text;
    emit noticeMessageChanged();
}

void AuthManager::setErrorMessageText(const QString &text)
{
    setErrorMessage(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}

void AuthManager::setNoticeMessageText(const QString &text)
{
    setNoticeMessage(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}

std::optional<AuthManager::User> AuthManager::user() const
{
    if (!m_phase.is(Phase::SignedIn))
        return std::nullopt;
    return m_phase.user();
}

// ---------------------------------------------------------------------------------------------
// Stored session

AuthManager::CachedToken AuthManager::tokenFromCache(const QString &name) const
{
    if (!m_tokenCache.contains(name))
        return {TokenRead::Unavailable, {}};
    const auto v = m_tokenCache.value(name);
    return v ? CachedToken{TokenRead::Token, *v} : CachedToken{TokenRead::None, {}};
}

void AuthManager::readStoredTokens(std::function<void(CachedToken, CachedToken)> done)
{
    QStringList missing;
    for (const QString &name : {kAccessToken, kRefreshToken})
        if (!m_tokenCache.contains(name))
            missing.append(name);
    if (missing.isEmpty()) {
        done(tokenFromCache(kAccessToken), tokenFromCache(kRefreshToken));
        return;
    }
    auto remaining = std::make_shared<qsizetype>(missing.size());
    for (const QString &name : std::as_const(missing)) {
        KeychainStore::readAsync(kSessionService, name, this, [this, name, remaining, done](const SecretStore::ReadResult &r) {
            // A token stored while the read ran is newer than what the keyring gave.
            if (!m_tokenCache.contains(name)) {
                if (r.status == SecretStore::Status::Ok)
                    m_tokenCache.insert(name, r.value);
                else if (r.status == SecretStore::Status::NotFound)
                    m_tokenCache.insert(name, std::nullopt);
                // A locked or missing keyring says nothing about the session: nothing is cached.
            }
            if (--*remaining == 0)
                done(tokenFromCache(kAccessToken), tokenFromCache(kRefreshToken));
        });
    }
}

void AuthManager::withStoredTokens(std::function<void()> then)
{
    readStoredTokens([then](CachedToken, CachedToken) { then(); });
}

std::optional<QString> AuthManager::cachedToken(const QString &name)
{
    // Only the cache: the keyring is read off the GUI thread (readStoredTokens) before an
    // operation starts, and a token it could not give reads as none.
    const CachedToken t = tokenFromCache(name);
    if (t.state != TokenRead::Token)
        return std::nullopt;
    return t.value;
}

void AuthManager::storeAccessToken(const QString &token)
{
    m_tokenCache.insert(kAccessToken, token);
    KeychainStore::setAsync(token, kSessionService, kAccessToken, this, [](bool stored) {
        if (!stored)
            qWarning("AuthManager: the keyring did not keep the access token; the session lasts until quit");
    });
}

void AuthManager::storeRefreshToken(const std::optional<QString> &token)
{
    m_tokenCache.insert(kRefreshToken, token);
    if (token) {
        KeychainStore::setAsync(*token, kSessionService, kRefreshToken, this, [](bool stored) {
            if (!stored)
                qWarning("AuthManager: the keyring did not keep the refresh token; the session lasts until quit");
        });
    } else {
        KeychainStore::removeAsync(kSessionService, kRefreshToken, this, [](bool removed) {
            if (!removed)
                qWarning("AuthManager: the keyring kept an old refresh token");
        });
    }
}

void AuthManager::dropStoredSession(std::function<void(bool removed)> then)
{
    m_tokenCache.insert(kAccessToken, std::nullopt);
    m_tokenCache.insert(kRefreshToken, std::nullopt);
    auto allRemoved = std::make_shared<bool>(true);
    for (const QString &item : {kAccessToken, kRefreshToken, kLastUser}) {
        const bool last = item == kLastUser;
        KeychainStore::removeAsync(kSessionService, item, this, [allRemoved, last, then](bool removed) {
            *allRemoved = *allRemoved && removed;
            if (!last)
                return;
            if (!*allRemoved)
                qWarning("AuthManager: the keyring kept part of the stored session");
            if (then)
                then(*allRemoved);
        });
    }
}

std::optional<std::pair<AuthManager::User, std::optional<QString>>> AuthManager::parseLastUser(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('\n'));
    if (parts.size() != 3 || parts[0].isEmpty())
        return std::nullopt;
    User u{parts[0], parts[1], std::nullopt};
    const std::optional<QString> factor = parts[2].isEmpty() ? std::nullopt : std::optional<QString>(parts[2]);
    return std::make_pair(u, factor);
}

std::optional<QString> AuthManager::assuranceLevel(const std::optional<QString> &token)
{
    if (!token)
        return std::nullopt;
    const QStringList pieces = token->split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    QString payload = pieces[1];
    payload.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    while (payload.size() % 4 != 0)
        payload.append(QLatin1Char('='));
    const auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return textValue(doc.object(), QStringLiteral("aal"));
}

// ---------------------------------------------------------------------------------------------
// Requests

void AuthManager::requestData(const QString &path, const std::optional<QJsonObject> &body,
                              const std::optional<QString> &bearer, const QByteArray &method, ReplyDone done)
{
    auto send = [this, path, bearer, method, done](const std::optional<QJsonObject> &finalBody) {
        const auto origin = Endpoints::backend();
        if (!origin) {
            static bool warned = false;
            if (!warned) {
                warned = true;
                qWarning("AuthManager: %s", qPrintable(Endpoints::backendProblem()));
            }
            QTimer::singleShot(0, this, [done] { done(AuthError::transport(), {}); });
            return;
        }
        const QUrl url = QUrl::fromEncoded(origin->toString(QUrl::FullyEncoded).toUtf8() + path.toUtf8(), QUrl::TolerantMode);
        QNetworkRequest request(url);
        request.setRawHeader("apikey", Endpoints::publishableKey().toUtf8());
        if (bearer)
            request.setRawHeader("Authorization", "Bearer " + bearer->toUtf8());
        request.setRawHeader("Content-Type", "application/json");
        // The session goes only to the backend: a redirect elsewhere is not followed.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
        const QByteArray verb = !method.isEmpty() ? method : (finalBody ? QByteArray("POST") : QByteArray("GET"));
        const QByteArray bytes = finalBody ? QJsonDocument(*finalBody).toJson(QJsonDocument::Compact) : QByteArray();
        HttpClient::send(verb, request, bytes, kRequestTimeoutMs, this, [done](const HttpResult &r) {
            if (!r.answered()) {
                done(AuthError::transport(), {});
                return;
            }
            done(std::nullopt, Reply{r.status, r.body});
        });
    };

    bool checked = false;
    if (body) {
        for (const QString &p : kHumanCheckedPaths)
            checked = checked || path.startsWith(p);
    }
    if (!checked) {
        send(body);
        return;
    }
    TurnstileGate *gate = m_gate ? m_gate.data() : TurnstileGate::shared();
    QPointer<AuthManager> self(this);
    gate->token([self, send, body, done](TurnstileGate::Result result) {
        if (!self)
            return;
        if (result.failed) {
            done(AuthError::message(TurnstileGate::errorDescription()), {});
            return;
        }
        QJsonObject b = *body;
        if (result.token)
            b.insert(QStringLiteral("gotrue_meta_security"), QJsonObject{{QStringLiteral("captcha_token"), *result.token}});
        send(b);
    });
}

void AuthManager::refreshSession(const QString &refreshToken, ReplyDone done)
{
    m_refreshWaiters.append(std::move(done));
    if (m_refreshing)
        return;
    m_refreshing = true;
    requestData(QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                QJsonObject{{QStringLiteral("refresh_token"), refreshToken}}, std::nullopt, {},
                [this](std::optional<AuthError> err, Reply reply) {
                    if (!err && reply.status == 200) {
                        const QJsonObject o = reply.object();
                        if (const auto access = textValue(o, QStringLiteral("access_token"))) {
                            storeAccessToken(*access);
                            storeRefreshToken(textValue(o, QStringLiteral("refresh_token")));
                        }
                    }
                    m_refreshing = false;
                    const auto waiters = std::exchange(m_refreshWaiters, {});
                    for (const auto &w : waiters)
                        w(err, reply);
                });
}

void AuthManager::authorizedRequest(const QString &path, const std::optional<QJsonObject> &body,
                                    const QByteArray &method, ObjectDone done)
{
    withStoredTokens([=, this] { authorizedRequestWithTokens(path, body, method, done); });
}

void AuthManager::authorizedRequestWithTokens(const QString &path, const std::optional<QJsonObject> &body,
                                              const QByteArray &method, ObjectDone done)
{
    const auto access = cachedToken(kAccessToken);
    if (!access) {
        QTimer::singleShot(0, this, [done] { done(AuthError::message(QStringLiteral("Sign in again to continue.")), 0, {}); });
        return;
    }
    requestData(path, body, access, method, [this, path, body, method, done, used = *access](std::optional<AuthError> err, Reply reply) {
        if (err) {
            done(err, 0, {});
            return;
        }
        if (reply.status != 401) {
            done(std::nullopt, reply.status, reply.object());
            return;
        }
        auto retry = [this, path, body, method, done](const QString &token) {
            requestData(path, body, token, method, [done](std::optional<AuthError> err, Reply again) {
                if (err)
                    done(err, 0, {});
                else
                    done(std::nullopt, again.status, again.object());
            });
        };
        // Another call refreshed the session while this one was on its way: use its token.
        const auto current = cachedToken(kAccessToken);
        if (current && *current != used) {
            retry(*current);
            return;
        }
        const auto refresh = cachedToken(kRefreshToken);
        if (!refresh) {
            done(std::nullopt, reply.status, reply.object());
            return;
        }
        refreshSession(*refresh, [this, retry, done](std::optional<AuthError> err, Reply r) {
            if (err) {
                done(err, 0, {});
                return;
            }
            const auto access = textValue(r.object(), QStringLiteral("access_token"));
            if (r.status != 200 || !access) {
                done(AuthError::message(QStringLiteral("Your session expired. Sign out and sign in again.")), 0, {});
                return;
            }
            retry(*access);
        });
    });
}

// ---------------------------------------------------------------------------------------------
// Restore and settle

void AuthManager::applyCachedPhase(const User &user, const std::optional<QString> &factorID)
{
    setTotpFactorID(factorID);
    if (factorID && assuranceLevel(cachedToken(kAccessToken)) != QStringLiteral("aal2"))
        setPhase(Phase::needsMFA(*factorID));
    else
        setPhase(Phase::signedIn(user));
}

void AuthManager::restoreSession()
{
    readStoredTokens([this](CachedToken access, CachedToken refresh) {
        if (access.state == TokenRead::None && refresh.state == TokenRead::None) {
            setPhase(Phase::signedOut());
            return;
        }
        QPointer<AuthManager> self(this);
        checkStoredSession([self](RestoreOutcome outcome) {
            if (!self)
                return;
            switch (outcome) {
            case RestoreOutcome::Verified:
                return;
            case RestoreOutcome::Invalid:
                self->dropStoredSession();
                self->setPhase(Phase::signedOut());
                return;
            case RestoreOutcome::Unreachable:
                if (const auto cached = self->m_launchUser)
                    self->applyCachedPhase(cached->first, cached->second);
                else
                    self->setPhase(Phase::signedOut());
                self->scheduleReverify();
                return;
            }
        });
    });
}

void AuthManager::checkStoredSession(std::function<void(RestoreOutcome)> done)
{
    readStoredTokens([this, done](CachedToken access, CachedToken refresh) {
        if (access.state == TokenRead::Unavailable || refresh.state == TokenRead::Unavailable) {
            QTimer::singleShot(0, this, [done] { done(RestoreOutcome::Unreachable); });
            return;
        }
        auto tryRefresh = [this, done, refresh]() {
            if (refresh.state != TokenRead::Token) {
                done(RestoreOutcome::Invalid);
                return;
            }
            refreshSession(refresh.value, [this, done](std::optional<AuthError> err, Reply reply) {
                if (err) {
                    done(err->kind == AuthError::Kind::Rejected ? RestoreOutcome::Invalid : RestoreOutcome::Unreachable);
                    return;
                }
                if (reply.status == 400 || reply.status == 401 || reply.status == 403) {
                    done(RestoreOutcome::Invalid);
                    return;
                }
                if (reply.status != 200 || !textValue(reply.object(), QStringLiteral("access_token"))) {
                    done(RestoreOutcome::Unreachable);
                    return;
                }
                // The refresh stored the new tokens; settle with them.
                settlePhase(false, [done](std::optional<AuthError> err) {
                    if (!err)
                        done(RestoreOutcome::Verified);
                    else
                        done(err->kind == AuthError::Kind::Rejected ? RestoreOutcome::Invalid : RestoreOutcome::Unreachable);
                });
            });
        };

        if (access.state == TokenRead::None) {
            // Only a refresh token is left: the refresh is the only way to ask.
            QTimer::singleShot(0, this, tryRefresh);
            return;
        }
        settlePhase(false, [done, tryRefresh](std::optional<AuthError> err) {
            if (!err) {
                done(RestoreOutcome::Verified);
                return;
            }
            if (err->kind == AuthError::Kind::Rejected) {
                tryRefresh();
                return;
            }
            done(RestoreOutcome::Unreachable);
        });
    });
}

void AuthManager::scheduleReverify()
{
    m_reverifyTimer.start();
}

void AuthManager::cancelReverify()
{
    m_reverifyTimer.stop();
    m_reverifyRunning = false;
}

void AuthManager::reverifyTick()
{
    m_reverifyTimer.stop();
    m_reverifyRunning = true;
    QPointer<AuthManager> self(this);
    checkStoredSession([self](RestoreOutcome outcome) {
        if (!self || !self->m_reverifyRunning)
            return; // cancelled while the check ran
        self->m_reverifyRunning = false;
        switch (outcome) {
        case RestoreOutcome::Verified:
            return;
        case RestoreOutcome::Invalid:
            self->dropStoredSession();
            self->setPhase(Phase::signedOut());
            return;
        case RestoreOutcome::Unreachable:
            self->scheduleReverify();
            return;
        }
    });
}

void AuthManager::verifiedUser(std::function<void(std::optional<AuthError>, User, std::optional<QString>)> done)
{
    withStoredTokens([=, this] { verifiedUserWithTokens(done); });
}

void AuthManager::verifiedUserWithTokens(std::function<void(std::optional<AuthError>, User, std::optional<QString>)> done)
{
    const auto access = cachedToken(kAccessToken);
    if (!access) {
        QTimer::singleShot(0, this, [done] { done(AuthError::message(kIncorrect), {}, std::nullopt); });
        return;
    }
    requestData(QStringLiteral("/auth/v1/user"), std::nullopt, access, "GET", [done](std::optional<AuthError> err, Reply reply) {
        if (err) {
            done(err, {}, std::nullopt);
            return;
        }
        if (reply.status == 401 || reply.status == 403) {
            done(AuthError::rejected(), {}, std::nullopt);
            return;
        }
        const QJsonObject o = reply.object();
        const auto id = textValue(o, QStringLiteral("id"));
        if (reply.status != 200 || !id) {
            done(AuthError::transport(), {}, std::nullopt);
            return;
        }
        const auto factor = firstVerifiedTOTP(o);
        std::optional<QString> name;
        const QJsonObject meta = o.value(QStringLiteral("user_metadata")).toObject();
        auto taken = textValue(meta, QStringLiteral("full_name"));
        if (!taken)
            taken = textValue(meta, QStringLiteral("name"));
        if (taken) {
            const QString trimmed = taken->trimmed();
            if (!trimmed.isEmpty())
                name = trimmed;
        }
        done(std::nullopt, User{*id, textValue(o, QStringLiteral("email")).value_or(QString()), name}, factor);
    });
}

void AuthManager::settlePhase(bool freshSignIn, Finish done)
{
    verifiedUser([this, freshSignIn, done](std::optional<AuthError> err, User user, std::optional<QString> factor) {
        if (err) {
            done(err);
            return;
        }
        if (freshSignIn)
            setJustSignedIn(true);
        setTotpFactorID(factor);
        KeychainStore::setAsync(user.id + QLatin1Char('\n') + user.email + QLatin1Char('\n') + factor.value_or(QString()),
                                kSessionService, kLastUser, this, [](bool stored) {
                                    if (!stored)
                                        qWarning("AuthManager: the keyring did not keep the last user; the next launch waits for the backend");
                                });
        if (factor && assuranceLevel(cachedToken(kAccessToken)) != QStringLiteral("aal2"))
            setPhase(Phase::needsMFA(*factor));
        else
            setPhase(Phase::signedIn(user));
        done(std::nullopt);
    });
}

void AuthManager::adoptTokens(const QJsonObject &reply, bool freshSignIn, Finish done)
{
    const auto access = textValue(reply, QStringLiteral("access_token"));
    if (!access) {
        QTimer::singleShot(0, this, [done] { done(AuthError::message(kIncorrect)); });
        return;
    }
    storeAccessToken(*access);
    storeRefreshToken(textValue(reply, QStringLiteral("refresh_token")));
    settlePhase(freshSignIn, done);
}

// ---------------------------------------------------------------------------------------------
// Operation wrapper and lock-out

std::optional<QDateTime> AuthManager::lockedUntil() const
{
    const QVariant v = Preferences::standard()->value(kLockedUntilKey);
    if (v.typeId() != QMetaType::QDateTime || !v.toDateTime().isValid())
        return std::nullopt;
    return v.toDateTime();
}

int AuthManager::lockoutSecondsLeft() const
{
    const auto until = lockedUntil();
    if (!until)
        return 0;
    const qint64 ms = m_clock->now().msecsTo(*until);
    if (ms <= 0)
        return 0;
    return int((ms + 999) / 1000);
}

void AuthManager::registerFailure()
{
    Preferences *prefs = Preferences::standard();
    prefs->setValue(kFailuresKey, prefs->intValue(kFailuresKey) + 1);
    const qint64 failures = prefs->intValue(kFailuresKey);
    if (failures < 5)
        return;
    const double seconds = std::min(300.0, 30.0 * std::pow(2.0, double(failures - 5)));
    prefs->setValue(kLockedUntilKey, m_clock->now().addMSecs(qint64(seconds * 1000.0)));
}

void AuthManager::run(bool throttled, Work work, Done after)
{
    if (throttled) {
        const int left = lockoutSecondsLeft();
        if (left > 0) {
            setErrorMessage(QStringLiteral("Too many attempts. Try again in %1 seconds.").arg(left));
            QTimer::singleShot(0, this, [after] {
                if (after)
                    after();
            });
            return;
        }
    }
    setIsWorking(true);
    setErrorMessage(std::nullopt);
    setNoticeMessage(std::nullopt);
    QPointer<AuthManager> self(this);
    auto finished = std::make_shared<bool>(false);
    work([self, throttled, after, finished](std::optional<AuthError> err) {
        if (!self || *finished)
            return;
        *finished = true;
        if (!err) {
            if (throttled) {
                Preferences::standard()->setValue(kFailuresKey, 0);
                Preferences::standard()->remove(kLockedUntilKey);
            }
        } else {
            switch (err->kind) {
            case AuthError::Kind::Message:
                self->setErrorMessage(err->text);
                if (throttled)
                    self->registerFailure();
                break;
            case AuthError::Kind::Rejected:
                self->setErrorMessage(kIncorrect);
                if (throttled)
                    self->registerFailure();
                break;
            case AuthError::Kind::Transport:
                self->setErrorMessage(kUnreachable);
                break;
            }
        }
        self->setIsWorking(false);
        if (after)
            after();
    });
}

// ---------------------------------------------------------------------------------------------
// Sign-in, sign-up and e-mailed codes

QString AuthManager::normalizedEmail(const QString &typed)
{
    return trimSpacesAndTabs(typed).toLower();
}

bool AuthManager::isValidEmail(const QString &trimmed)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,}$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return trimmed.size() <= 254 && pattern.match(trimmed).hasMatch();
}

std::optional<QString> AuthManager::emailTypoSuggestion(const QString &email)
{
    const QString address = normalizedEmail(email);
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return std::nullopt;
    const QString local = address.left(at);
    const QString domain = address.mid(at + 1);
    if (kCommonEmailDomains.contains(domain) || kRealLookalikeDomains.contains(domain))
        return std::nullopt;
    const QStringList labels = domain.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QString label = labels.isEmpty() ? QString() : labels.first();
    for (const QString &common : kCommonEmailDomains) {
        if (common.section(QLatin1Char('.'), 0, 0) == label)
            return local + QLatin1Char('@') + common;
    }
    if (Graphemes::count(domain) < 8)
        return std::nullopt;
    for (const QString &common : kCommonEmailDomains) {
        if (editDistance(common, domain) < 3)
            return local + QLatin1Char('@') + common;
    }
    return std::nullopt;
}

void AuthManager::signIn(const QString &email, const QString &password, Done done)
{
    const QString address = normalizedEmail(email);
    if (!isValidEmail(trimSpacesAndTabs(email))) {
        setErrorMessage(kInvalidEmail);
        if (done)
            QTimer::singleShot(0, this, done);
        return;
    }
    run(true, [this, address, password](Finish finish) {
        requestData(QStringLiteral("/auth/v1/token?grant_type=password"),
                    QJsonObject{{QStringLiteral("email"), address}, {QStringLiteral("password"), password}},
                    std::nullopt, {}, [this, address, finish](std::optional<AuthError> err, Reply reply) {
                        if (err)
                            return finish(err);
                        if (reply.status == 200)
                            return requireEmailCode(reply.object(), address, false, finish);
                        if (reply.status == 429)
                            return finish(AuthError::message(kTooManyWait));
                        finish(AuthError::message(kIncorrect));
                    });
    }, done);
}

void AuthManager::signUp(const QString &email, const QString &password, Done done)
{
    auto refuse = [this, done](const QString &text) {
        setErrorMessage(text);
        if (done)
            QTimer::singleShot(0, this, done);
    };
    const QString address = normalizedEmail(email);
    if (!isValidEmail(trimSpacesAndTabs(email)))
        return refuse(kInvalidEmail);
    if (const auto hint = emailTypoSuggestion(email))
        return refuse(QStringLiteral("Did you mean ") + *hint + QStringLiteral("? Check the email and try again."));
    const auto assessment = PasswordPolicy::assess(password, email);
    if (!assessment.problems.isEmpty())
        return refuse(assessment.problems.first());

    run(true, [this, address, password](Finish finish) {
        PasswordPolicy::isBreached(password, this, [this, address, password, finish](std::optional<bool> breached) {
            if (breached.value_or(false))
                return finish(AuthError::message(kBreached));
            requestData(QStringLiteral("/auth/v1/signup"),
                        QJsonObject{{QStringLiteral("email"), address}, {QStringLiteral("password"), password}},
                        std::nullopt, {}, [this, address, finish](std::optional<AuthError> err, Reply reply) {
                            if (err)
                                return finish(err);
                            const QJsonObject o = reply.object();
                            if (reply.status == 200 && o.contains(QStringLiteral("access_token")))
                                return requireEmailCode(o, address, false, finish);
                            if (reply.status == 200 || reply.status == 400 || reply.status == 422) {
                                setPhase(Phase::needsEmailCode(address, true));
                                return finish(std::nullopt);
                            }
                            if (reply.status == 429)
                                return finish(AuthError::message(kTooManyWait));
                            finish(AuthError::message(QStringLiteral("Couldn't create the account right now. Try again.")));
                        });
        });
    }, done);
}

void AuthManager::requireEmailCode(const QJsonObject &provingSession, const QString &email, bool isNewAccount, Finish done)
{
    auto mail = [this, email, isNewAccount, done]() {
        sendEmailCode(email, [this, email, isNewAccount, done](std::optional<AuthError> err) {
            if (err)
                return done(err);
            setPhase(Phase::needsEmailCode(email, isNewAccount));
            done(std::nullopt);
        });
    };
    // The session that proved the password is never kept: only the e-mailed code's is.
    if (const auto token = textValue(provingSession, QStringLiteral("access_token"))) {
        requestData(QStringLiteral("/auth/v1/logout?scope=local"), QJsonObject{}, token, {},
                    [mail](std::optional<AuthError>, Reply) { mail(); });
        return;
    }
    mail();
}

void AuthManager::sendEmailCode(const QString &email, Finish done)
{
    requestData(QStringLiteral("/auth/v1/otp"),
                QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("create_user"), false}},
                std::nullopt, {}, [done](std::optional<AuthError> err, Reply reply) {
                    if (err)
                        return done(err);
                    if (reply.status == 200)
                        return done(std::nullopt);
                    if (reply.status == 429)
                        return done(AuthError::message(kCodeJustSent));
                    done(AuthError::message(kCouldNotSendCode));
                });
}

void AuthManager::resendEmailCode(Done done)
{
    if (!m_phase.is(Phase::NeedsEmailCode)) {
        if (done)
            QTimer::singleShot(0, this, done);
        return;
    }
    const QString email = m_phase.email();
    const bool isNew = m_phase.isNewAccount();
    run(true, [this, email, isNew](Finish finish) {
        if (isNew) {
            requestData(QStringLiteral("/auth/v1/resend"),
                        QJsonObject{{QStringLiteral("type"), QStringLiteral("signup")}, {QStringLiteral("email"), email}},
                        std::nullopt, {}, [this, finish](std::optional<AuthError> err, Reply reply) {
                            if (err)
                                return finish(err);
                            if (reply.status != 200)
                                return finish(AuthError::message(kCouldNotSendCode));
                            setNoticeMessage(QStringLiteral("A new code is on its way."));
                            finish(std::nullopt);
                        });
            return;
        }
        sendEmailCode(email, [this, finish](std::optional<AuthError> err) {
            if (!err)
                setNoticeMessage(QStringLiteral("A new code is on its way."));
            finish(err);
        });
    }, done);
}

void AuthManager::verifyEmailCode(const QString &code, BoolDone done)
{
    if (!m_phase.is(Phase::NeedsEmailCode)) {
        QTimer::singleShot(0, this, [done] { if (done) done(false); });
        return;
    }
    const QString email = m_phase.email();
    const bool isNew = m_phase.isNewAccount();
    auto result = std::make_shared<bool>(false);
    run(true, [this, email, isNew, code, result](Finish finish) {
        requestData(QStringLiteral("/auth/v1/verify"),
                    QJsonObject{{QStringLiteral("type"), isNew ? QStringLiteral("signup") : QStringLiteral("email")},
                                {QStringLiteral("email"), email},
                                {QStringLiteral("token"), code}},
                    std::nullopt, {}, [this, finish, result](std::optional<AuthError> err, Reply reply) {
                        if (err)
                            return finish(err);
                        const QJsonObject o = reply.object();
                        if (reply.status == 200 && o.contains(QStringLiteral("access_token"))) {
                            adoptTokens(o, true, [finish, result](std::optional<AuthError> err) {
                                if (err)
                                    return finish(AuthError::message(QStringLiteral(
                                        "Your code worked, but Sarvel couldn't finish signing in. Send a new code and try once more.")));
                                *result = true;
                                finish(std::nullopt);
                            });
                            return;
                        }
                        finish(AuthError::message(kCodeMismatch));
                    });
    }, [done, result] { if (done) done(*result); });
}

void AuthManager::cancelEmailCode()
{
    setErrorMessage(std::nullopt);
    setNoticeMessage(std::nullopt);
    setPhase(Phase::signedOut());
}

// ---------------------------------------------------------------------------------------------
// Google

QString AuthManager::randomURLSafe(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(data.begin(), data.end());
    return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString AuthManager::codeChallenge(const QString &verifier)
{
    const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QUrl AuthManager::googleAuthorizeURL(const QString &verifier) const
{
    QUrl url = Endpoints::backend().value_or(QUrl());
    url.setPath(QStringLiteral("/auth/v1/authorize"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("provider"), QStringLiteral("google"));
    query.addQueryItem(QStringLiteral("redirect_to"), QStringLiteral("sarvel://auth-callback"));
    query.addQueryItem(QStringLiteral("code_challenge"), codeChallenge(verifier));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("s256"));
    url.setQuery(query);
    return url;
}

void AuthManager::signInWithGoogle()
{
    const QString verifier = randomURLSafe(32);
    const QUrl url = googleAuthorizeURL(verifier);
    setErrorMessage(std::nullopt);
    QPointer<AuthManager> self(this);
    WebAuthSession::shared()->start(url, QStringLiteral("sarvel"), [self, verifier](std::optional<QUrl> callback, bool cancelled) {
        if (self)
            self->completeGoogle(callback, cancelled, verifier);
    });
}

void AuthManager::completeGoogle(const std::optional<QUrl> &callback, bool cancelled, const QString &verifier)
{
    std::optional<QString> code;
    if (callback) {
        const QUrlQuery query(*callback);
        for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
            if (item.first == QLatin1String("code")) {
                code = item.second;
                break;
            }
        }
    }
    if (!code) {
        if (!cancelled)
            setErrorMessage(kGoogleUnfinished);
        return;
    }
    run(true, [this, code = *code, verifier](Finish finish) {
        requestData(QStringLiteral("/auth/v1/token?grant_type=pkce"),
                    QJsonObject{{QStringLiteral("auth_code"), code}, {QStringLiteral("code_verifier"), verifier}},
                    std::nullopt, {}, [this, finish](std::optional<AuthError> err, Reply reply) {
                        if (err)
                            return finish(err);
                        if (reply.status != 200)
                            return finish(AuthError::message(kGoogleUnfinished));
                        const QJsonObject o = reply.object();
                        const QString email = textValue(o.value(QStringLiteral("user")).toObject(), QStringLiteral("email")).value_or(QString());
                        requireEmailCode(o, email, false, finish);
                    });
    }, {});
}

// ---------------------------------------------------------------------------------------------
// Authenticator

void AuthManager::challengeAndVerify(const QString &factorID, const QString &code,
                                     std::function<void(std::optional<AuthError>, bool)> done)
{
    withStoredTokens([=, this] { challengeAndVerifyWithTokens(factorID, code, done); });
}

void AuthManager::challengeAndVerifyWithTokens(const QString &factorID, const QString &code,
                                               std::function<void(std::optional<AuthError>, bool)> done)
{
    const auto access = cachedToken(kAccessToken);
    if (!access) {
        QTimer::singleShot(0, this, [done] { done(std::nullopt, false); });
        return;
    }
    const QString base = QStringLiteral("/auth/v1/factors/") + encoded(factorID);
    requestData(base + QStringLiteral("/challenge"), QJsonObject{}, access, {},
                [this, base, code, access, done](std::optional<AuthError> err, Reply reply) {
                    if (err)
                        return done(err, false);
                    const auto challenge = textValue(reply.object(), QStringLiteral("id"));
                    if (reply.status != 200 || !challenge)
                        return done(std::nullopt, false);
                    requestData(base + QStringLiteral("/verify"),
                                QJsonObject{{QStringLiteral("challenge_id"), *challenge}, {QStringLiteral("code"), code}},
                                access, {}, [this, done](std::optional<AuthError> err, Reply reply) {
                                    if (err)
                                        return done(err, false);
                                    const QJsonObject o = reply.object();
                                    if (reply.status != 200 || !o.contains(QStringLiteral("access_token")))
                                        return done(std::nullopt, false);
                                    adoptTokens(o, true, [done](std::optional<AuthError> err) {
                                        if (err)
                                            return done(err, false);
                                        done(std::nullopt, true);
                                    });
                                });
                });
}

void AuthManager::verifyMFA(const QString &code, BoolDone done)
{
    if (!m_phase.is(Phase::NeedsMFA)) {
        QTimer::singleShot(0, this, [done] { if (done) done(false); });
        return;
    }
    const QString factor = m_phase.factorID();
    auto result = std::make_shared<bool>(false);
    run(true, [this, factor, code, result](Finish finish) {
        challengeAndVerify(factor, code, [finish, result](std::optional<AuthError> err, bool ok) {
            if (err)
                return finish(err);
            if (!ok)
                return finish(AuthError::message(kMFAMismatch));
            *result = true;
            finish(std::nullopt);
        });
    }, [done, result] { if (done) done(*result); });
}

void AuthManager::beginTOTPEnrollment(std::function<void(std::optional<Enrollment>)> done)
{
    withStoredTokens([=, this] { beginTOTPEnrollmentWithTokens(done); });
}

void AuthManager::beginTOTPEnrollmentWithTokens(std::function<void(std::optional<Enrollment>)> done)
{
    const auto access = cachedToken(kAccessToken);
    if (!access) {
        QTimer::singleShot(0, this, [done] { if (done) done(std::nullopt); });
        return;
    }
    auto result = std::make_shared<std::optional<Enrollment>>();
    run(false, [this, access, result](Finish finish) {
        const QString name = QStringLiteral("Sarvel ") + QString::number(m_clock->now().toSecsSinceEpoch());
        requestData(QStringLiteral("/auth/v1/factors"),
                    QJsonObject{{QStringLiteral("factor_type"), QStringLiteral("totp")}, {QStringLiteral("friendly_name"), name}},
                    access, {}, [finish, result](std::optional<AuthError> err, Reply reply) {
                        if (err)
                            return finish(err);
                        const QJsonObject o = reply.object();
                        const auto id = textValue(o, QStringLiteral("id"));
                        const QJsonValue totp = o.value(QStringLiteral("totp"));
                        const auto qr = textValue(totp.toObject(), QStringLiteral("qr_code"));
                        const auto secret = textValue(totp.toObject(), QStringLiteral("secret"));
                        if (reply.status != 200 || !id || !totp.isObject() || !qr || !secret)
                            return finish(AuthError::message(QStringLiteral("Couldn't start authenticator setup. Try again.")));
                        *result = Enrollment{*id, *qr, *secret};
                        finish(std::nullopt);
                    });
    }, [done, result] { if (done) done(*result); });
}

void AuthManager::confirmTOTPEnrollment(const Enrollment &enrollment, const QString &code, BoolDone done)
{
    auto result = std::make_shared<bool>(false);
    run(true, [this, enrollment, code, result](Finish finish) {
        challengeAndVerify(enrollment.factorID, code, [finish, result](std::optional<AuthError> err, bool ok) {
            if (err)
                return finish(err);
            if (!ok)
                return finish(AuthError::message(kMFAMismatch));
            *result = true;
            finish(std::nullopt);
        });
    }, [done, result] { if (done) done(*result); });
}

void AuthManager::removeTOTP(Done done)
{
    withStoredTokens([=, this] { removeTOTPWithTokens(done); });
}

void AuthManager::removeTOTPWithTokens(Done done)
{
    const auto factor = m_totpFactorID;
    const auto access = cachedToken(kAccessToken);
    if (!factor || !access) {
        if (done)
            QTimer::singleShot(0, this, done);
        return;
    }
    run(false, [this, factor, access](Finish finish) {
        requestData(QStringLiteral("/auth/v1/factors/") + encoded(*factor), std::nullopt, access, "DELETE",
                    [this, finish](std::optional<AuthError> err, Reply reply) {
                        if (err)
                            return finish(err);
                        if (reply.status != 200)
                            return finish(AuthError::message(QStringLiteral("Couldn't remove the authenticator app. Try again.")));
                        setTotpFactorID(std::nullopt);
                        finish(std::nullopt);
                    });
    }, done);
}

// ---------------------------------------------------------------------------------------------
// Password reset and change

namespace {

std::optional<QString> newPasswordError(int status, const QJsonObject &reply, bool isReset)
{
    const auto code = textValue(reply, QStringLiteral("error_code"));
    if (code == QStringLiteral("same_password"))
        return isReset ? QStringLiteral("Choose a password that's different from your old one.")
                       : QStringLiteral("Choose a password that's different from your current one.");
    if (code == QStringLiteral("weak_password"))
        return QStringLiteral("Choose a stronger password.");
    if (status == 429)
        return kTooManyWait;
    if (!isReset && (status == 400 || status == 401 || status == 403 || status == 422))
        return QStringLiteral("That code didn't match or has expired. Send a new one.");
    return isReset ? QStringLiteral("Couldn't save your new password. Start again from Forgot password.")
                   : QStringLiteral("Couldn't change your password right now. Try again.");
}

} // namespace

void AuthManager::startPasswordReset(const QString &email, Done done)
{
    const QString address = normalizedEmail(email);
    if (!isValidEmail(trimSpacesAndTabs(address))) {
        setErrorMessage(QStringLiteral("Enter your email above, then choose Forgot password."));
        if (done)
            QTimer::singleShot(0, this, done);
        return;
    }
    run(true, [this, address](Finish finish) {
        requestData(QStringLiteral("/auth/v1/otp"),
                    QJsonObject{{QStringLiteral("email"), address}, {QStringLiteral("create_user"), false}},
                    std::nullopt, {}, [this, address, finish](std::optional<AuthError> err, Reply reply) {
                        if (err)
                            return finish(err);
                        if (reply.status == 429)
                            return finish(AuthError::message(kCodeJustSent));
                        setPhase(Phase::resetCode(address));
                        finish(std::nullopt);
                    });
    }, [this, address, done] {
        if (m_phase.is(Phase::ResetCode))
            setNoticeMessage(QStringLiteral("If there's a Sarvel account for ") + address
                             + QStringLiteral(", we've emailed it a 6-digit code."));
        if (done)
            done();
    });
}

void AuthManager::verifyResetCode(const QString &code, BoolDone done)
{
    if (!m_phase.is(Phase::ResetCode)) {
        QTimer::singleShot(0, this, [done] { if (done) done(false); });
        return;
    }
    const QString email = m_phase.email();
    auto result = std::make_shared<bool>(false);
    run(true, [this, email, code, result](Finish finish) {
        requestData(QStringLiteral("/auth/v1/verify"),
                    QJsonObject{{QStringLiteral("type"), QStringLiteral("email")},
                                {QStringLiteral("email"), email},
                                {QStringLiteral("token"), code}},
                    std::nullopt, {}, [this, email, finish, result](std::optional<AuthError> err, Reply reply) {
                        if (err)
                            return finish(err);
                        const QJsonObject o = reply.object();
                        const auto access = textValue(o, QStringLiteral("access_token"));
                        if (reply.status != 200 || !access)
                            return finish(AuthError::message(kCodeMismatch));
                        m_recoveryAccessToken = access;
                        m_recoveryRefreshToken = textValue(o, QStringLiteral("refresh_token"));
                        requestData(QStringLiteral("/auth/v1/user"), std::nullopt, access, "GET",
                                    [this, email, finish, result](std::optional<AuthError> err, Reply reply) {
                                        if (err)
                                            return finish(err);
                                        if (reply.status != 200)
                                            return finish(AuthError::message(QStringLiteral("Couldn't check your account. Try again.")));
                                        const auto factor = firstVerifiedTOTP(reply.object());
                                        if (factor)
                                            setPhase(Phase::resetMFA(email, *factor));
                                        else
                                            setPhase(Phase::resetNewPassword(email));
                                        *result = true;
                                        finish(std::nullopt);
                                    });
                    });
    }, [done, result] { if (done) done(*result); });
}

void AuthManager::verifyResetMFA(const QString &code, BoolDone done)
{
    if (!m_phase.is(Phase::ResetMFA) || !m_recoveryAccessToken) {
        QTimer::singleShot(0, this, [done] { if (done) done(false); });
        return;
    }
    const QString email = m_phase.email();
    const QString base = QStringLiteral("/auth/v1/factors/") + encoded(m_phase.factorID());
    const QString token = *m_recoveryAccessToken;
    auto result = std::make_shared<bool>(false);
    run(true, [this, email, base, token, code, result](Finish finish) {
        requestData(base + QStringLiteral("/challenge"), QJsonObject{}, token, {},
                    [this, email, base, token, code, finish, result](std::optional<AuthError> err, Reply reply) {
                        if (err)
                            return finish(err);
                        const auto challenge = textValue(reply.object(), QStringLiteral("id"));
                        if (reply.status != 200 || !challenge)
                            return finish(AuthError::message(QStringLiteral("Couldn't check your authenticator code. Try again.")));
                        requestData(base + QStringLiteral("/verify"),
                                    QJsonObject{{QStringLiteral("challenge_id"), *challenge}, {QStringLiteral("code"), code}},
                                    token, {}, [this, email, finish, result](std::optional<AuthError> err, Reply reply) {
                                        if (err)
                                            return finish(err);
                                        const QJsonObject o = reply.object();
                                        const auto access = textValue(o, QStringLiteral("access_token"));
                                        if (reply.status != 200 || !access)
                                            return finish(AuthError::message(kMFAMismatch));
                                        m_recoveryAccessToken = access;
                                        if (const auto refresh = textValue(o, QStringLiteral("refresh_token")))
                                            m_recoveryRefreshToken = refresh;
                                        setPhase(Phase::resetNewPassword(email));
                                        *result = true;
                                        finish(std::nullopt);
                                    });
                    });
    }, [done, result] { if (done) done(*result); });
}

void AuthManager::finishPasswordReset(const QString &newPassword, Done done)
{
    if (!m_phase.is(Phase::ResetNewPassword) || !m_recoveryAccessToken) {
        if (done)
            QTimer::singleShot(0, this, done);
        return;
    }
    const auto assessment = PasswordPolicy::assess(newPassword, m_phase.email());
    if (!assessment.problems.isEmpty()) {
        setErrorMessage(assessment.problems.first());
        if (done)
            QTimer::singleShot(0, this, done);
        return;
    }
    const QString token = *m_recoveryAccessToken;
    // 0: not saved; 1: saved, others signed out; 2: saved, others not signed out.
    auto outcome = std::make_shared<int>(0);
    run(true, [this, newPassword, token, outcome](Finish finish) {
        PasswordPolicy::isBreached(newPassword, this, [this, newPassword, token, outcome, finish](std::optional<bool> breached) {
            if (breached.value_or(false))
                return finish(AuthError::message(kBreached));
            requestData(QStringLiteral("/auth/v1/user"), QJsonObject{{QStringLiteral("password"), newPassword}}, token, "PUT",
                        [this, token, outcome, finish](std::optional<AuthError> err, Reply reply) {
                            if (err)
                                return finish(err);
                            if (reply.status != 200)
                                return finish(AuthError::message(*newPasswordError(reply.status, reply.object(), true)));
                            *outcome = 2;
                            requestData(QStringLiteral("/auth/v1/logout?scope=others"), QJsonObject{}, token, {},
                                        [this, outcome, finish](std::optional<AuthError> err, Reply reply) {
                                            if (!err && reply.status >= 200 && reply.status < 300)
                                                *outcome = 1;
                                            if (m_recoveryAccessToken)
                                                storeAccessToken(*m_recoveryAccessToken);
                                            storeRefreshToken(m_recoveryRefreshToken);
                                            m_recoveryAccessToken.reset();
                                            m_recoveryRefreshToken.reset();
                                            settlePhase(false, finish);
                                        });
                        });
        });
    }, [this, outcome, done] {
        if (*outcome == 1)
            setNoticeMessage(kPasswordChanged);
        else if (*outcome == 2)
            setNoticeMessage(kPasswordChangedOthersKept);
        if (done)
            done();
    });
}

void AuthManager::cancelPasswordReset()
{
    if (const auto token = m_recoveryAccessToken) {
        QTimer::singleShot(0, this, [this, token] {
            requestData(QStringLiteral("/auth/v1/logout?scope=local"), QJsonObject{}, token, {}, [](std::optional<AuthError>, Reply) {});
        });
    }
    m_recoveryAccessToken.reset();
    m_recoveryRefreshToken.reset();
    setErrorMessage(std::nullopt);
    setNoticeMessage(std::nullopt);
    setPhase(Phase::signedOut());
}

void AuthManager::sendPasswordChangeCode(BoolDone done)
{
    auto result = std::make_shared<bool>(false);
    run(true, [this, result](Finish finish) {
        authorizedRequest(QStringLiteral("/auth/v1/reauthenticate"), std::nullopt, "GET",
                          [finish, result](std::optional<AuthError> err, int status, QJsonObject) {
                              if (err)
                                  return finish(err);
                              if (status == 429)
                                  return finish(AuthError::message(kTooManyWait));
                              if (status != 200)
                                  return finish(AuthError::message(QStringLiteral("Couldn't send a code right now. Try again.")));
                              *result = true;
                              finish(std::nullopt);
                          });
    }, [this, done, result] {
        if (*result && m_phase.is(Phase::SignedIn))
            setNoticeMessage(QStringLiteral("We sent a 6-digit code to ") + m_phase.user().email + QStringLiteral("."));
        if (done)
            done(*result);
    });
}

void AuthManager::changePassword(const QString &newPassword, const QString &code, BoolDone done)
{
    if (!m_phase.is(Phase::SignedIn)) {
        QTimer::singleShot(0, this, [done] { if (done) done(false); });
        return;
    }
    const auto assessment = PasswordPolicy::assess(newPassword, m_phase.user().email);
    if (!assessment.problems.isEmpty()) {
        setErrorMessage(assessment.problems.first());
        QTimer::singleShot(0, this, [done] { if (done) done(false); });
        return;
    }
    auto outcome = std::make_shared<int>(0);
    run(true, [this, newPassword, code, outcome](Finish finish) {
        PasswordPolicy::isBreached(newPassword, this, [this, newPassword, code, outcome, finish](std::optional<bool> breached) {
            if (breached.value_or(false))
                return finish(AuthError::message(kBreached));
            authorizedRequest(QStringLiteral("/auth/v1/user"),
                              QJsonObject{{QStringLiteral("password"), newPassword}, {QStringLiteral("nonce"), code}}, "PUT",
                              [this, outcome, finish](std::optional<AuthError> err, int status, QJsonObject reply) {
                                  if (err)
                                      return finish(err);
                                  if (status != 200)
                                      return finish(AuthError::message(*newPasswordError(status, reply, false)));
                                  *outcome = 2;
                                  authorizedRequest(QStringLiteral("/auth/v1/logout?scope=others"), QJsonObject{}, {},
                                                    [outcome, finish](std::optional<AuthError> err, int status, QJsonObject) {
                                                        if (!err && status >= 200 && status < 300)
                                                            *outcome = 1;
                                                        finish(std::nullopt);
                                                    });
                              });
        });
    }, [this, outcome, done] {
        if (*outcome == 1)
            setNoticeMessage(kPasswordChanged);
        else if (*outcome == 2)
            setNoticeMessage(kPasswordChangedOthersKept);
        if (done)
            done(*outcome != 0);
    });
}

// ---------------------------------------------------------------------------------------------
// Sign-out and deletion

void AuthManager::forgetSessionLocally(std::function<void(bool removed)> then)
{
    cancelReverify();
    dropStoredSession(std::move(then));
}

void AuthManager::signOut(const QString &scope, Done done)
{
    setIsWorking(true);
    withStoredTokens([=, this] { signOutWithTokens(scope, done); });
}

void AuthManager::signOutWithTokens(const QString &scope, Done done)
{
    enum class Ended { Everywhere, NotEverywhere, NothingToSend };
    const bool everywhere = scope == QLatin1String("global");
    auto finish = [this, everywhere, done](Ended ended) {
        // The student is signed out here at once; `done` waits until the keyring has let
        // the session go, so whatever follows finds it gone.
        forgetSessionLocally([done](bool) {
            if (done)
                done();
        });
        setPhase(Phase::signedOut());
        setIsWorking(false);
        if (everywhere && ended == Ended::NothingToSend)
            setNoticeMessage(kSignedOutNoSession);
        else if (everywhere && ended == Ended::NotEverywhere)
            setNoticeMessage(kSignedOutHereOnly);
    };
    auto outcome = [](bool loggedOut) { return loggedOut ? Ended::Everywhere : Ended::NotEverywhere; };
    const auto access = cachedToken(kAccessToken);
    if (!access) {
        QTimer::singleShot(0, this, [finish] { finish(Ended::NothingToSend); });
        return;
    }
    const QString path = QStringLiteral("/auth/v1/logout?scope=") + encoded(scope);
    requestData(path, QJsonObject{}, access, {}, [this, path, finish, outcome](std::optional<AuthError> err, Reply reply) {
        if (err)
            return finish(outcome(false));
        if (reply.status != 401 && reply.status != 403)
            return finish(outcome(reply.status >= 200 && reply.status < 300));
        const auto refresh = cachedToken(kRefreshToken);
        if (!refresh)
            return finish(outcome(false));
        // The refreshed tokens only sign this session out; they are never stored.
        requestData(QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                    QJsonObject{{QStringLiteral("refresh_token"), *refresh}}, std::nullopt, {},
                    [this, path, finish, outcome](std::optional<AuthError> err, Reply r) {
                        if (err)
                            return finish(outcome(false));
                        const auto access = textValue(r.object(), QStringLiteral("access_token"));
                        if (r.status != 200 || !access)
                            return finish(outcome(false));
                        requestData(path, QJsonObject{}, access, {}, [finish, outcome](std::optional<AuthError> err, Reply again) {
                            finish(outcome(!err && again.status >= 200 && again.status < 300));
                        });
                    });
    });
}

void AuthManager::deleteAccount(BoolDone done)
{
    withStoredTokens([=, this] { deleteAccountWithTokens(done); });
}

void AuthManager::deleteAccountWithTokens(BoolDone done)
{
    const auto access = cachedToken(kAccessToken);
    if (!m_phase.is(Phase::SignedIn) || !access) {
        QTimer::singleShot(0, this, [done] { if (done) done(false); });
        return;
    }
    const QString userID = m_phase.user().id;
    auto deleted = std::make_shared<bool>(false);
    run(false, [this, access, deleted](Finish finish) {
        auto judge = [deleted, finish](int status) {
            if (status == 200) {
                *deleted = true;
                return finish(std::nullopt);
            }
            if (status == 403)
                return finish(AuthError::message(
                    QStringLiteral("Enter your authenticator code first: sign out, sign back in, then delete the account.")));
            finish(AuthError::message(kDeleteFailed));
        };
        requestData(QStringLiteral("/functions/v1/delete-account"), QJsonObject{}, access, {},
                    [this, judge, finish](std::optional<AuthError> err, Reply reply) {
                        if (err)
                            return finish(err);
                        if (reply.status != 401)
                            return judge(reply.status);
                        const auto refresh = cachedToken(kRefreshToken);
                        if (!refresh)
                            return finish(AuthError::message(kDeleteFailed));
                        refreshSession(*refresh, [this, judge, finish](std::optional<AuthError> err, Reply r) {
                            if (err)
                                return finish(err);
                            const QJsonObject o = r.object();
                            const auto access = textValue(o, QStringLiteral("access_token"));
                            if (r.status != 200 || o.isEmpty() || !access)
                                return finish(AuthError::rejected());
                            requestData(QStringLiteral("/functions/v1/delete-account"), QJsonObject{}, access, {},
                                        [judge, finish](std::optional<AuthError> err, Reply again) {
                                            if (err)
                                                return finish(err);
                                            judge(again.status);
                                        });
                        });
                    });
    }, [this, userID, deleted, done] {
        if (!*deleted) {
            if (done)
                done(false);
            return;
        }
        // Each step hands its keyring removals to the keyring's one ordered worker, so once
        // the session's own removals are done, every earlier step's are too.
        m_teardown.run(userID);
        forgetSessionLocally([this, done](bool) {
            setNoticeMessage(QStringLiteral("Your account was deleted."));
            if (done)
                done(true);
        });
        setTotpFactorID(std::nullopt);
        setPhase(Phase::signedOut());
    });
}

// ---------------------------------------------------------------------------------------------
// Calls for other subsystems

void AuthManager::fetchAccountConsent(std::function<void(std::optional<AccountConsent>)> done)
{
    if (!m_phase.is(Phase::SignedIn)) {
        QTimer::singleShot(0, this, [done] { done(std::nullopt); });
        return;
    }
    const QString id = m_phase.user().id;
    authorizedRequest(QStringLiteral("/auth/v1/user"), std::nullopt, "GET", [this, id, done](std::optional<AuthError>, int, QJsonObject) {
        const auto access = cachedToken(kAccessToken);
        if (!access)
            return done(std::nullopt);
        requestData(QStringLiteral("/rest/v1/profiles?select=birth_month,birth_year,terms_agreed_at&id=eq.") + encoded(id),
                    std::nullopt, access, "GET", [done](std::optional<AuthError> err, Reply reply) {
                        if (err || reply.status != 200)
                            return done(std::nullopt);
                        const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
                        if (!doc.isArray() || doc.array().isEmpty() || !doc.array().first().isObject())
                            return done(std::nullopt);
                        for (const QJsonValue &row : doc.array()) {
                            if (!row.isObject())
                                return done(std::nullopt);
                        }
                        const QJsonObject row = doc.array().first().toObject();
                        AccountConsent c;
                        if (const auto at = textValue(row, QStringLiteral("terms_agreed_at"))) {
                            if (const auto t = utcDateTime(at->left(19)))
                                c.agreedAt = *t;
                        }
                        auto whole = [](const QJsonValue &v) -> std::optional<int> {
                            if (!v.isDouble())
                                return std::nullopt;
                            const double d = v.toDouble();
                            if (std::floor(d) != d || std::abs(d) > 1e9)
                                return std::nullopt;
                            return int(d);
                        };
                        c.month = whole(row.value(QStringLiteral("birth_month")));
                        c.year = whole(row.value(QStringLiteral("birth_year")));
                        done(c);
                    });
    });
}

void AuthManager::saveAccountConsent(std::optional<int> month, std::optional<int> year, bool agreed, BoolDone done)
{
    if (!m_phase.is(Phase::SignedIn)) {
        QTimer::singleShot(0, this, [done] { done(false); });
        return;
    }
    QJsonObject body;
    if (month && year) {
        body.insert(QStringLiteral("birth_month"), *month);
        body.insert(QStringLiteral("birth_year"), *year);
    }
    if (agreed)
        body.insert(QStringLiteral("terms_agreed_at"), QStringLiteral("now"));
    if (body.isEmpty()) {
        QTimer::singleShot(0, this, [done] { done(false); });
        return;
    }
    authorizedRequest(QStringLiteral("/rest/v1/profiles?id=eq.") + encoded(m_phase.user().id), body, "PATCH",
                      [done](std::optional<AuthError> err, int status, QJsonObject) {
                          done(!err && (status == 200 || status == 204));
                      });
}

void AuthManager::submitFeedback(std::optional<int> rating, const QString &message, BoolDone done)
{
    QJsonObject body{{QStringLiteral("message"), Graphemes::left(message, 2000)}};
    if (rating)
        body.insert(QStringLiteral("rating"), qBound(1, *rating, 5));
    const QString version = QCoreApplication::applicationVersion();
    if (!version.isEmpty())
        body.insert(QStringLiteral("app_version"), Graphemes::left(version, 20));
    authorizedRequest(QStringLiteral("/rest/v1/feedback"), body, {}, [done](std::optional<AuthError> err, int status, QJsonObject) {
        done(!err && (status == 201 || status == 204));
    });
}

void AuthManager::adminOverview(bool checkOnly, std::function<void(int, QJsonObject)> done)
{
    authorizedRequest(QStringLiteral("/functions/v1/admin-overview"), QJsonObject{{QStringLiteral("check"), checkOnly}}, {},
                      [done](std::optional<AuthError> err, int status, QJsonObject reply) {
                          if (err)
                              return done(0, {});
                          done(status, reply);
                      });
}

void AuthManager::adminSetBan(const QString &userID, bool banned, std::function<void(std::optional<QString>)> done)
{
    authorizedRequest(QStringLiteral("/functions/v1/admin-overview"),
                      QJsonObject{{QStringLiteral("action"), banned ? QStringLiteral("ban") : QStringLiteral("unban")},
                                  {QStringLiteral("userId"), userID}},
                      {}, [done](std::optional<AuthError> err, int status, QJsonObject reply) {
                          if (err)
                              return done(QStringLiteral("Couldn't reach the server. Try again."));
                          if (status == 403)
                              return done(QStringLiteral("This account isn't an admin."));
                          if (status == 200)
                              return done(std::nullopt);
                          done(textValue(reply, QStringLiteral("error")).value_or(QStringLiteral("Couldn't change that account. Try again.")));
                      });
}

void AuthManager::serverDataForExport(std::function<void(std::optional<QJsonObject>)> done)
{
    authorizedRequest(QStringLiteral("/auth/v1/user"), std::nullopt, "GET", [this, done](std::optional<AuthError>, int, QJsonObject) {
        const auto access = cachedToken(kAccessToken);
        if (!access)
            return done(std::nullopt);
        auto parsed = [](const Reply &r) -> std::optional<QJsonValue> {
            if (r.status != 200)
                return std::nullopt;
            const QJsonDocument doc = QJsonDocument::fromJson(r.body);
            if (doc.isArray())
                return QJsonValue(doc.array());
            if (doc.isObject())
                return QJsonValue(doc.object());
            return std::nullopt;
        };
        requestData(QStringLiteral("/rest/v1/profiles?select=id,email,full_name,avatar_url,plan,created_at,birth_month,birth_year,terms_agreed_at"),
                    std::nullopt, access, "GET", [this, access, done, parsed](std::optional<AuthError> err, Reply reply) {
                        const auto profile = err ? std::nullopt : parsed(reply);
                        if (!profile)
                            return done(std::nullopt);
                        requestData(QStringLiteral("/rest/v1/feedback?select=rating,message,app_version,created_at&order=created_at.desc"),
                                    std::nullopt, access, "GET", [done, parsed, profile](std::optional<AuthError> err, Reply reply) {
                                        const auto feedback = err ? std::nullopt : parsed(reply);
                                        if (!feedback)
                                            return done(std::nullopt);
                                        done(QJsonObject{{QStringLiteral("profile"), *profile}, {QStringLiteral("feedback"), *feedback}});
                                    });
                    });
    });
}

// ---------------------------------------------------------------------------------------------
// Views' entry points

void AuthManager::setCallbackInvoker(CallbackInvoker invoker)
{
    g_invoker = std::move(invoker);
}

void AuthManager::callBack(const QVariant &callback, const QVariantList &arguments) const
{
    if (callback.isValid() && g_invoker)
        g_invoker(callback, arguments);
}

void AuthManager::signIn(const QString &email, const QString &password, const QVariant &callback)
{
    signIn(email, password, Done([this, callback] { callBack(callback); }));
}

void AuthManager::signUp(const QString &email, const QString &password, const QVariant &callback)
{
    signUp(email, password, Done([this, callback] { callBack(callback); }));
}

void AuthManager::resendEmailCode(const QVariant &callback)
{
    resendEmailCode(Done([this, callback] { callBack(callback); }));
}

void AuthManager::verifyEmailCode(const QString &code, const QVariant &callback)
{
    verifyEmailCode(code, BoolDone([this, callback](bool ok) { callBack(callback, {ok}); }));
}

void AuthManager::verifyMFA(const QString &code, const QVariant &callback)
{
    verifyMFA(code, BoolDone([this, callback](bool ok) { callBack(callback, {ok}); }));
}

void AuthManager::beginTOTPEnrollment(const QVariant &callback)
{
    beginTOTPEnrollment(std::function<void(std::optional<Enrollment>)>([this, callback](std::optional<Enrollment> e) {
        callBack(callback, {e ? QVariant::fromValue(*e) : QVariant()});
    }));
}

void AuthManager::confirmTOTPEnrollment(const AuthEnrollment &enrollment, const QString &code, const QVariant &callback)
{
    confirmTOTPEnrollment(enrollment, code, BoolDone([this, callback](bool ok) { callBack(callback, {ok}); }));
}

void AuthManager::removeTOTP(const QVariant &callback)
{
    removeTOTP(Done([this, callback] { callBack(callback); }));
}

void AuthManager::startPasswordReset(const QString &email, const QVariant &callback)
{
    startPasswordReset(email, Done([this, callback] { callBack(callback); }));
}

void AuthManager::verifyResetCode(const QString &code, const QVariant &callback)
{
    verifyResetCode(code, BoolDone([this, callback](bool ok) { callBack(callback, {ok}); }));
}

void AuthManager::verifyResetMFA(const QString &code, const QVariant &callback)
{
    verifyResetMFA(code, BoolDone([this, callback](bool ok) { callBack(callback, {ok}); }));
}

void AuthManager::finishPasswordReset(const QString &newPassword, const QVariant &callback)
{
    finishPasswordReset(newPassword, Done([this, callback] { callBack(callback); }));
}

void AuthManager::sendPasswordChangeCode(const QVariant &callback)
{
    sendPasswordChangeCode(BoolDone([this, callback](bool ok) { callBack(callback, {ok}); }));
}

void AuthManager::changePassword(const QString &newPassword, const QString &code, const QVariant &callback)
{
    changePassword(newPassword, code, BoolDone([this, callback](bool ok) { callBack(callback, {ok}); }));
}

void AuthManager::signOut(const QString &scope, const QVariant &callback)
{
    signOut(scope, Done([this, callback] { callBack(callback); }));
}

void AuthManager::deleteAccount(const QVariant &callback)
{
    deleteAccount(BoolDone([this, callback](bool ok) { callBack(callback, {ok}); }));
}

QVariant AuthManager::emailTypoHint(const QString &email) const
{
    const auto hint = emailTypoSuggestion(email);
    return hint ? QVariant(*hint) : QVariant();
}

QVariant AuthManager::assessPassword(const QString &password, const QString &email) const
{
    return QVariant::fromValue(PasswordPolicy::assess(password, email));
}
