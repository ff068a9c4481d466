#include "FakeSecretStore.h"
#include "SecondCopy.h"
#include "TestLane.h"

#include "account/KeychainStore.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>

class KeychainStoreTest : public ::testing::Test
{
protected:
    FakeSecretStore fake;
    TestLane lane;
    KeychainStore keychain{&fake, lane};
};

TEST_F(KeychainStoreTest, GetSetDelete)
{
    EXPECT_FALSE(keychain.get("svc", "acct").has_value());
    EXPECT_TRUE(keychain.set("one", "svc", "acct"));
    EXPECT_EQ(keychain.get("svc", "acct"), std::optional<QString>("one"));
    EXPECT_TRUE(keychain.set("two", "svc", "acct"));
    EXPECT_EQ(keychain.get("svc", "acct"), std::optional<QString>("two"));
    EXPECT_TRUE(keychain.set("", "svc", "acct"));
    EXPECT_EQ(keychain.get("svc", "acct"), std::optional<QString>(""));
    EXPECT_TRUE(keychain.remove("svc", "acct"));
    EXPECT_FALSE(keychain.get("svc", "acct").has_value());
    EXPECT_TRUE(keychain.remove("svc", "acct")) << "nothing to remove is not a failure";
    fake.unavailable = true;
    EXPECT_FALSE(keychain.remove("svc", "acct")) << "a refused removal is told";
}

TEST_F(KeychainStoreTest, FailedWriteKeepsTheEarlierSecret)
{
    ASSERT_TRUE(keychain.set("kept", "svc", "acct"));
    fake.refuseWrites = true;
    EXPECT_FALSE(keychain.set("lost?", "svc", "acct"));
    EXPECT_EQ(keychain.get("svc", "acct"), std::optional<QString>("kept"));
}

TEST_F(KeychainStoreTest, LockedKeyringIsToldApartFromMissing)
{
    EXPECT_EQ(keychain.read("svc", "none").status, SecretStore::Status::NotFound);
    fake.unavailable = true;
    EXPECT_EQ(keychain.read("svc", "none").status, SecretStore::Status::Unavailable);
    EXPECT_FALSE(keychain.get("svc", "none").has_value());
    EXPECT_FALSE(keychain.set("x", "svc", "none"));
}

TEST(KeychainStoreDefault, AComputerWithoutAKeyringAnswersUnavailable)
{
    UnavailableSecretStore none;
    TestLane lane;
    KeychainStore keychain(&none, lane);
    EXPECT_EQ(keychain.read("svc", "a").status, SecretStore::Status::Unavailable);
    EXPECT_FALSE(keychain.set("x", "svc", "a"));
}

namespace {
// A keyring that is locked: every call waits until the person answers the unlock prompt.
class PromptingStore final : public SecretStore
{
public:
    ReadResult read(const QString &service, const QString &account) override
    {
        waitForAnswer();
        QMutexLocker lock(&m_mutex);
        const auto key = qMakePair(service, account);
        return m_items.contains(key) ? ReadResult{Status::Ok, m_items.value(key)} : ReadResult{Status::NotFound, {}};
    }
    Status write(const QString &service, const QString &account, const QString &value) override
    {
        waitForAnswer();
        QMutexLocker lock(&m_mutex);
        m_items.insert(qMakePair(service, account), value);
        return Status::Ok;
    }
    Status remove(const QString &service, const QString &account) override
    {
        waitForAnswer();
        QMutexLocker lock(&m_mutex);
        return m_items.remove(qMakePair(service, account)) ? Status::Ok : Status::NotFound;
    }
    void answer() { m_answered.release(1000); }

private:
    void waitForAnswer()
    {
        m_answered.acquire();
        m_answered.release();
    }
    QSemaphore m_answered;
    QMutex m_mutex;
    QHash<QPair<QString, QString>, QString> m_items;
};
} // namespace

TEST(KeychainStoreAsync, ALockedKeyringLeavesTheGuiThreadFree)
{
    PromptingStore store;
    TestLane lane;
    KeychainStore keychain(&store, lane);
    QObject view;
    std::optional<bool> stored;
    std::optional<SecretStore::ReadResult> read;
    keychain.setAsync("token", "svc", "acct", &view, [&](bool ok) { stored = ok; });
    keychain.readAsync("svc", "acct", &view, [&](const SecretStore::ReadResult &r) { read = r; });

    // The prompt is up: the GUI thread still runs its events.
    QTimer tick;
    QSignalSpy ticks(&tick, &QTimer::timeout);
    tick.start(1);
    ASSERT_TRUE(ticks.wait(30000));
    EXPECT_FALSE(stored.has_value());

    store.answer();
    QSignalSpy done(&view, &QObject::objectNameChanged);
    keychain.removeAsync("svc", "other", &view, [&](bool) { view.setObjectName("done"); });
    ASSERT_TRUE(done.wait(10000));
    // Handed back in the order made: the read sees the write.
    EXPECT_EQ(stored, std::optional<bool>(true));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->status, SecretStore::Status::Ok);
    EXPECT_EQ(read->value, "token");
}

TEST(KeychainStoreAsync, AnAnswerForAViewThatIsGoneIsDropped)
{
    FakeSecretStore store;
    store.items.insert(qMakePair(QString("svc"), QString("acct")), "token");
    TestLane lane;
    KeychainStore keychain(&store, lane);
    bool called = false;
    {
        QObject view;
        keychain.readAsync("svc", "acct", &view, [&](const SecretStore::ReadResult &) { called = true; });
    }
    QObject marker;
    QSignalSpy done(&marker, &QObject::objectNameChanged);
    keychain.readAsync("svc", "acct", &marker, [&](const SecretStore::ReadResult &) { marker.setObjectName("x"); });
    ASSERT_TRUE(done.wait(10000));
    EXPECT_FALSE(called);
}

// A write still running as the process ends finishes while the application object exists, so
// its result is neither lost nor handed to an object that has gone. A second copy of this
// program starts a slow write and ends at once, and says which came first.
TEST(KeychainStoreExit, AWriteRunningAtTheEndFinishesBeforeTheApplicationObjectGoes)
{
    static const char *kChild = "SARVEL_KEYCHAIN_EXIT_CHILD";
    if (qEnvironmentVariableIsSet(kChild)) {
        class SlowStore final : public SecretStore
        {
        public:
            ReadResult read(const QString &, const QString &) override { return {Status::NotFound, {}}; }
            Status remove(const QString &, const QString &) override { return Status::NotFound; }
            Status write(const QString &, const QString &, const QString &) override
            {
                QThread::msleep(300);
                std::printf(QCoreApplication::instance() ? "written while the application object exists\n"
                                                         : "written after the application object went\n");
                std::fflush(stdout);
                return Status::Ok;
            }
        };
        static SlowStore store; // outlives the application object, as the real store does
        static TestLane lane; // outlives the keyring, as the application's lanes do
        // The application deletes its keyring with its other services while its application
        // object still exists.
        static KeychainStore *keychain = new KeychainStore(&store, lane);
        qAddPostRoutine([] { delete keychain; });
        static QObject context;
        keychain->setAsync(QStringLiteral("v"), QStringLiteral("s"), QStringLiteral("a"), &context, [](bool) {});
        return;
    }
    const QByteArray out = runSecondCopy(kChild);
    EXPECT_TRUE(out.contains("written while the application object exists")) << out.constData();
}
