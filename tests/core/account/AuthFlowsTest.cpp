/*
 * Drives the account flows with scripted replies and checks the phase, the message and what was
 * sent or stored. The AuthFlowsTest cases run a whole AuthManager over HTTP and the fake keyring.
 * The AuthFlowWrapper cases put the flow classes on RecordingFlowContext, which answers requests
 * itself and notes how each operation asked to be run. Scripted replies stay on the server until
 * replaced, so a test changes them between steps, and tables that end in a new phase start each
 * row with a fresh manager or fresh flows.
 */
#include "AuthFixture.h"
#include "TestLane.h"

#include "FakeNotifier.h"
#include "FakeWebAuthSession.h"

#include "account/AccountRemoval.h"
#include "account/AccountScope.h"
#include "account/AccountTeardown.h"
#include "account/AuthenticatorFlows.h"
#include "account/EmailAddress.h"
#include "account/PasswordFlows.h"
#include "account/PasswordPolicy.h"
#include "account/SessionVault.h"
#include "account/SignInFlows.h"
#include "ai/AITaskFormatter.h"
#include "assistant/ElevenLabsVoice.h"
#include "habits/HabitStore.h"
#include "session/MeboAppStateManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <ctime>

namespace {
const QString kPassword = QStringLiteral("Orbit-Lamp-Kettle-42");
const QString kCode = QStringLiteral("482913");

// The breach check asks with the first five hex digits of the SHA-1 and gets back the rest of each
// match. Of the 40 digits this gives the last 35, in upper case, ready to be put in a reply line.
QString remainderOf(const QString &password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper()).mid(5);
}
} // namespace

class AuthFlowsTest : public AuthTest
{
protected:
    void SetUp() override
    {
        AuthTest::SetUp();
        secretsUsed << kPassword << kCode;
        // The base SetUp removes this variable, so it is set after that call. Breach checks then
        // reach the same server as the backend calls and show up in its request list.
        qputenv("SARVEL_PWNED_URL", server.baseUrl().toString(QUrl::StripTrailingSlash).toUtf8());
        // Answers what no server.on() reply covers. It reads breachedLines when a request arrives,
        // so a test can change the list after the manager was made. A test that sets a fallback of
        // its own replaces this one and has to answer /range/ itself if it needs it.
        server.setFallback([this](const HttpTestServer::Request &r) -> HttpTestServer::Reply {
            if (r.path.startsWith("/range/"))
                return {200, breachedLines, {{"Content-Type", "text/plain"}}};
            return {404, "{}"};
        });
        make();
    }

    // The three calls of a password sign-in, in the order they are made: the token request proves
    // the password, the logout drops the session that came with it, and the last mails the code.
    void signInReplies()
    {
        server.on("POST", "/auth/v1/token", {200, json({{"access_token", "proving-token"}, {"refresh_token", "proving-refresh"}})});
        server.on("POST", "/auth/v1/logout", {204, ""});
        server.on("POST", "/auth/v1/otp", {200, "{}"});
    }

    // Body of each breach reply: lines of a digest's remainder, a colon and a count.
    // BreachedPasswordRefusesTheSignUp puts the test password's own remainder here.
    QByteArray breachedLines = "00000000000000000000000000000000000:0\r\n";
};

