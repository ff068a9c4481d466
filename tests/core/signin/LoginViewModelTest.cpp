/*
 * Tests the sign-in screen's model against a recording account service, the age gate and a
 * settable clock. Most tests fill in the form, submit it, and compare the recorded calls, the
 * gate's pending birth date and the model's texts and button states. The service's phase decides
 * which card is shown: sign-in, code entry or password reset. Tests set that phase directly, or
 * set phaseAfter to choose where the next service call leads. Preferences outlive a model, so a
 * second make() stands for a later launch.
 */
#include "SignInFixture.h"

#include "signin/LoginViewModel.h"
#include "signin/SignInText.h"

class LoginViewModelTest : public SignInTest
{
protected:
    void SetUp() override
    {
        SignInTest::SetUp();
        standInAccount()->setUserID(std::nullopt);
        auth.setPhase(AuthPhase::signedOut());
    }
    std::unique_ptr<LoginViewModel> make() { return std::make_unique<LoginViewModel>(&auth, &gate, &clock); }
    // A complete create-account form for a birth date.
    static void fillSignUp(LoginViewModel &m, int month, int year)
    {
        // The guardian box is left as it was, so a caller using an age from 13 to 17 must tick it
        // for the form to be ready.
        m.pickMode("Create Account");
        m.setEmail("new@example.org");
        m.setPassword("Kettle-Orbit-Maple-77");
        m.setBirthMonth(month);
        m.setBirthYear(year);
        m.setAgreesToTerms(true);
    }
};

TEST_F(LoginViewModelTest, GuardianBoxAndReadinessByAge)
{
    // The rows sit on both sides of the limits at 13 and 18. At 12 there is no guardian box and
    // the form still counts as ready, because the refusal comes at submit.
    const struct
    {
        int month, year, age;
        bool guardianBox;
    } cases[] = {
        {6, 2013, 12, false},
        {5, 2013, 13, true},
        {5, 2009, 17, true},
        {5, 2008, 18, false},
    };
    auto m = make();
    for (const auto &c : cases) {
        fillSignUp(*m, c.month, c.year);
        // One model serves all the rows, so the tick from the previous row has to be cleared
        // first.
        m->setGuardianAgrees(false);
        EXPECT_EQ(m->signUpAge(), c.age);
        EXPECT_EQ(m->showsGuardianBox(), c.guardianBox) << c.age;
        EXPECT_EQ(m->signUpDetailsReady(), !c.guardianBox) << c.age;
        m->setGuardianAgrees(true);
        EXPECT_TRUE(m->signUpDetailsReady()) << c.age;
        EXPECT_TRUE(m->canSubmit()) << c.age;
    }
}

TEST_F(LoginViewModelTest, UnderThirteenIsRefusedAtSubmitAndTheRefusalOutlivesTheScreen)
{
    auto m = make();
    fillSignUp(*m, 6, 2013);
    EXPECT_TRUE(m->canSubmit());
    m->submit();
    // The refusal is decided before the service is asked: no call goes out and no birth date is
    // parked, but the block is written to the preferences.
    EXPECT_TRUE(auth.calls.isEmpty());
    EXPECT_TRUE(m->isSignUpBlocked());
    EXPECT_FALSE(m->canSubmit());
    EXPECT_FALSE(gate.pending.has_value());
    EXPECT_TRUE(prefs()->boolValue("signup.ageBlocked"));

    // A later launch starts refused, in create-account mode; signing in still works.
    auto again = make();
    EXPECT_TRUE(again->isSignUpBlocked());
    // An adult birth date typed later must not lift the stored block.
    fillSignUp(*again, 5, 2000);
    EXPECT_FALSE(again->signUpDetailsReady());
    again->pickMode("Sign In");
    EXPECT_TRUE(again->canSubmit());
    again->submit();
    EXPECT_EQ(auth.calls, QStringList{"signIn new@example.org|Kettle-Orbit-Maple-77"});
}

