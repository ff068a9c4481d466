/*
 * Drives ConsentGateModel through the shared SignInTest fixture, starting signed in. The tests
 * fill in birth month, year and agreement, call confirm(), then read the outcome from the age
 * gate, the stored preferences and the calls recorded by the account service. Accepted answers
 * complete consent on the gate, while an age below 13 leads to account deletion instead. The last
 * test adds a SaveNotice, which can hold back a sign-out.
 */
#include "SignInFixture.h"

#include "foundation/SaveNotice.h"
#include "signin/ConsentGateModel.h"

class ConsentGateModelTest : public SignInTest
{
protected:
    void SetUp() override
    {
        SignInTest::SetUp();
        signIn();
    }
    std::unique_ptr<ConsentGateModel> make()
    {
        auto m = std::make_unique<ConsentGateModel>(&auth, &gate, &clock, nullptr);
        m->appear();
        return m;
    }
};

TEST_F(ConsentGateModelTest, ReadinessAndTheGuardianBox)
{
    auto m = make();
    EXPECT_TRUE(m->showsDatePicker());
    m->setMonth(5);
    m->setYear(2013); // 13
    m->setAgrees(true);
    EXPECT_TRUE(m->showsGuardianBox());
    EXPECT_FALSE(m->ready());
    m->setGuardianAgrees(true);
    EXPECT_TRUE(m->ready());
    m->setYear(2000); // 18: the tick stays but does not count
    EXPECT_FALSE(m->showsGuardianBox());
    // At 18 the guardian answer plays no part, so taking the tick away must leave the form ready.
    m->setGuardianAgrees(false);
    EXPECT_TRUE(m->ready());
    auth.setIsWorking(true);
    EXPECT_FALSE(m->ready());
    EXPECT_EQ(m->continueOpacity(), 0.5);
    // Calling confirm() directly, past the disabled button, must store nothing while the service
    // is busy.
    m->confirm();
    EXPECT_FALSE(gate.hasCompletedConsent());
}

TEST_F(ConsentGateModelTest, ConfirmingStoresTheAnswersAndMerges)
{
    auto m = make();
    m->setMonth(5);
    m->setYear(2000);
    m->setAgrees(true);
    m->confirm();
    EXPECT_TRUE(gate.hasCompletedConsent());
    EXPECT_EQ(gate.birth(), (AgeGate::Birth{5, 2000}));
    // The fetch is checked after drain(), whereas the gate already holds the answers as soon as
    // confirm() returns.
    drain();
    EXPECT_EQ(auth.calls, QStringList{"fetchAccountConsent"});
}

TEST_F(ConsentGateModelTest, AStoredBirthDateIsKept)
{
    gate.save(3, 2001);
    auto m = make();
    EXPECT_FALSE(m->showsDatePicker());
    EXPECT_EQ(m->age(), 25);
    m->setAgrees(true);
    m->confirm();
    EXPECT_EQ(gate.birth(), (AgeGate::Birth{3, 2001}));
    EXPECT_TRUE(gate.hasCompletedConsent());
}

TEST_F(ConsentGateModelTest, UnderThirteenIsRefusedAndDeleted)
{
    // Holding the service's reply lets the test read the refusal before and after the deletion
    // finishes: the sentence about the deleted account must wait for release().
    auth.hold = true;
    auto m = make();
    m->setMonth(6);
    m->setYear(2013); // 12 in June 2026
    m->setAgrees(true);
    EXPECT_TRUE(m->ready());
    m->confirm();
    EXPECT_TRUE(prefs()->boolValue("signup.ageBlocked"));
    EXPECT_EQ(m->refusedMessage(), "Sorry, you can't use Sarvel yet.");
    EXPECT_EQ(auth.calls, QStringList{"deleteAccount"});
    auth.release();
    EXPECT_EQ(m->refusedMessage(), "Sorry, you can't use Sarvel yet. This account has been deleted.");
    EXPECT_EQ(auth.calls, QStringList{"deleteAccount"});
    EXPECT_FALSE(gate.hasCompletedConsent());
}

TEST_F(ConsentGateModelTest, AFailedDeletionSignsOutAndKeepsItsReason)
{
    // When deletion fails, the model signs out locally. The block stays stored, and the service's
    // error must survive that sign-out.
    auth.deleteResult = false;
    auto m = make();
    m->setMonth(7);
    m->setYear(2026); // -1
    m->setAgrees(true);
    m->confirm();
    EXPECT_EQ(auth.calls, (QStringList{"deleteAccount", "signOut local"}));
    EXPECT_EQ(m->refusedMessage(), "Sorry, you can't use Sarvel yet.");
    EXPECT_TRUE(prefs()->boolValue("signup.ageBlocked"));
    EXPECT_TRUE(auth.phase().is(AuthPhase::SignedOut));
    EXPECT_EQ(auth.errorMessage(), "Couldn't delete your account. Try again.");
}

// The gate's Sign Out with a change the disk cannot take asks first; the refusal's own sign-out
// (nobody asked for it) goes at once.
TEST_F(ConsentGateModelTest, ItsSignOutAsksWhileAChangeIsUnwritten)
{
    ManualWebScheduler scheduler;
    SaveNotice saves(&scheduler);
    SaveNotice::WriteAgain again;
    // Captures itself by reference so that a retry can report the same failure again, leaving the
    // change unwritten.
    again = [&](const QString &file) {
        saves.report(file, QStringLiteral("No space left on device"), again);
        return true;
    };
    saves.report(QStringLiteral("/data/notes-a.json"), QStringLiteral("No space left on device"), again);
    ConsentGateModel m(&auth, &gate, &clock, &saves);
    m.appear();

    m.signOut();
    ASSERT_TRUE(saves.isAsking());
    // Answering false abandons the sign-out, so the second signOut() has to ask afresh.
    saves.answer(false);
    EXPECT_TRUE(auth.calls.isEmpty());
    m.signOut();
    saves.answer(true);
    EXPECT_EQ(auth.calls, QStringList{"signOut local"});
    EXPECT_TRUE(auth.phase().is(AuthPhase::SignedOut));

    // The confirmed sign-out ended the session, so a new one is needed before the refusal path can
    // run.
    signIn();
    auth.calls.clear();
    auth.deleteResult = false;
    m.setMonth(7);
    m.setYear(2026);
    m.setAgrees(true);
    m.confirm();
    EXPECT_FALSE(saves.isAsking());
    EXPECT_EQ(auth.calls, (QStringList{"deleteAccount", "signOut local"}));
}
