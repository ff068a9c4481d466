#pragma once

#include "AuthFlow.h"

// The authenticator app: the code step of a sign-in, and adding and removing the factor.
class AuthenticatorFlows : public AuthFlow
{
public:
    using AuthFlow::AuthFlow;
    using VerifyDone = std::function<void(std::optional<AuthError>, std::optional<Reply>)>;

    void verifyMFA(const QString &code, BoolDone done);
    void beginTOTPEnrollment(std::function<void(std::optional<Enrollment>)> done);
    void confirmTOTPEnrollment(const Enrollment &enrollment, const QString &code, BoolDone done);
    void removeTOTP(Done done);
    // Asks the factor for a challenge and answers it with `code`; `done` gets the verification's
    // reply, none when no challenge was given.
    void answerChallenge(const QString &factorID, const QString &token, const QString &code, VerifyDone done);

private:
    // A code for the factor, checked as one throttled operation; `done` gets whether it matched.
    void verifyCode(const QString &factorID, const QString &code, BoolDone done);
    void challengeAndVerify(const QString &factorID, const QString &code, std::function<void(std::optional<AuthError>, bool)> done);
    void sendAnswer(const QString &base, const QString &token, const QString &challenge, const QString &code, VerifyDone done);

    // The operations' bodies, run once the keyring has been asked for the tokens.
    void challengeAndVerifyWithTokens(const QString &factorID, const QString &code,
                                      std::function<void(std::optional<AuthError>, bool)> done);
    void beginTOTPEnrollmentWithTokens(std::function<void(std::optional<Enrollment>)> done);
    void removeTOTPWithTokens(Done done);
};
