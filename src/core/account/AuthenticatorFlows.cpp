/*
 * Adds, checks and removes an authenticator factor through the backend's factor endpoints, making
 * its requests through m_context. Checking a code takes two requests: one obtains a challenge, the
 * next answers it with the challenge's ID and the code. The sign-in step and the confirmation of a
 * new factor share verifyCode, so both adopt the tokens that a correct code returns. Operations
 * that need the stored access token first wait for the vault, then read it in their WithTokens
 * half. Errors travel through finish, while the caller's plain result is kept in a shared value
 * that the closing callback reads.
 */
#include "AuthenticatorFlows.h"

#include "AuthJson.h"
#include "AuthTexts.h"
#include "SessionVault.h"
#include "foundation/Clock.h"

using namespace AuthTexts;
using AuthJson::encoded;
using AuthJson::textValue;

// --- Challenges

void AuthenticatorFlows::challengeAndVerify(const QString &factorID, const QString &code,
                                            std::function<void(std::optional<AuthError>, bool)> done)
{
    // Captures copies of the arguments, since the vault may call back after this method has
    // returned.
    m_context.vault().afterTokensRead([=, this] { challengeAndVerifyWithTokens(factorID, code, done); });
}

void AuthenticatorFlows::challengeAndVerifyWithTokens(const QString &factorID, const QString &code,
                                                      std::function<void(std::optional<AuthError>, bool)> done)
{
    const auto access = m_context.vault().accessToken();
    if (!access) {
        // A missing token is reported as "not matched" without an error, which verifyCode turns
        // into the mismatch text. The timer keeps done from running inside this call, and the
        // lifetime object cancels it once the flows' owner is gone.
        QTimer::singleShot(0, m_context.lifetime(), [done] { done(std::nullopt, false); });
        return;
    }
    answerChallenge(factorID, *access, code, [this, done](std::optional<AuthError> err, std::optional<Reply> verified) {
        if (err)
            return done(err, false);
        // verified is none when no challenge was given. That case, a status other than 200 and a
        // reply without an access token all count as a code that did not match.
        const QJsonObject o = verified ? verified->object() : QJsonObject();
        if (!verified || verified->status != 200 || !o.contains(QStringLiteral("access_token")))
            return done(std::nullopt, false);
        // A correct code is not enough: the result is true only if the new tokens were adopted
        // without an error.
        m_context.adoptTokens(o, true, [done](std::optional<AuthError> err) { done(err, !err); });
    });
}

// Takes the token as an argument instead of reading the vault, so a caller can answer a challenge
// for a session that is not the stored one.
void AuthenticatorFlows::answerChallenge(const QString &factorID, const QString &token, const QString &code, VerifyDone done)
{
    const QString base = QStringLiteral("/auth/v1/factors/") + encoded(factorID);
    m_context.requestData(base + QStringLiteral("/challenge"), QJsonObject{}, token, {},
                          [this, base, token, code, done](std::optional<AuthError> err, Reply reply) {
                              const auto challenge = err ? std::nullopt : textValue(reply.object(), QStringLiteral("id"));
                              // Two failures end here. With no answer from the backend err is set;
                              // with a refusal or a reply without an ID err is empty, and the
                              // missing Reply is the only sign.
                              if (err || reply.status != 200 || !challenge)
                                  return done(err, std::nullopt);
                              sendAnswer(base, token, *challenge, code, done);
                          });
}

void AuthenticatorFlows::sendAnswer(const QString &base, const QString &token, const QString &challenge, const QString &code,
                                    VerifyDone done)
{
    m_context.requestData(base + QStringLiteral("/verify"),
                          QJsonObject{{QStringLiteral("challenge_id"), challenge}, {QStringLiteral("code"), code}}, token, {},
                          [done](std::optional<AuthError> err, Reply verified) {
                              // Passes the reply on whatever its status, so a wrong code arrives
                              // as a Reply without an error and the caller has to judge it.
                              done(err, err ? std::nullopt : std::optional<Reply>(verified));
                          });
}

void AuthenticatorFlows::verifyCode(const QString &factorID, const QString &code, BoolDone done)
{
    // Shared by the work and the closing callback, which both outlive this call. It starts as
    // false, so every path that does not set it reports failure.
    auto result = std::make_shared<bool>(false);
    m_context.run(
        true,
        [this, factorID, code, result](Finish finish) {
            challengeAndVerify(factorID, code, [finish, result](std::optional<AuthError> err, bool ok) {
                // An error from the request or from adopting the tokens keeps its own text; only a
                // plain "no match" gets the mismatch text.
                if (err)
                    return finish(err);
                if (!ok)
                    return finish(AuthError::message(kMFAMismatch));
                *result = true;
                finish(std::nullopt);
            });
        },
        [done, result] {
            if (done)
                done(*result);
        });
}

