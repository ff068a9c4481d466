#pragma once

#include "account/PasswordPolicy.h"

#include <QObject>
#include <QPointer>
#include <QString>

class AccountService;
class MeboAppStateManager;
class SaveNotice;

// The account card of the security column: who is signed in, signing out here or everywhere,
// the greeting name, and the password change through an e-mailed code. Every account operation
// is the account service's; the card sequences the calls and keeps a little view state.
class AccountSecurityCardModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString email READ email NOTIFY accountChanged)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY accountChanged)

    Q_PROPERTY(QString nameDraft READ nameDraft WRITE setNameDraft NOTIFY nameChanged)
    Q_PROPERTY(bool isNameFocused READ isNameFocused WRITE setNameFocused NOTIFY nameChanged)
    Q_PROPERTY(bool canSaveName READ canSaveName NOTIFY nameChanged)

    Q_PROPERTY(PasswordStep passwordStep READ passwordStep NOTIFY passwordChanged)
    Q_PROPERTY(bool showsPasswordForm READ showsPasswordForm NOTIFY passwordChanged)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString strengthText READ strengthText NOTIFY passwordChanged)
    Q_PROPERTY(bool strengthIsLabel READ strengthIsLabel NOTIFY passwordChanged)
    Q_PROPERTY(QString codeStatus READ codeStatus NOTIFY passwordChanged)

    Q_PROPERTY(bool canSignOut READ canSignOut NOTIFY buttonsChanged)
    Q_PROPERTY(bool canChangePassword READ canChangePassword NOTIFY buttonsChanged)
    Q_PROPERTY(bool canSendNewCode READ canSendNewCode NOTIFY buttonsChanged)
    Q_PROPERTY(bool canSignOutEverywhere READ canSignOutEverywhere NOTIFY buttonsChanged)

    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY messageChanged)

    Q_PROPERTY(bool confirmingSignOutEverywhere READ confirmingSignOutEverywhere NOTIFY confirmingChanged)

public:
    enum class PasswordStep { idle, sendingCode, enterCode };
    Q_ENUM(PasswordStep)

    static constexpr int kNameLimit = 40;

    // `saves` asks before a sign-out that would leave a change unwritten; without it the sign-out
    // goes at once.
    AccountSecurityCardModel(AccountService *auth, MeboAppStateManager *state, SaveNotice *saves, QObject *parent = nullptr);

    // Trimmed of white space and line breaks at both ends, then cut to its first 40 characters.
    static QString nameCandidate(const QString &draft);

    QString email() const;
    bool isWorking() const;

    QString nameDraft() const { return m_nameDraft; }
    void setNameDraft(const QString &text);
    bool isNameFocused() const { return m_isNameFocused; }
    void setNameFocused(bool focused);
    bool canSaveName() const;

    PasswordStep passwordStep() const { return m_step; }
    bool showsPasswordForm() const { return m_step == PasswordStep::enterCode; }
    QString newPassword() const { return m_newPassword; }
    void setNewPassword(const QString &text);
    PasswordAssessment assessment() const;
    // Empty while the new password is; its first problem, else the strength label.
    QString strengthText() const;
    bool strengthIsLabel() const;
    QString codeStatus() const { return m_codeStatus; }

    bool canSignOut() const { return !isWorking(); }
    bool canChangePassword() const { return !isWorking() && m_step != PasswordStep::sendingCode; }
    bool canSendNewCode() const { return !isWorking(); }
    bool canSignOutEverywhere() const { return !isWorking(); }

    // The line under the rows: empty when there is none.
    QString message() const;
    bool messageIsError() const;

    bool confirmingSignOutEverywhere() const { return m_confirming; }

    // The name row came on screen: the field shows the stored name.
    Q_INVOKABLE void nameRowAppeared();
    // Return in the field (`keepFocus`) or the Save button; Save also lets go of the field.
    Q_INVOKABLE void saveName(bool keepFocus);

    Q_INVOKABLE void signOut();
    Q_INVOKABLE void changePassword();
    Q_INVOKABLE void sendNewCode();
    // The code field reports all six digits.
    Q_INVOKABLE void codeEntered(const QString &code);
    // The code field was edited while a result showed.
    Q_INVOKABLE void codeEdited();
    Q_INVOKABLE void cancelPasswordChange();

    Q_INVOKABLE void askSignOutEverywhere();
    // The dialog's answer: sign out on every computer, or nothing.
    Q_INVOKABLE void answerSignOutEverywhere(bool confirmed);

signals:
    void accountChanged();
    void nameChanged();
    void passwordChanged();
    void buttonsChanged();
    void messageChanged();
    void confirmingChanged();
    // The view takes the keyboard focus out of the name field.
    void releaseNameFocus();

private:
    void setStep(PasswordStep step);
    void signOutThroughTheGate(const QString &scope);
    void setCodeStatus(const QString &status);

    QPointer<AccountService> m_auth;
    QPointer<MeboAppStateManager> m_state;
    QPointer<SaveNotice> m_saves;
    QString m_nameDraft;
    bool m_isNameFocused = false;
    PasswordStep m_step = PasswordStep::idle;
    QString m_newPassword;
    QString m_codeStatus = QStringLiteral("idle");
    bool m_confirming = false;
};
