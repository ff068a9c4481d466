/*
 * Follows a launch from the stored session to a settled phase. The manager reads the keyring,
 * shows the cached user if there is one, and then asks the backend whether the session still
 * holds. A refusal erases the session, while an unreachable backend or a locked keyring keeps it
 * and schedules another check. Tests store the session and set the server's replies before
 * start(), then use settle to let the answers arrive. Later checks are set off by calling
 * reverifyTick directly, so no test waits for the schedule.
 */
#include "AuthFixture.h"

#include <QSignalSpy>

namespace {

// Waits until the phase is no longer `restoring` and the launch check has had its answer.
void settle(AuthManager *auth, HttpTestServer &server, int requests)
{
    // The number is the total the server has seen so far, not how many are still to come: a test
    // that settled on 1 passes 2 after its next check.
    if (requests > 0) {
        ASSERT_TRUE(server.waitForRequests(requests, 10000));
    }
    // Let the replies reach the service.
    Waiter w;
    // The server counts a request when it arrives, before the client has handled the answer. These
    // 50 ms keep the event loop running so that the phase and the stored tokens can catch up.
    QTimer::singleShot(50, [&w] { w.fire(); });
    w.wait();
    (void)auth;
}

} // namespace

TEST_F(AuthTest, NoStoredTokenSignsOutAtOnce)
{
    make()->start();
    // start() returns before the keyring has answered, so the phase is still restoring and the spy
    // can be attached in time for the change.
    EXPECT_TRUE(auth->phase().is(AuthPhase::Restoring));
    QSignalSpy spy(auth.get(), &AuthManager::phaseChanged);
    ASSERT_TRUE(spy.wait(30000));
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedOut));
    EXPECT_TRUE(server.requests().isEmpty());
    // Without a session there is nothing to check later, unlike with a locked keyring.
    EXPECT_FALSE(auth->isReverifyScheduled());
}

TEST_F(AuthTest, CachedUserIsShownBeforeTheCheck)
{
    struct Case
    {
        QString lastUser;
        QString aal;
        AuthPhase::Kind expected;
    };
    // The cached user is three lines: id, email and factor id, where the factor may be empty. With
    // a factor, an aal1 token leads to NeedsMFA and an aal2 token to SignedIn. Two lines, four
    // lines or an empty id make the record unusable, and the phase stays at restoring.
    const Case cases[] = {
        {"user-1\nada@example.org\n", "aal1", AuthPhase::SignedIn},
        {"user-1\nada@example.org\nfactor-1", "aal1", AuthPhase::NeedsMFA},
        {"user-1\nada@example.org\nfactor-1", "aal2", AuthPhase::SignedIn},
        {"user-1\nada@example.org", "aal1", AuthPhase::Restoring},
        {"user-1\nada@example.org\nf\nextra", "aal1", AuthPhase::Restoring},
        {"\nada@example.org\n", "aal1", AuthPhase::Restoring},
    };
    for (const Case &c : cases) {
        settleKeyring();
        secrets.items.clear();
        storeSession(jwt(c.aal), QStringLiteral("refresh-1"), c.lastUser);
        make();
        startAndReadKeyring();
        EXPECT_EQ(auth->phase().kind(), c.expected) << c.lastUser.toStdString() << " " << c.aal.toStdString();
        if (c.expected == AuthPhase::NeedsMFA) {
            EXPECT_EQ(auth->phase().factorID(), "factor-1");
        }
        if (c.expected == AuthPhase::SignedIn) {
            EXPECT_EQ(auth->user()->email, "ada@example.org");
        }
        auth.reset();
    }
}

TEST_F(AuthTest, LaunchCheckRefreshesAnExpiredSession)
{
    storeSession(jwt("aal1", "old"), QStringLiteral("refresh-1"), QStringLiteral("user-1\nada@example.org\n"));
    const QString fresh = jwt("aal1", "new");
    secretsUsed.append(fresh);
    // Only the new token is accepted. The launch check therefore takes three requests: the user
    // call that gets a 401, the refresh, and the user call again.
    server.setFallback([&](const HttpTestServer::Request &r) -> HttpTestServer::Reply {
        if (r.path == "/auth/v1/token")
            return {200, json({{"access_token", fresh}, {"refresh_token", "refresh-2"}})};
        if (r.headers.value("authorization") == "Bearer " + fresh.toUtf8())
            return userReply();
        return {401, "{}"};
    });
    make()->start();
    settle(auth.get(), server, 3);
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedIn));
    // The cached record holds no name, so this one can only come from the server's answer.
    EXPECT_EQ(auth->user()->name, std::optional<QString>("Ada L"));
    // Restoring a session does not count as signing in just now.
    EXPECT_FALSE(auth->justSignedIn());
    EXPECT_EQ(stored("accessToken"), std::optional<QString>(fresh));
    EXPECT_EQ(stored("refreshToken"), std::optional<QString>("refresh-2"));
    EXPECT_FALSE(auth->isReverifyScheduled());
}

TEST_F(AuthTest, LaunchCheckDropsARefusedSession)
{
    storeSession(jwt("aal1"), QStringLiteral("refresh-1"), QStringLiteral("user-1\nada@example.org\n"));
    // The 401 and the refused refresh together prove the session dead, so both tokens and the
    // cached user are erased.
    server.on("GET", "/auth/v1/user", {401, "{}"});
    server.on("POST", "/auth/v1/token", {400, "{}"});
    make()->start();
    settle(auth.get(), server, 2);
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedOut));
    EXPECT_FALSE(stored("accessToken"));
    EXPECT_FALSE(stored("refreshToken"));
    EXPECT_FALSE(stored("lastUser"));
}

