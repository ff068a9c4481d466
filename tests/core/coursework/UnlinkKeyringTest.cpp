// Unlinking forgets the source at once and leaves the keyring to its worker: a keyring waiting
// on its unlock prompt never holds the window, and a link made right after lands after the
// removals.
#include "CourseworkFixture.h"
#include "SlowSecretStore.h"

#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Each test runs with the keychain pointed at a store that holds its calls until release(), so the
// state before and after the keyring answers can be checked apart.
class UnlinkKeyring : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        keyring.target = &slow;
    }
    void TearDown() override
    {
        // Release comes first, since a held call would keep the worker busy until the five-second
        // wait ran out. The wait in turn must end before this fixture goes, because the worker
        // still uses slow.
        slow.release();
        EXPECT_TRUE(keychain.waitForIdle(5000));
        ServiceFixture::TearDown();
        EXPECT_EQ(slow.onGuiThread.load(), 0) << "a keyring call ran on the GUI thread";
    }
    void putSlow(const QString &item, const QString &value)
    {
        // Goes straight into the inner map, so filling the store does not wait. The key takes the
        // account's suffix at the moment of the call, so the test sets the user ID first.
        slow.inner.items.insert(qMakePair(CanvasAPIManager::keychainService, item + standInAccount()->suffix()), value);
    }
    SlowSecretStore slow;
};

TEST_F(UnlinkKeyring, TheWindowKeepsRunningAndTheItemsGoOnceTheKeyringAnswers)
{
    standInAccount()->setUserID(QStringLiteral("u-1"));
    putSlow(CanvasAPIManager::refreshTokenItem, "old-rt");
    putSlow(CanvasAPIManager::accessTokenItem, "tok");
    putSlow(CanvasAPIManager::feedItem, "https://school.example/feed.ics");
    prefs()->setValue("canvas.host-u-1", QString("school.example"));

    // Empty means no answer yet, which a plain bool could not tell from a refusal.
    std::optional<bool> removed;
    service->unlink([&](bool ok) { removed = ok; });
    // Forgotten here at once, while the keyring still waits.
    EXPECT_EQ(service->linkMethod(), std::nullopt);
    EXPECT_FALSE(prefs()->contains("canvas.host-u-1"));
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    // Ten ticks of a 5 ms timer arrive only if the event loop keeps turning while the removal is
    // held.
    EXPECT_TRUE(spinUntil([&] { return ticks >= 10; }));
    EXPECT_FALSE(removed.has_value());
    EXPECT_EQ(slow.inner.items.size(), 3);
    EXPECT_TRUE(readers.revoked.isEmpty());

    slow.release();
    ASSERT_TRUE(spinUntil([&] { return removed.has_value(); }));
    EXPECT_EQ(removed, std::optional<bool>(true));
    EXPECT_TRUE(slow.inner.items.isEmpty());
    EXPECT_EQ(readers.revoked, QStringList{"old-rt"});
    standInAccount()->setUserID(std::nullopt);
}

TEST_F(UnlinkKeyring, AKeyringThatRefusesTheRemovalIsToldNotSwallowed)
{
    class Refusing final : public SecretStore
    {
    public:
        ReadResult read(const QString &, const QString &) override { return {Status::NotFound, {}}; }
        Status write(const QString &, const QString &, const QString &) override { return Status::Unavailable; }
        Status remove(const QString &, const QString &) override { return Status::Unavailable; }
    } refusing;
    keyring.target = &refusing;
    std::optional<bool> removed;
    service->unlink([&](bool ok) { removed = ok; });
    ASSERT_TRUE(spinUntil([&] { return removed.has_value(); }));
    EXPECT_EQ(removed, std::optional<bool>(false));
    // The store is a local of this test, so the worker must be done with it and the target moved
    // back before the body ends; TearDown runs after that.
    EXPECT_TRUE(keychain.waitForIdle(5000));
    keyring.target = &slow;
}

} // namespace
