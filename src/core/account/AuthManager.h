#pragma once

#include "AccountRecords.h"
#include "AccountTeardown.h"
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
#include <QUrl>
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

// A signed-in account as the backend reports it.
struct AuthUser
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString email MEMBER email)
    Q_PROPERTY(QString name READ nameText)
    Q_PROPERTY(bool hasName READ hasName)
public:
    QString id;
    QString email; // empty when the backend gave none
    std::optional<QString> name;

    QString nameText() const { return name.value_or(QString()); }
    bool hasName() const { return name.has_value(); }
    bool operator==(const AuthUser &) const = default;
};

// Where the account flow stands, with the values each step carries.
class AuthPhase
{
    Q_GADGET
    Q_PROPERTY(Kind kind READ kind)
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(QString email READ email)
    Q_PROPERTY(bool isNewAccount READ isNewAccount)
    Q_PROPERTY(QString factorID READ factorID)
    Q_PROPERTY(AuthUser user READ user)
public:
    enum Kind { Restoring, SignedOut, NeedsEmailCode, NeedsMFA, ResetCode, ResetMFA, ResetNewPassword, SignedIn };
    Q_ENUM(Kind)

    static AuthPhase restoring() { return AuthPhase(Restoring); }
    static AuthPhase signedOut() { return AuthPhase(SignedOut); }
    static AuthPhase needsEmailCode(const QString &email, bool isNewAccount)
    {
        return AuthPhase(NeedsEmailCode, email, {}, isNewAccount);
    }
    static AuthPhase needsMFA(const QString &factorID) { return AuthPhase(NeedsMFA, {}, factorID); }
    static AuthPhase resetCode(const QString &email) { return AuthPhase(ResetCode, email); }
    static AuthPhase resetMFA(const QString &email, const QString &factorID) { return AuthPhase(ResetMFA, email, factorID); }
    static AuthPhase resetNewPassword(const QString &email) { return AuthPhase(ResetNewPassword, email); }
    static AuthPhase signedIn(const AuthUser &user) { return AuthPhase(SignedIn, {}, {}, false, user); }

    AuthPhase() = default;

    Kind kind() const { return m_kind; }
    // The case's name as written in code ("signedIn", "needsMFA", ...), for views.
    QString name() const;
    QString email() const { return m_email; }
    bool isNewAccount() const { return m_isNewAccount; }
    QString factorID() const { return m_factorID; }
    AuthUser user() const { return m_user; }

    bool is(Kind k) const { return m_kind == k; }
    bool operator==(const AuthPhase &) const = default;

private:
    explicit AuthPhase(Kind k, const QString &email = {}, const QString &factorID = {}, bool isNewAccount = false,
                       const AuthUser &user = {})
        : m_kind(k), m_email(email), m_isNewAccount(isNewAccount), m_factorID(factorID), m_user(user)
    {}
    Kind m_kind = Restoring;
    QString m_email;
    bool m_isNewAccount = false;
    QString m_factorID;
    AuthUser m_user;
};

// An authenticator enrolment between its two steps.
struct AuthEnrollment
{
    Q_GADGET
    Q_PROPERTY(QString factorID MEMBER factorID)
    Q_PROPERTY(QString qrCodeSVG MEMBER qrCodeSVG)
    Q_PROPERTY(QString secret MEMBER secret)
public:
    QString factorID;
    QString qrCodeSVG;
    QString secret;
    bool operator==(const AuthEnrollment &) const = default;
};

// The age and terms fields of the account's profile row.
struct AccountConsent
{
    Q_GADGET
    Q_PROPERTY(QVariant month READ monthValue)
    Q_PROPERTY(QVariant year READ yearValue)
    Q_PROPERTY(QVariant agreedAt READ agreedAtValue)
public:
    std::optional<int> month;
    std::optional<int> year;
    std::optional<QDateTime> agreedAt;

    QVariant monthValue() const { return month ? QVariant(*month) : QVariant(); }
    QVariant yearValue() const { return year ? QVariant(*year) : QVariant(); }
    QVariant agreedAtValue() const { return agreedAt ? QVariant(*agreedAt) : QVariant(); }
    bool operator==(const AccountConsent &) const = default;
};

// The account service: the only client of the account backend. It keeps the session in the
// keyring, restores and refreshes it, and runs every sign-in, code, reset, authenticator,
// sign-out and deletion step; views follow its published state.
class AuthManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString totpFactorID READ totpFactorIDText NOTIFY totpFactorIDChanged)
    Q_PROPERTY(bool hasTOTP READ hasTOTP NOTIFY totpFactorIDChanged)
    Q_PROPERTY(AuthPhase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool justSignedIn READ justSignedIn WRITE setJustSignedIn NOTIFY justSignedInChanged)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY isWorkingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText WRITE setErrorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(QString noticeMessage READ noticeMessageText WRITE setNoticeMessageText NOTIFY noticeMessageChanged)