TEST_F(LoginViewModelTest, SignUpParksTheBirthDateAndSignInClearsIt)
{
    auto m = make();
    // May 2009 makes the person 17, so submit() also needs the guardian tick.
    fillSignUp(*m, 5, 2009);
    m->setGuardianAgrees(true);
    m->submit();
    EXPECT_EQ(auth.calls, QStringList{"signUp new@example.org|Kettle-Orbit-Maple-77"});
    EXPECT_EQ(gate.pending, (AgeGate::Birth{5, 2009}));
    EXPECT_TRUE(gate.pendingAgreement);

    // Signing in must drop the date and agreement parked by the earlier sign-up, or they would
    // carry over to a sign-in that never asked for them.
    m->pickMode("Sign In");
    m->submit();
    EXPECT_FALSE(gate.pending.has_value());
    EXPECT_FALSE(gate.pendingAgreement);
}

TEST_F(LoginViewModelTest, SignInAddressCheck)
{
    const struct
    {
        QString email;
        bool enables;
        bool sent;
    } cases[] = {
        {" a@b.co ", true, true},
        {"a@b.c", true, false},
        {"a@bco", false, false},
        {"\ta@b.co", true, true},
        {QString(243, 'a') + "@example.org", true, false}, // 255 characters
        {QString(242, 'a') + "@example.org", true, true}, // 254
    };
    auto m = make();
    m->setPassword("pw");
    for (const auto &c : cases) {
        // The service is shared by all the rows, so old calls and errors are cleared to keep one
        // row from answering for the next.
        auth.calls.clear();
        auth.setErrorMessage(std::nullopt);
        m->setEmail(c.email);
        EXPECT_EQ(m->canSubmit(), c.enables) << qPrintable(c.email);
        m->submit();
        if (c.sent) {
            // The untrimmed text reaches the account service.
            EXPECT_EQ(auth.calls, QStringList{"signIn " + c.email + "|pw"});
        } else {
            EXPECT_TRUE(auth.calls.isEmpty()) << qPrintable(c.email);
            // The message appears only when the button was enabled but the address was refused.
            // With the button disabled, submit() does nothing and sets no error.
            EXPECT_EQ(auth.errorMessage(), c.enables ? std::optional<QString>("Enter a valid email address.") : std::nullopt);
        }
    }

    // Creating an account leaves the address check to the account service.
    fillSignUp(*m, 5, 2000);
    m->setEmail("a@b.c");
    auth.calls.clear();
    m->submit();
    EXPECT_EQ(auth.calls, QStringList{"signUp a@b.c|Kettle-Orbit-Maple-77"});
}

TEST_F(LoginViewModelTest, PasswordIsEmptiedOnlyOnceSignedIn)
{
    auto m = make();
    m->setEmail("a@b.co");
    m->setPassword("secret");
    // Being asked for an e-mailed code is not yet signed in, so the password must stay in the
    // field.
    auth.phaseAfter = AuthPhase::needsEmailCode("a@b.co", false);
    m->submit();
    EXPECT_EQ(m->password(), "secret");

    // Back to signed out, so that the second submit() starts from the sign-in form again, this
    // time ending signed in.
    auth.setPhase(AuthPhase::signedOut());
    auth.phaseAfter = AuthPhase::signedIn(AuthUser{"u", "a@b.co", std::nullopt});
    m->submit();
    EXPECT_EQ(m->password(), "");
}

TEST_F(LoginViewModelTest, SubmitAndGoogleButtonStates)
{
    auto m = make();
    m->setEmail("a@b.co");
    m->setPassword("pw");
    EXPECT_TRUE(m->canSubmit());
    EXPECT_EQ(m->googleOpacity(), 1.0);
    EXPECT_TRUE(m->googleEnabled());

    auth.setIsWorking(true);
    EXPECT_FALSE(m->canSubmit());
    EXPECT_EQ(m->submitOpacity(), 0.5);
    EXPECT_FALSE(m->googleEnabled());
    EXPECT_EQ(m->googleOpacity(), 1.0); // busy: inactive but not dimmed
    auth.setIsWorking(false);

    m->pickMode("Create Account");
    // An incomplete create-account form both disables and dims the Google button, unlike the busy
    // state above.
    EXPECT_FALSE(m->googleEnabled());
    EXPECT_EQ(m->googleOpacity(), 0.5);

    // The preference is set before the model is built, as at a launch after a refusal. The Google
    // button is then off in both modes, though signing in with a password stays possible.
    prefs()->setValue("signup.ageBlocked", true);
    auto blocked = make();
    for (const char *mode : {"Sign In", "Create Account"}) {
        blocked->pickMode(mode);
        EXPECT_FALSE(blocked->googleEnabled()) << mode;
        EXPECT_EQ(blocked->googleOpacity(), 0.5) << mode;
    }
}

