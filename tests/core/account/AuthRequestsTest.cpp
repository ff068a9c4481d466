/*
 * Exercises the request layer of AuthManager against a local HTTP server: which requests need a
 * human check, which headers go out, which backend addresses are accepted, and how a 401 leads to
 * a token refresh. Two helpers turn the callback calls into blocking ones, so a test can register
 * replies, send, and then inspect both the result and what the server recorded. Tests that need a
 * session store it before make(), and the manager then works from those tokens. The last tests
 * cover the signed-out phase, phase equality and reading the assurance level from a token.
 */
#include "AuthFixture.h"

namespace {

// Outcome of one requestData call, copied out of the callback. An HTTP error status is not an
// error here: it arrives in the reply, and the error field is for requests that got no answer or
// were stopped before sending.
struct Sent
{
    std::optional<AuthManager::AuthError> error;
    AuthManager::Reply reply;
};

// Runs requestData and blocks until its callback has filled the result and fired the waiter. An
// empty method leaves the choice to requestData, which uses POST when there is a body and GET when
// there is none.
Sent send(AuthManager *auth, const QString &path, const std::optional<QJsonObject> &body,
          const std::optional<QString> &bearer = std::nullopt, const QByteArray &method = {})
{
    Waiter w;
    Sent s;
    auth->requestData(path, body, bearer, method, [&](std::optional<AuthManager::AuthError> e, AuthManager::Reply r) {
        s = {e, r};
        w.fire();
    });
    EXPECT_TRUE(w.wait());
    return s;
}

// Outcome of one authorizedRequest call. A status of -1 means that no callback has filled it in,
// so it can't be mistaken for an HTTP answer.
struct Authorized
{
    std::optional<AuthManager::AuthError> error;
    int status = -1;
    QJsonObject object;
};

// Blocking form of authorizedRequest for a GET without a body. No bearer is passed in, because
// authorizedRequest takes it from the stored session and may refresh it on the way.
Authorized authorized(AuthManager *auth, const QString &path)
{
    Waiter w;
    Authorized a;
    auth->authorizedRequest(path, std::nullopt, "GET", [&](std::optional<AuthManager::AuthError> e, int status, QJsonObject o) {
        a = {e, status, o};
        w.fire();
    });
    EXPECT_TRUE(w.wait());
    return a;
}

} // namespace

TEST_F(AuthTest, HumanCheckOnlyForListedPathsWithABody)
{
    make();
    server.setFallback([](const HttpTestServer::Request &) { return HttpTestServer::Reply{200, "{}"}; });
    gate.result = {QStringLiteral("captcha-token-1"), false};

    struct Case
    {
        QString path;
        std::optional<QJsonObject> body;
        bool checked;
    };
    // The same path can go either way. An otp request without a body is not checked, while an
    // empty object still counts as a body. For the token path the grant type in the query decides:
    // password is checked even with further parameters behind it, refresh_token is not, so a
    // refresh in the background never brings up the check.
    const Case cases[] = {
        {"/auth/v1/otp", std::nullopt, false},
        {"/auth/v1/otp", QJsonObject{}, true},
        {"/auth/v1/token?grant_type=password&extra=1", QJsonObject{{"email", "a@b.co"}}, true},
        {"/auth/v1/signup", QJsonObject{}, true},
        {"/auth/v1/resend", QJsonObject{}, true},
        {"/auth/v1/recover", QJsonObject{}, true},
        {"/auth/v1/token?grant_type=refresh_token", QJsonObject{}, false},
        {"/auth/v1/verify", QJsonObject{}, false},
    };
    for (const Case &c : cases) {
        server.clearRequests();
        // The gate's counter runs on through all cases, so only the difference shows whether this
        // request asked for a check.
        const int before = gate.calls;
        const Sent s = send(auth.get(), c.path, c.body);
        ASSERT_FALSE(s.error) << c.path.toStdString();
        EXPECT_EQ(gate.calls - before, c.checked ? 1 : 0) << c.path.toStdString();
        ASSERT_EQ(server.requests().size(), 1);
        const auto body = bodyOf(server.requests().first());
        // The token must be in the body exactly when the gate was asked; a leftover from an
        // earlier case would show up here.
        EXPECT_EQ(body.contains("gotrue_meta_security"), c.checked) << c.path.toStdString();
        if (c.checked) {
            EXPECT_EQ(body["gotrue_meta_security"].toObject()["captcha_token"], "captcha-token-1");
        }
        EXPECT_EQ(server.requests().first().method, c.body ? "POST" : "GET");
    }
}