TEST_F(AuthFlowsTest, SignUpOutcomes)
{
    struct Case
    {
        int status;
        // Whether the reply carries an access token, as from a backend that signs a new account in
        // at once.
        bool session;
        std::optional<QString> error;
        AuthPhase phase;
    };
    // 400 and 422 end in the same step as a plain 200 and show no error, so the screen doesn't
    // tell that the address was refused. A reply with a session is treated as a sign-in: the
    // session is dropped, a code is mailed and the phase is not marked as a new account. 429 and
    // 500 show a message and leave the phase where it was.
    const Case cases[] = {
        {200, false, std::nullopt, AuthPhase::needsEmailCode("ada@example.org", true)},
        {200, true, std::nullopt, AuthPhase::needsEmailCode("ada@example.org", false)},
        {400, false, std::nullopt, AuthPhase::needsEmailCode("ada@example.org", true)},
        {422, false, std::nullopt, AuthPhase::needsEmailCode("ada@example.org", true)},
        {429, false, QString("Too many attempts. Wait a minute and try again."), AuthPhase()},
        {500, false, QString("Couldn't create the account right now. Try again."), AuthPhase()},
    };
    for (const Case &c : cases) {
        auth.reset();
        make();
        server.clearRequests();
        const QJsonObject body = c.session ? QJsonObject{{"access_token", "proving-token"}} : QJsonObject{{"id", "x"}};
        server.on("POST", "/auth/v1/signup", {c.status, json(body)});
        server.on("POST", "/auth/v1/logout", {204, ""});
        server.on("POST", "/auth/v1/otp", {200, "{}"});
        await([&](auto done) { auth->signUp("  Ada@Example.ORG\t", kPassword, AuthManager::Done(done)); });
        EXPECT_EQ(auth->errorMessage(), c.error) << c.status;
        EXPECT_EQ(auth->phase(), c.phase) << c.status << " " << auth->phase().name().toStdString();
        const auto signup = requestsTo("/auth/v1/signup");
        ASSERT_EQ(signup.size(), 1);
        // The address was typed with spaces, a tab and capitals; the request carries it trimmed
        // and in lower case.
        EXPECT_EQ(bodyOf(signup.first())["email"], "ada@example.org");
        EXPECT_EQ(bodyOf(signup.first())["password"], kPassword);
        // Only the five hex digits of the digest leave for the breach check.
        const auto range = requestsTo(
            "/range/" + QCryptographicHash::hash(kPassword.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper().left(5));
        ASSERT_EQ(range.size(), 1);
        // Asks the breach service to pad its reply with extra lines of count 0, so the reply's
        // size gives no hint of the range asked for.
        EXPECT_EQ(range.first().headers.value("add-padding"), "true");
        EXPECT_EQ(requestsTo("/auth/v1/logout").size(), c.session ? 1 : 0);
        // The proving session is never stored.
        EXPECT_FALSE(stored("accessToken"));
    }
}

// A sign-up's reply may name the sign-up ("signup_id"); its code is then verified, and asked for
// again, with that id, so it confirms that sign-up and not another made for the address. A
// reply without one (the hosted backend's) sends none.
TEST_F(AuthFlowsTest, TheSignUpsIdGoesWithItsCode)
{
    struct Case
    {
        const char *name;
        int status;
        QJsonObject reply;
        // The id expected in the later requests; nullopt means the field must not be there at all.
        std::optional<QString> sent;
    };
    // An id counts only if it is text, of a sane length and in an accepted reply. In the other
    // rows it is dropped and the flow still reaches the code step: the number 7, the 129
    // characters and the id that came with a 422 are all treated as if no id had been sent.
    const Case cases[] = {
        {"an id", 200, {{"id", "user-1"}, {"signup_id", "su-1"}}, QString("su-1")},
        {"none, as the hosted backend replies", 200, {{"id", "user-1"}}, std::nullopt},
        {"not a text", 200, {{"id", "user-1"}, {"signup_id", 7}}, std::nullopt},
        {"past a sane size", 200, {{"id", "user-1"}, {"signup_id", QString(129, QLatin1Char('a'))}}, std::nullopt},
        {"on a refusal", 422, {{"signup_id", "su-2"}}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auth.reset();
        make();
        server.clearRequests();
        server.on("POST", "/auth/v1/signup", {c.status, json(c.reply)});
        server.on("POST", "/auth/v1/resend", {200, "{}"});
        // A refused code is enough here, because the checks are on the request bodies; an accepted
        // one would need tokens and a user reply as well.
        server.on("POST", "/auth/v1/verify", {403, json({{"error_code", "otp_expired"}})});
        await([&](auto done) { auth->signUp("ada@example.org", kPassword, AuthManager::Done(done)); });
        ASSERT_TRUE(auth->phase().is(AuthPhase::NeedsEmailCode));
        EXPECT_TRUE(auth->phase().isNewAccount());
        EXPECT_EQ(auth->phase().signUpID(), c.sent.value_or(QString()));
        await([&](auto done) { auth->resendEmailCode(AuthManager::Done(done)); });
        EXPECT_FALSE(awaitBool([&](auto done) { auth->verifyEmailCode(kCode, done); }));
        const auto resend = requestsTo("/auth/v1/resend");
        const auto verify = requestsTo("/auth/v1/verify");
        ASSERT_EQ(resend.size(), 1);
        ASSERT_EQ(verify.size(), 1);
        for (const QJsonObject &body : {bodyOf(resend.first()), bodyOf(verify.first())}) {
            // A missing field also reads as an empty text, so the contains() check is what proves
            // that no id was sent.
            EXPECT_EQ(body.contains("signup_id"), c.sent.has_value());
            EXPECT_EQ(body["signup_id"].toString(), c.sent.value_or(QString()));
            EXPECT_EQ(body["email"], "ada@example.org");
            EXPECT_EQ(body["type"], "signup");
        }
        EXPECT_EQ(bodyOf(verify.first())["token"], kCode);
    }
}

TEST_F(AuthFlowsTest, SignUpRefusalsBeforeAnyRequest)
{
    struct Case
    {
        QString email;
        QString password;
        QString error;
    };
    // The second address is 245 letters plus the 12 characters of "@example.org", 257 in all,
    // which is too long. The third is well formed but looks like a slip for a known provider, and
    // that stops the sign-up too. The last password has 5 characters where 8 are needed.
    const Case cases[] = {
        {"not-an-address", kPassword, "Enter a valid email address."},
        {QString("a").repeated(245) + "@example.org", kPassword, "Enter a valid email address."},
        {"ada@gmial.com", kPassword, "Did you mean ada@gmail.com? Check the email and try again."},
        {"ada@example.org", "short", "Use at least 8 characters."},
    };
    for (const Case &c : cases) {
        await([&](auto done) { auth->signUp(c.email, c.password, AuthManager::Done(done)); });
        EXPECT_EQ(auth->errorMessage(), std::optional<QString>(c.error)) << c.email.toStdString();
    }
    // The breach check goes to this server as well, so an empty list shows that not even that was
    // asked. Mistakes caught this early don't count as failed attempts either.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(prefs()->intValue("auth.throttle.failures"), 0);
}

TEST_F(AuthFlowsTest, BreachedPasswordRefusesTheSignUp)
{
    // The password's own remainder with a count above zero marks it as breached. The manager from
    // SetUp sees the change, since the fallback reads the list at request time.
    breachedLines = (remainderOf(kPassword) + ":12\r\n").toLatin1();
    server.on("POST", "/auth/v1/signup", {200, "{}"});
    await([&](auto done) { auth->signUp("ada@example.org", kPassword, AuthManager::Done(done)); });
    EXPECT_EQ(auth->errorMessage(), std::optional<QString>("This password has appeared in a data breach. Choose a different one."));
    EXPECT_TRUE(requestsTo("/auth/v1/signup").isEmpty());
    // Unlike a malformed address, a breached password counts as one failed attempt, though the
    // sign-up itself was never sent.
    EXPECT_EQ(prefs()->intValue("auth.throttle.failures"), 1);

    // No answer from the breach service lets the sign-up go on.
    qputenv("SARVEL_PWNED_URL", "http://127.0.0.1:1");
    await([&](auto done) { auth->signUp("ada@example.org", kPassword, AuthManager::Done(done)); });
    // The refused attempt sent no sign-up, so this one request belongs to the second attempt.
    EXPECT_EQ(requestsTo("/auth/v1/signup").size(), 1);
}

TEST_F(AuthFlowsTest, SignInDropsTheProvingSessionAndMailsACode)
{
    signInReplies();
    server.on("POST", "/auth/v1/logout", {500, "{}"}); // a failed drop does not stop the code
    await([&](auto done) { auth->signIn(" ADA@example.org ", kPassword, AuthManager::Done(done)); });
    EXPECT_FALSE(auth->errorMessage());
    EXPECT_EQ(auth->phase(), AuthPhase::needsEmailCode("ada@example.org", false));
    const auto logout = requestsTo("/auth/v1/logout");
    ASSERT_EQ(logout.size(), 1);
    // The local scope ends just the session that the password opened, and the request is
    // authorized by that session's own token. The student's other sessions stay.
    EXPECT_EQ(logout.first().query, "scope=local");
    EXPECT_EQ(logout.first().headers.value("authorization"), "Bearer proving-token");
    const auto otp = requestsTo("/auth/v1/otp");
    ASSERT_EQ(otp.size(), 1);
    // Without this the code request could create an account for an address that has none.
    EXPECT_EQ(bodyOf(otp.first())["create_user"], false);
    EXPECT_TRUE(keyringItems().isEmpty());
}

TEST_F(AuthFlowsTest, EmailCodeStep)
{
    signInReplies();
    await([&](auto done) { auth->signIn("ada@example.org", kPassword, AuthManager::Done(done)); });

    server.on("POST", "/auth/v1/verify", {403, json({{"error_code", "otp_expired"}})});
    EXPECT_FALSE(awaitBool([&](auto done) { auth->verifyEmailCode("000000", done); }));
    EXPECT_EQ(auth->errorMessage(),
              std::optional<QString>("That code didn't match or has expired. Check your email or send a new one."));
    EXPECT_EQ(prefs()->intValue("auth.throttle.failures"), 1);

    // A refused resend has a message of its own and leaves the code step open, so the code entered
    // below is still accepted.
    server.on("POST", "/auth/v1/otp", {429, "{}"});
    await([&](auto done) { auth->resendEmailCode(AuthManager::Done(done)); });
    EXPECT_EQ(auth->errorMessage(), std::optional<QString>("A code was just sent. Wait a minute before asking for another."));

    const QString kept = jwt("aal1", "kept");
    // storeSession() lists its tokens as secrets by itself; a token that arrives in a server reply
    // has to be added by hand for TearDown to look for it.
    secretsUsed << kept;
    server.on("POST", "/auth/v1/verify", {200, json({{"access_token", kept}, {"refresh_token", "kept-refresh"}})});
    server.on("GET", "/auth/v1/user", userReply());
    EXPECT_TRUE(awaitBool([&](auto done) { auth->verifyEmailCode(kCode, done); }));
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedIn));
    EXPECT_TRUE(auth->justSignedIn());
    // last() because the refused attempt is in the list too. The phase came from a sign-in, so the
    // code is of type "email"; after a sign-up it would be "signup", as in
    // TheSignUpsIdGoesWithItsCode.
    EXPECT_EQ(bodyOf(requestsTo("/auth/v1/verify").last())["type"], "email");
    EXPECT_EQ(bodyOf(requestsTo("/auth/v1/verify").last())["token"], kCode);
    EXPECT_EQ(stored("accessToken"), std::optional<QString>(kept));
    // The text ends in a line break because the third field, the factor id, is empty for an
    // account without an authenticator.
    EXPECT_EQ(stored("lastUser"), std::optional<QString>("user-1\nada@example.org\n"));
    // The accepted code clears the failure counted for the wrong one above.
    EXPECT_EQ(prefs()->intValue("auth.throttle.failures"), 0);
}