TEST_F(LoginViewModelTest, GoogleConfirmation)
{
    auto m = make();
    m->pickMode("Create Account");
    m->askGoogle();
    EXPECT_TRUE(m->showingGoogleInfo());
    m->continueWithGoogle(); // incomplete form: nothing
    EXPECT_TRUE(auth.calls.isEmpty());

    // At age 12 the Google route is refused like submit(): the block is set and the service is not
    // called.
    fillSignUp(*m, 6, 2013);
    m->continueWithGoogle();
    EXPECT_TRUE(auth.calls.isEmpty());
    EXPECT_TRUE(m->isSignUpBlocked());

    auto adult = make();
    // Stands for a date left from an earlier sign-up attempt; the Google sign-in must clear it.
    gate.pending = AgeGate::Birth{1, 1990};
    adult->continueWithGoogle(); // sign-in mode carries no birth date
    EXPECT_EQ(auth.calls, QStringList{"signInWithGoogle"});
    EXPECT_FALSE(gate.pending.has_value());
}

TEST_F(LoginViewModelTest, ModeChangeClearsMessagesAndKeepsTheForm)
{
    auto m = make();
    m->setEmail("a@b.co");
    m->setPassword("pw");
    auth.setErrorMessage(QStringLiteral("Email or password is incorrect."));
    auth.setNoticeMessage(QStringLiteral("A new code is on its way."));
    // With both an error and a notice set, the error is the one shown.
    EXPECT_EQ(m->messageText(), "Email or password is incorrect.");
    EXPECT_TRUE(m->messageIsError());
    m->pickMode("Create Account");
    EXPECT_EQ(m->mode(), "Create Account");
    EXPECT_EQ(m->messageText(), "");
    EXPECT_EQ(m->email(), "a@b.co");
    EXPECT_EQ(m->password(), "pw");
    EXPECT_TRUE(m->showsMeter());
    // A label the model does not know selects sign-in mode, where the password meter is hidden
    // even though a password is typed.
    m->pickMode("anything");
    EXPECT_EQ(m->mode(), "Sign In");
    EXPECT_FALSE(m->showsMeter());
}

TEST_F(LoginViewModelTest, MeterSegmentsAndColours)
{
    // Scores outside 0 to 4 are clamped: -1 fills no segment and 5 fills four.
    const int scores[] = {-1, 0, 1, 2, 3, 4, 5};
    const int segments[] = {0, 0, 1, 2, 3, 4, 4};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(SignInText::meterSegments(scores[i]), segments[i]) << scores[i];
    EXPECT_EQ(SignInText::meterColor(-1), SignInText::meterColor(1));
    EXPECT_EQ(SignInText::meterColor(2), "#f59e0b");
    EXPECT_EQ(SignInText::meterColor(5), "#10b981");

    PasswordAssessment a;
    a.score = 1;
    a.problems = {"Use at least 8 characters.", "second"};
    a.tip = QStringLiteral("tip");
    // The detail line takes the first problem, then the tip if there are no problems, then
    // nothing.
    EXPECT_EQ(SignInText::meter(a).detail, "Use at least 8 characters.");
    a.problems.clear();
    EXPECT_EQ(SignInText::meter(a).detail, "tip");
    a.tip.reset();
    EXPECT_EQ(SignInText::meter(a).detail, "");
}