TEST_F(AuthTest, HumanCheckOffOrFailing)
{
    make();
    server.setFallback([](const HttpTestServer::Request &) { return HttpTestServer::Reply{200, "{}"}; });

    // Neither a token nor a failure: the request goes out without the security field.
    gate.result = {};
    EXPECT_FALSE(send(auth.get(), "/auth/v1/otp", QJsonObject{{"email", "a@b.co"}}).error);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_FALSE(bodyOf(server.requests().first()).contains("gotrue_meta_security"));

    server.clearRequests();
    // A failed check, in contrast, stops the request before anything is sent, and the caller gets
    // a text fit to show to the user.
    gate.result = {std::nullopt, true};
    const Sent s = send(auth.get(), "/auth/v1/signup", QJsonObject{});
    ASSERT_TRUE(s.error);
    EXPECT_EQ(s.error->kind, AuthManager::AuthError::Kind::Message);
    EXPECT_EQ(s.error->text, "Couldn't confirm you're a person. Check your internet connection and try again.");
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AuthTest, RequestHeadersAndStatus)
{
    make();
    // An unusual status with a body that isn't JSON still counts as an answer: the status is
    // passed on and the object reads as empty.
    server.on("GET", "/auth/v1/user", {418, "not json"});
    const Sent s = send(auth.get(), "/auth/v1/user", std::nullopt, QStringLiteral("bearer-1"));
    ASSERT_FALSE(s.error);
    EXPECT_EQ(s.reply.status, 418);
    EXPECT_TRUE(s.reply.object().isEmpty());
    const auto &r = server.requests().first();
    EXPECT_EQ(r.headers.value("apikey"), "sb_publishable_0123456789abcdefghijklmnopqrstu");
    EXPECT_EQ(r.headers.value("content-type"), "application/json");
    EXPECT_EQ(r.headers.value("authorization"), "Bearer bearer-1");

    // Here the connection ends without an HTTP answer, which is the case reported as a Transport
    // error.
    server.on("GET", "/gone", {200, "", {}, 0, true});
    const Sent lost = send(auth.get(), "/gone", std::nullopt);
    ASSERT_TRUE(lost.error);
    EXPECT_EQ(lost.error->kind, AuthManager::AuthError::Kind::Transport);
}

TEST_F(AuthTest, BackendAddressMustBeHttpsOrLoopback)
{
    make();
    // Set after make() and still in force, so the address is looked up for the request and not
    // fixed when the manager is built. A refused address surfaces as a Transport error.
    qputenv("SARVEL_BACKEND_URL", "http://example.org");
    const Sent s = send(auth.get(), "/auth/v1/user", std::nullopt);
    ASSERT_TRUE(s.error);
    EXPECT_EQ(s.error->kind, AuthManager::AuthError::Kind::Transport);
    EXPECT_TRUE(server.requests().isEmpty());
    // https is accepted for a remote host, plain http only for this machine. A port and a lone
    // trailing slash are fine.
    for (const char *ok : {"https://abc.example.co", "http://127.0.0.1:5000", "http://localhost:8080/"}) {
        qputenv("SARVEL_BACKEND_URL", ok);
        EXPECT_TRUE(Endpoints::backend().has_value()) << ok;
    }
    // Plain http fails even for a private network address, a path after the host is refused, and
    // so is another scheme on localhost.
    for (const char *bad : {"http://10.0.0.2", "https://a.example/path", "ftp://localhost", ""}) {
        qputenv("SARVEL_BACKEND_URL", bad);
        EXPECT_FALSE(Endpoints::backend().has_value()) << bad;
    }
}

