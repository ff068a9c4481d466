#pragma once

#include "AuthFlow.h"

#include <QUrl>

// Signing in with a password or Google, creating an account, and the e-mailed code that ends
// each of them.
class SignInFlows : public AuthFlow
{
public:
    using AuthFlow::AuthFlow;

    void signIn(const QString &email, const QString &password, Done done);
    void signUp(const QString &email, const QString &password, Done done);
    void resendEmailCode(Done done);
    void verifyEmailCode(const QString &code, BoolDone done);
    void cancelEmailCode();
    void signInWithGoogle();

    // The browser address of the Google step for a verifier, and its parts.
    static QUrl googleAuthorizeURL(const QString &verifier);
    static QString codeChallenge(const QString &verifier);
    static QString randomURLSafe(int bytes);

private:
    void sendSignUp(const QString &address, const QString &password, Finish finish);
    // The session that proved the password is let go, then a code is mailed.
    void requireEmailCode(const QJsonObject &provingSession, const QString &email, bool isNewAccount, Finish done);
    void mailCode(const QString &email, bool isNewAccount, Finish done);
    void sendEmailCode(const QString &email, Finish done);
    void resendSignUpCode(const QString &email, const QString &signUpID, Finish finish);
    // The e-mailed code's session becomes the account's; `signedIn` is set once it has.
    void adoptCodeSession(const QJsonObject &reply, std::shared_ptr<bool> signedIn, Finish finish);
    void completeGoogle(const std::optional<QUrl> &callback, bool cancelled, const QString &verifier);
};