TEST_F(AuthFlowsTest, AuthenticatorWithAnExpiredToken)
{
    // A factor id in the third field makes the launch settle on the authenticator step and not on
    // SignedIn.
    storeSession(jwt("aal1"), QStringLiteral("refresh-1"), QStringLiteral("user-1\nada@example.org\nfactor/1"));
    auth.reset();
    make();
    startAndReadKeyring();
    ASSERT_EQ(auth->phase(), AuthPhase::needsMFA("factor/1"));
    // The slash in the id has to travel as %2F. Sent as it is, it would split the id into two path
    // segments and the request would miss this reply.
    server.on("POST", "/auth/v1/factors/factor%2F1/challenge", {401, "{}"});
    EXPECT_FALSE(awaitBool([&](auto done) { auth->verifyMFA(kCode, done); }));
    EXPECT_EQ(auth->errorMessage(), std::optional<QString>("That code didn't match. Check your authenticator app and try again."));
    EXPECT_EQ(prefs()->intValue("auth.throttle.failures"), 1);
    // Elsewhere a 401 leads to a refresh and a second try, as in
    // SignOutRefreshesOnceWithoutKeepingTheTokens. At this step it is taken as a wrong code:
    // counted once, with no refresh and no second challenge.
    EXPECT_TRUE(requestsTo("/auth/v1/token").isEmpty());
    EXPECT_EQ(requestsTo("/auth/v1/factors/factor%2F1/challenge").size(), 1);
}

TEST_F(AuthFlowsTest, ResetWithAndWithoutAnAuthenticator)
{
    for (bool withFactor : {false, true}) {
        auth.reset();
        settleKeyring();
        secrets.items.clear();
        make();
        server.clearRequests();
        const QString recovery = jwt("aal1", "recovery");
        const QString raised = jwt("aal2", "raised");
        secretsUsed << recovery << raised;
        server.on("POST", "/auth/v1/otp", {500, "{}"}); // any answer but 429 moves on
        server.on("POST", "/auth/v1/verify", {200, json({{"access_token", recovery}, {"refresh_token", "recovery-refresh"}})});
        // The account without an authenticator still lists a factor, but an unverified one. An
        // enrolment that was begun and never confirmed must not make the reset ask for a code
        // nobody can give.
        const QJsonArray factors = withFactor
            ? QJsonArray{QJsonObject{{"id", "f-1"}, {"factor_type", "totp"}, {"status", "verified"}}}
            : QJsonArray{QJsonObject{{"id", "f-0"}, {"factor_type", "totp"}, {"status", "unverified"}}};
        // This takes the place of the fallback from SetUp, which is why the breach check's /range/
        // path is answered here again.
        server.setFallback([&](const HttpTestServer::Request &r) -> HttpTestServer::Reply {
            if (r.path == "/auth/v1/user" && r.method == "GET") {
                const bool raisedToken = r.headers.value("authorization") == "Bearer " + raised.toUtf8();
                return userReply("user-1", "ada@example.org", raisedToken || !withFactor ? factors : factors);
            }
            if (r.path == "/auth/v1/user" && r.method == "PUT")
                return {200, "{}"};
            if (r.path == "/auth/v1/factors/f-1/challenge")
                return {200, json({{"id", "challenge-1"}})};
            if (r.path == "/auth/v1/factors/f-1/verify")
                return {200, json({{"access_token", raised}})};
            if (r.path == "/auth/v1/logout")
                return {200, "{}"};
            if (r.path.startsWith("/range/"))
                return {200, "", {{"Content-Type", "text/plain"}}};
            return {404, "{}"};
        });

        await([&](auto done) { auth->startPasswordReset(" Ada@Example.org", AuthManager::Done(done)); });
        EXPECT_EQ(auth->phase(), AuthPhase::resetCode("ada@example.org"));
        EXPECT_EQ(auth->noticeMessage(),
                  std::optional<QString>("If there's a Sarvel account for ada@example.org, we've emailed it a 6-digit code."));

        EXPECT_TRUE(awaitBool([&](auto done) { auth->verifyResetCode(kCode, done); }));
        if (withFactor) {
            EXPECT_EQ(auth->phase(), AuthPhase::resetMFA("ada@example.org", "f-1"));
            EXPECT_TRUE(awaitBool([&](auto done) { auth->verifyResetMFA(kCode, done); }));
        }
        EXPECT_EQ(auth->phase(), AuthPhase::resetNewPassword("ada@example.org"));
        // The recovery session is not the stored session until the new password is saved.
        EXPECT_FALSE(stored("accessToken"));

        // A password that is too short is refused but keeps the step and its recovery session, so
        // the next call can finish the same reset.
        await([&](auto done) { auth->finishPasswordReset("x", AuthManager::Done(done)); });
        EXPECT_EQ(auth->errorMessage(), std::optional<QString>("Use at least 8 characters."));

        await([&](auto done) { auth->finishPasswordReset(kPassword, AuthManager::Done(done)); });
        EXPECT_EQ(auth->noticeMessage(), std::optional<QString>("Password changed. Your other computers were signed out."));
        EXPECT_EQ(stored("accessToken"), std::optional<QString>(withFactor ? raised : recovery));
        // The authenticator answer brought no refresh token: the reset code's one is kept.
        EXPECT_EQ(stored("refreshToken"), std::optional<QString>("recovery-refresh"));
        EXPECT_FALSE(auth->justSignedIn());
        EXPECT_EQ(auth->phase().kind(), withFactor ? AuthPhase::SignedIn : AuthPhase::SignedIn);
        // Finds the request that saved the password. If none was sent, the default request has no
        // authorization header and the comparison below fails.
        const auto put = [&] {
            for (const auto &r : server.requests())
                if (r.method == "PUT")
                    return r;
            return HttpTestServer::Request{};
        }();
        // With an authenticator the save must use the token raised to aal2 by its code; the token
        // from the mailed code alone serves only accounts without one.
        EXPECT_EQ(put.headers.value("authorization"), "Bearer " + (withFactor ? raised : recovery).toUtf8());
        // Ends the other sessions and keeps this one, which has just become the stored session.
        EXPECT_EQ(requestsTo("/auth/v1/logout").last().query, "scope=others");
    }
}

