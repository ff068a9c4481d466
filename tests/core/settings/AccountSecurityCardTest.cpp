/*
 * Drives the account card's model through its display name, password change and sign-out flows.
 * FakeAuthManager notes each request in calls and answers at once, or on release() when hold is
 * set, which lets a case look at the card between question and answer. The card combines the
 * service's phase and messages with the name and session kept in MeboAppStateManager. A sign-out
 * may have to pass two stops in order, the commitment gate and then the question about unwritten
 * changes, and goes through even if the card is destroyed on the way.
 */
#include "FakeAuthManager.h"
#include "TestEnvironment.h"

#include "StandInServices.h"
#include "foundation/Clock.h"
#include "foundation/SaveNotice.h"
#include "guards/CommitmentGate.h"
#include "session/MeboAppStateManager.h"
#include "settings/AccountSecurityCardModel.h"
#include "StateServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using Step = AccountSecurityCardModel::PasswordStep;

class AccountSecurityCardTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        standInAccount()->setUserID(QStringLiteral("user-1"));
        state = std::make_unique<MeboAppStateManager>(stateServices(&clock));
        auth.setPhase(AuthPhase::signedIn(AuthUser{QStringLiteral("user-1"), QStringLiteral("ada@example.org"), std::nullopt}));
        // The card is given plain pointers to auth and state, so both must exist first. No save
        // notice is passed; the one case that needs it builds its own card.
        card = std::make_unique<AccountSecurityCardModel>(&auth, state.get(), nullptr);
    }
    void TearDown() override
    {
        // The card goes before the state it points to, and both go before the base class takes its
        // environment down.
        card.reset();
        state.reset();
        standInAccount()->setUserID(std::nullopt);
        SarvelTest::TearDown();
    }
    // Opens the password form: a code was sent.
    void openForm()
    {
        card->changePassword();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(card->passwordStep(), Step::enterCode);
        // Drops the code request, so a case sees only the calls it causes itself.
        auth.calls.clear();
    }

    ManualClock clock{QDateTime(QDate(2026, 6, 15), QTime(12, 0))};
    FakeAuthManager auth;
    std::unique_ptr<MeboAppStateManager> state;
    std::unique_ptr<AccountSecurityCardModel> card;
};

TEST_F(AccountSecurityCardTest, NameIsTrimmedAndCutToFortyCharactersAsPeopleSeeThem)
{
    // Three emoji joined by zero-width joiners: 8 UTF-16 units that are shown as one character.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // one character
    struct Case
    {
        QString draft;
        QString stored;
    };
    // The third row tells characters from code units: 39 letters and one family are 40 characters
    // but 47 units. A cut at 40 units would split the first emoji in the middle; counting
    // characters keeps the first family whole and drops the second. A blank or empty draft is a
    // valid save that clears the name.
    const QList<Case> cases{
        {QStringLiteral("  Ada Lovelace \n"), QStringLiteral("Ada Lovelace")},
        {QString(50, QLatin1Char('x')), QString(40, QLatin1Char('x'))},
        {QString(39, QLatin1Char('a')) + family + family, QString(39, QLatin1Char('a')) + family},
        {QStringLiteral("   "), QString()},
        {QString(), QString()},
    };
    state->setDisplayName(QStringLiteral("Someone"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.draft.toStdString());
        card->setNameDraft(c.draft);
        card->saveName(false);
        EXPECT_EQ(state->displayName(), c.stored);
        // What would be saved now equals the stored name, so there is nothing left to save.
        EXPECT_FALSE(card->canSaveName());
        // Puts a different name back, so that the next row has something to change, the two empty
        // ones included.
        state->setDisplayName(QStringLiteral("Someone"));
    }
}

