/*
 * Checks the sign-in throttle: how many wrong passwords pass before a lock, how long each lock
 * lasts, and what adds to the count. The test server refuses the password by default, so a
 * failSignIn call that gets through adds one failure. The count and the end of the lock are read
 * back from preferences under auth.throttle, and time moves through the fixture's clock, so no
 * test waits out a real lock.
 */
#include "AuthFixture.h"

namespace {
const QString kGuessedPassword = QStringLiteral("wrong-horse-battery");
}

class AuthLockoutTest : public AuthTest
{
protected:
    void SetUp() override
    {
        AuthTest::SetUp();
        secretsUsed.append(kGuessedPassword);
        server.on("POST", "/auth/v1/token", {400, json({{"error_code", "invalid_credentials"}})});
        make();
    }

    void failSignIn()
    {
        await([&](auto done) { auth->signIn("ada@example.org", kGuessedPassword, AuthManager::Done(done)); });
    }

    // Whole seconds from the test clock to the stored end of the lock; 0 when no valid date is
    // stored, which the tests read as not locked.
    qint64 lockSeconds() const
    {
        const QDateTime until = prefs()->dateValue("auth.throttle.lockedUntil");
        return until.isValid() ? clock.now().secsTo(until) : 0;
    }
};

TEST_F(AuthLockoutTest, LockLengthsDoubleUpToFiveMinutes)
{
    for (int i = 1; i <= 4; ++i) {
        failSignIn();
        EXPECT_EQ(auth->errorMessage(), std::optional<QString>("Email or password is incorrect."));
        EXPECT_EQ(lockSeconds(), 0) << i;
    }
    // Failures 5 to 10. The length doubles from 30 to 240; the next doubling would give 480 and is
    // cut to 300.
    const qint64 expected[] = {30, 60, 120, 240, 300, 300};
    for (qint64 length : expected) {
        failSignIn();
        EXPECT_EQ(auth->errorMessage(), std::optional<QString>("Email or password is incorrect."));
        EXPECT_EQ(lockSeconds(), length);
        // One millisecond past the end of the lock, so the next attempt is sent and counted
        // instead of refused.
        clock.advance(length * 1000 + 1);
    }
    // 4 free failures plus 6 that locked: waiting out a lock does not reset the count.
    EXPECT_EQ(prefs()->intValue("auth.throttle.failures"), 10);
}

TEST_F(AuthLockoutTest, RefusalNamesTheSecondsLeftRoundedUp)
{
    for (int i = 0; i < 5; ++i)
        failSignIn();
    const int before = server.requests().size();
    auth->setNoticeMessage(QStringLiteral("A new code is on its way."));

    // 30 - 10.5 leaves 19.5 seconds, which the message rounds up to 20. The refusal also leaves
    // the notice as it was.
    clock.advanceSeconds(10.5);
    failSignIn();
    EXPECT_EQ(auth->errorMessage(), std::optional<QString>("Too many attempts. Try again in 20 seconds."));
    EXPECT_EQ(auth->noticeMessage(), std::optional<QString>("A new code is on its way."));
    EXPECT_FALSE(auth->isWorking());

    // 29.8 seconds have now passed; the 0.2 left reads as 1, not 0.
    clock.advanceSeconds(19.3);
    failSignIn();
    EXPECT_EQ(auth->errorMessage(), std::optional<QString>("Too many attempts. Try again in 1 seconds."));
    EXPECT_EQ(server.requests().size(), before);
    // Seven attempts were made, but the two refused ones neither reached the server nor added to
    // the count.
    EXPECT_EQ(prefs()->intValue("auth.throttle.failures"), 5);
}

TEST_F(AuthLockoutTest, NetworkFailuresNeverCount)
{
    failSignIn();
    server.on("POST", "/auth/v1/token", {200, "", {}, 0, true});
    failSignIn();
    EXPECT_EQ(auth->errorMessage(), std::optional<QString>("Couldn't reach the server. Check your connection."));
    EXPECT_EQ(prefs()->intValue("auth.throttle.failures"), 1);
}

TEST_F(AuthLockoutTest, NotThrottledOperationsRunWhileLocked)
{
    for (int i = 0; i < 5; ++i)
        failSignIn();
    // The throttle lives in preferences, so it outlasts the manager that is rebuilt here to pick
    // up the stored session.
    storeSession(jwt("aal1"), QStringLiteral("refresh-1"));
    auth.reset();
    make();
    // The 500 gives enrollment its own error text, which shows that the call reached the server
    // and was not turned away by the lock.
    server.on("POST", "/auth/v1/factors", {500, "{}"});
    await([&](auto done) { auth->beginTOTPEnrollment(std::function<void(std::optional<AuthEnrollment>)>(done)); });
    EXPECT_EQ(auth->errorMessage(), std::optional<QString>("Couldn't start authenticator setup. Try again."));
    EXPECT_EQ(requestsTo("/auth/v1/factors").size(), 1);
    EXPECT_EQ(prefs()->intValue("auth.throttle.failures"), 5);
}

TEST_F(AuthLockoutTest, ASuccessClearsTheCount)
{
    for (int i = 0; i < 3; ++i)
        failSignIn();
    // The password is now accepted. The count is cleared at that point, although the user still
    // has an email code to enter.
    server.on("POST", "/auth/v1/token", {200, json({{"access_token", "proving"}})});
    server.on("POST", "/auth/v1/logout", {204, ""});
    server.on("POST", "/auth/v1/otp", {200, "{}"});
    failSignIn();
    EXPECT_TRUE(auth->phase().is(AuthPhase::NeedsEmailCode));
    EXPECT_EQ(prefs()->intValue("auth.throttle.failures"), 0);
    EXPECT_FALSE(prefs()->contains("auth.throttle.lockedUntil"));
}
