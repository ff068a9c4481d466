#include "AuthManager.h"

#include "AuthJson.h"
#include "EmailAddress.h"
#include "PasswordPolicy.h"
#include "TurnstileGate.h"
#include "foundation/Preferences.h"
#include "foundation/TrimBlanks.h"
#include "network/Endpoints.h"
#include "platform/WebAuthSession.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <cmath>

namespace {

AuthManager *g_shared = nullptr;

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

using AuthJson::encoded;
using AuthJson::textValue;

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


} // namespace

// --- Records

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

// --- Construction and state

AuthManager::AuthManager(const Services &services, QObject *parent)
    : QObject(parent),
      m_clock(services.clock),
      m_prefs(services.prefs),
      m_webAuth(services.webAuth),
      m_transport(&m_vault, services.turnstile),
      m_records(&m_vault, &m_transport)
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
    Q_ASSERT_X(g_shared, "AuthManager::shared", "the application sets the account service before any view asks");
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
    m_vault.readTokens([this](SessionVault::Token access, SessionVault::Token refresh) {
        const bool hasToken = access.state == SessionVault::TokenRead::Token || refresh.state == SessionVault::TokenRead::Token;
        m_vault.readLastUser([this, hasToken](std::optional<SessionVault::LastUser> last) { launchUserRead(last, hasToken); });
    });
}

