#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <optional>

class AgeGate;
class AccountService;
class Clock;

// The sign-in screen: the form's state, its rules (address check, age rule, refusal flag,
// pending sign-up values) and the actions of its cards, following the account service's phase.
class LoginViewModel : public QObject
{
    Q_OBJECT
    // Which card the phase asks for.
    Q_PROPERTY(Card card READ card NOTIFY phaseChanged)
    Q_PROPERTY(QString phaseName READ phaseName NOTIFY phaseChanged)

    // Form state
    Q_PROPERTY(QString mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(bool isSignUp READ isSignUp NOTIFY modeChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY formChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY formChanged)
    Q_PROPERTY(int birthMonth READ birthMonth WRITE setBirthMonth NOTIFY formChanged)
    Q_PROPERTY(int birthYear READ birthYear WRITE setBirthYear NOTIFY formChanged)
    Q_PROPERTY(bool agreesToTerms READ agreesToTerms WRITE setAgreesToTerms NOTIFY formChanged)
    Q_PROPERTY(bool guardianAgrees READ guardianAgrees WRITE setGuardianAgrees NOTIFY formChanged)
    Q_PROPERTY(bool isSignUpBlocked READ isSignUpBlocked NOTIFY signUpBlockedChanged)
    Q_PROPERTY(bool showingGoogleInfo READ showingGoogleInfo WRITE setShowingGoogleInfo NOTIFY showingGoogleInfoChanged)
    Q_PROPERTY(QString openDocument READ openDocument WRITE setOpenDocument NOTIFY openDocumentChanged)

    // Derived values of the sign-in card
    Q_PROPERTY(QVariant signUpAge READ signUpAgeValue NOTIFY derivedChanged)
    Q_PROPERTY(bool signUpDetailsReady READ signUpDetailsReady NOTIFY derivedChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY derivedChanged)
    Q_PROPERTY(double submitOpacity READ submitOpacity NOTIFY derivedChanged)
    Q_PROPERTY(bool showsGuardianBox READ showsGuardianBox NOTIFY derivedChanged)
    Q_PROPERTY(bool showsMeter READ showsMeter NOTIFY derivedChanged)
    Q_PROPERTY(QVariantMap meter READ meter NOTIFY derivedChanged)
    Q_PROPERTY(bool googleEnabled READ googleEnabled NOTIFY derivedChanged)
    Q_PROPERTY(double googleOpacity READ googleOpacity NOTIFY derivedChanged)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY derivedChanged)
    Q_PROPERTY(QString passwordPlaceholder READ passwordPlaceholder NOTIFY modeChanged)
    Q_PROPERTY(QString submitTitle READ mode NOTIFY modeChanged)

    // Messages: the one line of the sign-in and reset cards (an error hides a notice), and both
    // lines of the code card.
    Q_PROPERTY(QString messageText READ messageText NOTIFY messagesChanged)
    Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY messagesChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY messagesChanged)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY messagesChanged)

    // Code card
    Q_PROPERTY(QString codeStatus READ codeStatus NOTIFY codeStatusChanged)
    // Changes with each code step (the e-mailed code, then the authenticator's): the field
    // empties, so one step's digits are never offered to the next.
    Q_PROPERTY(int codeStep READ codeStep NOTIFY codeStepChanged)
    Q_PROPERTY(QString codeTitle READ codeTitle NOTIFY phaseChanged)
    Q_PROPERTY(QString codeSubtitle READ codeSubtitle NOTIFY phaseChanged)
    Q_PROPERTY(bool showsResend READ showsResend NOTIFY phaseChanged)
    Q_PROPERTY(bool showsSignUpHint READ showsSignUpHint NOTIFY phaseChanged)

    // Reset cards
    Q_PROPERTY(ResetStep resetStep READ resetStep NOTIFY phaseChanged)
    Q_PROPERTY(QString resetTitle READ resetTitle NOTIFY phaseChanged)
    Q_PROPERTY(QString resetSubtitle READ resetSubtitle NOTIFY phaseChanged)
    Q_PROPERTY(QString resetCodeStatus READ resetCodeStatus NOTIFY resetStatusChanged)
    Q_PROPERTY(QString resetMFAStatus READ resetMFAStatus NOTIFY resetStatusChanged)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY newPasswordChanged)
    Q_PROPERTY(bool showsNewPasswordMeter READ showsNewPasswordMeter NOTIFY newPasswordChanged)
    Q_PROPERTY(QVariantMap newPasswordMeter READ newPasswordMeter NOTIFY newPasswordChanged)
    Q_PROPERTY(bool canSaveNewPassword READ canSaveNewPassword NOTIFY newPasswordChanged)
    Q_PROPERTY(double saveOpacity READ saveOpacity NOTIFY newPasswordChanged)