TEST_F(AuthFlowsTest, NewPasswordErrorTable)
{
    struct Case
    {
        int status;
        // Empty means a reply body without an error_code, so that the status alone decides the
        // message.
        QString errorCode;
        QString reset;
        QString change;
    };
    // The error code is looked at before the status: 422 gives three different lines, depending on
    // whether it says same_password, weak_password or nothing. Without a code, 401 and 422 read
    // alike. In the change they blame the mailed code, which travels with the new password; in the
    // reset they send the student back to the start, as a 500 does.
    const Case cases[] = {
        {422, "same_password", "Choose a password that's different from your old one.",
         "Choose a password that's different from your current one."},
        {422, "weak_password", "Choose a stronger password.", "Choose a stronger password."},
        {429, "", "Too many attempts. Wait a minute and try again.", "Too many attempts. Wait a minute and try again."},
        {401, "", "Couldn't save your new password. Start again from Forgot password.",
         "That code didn't match or has expired. Send a new one."},
        {422, "", "Couldn't save your new password. Start again from Forgot password.",
         "That code didn't match or has expired. Send a new one."},
        {500, "", "Couldn't save your new password. Start again from Forgot password.",
         "Couldn't change your password right now. Try again."},
    };
    // An empty list holds no match, so the password passes the breach check and the row's reply is
    // what decides.
    server.on("GET", "/range/" + QCryptographicHash::hash(kPassword.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper().left(5),
              {200, ""});
    for (const Case &c : cases) {
        const QJsonObject body = c.errorCode.isEmpty() ? QJsonObject{} : QJsonObject{{"error_code", c.errorCode}};

        // The reset's column.
        auth.reset();
        settleKeyring();
        secrets.items.clear();
        make();
        server.on("POST", "/auth/v1/otp", {200, "{}"});
        server.on("POST", "/auth/v1/verify", {200, json({{"access_token", "recovery"}})});
        server.on("GET", "/auth/v1/user", userReply());
        server.on("PUT", "/auth/v1/user", {c.status, json(body)});
        await([&](auto done) { auth->startPasswordReset("ada@example.org", AuthManager::Done(done)); });
        ASSERT_TRUE(awaitBool([&](auto done) { auth->verifyResetCode(kCode, done); }));
        await([&](auto done) { auth->finishPasswordReset(kPassword, AuthManager::Done(done)); });
        EXPECT_EQ(auth->errorMessage(), std::optional<QString>(c.reset)) << c.status << c.errorCode.toStdString();
        EXPECT_TRUE(auth->phase().is(AuthPhase::ResetNewPassword));

        // The change's column.
        signedInSession();
        server.on("PUT", "/auth/v1/user", {c.status, json(body)});
        // Lets a refresh succeed, so the 401 row is decided by the reply to the password change. A
        // refused refresh has a different message, as the deletion test shows.
        server.on("POST", "/auth/v1/token", {200, json({{"access_token", jwt("aal1", "renewed")}, {"refresh_token", "r2"}})});
        EXPECT_FALSE(awaitBool([&](auto done) { auth->changePassword(kPassword, kCode, done); }));
        EXPECT_EQ(auth->errorMessage(), std::optional<QString>(c.change)) << c.status << c.errorCode.toStdString();
        // The rows fail one after another and the preferences outlive each manager. A lock-out
        // reached midway would answer the later rows in place of the scripted reply.
        prefs()->remove("auth.throttle.lockedUntil");
    }
}

TEST_F(AuthFlowsTest, PasswordChangeSaysWhenOtherSessionsStayed)
{
    signedInSession();
    server.on("GET", "/range/" + QCryptographicHash::hash(kPassword.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper().left(5),
              {200, ""});
    server.on("PUT", "/auth/v1/user", {200, "{}"});
    // The password is already saved when the other sessions are signed out, so a failure here
    // changes the notice and not the result: the call still answers true.
    server.on("POST", "/auth/v1/logout", {500, "{}"});
    EXPECT_TRUE(awaitBool([&](auto done) { auth->changePassword(kPassword, kCode, done); }));
    EXPECT_EQ(auth->noticeMessage(), std::optional<QString>("Password changed, but your other sessions couldn't be signed out."));
    // The mailed code goes in the same request as the new password, as its "nonce".
    EXPECT_EQ(bodyOf(requestsTo("/auth/v1/user").first())["nonce"], kCode);

    server.on("POST", "/auth/v1/logout", {204, ""});
    EXPECT_TRUE(awaitBool([&](auto done) { auth->changePassword(kPassword, kCode, done); }));
    EXPECT_EQ(auth->noticeMessage(), std::optional<QString>("Password changed. Your other computers were signed out."));
}

TEST_F(AuthFlowsTest, SignOutEverywhereThatFailsStillSignsOutHere)
{
    struct Case
    {
        QString scope;
        HttpTestServer::Reply logout;
        std::optional<QString> notice;
    };
    // The third row's reply reads as an unreachable server, as it does in the deletion test, and
    // is reported like the 500. A failed local sign-out shows no notice, since it says nothing
    // about other sessions.
    const Case cases[] = {
        {"global", {204, ""}, std::nullopt},
        {"global", {500, "{}"}, QString("Signed out here only. Your other sessions couldn't be signed out.")},
        {"global", {200, "", {}, 0, true}, QString("Signed out here only. Your other sessions couldn't be signed out.")},
        {"local", {500, "{}"}, std::nullopt},
    };
    for (const Case &c : cases) {
        signedInSession();
        auth->setNoticeMessage(std::nullopt);
        server.on("POST", "/auth/v1/logout", c.logout);
        await([&](auto done) { auth->signOut(c.scope, AuthManager::Done(done)); });
        EXPECT_TRUE(auth->phase().is(AuthPhase::SignedOut));
        EXPECT_EQ(auth->noticeMessage(), c.notice) << c.scope.toStdString() << c.logout.status;
        // signedInSession() clears the request list at its end, so the first logout here is the
        // one under test.
        EXPECT_EQ(requestsTo("/auth/v1/logout").first().query, "scope=" + c.scope.toUtf8());
        // The stored session goes whatever the backend answered.
        EXPECT_TRUE(keyringItems().isEmpty());
        EXPECT_FALSE(auth->isWorking());
    }

    // Nothing stored to sign the other sessions out with: the notice says so, and nothing is sent.
    auth.reset();
    settleKeyring();
    secrets.items.clear();
    make();
    startAndReadKeyring();
    server.clearRequests();
    await([&](auto done) { auth->signOut("global", AuthManager::Done(done)); });
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedOut));
    EXPECT_EQ(auth->noticeMessage(),
              std::optional<QString>(
                  "Signed out here. This computer had no saved session, so your other sessions weren't signed out."));
    EXPECT_TRUE(requestsTo("/auth/v1/logout").isEmpty());
}

