/*
 * Carries an account session from launch to sign-out and publishes it as a phase the views follow.
 * At launch it reads the stored tokens and the last user, may show that cached user at once, then
 * asks the server and either confirms the session, drops it or tries again later. Sign-in,
 * authenticator, password and removal steps live in flow objects, which reach back into this class
 * through FlowContext and share its vault, transport and texts. Operations passed to run get the
 * busy flag, the error texts and, when throttled, a lock-out kept in the preferences. Tokens must
 * be in the vault before settlePhase is called, because the user request takes its bearer from
 * there.
 */
#include "AuthManager.h"

#include "AccountRemoval.h"
#include "AuthJson.h"
#include "AuthTexts.h"
#include "AuthenticatorFlows.h"
#include "PasswordFlows.h"
#include "PasswordPolicy.h"
#include "SignInFlows.h"
#include "TurnstileGate.h"
#include "foundation/Preferences.h"

#include <QJsonDocument>
#include <cmath>

namespace {

// Both values live in the preferences, not in memory, so restarting the program does not clear a
// lock-out.
const QString kFailuresKey = QStringLiteral("auth.throttle.failures");
const QString kLockedUntilKey = QStringLiteral("auth.throttle.lockedUntil");

const QString kUnreachable = QStringLiteral("Couldn't reach the server. Check your connection.");
const QString kBreached = QStringLiteral("This password has appeared in a data breach. Choose a different one.");

} // namespace

using namespace AuthTexts;
using AuthJson::firstVerifiedTOTP;
using AuthJson::textValue;

// --- What the flows may use

class AuthManager::FlowContext final : public AuthFlowContext
{
public:
    // As a nested class it may use the manager's private members. The manager owns this object
    // through m_flowContext, so the reference stays valid for as long as the context exists.
    explicit FlowContext(AuthManager &auth) : m_auth(auth) {}

    AuthPhase phase() const override { return m_auth.phase(); }
    void setPhase(const AuthPhase &phase) override { m_auth.setPhase(phase); }
    std::optional<QString> totpFactorID() const override { return m_auth.totpFactorID(); }
    void setTotpFactorID(const std::optional<QString> &id) override { m_auth.setTotpFactorID(id); }
    void setIsWorking(bool value) override { m_auth.setIsWorking(value); }
    void setErrorMessage(const std::optional<QString> &text) override { m_auth.setErrorMessage(text); }
    void setNoticeMessage(const std::optional<QString> &text) override { m_auth.setNoticeMessage(text); }

    Clock *clock() const override { return m_auth.m_clock; }
    WebAuthSession *webAuth() const override { return m_auth.m_webAuth; }
    SessionVault &vault() override { return m_auth.m_vault; }
    AuthTransport &transport() override { return m_auth.m_transport; }
    AccountTeardown &teardown() override { return m_auth.m_teardown; }
    // Deferred calls made by the flows are tied to the manager itself, so Qt drops those still
    // waiting when it is destroyed.
    QObject *lifetime() override { return &m_auth; }

    void run(bool throttled, Work work, Done after) override { m_auth.run(throttled, std::move(work), std::move(after)); }
    void requestData(const QString &path, const std::optional<QJsonObject> &body, const std::optional<QString> &bearer,
                     const QByteArray &method, ReplyDone done) override
    {
        m_auth.requestData(path, body, bearer, method, std::move(done));
    }
    void authorizedRequest(const QString &path, const std::optional<QJsonObject> &body, const QByteArray &method,
                           ObjectDone done) override
    {
        m_auth.authorizedRequest(path, body, method, std::move(done));
    }
    void settlePhase(bool freshSignIn, Finish done) override { m_auth.settlePhase(freshSignIn, std::move(done)); }
    void adoptTokens(const QJsonObject &reply, bool freshSignIn, Finish done) override
    {
        m_auth.adoptTokens(reply, freshSignIn, std::move(done));
    }
    void unlessBreached(const QString &password, Finish finish, Done next) override
    {
        m_auth.unlessBreached(password, std::move(finish), std::move(next));
    }
    void forgetSessionLocally(std::function<void(bool removed)> then) override { m_auth.forgetSessionLocally(std::move(then)); }

private:
    AuthManager &m_auth;
};