TEST_F(AccountSecurityCardTest, ReturnKeepsFocusAndWhatWasTypedWhileSaveLetsGo)
{
    state->setDisplayName(QStringLiteral("Ada"));
    // The draft is filled from the stored name when the row appears.
    card->nameRowAppeared();
    EXPECT_EQ(card->nameDraft(), QStringLiteral("Ada"));
    EXPECT_FALSE(card->canSaveName());

    QSignalSpy release(card.get(), &AccountSecurityCardModel::releaseNameFocus);
    card->setNameFocused(true);
    card->setNameDraft(QStringLiteral("  Grace  "));
    EXPECT_TRUE(card->canSaveName());
    card->saveName(true); // Return
    EXPECT_EQ(state->displayName(), QStringLiteral("Grace"));
    // Only the stored name is trimmed. The text in the field keeps its spaces, so the cursor of
    // someone still typing does not jump.
    EXPECT_EQ(card->nameDraft(), QStringLiteral("  Grace  "));
    EXPECT_TRUE(card->isNameFocused());
    EXPECT_FALSE(card->canSaveName()); // the candidate equals the stored name
    EXPECT_EQ(release.count(), 0);

    card->setNameDraft(QStringLiteral("Grace Hopper"));
    card->saveName(false); // Save
    EXPECT_EQ(state->displayName(), QStringLiteral("Grace Hopper"));
    EXPECT_FALSE(card->isNameFocused());
    // The model's own flag and the signal go together: the signal is what tells the view to give
    // up the focus. It was not sent for Return above.
    EXPECT_EQ(release.count(), 1);
}

TEST_F(AccountSecurityCardTest, FieldFollowsTheStoredNameOnlyWhileNotFocused)
{
    state->setDisplayName(QStringLiteral("Ada"));
    card->nameRowAppeared();
    card->setNameFocused(true);
    card->setNameDraft(QStringLiteral("Half typ"));
    // The stored name changes under a focused field, and the draft must win, or half a word would
    // be lost.
    state->setDisplayName(QStringLiteral("Changed elsewhere"));
    EXPECT_EQ(card->nameDraft(), QStringLiteral("Half typ"));

    card->setNameFocused(false);
    EXPECT_EQ(card->nameDraft(), QStringLiteral("Half typ")); // losing focus alone copies nothing
    state->setDisplayName(QStringLiteral("Changed again"));
    // Without focus the next change of the stored name replaces the draft, half-typed text
    // included.
    EXPECT_EQ(card->nameDraft(), QStringLiteral("Changed again"));
}

TEST_F(AccountSecurityCardTest, AccountEmailAndAssessmentFollowThePhase)
{
    EXPECT_EQ(card->email(), QStringLiteral("ada@example.org"));
    openForm();
    // The account's e-mail name is a problem in a new password.
    card->setNewPassword(QStringLiteral("ada-kettle-maple-bicycle"));
    EXPECT_EQ(card->strengthText(), QStringLiteral("Don't include your email name."));

    QSignalSpy account(card.get(), &AccountSecurityCardModel::accountChanged);
    auth.setPhase(AuthPhase::signedOut());
    EXPECT_GE(account.count(), 1);
    EXPECT_EQ(card->email(), QString());
    // The password was not touched. Signing out removed the address, so the same text is judged
    // again without an e-mail name to avoid.
    EXPECT_EQ(card->strengthText(), QStringLiteral("Strong"));
}

