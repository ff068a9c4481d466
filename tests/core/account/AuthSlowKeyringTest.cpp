// The launch read of the stored session goes to the keyring off the GUI thread: a keyring that
// takes its time (an unlock prompt waiting on the student) leaves the window's event loop running
// on the loader, and the cached phase follows once it answers.
#include "AuthFixture.h"

#include <QSemaphore>
#include <QThread>
#include <atomic>

namespace {

// A keyring whose reads wait until the test opens it, as a locked keyring waits on its prompt.
class SlowSecretStore final : public SecretStore
{
public:
    ReadResult read(const QString &service, const QString &account) override
    {
        readerThread = QThread::currentThread();
        ++waiting;
        open.acquire();
        open.release();
        return inner.read(service, account);
    }
    Status write(const QString &service, const QString &account, const QString &value) override
    {
        return inner.write(service, account, value);
    }
    Status remove(const QString &service, const QString &account) override { return inner.remove(service, account); }

    void release() { open.release(); }

    FakeSecretStore inner;
    QSemaphore open{0};
    std::atomic<int> waiting{0};
    std::atomic<QThread *> readerThread{nullptr};
};

} // namespace

class AuthSlowKeyringTest : public AuthTest
{
protected:
    void SetUp() override
    {
        AuthTest::SetUp();
        SecretStore::setShared(&slow);
    }
    void TearDown() override
    {
        // Never leave the keyring's worker blocked for the next test.
        slow.release();
        auth.reset();
        Waiter drained;
        QTimer::singleShot(50, [&drained] { drained.fire(); });
        drained.wait();
        AuthTest::TearDown();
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
    ASSERT_TRUE(read.wait(5000));
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedIn));
    EXPECT_EQ(auth->user()->email, "ada@example.org");
    while (!auth->user()->name && phase.wait(5000)) {
    }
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
    ASSERT_TRUE(phase.wait(5000));
    EXPECT_TRUE(auth->phase().is(AuthPhase::SignedOut));
    EXPECT_TRUE(server.requests().isEmpty());
}