TEST_F(AuthFlowsTest, SignOutRefreshesOnceWithoutKeepingTheTokens)
{
    signedInSession();
    // Accepts only the renewed token. The logout with the stored token gets a 401, the refresh
    // hands out "short-lived", and the second logout with that one succeeds.
    server.setFallback([](const HttpTestServer::Request &r) -> HttpTestServer::Reply {
        if (r.path == "/auth/v1/token")
            return {200, json({{"access_token", "short-lived"}, {"refresh_token", "r2"}})};
        if (r.path == "/auth/v1/logout")
            return r.headers.value("authorization") == "Bearer short-lived" ? HttpTestServer::Reply{204, ""}
                                                                            : HttpTestServer::Reply{401, "{}"};
        return {404, "{}"};
    });
    await([&](auto done) { auth->signOut("global", AuthManager::Done(done)); });
    // The refused request and its repeat. With no notice shown, the sign-out counts as complete
    // everywhere.
    EXPECT_EQ(requestsTo("/auth/v1/logout").size(), 2);
    EXPECT_FALSE(auth->noticeMessage());
    // The refresh brought a new pair of tokens. Had they been written back to the keyring, the
    // student would be signed in again at the next launch.
    EXPECT_TRUE(keyringItems().isEmpty());
}

// The last account's lines leave with it: after a sign-out the card shows only what the sign-out
// itself says, whichever way out was taken.
TEST_F(AuthFlowsTest, ASignOutLeavesNoLineOfTheLastAccount)
{
    struct Case
    {
        QString scope;
        HttpTestServer::Reply logout;
        std::optional<QString> notice; // the sign-out's own
    };
    const Case cases[] = {
        {"local", {204, ""}, std::nullopt},
        {"global", {204, ""}, std::nullopt},
        {"global", {500, "{}"}, QString("Signed out here only. Your other sessions couldn't be signed out.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scope.toStdString() + " " + std::to_string(c.logout.status));
        signedInSession();
        server.on("GET", "/range/" + QCryptographicHash::hash(kPassword.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper().left(5),
                  {200, ""});
        server.on("PUT", "/auth/v1/user", {200, "{}"});
        // Changing the password makes a logout call too, for the other sessions. It succeeds first
        // and leaves the notice that has to disappear; the row's own reply replaces this one just
        // before the sign-out.
        server.on("POST", "/auth/v1/logout", {204, ""});
        ASSERT_TRUE(awaitBool([&](auto done) { auth->changePassword(kPassword, kCode, done); }));
        ASSERT_EQ(auth->noticeMessage(), std::optional<QString>("Password changed. Your other computers were signed out."));
        server.on("POST", "/auth/v1/logout", c.logout);
        await([&](auto done) { auth->signOut(c.scope, AuthManager::Done(done)); });
        EXPECT_TRUE(auth->phase().is(AuthPhase::SignedOut));
        EXPECT_EQ(auth->noticeMessage(), c.notice);
        EXPECT_EQ(auth->errorMessage(), std::nullopt);
    }
    // An error left on the account's screens goes too, as when the session ends on its own.
    signedInSession();
    auth->setErrorMessage(QString("Couldn't save your name. Try again."));
    server.on("POST", "/auth/v1/logout", {204, ""});
    await([&](auto done) { auth->signOut("local", AuthManager::Done(done)); });
    EXPECT_EQ(auth->errorMessage(), std::nullopt);
    EXPECT_EQ(auth->noticeMessage(), std::nullopt);
}

TEST_F(AuthFlowsTest, DeletionTearsDownOnlyAfterTheBackendConfirms)
{
    QStringList ran;
    // Binds a recorder to each step under the step's own name. Every signedInSession() makes a new
    // manager with a teardown of its own, so this has to be called again after it.
    auto recording = [&] {
        for (const AccountTeardown::Step &step : AccountTeardown::table())
            auth->teardown().bind(step.name, [&ran, name = QString::fromLatin1(step.name)](const QString &) { ran.append(name); });
    };
    struct Case
    {
        HttpTestServer::Reply reply;
        QString error;
    };
    // Each of these leaves the account's data alone: no step runs, and the student stays signed in
    // and can try again.
    const Case cases[] = {
        {{403, "{}"}, "Enter your authenticator code first: sign out, sign back in, then delete the account."},
        {{500, "{}"}, "Couldn't delete your account right now. Try again."},
        {{200, "", {}, 0, true}, "Couldn't reach the server. Check your connection."},
    };
    for (const Case &c : cases) {
        signedInSession();
        recording();
        server.on("POST", "/functions/v1/delete-account", c.reply);
        EXPECT_FALSE(awaitBool([&](auto done) { auth->deleteAccount(done); }));
        EXPECT_EQ(auth->errorMessage(), std::optional<QString>(c.error));
        EXPECT_TRUE(auth->phase().is(AuthPhase::SignedIn));
        EXPECT_TRUE(ran.isEmpty());
    }

    // 401 whose refresh is refused.
    signedInSession();
    recording();
    server.on("POST", "/functions/v1/delete-account", {401, "{}"});
    // The 401 asks for a refresh, and this refuses it, so the deletion ends with the refresh's
    // error.
    server.on("POST", "/auth/v1/token", {400, "{}"});
    EXPECT_FALSE(awaitBool([&](auto done) { auth->deleteAccount(done); }));
    EXPECT_EQ(auth->errorMessage(), std::optional<QString>("Email or password is incorrect."));
    // The message is the one for a wrong password, yet nothing is counted: deleteAccount runs
    // without the throttle, as the table in WhichOperationsRunThrottled states.
    EXPECT_EQ(prefs()->intValue("auth.throttle.failures"), 0);
    EXPECT_TRUE(ran.isEmpty());

    // Confirmed: every step in order, then the session goes.
    signedInSession();
    recording();
    server.on("POST", "/functions/v1/delete-account", {200, "{}"});
    EXPECT_TRUE(awaitBool([&](auto done) { auth->deleteAccount(done); }));
    // No step ran in the failed attempts, so the list holds this one run: each step once, in the
    // table's order.
    EXPECT_EQ(ran,
              (QStringList{"session state", "habits", "screen time", "listening counters", "voice assistant", "assistant history",
                           "assignments source", "AI key", "ElevenLabs key", "pending notifications", "local data"}));
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedOut));
    EXPECT_EQ(auth->noticeMessage(), std::optional<QString>("Your account was deleted."));
    EXPECT_FALSE(auth->totpFactorID());
    EXPECT_TRUE(keyringItems().isEmpty());
}

TEST_F(AuthFlowsTest, AgreementTimeIsReadAsUtc)
{
    // 02:30 on 29 March does not exist on a Berlin clock; as UTC it is an ordinary time.
    const QByteArray oldTZ = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library read the zone just set; changing the variable alone may leave the old
    // one in use.
    tzset();
    struct Case
    {
        QJsonValue stored;
        std::optional<QDateTime> agreedAt;
    };
    // Date and time are taken as written and labelled UTC. The fraction is dropped, and so is the
    // offset: 23:59:59+02:00 stays 23:59:59. A day that isn't in the calendar, such as 30
    // February, gives no time at all, just like plain words or null.
    const Case cases[] = {
        {"2026-03-29T02:30:00", QDateTime(QDate(2026, 3, 29), QTime(2, 30), QTimeZone::utc())},
        {"2026-03-29T02:30:00.123456+00:00", QDateTime(QDate(2026, 3, 29), QTime(2, 30), QTimeZone::utc())},
        {"2026-07-01T23:59:59+02:00", QDateTime(QDate(2026, 7, 1), QTime(23, 59, 59), QTimeZone::utc())},
        {"2026-02-30T10:00:00", std::nullopt},
        {"yesterday", std::nullopt},
        {QJsonValue::Null, std::nullopt},
    };
    signedInSession();
    for (const Case &c : cases) {
        server.on("GET", "/rest/v1/profiles",
                  {200,
                   QJsonDocument(QJsonArray{QJsonObject{{"terms_agreed_at", c.stored}, {"birth_month", 4}, {"birth_year", 1990}}})
                       .toJson(QJsonDocument::Compact)});
        std::optional<AccountConsent> consent;
        await([&](auto done) {
            auth->fetchAccountConsent([&, done](std::optional<AccountConsent> got) {
                consent = got;
                done();
            });
        });
        ASSERT_TRUE(consent.has_value());
        EXPECT_EQ(consent->agreedAt, c.agreedAt) << c.stored.toString().toStdString();
        if (consent->agreedAt) {
            // Two QDateTime values are equal when they mean the same instant, whatever their
            // zones. The offset is checked apart to make sure the value itself is in UTC.
            EXPECT_EQ(consent->agreedAt->offsetFromUtc(), 0);
        }
        // A time that can't be read does not spoil the rest of the row.
        EXPECT_EQ(consent->month, std::optional<int>(4));
    }
    // A null value means the variable was not set at all, which is different from an empty one, so
    // it is removed and not set to nothing.
    if (oldTZ.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTZ);
    tzset();
}

TEST_F(AuthFlowsTest, GoogleAuthorizeAddressAndChallenge)
{
    // RFC 7636, Appendix B.
    EXPECT_EQ(SignInFlows::codeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    const QString verifier = SignInFlows::randomURLSafe(32);
    // 32 random bytes are 256 bits. At 6 bits a character, base64url without padding needs 43, the
    // shortest verifier that PKCE allows.
    EXPECT_EQ(verifier.size(), 43);
    EXPECT_NE(verifier, SignInFlows::randomURLSafe(32));
    const QUrl url = SignInFlows::googleAuthorizeURL(verifier);
    EXPECT_EQ(url.path(), "/auth/v1/authorize");
    // Decoded in full, so that the callback address compares as plain text. The index checks below
    // fix the order of the parameters too.
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0], qMakePair(QString("provider"), QString("google")));
    EXPECT_EQ(items[1], qMakePair(QString("redirect_to"), QString("sarvel://auth-callback")));
    EXPECT_EQ(items[2], qMakePair(QString("code_challenge"), SignInFlows::codeChallenge(verifier)));
    EXPECT_EQ(items[3], qMakePair(QString("code_challenge_method"), QString("s256")));
}

