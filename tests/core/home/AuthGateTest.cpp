#include "FakeAuthManager.h"
#include "StandInServices.h"
#include "HomeFixture.h"

#include "account/AgeGate.h"
#include "home/AccountActivation.h"
#include "home/AuthGateModel.h"

#include <QCoreApplication>

namespace {
using Screen = AuthGateModel::Screen;

AuthUser user(const QString &id)
{
    return {id, id + QStringLiteral("@school.edu"), std::nullopt};
}

} // namespace

TEST(AuthGateScreen, ChoosesTheScreenFromPhaseActivationAndConsent)
{
    struct Case
    {
        AuthPhase phase;
        // The ID of the account already activated, or empty when there is none.
        std::optional<QString> activated;
        bool consent;
        bool syncing;
        Screen screen;
    };
    const AuthPhase in = AuthPhase::signedIn(user("a"));
    // Outside the signed-in phase the other inputs do not matter: signed out gives SignIn even
    // with account a activated and consent given. Once a is signed in and activated, missing
    // consent gives Loader while syncing is true and Consent when it is false.
    const Case cases[] = {
        {AuthPhase::restoring(), QStringLiteral("a"), true, false, Screen::Loader},
        {AuthPhase::signedOut(), QStringLiteral("a"), true, false, Screen::SignIn},
        {AuthPhase::needsEmailCode("a@x", true), std::nullopt, false, false, Screen::SignIn},
        {AuthPhase::needsMFA("f"), std::nullopt, false, false, Screen::SignIn},
        {AuthPhase::resetCode("a@x"), std::nullopt, false, false, Screen::SignIn},
        {AuthPhase::resetMFA("a@x", "f"), std::nullopt, false, false, Screen::SignIn},
        {AuthPhase::resetNewPassword("a@x"), std::nullopt, false, false, Screen::SignIn},
        // Not activated yet, or activated for someone else: the loader, whatever the consent.
        {in, std::nullopt, true, false, Screen::Loader},
        {in, QStringLiteral("b"), true, false, Screen::Loader},
        // Activated: consent decides.
        {in, QStringLiteral("a"), false, true, Screen::Loader},
        {in, QStringLiteral("a"), true, true, Screen::Main},
        {in, QStringLiteral("a"), true, false, Screen::Main},
        {in, QStringLiteral("a"), false, false, Screen::Consent},
    };
    for (const Case &c : cases) {
        const Screen s = AuthGateModel::screenFor({c.phase, c.activated, c.consent, c.syncing});
        // All rows share this assertion, so the message prints the inputs that identify the
        // failing one.
        EXPECT_EQ(s, c.screen) << int(c.phase.kind()) << " " << c.activated.value_or("none").toStdString() << " consent "
                               << c.consent << " syncing " << c.syncing;
    }
}

class AuthGateTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        standInAccount()->setUserID(std::nullopt);
        gate = std::make_unique<AuthGateModel>(&auth, &ageGate);
        for (const auto &s : AccountActivation::table()) {
            const QString name = QLatin1String(s.name);
            if (name == QLatin1String("markActivated")) {
                // The gate's own step stays bound; record around it.
                continue;
            }
            // The name is captured by value because the loop's local is gone by the time a step
            // runs.
            gate->activation().bind(name, [this, name](const QString &id) {
                steps.append(name);
                if (name == QLatin1String("accountScope"))
                    standInAccount()->setUserID(id);
            });
        }
        gate->activation().scopeReader = [] { return standInAccount()->userID(); };
        // Reads the member at the moment of the call, so a step that changes linked affects the
        // steps after it in the same run.
        gate->activation().sourceLinked = [this] { return linked; };
        QObject::connect(gate.get(), &AuthGateModel::updaterStartRequested, [this] { ++updaterStarts; });
    }
    void TearDown() override
    {
        // The gate is destroyed before the account is cleared, so that change cannot reach a live
        // gate.
        gate.reset();
        standInAccount()->setUserID(std::nullopt);
        SarvelTest::TearDown();
    }
    // Lets queued activations run.
    void settle() { QCoreApplication::processEvents(); }

    // Declared ahead of the gate, as is the age gate, because the gate receives pointers to both.
    // Members are destroyed in reverse order, so the two outlive it even if TearDown has not reset
    // it.
    FakeAuthManager auth;
    AgeGate ageGate{Clock::system(), prefs(), standInAccount(), &auth};
    std::unique_ptr<AuthGateModel> gate;
    QStringList steps;
    bool linked = false;
    int updaterStarts = 0;
};