// --- Construction and state

AuthManager::AuthManager(const Services &services, QObject *parent)
    : AccountService(parent),
      m_clock(services.clock),
      m_prefs(services.prefs),
      m_webAuth(services.webAuth),
      m_vault(&services.keychain),
      m_transport(&m_vault, services.turnstile, services.prefs),
      m_records(&m_vault, &m_transport),
      m_flowContext(std::make_unique<FlowContext>(*this)),
      m_signIn(std::make_unique<SignInFlows>(*m_flowContext)),
      m_authenticator(std::make_unique<AuthenticatorFlows>(*m_flowContext)),
      m_passwords(std::make_unique<PasswordFlows>(*m_flowContext, *m_authenticator)),
      m_removal(std::make_unique<AccountRemoval>(*m_flowContext))
{
    // One timeout gives one check. Repetition comes from reverifyTick arming the timer again, so
    // two checks are not started by the same timer run.
    m_reverifyTimer.setSingleShot(true);
    m_reverifyTimer.setInterval(kReverifyIntervalMs);
    connect(&m_reverifyTimer, &QTimer::timeout, this, &AuthManager::reverifyTick);
}

// Defined here because FlowContext is complete only in this source, and unique_ptr needs the
// complete type to delete it.
AuthManager::~AuthManager() = default;

void AuthManager::start()
{
    // A second call does nothing; otherwise the stored session would be read and restored twice.
    if (m_started)
        return;
    m_started = true;
    // The keyring can wait on a person (an unlock prompt), so it is read off the GUI thread; the
    // window shows the loader meanwhile.
    m_vault.readTokens([this](SessionVault::Token access, SessionVault::Token refresh) {
        // One token of either kind is enough. A token the keyring could not deliver does not
        // count, so no cached user is shown early on the strength of it.
        const bool hasToken = access.state == SessionVault::TokenRead::Token || refresh.state == SessionVault::TokenRead::Token;
        m_vault.readLastUser([this, hasToken](std::optional<SessionVault::LastUser> last) { launchUserRead(last, hasToken); });
    });
}

void AuthManager::launchUserRead(const std::optional<SessionVault::LastUser> &last, bool hasToken)
{
    // Kept beyond this call because settleRestore falls back on it when the server cannot be
    // reached.
    m_launchUser = last;
    // Shows the last known user before the server has answered. The Restoring test keeps this from
    // overwriting a phase that something else set while the keyring was being read.
    if (hasToken && m_launchUser && phase().is(Phase::Restoring))
        applyCachedPhase(m_launchUser->first, m_launchUser->second);
    // Sent whether or not anything was stored, and before the server check begins.
    emit storedSessionRead();
    restoreSession();
}

// --- Stored session

