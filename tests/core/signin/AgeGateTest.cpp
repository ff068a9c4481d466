/*
 * Checks how a birth month and year and the time of agreement are kept for each account, turned
 * into an age and matched with the account's profile. Values are stored under preference keys that
 * end in the user ID, and activateAccount() loads those of the current user. The profile read
 * stays open until a test answers it through auth, so values can be saved or the account switched
 * in between. The clock is set by hand, which makes ages and agreement times exact.
 */
#include "SignInFixture.h"

class AgeGateTest : public SignInTest
{};

TEST_F(AgeGateTest, AgeCountsTheBirthMonthAsNotYetReached)
{
    const struct
    {
        // The day of birth isn't known, so a birthday counts only from the first of the next
        // month. Born 3/2008, someone is 17 on 31 March 2026 and 18 on 1 April. For 12/2007 on 1
        // January 2026 the sum is 2026 - 2007 - 1 = 18. A birth in the future isn't clamped:
        // 8/2026 gives -1.
        AgeGate::Birth birth;
        QDate today;
        int age;
    } cases[] = {
        {{6, 2013}, QDate(2026, 6, 15), 12}, {{5, 2013}, QDate(2026, 6, 1), 13},  {{3, 2008}, QDate(2026, 3, 31), 17},
        {{3, 2008}, QDate(2026, 4, 1), 18},  {{12, 2007}, QDate(2026, 1, 1), 18}, {{8, 2026}, QDate(2026, 6, 1), -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AgeGate::age(c.birth, c.today), c.age) << c.birth.month << "/" << c.birth.year;
    // With the month or year missing there is no age at all, rather than a guess from the other
    // half.
    EXPECT_EQ(AgeGate::age(std::nullopt, 2000, QDate(2026, 6, 1)), std::nullopt);

    clock.set(QDateTime(QDate(2026, 3, 31), QTime(23, 59)));
    // Three answers are possible: unset while no birth is saved, then false or true. An unset
    // optional doesn't compare equal to false, so the check after save() proves a real answer.
    EXPECT_FALSE(gate.meetsAIMinimum().has_value());
    gate.save(3, 2008);
    EXPECT_EQ(gate.meetsAIMinimum(), false);
    // One minute later than before, yet the month has turned, so the age goes from 17 to 18.
    clock.set(QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
    EXPECT_EQ(gate.meetsAIMinimum(), true);
}

TEST_F(AgeGateTest, ValuesArePerAccountAndTypedInThePreferences)
{
    gate.save(5, 2001);
    gate.recordAgreement();
    EXPECT_EQ(prefs()->value("age.birthMonth-user-1").toLongLong(), 5);
    // Stored as a date value rather than text; a string under this key reads back as unset, as a
    // later test shows.
    EXPECT_EQ(prefs()->value("legal.agreedAt-user-1").typeId(), QMetaType::QDateTime);
    EXPECT_EQ(prefs()->dateValue("legal.agreedAt-user-1"), clock.now());
    EXPECT_TRUE(gate.hasCompletedConsent());

    standInAccount()->setUserID(QStringLiteral("user-2"));
    // Changing the user ID alone doesn't reload the gate; this call does. Nothing is stored for
    // user-2, so the gate counts as syncing until the profile answers.
    gate.activateAccount();
    EXPECT_FALSE(gate.birth().has_value());
    EXPECT_FALSE(gate.hasCompletedConsent());
    EXPECT_TRUE(gate.isSyncing());

    standInAccount()->setUserID(QStringLiteral("user-1"));
    gate.activateAccount();
    EXPECT_EQ(gate.birth(), (AgeGate::Birth{5, 2001}));
    EXPECT_FALSE(gate.isSyncing());

    // With no user there is no key to store under, so both calls are dropped: no signal, and
    // nothing under a key without an ID.
    standInAccount()->setUserID(std::nullopt);
    QSignalSpy birth(&gate, &AgeGate::birthChanged);
    gate.save(1, 1999);
    gate.recordAgreement();
    EXPECT_EQ(birth.count(), 0);
    EXPECT_FALSE(prefs()->contains("age.birthMonth"));
}

TEST_F(AgeGateTest, StoredValuesOutOfRangeReadAsUnset)
{
    // Months 0 and 13 and the year 1900 are out of range. The agreement is absent, then text, then
    // a number, none of which is a date value.
    const struct
    {
        QVariant month, year, agreed;
    } cases[] = {
        {qint64(0), qint64(2000), QVariant()},
        {qint64(13), qint64(2000), QStringLiteral("2026-01-01")},
        {qint64(6), qint64(1900), qint64(12345)},
    };
    for (const auto &c : cases) {
        prefs()->setValue("age.birthMonth-user-1", c.month);
        prefs()->setValue("age.birthYear-user-1", c.year);
        if (c.agreed.isValid())
            prefs()->setValue("legal.agreedAt-user-1", c.agreed);
        gate.activateAccount();
        EXPECT_FALSE(gate.birth().has_value());
        EXPECT_FALSE(gate.agreedAt().has_value());
    }
}

TEST_F(AgeGateTest, PendingSignUpValuesAreStoredAndSentOnActivation)
{
    signIn();
    gate.pending = AgeGate::Birth{7, 2000};
    // Both pending values are cleared once stored, so a later activation can't give them to
    // another account.
    gate.pendingAgreement = true;
    gate.activateAccount();
    EXPECT_EQ(gate.birth(), (AgeGate::Birth{7, 2000}));
    EXPECT_EQ(gate.agreedAt(), clock.now());
    EXPECT_FALSE(gate.pending.has_value());
    EXPECT_FALSE(gate.pendingAgreement);
    EXPECT_FALSE(gate.isSyncing());

    drain();
    // The profile is empty, so both local values are sent to fill it.
    auth.answerConsent(AccountConsent{});
    EXPECT_EQ(auth.calls.last(), "saveAccountConsent 7/2000 agreed");
}

// The profile wins where it holds a value; the local side fills its gaps.
TEST_F(AgeGateTest, MergeWithTheProfile)
{
    const QDateTime profileTime(QDate(2025, 1, 2), QTime(3, 4), QTimeZone::utc());
    // Built by a function: GCC 12 takes a QDateTime set in a table row's braces as maybe unset.
    const auto profile = [](std::optional<int> month, std::optional<int> year, std::optional<QDateTime> agreedAt) {
        AccountConsent consent;
        consent.month = month;
        consent.year = year;
        consent.agreedAt = agreedAt;
        return consent;
    };
    // Month and year count as a pair: a profile with only a month doesn't replace the local birth,
    // and nothing is sent over it either. In sent, "-" means no agreement went along; in the last
    // row the profile already has one, so only the birth goes.
    const struct
    {
        const char *name;
        bool localBirth, localAgreement;
        AccountConsent profile;
        std::optional<AgeGate::Birth> birthAfter;
        bool agreedAfter;
        QString sent; // empty: nothing sent
    } cases[] = {
        {"profile has both, local has both", true, true, profile(4, 1999, profileTime), AgeGate::Birth{4, 1999}, true, ""},
        {"profile empty, local has both", true, true, {}, AgeGate::Birth{9, 2001}, true, "saveAccountConsent 9/2001 agreed"},
        {"profile empty, local birth only", true, false, {}, AgeGate::Birth{9, 2001}, false, "saveAccountConsent 9/2001 -"},
        {"profile month only, local birth", true, false, {4, std::nullopt, std::nullopt}, AgeGate::Birth{9, 2001}, false, ""},
        {"profile month only, nothing local", false, false, {4, std::nullopt, std::nullopt}, std::nullopt, false, ""},
        {"profile both, nothing local", false, false, profile(4, 1999, profileTime), AgeGate::Birth{4, 1999}, true, ""},
        {"profile agreement only, local birth",
         true,
         true,
         profile(std::nullopt, std::nullopt, profileTime),
         AgeGate::Birth{9, 2001},
         true,
         "saveAccountConsent 9/2001 -"},
    };
    for (const auto &c : cases) {
        // The rows share one gate and one set of preferences, so what the last row stored has to
        // go first.
        for (const char *key : {"age.birthMonth-user-1", "age.birthYear-user-1", "legal.agreedAt-user-1"})
            prefs()->remove(key);
        auth.calls.clear();
        signIn();
        gate.activateAccount();
        // Saved while the profile read is still open, so the merge has to deal with values that
        // came after activation.
        if (c.localBirth)
            gate.save(9, 2001);
        if (c.localAgreement)
            gate.recordAgreement();
        drain();
        ASSERT_EQ(auth.consentReads.size(), 1) << c.name;
        auth.answerConsent(c.profile);
        EXPECT_EQ(gate.birth(), c.birthAfter) << c.name;
        EXPECT_EQ(gate.agreedAt().has_value(), c.agreedAfter) << c.name;
        if (c.profile.agreedAt) {
            EXPECT_EQ(gate.agreedAt(), c.profile.agreedAt) << c.name;
            // The profile's time must also reach the preferences, or the local one would return at
            // the next activation.
            EXPECT_EQ(prefs()->dateValue("legal.agreedAt-user-1"), *c.profile.agreedAt) << c.name;
        }
        const QStringList saves = auth.calls.filter("saveAccountConsent");
        EXPECT_EQ(saves, c.sent.isEmpty() ? QStringList() : QStringList{c.sent}) << c.name;
        EXPECT_FALSE(gate.isSyncing()) << c.name;
    }
}

TEST_F(AgeGateTest, AReadThatFailsOrOutlivesItsAccountChangesNothing)
{
    signIn();
    gate.activateAccount();
    drain();
    EXPECT_TRUE(gate.isSyncing());
    // No value stands for a failed read, unlike an empty AccountConsent, which is a profile with
    // gaps. It ends the syncing state and stores nothing.
    auth.answerConsent(std::nullopt);
    EXPECT_FALSE(gate.isSyncing());
    EXPECT_FALSE(gate.birth().has_value());

    gate.save(9, 2001);
    gate.syncWithAccount();
    // The user changes while user-1's read is open. The answer must then be dropped: written under
    // user-2 it would give one person's birth to another, and user-1's own 9/2001 stays as saved.
    standInAccount()->setUserID(QStringLiteral("user-2"));
    auth.answerConsent(AccountConsent{4, 1999, QDateTime::currentDateTimeUtc()});
    EXPECT_EQ(gate.birth(), (AgeGate::Birth{9, 2001}));
    EXPECT_FALSE(prefs()->contains("age.birthMonth-user-2"));
    EXPECT_EQ(prefs()->intValue("age.birthMonth-user-1"), 9);
    EXPECT_TRUE(auth.calls.filter("saveAccountConsent").isEmpty());
    EXPECT_FALSE(gate.isSyncing());
}