TEST_F(LoginViewModelTest, CodeCard)
{
    auto m = make();
    auth.setPhase(AuthPhase::needsEmailCode("ada@example.org", true));
    EXPECT_EQ(m->card(), LoginViewModel::Card::Code);
    EXPECT_TRUE(m->showsSignUpHint());
    EXPECT_TRUE(m->showsResend());
    EXPECT_TRUE(m->codeSubtitle().contains("ada@example.org"));

    // A wrong e-mailed code stays on its step, marked.
    const int emailStep = m->codeStep();
    // The step number is compared with the one remembered above rather than with a fixed value. It
    // must stay the same after a wrong code and differ once a new step begins.
    auth.verifyResult = false;
    m->codeEntered("111111");
    EXPECT_EQ(m->codeStatus(), "error");
    EXPECT_EQ(m->codeStep(), emailStep);
    m->codeEdited();
    auth.verifyResult = true;

    // A finished code goes by the phase at completion; a success may move on to the
    // authenticator, whose code then goes to verifyMFA. That step starts afresh: new (empty)
    // slots, neutral, whatever order the verdict and the phase change arrive in.
    QSignalSpy stepSpy(m.get(), &LoginViewModel::codeStepChanged);
    auth.phaseAfter = AuthPhase::needsMFA("f1");
    m->codeEntered("123456");
    // Moving to the authenticator must announce exactly one new step; a second signal would mean
    // the step had started twice.
    EXPECT_EQ(stepSpy.count(), 1);
    EXPECT_NE(m->codeStep(), emailStep);
    EXPECT_EQ(m->codeStatus(), "idle");
    EXPECT_EQ(m->codeTitle(), "Enter your code");
    EXPECT_FALSE(m->showsResend());
    auth.verifyResult = false;
    m->codeEntered("654321");
    // The phase at the moment of entry picks the call: the first two codes went to
    // verifyEmailCode, the third to verifyMFA.
    EXPECT_EQ(auth.calls, (QStringList{"verifyEmailCode 111111", "verifyEmailCode 123456", "verifyMFA 654321"}));
    EXPECT_EQ(m->codeStatus(), "error");
    m->codeEdited();
    EXPECT_EQ(m->codeStatus(), "idle");

    // Leaving depends on the phase too. From the authenticator step it signs out locally, while
    // from the e-mail code step it cancels the code.
    m->useDifferentAccount();
    EXPECT_EQ(auth.calls.last(), "signOut local");
    auth.setPhase(AuthPhase::needsEmailCode("ada@example.org", false));
    EXPECT_FALSE(m->showsSignUpHint());
    m->useDifferentAccount();
    EXPECT_EQ(auth.calls.last(), "cancelEmailCode");
    EXPECT_EQ(m->card(), LoginViewModel::Card::SignIn);
}

TEST_F(LoginViewModelTest, ResetCards)
{
    // The phase is set before the model exists, so the model has to pick up the reset card from
    // the current phase and not from a change signal.
    auth.setPhase(AuthPhase::resetCode("ada@example.org"));
    auto m = make();
    EXPECT_EQ(m->card(), LoginViewModel::Card::Reset);
    EXPECT_EQ(m->resetStep(), LoginViewModel::ResetStep::ResetCode);
    EXPECT_EQ(m->resetSubtitle(),
              "If there's a Sarvel account for ada@example.org, we sent it a 6-digit code. Enter it to choose a new password.");

    auth.verifyResult = false;
    m->resetCodeEntered("111111");
    EXPECT_EQ(m->resetCodeStatus(), "error"); // not reset by the first show
    // Each reset step begins with an idle status, so the error from the previous code must not
    // show on the next one.
    auth.setPhase(AuthPhase::resetMFA("ada@example.org", "f1"));
    EXPECT_EQ(m->resetStep(), LoginViewModel::ResetStep::ResetMFA);
    EXPECT_EQ(m->resetCodeStatus(), "idle");
    m->resetMFAEntered("222222");
    EXPECT_EQ(m->resetMFAStatus(), "error");
    auth.setPhase(AuthPhase::resetNewPassword("ada@example.org"));
    EXPECT_EQ(m->resetStep(), LoginViewModel::ResetStep::NewPassword);
    EXPECT_EQ(m->card(), LoginViewModel::Card::Reset);
    EXPECT_EQ(m->resetMFAStatus(), "idle");

    // An empty password cannot be saved; Return still asks the service, which refuses.
    EXPECT_FALSE(m->canSaveNewPassword());
    EXPECT_EQ(m->saveOpacity(), 0.5);
    EXPECT_FALSE(m->showsNewPasswordMeter());
    m->setNewPassword("Kettle-Orbit-Maple-77");
    EXPECT_TRUE(m->canSaveNewPassword());

    auth.setIsWorking(true);
    EXPECT_FALSE(m->canSaveNewPassword());
    // While busy, the save button is disabled but keeps full opacity. The sign-in button differs
    // here, as it drops to 0.5.
    EXPECT_EQ(m->saveOpacity(), 1.0);
    auth.calls.clear();
    m->saveNewPassword(); // ignored while busy
    EXPECT_TRUE(auth.calls.isEmpty());
    auth.setIsWorking(false);

    m->saveNewPassword(); // refused: the field keeps its text
    EXPECT_EQ(m->newPassword(), "Kettle-Orbit-Maple-77");
    // Success is judged by the phase. Once signed in, the new password is emptied and the reset
    // step ends.
    auth.phaseAfter = AuthPhase::signedIn(AuthUser{"u", "ada@example.org", std::nullopt});
    m->saveNewPassword();
    EXPECT_EQ(m->newPassword(), "");
    EXPECT_EQ(m->card(), LoginViewModel::Card::SignIn);
    EXPECT_EQ(m->resetStep(), LoginViewModel::ResetStep::Empty);

    auth.setPhase(AuthPhase::resetNewPassword("ada@example.org"));
    m->setNewPassword("typed");
    // Going back drops the typed password as well as cancelling the reset.
    m->backToSignIn();
    EXPECT_EQ(m->newPassword(), "");
    EXPECT_EQ(auth.calls.last(), "cancelPasswordReset");
}

