#include "AuthFixture.h"

#include "FakeNotifier.h"
#include "FakeWebAuthSession.h"

#include "account/AccountScope.h"
#include "account/PasswordPolicy.h"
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
        qputenv("SARVEL_PWNED_URL", server.baseUrl().toString(QUrl::StripTrailingSlash).toUtf8());
        server.setFallback([this](const HttpTestServer::Request &r) -> HttpTestServer::Reply {
            if (r.path.startsWith("/range/"))
                return {200, breachedLines, {{"Content-Type", "text/plain"}}};
            return {404, "{}"};
        });
        make();
    }

    void signInReplies()
    {
        server.on("POST", "/auth/v1/token", {200, json({{"access_token", "proving-token"}, {"refresh_token", "proving-refresh"}})});
        server.on("POST", "/auth/v1/logout", {204, ""});
        server.on("POST", "/auth/v1/otp", {200, "{}"});
    }

    QByteArray breachedLines = "00000000000000000000000000000000000:0\r\n";
};

TEST_F(AuthFlowsTest, SignUpOutcomes)
{
    struct Case
    {
        int status;
        bool session;
        std::optional<QString> error;
        AuthPhase phase;
    };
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
        EXPECT_EQ(bodyOf(signup.first())["email"], "ada@example.org");
        EXPECT_EQ(bodyOf(signup.first())["password"], kPassword);
        // Only the five hex digits of the digest leave for the breach check.
        const auto range = requestsTo(
            "/range/" + QCryptographicHash::hash(kPassword.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper().left(5));
        ASSERT_EQ(range.size(), 1);
        EXPECT_EQ(range.first().headers.value("add-padding"), "true");
        EXPECT_EQ(requestsTo("/auth/v1/logout").size(), c.session ? 1 : 0);
        // The proving session is never stored.
        EXPECT_FALSE(stored("accessToken"));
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
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(prefs()->intValue("auth.throttle.failures"), 0);
}

TEST_F(AuthFlowsTest, BreachedPasswordRefusesTheSignUp)
{
    breachedLines = (remainderOf(kPassword) + ":12\r\n").toLatin1();
    server.on("POST", "/auth/v1/signup", {200, "{}"});
    await([&](auto done) { auth->signUp("ada@example.org", kPassword, AuthManager::Done(done)); });
    EXPECT_EQ(auth->errorMessage(), std::optional<QString>("This password has appeared in a data breach. Choose a different one."));
    EXPECT_TRUE(requestsTo("/auth/v1/signup").isEmpty());
    EXPECT_EQ(prefs()->intValue("auth.throttle.failures"), 1);

    // No answer from the breach service lets the sign-up go on.
    qputenv("SARVEL_PWNED_URL", "http://127.0.0.1:1");
    await([&](auto done) { auth->signUp("ada@example.org", kPassword, AuthManager::Done(done)); });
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
    EXPECT_EQ(logout.first().query, "scope=local");
    EXPECT_EQ(logout.first().headers.value("authorization"), "Bearer proving-token");
    const auto otp = requestsTo("/auth/v1/otp");
    ASSERT_EQ(otp.size(), 1);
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

    server.on("POST", "/auth/v1/otp", {429, "{}"});
    await([&](auto done) { auth->resendEmailCode(AuthManager::Done(done)); });
    EXPECT_EQ(auth->errorMessage(), std::optional<QString>("A code was just sent. Wait a minute before asking for another."));

    const QString kept = jwt("aal1", "kept");
    secretsUsed << kept;
    server.on("POST", "/auth/v1/verify", {200, json({{"access_token", kept}, {"refresh_token", "kept-refresh"}})});
    server.on("GET", "/auth/v1/user", userReply());
    EXPECT_TRUE(awaitBool([&](auto done) { auth->verifyEmailCode(kCode, done); }));
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedIn));
    EXPECT_TRUE(auth->justSignedIn());
    EXPECT_EQ(bodyOf(requestsTo("/auth/v1/verify").last())["type"], "email");
    EXPECT_EQ(bodyOf(requestsTo("/auth/v1/verify").last())["token"], kCode);
    EXPECT_EQ(stored("accessToken"), std::optional<QString>(kept));
    EXPECT_EQ(stored("lastUser"), std::optional<QString>("user-1\nada@example.org\n"));
    EXPECT_EQ(prefs()->intValue("auth.throttle.failures"), 0);
}