TEST_F(AccountSecurityCardTest, StrengthLineShowsTheFirstProblemOrTheLabel)
{
    openForm();
    struct Case
    {
        QString password;
        QString text;
        bool isLabel;
    };
    // Only one problem is shown at a time. "password" has exactly 8 characters, so it passes the
    // length rule and is stopped by the list of common ones. An empty field shows nothing, rather
    // than a complaint before anything is typed.
    const QList<Case> cases{
        {QString(), QString(), false},
        {QStringLiteral("short"), QStringLiteral("Use at least 8 characters."), false},
        {QStringLiteral("password"), QStringLiteral("That's a very common password."), false},
        {QStringLiteral("kettle maple bicycle"), QStringLiteral("Strong"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        card->setNewPassword(c.password);
        EXPECT_EQ(card->strengthText(), c.text);
        // Separates a verdict from a problem, as both arrive through the same text.
        EXPECT_EQ(card->strengthIsLabel(), c.isLabel);
    }
}

TEST_F(AccountSecurityCardTest, ChangePasswordCannotBePressedTwiceAndOpensTheFormWhenTheCodeIsSent)
{
    // Holds the service's answer back, so the card stays in the step between pressing the button
    // and the code being sent.
    auth.hold = true;
    card->changePassword();
    EXPECT_EQ(card->passwordStep(), Step::sendingCode);
    EXPECT_FALSE(card->canChangePassword());
    EXPECT_FALSE(card->showsPasswordForm());
    // The second press is ignored by the method itself, not just by the disabled button: one
    // request is noted.
    card->changePassword();
    EXPECT_EQ(auth.calls, QStringList{QStringLiteral("sendPasswordChangeCode")});

    auth.release();
    EXPECT_EQ(card->passwordStep(), Step::enterCode);
    EXPECT_TRUE(card->showsPasswordForm());
    EXPECT_EQ(card->message(), QStringLiteral("We sent a 6-digit code to ada@example.org."));
    EXPECT_FALSE(card->messageIsError());
}

TEST_F(AccountSecurityCardTest, FailedCodeRequestReturnsToTheButtonWithNoLine)
{
    auth.sendCodeResult = false;
    card->changePassword();
    EXPECT_EQ(card->passwordStep(), Step::idle);
    // The service does hold an error here, but with the form closed the card leaves its own line
    // empty.
    EXPECT_TRUE(auth.errorMessage().has_value());
    EXPECT_EQ(card->message(), QString());
    EXPECT_TRUE(card->canChangePassword());
}

TEST_F(AccountSecurityCardTest, CodeWithAWeakPasswordMarksTheFieldAndSendsNothing)
{
    openForm();
    card->setNewPassword(QStringLiteral("short"));
    // The password is checked before anything is sent, so a code is not used up on a password that
    // would be refused.
    card->codeEntered(QStringLiteral("123456"));
    EXPECT_EQ(card->codeStatus(), QStringLiteral("error"));
    EXPECT_TRUE(auth.calls.isEmpty());
    EXPECT_EQ(card->passwordStep(), Step::enterCode);
    // Editing the code puts the field back.
    card->codeEdited();
    EXPECT_EQ(card->codeStatus(), QStringLiteral("idle"));
}

TEST_F(AccountSecurityCardTest, WrongCodeKeepsTheFormAndThePasswordWithTheErrorInGold)
{
    openForm();
    // Makes the fake refuse the change with this text. The card passes it on unchanged.
    auth.changeError = QStringLiteral("That code didn't match or has expired. Send a new one.");
    card->setNewPassword(QStringLiteral("kettle maple bicycle"));
    card->codeEntered(QStringLiteral("000000"));
    // The fake notes the password and the code, separated by a bar.
    EXPECT_EQ(auth.calls, QStringList{QStringLiteral("changePassword kettle maple bicycle|000000")});
    EXPECT_EQ(card->codeStatus(), QStringLiteral("error"));
    EXPECT_EQ(card->passwordStep(), Step::enterCode);
    EXPECT_EQ(card->newPassword(), QStringLiteral("kettle maple bicycle"));
    EXPECT_EQ(card->message(), *auth.changeError);
    EXPECT_TRUE(card->messageIsError());

    // A new code leaves the form as it is.
    card->sendNewCode();
    // Asking again is a plain request: unlike the first one it starts from an open form, and
    // neither closes it nor clears the password.
    EXPECT_EQ(auth.calls.last(), QStringLiteral("sendPasswordChangeCode"));
    EXPECT_EQ(card->passwordStep(), Step::enterCode);
    EXPECT_EQ(card->newPassword(), QStringLiteral("kettle maple bicycle"));
}

TEST_F(AccountSecurityCardTest, SuccessfulChangeClosesTheFormAndShowsTheNoticeInMint)
{
    openForm();
    card->setNewPassword(QStringLiteral("kettle maple bicycle"));
    card->codeEntered(QStringLiteral("123456"));
    EXPECT_EQ(card->codeStatus(), QStringLiteral("success"));
    // The step returns to idle and the typed password is dropped, yet the notice stays readable
    // with the form closed.
    EXPECT_EQ(card->passwordStep(), Step::idle);
    EXPECT_EQ(card->newPassword(), QString());
    EXPECT_EQ(card->message(), QStringLiteral("Password changed. Your other computers were signed out."));
    EXPECT_FALSE(card->messageIsError());
    // The status stays until the field is edited, also in a form opened again.
    openForm();
    EXPECT_EQ(card->codeStatus(), QStringLiteral("success"));
}

TEST_F(AccountSecurityCardTest, CancelClosesTheFormAndClearsTheServiceTexts)
{
    openForm();
    card->setNewPassword(QStringLiteral("half"));
    auth.setErrorMessage(QStringLiteral("Too many attempts. Wait a minute and try again."));
    // Makes sure there is a line to clear, or the empty message at the end would prove nothing.
    ASSERT_FALSE(card->message().isEmpty());
    card->cancelPasswordChange();
    EXPECT_EQ(card->passwordStep(), Step::idle);
    EXPECT_EQ(card->newPassword(), QString());
    // Both texts belong to the service, so clearing them here clears them for whatever else shows
    // them.
    EXPECT_FALSE(auth.errorMessage().has_value());
    EXPECT_FALSE(auth.noticeMessage().has_value());
    EXPECT_EQ(card->message(), QString());
}

TEST_F(AccountSecurityCardTest, MessageLineRule)
{
    struct Case
    {
        bool formOpen;
        std::optional<QString> error;
        std::optional<QString> notice;
        QString line;
        bool gold;
    };
    const QString err = QStringLiteral("E"), note = QStringLiteral("N");
    // An error goes before a notice. With the form closed an error alone gives no line, though
    // messageIsError is still true; with a notice beside it the error is shown even then. With the
    // form open whichever text exists is shown.
    const QList<Case> cases{
        {false, std::nullopt, std::nullopt, QString(), false},
        {false, err, std::nullopt, QString(), true}, // an error of another operation stays off this card
        {false, std::nullopt, note, note, false},
        {false, err, note, err, true},
        {true, std::nullopt, std::nullopt, QString(), false},
        {true, err, std::nullopt, err, true},
        {true, std::nullopt, note, note, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.formOpen << " " << c.error.value_or("-").toStdString() << " "
                                        << c.notice.value_or("-").toStdString());
        // Closes the form the row before may have left open and clears its texts.
        card->cancelPasswordChange();
        if (c.formOpen)
            openForm();
        // Set after openForm, because sending the code leaves a message of its own that would
        // otherwise replace the row's texts.
        auth.setErrorMessage(c.error);
        auth.setNoticeMessage(c.notice);
        EXPECT_EQ(card->message(), c.line);
        EXPECT_EQ(card->messageIsError(), c.gold);
    }
}

TEST_F(AccountSecurityCardTest, BusyServiceDisablesOnlyTheAccountActions)
{
    openForm();
    QSignalSpy buttons(card.get(), &AccountSecurityCardModel::buttonsChanged);
    auth.setIsWorking(true);
    EXPECT_GE(buttons.count(), 1);
    EXPECT_FALSE(card->canSignOut());
    EXPECT_FALSE(card->canChangePassword());
    EXPECT_FALSE(card->canSendNewCode());
    EXPECT_FALSE(card->canSignOutEverywhere());
    // The name is kept by the session state, not by the account service, so a busy service does
    // not block saving it.
    card->setNameDraft(QStringLiteral("New name"));
    EXPECT_TRUE(card->canSaveName());
    // The actions are called directly, past the disabled buttons, and have to refuse by
    // themselves. The dialog must not even open.
    card->signOut();
    card->sendNewCode();
    card->askSignOutEverywhere();
    EXPECT_TRUE(auth.calls.isEmpty());
    EXPECT_FALSE(card->confirmingSignOutEverywhere());
    auth.setIsWorking(false);
    EXPECT_TRUE(card->canSignOut());
    // An open form does not disable the button; a busy service or a code on its way does.
    EXPECT_TRUE(card->canChangePassword());
}

TEST_F(AccountSecurityCardTest, SignOutHereAtOnceAndEverywhereOnlyAfterTheDialog)
{
    card->signOut();
    EXPECT_EQ(auth.calls, QStringList{QStringLiteral("signOut local")});
    auth.calls.clear();
    // The second half needs a signed-in account again, whatever the first sign-out left behind.
    auth.setPhase(AuthPhase::signedIn(AuthUser{QStringLiteral("user-1"), QStringLiteral("ada@example.org"), std::nullopt}));

    card->askSignOutEverywhere();
    EXPECT_TRUE(card->confirmingSignOutEverywhere());
    EXPECT_TRUE(auth.calls.isEmpty());
    card->answerSignOutEverywhere(false);
    EXPECT_FALSE(card->confirmingSignOutEverywhere());
    EXPECT_TRUE(auth.calls.isEmpty());

    // The dialog reports its answer and then that it closed: one sign-out.
    card->askSignOutEverywhere();
    card->answerSignOutEverywhere(true);
    card->answerSignOutEverywhere(false);
    EXPECT_EQ(auth.calls, QStringList{QStringLiteral("signOut global")});
    EXPECT_FALSE(card->confirmingSignOutEverywhere());
}

TEST_F(AccountSecurityCardTest, AnswerAfterTheCardIsGoneIsDropped)
{
    auth.hold = true;
    card->changePassword();
    // The card goes while its request is still open. The test passes if the late answer does not
    // reach for the destroyed object.
    card.reset();
    auth.release(); // must not touch the card
    SUCCEED();
}

// During a running session in commitment mode both sign-outs wait behind the gate, which names
// the sign-out asked for: nothing is sent until it is confirmed, and Keep focusing keeps the
// student signed in.
TEST_F(AccountSecurityCardTest, SignOutsDuringASessionWaitForTheCommitmentGate)
{
    struct Case
    {
        const char *what;
        // The lambdas reach the card through the fixture's member, not through a pointer taken
        // now, so they work on the card rebuilt at the end of each round.
        std::function<void()> ask;
        MeboAppStateManager::CommitmentAction action;
        QString title;
        QString sent;
    };
    const QList<Case> cases{
        {"Sign Out", [&] { card->signOut(); }, MeboAppStateManager::SignOut, QStringLiteral("Sign out mid-session?"),
         QStringLiteral("signOut local")},
        {"Sign Out Everywhere",
         [&] {
             card->askSignOutEverywhere();
             card->answerSignOutEverywhere(true);
         },
         MeboAppStateManager::SignOutEverywhere, QStringLiteral("Sign out everywhere mid-session?"),
         QStringLiteral("signOut global")},
    };
    // Both are needed for the gate: commitment mode on and a session running.
    state->setIsCommitmentModeOn(true);
    state->startFocus(QStringLiteral("Essay draft"), 25, false);
    ASSERT_TRUE(state->isTimerActive());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auth.calls.clear();
        c.ask();
        ASSERT_EQ(state->commitmentRequest(), c.action);
        EXPECT_EQ(CommitmentGate::titleFor(c.action), c.title);
        EXPECT_TRUE(auth.calls.isEmpty());
        // Keep focusing drops the request. The timer goes on and nothing was sent.
        state->cancelCommitment();
        EXPECT_TRUE(auth.calls.isEmpty()) << "Keep focusing signed out";
        EXPECT_TRUE(state->isTimerActive());

        c.ask();
        // Confirmed after the settings page went: the sign-out still goes.
        card.reset();
        state->confirmCommitment();
        EXPECT_EQ(auth.calls, QStringList{c.sent});
        // A new card for the next row. The session is still running, so its sign-out meets the
        // gate as well.
        card = std::make_unique<AccountSecurityCardModel>(&auth, state.get(), nullptr);
    }
}

// A change the disk still cannot take: after the commitment gate, the sign-out waits for the
// student's answer to the question, and goes even when the settings page went meanwhile.
TEST_F(AccountSecurityCardTest, ASignOutWithAChangeUnwrittenWaitsForTheAnswer)
{
    ManualWebScheduler scheduler;
    SaveNotice saves(&scheduler);
    // Declared before it is assigned, because the lambda hands itself to report() again. Each
    // retry fails with the same error, so the change stays unwritten throughout.
    SaveNotice::WriteAgain again;
    again = [&](const QString &file) {
        saves.report(file, QStringLiteral("No space left on device"), again);
        return true;
    };
    saves.report(QStringLiteral("/data/notes-a.json"), QStringLiteral("No space left on device"), again);
    // Replaces the fixture's card with one that knows about the unwritten change.
    card = std::make_unique<AccountSecurityCardModel>(&auth, state.get(), &saves);

    card->signOut();
    // No session is running yet, so the commitment gate does not apply and the question comes at
    // once.
    ASSERT_TRUE(saves.isAsking());
    EXPECT_EQ(saves.leaving(), SaveNotice::Leaving::SignOut);
    saves.answer(false);
    EXPECT_TRUE(auth.calls.isEmpty()) << "Stay Signed In signed out";

    state->setIsCommitmentModeOn(true);
    state->startFocus(QStringLiteral("Essay draft"), 25, false);
    card->askSignOutEverywhere();
    card->answerSignOutEverywhere(true);
    // The order matters: asking about unwritten changes first would trouble a student who then
    // decides to keep focusing.
    EXPECT_FALSE(saves.isAsking()) << "the question came before the commitment gate";
    state->confirmCommitment();
    ASSERT_TRUE(saves.isAsking());
    // The answer comes after the card is gone and must still send the sign-out. It also ends the
    // card before the local save notice it points to.
    card.reset();
    saves.answer(true);
    EXPECT_EQ(auth.calls, QStringList{QStringLiteral("signOut global")});
}
