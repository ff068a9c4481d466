#include "FakeSecretStore.h"

#include "account/KeychainStore.h"

#include <gtest/gtest.h>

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
    KeychainStore::remove("svc", "acct");
    EXPECT_FALSE(KeychainStore::get("svc", "acct").has_value());
    KeychainStore::remove("svc", "acct");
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
