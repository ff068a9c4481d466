#pragma once

#include "AuthFlow.h"

class AuthenticatorFlows;

// A forgotten password's reset (code, authenticator, then a new password on the recovery
// session) and a signed-in password change.
class PasswordFlows : public AuthFlow
{
public:
    PasswordFlows(AuthFlowContext &context, AuthenticatorFlows &authenticator) : AuthFlow(context), m_authenticator(authenticator)
    {}

    void startPasswordReset(const QString &email, Done done);
    void verifyResetCode(const QString &code, BoolDone done);
    void verifyResetMFA(const QString &code, BoolDone done);
    void finishPasswordReset(const QString &newPassword, Done done);
    void cancelPasswordReset();
    void sendPasswordChangeCode(BoolDone done);
    void changePassword(const QString &newPassword, const QString &code, BoolDone done);

private:
    // A new password's steps: checked against breaches, saved, then the other sessions signed out.
    enum class PasswordSaved { No, OthersSignedOut, OthersKept };
    using Saved = std::shared_ptr<PasswordSaved>;

    // The reset code's session is kept aside (never stored) until the new password is saved.
    void keepRecoverySession(const QJsonObject &reply, const QString &email, std::shared_ptr<bool> verified, Finish finish);
    void readResetFactors(const QString &email, const QString &recoveryToken, Finish finish);
    void adoptResetMFA(const std::optional<Reply> &verified, const QString &email, std::shared_ptr<bool> ok, Finish finish);
    void saveResetPassword(const QString &newPassword, const QString &token, Saved saved, Finish finish);
    void signOthersOutAfterReset(const QString &token, Saved saved, Finish finish);
    void saveChangedPassword(const QString &newPassword, const QString &code, Saved saved, Finish finish);
    void signOthersOutAfterChange(Saved saved, Finish finish);
    // Shows the policy's first objection to `password`; true when there was one.
    bool breaksPolicy(const QString &password, const QString &email);
    // Runs `save` once the password is known not to be breached, then shows what was saved.
    void saveNewPassword(const QString &newPassword, std::function<void(Saved, Finish)> save,
                         std::function<void(PasswordSaved)> then);
    void noteSavedPassword(PasswordSaved saved);

    AuthenticatorFlows &m_authenticator;
    std::optional<QString> m_recoveryAccessToken;
    std::optional<QString> m_recoveryRefreshToken;
};