TEST_F(AuthTest, UnreachableBackendKeepsTheCachedPhaseAndChecksAgain)
{
    storeSession(jwt("aal1"), QStringLiteral("refresh-1"), QStringLiteral("user-1\nada@example.org\n"));
    // A 500 says nothing about the session, so the cached phase and the tokens stay and a further
    // check is scheduled.
    server.on("GET", "/auth/v1/user", {500, "{}"});
    make()->start();
    settle(auth.get(), server, 1);
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedIn));
    EXPECT_TRUE(auth->isReverifyScheduled());
    EXPECT_TRUE(stored("accessToken"));

    // Still down at the next check: it keeps checking.
    auth->reverifyTick();
    settle(auth.get(), server, 2);
    EXPECT_TRUE(auth->isReverifyScheduled());

    // Signing out ends the loop.
    await([&](auto done) { auth->signOut("local", AuthManager::Done(done)); });
    EXPECT_FALSE(auth->isReverifyScheduled());
}

TEST_F(AuthTest, ReverifySignsInOnceTheBackendAnswers)
{
    // No cached user this time, so there is nothing to show while the backend is down.
    storeSession(jwt("aal1"), QStringLiteral("refresh-1"));
    server.on("GET", "/auth/v1/user", {503, "{}"});
    make()->start();
    settle(auth.get(), server, 1);
    // Nothing cached: signed out while the tokens stay.
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedOut));
    EXPECT_TRUE(stored("accessToken"));
    // Replaces the 503 registered above for the same method and path.
    server.on("GET", "/auth/v1/user", userReply());
    auth->reverifyTick();
    settle(auth.get(), server, 2);
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedIn));
    EXPECT_FALSE(auth->isReverifyScheduled());
    // A successful check writes the cached user for the next launch; the last line is empty when
    // there is no verified factor.
    EXPECT_EQ(stored("lastUser"), std::optional<QString>("user-1\nada@example.org\n"));
}

TEST_F(AuthTest, RefreshTokenAloneTakesTheRefreshPath)
{
    // Without an access token the cached user is still shown at once, as it names no factor that
    // would call for a second step.
    storeSession(std::nullopt, QStringLiteral("refresh-1"), QStringLiteral("user-1\nada@example.org\n"));
    const QString fresh = jwt("aal1", "new");
    secretsUsed.append(fresh);
    server.on("POST", "/auth/v1/token", {200, json({{"access_token", fresh}, {"refresh_token", "refresh-2"}})});
    server.on("GET", "/auth/v1/user", userReply());
    make();
    startAndReadKeyring();
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedIn));
    // Two requests are enough: the refresh comes first, so no user call is spent on a missing
    // token.
    settle(auth.get(), server, 2);
    EXPECT_EQ(requestsTo("/auth/v1/token").size(), 1);
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedIn));
    EXPECT_FALSE(auth->isReverifyScheduled());
    EXPECT_EQ(stored("accessToken"), std::optional<QString>(fresh));
}

TEST_F(AuthTest, LockedKeyringIsNotASignOut)
{
    storeSession(jwt("aal1"), QStringLiteral("refresh-1"), QStringLiteral("user-1\nada@example.org\n"));
    // Unavailable is not the same as empty. Both end signed out, but here the session may still
    // exist, so a check stays scheduled.
    secrets.unavailable = true;
    make()->start();
    QSignalSpy spy(auth.get(), &AuthManager::phaseChanged);
    ASSERT_TRUE(spy.wait(30000));
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedOut));
    EXPECT_TRUE(auth->isReverifyScheduled());
    EXPECT_TRUE(server.requests().isEmpty());

    // The keyring opens: the session is still there and is checked.
    secrets.unavailable = false;
    server.on("GET", "/auth/v1/user", userReply());
    auth->reverifyTick();
    settle(auth.get(), server, 1);
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedIn));
    EXPECT_TRUE(stored("accessToken"));
}

TEST_F(AuthTest, UserReplyFields)
{
    storeSession(jwt("aal2"), QStringLiteral("refresh-1"));
    // Only a verified totp factor counts: the first is unverified, the second is a phone, so
    // f-good is picked although it comes last.
    QJsonArray factors{
        QJsonObject{{"id", "f-unverified"}, {"factor_type", "totp"}, {"status", "unverified"}},
        QJsonObject{{"id", "f-phone"}, {"factor_type", "phone"}, {"status", "verified"}},
        QJsonObject{{"id", "f-good"}, {"factor_type", "totp"}, {"status", "verified"}},
    };
    server.on("GET", "/auth/v1/user",
              {200,
               json({{"id", "user-1"}, {"factors", factors}, {"user_metadata", QJsonObject{{"full_name", "   "}, {"name", "Ada"}}}})});
    make()->start();
    settle(auth.get(), server, 1);
    // The aal2 token already satisfies that factor, so the phase is SignedIn and not NeedsMFA.
    ASSERT_TRUE(auth->phase().is(AuthPhase::SignedIn));
    EXPECT_EQ(auth->user()->email, "");
    // The blank full_name gives no name, and the separate name field is not used in its place. A
    // missing email reads as an empty string and does not fail the check.
    EXPECT_FALSE(auth->user()->name);
    EXPECT_EQ(auth->totpFactorID(), std::optional<QString>("f-good"));
}