// --- Sign-in's code step

void AuthenticatorFlows::verifyMFA(const QString &code, BoolDone done)
{
    // The factor to check comes from the phase, so outside NeedsMFA the answer is false and no
    // request is made.
    if (!m_context.phase().is(Phase::NeedsMFA))
        return later(done, false);
    verifyCode(m_context.phase().factorID(), code, done);
}

// --- Adding and removing the factor

void AuthenticatorFlows::beginTOTPEnrollment(std::function<void(std::optional<Enrollment>)> done)
{
    m_context.vault().afterTokensRead([=, this] { beginTOTPEnrollmentWithTokens(done); });
}

void AuthenticatorFlows::beginTOTPEnrollmentWithTokens(std::function<void(std::optional<Enrollment>)> done)
{
    const auto access = m_context.vault().accessToken();
    if (!access) {
        // Ends before run is entered, so the caller gets none and no error text is set from here.
        QTimer::singleShot(0, m_context.lifetime(), [done] {
            if (done)
                done(std::nullopt);
        });
        return;
    }
    auto result = std::make_shared<std::optional<Enrollment>>();
    m_context.run(
        false,
        [this, access, result](Finish finish) {
            // The time in seconds sets apart the names of factors enrolled at different moments.
            const QString name = QStringLiteral("Sarvel ") + QString::number(m_context.clock()->now().toSecsSinceEpoch());
            m_context.requestData(QStringLiteral("/auth/v1/factors"),
                                  QJsonObject{{QStringLiteral("factor_type"), QStringLiteral("totp")},
                                              {QStringLiteral("friendly_name"), name}},
                                  access, {}, [finish, result](std::optional<AuthError> err, Reply reply) {
                                      if (err)
                                          return finish(err);
                                      const QJsonObject o = reply.object();
                                      const auto id = textValue(o, QStringLiteral("id"));
                                      const QJsonValue totp = o.value(QStringLiteral("totp"));
                                      const auto qr = textValue(totp.toObject(), QStringLiteral("qr_code"));
                                      const auto secret = textValue(totp.toObject(), QStringLiteral("secret"));
                                      // A totp value that is not an object reads as an empty one,
                                      // so qr and secret are then none too. An Enrollment is
                                      // handed out only when it is complete, since the user needs
                                      // its code or secret and the confirmation needs its ID.
                                      if (reply.status != 200 || !id || !totp.isObject() || !qr || !secret)
                                          return finish(AuthError::message(
                                              QStringLiteral("Couldn't start authenticator setup. Try again.")));
                                      *result = Enrollment{*id, *qr, *secret};
                                      finish(std::nullopt);
                                  });
        },
        [done, result] {
            if (done)
                done(*result);
        });
}

void AuthenticatorFlows::confirmTOTPEnrollment(const Enrollment &enrollment, const QString &code, BoolDone done)
{
    // Answers a challenge for the new factor with its first code. Unlike starting or removing a
    // factor, this is a throttled operation, because codes can be guessed.
    verifyCode(enrollment.factorID, code, done);
}

void AuthenticatorFlows::removeTOTP(Done done)
{
    m_context.vault().afterTokensRead([=, this] { removeTOTPWithTokens(done); });
}

void AuthenticatorFlows::removeTOTPWithTokens(Done done)
{
    const auto factor = m_context.totpFactorID();
    const auto access = m_context.vault().accessToken();
    // With no known factor or no session there is nothing to delete, and done still runs.
    if (!factor || !access)
        return later(done);
    m_context.run(
        false,
        [this, factor, access](Finish finish) {
            // The method is named because a request without a body would otherwise go out as a
            // GET.
            m_context.requestData(QStringLiteral("/auth/v1/factors/") + encoded(*factor), std::nullopt, access, "DELETE",
                                  [this, finish](std::optional<AuthError> err, Reply reply) {
                                      if (err)
                                          return finish(err);
                                      if (reply.status != 200)
                                          return finish(AuthError::message(
                                              QStringLiteral("Couldn't remove the authenticator app. Try again.")));
                                      // Forgotten only after the backend confirmed the removal,
                                      // and before finish, so whatever runs next no longer sees
                                      // the factor. After a failure the ID stays and the removal
                                      // can be tried again.
                                      m_context.setTotpFactorID(std::nullopt);
                                      finish(std::nullopt);
                                  });
        },
        done);
}