TEST_F(LoginViewModelTest, LinksOpenDocumentsOrGoToTheSystem)
{
    auto m = make();
    EXPECT_EQ(m->followLink(QUrl("sarvel-legal:privacy")), QUrl());
    EXPECT_EQ(m->openDocument(), "PRIVACY_POLICY");
    EXPECT_EQ(m->followLink(QUrl("https://example.org/x")), QUrl("https://example.org/x"));
    // The file link is neither opened nor handed back, and the document chosen by the earlier link
    // stays open.
    EXPECT_EQ(m->followLink(QUrl("file:///etc/passwd")), QUrl());
    EXPECT_EQ(m->openDocument(), "PRIVACY_POLICY");
}

TEST_F(LoginViewModelTest, EditingTheAddressClearsTheVerdictOnTheOldOne)
{
    const struct
    {
        QString error;
        bool cleared;
    } cases[] = {
        {"Enter a valid email address.", true},
        {"Enter your email above, then choose Forgot password.", true},
        {"Did you mean ada@gmail.com? Check the email and try again.", true},
        // Not about the address alone: they stay until the next attempt.
        {"Email or password is incorrect.", false},
        {"Couldn't confirm you're a person. Check your internet connection and try again.", false},
    };
    auto m = make();
    m->setPassword("pw");
    for (const auto &c : cases) {
        // Each row starts from a different address, so the setEmail() below is a real edit. The
        // error is set after this line, because this edit could itself clear it.
        m->setEmail("ada@gmail.c");
        auth.setErrorMessage(c.error);
        QSignalSpy messages(m.get(), &LoginViewModel::messagesChanged);
        m->setEmail("ada@gmail.com");
        EXPECT_EQ(m->messageText(), c.cleared ? QString() : c.error) << qPrintable(c.error);
        // messagesChanged must be sent when the edit removed the message, and must stay silent
        // when the message was kept.
        EXPECT_EQ(messages.isEmpty(), !c.cleared) << qPrintable(c.error);
    }

    // The whole path: a refused address, then the corrected one.
    auth.setErrorMessage(std::nullopt);
    m->setEmail("ada@gmail.c");
    m->submit();
    ASSERT_EQ(m->messageText(), "Enter a valid email address.");
    m->setEmail("ada@gmail.co");
    EXPECT_EQ(m->messageText(), "");
    // The same text set again is no edit.
    auth.setErrorMessage(LoginViewModel::invalidEmailText);
    // The field already holds this text, so the error must remain; clearing it on every call would
    // hide a message the user has not acted on.
    m->setEmail("ada@gmail.co");
    EXPECT_EQ(m->messageText(), "Enter a valid email address.");
}

// The full spacing where the window holds the tallest card with it; tighter gaps below, the same
// for every lower window.
TEST(LoginSpacing, TightensOnlyBelowTheRoomyHeight)
{
    using Spacing = LoginViewModel::Spacing;
    const Spacing full{32, 32, 16};
    const Spacing tight{16, 16, 12};
    // The limit itself belongs to the full spacing, and one less is already tight. The check at
    // 740 also holds kRoomyHeight above that height.
    EXPECT_EQ(LoginViewModel::spacingFor(740), tight);
    EXPECT_EQ(LoginViewModel::spacingFor(LoginViewModel::kRoomyHeight - 1), tight);
    EXPECT_EQ(LoginViewModel::spacingFor(LoginViewModel::kRoomyHeight), full);
    EXPECT_EQ(LoginViewModel::spacingFor(1200), full);
}