TEST_F(AuthTest, AddressesComeFromTheEnvironmentNeverFromThePreferencesFile)
{
    // Any program of the student's can write the preferences file: an address there would
    // send tokens and keys to whoever it names.
    HttpTestServer elsewhere;
    ASSERT_TRUE(elsewhere.start());
    const QString there = elsewhere.baseUrl().toString(QUrl::StripTrailingSlash);
    const char *names[] = {"backend",    "anthropic", "openai",    "gemini",  "canvas",       "classroom",  "classroom-oauth",
                           "elevenlabs", "pwned",     "turnstile", "product", "video-lookup", "update-site"};
    for (const char *name : names) {
        prefs()->setValue(QStringLiteral("endpoint.") + QLatin1String(name), there);
        // Only the backend differs from the fallback, because the fixture sets its environment
        // variable to the test server. The value just written to preferences must have no effect
        // on any name in the list.
        EXPECT_EQ(Endpoints::base(QLatin1String(name), QStringLiteral("https://fallback.example")),
                  QUrl(name == QByteArray("backend") ? server.baseUrl().toString(QUrl::StripTrailingSlash)
                                                     : QStringLiteral("https://fallback.example")))
            << name;
    }
    make();
    server.on("GET", "/auth/v1/user", {200, "{}"});
    ASSERT_FALSE(send(auth.get(), "/auth/v1/user", std::nullopt, QStringLiteral("bearer-1")).error);
    EXPECT_EQ(server.requests().size(), 1);

    // With the variable gone there is no backend, so the request fails instead of turning to the
    // address still held in preferences.
    qunsetenv("SARVEL_BACKEND_URL");
    EXPECT_FALSE(Endpoints::backend().has_value()) << "no backend rather than the file's";
    EXPECT_TRUE(send(auth.get(), "/auth/v1/user", std::nullopt, QStringLiteral("bearer-1")).error);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(AuthTest, TheSessionIsNotFollowedToAnotherHost)
{
    HttpTestServer elsewhere;
    ASSERT_TRUE(elsewhere.start());
    elsewhere.setFallback([](const HttpTestServer::Request &) { return HttpTestServer::Reply{200, "{}"}; });
    // A 307 asks the client to repeat the same request at the new address. Following it would
    // carry the authorization and apikey headers to the second server.
    HttpTestServer::Reply moved{307, "{}"};
    QUrl to = elsewhere.baseUrl();
    to.setPath(QStringLiteral("/auth/v1/user"));
    moved.headers.append({"Location", to.toEncoded()});
    server.on("GET", "/auth/v1/user", moved);
    make();
    const Sent s = send(auth.get(), "/auth/v1/user", std::nullopt, QStringLiteral("bearer-secret"));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(elsewhere.requests().isEmpty()) << "the bearer and the key went to another host";
    // Either an error or the bare 307 will do; what matters is that the second server saw no
    // request.
    EXPECT_TRUE(s.error || s.reply.status == 307);
}

TEST_F(AuthTest, AuthorizedRequestWithoutTokensSendsNothing)
{
    make();
    // With no session stored, the call fails before the network and asks the user to sign in.
    const Authorized a = authorized(auth.get(), "/rest/v1/feedback");
    ASSERT_TRUE(a.error);
    EXPECT_EQ(a.error->text, "Sign in again to continue.");
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AuthTest, UnauthorizedWithoutRefreshTokenComesBack)
{
    storeSession(QStringLiteral("access-old"), std::nullopt);
    make();
    // There is no refresh token to try, so the 401 is handed back with its status and body and
    // without an error.
    server.on("GET", "/rest/v1/feedback", {401, json({{"msg", "expired"}})});
    const Authorized a = authorized(auth.get(), "/rest/v1/feedback");
    EXPECT_FALSE(a.error);
    EXPECT_EQ(a.status, 401);
    EXPECT_EQ(a.object["msg"], "expired");
    EXPECT_TRUE(requestsTo("/auth/v1/token").isEmpty());
}

TEST_F(AuthTest, OneRefreshThenOneRetry)
{
    storeSession(QStringLiteral("access-old"), QStringLiteral("refresh-old"));
    make();
    // The same 401 answers the first try and the retry, which shows that the second one does not
    // start another refresh.
    server.on("GET", "/rest/v1/feedback", {401, "{}"});
    // The refresh answers without a refresh token: the stored one is removed.
    server.on("POST", "/auth/v1/token", {200, json({{"access_token", "access-new"}})});
    const Authorized a = authorized(auth.get(), "/rest/v1/feedback");
    EXPECT_FALSE(a.error);
    EXPECT_EQ(a.status, 401); // the retry's answer, not refreshed again
    ASSERT_EQ(requestsTo("/auth/v1/token").size(), 1);
    // The grant type travels in the query and the old refresh token in the body.
    EXPECT_EQ(requestsTo("/auth/v1/token").first().query, "grant_type=refresh_token");
    EXPECT_EQ(bodyOf(requestsTo("/auth/v1/token").first())["refresh_token"], "refresh-old");
    const auto feedback = requestsTo("/rest/v1/feedback");
    ASSERT_EQ(feedback.size(), 2);
    // The retry must carry the new access token; with the old one the refresh would have been
    // pointless.
    EXPECT_EQ(feedback[1].headers.value("authorization"), "Bearer access-new");
    EXPECT_EQ(stored("accessToken"), std::optional<QString>("access-new"));
    EXPECT_FALSE(stored("refreshToken"));

    // With the refresh token gone, the next 401 comes back as it is.
    const Authorized again = authorized(auth.get(), "/rest/v1/feedback");
    EXPECT_EQ(again.status, 401);
    EXPECT_EQ(requestsTo("/auth/v1/token").size(), 1);
}

TEST_F(AuthTest, RefusedRefreshReadsAsExpiredSession)
{
    storeSession(QStringLiteral("access-old"), QStringLiteral("refresh-old"));
    make();
    server.on("GET", "/rest/v1/feedback", {401, "{}"});
    // A refused refresh replaces the original 401 with an error, unlike the case without a refresh
    // token, where the 401 itself comes back.
    server.on("POST", "/auth/v1/token", {400, json({{"error_code", "refresh_token_already_used"}})});
    const Authorized a = authorized(auth.get(), "/rest/v1/feedback");
    ASSERT_TRUE(a.error);
    EXPECT_EQ(a.error->text, "Your session expired. Sign out and sign in again.");
}

TEST_F(AuthTest, ConcurrentUnauthorizedCallsShareOneRefresh)
{
    storeSession(QStringLiteral("access-old"), QStringLiteral("refresh-old"));
    make();
    // A rotating backend: each refresh token works once.
    QSet<QString> usedRefreshTokens;
    int refreshes = 0;
    // Acts as the rotating backend: a refresh token seen before gets a 400. If each of the three
    // calls refreshed on its own, the later ones would send refresh-old again and end in an
    // expired session error.
    server.setFallback([&](const HttpTestServer::Request &r) -> HttpTestServer::Reply {
        if (r.path == "/auth/v1/token") {
            const QString token = bodyOf(r)["refresh_token"].toString();
            if (usedRefreshTokens.contains(token))
                return {400, json({{"error_code", "refresh_token_already_used"}})};
            usedRefreshTokens.insert(token);
            ++refreshes;
            return {200, json({{"access_token", "access-new"}, {"refresh_token", "refresh-new"}}), {}, 50};
        }
        if (r.headers.value("authorization") == "Bearer access-new")
            return {200, json({{"ok", true}})};
        return {401, "{}"};
    });

    Waiter w;
    QList<Authorized> results;
    // All three start before the wait, so they overlap while the stored access token is still the
    // old one.
    for (int i = 0; i < 3; ++i) {
        auth->authorizedRequest("/rest/v1/feedback", std::nullopt, "GET",
                                [&](std::optional<AuthManager::AuthError> e, int s, QJsonObject o) {
                                    results.append({e, s, o});
                                    // Fires on the third result only, so the list the callbacks
                                    // write to stays alive until they have all run.
                                    if (results.size() == 3)
                                        w.fire();
                                });
    }
    ASSERT_TRUE(w.wait());
    // Counts accepted refreshes; the next check counts requests to the token path and so would
    // also catch a refused second attempt.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(requestsTo("/auth/v1/token").size(), 1);
    for (const Authorized &a : results) {
        EXPECT_FALSE(a.error);
        EXPECT_EQ(a.status, 200);
    }
    EXPECT_EQ(stored("refreshToken"), std::optional<QString>("refresh-new"));
}

TEST_F(AuthTest, SignedOutAssignmentAlwaysAsksTheUpdater)
{
    make();
    auth->setJustSignedIn(true);
    // The second call finds the phase already signed out, yet the updater is asked again: it is
    // the assignment that triggers it, not a change of phase. The just-signed-in flag is cleared
    // as well.
    auth->cancelEmailCode();
    auth->cancelEmailCode();
    EXPECT_EQ(updater.asked, 2);
    EXPECT_FALSE(auth->justSignedIn());
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedOut));
}

