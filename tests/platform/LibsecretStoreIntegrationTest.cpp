#include "LibsecretStore.h"

#include <gtest/gtest.h>

// Runs only inside tests/integration/with-keyring.sh, against a real Secret Service.
class LibsecretStoreIntegration : public ::testing::Test
{
protected:
    void SetUp() override
    {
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
    ASSERT_EQ(store.write(service, "a", "sëcond"), SecretStore::Status::Ok);
    const auto r = store.read(service, "a");
    EXPECT_EQ(r.status, SecretStore::Status::Ok);
    EXPECT_EQ(r.value, QStringLiteral("sëcond"));
    EXPECT_EQ(store.read(service, "b").status, SecretStore::Status::NotFound);
    EXPECT_EQ(store.remove(service, "a"), SecretStore::Status::Ok);
    EXPECT_EQ(store.read(service, "a").status, SecretStore::Status::NotFound);
    EXPECT_EQ(store.remove(service, "a"), SecretStore::Status::NotFound);
}

TEST_F(LibsecretStoreIntegration, EmptySecretIsPresent)
{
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
