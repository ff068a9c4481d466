#include "SetupFixture.h"

#include "web/VideoLinks.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Card = SessionSetupModel;

TEST_F(SetupTest, FooterCaseTable)
{
    struct Case
    {
        const char *label;
        QString source;
        QString typed;
        std::optional<CanvasAssignment> pick;
        bool rephrasing;
        bool running;
        std::optional<QString> goal;
        QString hint;
        bool enabled;
        QString title;
    };
    const QString startLabel = "Start 25 min in Google Chrome";
    const Case cases[] = {
        {"blank", Card::manualLabel, " \n\t ", std::nullopt, false, false, std::nullopt, "Type what you're working on to start",
         false, startLabel},
        {"padded", Card::manualLabel, "  Read  chapter 3 \n", std::nullopt, false, false, QString("Read  chapter 3"), "", true,
         startLabel},
        {"no pick", Card::canvasLabel, "typed before", std::nullopt, false, false, std::nullopt, "Choose an assignment to start",
         false, startLabel},
        {"empty title", Card::canvasLabel, "", assignment("1", ""), false, false, QString(""), "", true, startLabel},
        {"padded title kept", Card::canvasLabel, "", assignment("1", " Essay "), false, false, QString(" Essay "), "", true,
         startLabel},
        {"rephrasing", Card::manualLabel, "essay", std::nullopt, true, false, QString("essay"), "", false, startLabel},
        {"running", Card::manualLabel, "", std::nullopt, false, true, std::nullopt, "", true, "Pause"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        if (c.running)
            startRunning();
        auto card = makeCard();
        card->setGoalSource(c.source);
        card->setManualGoal(c.typed);
        card->setSelectedAssignment(c.pick);
        if (c.rephrasing)
            card->rephrase();
        EXPECT_EQ(card->definedGoal(), c.goal);
        EXPECT_EQ(card->hint(), c.hint);
        EXPECT_EQ(card->canPressStart(), c.enabled);
        EXPECT_EQ(card->buttonTitle(), c.title);
        EXPECT_EQ(card->buttonAccessibleHint(), c.enabled ? QString() : QString("Choose an assignment or type a goal first"));
        if (c.running)
            state->resetTimer();
    }
}

TEST_F(SetupTest, StartsWithTheTrimmedGoalLengthAndApp)
{
    auto card = makeCard();
    QSignalSpy started(card.get(), &Card::started);
    card->setManualGoal("  Essay intro \n");
    card->setDurationFromSlider(45.9);
    card->setSelectedWorkspaceApp("VS Code");
    EXPECT_EQ(card->buttonTitle(), "Start 45 min in VS Code");
    EXPECT_EQ(card->buttonAccessibleLabel(), "Start 45 min session in VS Code");
    reduceMotion = true;
    card->start();
    EXPECT_EQ(state->focusGoal(), "Essay intro");
    EXPECT_EQ(state->timerTotalSeconds(), 45 * 60);
    EXPECT_TRUE(state->isTimerActive()); // no intro with Reduce Motion on
    EXPECT_EQ(state->stats().appUsageCounts.value("VS Code"), 1);
    EXPECT_EQ(started.count(), 1);

    // Running: the button asks to pause and the host stays open.
    EXPECT_EQ(card->buttonSymbol(), "pause.fill");
    card->start();
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(state->commitmentRequest(), MeboAppStateManager::Pause);
}

// In a sheet that closes once its session starts, the footer keeps offering the start it made
// while the sheet fades out.
TEST_F(SetupTest, ASheetThatClosesOnStartKeepsItsStartWhileItFades)
{
    auto card = makeCard();
    card->setProperty("closesOnStart", true);
    card->setManualGoal("Essay intro");
    reduceMotion = true;
    card->start();
    ASSERT_TRUE(state->isTimerActive());
    EXPECT_FALSE(card->isRunning());
    EXPECT_EQ(card->buttonTitle(), "Start 25 min in Google Chrome");
    EXPECT_EQ(card->buttonSymbol(), "play.fill");
}

TEST_F(SetupTest, PlayIntroIsTheOppositeOfReduceMotion)
{
    auto card = makeCard();
    card->setManualGoal("Essay");
    card->start();
    EXPECT_TRUE(state->isSessionIntroPlaying());
    EXPECT_FALSE(state->isTimerActive());
}

TEST_F(SetupTest, SliderKeepsWholeMinutesWithinItsEnds)
{
    auto card = makeCard();
    for (const auto &[value, minutes] : {std::pair{0.0, 5}, {5.0, 5}, {119.99, 119}, {120.0, 120}, {500.0, 120}}) {
        card->setDurationFromSlider(value);
        EXPECT_EQ(card->selectedDurationMinutes(), minutes) << value;
    }
    EXPECT_EQ(card->durationAccessibleValue(), "120 minutes");
}

// The rolling number: each place rolls only when its own digit changes (25 to 30 rolls both,
// 25 to 20 only the units, 5 to 10 brings a tens place in).
TEST_F(SetupTest, DurationDigitsByPlace)
{
    struct Case
    {
        int number, place;
        const char *digit;
    };
    for (const Case &c : {Case{25, 0, "5"}, {25, 1, "2"}, {25, 2, ""}, {120, 0, "0"}, {120, 1, "2"}, {120, 2, "1"},
                          {5, 0, "5"}, {5, 1, ""}, {10, 1, "1"}, {25, -1, ""}})
        EXPECT_EQ(Card::digitAt(c.number, c.place), QString::fromLatin1(c.digit)) << c.number << " place " << c.place;
}

TEST_F(SetupTest, AssignmentVideosAreLetThroughAsShortLinks)
{
    Canvas *c = linkedCanvas();
    c->setAssignments(
        {assignment("1", "Watch lecture", "Bio", std::nullopt, {"aaaaaaaaaa1", "bbbbbbbbbb2"}), assignment("2", "No videos")});
    const QString links = VideoLinks::videoLinks({"aaaaaaaaaa1", "bbbbbbbbbb2"});
    EXPECT_EQ(links, "https://youtu.be/aaaaaaaaaa1 https://youtu.be/bbbbbbbbbb2");
    EXPECT_EQ(VideoLinks::videoIDs(links), (QStringList{"aaaaaaaaaa1", "bbbbbbbbbb2"}));

    auto card = makeCard();
    card->appeared();
    ASSERT_EQ(card->source(), Card::GoalSource::Canvas);
    card->chooseAssignment("2");
    card->start();
    EXPECT_TRUE(shield->allowedVideoIDs().isEmpty());
    state->resetTimer();
    card->chooseAssignment("1");
    card->start();
    EXPECT_EQ(shield->allowedVideoIDs(), (QStringList{"aaaaaaaaaa1", "bbbbbbbbbb2"}));
    EXPECT_EQ(state->focusGoal(), "Watch lecture");
}

TEST_F(SetupTest, TypedGoalNeverLetsVideosThrough)
{
    auto card = makeCard();
    card->setSelectedAssignment(assignment("1", "Watch", "", std::nullopt, {"aaaaaaaaaa1"}));
    card->setManualGoal("my goal");
    card->start();
    EXPECT_TRUE(shield->allowedVideoIDs().isEmpty());
}

TEST_F(SetupTest, DefaultSourceIsChosenOnceAndLoadsAnUnsyncedSource)
{
    auto unlinked = makeCard();
    QSignalSpy focus(unlinked.get(), &Card::focusGoalFieldRequested);
    unlinked->appeared();
    EXPECT_EQ(unlinked->goalSource(), Card::manualLabel);

    Canvas *c = linkedCanvas();
    auto card = makeCard();
    QSignalSpy cardFocus(card.get(), &Card::focusGoalFieldRequested);
    card->appeared();
    EXPECT_EQ(card->goalSource(), Card::canvasLabel);
    EXPECT_EQ(cardFocus.count(), 0);
    EXPECT_EQ(c->refreshes, 1);
    card->setGoalSource(Card::manualLabel);
    EXPECT_EQ(cardFocus.count(), 1);
    card->appeared();
    EXPECT_EQ(card->goalSource(), Card::manualLabel);
    EXPECT_EQ(c->refreshes, 2);
    c->setSynced();
    card->appeared();
    EXPECT_EQ(c->refreshes, 2);
    card->setGoalSource("anything else");
    EXPECT_EQ(card->goalSource(), Card::manualLabel);
}

// The view shows the assignment field or the own-goal field by this flag, never by the text.
TEST_F(SetupTest, GoalFromAssignmentFollowsTheSource)
{
    linkedCanvas();
    auto card = makeCard();
    card->appeared();
    EXPECT_TRUE(card->goalFromAssignment());
    QSignalSpy changed(card.get(), &Card::goalSourceChanged);
    card->setGoalSource(Card::manualLabel);
    EXPECT_FALSE(card->goalFromAssignment());
    EXPECT_EQ(changed.count(), 1);
    card->setGoalSource(Card::canvasLabel);
    EXPECT_TRUE(card->goalFromAssignment());
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(SetupTest, AssignmentFieldTexts)
{
    Canvas *c = linkedCanvas();
    auto card = makeCard();
    c->setLoading(true);
    EXPECT_EQ(card->assignmentPlaceholder(), "Loading your assignments\u2026");
    c->setAssignments({assignment("1", "Essay")});
    EXPECT_EQ(card->assignmentPlaceholder(), "Choose a Canvas assignment");
    EXPECT_EQ(card->assignmentAccessibleValue(), "None chosen");
    card->chooseAssignment("1");
    EXPECT_EQ(card->assignmentAccessibleValue(), "Essay");
}

TEST_F(SetupTest, ChoiceFollowsTheLineup)
{
    EXPECT_EQ(Card::keptChoice("X", {}), std::nullopt);
    EXPECT_EQ(Card::keptChoice("B", {"A", "B"}), std::nullopt);
    EXPECT_EQ(Card::keptChoice("C", {"A", "B"}), QString("A"));

    auto card = makeCard();
    card->setSelectedWorkspaceApp("Xcode");
    lineup->remove(WorkspaceLineup::defaults()[1]); // another app: the choice stays
    EXPECT_EQ(card->selectedWorkspaceApp(), "Xcode");
    lineup->remove(WorkspaceLineup::defaults()[3]);
    EXPECT_EQ(card->selectedWorkspaceApp(), "Google Chrome");
}

TEST_F(SetupTest, LogoChoice)
{
    InstalledApp gedit;
    gedit.bundleID = "org.gnome.Gedit";
    gedit.name = "Text Editor";
    gedit.url = QUrl::fromLocalFile("/usr/share/applications/org.gnome.Gedit.desktop");
    lineup->remove(WorkspaceLineup::defaults()[2]);
    lineup->add(gedit);
    auto card = makeCard();
    struct Case
    {
        QString app;
        SessionSetupModel::LogoKind kind;
        QVariant src;
    };
    const Case cases[] = {
        {"Google Chrome", SessionSetupModel::LogoKind::Web, "brand:googlechrome"},
        {"Xcode", SessionSetupModel::LogoKind::Web, "symbol:hammer.fill"},
        {"Text Editor", SessionSetupModel::LogoKind::Icon, "symbol:app.fill"},
        {"Not in the lineup", SessionSetupModel::LogoKind::Web, QVariant()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.app.toStdString());
        card->setSelectedWorkspaceApp(c.app);
        EXPECT_EQ(card->logoKind(), c.kind);
        EXPECT_EQ(card->logoProps().value("src"), c.src);
        EXPECT_TRUE(card->logoProps().contains("color"));
    }
    // An app added from the installed list shows its own icon, made from its path.
    card->setSelectedWorkspaceApp("Text Editor");
    EXPECT_EQ(card->logoIconSource(), "icon:/usr/share/applications/org.gnome.Gedit.desktop");
    card->setSelectedWorkspaceApp("Xcode");
    EXPECT_EQ(card->logoIconSource(), "");
}

// Intelligent Rephrase, with the AI client replaced.

TEST_F(SetupTest, RephraseSuccessPutsTheAnswerInVerbatim)
{
    auto card = makeCard();
    QSignalSpy focus(card.get(), &Card::focusGoalFieldRequested);
    card->setManualGoal("  essay  ");
    card->rephrase();
    ASSERT_EQ(rephraser.calls.size(), 1);
    EXPECT_EQ(rephraser.calls[0].goal, "essay");
    EXPECT_TRUE(card->isRephrasing());
    EXPECT_FALSE(card->canPressStart());
    card->rephrase(); // a second click is ignored
    EXPECT_EQ(rephraser.calls.size(), 1);
    rephraser.answer(QString(" Draft the essay's intro paragraph "));
    EXPECT_EQ(card->manualGoal(), " Draft the essay's intro paragraph ");
    EXPECT_FALSE(card->isRephrasing());
    EXPECT_EQ(focus.count(), 1);
}

TEST_F(SetupTest, RephraseErrorsShowTheirTextAndLink)
{
    using E = AITaskFormatter::FormatterError;
    struct Case
    {
        E error;
        QString text;
        bool link;
    };
    auto err = [](E::Kind k, int status = 0, const QString &message = {}) {
        E e;
        e.kind = k;
        e.status = status;
        e.message = message;
        return e;
    };
    const Case cases[] = {
        {err(E::Server, 529), "Claude is busy right now (error 529). Try again in a moment.", false},
        {err(E::Server, 500), "Claude had a problem (error 500). Try again in a moment.", false},
        {err(E::InvalidKey), "Claude rejected the API key. Check it in Settings.", true},
        {err(E::AgeUnknown), "Enter your date of birth in Settings to use AI features.", true},
        {err(E::MissingAPIKey), "Add a Claude, ChatGPT or Gemini API key in Settings to use Intelligent Rephrase.", true},
        {err(E::Disabled), "Intelligent Rephrase is turned off in Settings.", true},
        {err(E::UnclearGoal),
         QString::fromUtf8(
             "Couldn't tell what that goal is about. Add the subject or task, like “math homework” or “history essay”."),
         false},
        {err(E::Network, 0, "offline"), "Couldn't reach the AI service: offline", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        auto card = makeCard();
        card->setManualGoal("essay");
        card->rephrase();
        rephraser.answer(c.error);
        EXPECT_FALSE(card->isRephrasing());
        EXPECT_EQ(card->rephraseErrorText(), c.text);
        EXPECT_EQ(card->rephraseErrorOffersSettings(), c.link);
        EXPECT_EQ(card->manualGoal(), "essay");
    }
    auto card = makeCard();
    card->setManualGoal("essay");
    card->rephrase();
    rephraser.answer(err(E::AgeUnknown));
    card->openSettings();
    EXPECT_EQ(state->selectedTab(), "customize");
    card->setManualGoal("essay!"); // one keystroke clears the notice
    EXPECT_FALSE(card->hasRephraseError());
    card->rephrase();
    rephraser.answer(err(E::TimedOut));
    ASSERT_TRUE(card->hasRephraseError());
    card->rephrase(); // a new request clears it before it is sent
    EXPECT_FALSE(card->hasRephraseError());
}

TEST_F(SetupTest, RephraseCancelShowsNoNotice)
{
    auto card = makeCard();
    card->setManualGoal("essay");
    card->rephrase();
    card->disappeared();
    EXPECT_TRUE(*rephraser.calls[0].cancelled);
    EXPECT_FALSE(card->isRephrasing());
    EXPECT_FALSE(card->hasRephraseError());
}

TEST_F(SetupTest, RephraseContextIsTakenAtTheClick)
{
    Canvas *c = linkedCanvas();
    c->setAssignments({assignment("1", "Lab")});
    auto card = makeCard();
    card->setManualGoal("essay");
    card->setDurationFromSlider(50);
    card->setSelectedWorkspaceApp("Xcode");
    card->rephrase();
    card->setDurationFromSlider(90);
    card->setSelectedWorkspaceApp("Safari");
    c->setAssignments({});
    const AITaskFormatter::Context &ctx = rephraser.calls[0].context;
    EXPECT_EQ(ctx.sessionMinutes, 50);
    EXPECT_EQ(ctx.workspaceApp, QString("Xcode"));
    ASSERT_EQ(ctx.upcomingAssignments.size(), 1);
    EXPECT_EQ(ctx.upcomingAssignments[0].title, "Lab");
}

TEST_F(SetupTest, LateAnswerAfterTheCardIsGoneChangesNothing)
{
    auto card = makeCard();
    card->setManualGoal("essay");
    card->rephrase();
    const auto call = rephraser.calls[0];
    card.reset();
    EXPECT_TRUE(*call.cancelled);
    call.done(QString("answer")); // a client that answers anyway
    SUCCEED();
}

TEST_F(SetupTest, RephraseButtonRules)
{
    auto card = makeCard();
    EXPECT_TRUE(card->showsRephraseButton());
    EXPECT_FALSE(card->rephraseEnabled());
    EXPECT_DOUBLE_EQ(card->rephraseOpacity(), 0.4);
    card->rephrase(); // blank: nothing is sent
    EXPECT_TRUE(rephraser.calls.isEmpty());
    card->setManualGoal("x");
    EXPECT_DOUBLE_EQ(card->rephraseOpacity(), 1.0);
    card->rephrase();
    EXPECT_FALSE(card->rephraseEnabled());
    EXPECT_DOUBLE_EQ(card->rephraseOpacity(), 1.0);
    EXPECT_EQ(card->rephraseAccessibleValue(), "Rephrasing");
    meetsAIMinimum = false;
    EXPECT_FALSE(card->showsRephraseButton());
    meetsAIMinimum = true;
    rephraser.enabled = false;
    EXPECT_FALSE(card->showsRephraseButton());
}

} // namespace
