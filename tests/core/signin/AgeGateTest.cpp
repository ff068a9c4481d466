#include "TestEnvironment.h"

#include "account/AccountScope.h"
#include "foundation/Clock.h"
#include "signin/AgeGate.h"

#include <QSignalSpy>

class AgeGateTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        AccountScope::setUserID(QStringLiteral("user-1"));
    }
    void TearDown() override
    {
        AccountScope::setUserID(std::nullopt);
        SarvelTest::TearDown();
    }
    ManualClock clock{QDateTime(QDate(2026, 3, 15), QTime(12, 0))};
};

TEST_F(AgeGateTest, AgeCountsTheBirthMonthAsNotYetReached)
{
    const struct
    {
        AgeGate::Birth birth;
        QDate today;
        int age;
    } cases[] = {
        {{3, 2008}, QDate(2026, 3, 31), 17},
        {{3, 2008}, QDate(2026, 4, 1), 18},
        {{2, 2008}, QDate(2026, 3, 1), 18},
        {{12, 2007}, QDate(2026, 1, 1), 18},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AgeGate::age(c.birth, c.today), c.age) << c.birth.month << "/" << c.birth.year;

    AgeGate gate(nullptr, &clock);
    EXPECT_FALSE(gate.meetsAIMinimum().has_value());
    gate.save(3, 2008);
    EXPECT_EQ(gate.meetsAIMinimum(), false);
    clock.set(QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
    EXPECT_EQ(gate.meetsAIMinimum(), true);
}

TEST_F(AgeGateTest, ValuesArePerAccountAndTypedInThePreferences)
{
    AgeGate gate(nullptr, &clock);
    gate.save(5, 2001);
    gate.recordAgreement();
    EXPECT_EQ(prefs()->value("age.birthMonth-user-1").toLongLong(), 5);
    EXPECT_EQ(prefs()->value("legal.agreedAt-user-1").typeId(), QMetaType::QDateTime);
    EXPECT_EQ(prefs()->dateValue("legal.agreedAt-user-1"), clock.now());
    EXPECT_TRUE(gate.hasCompletedConsent());

    AccountScope::setUserID(QStringLiteral("user-2"));
    gate.activateAccount();
    EXPECT_FALSE(gate.birth().has_value());
    EXPECT_FALSE(gate.hasCompletedConsent());

    AccountScope::setUserID(QStringLiteral("user-1"));
    gate.activateAccount();
    EXPECT_EQ(gate.birth(), (AgeGate::Birth{5, 2001}));
    EXPECT_FALSE(gate.isSyncing());

    AccountScope::setUserID(std::nullopt);
    QSignalSpy birth(&gate, &AgeGate::birthChanged);
    gate.save(1, 1999);
    EXPECT_EQ(birth.count(), 0);
}

TEST_F(AgeGateTest, StoredValuesOutOfRangeReadAsUnset)
{
    AgeGate gate(nullptr, &clock);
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

TEST_F(AgeGateTest, PendingSignUpValuesLandOnActivation)
{
    AgeGate gate(nullptr, &clock);
    gate.pending = AgeGate::Birth{7, 2000};
    gate.pendingAgreement = true;
    gate.activateAccount();
    EXPECT_EQ(gate.birth(), (AgeGate::Birth{7, 2000}));
    EXPECT_EQ(gate.agreedAt(), clock.now());
    EXPECT_FALSE(gate.pending.has_value());
    EXPECT_FALSE(gate.pendingAgreement);
}