TEST_F(AuthGateTest, ActivatesInTableOrderAndNothingWhileRestoring)
{
    gate->start();
    // The updater is requested by start() itself, without waiting for a sign-in or for the event
    // loop.
    EXPECT_EQ(updaterStarts, 1);
    EXPECT_EQ(gate->screen(), Screen::Loader);
    settle();
    EXPECT_TRUE(steps.isEmpty()) << "restoring touches no store";

    auth.setPhase(AuthPhase::signedIn(user("a")));
    // Signed in, but the activation is still queued and no account is marked, which keeps the
    // loader up.
    EXPECT_EQ(gate->screen(), Screen::Loader);
    settle();
    const QStringList expected = {"noteAccount",    "unsavedChanges",  "accountScope", "ageGate",           "habitStore",
                                  "appState",       "screenUsage",     "nowPlaying",   "assignmentsSource", "appBlocking",
                                  "adminManager",   "workspaceLineup", "aiClient",     "elevenLabsVoice",   "notesApp",
                                  "assistantReset", "assistantHotkey", "digestReset",  "feedbackManager"};
    // The first activation after launch counts as a different account; nothing is linked, so no
    // refresh; step 20 is the gate's.
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(gate->activatedUserIDText(), QStringLiteral("a"));
    EXPECT_EQ(standInAccount()->userID(), QStringLiteral("a"));
    // Consent is not settled for a fresh account.
    EXPECT_EQ(gate->screen(), Screen::Consent);
}

TEST_F(AuthGateTest, TheGateMarksTheAccountBeforeTheFeedbackStep)
{
    // Binding a name again replaces its recorder. These two read the gate's activated ID in the
    // middle of a run: digestReset comes before the marking step and feedbackManager after it, so
    // the first sees no ID and the second sees a.
    gate->activation().bind(QStringLiteral("feedbackManager"), [this](const QString &) {
        steps.append(QStringLiteral("feedback sees ") + gate->activatedUserIDText());
    });
    gate->activation().bind(QStringLiteral("digestReset"), [this](const QString &) {
        steps.append(QStringLiteral("digest sees ") + gate->activatedUserIDText());
    });
    gate->start();
    auth.setPhase(AuthPhase::signedIn(user("a")));
    settle();
    // The entry ends in a space because the ID appended to it was still empty.
    EXPECT_TRUE(steps.contains("digest sees "));
    EXPECT_TRUE(steps.contains("feedback sees a"));
}

TEST_F(AuthGateTest, TheSameAccountAgainShowsAtOnceAndSkipsTheAssistantReset)
{
    gate->start();
    auth.setPhase(AuthPhase::signedIn(user("a")));
    settle();
    steps.clear();

    auth.setPhase(AuthPhase::signedOut());
    EXPECT_EQ(gate->screen(), Screen::SignIn);
    EXPECT_EQ(gate->activatedUserIDText(), QStringLiteral("a")) << "signing out tears nothing down";
    EXPECT_EQ(standInAccount()->userID(), QStringLiteral("a"));

    // The gate still holds a as its activated ID, so the screen leaves the loader before the
    // queued run has happened. The steps then run again, except the one kept for a different
    // account.
    auth.setPhase(AuthPhase::signedIn(user("a")));
    EXPECT_NE(gate->screen(), Screen::Loader) << "no loader for the account already activated";
    settle();
    EXPECT_TRUE(steps.contains("ageGate"));
    EXPECT_FALSE(steps.contains("assistantReset"));
}

TEST_F(AuthGateTest, AnotherAccountWaitsOnTheLoaderAndResetsTheAssistant)
{
    gate->start();
    auth.setPhase(AuthPhase::signedIn(user("a")));
    settle();
    steps.clear();
    // Attached after the activation of a, so the single signal counted below belongs to b. It
    // carries the account ID and a flag, true here because b takes over from a.
    QSignalSpy activated(gate.get(), &AuthGateModel::activated);

    // The account changes while the phase stays signed in.
    auth.setPhase(AuthPhase::signedIn(user("b")));
    EXPECT_EQ(gate->screen(), Screen::Loader);
    settle();
    EXPECT_TRUE(steps.contains("assistantReset"));
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toString(), QStringLiteral("b"));
    EXPECT_TRUE(activated.at(0).at(1).toBool());

    // Another field of the same user changing activates nothing.
    steps.clear();
    // The email and the last field differ but the ID is still b. Without a sign-out in between, an
    // unchanged ID queues no run, whereas signing out and back in as the same user does.
    auth.setPhase(AuthPhase::signedIn({QStringLiteral("b"), QStringLiteral("new@school.edu"), QStringLiteral("B")}));
    settle();
    EXPECT_TRUE(steps.isEmpty());
}

