// The sign-up path end to end against the local backend process: the form parks the birth date
// and agreement, the e-mailed code completes the sign-up, activation stores consent and the
// merge fills the profile row.
#include "../account/AuthFixture.h"

#include "DevBackend.h"

#include "StandInServices.h"
#include "account/AgeGate.h"
#include "signin/LoginViewModel.h"

#ifdef SARVEL_DEVBACKEND

namespace {
const QString kPassword = QStringLiteral("Kettle-Orbit-Maple-77");
} // namespace

class SignInDevBackendTest : public AuthTest
{
protected:
    void SetUp() override
    {
        AuthTest::SetUp();
        secretsUsed << kPassword;
        QString why;
        ASSERT_TRUE(backend.start(QStringLiteral("test-signing-secret"), {}, &why)) << why.toStdString();
        make();
    }
    void TearDown() override
    {
        auth.reset();
        standInAccount()->setUserID(std::nullopt);
        backend.stop();
        AuthTest::TearDown();
    }
    QString code(const QString &email)
    {
        const QString last = backend.lastCode(email);
        EXPECT_FALSE(last.isEmpty());
        secretsUsed << last;
        return last;
    }

    DevBackend backend{QStringLiteral(SARVEL_DEVBACKEND)};
};

TEST_F(SignInDevBackendTest, SignUpStoresConsentAndFillsTheProfile)
{
    ManualClock june(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
    AgeGate gate(&june, prefs(), standInAccount(), auth.get());
    LoginViewModel form(auth.get(), &gate, &june);
    form.pickMode("Create Account");
    form.setEmail("student@example.org");
    form.setPassword(kPassword);
    form.setBirthMonth(3);
    form.setBirthYear(2010); // 16: the guardian box is asked for
    form.setAgreesToTerms(true);
    EXPECT_FALSE(form.canSubmit());
    form.setGuardianAgrees(true);
    ASSERT_TRUE(form.canSubmit());

    QSignalSpy phase(auth.get(), &AuthManager::phaseChanged);
    form.submit();
    ASSERT_TRUE(phase.wait(10000));
    ASSERT_EQ(auth->phase(), AuthPhase::needsEmailCode("student@example.org", true, auth->phase().signUpID()))
        << auth->errorMessageText().toStdString();
    // The code step holds the id of the sign-up its code confirms.
    EXPECT_FALSE(auth->phase().signUpID().isEmpty());
    form.codeEntered(code("student@example.org"));
    QSignalSpy status(&form, &LoginViewModel::codeStatusChanged);
    ASSERT_TRUE(status.wait(10000));
    EXPECT_EQ(form.codeStatus(), "success");
    ASSERT_TRUE(auth->phase().is(AuthPhase::SignedIn));
    for (const char *name : {"accessToken", "refreshToken"})
        if (const auto t = stored(QString::fromLatin1(name)))
            secretsUsed << *t;

    // The window activates the new account: consent is complete at once, no gate.
    standInAccount()->setUserID(auth->user()->id);
    gate.activateAccount();
    EXPECT_TRUE(gate.hasCompletedConsent());
    EXPECT_FALSE(gate.isSyncing());
    EXPECT_EQ(gate.birth(), (AgeGate::Birth{3, 2010}));
    EXPECT_EQ(gate.meetsAIMinimum(), false);

    // The merge sends both to the empty profile row.
    Waiter merged;
    gate.syncWithAccount([&] { merged.fire(); });
    ASSERT_TRUE(merged.wait());
    std::optional<AccountConsent> profile;
    Waiter read;
    auth->fetchAccountConsent([&](std::optional<AccountConsent> c) {
        profile = c;
        read.fire();
    });
    ASSERT_TRUE(read.wait());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->month, 3);
    EXPECT_EQ(profile->year, 2010);
    EXPECT_TRUE(profile->agreedAt.has_value());
}

#endif
