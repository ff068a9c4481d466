#include "AccountRemoval.h"

#include "AccountTeardown.h"
#include "AuthJson.h"
#include "SessionVault.h"

using AuthJson::encoded;
using AuthJson::textValue;

namespace {

const QString kSignedOutHereOnly = QStringLiteral("Signed out here only. Your other sessions couldn't be signed out.");
// A global sign-out with no stored session had nothing to send the backend.
const QString kSignedOutNoSession = QStringLiteral(
    "Signed out here. This computer had no saved session, so your other sessions weren't signed out.");
const QString kDeleteFailed = QStringLiteral("Couldn't delete your account right now. Try again.");

} // namespace

// --- Sign-out
void AccountRemoval::signOut(const QString &scope, Done done)
{
    m_context.setIsWorking(true);
    m_context.vault().afterTokensRead([=, this] { signOutWithTokens(scope, done); });
}

void AccountRemoval::signOutWithTokens(const QString &scope, Done done)
{
    const bool everywhere = scope == QLatin1String("global");
    const auto access = m_context.vault().accessToken();
    if (!access) {
        QTimer::singleShot(0, m_context.lifetime(),
                           [this, everywhere, done] { endSignOut(everywhere, SignOutEnd::NothingToSend, done); });
        return;
    }
    sendSignOut(QStringLiteral("/auth/v1/logout?scope=") + encoded(scope), *access, true, [this, everywhere, done](bool loggedOut) {
        endSignOut(everywhere, loggedOut ? SignOutEnd::Everywhere : SignOutEnd::NotEverywhere, done);
    });
}

void AccountRemoval::sendSignOut(const QString &path, const QString &access, bool mayRefresh, BoolDone loggedOut)
{
    m_context.requestData(path, QJsonObject{}, access, {},
                          [this, path, mayRefresh, loggedOut](std::optional<AuthError> err, Reply reply) {
                              if (err)
                                  return loggedOut(false);
                              if (mayRefresh && (reply.status == 401 || reply.status == 403))
                                  return refreshForSignOut(path, loggedOut);
                              loggedOut(reply.status >= 200 && reply.status < 300);
                          });
}

void AccountRemoval::refreshForSignOut(const QString &path, BoolDone loggedOut)
{
    const auto refresh = m_context.vault().refreshToken();
    if (!refresh)
        return loggedOut(false);
    // The refreshed tokens only sign this session out; they are never stored.
    m_context.requestData(QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                          QJsonObject{{QStringLiteral("refresh_token"), *refresh}}, std::nullopt, {},
                          [this, path, loggedOut](std::optional<AuthError> err, Reply r) {
                              const auto access = err ? std::nullopt : textValue(r.object(), QStringLiteral("access_token"));
                              if (r.status != 200 || !access)
                                  return loggedOut(false);
                              sendSignOut(path, *access, false, loggedOut);
                          });
}

void AccountRemoval::endSignOut(bool everywhere, SignOutEnd ended, Done done)
{
    // The student is signed out here at once; `done` waits until the keyring has let the
    // session go, so whatever follows finds it gone.
    m_context.forgetSessionLocally([done](bool) {
        if (done)
            done();
    });
    m_context.setPhase(Phase::signedOut());
    m_context.setIsWorking(false);
    if (everywhere && ended == SignOutEnd::NothingToSend)
        m_context.setNoticeMessage(kSignedOutNoSession);
    else if (everywhere && ended == SignOutEnd::NotEverywhere)
        m_context.setNoticeMessage(kSignedOutHereOnly);
}

// --- Deletion

void AccountRemoval::deleteAccount(BoolDone done)
{
    m_context.vault().afterTokensRead([=, this] { deleteAccountWithTokens(done); });
}

void AccountRemoval::deleteAccountWithTokens(BoolDone done)
{
    const auto access = m_context.vault().accessToken();
    if (!m_context.phase().is(Phase::SignedIn) || !access)
        return later(done, false);
    const QString userID = m_context.phase().user().id;
    auto deleted = std::make_shared<bool>(false);
    m_context.run(
        false,
        [this, access, deleted](Finish finish) {
            sendDeletion(*access, true, [deleted, finish](std::optional<AuthError> err) {
                *deleted = !err;
                finish(err);
            });
        },
        [this, userID, deleted, done] {
            if (*deleted)
                return tearDownDeletedAccount(userID, done);
            if (done)
                done(false);
        });
}

void AccountRemoval::sendDeletion(const QString &access, bool mayRefresh, Finish finish)
{
    m_context.requestData(QStringLiteral("/functions/v1/delete-account"), QJsonObject{}, access, {},
                          [this, mayRefresh, finish](std::optional<AuthError> err, Reply reply) {
                              if (err)
                                  return finish(err);
                              if (mayRefresh && reply.status == 401)
                                  return refreshForDeletion(finish);
                              if (reply.status == 200)
                                  return finish(std::nullopt);
                              if (reply.status == 403)
                                  return finish(AuthError::message(QStringLiteral(
                                      "Enter your authenticator code first: sign out, sign back in, then delete the account.")));
                              finish(AuthError::message(kDeleteFailed));
                          });
}

void AccountRemoval::refreshForDeletion(Finish finish)
{
    const auto refresh = m_context.vault().refreshToken();
    if (!refresh)
        return finish(AuthError::message(kDeleteFailed));
    m_context.transport().refreshSession(*refresh, [this, finish](std::optional<AuthError> err, Reply r) {
        if (err)
            return finish(err);
        const QJsonObject o = r.object();
        const auto access = textValue(o, QStringLiteral("access_token"));
        if (r.status != 200 || o.isEmpty() || !access)
            return finish(AuthError::rejected());
        sendDeletion(*access, false, finish);
    });
}

void AccountRemoval::tearDownDeletedAccount(const QString &userID, BoolDone done)
{
    // Each step hands its keyring removals to the keyring's one ordered worker, so once the
    // session's own removals are done, every earlier step's are too.
    m_context.teardown().run(userID);
    m_context.forgetSessionLocally([this, done](bool) {
        m_context.setNoticeMessage(QStringLiteral("Your account was deleted."));
        if (done)
            done(true);
    });
    m_context.setTotpFactorID(std::nullopt);
    m_context.setPhase(Phase::signedOut());
}