TEST_F(AuthFlowsTest, GoogleCallbackEndsInTheCodeStep)
{
    server.on("POST", "/auth/v1/token",
              {200, json({{"access_token", "proving"}, {"user", QJsonObject{{"email", "Ada@Gmail.com"}}}})});
    server.on("POST", "/auth/v1/logout", {204, ""});
    server.on("POST", "/auth/v1/otp", {200, "{}"});

    auth->signInWithGoogle();
    ASSERT_EQ(browser.opened.size(), 1);
    // An address that isn't the application's callback is turned away without ending the wait, so
    // the right one is still accepted afterwards.
    EXPECT_FALSE(browser.handleCallback(QUrl("https://evil.example/?code=1")));
    QSignalSpy phase(auth.get(), &AuthManager::phaseChanged);
    EXPECT_TRUE(browser.handleCallback(QUrl("sarvel://auth-callback?state=x&code=google-code-1")));
    // The sign-in takes one callback. A repeat is refused and sends no second exchange, which the
    // count of one below confirms.
    EXPECT_FALSE(browser.handleCallback(QUrl("sarvel://auth-callback?code=again")));
    ASSERT_TRUE(phase.wait(30000));
    // This address comes from the token reply and keeps its capitals, unlike one typed into the
    // sign-in form.
    EXPECT_EQ(auth->phase(), AuthPhase::needsEmailCode("Ada@Gmail.com", false));
    const auto exchange = requestsTo("/auth/v1/token");
    ASSERT_EQ(exchange.size(), 1);
    EXPECT_EQ(exchange.first().query, "grant_type=pkce");
    EXPECT_EQ(bodyOf(exchange.first())["auth_code"], "google-code-1");
    const QString verifier = bodyOf(exchange.first())["code_verifier"].toString();
    // The opened page carried only the challenge. The verifier sent with the code has to hash to
    // that same value, or the backend could not match the exchange to the page.
    EXPECT_EQ(QUrlQuery(browser.opened.first()).queryItemValue("code_challenge"), SignInFlows::codeChallenge(verifier));

    // A callback without a code, and a browser that won't open.
    auth->signInWithGoogle();
    browser.handleCallback(QUrl("sarvel://auth-callback?error=access_denied"));
    // There is no wait here: the callback sets the message before it returns.
    EXPECT_EQ(auth->errorMessage(), std::optional<QString>("Google sign-in didn't finish. Try again."));
    auth->setErrorMessage(std::nullopt);
    browser.browserOpens = false;
    auth->signInWithGoogle();
    // The spy is made after the call and still sees the change, so a browser that won't open is
    // reported on a later turn and not from inside signInWithGoogle().
    QSignalSpy error(auth.get(), &AuthManager::errorMessageChanged);
    ASSERT_TRUE(error.wait(30000));
    EXPECT_EQ(auth->errorMessage(), std::optional<QString>("Google sign-in didn't finish. Try again."));
    EXPECT_EQ(prefs()->intValue("auth.throttle.failures"), 0);
}