TEST_F(AuthFlowsTest, AuthenticatorWithAnExpiredToken)
{
    storeSession(jwt("aal1"), QStringLiteral("refresh-1"), QStringLiteral("user-1\nada@example.org\nfactor/1"));
    auth.reset();
    make();
    startAndReadKeyring();
    ASSERT_EQ(auth->phase(), AuthPhase::needsMFA("factor/1"));
    server.on("POST", "/auth/v1/factors/factor%2F1/challenge", {401, "{}"});
    EXPECT_FALSE(awaitBool([&](auto done) { auth->verifyMFA(kCode, done); }));
    EXPECT_EQ(auth->errorMessage(), std::optional<QString>("That code didn't match. Check your authenticator app and try again."));
    EXPECT_EQ(prefs()->intValue("auth.throttle.failures"), 1);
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
        const QJsonArray factors = withFactor
            ? QJsonArray{QJsonObject{{"id", "f-1"}, {"factor_type", "totp"}, {"status", "verified"}}}
            : QJsonArray{QJsonObject{{"id", "f-0"}, {"factor_type", "totp"}, {"status", "unverified"}}};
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

        await([&](auto done) { auth->finishPasswordReset("x", AuthManager::Done(done)); });
        EXPECT_EQ(auth->errorMessage(), std::optional<QString>("Use at least 8 characters."));

        await([&](auto done) { auth->finishPasswordReset(kPassword, AuthManager::Done(done)); });
        EXPECT_EQ(auth->noticeMessage(), std::optional<QString>("Password changed. Your other computers were signed out."));
        EXPECT_EQ(stored("accessToken"), std::optional<QString>(withFactor ? raised : recovery));
        // The authenticator answer brought no refresh token: the reset code's one is kept.
        EXPECT_EQ(stored("refreshToken"), std::optional<QString>("recovery-refresh"));
        EXPECT_FALSE(auth->justSignedIn());
        EXPECT_EQ(auth->phase().kind(), withFactor ? AuthPhase::SignedIn : AuthPhase::SignedIn);
        const auto put = [&] {
            for (const auto &r : server.requests())
                if (r.method == "PUT")
                    return r;
            return HttpTestServer::Request{};
        }();
        EXPECT_EQ(put.headers.value("authorization"), "Bearer " + (withFactor ? raised : recovery).toUtf8());
        EXPECT_EQ(requestsTo("/auth/v1/logout").last().query, "scope=others");
    }
}

TEST_F(AuthFlowsTest, NewPasswordErrorTable)
{
    struct Case
    {
        int status;
        QString errorCode;
        QString reset;
        QString change;
    };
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
        server.on("POST", "/auth/v1/token", {200, json({{"access_token", jwt("aal1", "renewed")}, {"refresh_token", "r2"}})});
        EXPECT_FALSE(awaitBool([&](auto done) { auth->changePassword(kPassword, kCode, done); }));
        EXPECT_EQ(auth->errorMessage(), std::optional<QString>(c.change)) << c.status << c.errorCode.toStdString();
        prefs()->remove("auth.throttle.lockedUntil");
    }
}