public:
    enum class Mode { SignIn, SignUp };
    enum class Card { SignIn, Code, Reset };
    Q_ENUM(Card)
    // The step of the reset cards; Empty outside them.
    enum class ResetStep { Empty, ResetCode, ResetMFA, NewPassword };
    Q_ENUM(ResetStep)

    static inline const QString invalidEmailText = QStringLiteral("Enter a valid email address.");

    // The screen's vertical spacing: the padding above and below the column, the gap between the
    // title and the card, and the gap between the card's rows. A window of this height or more
    // holds the tallest card (creating an account at 13 to 17, with the guardian's box and a
    // message line) at the full spacing; a lower one tightens the gaps, so that card still fits
    // a window of the smallest height without scrolling.
    static constexpr double kRoomyHeight = 860;
    struct Spacing
    {
        double padding = 32;
        double headerGap = 32;
        double rowGap = 16;
        bool operator==(const Spacing &) const = default;
    };
    static Spacing spacingFor(double height);
    // The same as a map (padding, headerGap, rowGap) for the view.
    Q_INVOKABLE QVariantMap spacing(double height) const;

    LoginViewModel(AccountService *auth, AgeGate *ageGate, Clock *clock, QObject *parent = nullptr);

    Card card() const;
    QString phaseName() const;

    QString mode() const;
    bool isSignUp() const { return m_mode == Mode::SignUp; }
    QString email() const { return m_email; }
    void setEmail(const QString &v);
    QString password() const { return m_password; }
    void setPassword(const QString &v);
    int birthMonth() const { return m_birthMonth.value_or(0); }
    void setBirthMonth(int month);
    int birthYear() const { return m_birthYear.value_or(0); }
    void setBirthYear(int year);
    bool agreesToTerms() const { return m_agreesToTerms; }
    void setAgreesToTerms(bool v);
    bool guardianAgrees() const { return m_guardianAgrees; }
    void setGuardianAgrees(bool v);
    bool isSignUpBlocked() const { return m_isSignUpBlocked; }
    bool showingGoogleInfo() const { return m_showingGoogleInfo; }
    void setShowingGoogleInfo(bool v);
    QString openDocument() const { return m_openDocument; }
    void setOpenDocument(const QString &raw);

    std::optional<int> signUpAge() const;
    QVariant signUpAgeValue() const;
    bool signUpDetailsReady() const;
    bool canSubmit() const;
    double submitOpacity() const { return canSubmit() ? 1.0 : 0.5; }
    bool showsGuardianBox() const;
    bool showsMeter() const { return isSignUp() && !m_password.isEmpty(); }
    QVariantMap meter() const;
    bool googleEnabled() const;
    double googleOpacity() const;
    bool isWorking() const;
    QString passwordPlaceholder() const;

    QString messageText() const;
    bool messageIsError() const;
    QString errorText() const;
    QString noticeText() const;

    QString codeStatus() const { return m_codeStatus; }
    int codeStep() const { return m_codeStep; }
    QString codeTitle() const;
    QString codeSubtitle() const;
    bool showsResend() const;
    bool showsSignUpHint() const;

    ResetStep resetStep() const;
    QString resetTitle() const;
    QString resetSubtitle() const;
    QString resetCodeStatus() const { return m_resetCodeStatus; }
    QString resetMFAStatus() const { return m_resetMFAStatus; }
    QString newPassword() const { return m_newPassword; }
    void setNewPassword(const QString &v);
    bool showsNewPasswordMeter() const { return !m_newPassword.isEmpty(); }
    QVariantMap newPasswordMeter() const;
    bool canSaveNewPassword() const;
    double saveOpacity() const;

    // --- actions of the sign-in card
    // The mode picker's choice: "Create Account" or anything else for signing in.
    Q_INVOKABLE void pickMode(const QString &value);
    bool passesAgeCheck();
    Q_INVOKABLE void submit();
    Q_INVOKABLE void askGoogle();
    Q_INVOKABLE void continueWithGoogle();
    Q_INVOKABLE void forgotPassword();
    // A followed link: a legal document opens in the reader (empty result); otherwise the
    // address the system may open, or empty when it may not.
    Q_INVOKABLE QUrl followLink(const QUrl &url);

    // --- code card
    Q_INVOKABLE void codeEntered(const QString &code);
    Q_INVOKABLE void codeEdited();
    Q_INVOKABLE void resendCode();
    Q_INVOKABLE void useDifferentAccount();

    // --- reset cards
    Q_INVOKABLE void resetCodeEntered(const QString &code);
    Q_INVOKABLE void resetMFAEntered(const QString &code);
    Q_INVOKABLE void resetCodeEdited();
    Q_INVOKABLE void resetMFAEdited();
    Q_INVOKABLE void resendResetCode();
    Q_INVOKABLE void backToSignIn();
    Q_INVOKABLE void saveNewPassword();

signals:
    void phaseChanged();
    void modeChanged();
    void formChanged();
    void signUpBlockedChanged();
    void showingGoogleInfoChanged();
    void openDocumentChanged();
    void derivedChanged();
    void messagesChanged();
    void codeStatusChanged();
    void codeStepChanged();
    void resetStatusChanged();
    void newPasswordChanged();

private:
    void setCodeStatus(const QString &s);
    void followCodeStep();
    void setResetCodeStatus(const QString &s);
    void setResetMFAStatus(const QString &s);
    void clearPending();
    void blockSignUp();

    QPointer<AccountService> m_auth;
    QPointer<AgeGate> m_ageGate;
    Clock *m_clock;

    Mode m_mode = Mode::SignIn;
    QString m_email;
    QString m_password;
    std::optional<int> m_birthMonth;
    std::optional<int> m_birthYear;
    bool m_agreesToTerms = false;
    bool m_guardianAgrees = false;
    bool m_isSignUpBlocked = false;
    bool m_showingGoogleInfo = false;
    QString m_openDocument;
    QString m_codeStatus = QStringLiteral("idle");
    int m_codeStep = 0;
    // The code step of the last phase seen (an `AuthPhase::Kind`), or -1 outside the code card.
    int m_codeKind = -1;
    QString m_resetCodeStatus = QStringLiteral("idle");
    QString m_resetMFAStatus = QStringLiteral("idle");
    QString m_newPassword;
};