TEST_F(AuthGateTest, TheRefreshStepRunsOnlyWithALinkedSourceAsReadWhenReached)
{
    // The source becomes linked by the assignments step itself (its account had one).
    gate->activation().bind(QStringLiteral("assignmentsSource"), [this](const QString &) { linked = true; });
    gate->activation().bind(QStringLiteral("assignmentsRefresh"), [this](const QString &) { steps.append("refresh"); });
    // linked is false at this point and turns true only inside the assignments step. The refresh
    // still runs, so its condition is read when the step is reached and not when the run begins.
    gate->start();
    auth.setPhase(AuthPhase::signedIn(user("a")));
    settle();
    EXPECT_EQ(steps.count("refresh"), 1);

    steps.clear();
    gate->activation().bind(QStringLiteral("assignmentsSource"), [this](const QString &) { linked = false; });
    // Signing out and in again queues a second run for the same account. linked is still true from
    // the first run until the rebound source step clears it, and the refresh is then skipped.
    auth.setPhase(AuthPhase::signedOut());
    auth.setPhase(AuthPhase::signedIn(user("a")));
    settle();
    EXPECT_EQ(steps.count("refresh"), 0);
}

TEST_F(AuthGateTest, ANewWindowIsANewGateThatActivatesAgainWithoutTheReset)
{
    gate->start();
    // Signed in while no window is open: activated all the same.
    auth.setPhase(AuthPhase::signedIn(user("a")));
    settle();
    ASSERT_EQ(gate->activatedUserIDText(), QStringLiteral("a"));
    steps.clear();

    // Opening a window sends the gate back to the loader although a was activated, and the whole
    // run is queued again. The account has not changed, so the assistant reset is left out.
    gate->gateOpened();
    EXPECT_EQ(gate->screen(), Screen::Loader);
    EXPECT_EQ(updaterStarts, 2) << "the updater's own start ignores the second call";
    settle();
    EXPECT_EQ(gate->activatedUserIDText(), QStringLiteral("a"));
    EXPECT_TRUE(steps.contains("habitStore"));
    EXPECT_FALSE(steps.contains("assistantReset"));
}

TEST_F(AuthGateTest, RequestsMadeBeforeTheLoopRunsActivateOnce)
{
    // The sign-in, the start and the window opening all happen before the event loop turns. One
    // habitStore entry afterwards shows that they share a single activation.
    auth.setPhase(AuthPhase::signedIn(user("a")));
    gate->start();
    gate->gateOpened();
    settle();
    EXPECT_EQ(steps.count("habitStore"), 1);
}

TEST_F(AuthGateTest, ASignOutBeforeTheQueuedActivationRunsActivatesNothing)
{
    gate->start();
    auth.setPhase(AuthPhase::signedIn(user("a")));
    // The sign-out lands while the activation of a is still waiting in the queue, so the run has
    // to notice that a is no longer signed in before its first step.
    auth.setPhase(AuthPhase::signedOut());
    settle();
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_EQ(gate->screen(), Screen::SignIn);
}

TEST_F(AuthGateTest, OverlaysStandOverTheMainContentOnly)
{
    gate->start();
    EXPECT_FALSE(gate->showsMainOverlays()) << "loader";
    auth.setPhase(AuthPhase::signedOut());
    EXPECT_FALSE(gate->showsMainOverlays()) << "sign-in";
    auth.setPhase(AuthPhase::signedIn(user("a")));
    settle();
    ASSERT_EQ(gate->screen(), Screen::Consent);
    EXPECT_FALSE(gate->showsMainOverlays());
    QSignalSpy changed(gate.get(), &AuthGateModel::screenChanged);
    // There is no settle() between these calls and the checks: consent changes the screen
    // directly, without passing through the activation queue.
    ageGate.save(3, 2000);
    ageGate.recordAgreement();
    EXPECT_EQ(gate->screen(), Screen::Main) << "consent settles without a new activation";
    EXPECT_TRUE(gate->showsMainOverlays());
    EXPECT_GE(changed.count(), 1);
}

TEST(AccountActivationTable, NamesTwentyOneStepsInOrderWithTheirConditions)
{
    const auto &t = AccountActivation::table();
    ASSERT_EQ(t.size(), 21u);
    // Step numbers start at 1 and follow the table's order, so t[15] below is step 16 and t[18] is
    // step 19.
    for (size_t i = 0; i < t.size(); ++i)
        EXPECT_EQ(t[i].number, int(i) + 1);
    EXPECT_EQ(t[15].when, AccountActivation::When::DifferentAccount);
    EXPECT_EQ(t[18].when, AccountActivation::When::SourceLinked);
    // What the account in scope could not save is written before the scope moves on.
    EXPECT_LT(*AccountActivation::stepNamed("unsavedChanges"), *AccountActivation::stepNamed("accountScope"));
    // The lookup returns the step's number, not its index: the last entry has index 20 and number
    // 21. An unknown name gives an empty optional.
    EXPECT_EQ(AccountActivation::stepNamed("feedbackManager"), 21);
    EXPECT_FALSE(AccountActivation::stepNamed("nope"));
    AccountActivation a;
    // Binding an unknown name is refused with false, so a caller can detect a misspelt step.
    EXPECT_FALSE(a.bind("nope", [](const QString &) {}));
}
