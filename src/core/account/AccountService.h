#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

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
    // `signUpID` names the sign-up whose code is awaited, when the backend gave it one: the code
    // then confirms that sign-up only, and not another made for the same address meanwhile.
    static AuthPhase needsEmailCode(const QString &email, bool isNewAccount, const QString &signUpID = {})
    {
        AuthPhase phase(NeedsEmailCode, email, {}, isNewAccount);
        phase.m_signUpID = signUpID;
        return phase;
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
    QString signUpID() const { return m_signUpID; }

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
    QString m_signUpID;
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

// The account as views and the other subsystems see it: the published state and every operation
// they ask of it. `AuthManager` is the one that talks to the backend; tests hand in their own.
class AccountService : public QObject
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

    using Done = std::function<void()>;
    using BoolDone = std::function<void(bool)>;

    explicit AccountService(QObject *parent = nullptr) : QObject(parent) {}
    ~AccountService() override;

    static AccountService *shared();
    static void setShared(AccountService *instance);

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
    virtual void signIn(const QString &email, const QString &password, Done done) = 0;
    virtual void signUp(const QString &email, const QString &password, Done done) = 0;
    virtual void resendEmailCode(Done done) = 0;
    virtual void verifyEmailCode(const QString &code, BoolDone done) = 0;
    virtual void cancelEmailCode() = 0;
    virtual void signInWithGoogle() = 0;

    // --- authenticator
    virtual void verifyMFA(const QString &code, BoolDone done) = 0;
    virtual void beginTOTPEnrollment(std::function<void(std::optional<Enrollment>)> done) = 0;
    virtual void confirmTOTPEnrollment(const Enrollment &enrollment, const QString &code, BoolDone done) = 0;
    virtual void removeTOTP(Done done) = 0;

    // --- password reset and change
    virtual void startPasswordReset(const QString &email, Done done) = 0;
    virtual void verifyResetCode(const QString &code, BoolDone done) = 0;
    virtual void verifyResetMFA(const QString &code, BoolDone done) = 0;
    virtual void finishPasswordReset(const QString &newPassword, Done done) = 0;
    virtual void cancelPasswordReset() = 0;
    virtual void sendPasswordChangeCode(BoolDone done) = 0;
    virtual void changePassword(const QString &newPassword, const QString &code, BoolDone done) = 0;

    // --- sign-out and deletion
    virtual void signOut(const QString &scope, Done done) = 0;
    virtual void deleteAccount(BoolDone done) = 0;

    // --- calls for other subsystems (no busy flag, no texts)
    virtual void fetchAccountConsent(std::function<void(std::optional<AccountConsent>)> done) = 0;
    virtual void saveAccountConsent(std::optional<int> month, std::optional<int> year, bool agreed, BoolDone done) = 0;
    virtual void submitFeedback(std::optional<int> rating, const QString &message, BoolDone done) = 0;
    virtual void adminSetBan(const QString &userID, bool banned, std::function<void(std::optional<QString>)> done) = 0;
    // The backend's part of the data export; `done` gets none when it cannot be had.
    virtual void serverDataForExport(std::function<void(std::optional<QJsonObject>)> done) = 0;

    // --- for views: the deletion card asks and follows the published state
    Q_INVOKABLE void deleteAccount() { deleteAccount(BoolDone()); }

signals:
    void totpFactorIDChanged();
    void phaseChanged();
    void justSignedInChanged();
    void isWorkingChanged();
    void errorMessageChanged();
    void noticeMessageChanged();
    // The phase was set to signed out, whether or not it was already (the updater installs a
    // downloaded update on the sign-in screen).
    void signedOutPhaseSet();

protected:
    void setSignedIn(const User &user) { setPhase(Phase::signedIn(user)); }
    void setPhase(const Phase &phase);
    void setTotpFactorID(const std::optional<QString> &id);
    void setIsWorking(bool value);

private:
    std::optional<QString> m_totpFactorID;
    Phase m_phase;
    bool m_justSignedIn = false;
    bool m_isWorking = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_noticeMessage;
};

Q_DECLARE_METATYPE(AuthPhase)
Q_DECLARE_METATYPE(AuthUser)
Q_DECLARE_METATYPE(AuthEnrollment)
Q_DECLARE_METATYPE(AccountConsent)
