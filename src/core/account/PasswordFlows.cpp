/*
 * Drives two ways to a new password: a reset that starts signed out and a change made while signed
 * in. The reset moves through phases (e-mailed code, authenticator code if the account has one,
 * new password), and each step first checks that its phase is current. The tokens from the
 * e-mailed code sit in two members that later steps use and replace, until the last step moves
 * them to the vault or a cancel clears them. Both ways meet in `saveNewPassword`, where a shared
 * PasswordSaved value records how far the save got and picks the closing notice.
 */
#include "PasswordFlows.h"

#include "AuthJson.h"
#include "AuthTexts.h"
#include "AuthenticatorFlows.h"
#include "EmailAddress.h"
#include "PasswordPolicy.h"
#include "SessionVault.h"
#include "foundation/TrimBlanks.h"

using namespace AuthTexts;
using AuthJson::firstVerifiedTOTP;
using AuthJson::textValue;

namespace {

// Two texts because signing the other sessions out is a separate request after the save, and can
// fail when the password has already changed.
const QString kPasswordChanged = QStringLiteral("Password changed. Your other computers were signed out.");
const QString kPasswordChangedOthersKept = QStringLiteral("Password changed, but your other sessions couldn't be signed out.");

// Turns a refused save into the text to show. The backend's error code is looked at before the
// status, since it is more exact: a change refused with 422 and "same_password" asks for a
// different password instead of blaming the code. Each path returns a text, which is why callers
// dereference the result without a check.
std::optional<QString> newPasswordError(int status, const QJsonObject &reply, bool isReset)
{
    const auto code = textValue(reply, QStringLiteral("error_code"));
    if (code == QStringLiteral("same_password"))
        return isReset ? QStringLiteral("Choose a password that's different from your old one.")
                       : QStringLiteral("Choose a password that's different from your current one.");
    if (code == QStringLiteral("weak_password"))
        return QStringLiteral("Choose a stronger password.");
    if (status == 429)
        return kTooManyWait;
    // Only a change sends a code along with the password, so only there can these statuses be put
    // down to the code. A reset falls through to the general text.
    if (!isReset && (status == 400 || status == 401 || status == 403 || status == 422))
        return QStringLiteral("That code didn't match or has expired. Send a new one.");
    return isReset ? QStringLiteral("Couldn't save your new password. Start again from Forgot password.")
                   : QStringLiteral("Couldn't change your password right now. Try again.");
}

bool succeeded(std::optional<AuthError> err, int status)
{
    // Needs both no transport error and a 2xx status, so a 204 without a body counts as success.
    return !err && status >= 200 && status < 300;
}

} // namespace

// --- Reset: the e-mailed code

void PasswordFlows::startPasswordReset(const QString &email, Done done)
{
    const QString address = EmailAddress::normalized(email);
    if (!EmailAddress::isValid(trimSpacesAndTabs(address))) {
        m_context.setErrorMessage(QStringLiteral("Enter your email above, then choose Forgot password."));
        return later(done);
    }
    m_context.run(
        true,
        [this, address](Finish finish) {
            // `create_user` is false so that asking for a reset with an unknown address does not
            // open an account for it.
            m_context.requestData(QStringLiteral("/auth/v1/otp"),
                                  QJsonObject{{QStringLiteral("email"), address}, {QStringLiteral("create_user"), false}},
                                  std::nullopt, {}, [this, address, finish](std::optional<AuthError> err, Reply reply) {
                                      if (err)
                                          return finish(err);
                                      // 429 is the only status told apart. Other replies lead to
                                      // the code step as well, and the notice says "If there's an
                                      // account", so the screen does not reveal whether the
                                      // address is registered.
                                      if (reply.status == 429)
                                          return finish(AuthError::message(kCodeJustSent));
                                      m_context.setPhase(Phase::resetCode(address));
                                      finish(std::nullopt);
                                  });
        },
        [this, address, done] {
            if (m_context.phase().is(Phase::ResetCode))
                m_context.setNoticeMessage(QStringLiteral("If there's a Sarvel account for ") + address +
                                           QStringLiteral(", we've emailed it a 6-digit code."));
            if (done)
                done();
        });
}