std::optional<QString> AuthManager::assuranceLevel(const std::optional<QString> &token)
{
    // Reads the "aal" claim out of a JSON Web Token, whose dot-separated pieces are header,
    // payload and signature. Whatever cannot be parsed gives none, which callers treat as a level
    // other than aal2.
    if (!token)
        return std::nullopt;
    const QStringList pieces = token->split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    QString payload = pieces[1];
    // JWTs use the URL alphabet without padding, while the decoder is called for standard base64.
    // The two letters are swapped back and the length is filled to a multiple of four: 22
    // characters get two "=" and become 24.
    payload.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    while (payload.size() % 4 != 0)
        payload.append(QLatin1Char('='));
    // With this option a stray character makes the decoding fail; by default Qt would skip it and
    // return altered bytes.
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

void AuthManager::requestData(const QString &path, const std::optional<QJsonObject> &body, const std::optional<QString> &bearer,
                              const QByteArray &method, ReplyDone done)
{
    m_transport.requestData(path, body, bearer, method, std::move(done));
}

void AuthManager::authorizedRequest(const QString &path, const std::optional<QJsonObject> &body, const QByteArray &method,
                                    ObjectDone done)
{
    m_transport.authorizedRequest(path, body, method, std::move(done));
}

// --- Restore and settle

void AuthManager::applyCachedPhase(const User &user, const std::optional<QString> &factorID)
{
    // Set before the phase, so the factor id is already in place when the phase changes.
    setTotpFactorID(factorID);
    // An empty optional also differs from "aal2", so an account with a factor and a missing or
    // unreadable access token is asked for its code.
    if (factorID && assuranceLevel(m_vault.accessToken()) != QStringLiteral("aal2"))
        setPhase(Phase::needsMFA(*factorID));
    else
        setPhase(Phase::signedIn(user));
}

void AuthManager::restoreSession()
{
    m_vault.readTokens([this](SessionVault::Token access, SessionVault::Token refresh) {
        // Only two definite absences mean signed out. A keyring that could not be read goes on to
        // checkStoredSession, which reports it as Unreachable and leaves the tokens alone.
        if (access.state == SessionVault::TokenRead::None && refresh.state == SessionVault::TokenRead::None) {
            setPhase(Phase::signedOut());
            return;
        }
        // The check may end after a network reply, so the callback holds a guarded pointer and
        // does nothing once the manager is gone.
        QPointer<AuthManager> self(this);
        checkStoredSession([self](RestoreOutcome outcome) {
            if (self)
                self->settleRestore(outcome);
        });
    });
}

void AuthManager::settleRestore(RestoreOutcome outcome)
{
    switch (outcome) {
    case RestoreOutcome::Verified:
        // Nothing is left to do: settlePhase moved the phase before it reported success.
        return;
    case RestoreOutcome::Invalid:
        m_vault.drop();
        setPhase(Phase::signedOut());
        return;
    case RestoreOutcome::Unreachable:
        // The tokens are kept here, unlike in the Invalid case. Without a cached user the phase
        // becomes signed out for now, yet the scheduled check can still bring the session back.
        if (const auto cached = m_launchUser)
            applyCachedPhase(cached->first, cached->second);
        else
            setPhase(Phase::signedOut());
        scheduleReverify();
        return;
    }
}

// Tries the access token first and the refresh token only if that one is missing or rejected. The
// three outcomes matter to callers: Invalid makes them drop the tokens, Unreachable makes them
// keep the tokens and retry.
void AuthManager::checkStoredSession(std::function<void(RestoreOutcome)> done)
{
    m_vault.readTokens([this, done](SessionVault::Token access, SessionVault::Token refresh) {
        // An unreadable keyring says nothing about the session, so this must not become Invalid,
        // which would erase tokens that may still work.
        if (access.state == SessionVault::TokenRead::Unavailable || refresh.state == SessionVault::TokenRead::Unavailable) {
            QTimer::singleShot(0, this, [done] { done(RestoreOutcome::Unreachable); });
            return;
        }
        if (access.state == SessionVault::TokenRead::None) {
            // Only a refresh token is left: the refresh is the only way to ask.
            QTimer::singleShot(0, this, [this, refresh, done] { refreshStoredSession(refresh, done); });
            return;
        }
        // Passing false leaves the just-signed-in mark unset, since resuming a stored session is
        // not a new sign-in.
        settlePhase(false, [this, refresh, done](std::optional<AuthError> err) {
            if (!err)
                return done(RestoreOutcome::Verified);
            // A rejected access token may merely have expired, so the refresh token decides
            // whether the session is over.
            if (err->kind == AuthError::Kind::Rejected)
                return refreshStoredSession(refresh, done);
            done(RestoreOutcome::Unreachable);
        });
    });
}

void AuthManager::refreshStoredSession(const SessionVault::Token &refresh, std::function<void(RestoreOutcome)> done)
{
    // Unavailable was already turned away by checkStoredSession, so no token here means there is
    // none to refresh with and the session cannot be renewed.
    if (refresh.state != SessionVault::TokenRead::Token)
        return done(RestoreOutcome::Invalid);
    m_transport.refreshSession(refresh.value, [this, done](std::optional<AuthError> err, Reply reply) {
        if (err)
            return done(err->kind == AuthError::Kind::Rejected ? RestoreOutcome::Invalid : RestoreOutcome::Unreachable);
        // These statuses are the server refusing the refresh token. Anything else unexpected, such
        // as a 500 or a 200 without an access token, counts as Unreachable below, so a server
        // fault does not sign the user out.
        if (reply.status == 400 || reply.status == 401 || reply.status == 403)
            return done(RestoreOutcome::Invalid);
        if (reply.status != 200 || !textValue(reply.object(), QStringLiteral("access_token")))
            return done(RestoreOutcome::Unreachable);
        // The refresh stored the new tokens; settle with them.
        settlePhase(false, [done](std::optional<AuthError> err) {
            // A rejection at this point is final. No second refresh is tried, so the check cannot
            // loop between settling and refreshing.
            if (!err)
                done(RestoreOutcome::Verified);
            else
                done(err->kind == AuthError::Kind::Rejected ? RestoreOutcome::Invalid : RestoreOutcome::Unreachable);
        });
    });
}

void AuthManager::scheduleReverify()
{
    // Starting a timer that is already running restarts its interval, so at most one check is
    // waiting.
    m_reverifyTimer.start();
}

void AuthManager::cancelReverify()
{
    m_reverifyTimer.stop();
    // Stopping the timer does not reach a check already under way; clearing the flag makes
    // reverifyTick ignore the outcome of that check.
    m_reverifyRunning = false;
}

void AuthManager::reverifyTick()
{
    m_reverifyTimer.stop();
    // Set before the check starts and tested when it ends, which is how cancelReverify can take
    // effect in between.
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
            // Same ending as in settleRestore: the session is refused for good, so no further
            // check is scheduled.
            self->m_vault.drop();
            self->setPhase(Phase::signedOut());
            return;
        case RestoreOutcome::Unreachable:
            // Waits the same interval again, without a limit on attempts, until the session is
            // verified, refused or cancelled.
            self->scheduleReverify();
            return;
        }
    });
}