TEST_F(AuthFlowsTest, PasswordChangeSaysWhenOtherSessionsStayed)
{
    signedInSession();
    server.on("GET", "/range/" + QCryptographicHash::hash(kPassword.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper().left(5),
              {200, ""});
    server.on("PUT", "/auth/v1/user", {200, "{}"});
    server.on("POST", "/auth/v1/logout", {500, "{}"});
    EXPECT_TRUE(awaitBool([&](auto done) { auth->changePassword(kPassword, kCode, done); }));
    EXPECT_EQ(auth->noticeMessage(), std::optional<QString>("Password changed, but your other sessions couldn't be signed out."));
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
        EXPECT_EQ(requestsTo("/auth/v1/logout").first().query, "scope=" + c.scope.toUtf8());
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
    server.setFallback([](const HttpTestServer::Request &r) -> HttpTestServer::Reply {
        if (r.path == "/auth/v1/token")
            return {200, json({{"access_token", "short-lived"}, {"refresh_token", "r2"}})};
        if (r.path == "/auth/v1/logout")
            return r.headers.value("authorization") == "Bearer short-lived" ? HttpTestServer::Reply{204, ""}
                                                                            : HttpTestServer::Reply{401, "{}"};
        return {404, "{}"};
    });
    await([&](auto done) { auth->signOut("global", AuthManager::Done(done)); });
    EXPECT_EQ(requestsTo("/auth/v1/logout").size(), 2);
    EXPECT_FALSE(auth->noticeMessage());
    EXPECT_TRUE(keyringItems().isEmpty());
}

TEST_F(AuthFlowsTest, DeletionTearsDownOnlyAfterTheBackendConfirms)
{
    QStringList ran;
    auto recording = [&] {
        for (const AccountTeardown::Step &step : AccountTeardown::table())
            auth->teardown().bind(step.name, [&ran, name = QString::fromLatin1(step.name)](const QString &) { ran.append(name); });
    };
    struct Case
    {
        HttpTestServer::Reply reply;
        QString error;
    };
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
    server.on("POST", "/auth/v1/token", {400, "{}"});
    EXPECT_FALSE(awaitBool([&](auto done) { auth->deleteAccount(done); }));
    EXPECT_EQ(auth->errorMessage(), std::optional<QString>("Email or password is incorrect."));
    EXPECT_EQ(prefs()->intValue("auth.throttle.failures"), 0);
    EXPECT_TRUE(ran.isEmpty());

    // Confirmed: every step in order, then the session goes.
    signedInSession();
    recording();
    server.on("POST", "/functions/v1/delete-account", {200, "{}"});
    EXPECT_TRUE(awaitBool([&](auto done) { auth->deleteAccount(done); }));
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
    tzset();
    struct Case
    {
        QJsonValue stored;
        std::optional<QDateTime> agreedAt;
    };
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
            EXPECT_EQ(consent->agreedAt->offsetFromUtc(), 0);
        }
        EXPECT_EQ(consent->month, std::optional<int>(4));
    }
    if (oldTZ.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTZ);
    tzset();
}

TEST_F(AuthFlowsTest, GoogleAuthorizeAddressAndChallenge)
{
    // RFC 7636, Appendix B.
    EXPECT_EQ(AuthManager::codeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    const QString verifier = AuthManager::randomURLSafe(32);
    EXPECT_EQ(verifier.size(), 43);
    EXPECT_NE(verifier, AuthManager::randomURLSafe(32));
    const QUrl url = auth->googleAuthorizeURL(verifier);
    EXPECT_EQ(url.path(), "/auth/v1/authorize");
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0], qMakePair(QString("provider"), QString("google")));
    EXPECT_EQ(items[1], qMakePair(QString("redirect_to"), QString("sarvel://auth-callback")));
    EXPECT_EQ(items[2], qMakePair(QString("code_challenge"), AuthManager::codeChallenge(verifier)));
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
    EXPECT_FALSE(browser.handleCallback(QUrl("https://evil.example/?code=1")));
    QSignalSpy phase(auth.get(), &AuthManager::phaseChanged);
    EXPECT_TRUE(browser.handleCallback(QUrl("sarvel://auth-callback?state=x&code=google-code-1")));
    EXPECT_FALSE(browser.handleCallback(QUrl("sarvel://auth-callback?code=again")));
    ASSERT_TRUE(phase.wait(5000));
    EXPECT_EQ(auth->phase(), AuthPhase::needsEmailCode("Ada@Gmail.com", false));
    const auto exchange = requestsTo("/auth/v1/token");
    ASSERT_EQ(exchange.size(), 1);
    EXPECT_EQ(exchange.first().query, "grant_type=pkce");
    EXPECT_EQ(bodyOf(exchange.first())["auth_code"], "google-code-1");
    const QString verifier = bodyOf(exchange.first())["code_verifier"].toString();
    EXPECT_EQ(QUrlQuery(browser.opened.first()).queryItemValue("code_challenge"), AuthManager::codeChallenge(verifier));

    // A callback without a code, and a browser that won't open.
    auth->signInWithGoogle();
    browser.handleCallback(QUrl("sarvel://auth-callback?error=access_denied"));
    EXPECT_EQ(auth->errorMessage(), std::optional<QString>("Google sign-in didn't finish. Try again."));
    auth->setErrorMessage(std::nullopt);
    browser.browserOpens = false;
    auth->signInWithGoogle();
    QSignalSpy error(auth.get(), &AuthManager::errorMessageChanged);
    ASSERT_TRUE(error.wait(5000));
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
        EXPECT_EQ(AuthManager::emailTypoSuggestion(c.typed), c.hint) << c.typed.toStdString();
}