TEST(EmailTypoHint, Table)
{
    struct Case
    {
        QString typed;
        std::optional<QString> hint;
    };
    const Case cases[] = {
        {"ada@gmail.com", std::nullopt},
        {"ada@gmx.com", std::nullopt},
        {"ada@gmail.co", QString("ada@gmail.com")},
        {" ADA@Yahoo.fr", QString("ada@yahoo.com")},
        {"ada@gmial.com", QString("ada@gmail.com")},
        {"ada@hotmial.com", QString("ada@hotmail.com")},
        {"ada@ao.com", std::nullopt},
        {"ada@example.org", std::nullopt},
        {"no-at-sign", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EmailAddress::typoSuggestion(c.typed), c.hint) << c.typed.toStdString();
}

namespace {

// The flows over a context with no service behind it: it records each operation the wrapper was
// asked to run and answers every request from `reply`, on a later turn as the backend would.
class RecordingFlowContext final : public AuthFlowContext
{
public:
    // The vault is built on the fake keyring declared before it. The transport gets null for its
    // other two services; the two request methods below answer without it.
    RecordingFlowContext() : m_vault(&m_keychain), m_transport(&m_vault, nullptr, nullptr) {}

    AuthPhase phase() const override { return m_phase; }
    void setPhase(const AuthPhase &phase) override { m_phase = phase; }
    std::optional<QString> totpFactorID() const override { return m_factor; }
    void setTotpFactorID(const std::optional<QString> &id) override { m_factor = id; }
    // Working state and messages are dropped, since the wrapper tests look only at runs, requests
    // and answers.
    void setIsWorking(bool) override {}
    void setErrorMessage(const std::optional<QString> &) override {}
    void setNoticeMessage(const std::optional<QString> &) override {}

    Clock *clock() const override { return Clock::system(); }
    WebAuthSession *webAuth() const override { return &browser; }
    SessionVault &vault() override { return m_vault; }
    AuthTransport &transport() override { return m_transport; }
    AccountTeardown &teardown() override { return m_teardown; }
    QObject *lifetime() override { return &m_lifetime; }

    void run(bool throttled, Work work, Done after) override
    {
        // Notes the flag and starts the work at once. Nothing is counted or locked out here, so a
        // test sees what the flow asked for and not what a throttle made of it. An error from the
        // work is ignored, and `after` may be empty.
        runs.append(throttled);
        work([after](std::optional<AuthError>) {
            if (after)
                after();
        });
    }
    void requestData(const QString &path, const std::optional<QJsonObject> &, const std::optional<QString> &, const QByteArray &,
                     AuthTransport::ReplyDone done) override
    {
        requests.append(path);
        // The reply is worked out now and delivered later, so changing `reply` doesn't affect a
        // request under way. Answers still pending are dropped when m_lifetime goes. The nullopt
        // says that the transport had no error; a 500 arrives as an ordinary reply.
        const AuthReply r = reply(path);
        QTimer::singleShot(0, &m_lifetime, [done, r] { done(std::nullopt, r); });
    }
    void authorizedRequest(const QString &path, const std::optional<QJsonObject> &, const QByteArray &,
                           AuthTransport::ObjectDone done) override
    {
        requests.append(path);
        const AuthReply r = reply(path);
        QTimer::singleShot(0, &m_lifetime, [done, r] { done(std::nullopt, r.status, r.object()); });
    }
    // Settling, adopting tokens and the breach check all succeed within the same turn, so an
    // operation moves straight on to its next request.
    void settlePhase(bool, Finish done) override { done(std::nullopt); }
    void adoptTokens(const QJsonObject &, bool, Finish done) override { done(std::nullopt); }
    void unlessBreached(const QString &, Finish, Done next) override { next(); }
    void forgetSessionLocally(std::function<void(bool)> then) override
    {
        if (then)
            then(true);
    }

    // Sets both the phase and the stored tokens, because a signed-in operation may look at either
    // one.
    void signedIn()
    {
        m_phase = AuthPhase::signedIn({"user-1", "ada@example.org", std::nullopt});
        m_vault.storeAccessToken(QStringLiteral("access-1"));
        m_vault.storeRefreshToken(QStringLiteral("refresh-1"));
    }

    // Every path is refused until a test says otherwise. That is enough for the throttle table,
    // which needs an operation to finish but not to succeed.
    std::function<AuthReply(const QString &path)> reply = [](const QString &) { return AuthReply{500, "{}"}; };
    // webAuth() is const and hands out a pointer that can change the browser.
    mutable FakeWebAuthSession browser;
    // One entry for each call of run(), holding its throttled flag. An operation that doesn't go
    // through run() leaves none.
    QList<bool> runs;
    QStringList requests;

private:
    FakeSecretStore m_secrets;
    TestLane m_keyringLane;
    KeychainStore m_keychain{&m_secrets, m_keyringLane};
    SessionVault m_vault;
    AuthTransport m_transport;
    AccountTeardown m_teardown;
    QObject m_lifetime;
    AuthPhase m_phase = AuthPhase::signedOut();
    std::optional<QString> m_factor;
};

struct RecordedFlows
{
    // The flows refer to the context, so it is built first and destroyed last. The password flows
    // also use the authenticator flows, which must come before them for the same reason.
    RecordingFlowContext context;
    SignInFlows signIn{context};
    AuthenticatorFlows authenticator{context};
    PasswordFlows passwords{context, authenticator};
    AccountRemoval removal{context};
};

// A reset whose e-mailed code was accepted; `factor` makes it ask for the authenticator next.
void acceptResetCode(RecordedFlows &f, bool factor)
{
    f.context.reply = [factor](const QString &path) -> AuthReply {
        if (path == "/auth/v1/verify")
            return {200, json({{"access_token", "recovery-1"}})};
        if (path == "/auth/v1/user" && factor)
            return {200,
                    json({{"factors", QJsonArray{QJsonObject{{"factor_type", "totp"}, {"status", "verified"}, {"id", "f1"}}}}})};
        if (path == "/auth/v1/user")
            return {200, "{}"};
        return {500, "{}"};
    };
    // Set by hand, since verifyResetCode() is refused in other phases. The recovery session it
    // obtains stays inside the password flows, so a test can't reach the later reset steps by
    // setting the phase alone.
    f.context.setPhase(AuthPhase::resetCode("ada@example.org"));
    Waiter w;
    f.passwords.verifyResetCode(kCode, [&w](bool) { w.fire(); });
    ASSERT_TRUE(w.wait());
    // Back to refusing everything, and the run made by the code step is forgotten. A caller then
    // sees only its own operation: one entry for verifyResetMFA and not two.
    f.context.reply = [](const QString &) { return AuthReply{500, "{}"}; };
    f.context.runs.clear();
}

} // namespace

// Guesses at a password or a code count toward the lock-out; managing a signed-in account does
// not, and leaving a step or signing out never waits on it.
TEST(AuthFlowWrapper, WhichOperationsRunThrottled)
{
    using Done = std::function<void()>;
    struct Case
    {
        const char *name;
        std::function<void(RecordedFlows &, Done)> operation;
        // The flags run() is expected to get: {true} for a throttled operation, {false} for one
        // that runs without the throttle, and an empty list for one that doesn't use run().
        QList<bool> runs;
    };
    const AuthEnrollment enrollment{"f1", "<svg/>", "SECRET"};
    const Case cases[] = {
        {"signIn", [](RecordedFlows &f, Done done) { f.signIn.signIn("ada@example.org", kPassword, done); }, {true}},
        {"signUp", [](RecordedFlows &f, Done done) { f.signIn.signUp("ada@example.org", kPassword, done); }, {true}},
        {"resendEmailCode",
         [](RecordedFlows &f, Done done) {
             f.context.setPhase(AuthPhase::needsEmailCode("ada@example.org", false));
             f.signIn.resendEmailCode(done);
         },
         {true}},
        {"verifyEmailCode",
         [](RecordedFlows &f, Done done) {
             f.context.setPhase(AuthPhase::needsEmailCode("ada@example.org", true));
             f.signIn.verifyEmailCode(kCode, [done](bool) { done(); });
         },
         {true}},
        {"Google code exchange",
         [](RecordedFlows &f, Done done) {
             f.signIn.signInWithGoogle();
             // The exchange enters run() before handleCallback() returns, so the row can report
             // itself done without waiting for the reply. Opening the page adds no entry, as the
             // last row of the table shows.
             f.context.browser.handleCallback(QUrl("sarvel://auth-callback?code=google-code-1"));
             done();
         },
         {true}},
        {"verifyMFA",
         [](RecordedFlows &f, Done done) {
             f.context.signedIn();
             // signedIn() is called for its tokens; the phase it set is then replaced by the step
             // under test.
             f.context.setPhase(AuthPhase::needsMFA("f1"));
             f.authenticator.verifyMFA(kCode, [done](bool) { done(); });
         },
         {true}},
        {"startPasswordReset", [](RecordedFlows &f, Done done) { f.passwords.startPasswordReset("ada@example.org", done); }, {true}},
        {"verifyResetCode",
         [](RecordedFlows &f, Done done) {
             f.context.setPhase(AuthPhase::resetCode("ada@example.org"));
             f.passwords.verifyResetCode(kCode, [done](bool) { done(); });
         },
         {true}},
        {"verifyResetMFA",
         [](RecordedFlows &f, Done done) {
             acceptResetCode(f, true);
             f.passwords.verifyResetMFA(kCode, [done](bool) { done(); });
         },
         {true}},
        {"finishPasswordReset",
         [](RecordedFlows &f, Done done) {
             acceptResetCode(f, false);
             f.passwords.finishPasswordReset(kPassword, done);
         },
         {true}},
        {"sendPasswordChangeCode",
         [](RecordedFlows &f, Done done) {
             f.context.signedIn();
             // Asking for the code is throttled like entering one, although the student is already
             // signed in.
             f.passwords.sendPasswordChangeCode([done](bool) { done(); });
         },
         {true}},
        {"changePassword",
         [](RecordedFlows &f, Done done) {
             f.context.signedIn();
             f.passwords.changePassword(kPassword, kCode, [done](bool) { done(); });
         },
         {true}},
        {"confirmTOTPEnrollment",
         [enrollment](RecordedFlows &f, Done done) {
             f.context.signedIn();
             f.authenticator.confirmTOTPEnrollment(enrollment, kCode, [done](bool) { done(); });
         },
         {true}},
        {"beginTOTPEnrollment",
         [](RecordedFlows &f, Done done) {
             f.context.signedIn();
             f.authenticator.beginTOTPEnrollment([done](std::optional<AuthEnrollment>) { done(); });
         },
         {false}},
        {"removeTOTP",
         [](RecordedFlows &f, Done done) {
             f.context.signedIn();
             // Without a factor id removeTOTP() refuses before it gets to run(), as the refusal
             // table below shows.
             f.context.setTotpFactorID(QStringLiteral("f1"));
             f.authenticator.removeTOTP(done);
         },
         {false}},
        {"deleteAccount",
         [](RecordedFlows &f, Done done) {
             f.context.signedIn();
             f.removal.deleteAccount([done](bool) { done(); });
         },
         {false}},
        {"signOut",
         [](RecordedFlows &f, Done done) {
             f.context.signedIn();
             // No run() at all, so a lock-out can't keep the student from signing out.
             f.removal.signOut("global", done);
         },
         {}},
        {"cancelEmailCode",
         [](RecordedFlows &f, Done done) {
             f.context.setPhase(AuthPhase::needsEmailCode("ada@example.org", false));
             f.signIn.cancelEmailCode();
             done();
         },
         {}},
        {"cancelPasswordReset",
         [](RecordedFlows &f, Done done) {
             // The code step's own run was cleared by the helper, so the empty list speaks for the
             // cancel alone.
             acceptResetCode(f, false);
             f.passwords.cancelPasswordReset();
             done();
         },
         {}},
        {"Google browser step",
         [](RecordedFlows &f, Done done) {
             f.signIn.signInWithGoogle();
             done();
         },
         {}},
    };
    for (const Case &c : cases) {
        // New for each row, so neither the phase nor the recorded runs carry over from the one
        // before.
        RecordedFlows flows;
        Waiter w;
        c.operation(flows, [&w] { w.fire(); });
        ASSERT_TRUE(w.wait()) << c.name;
        EXPECT_EQ(flows.context.runs, c.runs) << c.name;
    }
}

// A step asked for in the wrong phase, or without what it needs, sends nothing and answers on a
// later turn, as a reply would.
TEST(AuthFlowWrapper, RefusalsSendNothingAndAnswerLater)
{
    struct Case
    {
        const char *name;
        // Operations whose completion has no result are wrapped to report false themselves. For
        // those rows the test shows that they answer later and send nothing; for the others it
        // also checks the result.
        std::function<void(RecordedFlows &, std::function<void(bool)>)> operation;
    };
    const Case cases[] = {
        {"signIn with no address", [](RecordedFlows &f, auto done) { f.signIn.signIn("ada", kPassword, [done] { done(false); }); }},
        {"resendEmailCode", [](RecordedFlows &f, auto done) { f.signIn.resendEmailCode([done] { done(false); }); }},
        {"verifyEmailCode", [](RecordedFlows &f, auto done) { f.signIn.verifyEmailCode(kCode, done); }},
        {"verifyMFA", [](RecordedFlows &f, auto done) { f.authenticator.verifyMFA(kCode, done); }},
        {"startPasswordReset with no address",
         [](RecordedFlows &f, auto done) { f.passwords.startPasswordReset(" ", [done] { done(false); }); }},
        {"verifyResetCode", [](RecordedFlows &f, auto done) { f.passwords.verifyResetCode(kCode, done); }},
        {"verifyResetMFA without a recovery session",
         [](RecordedFlows &f, auto done) {
             // The phase is right, but no code was accepted before it, so there is no recovery
             // session to continue with. The same holds for finishPasswordReset below.
             f.context.setPhase(AuthPhase::resetMFA("ada@example.org", "f1"));
             f.passwords.verifyResetMFA(kCode, done);
         }},
        {"finishPasswordReset without a recovery session",
         [](RecordedFlows &f, auto done) {
             f.context.setPhase(AuthPhase::resetNewPassword("ada@example.org"));
             f.passwords.finishPasswordReset(kPassword, [done] { done(false); });
         }},
        {"changePassword signed out", [](RecordedFlows &f, auto done) { f.passwords.changePassword(kPassword, kCode, done); }},
        {"removeTOTP with no factor",
         [](RecordedFlows &f, auto done) {
             // Signed in, so that the missing factor is the one reason left to refuse.
             f.context.signedIn();
             f.authenticator.removeTOTP([done] { done(false); });
         }},
        {"deleteAccount signed out", [](RecordedFlows &f, auto done) { f.removal.deleteAccount(done); }},
    };
    for (const Case &c : cases) {
        RecordedFlows flows;
        Waiter w;
        std::optional<bool> answer;
        c.operation(flows, [&](bool ok) {
            answer = ok;
            w.fire();
        });
        // Checked before the wait, because only the wait lets the event loop turn. An answer that
        // is already here came from inside the call, before the caller had finished its own work.
        EXPECT_FALSE(answer) << c.name << ": answered in the same turn";
        ASSERT_TRUE(w.wait()) << c.name;
        EXPECT_EQ(answer, std::optional<bool>(false)) << c.name;
        // A refusal never enters run(), so it can't add to the failures that lead to a lock-out.
        EXPECT_TRUE(flows.context.runs.isEmpty()) << c.name;
        EXPECT_TRUE(flows.context.requests.isEmpty()) << c.name;
    }
}
