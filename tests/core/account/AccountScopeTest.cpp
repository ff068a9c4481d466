/*
 * Checks how local data is tied to an account: the suffix derived from a user ID, the lists of
 * per-account files and preference keys, the adoption of older unsuffixed data, and erasure. The
 * suffix is the link between them, since adoption moves data to suffixed names and erasure removes
 * what carries the suffix. CurrentAccount holds the signed-in ID that adoption depends on, and
 * erasing that same account also clears it.
 */
#include "TestEnvironment.h"

#include "account/AccountScope.h"
#include "account/CurrentAccount.h"

#include <QDir>
#include <QFileInfo>

class AccountScopeTest : public SarvelTest
{
protected:
    // gtest builds a new fixture for each test, so every test starts with no user ID set.
    CurrentAccount account;
};

TEST_F(AccountScopeTest, SuffixRule)
{
    // No user at all gives an empty suffix, which differs from an empty ID: that one gives "-" in
    // the table below.
    EXPECT_EQ(account.suffix(), "");
    struct Case
    {
        QString id;
        QString suffix;
    };
    // Letters, digits and hyphens survive and other characters are dropped, so "a/../b c" becomes
    // "-abc" and can't form a path. Letters and digits aren't limited to ASCII. U+1D400 takes two
    // UTF-16 units in a QString, so filtering unit by unit instead of by code point would lose it.
    // Different IDs can share a suffix, as "a_b" and "ab" do.
    const Case cases[] = {
        {"3F2504E0-4F89-11D3-9A0C-0305E82C3301", "-3F2504E0-4F89-11D3-9A0C-0305E82C3301"},
        {"", "-"},
        {"!!__..", "-"},
        {"a_b", "-ab"},
        {"ab", "-ab"},
        {"a/../b c", "-abc"},
        {QStringLiteral("élève-٣"), QStringLiteral("-élève-٣")},
        {QString::fromUcs4(U"x\U0001D400y"), QString::fromUcs4(U"-x\U0001D400y")},
    };
    for (const auto &c : cases) {
        account.setUserID(c.id);
        EXPECT_EQ(account.suffix(), c.suffix) << c.id.toStdString();
        // The static function and the account object must agree, or data written under one name
        // would be looked up under another.
        EXPECT_EQ(AccountScope::scope(c.id), c.suffix);
    }
}

TEST_F(AccountScopeTest, Tables)
{
    // The size and both ends are pinned, so adding or removing a key means updating this test as
    // well.
    EXPECT_EQ(AccountScope::perAccountDefaultsKeys().size(), 17);
    EXPECT_EQ(AccountScope::perAccountDefaultsKeys().first(), "nowPlayingListenSeconds");
    EXPECT_EQ(AccountScope::perAccountDefaultsKeys().last(), "assistant.elevenLabsVoice");
    EXPECT_EQ(AccountScope::perAccountFiles(),
              (QStringList{"habits", "milestones", "notes", "stats", "screen-usage", "session", "assistant-history"}));
}

TEST_F(AccountScopeTest, AdoptionMovesOnceToTheFirstAccount)
{
    writeDataFile("screen-usage.json", "legacy");
    prefs()->setValue("canvas.host", "school.example");

    // With no user ID there is nobody to adopt the data, so both calls must leave the old file and
    // key in place.
    AccountScope::adoptLegacyFile(account, "screen-usage.json", "screen-usage-a.json"); // no account yet
    AccountScope::adoptLegacyDefault(account, prefs(), "canvas.host");
    EXPECT_EQ(readDataFile("screen-usage.json"), "legacy");
    EXPECT_TRUE(prefs()->contains("canvas.host"));

    account.setUserID("a");
    AccountScope::adoptLegacyFile(account, "screen-usage.json", "screen-usage-a.json");
    AccountScope::adoptLegacyDefault(account, prefs(), "canvas.host");
    // Adoption is a move, not a copy: the content turns up under the new name and the old name is
    // gone.
    EXPECT_EQ(readDataFile("screen-usage-a.json"), "legacy");
    EXPECT_FALSE(QFileInfo::exists(QDir(dataFolder()).filePath("screen-usage.json")));
    EXPECT_EQ(prefs()->stringValue("canvas.host-a"), "school.example");
    EXPECT_FALSE(prefs()->contains("canvas.host"));

    // Account "a" has already taken the old data, so a second account must find nothing to adopt
    // and get no file or key of its own.
    account.setUserID("b");
    AccountScope::adoptLegacyFile(account, "screen-usage.json", "screen-usage-b.json");
    AccountScope::adoptLegacyDefault(account, prefs(), "canvas.host");
    EXPECT_FALSE(QFileInfo::exists(QDir(dataFolder()).filePath("screen-usage-b.json")));
    EXPECT_FALSE(prefs()->contains("canvas.host-b"));
}