public:
    using Phase = AuthPhase;
    using User = AuthUser;
    using Enrollment = AuthEnrollment;

    using AuthError = ::AuthError;
    using Reply = AuthReply;

    using Done = std::function<void()>;
    using BoolDone = std::function<void(bool)>;
    using Finish = std::function<void(std::optional<AuthError>)>;
    using Work = std::function<void(Finish)>;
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

    static AuthManager *shared();
    static void setShared(AuthManager *instance);

    // Reads the stored session off the GUI thread (the phase stays `restoring` meanwhile), takes
    // the cached phase as soon as the keyring answers, then checks the session with the backend.
    // The process calls it once at launch.
    void start();

    // --- published state
    std::optional<QString> totpFactorID() const { return m_totpFactorID; }
    QString totpFactorIDText() const { return m_totpFactorID.value_or(QString()); }
    bool hasTOTP() const { return m_totpFactorID.has_value(); }
    Phase phase() const { return m_phase; }
    bool justSignedIn() const { return m_justSignedIn; }
    void setJustSignedIn(bool value);
    bool isWorking() const { return m_isWorking; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    std::optional<QString> noticeMessage() const { return m_noticeMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    QString noticeMessageText() const { return m_noticeMessage.value_or(QString()); }
    void setErrorMessage(const std::optional<QString> &text);
    void setNoticeMessage(const std::optional<QString> &text);
    void setErrorMessageText(const QString &text);
    void setNoticeMessageText(const QString &text);

    // The signed-in user; none in every other phase.
    std::optional<User> user() const;

    // --- sign-in, sign-up and codes
    virtual void signIn(const QString &email, const QString &password, Done done);
    virtual void signUp(const QString &email, const QString &password, Done done);
    virtual void resendEmailCode(Done done);
    virtual void verifyEmailCode(const QString &code, BoolDone done);
    virtual void cancelEmailCode();
    static std::optional<QString> emailTypoSuggestion(const QString &email);
    static bool isValidEmail(const QString &trimmed);
    static QString normalizedEmail(const QString &typed);

    // --- Google
    virtual void signInWithGoogle();
    // The browser address of the Google step for a verifier (exposed for tests).
    QUrl googleAuthorizeURL(const QString &verifier) const;
    static QString codeChallenge(const QString &verifier);
    static QString randomURLSafe(int bytes);

    // --- authenticator
    virtual void verifyMFA(const QString &code, BoolDone done);
    virtual void beginTOTPEnrollment(std::function<void(std::optional<Enrollment>)> done);
    virtual void confirmTOTPEnrollment(const Enrollment &enrollment, const QString &code, BoolDone done);
    virtual void removeTOTP(Done done);

    // --- password reset and change
    virtual void startPasswordReset(const QString &email, Done done);
    virtual void verifyResetCode(const QString &code, BoolDone done);
    virtual void verifyResetMFA(const QString &code, BoolDone done);
    virtual void finishPasswordReset(const QString &newPassword, Done done);
    virtual void cancelPasswordReset();
    virtual void sendPasswordChangeCode(BoolDone done);
    virtual void changePassword(const QString &newPassword, const QString &code, BoolDone done);

    // --- sign-out and deletion
    virtual void signOut(const QString &scope, Done done);
    virtual void deleteAccount(BoolDone done);
    // The local teardown after a deletion, in its order; the process binds its steps.
    AccountTeardown &teardown() { return m_teardown; }

    // --- calls for other subsystems (no busy flag, no texts)
    virtual void fetchAccountConsent(std::function<void(std::optional<AccountConsent>)> done);
    virtual void saveAccountConsent(std::optional<int> month, std::optional<int> year, bool agreed, BoolDone done);
    void submitFeedback(std::optional<int> rating, const QString &message, BoolDone done);
    void adminOverview(bool checkOnly, std::function<void(int, QJsonObject)> done);
    void adminSetBan(const QString &userID, bool banned, std::function<void(std::optional<QString>)> done);
    // The backend's part of the data export; `done` gets none when it cannot be had.
    virtual void serverDataForExport(std::function<void(std::optional<QJsonObject>)> done);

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

    // --- for views: the deletion card asks and follows the published state
    Q_INVOKABLE void deleteAccount() { deleteAccount(BoolDone()); }

signals:
    void totpFactorIDChanged();
    void phaseChanged();
    void justSignedInChanged();
    void isWorkingChanged();
    void errorMessageChanged();
    void noticeMessageChanged();
    // The keyring answered the launch read; the cached phase, if any, is applied.
    void storedSessionRead();
    // The phase was set to signed out, whether or not it was already (the updater installs a
    // downloaded update on the sign-in screen).
    void signedOutPhaseSet();

protected:
    void setSignedIn(const User &user) { setPhase(Phase::signedIn(user)); }
    void setPhase(const Phase &phase);
    void setTotpFactorID(const std::optional<QString> &id);
    void setIsWorking(bool value);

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

    std::optional<QString> m_totpFactorID;
    Phase m_phase;
    bool m_justSignedIn = false;
    bool m_isWorking = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_noticeMessage;

    QTimer m_reverifyTimer;
    bool m_reverifyRunning = false;

    AccountTeardown m_teardown;
    bool m_started = false;
    // The cached user as the keyring gave it at launch.
    std::optional<SessionVault::LastUser> m_launchUser;

    // The flows, each with its own steps over the state above.
    friend class AuthFlow;
    std::unique_ptr<SignInFlows> m_signIn;
    std::unique_ptr<AuthenticatorFlows> m_authenticator;
    std::unique_ptr<PasswordFlows> m_passwords;
    std::unique_ptr<AccountRemoval> m_removal;
};

Q_DECLARE_METATYPE(AuthPhase)
Q_DECLARE_METATYPE(AuthUser)
Q_DECLARE_METATYPE(AuthEnrollment)
Q_DECLARE_METATYPE(AccountConsent)