TEST(AuthPhaseRecord, EqualByCaseAndValues)
{
    EXPECT_EQ(AuthPhase::needsEmailCode("a@b.co", true), AuthPhase::needsEmailCode("a@b.co", true));
    EXPECT_NE(AuthPhase::needsEmailCode("a@b.co", true), AuthPhase::needsEmailCode("a@b.co", false));
    // Same address but different steps of the password reset, so the two must differ.
    EXPECT_NE(AuthPhase::resetCode("a@b.co"), AuthPhase::resetNewPassword("a@b.co"));
    EXPECT_EQ(AuthPhase::signedIn({"1", "a@b.co", QString("A")}), AuthPhase::signedIn({"1", "a@b.co", QString("A")}));
    EXPECT_NE(AuthPhase::signedIn({"1", "a@b.co", QString("A")}), AuthPhase::signedIn({"1", "a@b.co", std::nullopt}));
    // A default-built phase is the restoring one, which is where a new manager begins.
    EXPECT_EQ(AuthPhase().name(), "restoring");
    EXPECT_EQ(AuthPhase::needsMFA("f").name(), "needsMFA");
}

TEST(AuthAssurance, ReadsTheLevelClaim)
{
    EXPECT_EQ(AuthManager::assuranceLevel(jwt("aal2")), std::optional<QString>("aal2"));
    EXPECT_EQ(AuthManager::assuranceLevel(jwt("aal1")), std::optional<QString>("aal1"));
    EXPECT_FALSE(AuthManager::assuranceLevel(std::nullopt));
    // Malformed tokens give no level instead of failing: one has no payload part, one has a
    // payload that isn't base64, and one decodes to a JSON array where an object is needed.
    EXPECT_FALSE(AuthManager::assuranceLevel(QString("only-one-piece")));
    EXPECT_FALSE(AuthManager::assuranceLevel(QString("a.%%%.c")));
    EXPECT_FALSE(AuthManager::assuranceLevel(QString("a.") + QString::fromLatin1(QByteArray("[1]").toBase64()) + ".c"));
}
