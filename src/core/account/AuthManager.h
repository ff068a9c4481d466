#pragma once

#include "AccountRecords.h"
#include "AccountService.h"
#include "AccountTeardown.h"
#include "AuthFlowContext.h"
#include "AuthTransport.h"
#include "SessionVault.h"
#include "foundation/Clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class AccountRemoval;
class AuthenticatorFlows;
class KeychainStore;
class PasswordFlows;
class Preferences;
class SignInFlows;
class TurnstileGate;
class WebAuthSession;

// The account service: the only client of the account backend. It keeps the session in the
// keyring, restores and refreshes it, and runs every sign-in, code, reset, authenticator,
// sign-out and deletion step; views follow its published state through `AccountService`.
class AuthManager final : public AccountService
{
    Q_OBJECT

public:
    using AuthError = ::AuthError;
    using Reply = AuthReply;

    using Finish = AuthFlowContext::Finish;
    using Work = AuthFlowContext::Work;
    using ReplyDone = AuthTransport::ReplyDone;
    using ObjectDone = AuthTransport::ObjectDone;

    static constexpr int kRequestTimeoutMs = AuthTransport::kRequestTimeoutMs;
    static constexpr int kReverifyIntervalMs = 30 * 1000;

    static inline const QString &kSessionService = SessionVault::kService;

    // What the service uses: the clock of the lock-out, the preferences that keep it, the human
    // check of sign-up, password and code requests, and the browser step of the Google sign-in.
    struct Services
    {
        Clock *clock = nullptr;
        Preferences *prefs = nullptr;
        TurnstileGate *turnstile = nullptr;
        WebAuthSession *webAuth = nullptr;
        KeychainStore &keychain;
    };

    explicit AuthManager(const Services &services, QObject *parent = nullptr);
    ~AuthManager() override;

    // Reads the stored session off the GUI thread (the phase stays `restoring` meanwhile), takes
    // the cached phase as soon as the keyring answers, then checks the session with the backend.
    // The process calls it once at launch.
    void start();

    // --- sign-in, sign-up and codes
    void signIn(const QString &email, const QString &password, Done done) override;
    void signUp(const QString &email, const QString &password, Done done) override;
    void resendEmailCode(Done done) override;
    void verifyEmailCode(const QString &code, BoolDone done) override;
    void cancelEmailCode() override;

    // --- Google
    void signInWithGoogle() override;

    // --- authenticator
    void verifyMFA(const QString &code, BoolDone done) override;
    void beginTOTPEnrollment(std::function<void(std::optional<Enrollment>)> done) override;
    void confirmTOTPEnrollment(const Enrollment &enrollment, const QString &code, BoolDone done) override;
    void removeTOTP(Done done) override;

    // --- password reset and change
    void startPasswordReset(const QString &email, Done done) override;
    void verifyResetCode(const QString &code, BoolDone done) override;
    void verifyResetMFA(const QString &code, BoolDone done) override;
    void finishPasswordReset(const QString &newPassword, Done done) override;
    void cancelPasswordReset() override;
    void sendPasswordChangeCode(BoolDone done) override;
    void changePassword(const QString &newPassword, const QString &code, BoolDone done) override;

    // --- sign-out and deletion
    void signOut(const QString &scope, Done done) override;
    void deleteAccount(BoolDone done) override;
    using AccountService::deleteAccount;
    // The local teardown after a deletion, in its order; the process binds its steps.
    AccountTeardown &teardown() { return m_teardown; }

    // --- calls for other subsystems (no busy flag, no texts)
    void fetchAccountConsent(std::function<void(std::optional<AccountConsent>)> done) override;
    void saveAccountConsent(std::optional<int> month, std::optional<int> year, bool agreed, BoolDone done) override;
    void submitFeedback(std::optional<int> rating, const QString &message, BoolDone done) override;
    // `timeZone` names the zone the overview's days are counted in; empty: the backend's own.
    void adminOverview(bool checkOnly, const QString &timeZone, std::function<void(int, QJsonObject)> done);
    void adminSetBan(const QString &userID, bool banned, std::function<void(std::optional<QString>)> done) override;
    // The backend's part of the data export; `done` gets none when it cannot be had.
    void serverDataForExport(std::function<void(std::optional<QJsonObject>)> done) override;

    // --- the two request primitives
    void requestData(const QString &path, const std::optional<QJsonObject> &body, const std::optional<QString> &bearer,
                     const QByteArray &method, ReplyDone done);
    void authorizedRequest(const QString &path, const std::optional<QJsonObject> &body, const QByteArray &method, ObjectDone done);

    // --- the launch check's re-check loop (its timer calls reverifyTick)
    bool isReverifyScheduled() const { return m_reverifyTimer.isActive(); }
    void reverifyTick();

    // Seconds left of the sign-in lock-out, 0 when none.
    int lockoutSecondsLeft() const;

    // The assurance level claimed by an access token; none when unreadable.
    static std::optional<QString> assuranceLevel(const std::optional<QString> &token);

signals:
    // The keyring answered the launch read; the cached phase, if any, is applied.
    void storedSessionRead();

private:
    enum class RestoreOutcome { Verified, Invalid, Unreachable };

    // Restore and settle
    void launchUserRead(const std::optional<SessionVault::LastUser> &last, bool hasToken);
    void applyCachedPhase(const User &user, const std::optional<QString> &factorID);
    void restoreSession();
    void settleRestore(RestoreOutcome outcome);
    void checkStoredSession(std::function<void(RestoreOutcome)> done);
    // The refresh token is the last way to ask; a refused one makes the session invalid.
    void refreshStoredSession(const SessionVault::Token &refresh, std::function<void(RestoreOutcome)> done);
    void scheduleReverify();
    void cancelReverify();
    void settlePhase(bool freshSignIn, Finish done);
    void adoptTokens(const QJsonObject &reply, bool freshSignIn, Finish done);
    void verifiedUser(std::function<void(std::optional<AuthError>, User, std::optional<QString>)> done);

    // Operations
    void run(bool throttled, Work work, Done after);
    void registerFailure();
    std::optional<QDateTime> lockedUntil() const;
    // A new password is checked against known breaches before it is sent.
    void unlessBreached(const QString &password, Finish finish, Done next);
    void forgetSessionLocally(std::function<void(bool removed)> then = {});

    // The body of verifiedUser, run once the keyring has been asked for the tokens.
    void verifiedUserWithTokens(std::function<void(std::optional<AuthError>, User, std::optional<QString>)> done);

    Clock *m_clock = nullptr;
    Preferences *m_prefs = nullptr;
    WebAuthSession *m_webAuth = nullptr;
    SessionVault m_vault;
    AuthTransport m_transport;
    AccountRecords m_records;

    QTimer m_reverifyTimer;
    bool m_reverifyRunning = false;

    AccountTeardown m_teardown;
    bool m_started = false;
    // The cached user as the keyring gave it at launch.
    std::optional<SessionVault::LastUser> m_launchUser;

    // The flows, each with its own steps over the state above, which they reach through the
    // context alone.
    class FlowContext;
    std::unique_ptr<FlowContext> m_flowContext;
    std::unique_ptr<SignInFlows> m_signIn;
    std::unique_ptr<AuthenticatorFlows> m_authenticator;
    std::unique_ptr<PasswordFlows> m_passwords;
    std::unique_ptr<AccountRemoval> m_removal;
};