// When both copies exist, the scoped one must not be overwritten, and the old one is left in place
// rather than deleted.
TEST_F(AccountScopeTest, AdoptionLeavesBothWhenTheScopedCopyExists)
{
    account.setUserID("a");
    writeDataFile("screen-usage.json", "legacy");
    writeDataFile("screen-usage-a.json", "scoped");
    prefs()->setValue("canvas.host", "old");
    prefs()->setValue("canvas.host-a", "new");
    AccountScope::adoptLegacyFile(account, "screen-usage.json", "screen-usage-a.json");
    AccountScope::adoptLegacyDefault(account, prefs(), "canvas.host");
    EXPECT_EQ(readDataFile("screen-usage.json"), "legacy");
    EXPECT_EQ(readDataFile("screen-usage-a.json"), "scoped");
    EXPECT_EQ(prefs()->stringValue("canvas.host"), "old");
    EXPECT_EQ(prefs()->stringValue("canvas.host-a"), "new");
}

TEST_F(AccountScopeTest, EraseRemovesOnlyThatAccount)
{
    account.setUserID("current");
    for (const QString &name : AccountScope::perAccountFiles()) {
        writeDataFile(name + "-gone.json", "x");
        writeDataFile(name + "-current.json", "y");
    }
    // Erasure has to take the set-aside ".unreadable" copy too, not just the plain ".json" files.
    writeDataFile("habits-gone.json.unreadable", "z");
    // An unsuffixed file and, further down, an unsuffixed preference belong to no account and must
    // outlive the erasure.
    writeDataFile("stats.json", "unscoped");
    for (const QString &key : AccountScope::perAccountDefaultsKeys()) {
        prefs()->setValue(key + "-gone", 1);
        prefs()->setValue(key + "-current", 2);
    }
    prefs()->setValue("focus.adaptiveTime", true);

    AccountScope::eraseLocalData(prefs(), account, "g_o_n_e"); // filters to the same suffix
    for (const QString &name : AccountScope::perAccountFiles()) {
        EXPECT_TRUE(readDataFile(name + "-gone.json").isEmpty()) << name.toStdString();
        EXPECT_EQ(readDataFile(name + "-current.json"), "y");
    }
    EXPECT_TRUE(readDataFile("habits-gone.json.unreadable").isEmpty());
    EXPECT_EQ(readDataFile("stats.json"), "unscoped");
    for (const QString &key : AccountScope::perAccountDefaultsKeys()) {
        EXPECT_FALSE(prefs()->contains(key + "-gone"));
        EXPECT_TRUE(prefs()->contains(key + "-current"));
    }
    EXPECT_TRUE(prefs()->contains("focus.adaptiveTime"));
    // Erasing some other account must leave the present user signed in.
    EXPECT_EQ(account.userID(), std::optional<QString>("current"));

    // Erasing the signed-in account also clears its user ID, but the data folder itself stays.
    AccountScope::eraseLocalData(prefs(), account, "current");
    EXPECT_FALSE(account.userID().has_value());
    EXPECT_TRUE(QDir(dataFolder()).exists());
}

// Finding no files to delete must not stop the preferences from being cleared.
TEST_F(AccountScopeTest, EraseWithNoFilesStillRemovesKeys)
{
    prefs()->setValue("profile.displayName-x", "Sam");
    AccountScope::eraseLocalData(prefs(), account, "x");
    EXPECT_FALSE(prefs()->contains("profile.displayName-x"));
}
