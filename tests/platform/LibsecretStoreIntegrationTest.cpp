/*
 * Runs the secret store against a live keyring: values are written, read back, replaced and
 * removed under a service name and an account name. The keyring outlives the store object, so each
 * test uses account names of its own and removes what it wrote. The last test also drives the
 * `secret-tool` program, to show that the store tells its own items from foreign ones with the
 * same names.
 */
#include "LibsecretStore.h"

#include <QProcess>
#include <gtest/gtest.h>

// Runs only inside tests/integration/with-keyring.sh, against a real Secret Service.
class LibsecretStoreIntegration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip raised in SetUp also keeps the test body from running, so no test touches the
        // keyring unless the variable is set to a non-empty value.
        if (qEnvironmentVariableIsEmpty("SARVEL_KEYRING_INTEGRATION"))
            GTEST_SKIP() << "needs a Secret Service (run through with-keyring.sh)";
    }
    LibsecretStore store;
    const QString service = QStringLiteral("com.sarvel.SarvelMeboApp.test");
};

TEST_F(LibsecretStoreIntegration, StoresReplacesAndRemoves)
{
    EXPECT_EQ(store.read(service, "a").status, SecretStore::Status::NotFound);
    ASSERT_EQ(store.write(service, "a", "first"), SecretStore::Status::Ok);
    EXPECT_EQ(store.read(service, "a").value, "first");
    // Writing to an existing account replaces its value. The non-ASCII letter also checks that
    // text survives the round trip.
    ASSERT_EQ(store.write(service, "a", "sëcond"), SecretStore::Status::Ok);
    const auto r = store.read(service, "a");
    EXPECT_EQ(r.status, SecretStore::Status::Ok);
    EXPECT_EQ(r.value, QStringLiteral("sëcond"));
    EXPECT_EQ(store.read(service, "b").status, SecretStore::Status::NotFound);
    EXPECT_EQ(store.remove(service, "a"), SecretStore::Status::Ok);
    EXPECT_EQ(store.read(service, "a").status, SecretStore::Status::NotFound);
    // The single remove above left nothing behind, so a second one reports NotFound rather than
    // Ok.
    EXPECT_EQ(store.remove(service, "a"), SecretStore::Status::NotFound);
}

TEST_F(LibsecretStoreIntegration, EmptySecretIsPresent)
{
    // Status, not the value, tells an empty secret from a missing one.
    ASSERT_EQ(store.write(service, "empty", ""), SecretStore::Status::Ok);
    const auto r = store.read(service, "empty");
    EXPECT_EQ(r.status, SecretStore::Status::Ok);
    EXPECT_TRUE(r.value.isEmpty());
    store.remove(service, "empty");
}

TEST_F(LibsecretStoreIntegration, AccountsAndServicesAreSeparate)
{
    store.write(service, "x", "one");
    store.write(service + ".other", "x", "two");
    EXPECT_EQ(store.read(service, "x").value, "one");
    EXPECT_EQ(store.read(service + ".other", "x").value, "two");
    store.remove(service, "x");
    EXPECT_EQ(store.read(service + ".other", "x").value, "two");
    store.remove(service + ".other", "x");
}

TEST_F(LibsecretStoreIntegration, AValueWithANulIsKeptWhole)
{
    const QString withNul = QStringLiteral("before") + QChar(0) + QStringLiteral("after");
    ASSERT_EQ(store.write(service, "nul", withNul), SecretStore::Status::Ok);
    const auto r = store.read(service, "nul");
    EXPECT_EQ(r.status, SecretStore::Status::Ok);
    EXPECT_EQ(r.value, withNul);
    // 6 + 1 + 5 characters; a value cut at the NUL would have only 6.
    EXPECT_EQ(r.value.size(), 12);
    store.remove(service, "nul");
}

namespace {
// Another program's item, stored by the command-line tool without our schema.
QString otherTool(const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(QStringLiteral("secret-tool"), args);
    if (!p.waitForStarted(10000))
        return QStringLiteral("<no secret-tool>");
    p.write(input);
    // `secret-tool store` reads the secret up to the end of its input, so it would keep waiting
    // without this.
    p.closeWriteChannel();
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}
} // namespace

TEST_F(LibsecretStoreIntegration, AnotherProgramsItemWithTheSameNamesIsLeftAlone)
{
    otherTool({"store", "--label=other program", "service", service, "account", "shared"}, "theirs");
    ASSERT_EQ(otherTool({"lookup", "service", service, "account", "shared"}), "theirs");

    EXPECT_EQ(store.read(service, "shared").status, SecretStore::Status::NotFound);
    ASSERT_EQ(store.write(service, "shared", "ours"), SecretStore::Status::Ok);
    EXPECT_EQ(store.read(service, "shared").value, "ours");
    EXPECT_EQ(store.remove(service, "shared"), SecretStore::Status::Ok);
    // With our item gone, only the other program's is left; remove must report NotFound and not
    // delete that one instead.
    EXPECT_EQ(store.remove(service, "shared"), SecretStore::Status::NotFound);
    EXPECT_EQ(otherTool({"lookup", "service", service, "account", "shared"}), "theirs");
    otherTool({"clear", "service", service, "account", "shared"});
}
