// The launch read of the stored session goes to the keyring off the GUI thread: a keyring that
// takes its time (an unlock prompt waiting on the student) leaves the window's event loop running
// on the loader, and the cached phase follows once it answers.
#include "AuthFixture.h"
#include "SlowSecretStore.h"

#include <QThread>

namespace {
// Counts the GUI thread's events while it lives.
struct Ticker
{
    Ticker()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (++ticks >= wanted)
                reached.fire();
        });
        timer.start(5);
    }
    // Runs the event loop until `n` ticks have passed.
    bool waitFor(int n)
    {
        wanted = n;
        return ticks >= n || reached.wait();
    }
    QTimer timer;
    int ticks = 0;
    int wanted = 1 << 30;
    Waiter reached;
};
} // namespace

class AuthSlowKeyringTest : public AuthTest
{
protected:
    void SetUp() override
    {
        AuthTest::SetUp();
        keyring.target = &slow;
    }
    void TearDown() override
    {
        // Never leave the keyring's worker blocked for the next test.
        slow.release();
        auth.reset();
        AuthTest::TearDown();
        EXPECT_EQ(slow.onGuiThread.load(), 0) << "a keyring call ran on the GUI thread";
    }

    SlowSecretStore slow;
};

TEST_F(AuthSlowKeyringTest, TheEventLoopRunsWhileTheKeyringWaits)
{
    const QString svc = AuthManager::kSessionService;
    const QString access = jwt("aal1");
    secretsUsed << access;
    slow.inner.items.insert({svc, "accessToken"}, access);
    slow.inner.items.insert({svc, "refreshToken"}, "refresh-1");
    slow.inner.items.insert({svc, "lastUser"}, "user-1\nada@example.org\n");
    server.on("GET", "/auth/v1/user", userReply());

    make();
    QSignalSpy read(auth.get(), &AuthManager::storedSessionRead);
    auth->start();
    EXPECT_TRUE(auth->phase().is(AuthPhase::Restoring));

    // The GUI thread keeps serving events while the keyring holds the read.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);
    Waiter w;
    QTimer::singleShot(200, [&w] { w.fire(); });
    ASSERT_TRUE(w.wait());
    ticker.stop();
    EXPECT_GE(ticks, 2);
    EXPECT_GE(slow.waiting.load(), 1);
    EXPECT_NE(slow.readerThread.load(), QThread::currentThread());
    EXPECT_TRUE(auth->phase().is(AuthPhase::Restoring)) << "the loader stays until the keyring answers";
    EXPECT_TRUE(read.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty()) << "nothing is asked before the session is known";

    // The keyring answers: the cached user shows at once, then the backend confirms it.
    QSignalSpy phase(auth.get(), &AuthManager::phaseChanged);
    slow.release();
    ASSERT_TRUE(read.wait(30000));
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedIn));
    EXPECT_EQ(auth->user()->email, "ada@example.org");
    while (!auth->user()->name && phase.wait(5000)) {}
    EXPECT_EQ(auth->user()->name, std::optional<QString>("Ada L"));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(AuthSlowKeyringTest, NoStoredSessionSignsOutOnceTheKeyringAnswers)
{
    make();
    QSignalSpy phase(auth.get(), &AuthManager::phaseChanged);
    auth->start();
    Waiter w;
    QTimer::singleShot(100, [&w] { w.fire(); });
    ASSERT_TRUE(w.wait());
    EXPECT_TRUE(phase.isEmpty());
    EXPECT_TRUE(auth->phase().is(AuthPhase::Restoring));

    slow.release();
    ASSERT_TRUE(phase.wait(30000));
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedOut));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AuthSlowKeyringTest, SignInFinishesWhileTheKeyringStillWaits)
{
    make();
    slow.release();
    startAndReadKeyring();
    ASSERT_TRUE(auth->phase().is(AuthPhase::SignedOut));
    slow.close();

    const QString kept = jwt("aal1", "kept");
    secretsUsed << kept;
    server.on("POST", "/auth/v1/token", {200, json({{"access_token", "proving-token"}, {"refresh_token", "proving-refresh"}})});
    server.on("POST", "/auth/v1/logout", {204, ""});
    server.on("POST", "/auth/v1/otp", {200, "{}"});
    server.on("POST", "/auth/v1/verify", {200, json({{"access_token", kept}, {"refresh_token", "kept-refresh"}})});
    server.on("GET", "/auth/v1/user", userReply());

    Ticker ticker;
    await([&](auto done) { auth->signIn("ada@example.org", "Orbit-Lamp-Kettle-42", AuthManager::Done(done)); });
    ASSERT_TRUE(awaitBool([&](auto done) { auth->verifyEmailCode("482913", done); }));
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedIn)) << "signed in while the keyring still waits";
    ASSERT_TRUE(ticker.waitFor(ticker.ticks + 10));
    EXPECT_GE(slow.waiting.load(), 1);
    EXPECT_TRUE(slow.inner.items.isEmpty());

    // The keyring answers: the session and the last user are kept, in the order stored.
    slow.release();
    settleKeyring();
    const QString svc = AuthManager::kSessionService;
    EXPECT_EQ(slow.inner.items.value({svc, "accessToken"}), kept);
    EXPECT_EQ(slow.inner.items.value({svc, "refreshToken"}), "kept-refresh");
    EXPECT_EQ(slow.inner.items.value({svc, "lastUser"}), "user-1\nada@example.org\n");
}

TEST_F(AuthSlowKeyringTest, SignOutShowsTheSignInScreenAndReportsOnceTheKeyringLetGo)
{
    const QString svc = AuthManager::kSessionService;
    const QString access = jwt("aal1");
    secretsUsed << access;
    slow.inner.items.insert({svc, "accessToken"}, access);
    slow.inner.items.insert({svc, "refreshToken"}, "refresh-1");
    slow.inner.items.insert({svc, "lastUser"}, "user-1\nada@example.org\n");
    server.on("GET", "/auth/v1/user", userReply());
    server.on("POST", "/auth/v1/logout", {204, ""});
    make();
    slow.release();
    startAndReadKeyring();
    ASSERT_TRUE(auth->phase().is(AuthPhase::SignedIn));
    QSignalSpy checked(auth.get(), &AuthManager::phaseChanged);
    while (!auth->user()->name && checked.wait(5000)) {}
    ASSERT_TRUE(auth->user()->name) << "the launch check confirmed the session";
    settleKeyring(); // its write of the last user
    slow.close();

    Ticker ticker;
    bool reported = false;
    Waiter report;
    QSignalSpy phase(auth.get(), &AuthManager::phaseChanged);
    auth->signOut(QStringLiteral("local"), [&] {
        reported = true;
        report.fire();
    });
    while (!auth->phase().is(AuthPhase::SignedOut) && phase.wait(5000)) {}
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedOut));
    EXPECT_FALSE(auth->isWorking());
    ASSERT_TRUE(ticker.waitFor(ticker.ticks + 10)) << "the event loop turns while the keyring waits";
    EXPECT_FALSE(reported) << "done waits for the keyring";
    EXPECT_EQ(slow.inner.items.size(), 3);

    slow.release();
    ASSERT_TRUE(report.wait());
    EXPECT_TRUE(slow.inner.items.isEmpty());
}