void AuthManager::verifiedUser(std::function<void(std::optional<AuthError>, User, std::optional<QString>)> done)
{
    // Waits for the vault's token read, so an access token that is still being loaded is not
    // mistaken for a missing one.
    m_vault.afterTokensRead([=, this] { verifiedUserWithTokens(done); });
}

void AuthManager::verifiedUserWithTokens(std::function<void(std::optional<AuthError>, User, std::optional<QString>)> done)
{
    const auto access = m_vault.accessToken();
    if (!access) {
        // Answered on a later turn of the event loop, so the callback does not run inside the
        // caller's own call.
        QTimer::singleShot(0, this, [done] { done(AuthError::message(kIncorrect), {}, std::nullopt); });
        return;
    }
    requestData(QStringLiteral("/auth/v1/user"), std::nullopt, access, "GET", [done](std::optional<AuthError> err, Reply reply) {
        if (err) {
            done(err, {}, std::nullopt);
            return;
        }
        // Reported as rejected, the one error kind that makes checkStoredSession try the refresh
        // token.
        if (reply.status == 401 || reply.status == 403) {
            done(AuthError::rejected(), {}, std::nullopt);
            return;
        }
        const QJsonObject o = reply.object();
        const auto id = textValue(o, QStringLiteral("id"));
        // A 500, or a 200 without an id, is treated like a failed connection. The session stays in
        // doubt and is not discarded.
        if (reply.status != 200 || !id) {
            done(AuthError::transport(), {}, std::nullopt);
            return;
        }
        const auto factor = firstVerifiedTOTP(o);
        std::optional<QString> name;
        const QJsonObject meta = o.value(QStringLiteral("user_metadata")).toObject();
        // The second field is read only when "full_name" is absent or not text. A name of nothing
        // but spaces ends up as none.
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
    // On an error the phase, factor id and stored user all stay as they were; the caller decides
    // what the failure means.
    verifiedUser([this, freshSignIn, done](std::optional<AuthError> err, User user, std::optional<QString> factor) {
        if (err) {
            done(err);
            return;
        }
        // Marked before the phase moves, so the mark is already there when the phase changes.
        if (freshSignIn)
            setJustSignedIn(true);
        setTotpFactorID(factor);
        // This is the record the next launch reads back to show a user before the server answers,
        // and it includes the factor so the code step can be shown too.
        m_vault.storeLastUser(user, factor);
        // The same rule as in applyCachedPhase; the two must agree, or the phase shown at launch
        // would differ from the one settled here.
        if (factor && assuranceLevel(m_vault.accessToken()) != QStringLiteral("aal2"))
            setPhase(Phase::needsMFA(*factor));
        else
            setPhase(Phase::signedIn(user));
        // Called last, so the caller finds the new phase already set.
        done(std::nullopt);
    });
}

void AuthManager::adoptTokens(const QJsonObject &reply, bool freshSignIn, Finish done)
{
    const auto access = textValue(reply, QStringLiteral("access_token"));
    // Without an access token nothing is stored and earlier tokens stay untouched. The error is a
    // message, so a throttled run counts it as a failed attempt.
    if (!access) {
        QTimer::singleShot(0, this, [done] { done(AuthError::message(kIncorrect)); });
        return;
    }
    // Stored first because settlePhase sends the vault's access token as its bearer.
    m_vault.storeAccessToken(*access);
    m_vault.storeRefreshToken(textValue(reply, QStringLiteral("refresh_token")));
    settlePhase(freshSignIn, done);
}

// --- Operation wrapper and lock-out

std::optional<QDateTime> AuthManager::lockedUntil() const
{
    const QVariant v = m_prefs->value(kLockedUntilKey);
    // A stored value of another type or an invalid date is read as no lock-out.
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
    // Rounds up, so a lock that still holds does not show zero: 1 ms gives 1 second, 1000 ms gives
    // 1 and 1001 ms gives 2.
    return int((ms + 999) / 1000);
}

void AuthManager::registerFailure()
{
    Preferences *prefs = m_prefs;
    // The count is not reset when a lock-out runs out, only by a successful throttled operation.
    // The first failure after a wait therefore brings a longer one, up to the cap.
    prefs->setValue(kFailuresKey, prefs->intValue(kFailuresKey) + 1);
    const qint64 failures = prefs->intValue(kFailuresKey);
    if (failures < 5)
        return;
    // The fifth failure locks for 30 seconds, the sixth for 60, the seventh for 120 and the eighth
    // for 240. The ninth would give 480 and is cut to 300, as are later ones.
    const double seconds = std::min(300.0, 30.0 * std::pow(2.0, double(failures - 5)));
    prefs->setValue(kLockedUntilKey, m_clock->now().addMSecs(qint64(seconds * 1000.0)));
}

void AuthManager::run(bool throttled, Work work, Done after)
{
    // While locked out the work is not started, but `after` still runs, on a later turn, so a
    // caller waiting for the end is not left hanging.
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
    // Shared between copies of the callback, so only the first report counts. A flow that reports
    // twice would otherwise register two failures or run `after` again.
    auto finished = std::make_shared<bool>(false);
    work([self, throttled, after, finished](std::optional<AuthError> err) {
        if (!self || *finished)
            return;
        *finished = true;
        if (!err) {
            // Only a throttled success clears the count; other operations neither add to it nor
            // reset it.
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
            // Not counted as a failure, so a lost connection cannot lock anyone out.
            case AuthError::Kind::Transport:
                self->setErrorMessage(kUnreachable);
                break;
            }
        }
        // Cleared before `after` runs, because `after` may start another operation whose busy flag
        // would otherwise be switched off here.
        self->setIsWorking(false);
        if (after)
            after();
    });
}

// --- Steps the flows share

void AuthManager::unlessBreached(const QString &password, Finish finish, Done next)
{
    PasswordPolicy::isBreached(password, this, [finish, next](std::optional<bool> breached) {
        // Only a definite yes stops the flow. When the check gives no answer, `next` runs as for a
        // password that was not found. Exactly one of `finish` and `next` is called per answer.
        if (breached.value_or(false))
            return finish(AuthError::message(kBreached));
        next();
    });
}

void AuthManager::forgetSessionLocally(std::function<void(bool removed)> then)
{
    // Cancelled before the tokens go, so a check still running cannot later act on its outcome and
    // sign out a session started since.
    cancelReverify();
    m_vault.drop(std::move(then));
}

// --- Flows

void AuthManager::signIn(const QString &email, const QString &password, Done done)
{
    // This and the calls below up to account deletion hand over to a flow object. The results come
    // back through FlowContext as phase and text changes, besides the callback.
    m_signIn->signIn(email, password, std::move(done));
}

void AuthManager::signUp(const QString &email, const QString &password, Done done)
{
    m_signIn->signUp(email, password, std::move(done));
}

void AuthManager::resendEmailCode(Done done)
{
    m_signIn->resendEmailCode(std::move(done));
}

void AuthManager::verifyEmailCode(const QString &code, BoolDone done)
{
    m_signIn->verifyEmailCode(code, std::move(done));
}

void AuthManager::cancelEmailCode()
{
    m_signIn->cancelEmailCode();
}

void AuthManager::signInWithGoogle()
{
    m_signIn->signInWithGoogle();
}

void AuthManager::verifyMFA(const QString &code, BoolDone done)
{
    m_authenticator->verifyMFA(code, std::move(done));
}

void AuthManager::beginTOTPEnrollment(std::function<void(std::optional<Enrollment>)> done)
{
    m_authenticator->beginTOTPEnrollment(std::move(done));
}

void AuthManager::confirmTOTPEnrollment(const Enrollment &enrollment, const QString &code, BoolDone done)
{
    m_authenticator->confirmTOTPEnrollment(enrollment, code, std::move(done));
}

void AuthManager::removeTOTP(Done done)
{
    m_authenticator->removeTOTP(std::move(done));
}

void AuthManager::startPasswordReset(const QString &email, Done done)
{
    m_passwords->startPasswordReset(email, std::move(done));
}

void AuthManager::verifyResetCode(const QString &code, BoolDone done)
{
    m_passwords->verifyResetCode(code, std::move(done));
}

void AuthManager::verifyResetMFA(const QString &code, BoolDone done)
{
    m_passwords->verifyResetMFA(code, std::move(done));
}

void AuthManager::finishPasswordReset(const QString &newPassword, Done done)
{
    m_passwords->finishPasswordReset(newPassword, std::move(done));
}

void AuthManager::cancelPasswordReset()
{
    m_passwords->cancelPasswordReset();
}

void AuthManager::sendPasswordChangeCode(BoolDone done)
{
    m_passwords->sendPasswordChangeCode(std::move(done));
}

void AuthManager::changePassword(const QString &newPassword, const QString &code, BoolDone done)
{
    m_passwords->changePassword(newPassword, code, std::move(done));
}

void AuthManager::signOut(const QString &scope, Done done)
{
    // Signing out shares the removal object with account deletion.
    m_removal->signOut(scope, std::move(done));
}

void AuthManager::deleteAccount(BoolDone done)
{
    m_removal->deleteAccount(std::move(done));
}

// --- Calls for other subsystems

void AuthManager::fetchAccountConsent(std::function<void(std::optional<AccountConsent>)> done)
{
    // A session still waiting for its authenticator code is not SignedIn, so it gets none here.
    // Past this test the phase carries the user whose id selects the row.
    if (!phase().is(Phase::SignedIn)) {
        QTimer::singleShot(0, this, [done] { done(std::nullopt); });
        return;
    }
    m_records.fetchConsent(phase().user().id, std::move(done));
}

void AuthManager::saveAccountConsent(std::optional<int> month, std::optional<int> year, bool agreed, BoolDone done)
{
    if (!phase().is(Phase::SignedIn)) {
        // Reported as not saved on a later turn, so the caller can rely on the callback not
        // running before this call returns.
        QTimer::singleShot(0, this, [done] { done(false); });
        return;
    }
    m_records.saveConsent(phase().user().id, month, year, agreed, std::move(done));
}

void AuthManager::submitFeedback(std::optional<int> rating, const QString &message, BoolDone done)
{
    // Unlike the two consent calls, this and the ones below do not test the phase here but go
    // straight to the records object, which works with the same vault and transport.
    m_records.submitFeedback(rating, message, std::move(done));
}

void AuthManager::adminOverview(bool checkOnly, const QString &timeZone, std::function<void(int, QJsonObject)> done)
{
    m_records.adminOverview(checkOnly, timeZone, std::move(done));
}

void AuthManager::adminSetBan(const QString &userID, bool banned, std::function<void(std::optional<QString>)> done)
{
    m_records.adminSetBan(userID, banned, std::move(done));
}

void AuthManager::serverDataForExport(std::function<void(std::optional<QJsonObject>)> done)
{
    m_records.exportData(std::move(done));
}