void PasswordFlows::verifyResetCode(const QString &code, BoolDone done)
{
    if (!m_context.phase().is(Phase::ResetCode))
        return later(done, false);
    // Taken from the phase, not from the caller, so the code is checked against the address it was
    // requested for.
    const QString email = m_context.phase().email();
    // Shared because the two steps below run after this method has returned: the first sets it,
    // the last reports it. It stays false on each failing path, so those need not touch it.
    auto result = std::make_shared<bool>(false);
    m_context.run(
        true,
        [this, email, code, result](Finish finish) {
            m_context.requestData(QStringLiteral("/auth/v1/verify"),
                                  QJsonObject{{QStringLiteral("type"), QStringLiteral("email")},
                                              {QStringLiteral("email"), email},
                                              {QStringLiteral("token"), code}},
                                  std::nullopt, {}, [this, email, result, finish](std::optional<AuthError> err, Reply reply) {
                                      if (err)
                                          return finish(err);
                                      if (reply.status != 200)
                                          return finish(AuthError::message(kCodeMismatch));
                                      keepRecoverySession(reply.object(), email, result, finish);
                                  });
        },
        [done, result] {
            if (done)
                done(*result);
        });
}

void PasswordFlows::keepRecoverySession(const QJsonObject &reply, const QString &email, std::shared_ptr<bool> verified,
                                        Finish finish)
{
    // A 200 reply without an access token is treated as a wrong code, and the recovery members are
    // left as they were.
    const auto access = textValue(reply, QStringLiteral("access_token"));
    if (!access)
        return finish(AuthError::message(kCodeMismatch));
    // Both tokens are set from the same reply, even when the refresh token is missing, so one left
    // from an earlier code is never paired with this access token.
    m_recoveryAccessToken = access;
    m_recoveryRefreshToken = textValue(reply, QStringLiteral("refresh_token"));
    // A matching code is not yet success: `verified` turns true only after the account's factors
    // were read and the next phase was set.
    readResetFactors(email, *access, [verified, finish](std::optional<AuthError> err) {
        *verified = !err;
        finish(err);
    });
}

void PasswordFlows::readResetFactors(const QString &email, const QString &recoveryToken, Finish finish)
{
    // Sends the recovery token explicitly, because this session is not in the vault.
    m_context.requestData(QStringLiteral("/auth/v1/user"), std::nullopt, recoveryToken, "GET",
                          [this, email, finish](std::optional<AuthError> err, Reply reply) {
                              if (err)
                                  return finish(err);
                              // A failed read ends here, before a phase is chosen. Going on would
                              // treat an account with an authenticator as one without, and skip
                              // that step.
                              if (reply.status != 200)
                                  return finish(AuthError::message(QStringLiteral("Couldn't check your account. Try again.")));
                              // The factor's id travels in the phase, where `verifyResetMFA` picks
                              // it up to answer the challenge.
                              if (const auto factor = firstVerifiedTOTP(reply.object()))
                                  m_context.setPhase(Phase::resetMFA(email, *factor));
                              else
                                  m_context.setPhase(Phase::resetNewPassword(email));
                              finish(std::nullopt);
                          });
}

// --- Reset: the authenticator code

void PasswordFlows::verifyResetMFA(const QString &code, BoolDone done)
{
    if (!m_context.phase().is(Phase::ResetMFA) || !m_recoveryAccessToken)
        return later(done, false);
    const QString email = m_context.phase().email();
    const QString factor = m_context.phase().factorID();
    // Copied by value into the steps, so the request keeps the token it started with even if the
    // member is cleared or replaced meanwhile.
    const QString token = *m_recoveryAccessToken;
    auto result = std::make_shared<bool>(false);
    m_context.run(
        true,
        [this, email, factor, token, code, result](Finish finish) {
            m_authenticator.answerChallenge(factor, token, code,
                                            [this, email, finish, result](std::optional<AuthError> err,
                                                                          std::optional<Reply> verified) {
                                                if (err)
                                                    return finish(err);
                                                adoptResetMFA(verified, email, result, finish);
                                            });
        },
        [done, result] {
            if (done)
                done(*result);
        });
}

void PasswordFlows::adoptResetMFA(const std::optional<Reply> &verified, const QString &email, std::shared_ptr<bool> ok,
                                  Finish finish)
{
    // No error but no reply either: the code was never judged, so the text asks for another try
    // and does not call the code wrong.
    if (!verified)
        return finish(AuthError::message(QStringLiteral("Couldn't check your authenticator code. Try again.")));
    const QJsonObject o = verified->object();
    const auto access = textValue(o, QStringLiteral("access_token"));
    if (verified->status != 200 || !access)
        return finish(AuthError::message(kMFAMismatch));
    // The token from the authenticator check replaces the one from the e-mailed code, and
    // `finishPasswordReset` sends this newer one when it saves the password.
    m_recoveryAccessToken = access;
    // Replaced only when the reply carries one; otherwise the refresh token from the e-mailed code
    // stays.
    if (const auto refresh = textValue(o, QStringLiteral("refresh_token")))
        m_recoveryRefreshToken = refresh;
    m_context.setPhase(Phase::resetNewPassword(email));
    *ok = true;
    finish(std::nullopt);
}