void AuthManager::launchUserRead(const std::optional<SessionVault::LastUser> &last, bool hasToken)
{
    m_launchUser = last;
    if (hasToken && m_launchUser && m_phase.is(Phase::Restoring))
        applyCachedPhase(m_launchUser->first, m_launchUser->second);
    emit storedSessionRead();
    restoreSession();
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

// --- Stored session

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

// --- Requests

void AuthManager::requestData(const QString &path, const std::optional<QJsonObject> &body,
                              const std::optional<QString> &bearer, const QByteArray &method, ReplyDone done)
{
    m_transport.requestData(path, body, bearer, method, std::move(done));
}

void AuthManager::authorizedRequest(const QString &path, const std::optional<QJsonObject> &body,
                                    const QByteArray &method, ObjectDone done)
{
    m_transport.authorizedRequest(path, body, method, std::move(done));
}

// --- Restore and settle

void AuthManager::applyCachedPhase(const User &user, const std::optional<QString> &factorID)
{
    setTotpFactorID(factorID);
    if (factorID && assuranceLevel(m_vault.accessToken()) != QStringLiteral("aal2"))
        setPhase(Phase::needsMFA(*factorID));
    else
        setPhase(Phase::signedIn(user));
}

void AuthManager::restoreSession()
{
    m_vault.readTokens([this](SessionVault::Token access, SessionVault::Token refresh) {
        if (access.state == SessionVault::TokenRead::None && refresh.state == SessionVault::TokenRead::None) {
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
                self->m_vault.drop();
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
    m_vault.readTokens([this, done](SessionVault::Token access, SessionVault::Token refresh) {
        if (access.state == SessionVault::TokenRead::Unavailable || refresh.state == SessionVault::TokenRead::Unavailable) {
            QTimer::singleShot(0, this, [done] { done(RestoreOutcome::Unreachable); });
            return;
        }
        auto tryRefresh = [this, done, refresh]() {
            if (refresh.state != SessionVault::TokenRead::Token) {
                done(RestoreOutcome::Invalid);
                return;
            }
            m_transport.refreshSession(refresh.value, [this, done](std::optional<AuthError> err, Reply reply) {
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

        if (access.state == SessionVault::TokenRead::None) {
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
            self->m_vault.drop();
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
    m_vault.afterTokensRead([=, this] { verifiedUserWithTokens(done); });
}

void AuthManager::verifiedUserWithTokens(std::function<void(std::optional<AuthError>, User, std::optional<QString>)> done)
{
    const auto access = m_vault.accessToken();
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
        m_vault.storeLastUser(user, factor);
        if (factor && assuranceLevel(m_vault.accessToken()) != QStringLiteral("aal2"))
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
    m_vault.storeAccessToken(*access);
    m_vault.storeRefreshToken(textValue(reply, QStringLiteral("refresh_token")));
    settlePhase(freshSignIn, done);
}

// --- Operation wrapper and lock-out

std::optional<QDateTime> AuthManager::lockedUntil() const
{
    const QVariant v = m_prefs->value(kLockedUntilKey);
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
    Preferences *prefs = m_prefs;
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
                self->m_prefs->setValue(kFailuresKey, 0);
                self->m_prefs->remove(kLockedUntilKey);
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

// --- Sign-in, sign-up and e-mailed codes

QString AuthManager::normalizedEmail(const QString &typed)
{
    return EmailAddress::normalized(typed);
}

bool AuthManager::isValidEmail(const QString &trimmed)
{
    return EmailAddress::isValid(trimmed);
}

std::optional<QString> AuthManager::emailTypoSuggestion(const QString &email)
{
    return EmailAddress::typoSuggestion(email);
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
        unlessBreached(password, finish, [this, address, password, finish] {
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

// --- Google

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
    if (!m_webAuth) {
        setErrorMessage(kGoogleUnfinished);
        return;
    }
    QPointer<AuthManager> self(this);
    m_webAuth->start(url, QStringLiteral("sarvel"), [self, verifier](std::optional<QUrl> callback, bool cancelled) {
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

// --- Authenticator

void AuthManager::challengeAndVerify(const QString &factorID, const QString &code,
                                     std::function<void(std::optional<AuthError>, bool)> done)
{
    m_vault.afterTokensRead([=, this] { challengeAndVerifyWithTokens(factorID, code, done); });
}

void AuthManager::challengeAndVerifyWithTokens(const QString &factorID, const QString &code,
                                               std::function<void(std::optional<AuthError>, bool)> done)
{
    const auto access = m_vault.accessToken();
    if (!access) {
        QTimer::singleShot(0, this, [done] { done(std::nullopt, false); });
        return;
    }
    answerChallenge(factorID, *access, code, [this, done](std::optional<AuthError> err, std::optional<Reply> verified) {
        if (err)
            return done(err, false);
        const QJsonObject o = verified ? verified->object() : QJsonObject();
        if (!verified || verified->status != 200 || !o.contains(QStringLiteral("access_token")))
            return done(std::nullopt, false);
        adoptTokens(o, true, [done](std::optional<AuthError> err) { done(err, !err); });
    });
}

void AuthManager::answerChallenge(const QString &factorID, const QString &token, const QString &code,
                                  std::function<void(std::optional<AuthError>, std::optional<Reply>)> done)
{
    const QString base = QStringLiteral("/auth/v1/factors/") + encoded(factorID);
    requestData(base + QStringLiteral("/challenge"), QJsonObject{}, token, {},
                [this, base, token, code, done](std::optional<AuthError> err, Reply reply) {
                    const auto challenge = err ? std::nullopt : textValue(reply.object(), QStringLiteral("id"));
                    if (err || reply.status != 200 || !challenge)
                        return done(err, std::nullopt);
                    requestData(base + QStringLiteral("/verify"),
                                QJsonObject{{QStringLiteral("challenge_id"), *challenge}, {QStringLiteral("code"), code}},
                                token, {}, [done](std::optional<AuthError> err, Reply verified) {
                                    done(err, err ? std::nullopt : std::optional<Reply>(verified));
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
    m_vault.afterTokensRead([=, this] { beginTOTPEnrollmentWithTokens(done); });
}

void AuthManager::beginTOTPEnrollmentWithTokens(std::function<void(std::optional<Enrollment>)> done)
{
    const auto access = m_vault.accessToken();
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
    m_vault.afterTokensRead([=, this] { removeTOTPWithTokens(done); });
}

void AuthManager::removeTOTPWithTokens(Done done)
{
    const auto factor = m_totpFactorID;
    const auto access = m_vault.accessToken();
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

// --- Password reset and change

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
                    std::nullopt, {}, [this, email, result, finish](std::optional<AuthError> err, Reply reply) {
                        if (err)
                            return finish(err);
                        const QJsonObject o = reply.object();
                        const auto access = textValue(o, QStringLiteral("access_token"));
                        if (reply.status != 200 || !access)
                            return finish(AuthError::message(kCodeMismatch));
                        m_recoveryAccessToken = access;
                        m_recoveryRefreshToken = textValue(o, QStringLiteral("refresh_token"));
                        readResetFactors(email, *access, [result, finish](std::optional<AuthError> err) {
                            *result = !err;
                            finish(err);
                        });
                    });
    }, [done, result] { if (done) done(*result); });
}

void AuthManager::readResetFactors(const QString &email, const QString &recoveryToken, Finish finish)
{
    requestData(QStringLiteral("/auth/v1/user"), std::nullopt, recoveryToken, "GET",
                [this, email, finish](std::optional<AuthError> err, Reply reply) {
                    if (err)
                        return finish(err);
                    if (reply.status != 200)
                        return finish(AuthError::message(QStringLiteral("Couldn't check your account. Try again.")));
                    if (const auto factor = firstVerifiedTOTP(reply.object()))
                        setPhase(Phase::resetMFA(email, *factor));
                    else
                        setPhase(Phase::resetNewPassword(email));
                    finish(std::nullopt);
                });
}

void AuthManager::verifyResetMFA(const QString &code, BoolDone done)
{
    if (!m_phase.is(Phase::ResetMFA) || !m_recoveryAccessToken) {
        QTimer::singleShot(0, this, [done] { if (done) done(false); });
        return;
    }
    const QString email = m_phase.email();
    const QString factor = m_phase.factorID();
    const QString token = *m_recoveryAccessToken;
    auto result = std::make_shared<bool>(false);
    run(true, [this, email, factor, token, code, result](Finish finish) {
        answerChallenge(factor, token, code, [this, email, finish, result](std::optional<AuthError> err, std::optional<Reply> verified) {
            if (err)
                return finish(err);
            if (!verified)
                return finish(AuthError::message(QStringLiteral("Couldn't check your authenticator code. Try again.")));
            const QJsonObject o = verified->object();
            const auto access = textValue(o, QStringLiteral("access_token"));
            if (verified->status != 200 || !access)
                return finish(AuthError::message(kMFAMismatch));
            m_recoveryAccessToken = access;
            if (const auto refresh = textValue(o, QStringLiteral("refresh_token")))
                m_recoveryRefreshToken = refresh;
            setPhase(Phase::resetNewPassword(email));
            *result = true;
            finish(std::nullopt);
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
    auto saved = std::make_shared<PasswordSaved>(PasswordSaved::No);
    run(true, [this, newPassword, token, saved](Finish finish) {
        unlessBreached(newPassword, finish, [this, newPassword, token, saved, finish] {
            requestData(QStringLiteral("/auth/v1/user"), QJsonObject{{QStringLiteral("password"), newPassword}}, token, "PUT",
                        [this, token, saved, finish](std::optional<AuthError> err, Reply reply) {
                            if (err)
                                return finish(err);
                            if (reply.status != 200)
                                return finish(AuthError::message(*newPasswordError(reply.status, reply.object(), true)));
                            *saved = PasswordSaved::OthersKept;
                            signOthersOutAfterReset(token, saved, finish);
                        });
        });
    }, [this, saved, done] {
        noteSavedPassword(*saved);
        if (done)
            done();
    });
}

void AuthManager::signOthersOutAfterReset(const QString &token, std::shared_ptr<PasswordSaved> saved, Finish finish)
{
    requestData(QStringLiteral("/auth/v1/logout?scope=others"), QJsonObject{}, token, {},
                [this, saved, finish](std::optional<AuthError> err, Reply reply) {
                    if (!err && reply.status >= 200 && reply.status < 300)
                        *saved = PasswordSaved::OthersSignedOut;
                    // The recovery session becomes the session.
                    if (m_recoveryAccessToken)
                        m_vault.storeAccessToken(*m_recoveryAccessToken);
                    m_vault.storeRefreshToken(m_recoveryRefreshToken);
                    m_recoveryAccessToken.reset();
                    m_recoveryRefreshToken.reset();
                    settlePhase(false, finish);
                });
}

void AuthManager::noteSavedPassword(PasswordSaved saved)
{
    if (saved == PasswordSaved::OthersSignedOut)
        setNoticeMessage(kPasswordChanged);
    else if (saved == PasswordSaved::OthersKept)
        setNoticeMessage(kPasswordChangedOthersKept);
}

void AuthManager::unlessBreached(const QString &password, Finish finish, Done next)
{
    PasswordPolicy::isBreached(password, this, [finish, next](std::optional<bool> breached) {
        if (breached.value_or(false))
            return finish(AuthError::message(kBreached));
        next();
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
    auto saved = std::make_shared<PasswordSaved>(PasswordSaved::No);
    run(true, [this, newPassword, code, saved](Finish finish) {
        unlessBreached(newPassword, finish, [this, newPassword, code, saved, finish] {
            authorizedRequest(QStringLiteral("/auth/v1/user"),
                              QJsonObject{{QStringLiteral("password"), newPassword}, {QStringLiteral("nonce"), code}}, "PUT",
                              [this, saved, finish](std::optional<AuthError> err, int status, QJsonObject reply) {
                                  if (err)
                                      return finish(err);
                                  if (status != 200)
                                      return finish(AuthError::message(*newPasswordError(status, reply, false)));
                                  *saved = PasswordSaved::OthersKept;
                                  signOthersOutAfterChange(saved, finish);
                              });
        });
    }, [this, saved, done] {
        noteSavedPassword(*saved);
        if (done)
            done(*saved != PasswordSaved::No);
    });
}

void AuthManager::signOthersOutAfterChange(std::shared_ptr<PasswordSaved> saved, Finish finish)
{
    authorizedRequest(QStringLiteral("/auth/v1/logout?scope=others"), QJsonObject{}, {},
                      [saved, finish](std::optional<AuthError> err, int status, QJsonObject) {
                          if (!err && status >= 200 && status < 300)
                              *saved = PasswordSaved::OthersSignedOut;
                          finish(std::nullopt);
                      });
}

// --- Sign-out and deletion

void AuthManager::forgetSessionLocally(std::function<void(bool removed)> then)
{
    cancelReverify();
    m_vault.drop(std::move(then));
}

void AuthManager::signOut(const QString &scope, Done done)
{
    setIsWorking(true);
    m_vault.afterTokensRead([=, this] { signOutWithTokens(scope, done); });
}

void AuthManager::signOutWithTokens(const QString &scope, Done done)
{
    const bool everywhere = scope == QLatin1String("global");
    const auto access = m_vault.accessToken();
    if (!access) {
        QTimer::singleShot(0, this, [this, everywhere, done] { endSignOut(everywhere, SignOutEnd::NothingToSend, done); });
        return;
    }
    sendSignOut(QStringLiteral("/auth/v1/logout?scope=") + encoded(scope), *access, true, [this, everywhere, done](bool loggedOut) {
        endSignOut(everywhere, loggedOut ? SignOutEnd::Everywhere : SignOutEnd::NotEverywhere, done);
    });
}

void AuthManager::sendSignOut(const QString &path, const QString &access, bool mayRefresh, BoolDone loggedOut)
{
    requestData(path, QJsonObject{}, access, {}, [this, path, mayRefresh, loggedOut](std::optional<AuthError> err, Reply reply) {
        if (err)
            return loggedOut(false);
        if (mayRefresh && (reply.status == 401 || reply.status == 403))
            return refreshForSignOut(path, loggedOut);
        loggedOut(reply.status >= 200 && reply.status < 300);
    });
}

void AuthManager::refreshForSignOut(const QString &path, BoolDone loggedOut)
{
    const auto refresh = m_vault.refreshToken();
    if (!refresh)
        return loggedOut(false);
    // The refreshed tokens only sign this session out; they are never stored.
    requestData(QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                QJsonObject{{QStringLiteral("refresh_token"), *refresh}}, std::nullopt, {},
                [this, path, loggedOut](std::optional<AuthError> err, Reply r) {
                    const auto access = err ? std::nullopt : textValue(r.object(), QStringLiteral("access_token"));
                    if (r.status != 200 || !access)
                        return loggedOut(false);
                    sendSignOut(path, *access, false, loggedOut);
                });
}

void AuthManager::endSignOut(bool everywhere, SignOutEnd ended, Done done)
{
    // The student is signed out here at once; `done` waits until the keyring has let the
    // session go, so whatever follows finds it gone.
    forgetSessionLocally([done](bool) {
        if (done)
            done();
    });
    setPhase(Phase::signedOut());
    setIsWorking(false);
    if (everywhere && ended == SignOutEnd::NothingToSend)
        setNoticeMessage(kSignedOutNoSession);
    else if (everywhere && ended == SignOutEnd::NotEverywhere)
        setNoticeMessage(kSignedOutHereOnly);
}

void AuthManager::deleteAccount(BoolDone done)
{
    m_vault.afterTokensRead([=, this] { deleteAccountWithTokens(done); });
}

void AuthManager::deleteAccountWithTokens(BoolDone done)
{
    const auto access = m_vault.accessToken();
    if (!m_phase.is(Phase::SignedIn) || !access) {
        QTimer::singleShot(0, this, [done] { if (done) done(false); });
        return;
    }
    const QString userID = m_phase.user().id;
    auto deleted = std::make_shared<bool>(false);
    run(false, [this, access, deleted](Finish finish) {
        sendDeletion(*access, true, [deleted, finish](std::optional<AuthError> err) {
            *deleted = !err;
            finish(err);
        });
    }, [this, userID, deleted, done] {
        if (*deleted)
            return tearDownDeletedAccount(userID, done);
        if (done)
            done(false);
    });
}

void AuthManager::sendDeletion(const QString &access, bool mayRefresh, Finish finish)
{
    requestData(QStringLiteral("/functions/v1/delete-account"), QJsonObject{}, access, {},
                [this, mayRefresh, finish](std::optional<AuthError> err, Reply reply) {
                    if (err)
                        return finish(err);
                    if (mayRefresh && reply.status == 401)
                        return refreshForDeletion(finish);
                    if (reply.status == 200)
                        return finish(std::nullopt);
                    if (reply.status == 403)
                        return finish(AuthError::message(QStringLiteral(
                            "Enter your authenticator code first: sign out, sign back in, then delete the account.")));
                    finish(AuthError::message(kDeleteFailed));
                });
}

void AuthManager::refreshForDeletion(Finish finish)
{
    const auto refresh = m_vault.refreshToken();
    if (!refresh)
        return finish(AuthError::message(kDeleteFailed));
    m_transport.refreshSession(*refresh, [this, finish](std::optional<AuthError> err, Reply r) {
        if (err)
            return finish(err);
        const QJsonObject o = r.object();
        const auto access = textValue(o, QStringLiteral("access_token"));
        if (r.status != 200 || o.isEmpty() || !access)
            return finish(AuthError::rejected());
        sendDeletion(*access, false, finish);
    });
}

void AuthManager::tearDownDeletedAccount(const QString &userID, BoolDone done)
{
    // Each step hands its keyring removals to the keyring's one ordered worker, so once the
    // session's own removals are done, every earlier step's are too.
    m_teardown.run(userID);
    forgetSessionLocally([this, done](bool) {
        setNoticeMessage(QStringLiteral("Your account was deleted."));
        if (done)
            done(true);
    });
    setTotpFactorID(std::nullopt);
    setPhase(Phase::signedOut());
}

// --- Calls for other subsystems

void AuthManager::fetchAccountConsent(std::function<void(std::optional<AccountConsent>)> done)
{
    if (!m_phase.is(Phase::SignedIn)) {
        QTimer::singleShot(0, this, [done] { done(std::nullopt); });
        return;
    }
    m_records.fetchConsent(m_phase.user().id, std::move(done));
}

void AuthManager::saveAccountConsent(std::optional<int> month, std::optional<int> year, bool agreed, BoolDone done)
{
    if (!m_phase.is(Phase::SignedIn)) {
        QTimer::singleShot(0, this, [done] { done(false); });
        return;
    }
    m_records.saveConsent(m_phase.user().id, month, year, agreed, std::move(done));
}

void AuthManager::submitFeedback(std::optional<int> rating, const QString &message, BoolDone done)
{
    m_records.submitFeedback(rating, message, std::move(done));
}

void AuthManager::adminOverview(bool checkOnly, std::function<void(int, QJsonObject)> done)
{
    m_records.adminOverview(checkOnly, std::move(done));
}

void AuthManager::adminSetBan(const QString &userID, bool banned, std::function<void(std::optional<QString>)> done)
{
    m_records.adminSetBan(userID, banned, std::move(done));
}

void AuthManager::serverDataForExport(std::function<void(std::optional<QJsonObject>)> done)
{
    m_records.exportData(std::move(done));
}

// --- Views' entry points

QVariant AuthManager::emailTypoHint(const QString &email) const
{
    const auto hint = emailTypoSuggestion(email);
    return hint ? QVariant(*hint) : QVariant();
}

QVariant AuthManager::assessPassword(const QString &password, const QString &email) const
{
    return QVariant::fromValue(PasswordPolicy::assess(password, email));
}
