#include "FakeSecretStore.h"
#include "SecondCopy.h"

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
    void SetUp() override { SecretStore::setShared(&fake); }
    void TearDown() override { SecretStore::setShared(nullptr); }
    FakeSecretStore fake;
};

TEST_F(KeychainStoreTest, GetSetDelete)
{
    EXPECT_FALSE(KeychainStore::get("svc", "acct").has_value());
    EXPECT_TRUE(KeychainStore::set("one", "svc", "acct"));
    EXPECT_EQ(KeychainStore::get("svc", "acct"), std::optional<QString>("one"));
    EXPECT_TRUE(KeychainStore::set("two", "svc", "acct"));
    EXPECT_EQ(KeychainStore::get("svc", "acct"), std::optional<QString>("two"));
    EXPECT_TRUE(KeychainStore::set("", "svc", "acct"));
    EXPECT_EQ(KeychainStore::get("svc", "acct"), std::optional<QString>(""));
    EXPECT_TRUE(KeychainStore::remove("svc", "acct"));
    EXPECT_FALSE(KeychainStore::get("svc", "acct").has_value());
    EXPECT_TRUE(KeychainStore::remove("svc", "acct")) << "nothing to remove is not a failure";
    fake.unavailable = true;
    EXPECT_FALSE(KeychainStore::remove("svc", "acct")) << "a refused removal is told";
}

TEST_F(KeychainStoreTest, FailedWriteKeepsTheEarlierSecret)
{
    ASSERT_TRUE(KeychainStore::set("kept", "svc", "acct"));
    fake.refuseWrites = true;
    EXPECT_FALSE(KeychainStore::set("lost?", "svc", "acct"));
    EXPECT_EQ(KeychainStore::get("svc", "acct"), std::optional<QString>("kept"));
}

TEST_F(KeychainStoreTest, LockedKeyringIsToldApartFromMissing)
{
    EXPECT_EQ(KeychainStore::read("svc", "none").status, SecretStore::Status::NotFound);
    fake.unavailable = true;
    EXPECT_EQ(KeychainStore::read("svc", "none").status, SecretStore::Status::Unavailable);
    EXPECT_FALSE(KeychainStore::get("svc", "none").has_value());
    EXPECT_FALSE(KeychainStore::set("x", "svc", "none"));
}

TEST(KeychainStoreDefault, NoStoreInstalledMeansUnavailable)
{
    SecretStore::setShared(nullptr);
    EXPECT_EQ(KeychainStore::read("svc", "a").status, SecretStore::Status::Unavailable);
    EXPECT_FALSE(KeychainStore::set("x", "svc", "a"));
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
    SecretStore::setShared(&store);
    QObject view;
    std::optional<bool> stored;
    std::optional<SecretStore::ReadResult> read;
    KeychainStore::setAsync("token", "svc", "acct", &view, [&](bool ok) { stored = ok; });
    KeychainStore::readAsync("svc", "acct", &view, [&](const SecretStore::ReadResult &r) { read = r; });

    // The prompt is up: the GUI thread still runs its events.
    QTimer tick;
    QSignalSpy ticks(&tick, &QTimer::timeout);
    tick.start(1);
    ASSERT_TRUE(ticks.wait(5000));
    EXPECT_FALSE(stored.has_value());

    store.answer();
    QSignalSpy done(&view, &QObject::objectNameChanged);
    KeychainStore::removeAsync("svc", "other", &view, [&](bool) { view.setObjectName("done"); });
    ASSERT_TRUE(done.wait(10000));
    // Handed back in the order made: the read sees the write.
    EXPECT_EQ(stored, std::optional<bool>(true));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->status, SecretStore::Status::Ok);
    EXPECT_EQ(read->value, "token");
    SecretStore::setShared(nullptr);
}

TEST(KeychainStoreAsync, AnAnswerForAViewThatIsGoneIsDropped)
{
    FakeSecretStore store;
    store.items.insert(qMakePair(QString("svc"), QString("acct")), "token");
    SecretStore::setShared(&store);
    bool called = false;
    {
        QObject view;
        KeychainStore::readAsync("svc", "acct", &view, [&](const SecretStore::ReadResult &) { called = true; });
    }
    QObject marker;
    QSignalSpy done(&marker, &QObject::objectNameChanged);
    KeychainStore::readAsync("svc", "acct", &marker, [&](const SecretStore::ReadResult &) { marker.setObjectName("x"); });
    ASSERT_TRUE(done.wait(10000));
    EXPECT_FALSE(called);
    SecretStore::setShared(nullptr);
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
        SecretStore::setShared(&store);
        static QObject context;
        KeychainStore::setAsync(QStringLiteral("v"), QStringLiteral("s"), QStringLiteral("a"), &context, [](bool) {});
        return;
    }
    const QByteArray out = runSecondCopy(kChild);
    EXPECT_TRUE(out.contains("written while the application object exists")) << out.constData();
}