// --- Reset: the new password

void PasswordFlows::finishPasswordReset(const QString &newPassword, Done done)
{
    // The phase alone is not enough: without the recovery token there is no session to save the
    // password on.
    if (!m_context.phase().is(Phase::ResetNewPassword) || !m_recoveryAccessToken)
        return later(done);
    // `breaksPolicy` has already put its message up, so all that is left is to call `done`; no
    // request is made.
    if (breaksPolicy(newPassword, m_context.phase().email()))
        return later(done);
    const QString token = *m_recoveryAccessToken;
    // The save's outcome is not passed to `done`, which takes no argument; it shows in the phase
    // and in the messages.
    saveNewPassword(
        newPassword,
        [this, newPassword, token](Saved saved, Finish finish) { saveResetPassword(newPassword, token, saved, finish); },
        [done](PasswordSaved) {
            if (done)
                done();
        });
}

void PasswordFlows::saveResetPassword(const QString &newPassword, const QString &token, Saved saved, Finish finish)
{
    m_context.requestData(QStringLiteral("/auth/v1/user"), QJsonObject{{QStringLiteral("password"), newPassword}}, token, "PUT",
                          [this, token, saved, finish](std::optional<AuthError> err, Reply reply) {
                              if (err)
                                  return finish(err);
                              // The final `true` selects the reset wording, such as "different
                              // from your old one".
                              if (reply.status != 200)
                                  return finish(AuthError::message(*newPasswordError(reply.status, reply.object(), true)));
                              *saved = PasswordSaved::OthersKept;
                              // From here the password is changed, so `saved` already says
                              // OthersKept. The sign-out can only raise it to OthersSignedOut,
                              // never take it back to No.
                              signOthersOutAfterReset(token, saved, finish);
                          });
}

void PasswordFlows::signOthersOutAfterReset(const QString &token, Saved saved, Finish finish)
{
    // `scope=others` spares the session that owns `token`, which is needed because that session is
    // about to become the signed-in one.
    m_context.requestData(QStringLiteral("/auth/v1/logout?scope=others"), QJsonObject{}, token, {},
                          [this, saved, finish](std::optional<AuthError> err, Reply reply) {
                              // A failure here is not passed to `finish`: the password is saved,
                              // so the user is still signed in and only the notice differs. A 500,
                              // for example, leaves OthersKept.
                              if (succeeded(err, reply.status))
                                  *saved = PasswordSaved::OthersSignedOut;
                              // The recovery session becomes the session.
                              if (m_recoveryAccessToken)
                                  m_context.vault().storeAccessToken(*m_recoveryAccessToken);
                              m_context.vault().storeRefreshToken(m_recoveryRefreshToken);
                              // Cleared once the vault has them. A token left here would make a
                              // later `cancelPasswordReset` log out the session now in use.
                              m_recoveryAccessToken.reset();
                              m_recoveryRefreshToken.reset();
                              m_context.settlePhase(false, finish);
                          });
}

void PasswordFlows::cancelPasswordReset()
{
    // Copied before the member is cleared below, since the logout runs later. `scope=local` ends
    // just the recovery session, and its outcome is ignored because the reset is abandoned either
    // way.
    if (const auto token = m_recoveryAccessToken) {
        // The zero timer runs from the event loop, after the phase has gone back to signed out.
        // With the context's lifetime object as receiver, the call is dropped if that object is
        // destroyed first.
        QTimer::singleShot(0, m_context.lifetime(), [this, token] {
            m_context.requestData(QStringLiteral("/auth/v1/logout?scope=local"), QJsonObject{}, token, {},
                                  [](std::optional<AuthError>, Reply) {});
        });
    }
    m_recoveryAccessToken.reset();
    m_recoveryRefreshToken.reset();
    m_context.setErrorMessage(std::nullopt);
    m_context.setNoticeMessage(std::nullopt);
    m_context.setPhase(Phase::signedOut());
}

// --- A new password, reset or changed

bool PasswordFlows::breaksPolicy(const QString &password, const QString &email)
{
    // The assessment can list several problems, but one is shown at a time, in the order `assess`
    // adds them: length comes before content.
    const auto assessment = PasswordPolicy::assess(password, email);
    if (assessment.problems.isEmpty())
        return false;
    m_context.setErrorMessage(assessment.problems.first());
    return true;
}

void PasswordFlows::saveNewPassword(const QString &newPassword, std::function<void(Saved, Finish)> save,
                                    std::function<void(PasswordSaved)> then)
{
    // Starts at No and changes only when a save has succeeded, so a breached password, a refused
    // save and a lost connection all end as No.
    auto saved = std::make_shared<PasswordSaved>(PasswordSaved::No);
    m_context.run(
        true,
        [this, newPassword, save, saved](Finish finish) {
            // `unlessBreached` gets `finish` too, so it can end the run by itself; `save` then
            // never starts.
            m_context.unlessBreached(newPassword, finish, [save, saved, finish] { save(saved, finish); });
        },
        [this, saved, then] {
            // The notice is set before `then`, so a caller's `done` already finds it in place.
            // `then` runs for No as well, which lets the caller report failure.
            noteSavedPassword(*saved);
            then(*saved);
        });
}

void PasswordFlows::noteSavedPassword(PasswordSaved saved)
{
    // No has no branch on purpose: nothing was saved, and a notice would contradict the error on
    // show.
    if (saved == PasswordSaved::OthersSignedOut)
        m_context.setNoticeMessage(kPasswordChanged);
    else if (saved == PasswordSaved::OthersKept)
        m_context.setNoticeMessage(kPasswordChangedOthersKept);
}

// --- Change while signed in

void PasswordFlows::sendPasswordChangeCode(BoolDone done)
{
    auto result = std::make_shared<bool>(false);
    m_context.run(
        true,
        [this, result](Finish finish) {
            // Asks the backend to e-mail a code to the signed-in user; `saveChangedPassword` sends
            // that code back as the `nonce`.
            m_context.authorizedRequest(QStringLiteral("/auth/v1/reauthenticate"), std::nullopt, "GET",
                                        [finish, result](std::optional<AuthError> err, int status, QJsonObject) {
                                            if (err)
                                                return finish(err);
                                            if (status == 429)
                                                return finish(AuthError::message(kTooManyWait));
                                            if (status != 200)
                                                return finish(AuthError::message(
                                                    QStringLiteral("Couldn't send a code right now. Try again.")));
                                            *result = true;
                                            finish(std::nullopt);
                                        });
        },
        [this, done, result] {
            // The phase is checked again because the user may have been signed out while the
            // request ran, and the address is read from the signed-in phase.
            if (*result && m_context.phase().is(Phase::SignedIn))
                m_context.setNoticeMessage(QStringLiteral("We sent a 6-digit code to ") + m_context.phase().user().email +
                                           QStringLiteral("."));
            if (done)
                done(*result);
        });
}

void PasswordFlows::changePassword(const QString &newPassword, const QString &code, BoolDone done)
{
    if (!m_context.phase().is(Phase::SignedIn))
        return later(done, false);
    // Judged against the signed-in user's own address, so the rule about the e-mail name applies
    // here as in a reset.
    if (breaksPolicy(newPassword, m_context.phase().user().email))
        return later(done, false);
    saveNewPassword(
        newPassword,
        [this, newPassword, code](Saved saved, Finish finish) { saveChangedPassword(newPassword, code, saved, finish); },
        [done](PasswordSaved saved) {
            // OthersKept counts as success too: the password did change, and only the notice
            // mentions the sessions that remain.
            if (done)
                done(saved != PasswordSaved::No);
        });
}

void PasswordFlows::saveChangedPassword(const QString &newPassword, const QString &code, Saved saved, Finish finish)
{
    // Password and code go in one request, so a refused code leaves the old password in force.
    m_context.authorizedRequest(QStringLiteral("/auth/v1/user"),
                                QJsonObject{{QStringLiteral("password"), newPassword}, {QStringLiteral("nonce"), code}}, "PUT",
                                [this, saved, finish](std::optional<AuthError> err, int status, QJsonObject reply) {
                                    if (err)
                                        return finish(err);
                                    if (status != 200)
                                        return finish(AuthError::message(*newPasswordError(status, reply, false)));
                                    *saved = PasswordSaved::OthersKept;
                                    // Reached only after a 200, with `saved` already at
                                    // OthersKept, as in a reset.
                                    signOthersOutAfterChange(saved, finish);
                                });
}

void PasswordFlows::signOthersOutAfterChange(Saved saved, Finish finish)
{
    // This session stays as it is, so unlike after a reset no tokens move to the vault.
    m_context.authorizedRequest(QStringLiteral("/auth/v1/logout?scope=others"), QJsonObject{}, {},
                                [saved, finish](std::optional<AuthError> err, int status, QJsonObject) {
                                    if (succeeded(err, status))
                                        *saved = PasswordSaved::OthersSignedOut;
                                    // Finishes without an error even when the sign-out failed,
                                    // since reporting one would suggest that the password was not
                                    // changed.
                                    finish(std::nullopt);
                                });
}
