#include "AssistantTestSupport.h"

#include "assistant/AssistantProposals.h"

#include <gtest/gtest.h>

namespace {

using P = AssistantProposal;
using Outcome = AssistantProposals::Outcome;

// The day every case starts from: one of each target a proposal can name.
struct Targets
{
    MeboMilestone step;
    Habit read;
    Habit lessSocial;
    AppleReminder reminder;
    AssistantDay day;

    Targets()
    {
        step.text = QStringLiteral("Outline");
        read.name = QStringLiteral("Read");
        lessSocial.name = QStringLiteral("Less social");
        lessSocial.autoTrack = Habit::AutoTrack::socialUnder(30);
        reminder.id = QStringLiteral("r1");
        reminder.title = QStringLiteral("Email Mr. Lee");
        reminder.listID = QStringLiteral("list-1");
        reminder.notes = QStringLiteral("about the lab");
        day.steps = {step};
        day.habits = {{read, true, false, 0}, {lessSocial, true, false, 0}};
        day.assignments = {assignment(QStringLiteral("c1"), QStringLiteral("Lab report"))};
        day.openReminders = {reminder};
        day.hasReminderAccess = true;
        day.musicPlayerTrack = true;
    }
};

// Carrying out each kind of proposal against the day as it is when the student says yes.
class ProposalTable : public AssistantLocaleTest
{};

TEST_F(ProposalTable, EveryKindHasItsFunction)
{
    using K = P::Kind;
    for (K kind : {K::startSession, K::addEvent, K::completeStep, K::checkOffAssignment, K::addReminder, K::completeHabit,
                   K::completeReminder, K::moveReminder, K::addNote, K::openPage, K::music, K::pauseSession, K::resumeSession}) {
        const AssistantProposals::Entry &entry = AssistantProposals::entry(kind);
        EXPECT_TRUE(entry.run) << int(kind);
        // Only a session takes the screen from the conversation.
        EXPECT_EQ(entry.endsConversationFirst, kind == K::startSession) << int(kind);
    }
}

TEST_F(ProposalTable, EachKindOnTheDayOfTheYes)
{
    const Targets t;
    const QDateTime due(QDate(2026, 3, 12), QTime(15, 0));
    const QString stepID = t.step.id.toString(QUuid::WithoutBraces);
    struct Case
    {
        const char *name;
        P proposal;
        // The day and the world as they are at the yes.
        std::function<void(AssistantDay &, FakeAssistantWorld &)> given;
        AssistantProposals::Options options;
        Outcome outcome;
        QStringList log;
    };
    const auto asIs = [](AssistantDay &, FakeAssistantWorld &) {};
    const QList<Case> cases{
        {"session starts with its intro", P::startSession(QStringLiteral("Essay"), 50), asIs, {},
         Outcome::nothing(), {QStringLiteral("startFocus Essay 50 1")}},
        {"session starts without its intro when motion is reduced", P::startSession(QStringLiteral("Essay"), 50), asIs,
         {.reduceMotion = true}, Outcome::nothing(), {QStringLiteral("startFocus Essay 50 0")}},
        {"event added", P::addEvent(QStringLiteral("Lab"), due, 45), asIs, {.mayAddCalendarEvents = true},
         Outcome::say(QStringLiteral("Added Lab to your calendar.")),
         {QStringLiteral("addCalendarEvent Lab 2026-03-12T15:00:00 45")}},
        {"event refused by the calendar", P::addEvent(QStringLiteral("Lab"), due, 45),
         [](AssistantDay &, FakeAssistantWorld &w) { w.calendarAccepts = false; }, {.mayAddCalendarEvents = true},
         Outcome::fail(QStringLiteral("That event couldn't be added. Check that Sarvel can use your calendar in Settings.")),
         {QStringLiteral("addCalendarEvent Lab 2026-03-12T15:00:00 45")}},
        {"event not allowed", P::addEvent(QStringLiteral("Lab"), due, 45), asIs, {}, Outcome::nothing(), {}},
        {"step done", P::completeStep(t.step.id, t.step.text), asIs, {},
         Outcome::say(QStringLiteral("Marked “Outline” done.")), {QStringLiteral("toggleMilestone ") + stepID}},
        {"step already done", P::completeStep(t.step.id, t.step.text),
         [](AssistantDay &d, FakeAssistantWorld &) { d.steps.first().isDone = true; }, {},
         Outcome::say(QStringLiteral("That step was already done.")), {}},
        {"assignment checked off", P::checkOffAssignment(QStringLiteral("c1"), QStringLiteral("Lab report")), asIs, {},
         Outcome::say(QStringLiteral("Marked “Lab report” done.")), {QStringLiteral("checkOff c1")}},
        {"habit ticked", P::completeHabit(t.read.id, QStringLiteral("Read")), asIs, {},
         Outcome::say(QStringLiteral("Ticked off “Read” for today.")), {QStringLiteral("tickHabit Read")}},
        // Offered while tracking was off, switched on before the yes.
        {"habit that tracks itself", P::completeHabit(t.lessSocial.id, QStringLiteral("Less social")),
         [](AssistantDay &d, FakeAssistantWorld &) { d.habitAutoTracking = true; }, {},
         Outcome::say(QStringLiteral("“Less social” is already done.")), {}},
        {"reminder completed", P::completeReminder(QStringLiteral("r1"), t.reminder.title), asIs, {},
         Outcome::say(QStringLiteral("Marked the reminder “Email Mr. Lee” done.")), {QStringLiteral("completeReminder r1")}},
        {"reminder added", P::addReminder(QStringLiteral("Call mom"), std::nullopt), asIs, {},
         Outcome::say(QStringLiteral("Added the reminder “Call mom”.")), {}},
        {"reminder refused", P::addReminder(QStringLiteral("x"), std::nullopt),
         [](AssistantDay &, FakeAssistantWorld &w) { w.remindersAccept = false; }, {},
         Outcome::fail(QStringLiteral("That reminder couldn't be added. Check that Sarvel can use your reminders in Settings.")),
         {}},
        {"note without a title", P::addNote(QString(), QStringLiteral("idea")), asIs, {},
         Outcome::say(QStringLiteral("Saved the note.")), {QStringLiteral("addNote |idea")}},
        {"page opened", P::openPage(QStringLiteral("usage"), QStringLiteral("Analytics")), asIs, {},
         Outcome::say(QStringLiteral("Opened Analytics.")), {QStringLiteral("selectTab usage")}},
        {"music: no sentence", P::musicCommand(P::MusicCommand::previous), asIs, {}, Outcome::nothing(),
         {QStringLiteral("music previous track")}},
        // Only a browser tab plays now.
        {"music with nothing playing", P::musicCommand(P::MusicCommand::next),
         [](AssistantDay &d, FakeAssistantWorld &) { d.musicPlayerTrack = false; }, {},
         Outcome::say(QStringLiteral("Nothing is playing in Spotify or a music player right now.")), {}},
        {"pause", P::pause(), [](AssistantDay &d, FakeAssistantWorld &) { d.isTimerActive = true; }, {},
         Outcome::say(QStringLiteral("Finish the short wait in Sarvel to pause.")),
         {QStringLiteral("toggleTimer"), QStringLiteral("bringToFront")}},
        {"resume with the timer full again", P::resume(),
         [](AssistantDay &d, FakeAssistantWorld &) {
             d.isGoalDefined = true;
             d.timerSecondsRemaining = 1500;
             d.timerTotalSeconds = 1500;
         },
         {}, Outcome::say(QStringLiteral("There's no paused session to resume.")), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeAssistantWorld world;
        AssistantDay day = t.day;
        c.given(day, world);
        const Outcome outcome = AssistantProposals::entry(c.proposal.kind).run(world, c.proposal, day, c.options);
        EXPECT_EQ(outcome.kind, c.outcome.kind);
        EXPECT_EQ(outcome.text, c.outcome.text);
        EXPECT_EQ(world.log, c.log);
    }
}

TEST_F(ProposalTable, RemindersAreSavedWithWhatTheyHad)
{
    const Targets t;
    const QDateTime due(QDate(2026, 3, 12), QTime(15, 0));
    FakeAssistantWorld world;
    const auto run = [&](const P &p) { return AssistantProposals::entry(p.kind).run(world, p, t.day, {}); };

    const Outcome moved = run(P::moveReminder(QStringLiteral("r1"), t.reminder.title, due));
    // ICU writes a narrow no-break space before the AM/PM marker.
    EXPECT_EQ(QString(moved.text).replace(QChar(0x202F), QLatin1Char(' ')),
              QStringLiteral("Moved “Email Mr. Lee” to Thu, Mar 12, 3:00 PM."));
    ASSERT_EQ(world.savedDrafts.size(), 1);
    const ReminderDraft draft = world.savedDrafts.last();
    EXPECT_EQ(draft.reminderID, QStringLiteral("r1"));
    EXPECT_EQ(draft.listID, QStringLiteral("list-1"));
    EXPECT_EQ(draft.notes, QStringLiteral("about the lab"));
    EXPECT_TRUE(draft.hasDate && draft.hasTime);
    EXPECT_EQ(draft.date, due);

    EXPECT_EQ(run(P::addReminder(QStringLiteral("Call mom"), std::nullopt)).kind, Outcome::Kind::said);
    EXPECT_EQ(world.savedDrafts.last().listID, QString()); // no default list: still saved
    EXPECT_FALSE(world.savedDrafts.last().hasDate);
}

// The assistant's side: the proposal is taken before it runs, and its outcome is said or shown.
class ConfirmTest : public AssistantFixture
{
protected:
    // Leaves a proposal pending the way a turn does.
    void propose(const QString &action)
    {
        assistant->send(QStringLiteral("please"));
        ai->reply(QStringLiteral("{\"say\":\"Shall I?\",\"action\":%1}").arg(action));
        ASSERT_TRUE(assistant->proposal()) << action.toStdString();
        synth.finish();
    }
    QString lastSaid() const { return assistant->messages().last().text; }
};

TEST_F(ConfirmTest, TheOutcomeIsSaidOrShown)
{
    MeboMilestone step;
    step.text = QStringLiteral("Outline");
    world.today.steps = {step};
    world.today.hasReminderAccess = true;
    world.today.musicPlayerTrack = true;

    propose(QStringLiteral("{\"type\":\"complete_step\",\"number\":1}"));
    assistant->confirmProposal(false);
    EXPECT_EQ(lastSaid(), QStringLiteral("Marked “Outline” done."));
    EXPECT_FALSE(assistant->proposal());

    propose(QStringLiteral("{\"type\":\"music\",\"command\":\"previous\"}"));
    int said = assistant->messages().size();
    assistant->confirmProposal(false);
    EXPECT_EQ(world.log.last(), QStringLiteral("music previous track"));
    EXPECT_EQ(assistant->messages().size(), said); // no result sentence
    EXPECT_FALSE(assistant->errorText());

    propose(QStringLiteral("{\"type\":\"add_reminder\",\"title\":\"x\"}"));
    world.remindersAccept = false;
    said = assistant->messages().size();
    assistant->confirmProposal(false);
    EXPECT_EQ(assistant->errorText(),
              QStringLiteral("That reminder couldn't be added. Check that Sarvel can use your reminders in Settings."));
    EXPECT_EQ(assistant->messages().size(), said);
}

TEST_F(ConfirmTest, SessionsPauseAndResume)
{
    world.today.isTimerActive = true;
    assistant->send(QStringLiteral("break"));
    ai->reply(QStringLiteral("{\"say\":\"Pause?\",\"action\":{\"type\":\"pause_session\"}}"));
    assistant->confirmProposal(false);
    EXPECT_EQ(world.log, (QStringList{QStringLiteral("toggleTimer"), QStringLiteral("bringToFront")}));
    EXPECT_EQ(lastSaid(), QStringLiteral("Finish the short wait in Sarvel to pause."));
    assistant->confirmProposal(false); // twice: nothing more
    EXPECT_EQ(world.log.size(), 2);

    world.today.isTimerActive = false;
    world.today.isGoalDefined = true;
    world.today.timerSecondsRemaining = 600;
    world.today.timerTotalSeconds = 1500;
    assistant->send(QStringLiteral("back"));
    ai->reply(QStringLiteral("{\"say\":\"Resume?\",\"action\":{\"type\":\"resume_session\"}}"));
    world.today.timerSecondsRemaining = 1500; // equals the total by the time of the yes
    assistant->confirmProposal(false);
    EXPECT_EQ(lastSaid(), QStringLiteral("There's no paused session to resume."));
    EXPECT_EQ(world.log.size(), 2);
}

// A world that notes whether the conversation was still on when the session started.
class SessionWorld : public FakeAssistantWorld
{
public:
    void startFocus(const QString &goal, int minutes, bool playIntro) override
    {
        conversationOnAtStart = (*assistant)->isConversationOn();
        FakeAssistantWorld::startFocus(goal, minutes, playIntro);
    }
    std::unique_ptr<VoiceAssistant> *assistant = nullptr;
    std::optional<bool> conversationOnAtStart;
};

TEST_F(ConfirmTest, ASessionEndsTheConversationBeforeItStarts)
{
    SessionWorld sessionWorld;
    sessionWorld.assistant = &assistant;
    makeAssistant(&sessionWorld);
    listen(false);
    assistant->send(QStringLiteral("start"));
    ai->reply(QStringLiteral("{\"say\":\"Go?\",\"action\":{\"type\":\"start_session\",\"goal\":\"Essay\",\"minutes\":50}}"));
    synth.finish();
    assistant->confirmProposal(true);
    EXPECT_EQ(sessionWorld.log, QStringList{QStringLiteral("startFocus Essay 50 0")});
    EXPECT_EQ(sessionWorld.conversationOnAtStart, false);
    EXPECT_FALSE(assistant->isConversationOn());
}

TEST_F(ConfirmTest, EventsOnlyWhenTheStudentAllowsThem)
{
    const QString event = QStringLiteral("{\"say\":\"Add it?\",\"action\":{\"type\":\"add_event\",\"title\":\"Lab\","
                                         "\"start\":\"2026-03-12T15:00\",\"minutes\":45}}");
    world.today.calendarConnected = true;
    assistant->setMayAddCalendarEvents(true);
    assistant->send(QStringLiteral("add lab"));
    ai->reply(event);
    ASSERT_TRUE(assistant->proposal());
    synth.finish();
    // Switched off between the offer and the yes.
    assistant->setMayAddCalendarEvents(false);
    assistant->confirmProposal(false);
    EXPECT_TRUE(world.log.isEmpty());

    assistant->setMayAddCalendarEvents(true);
    assistant->send(QStringLiteral("add lab"));
    ai->reply(event);
    synth.finish();
    assistant->confirmProposal(false);
    EXPECT_EQ(world.log, QStringList{QStringLiteral("addCalendarEvent Lab 2026-03-12T15:00:00 45")});
    EXPECT_EQ(lastSaid(), QStringLiteral("Added Lab to your calendar."));
}

TEST_F(ConfirmTest, NothingHappensWithoutAYes)
{
    assistant->send(QStringLiteral("start"));
    ai->reply(QStringLiteral("{\"say\":\"Go?\",\"action\":{\"type\":\"start_session\",\"goal\":\"Essay\",\"minutes\":50}}"));
    ASSERT_TRUE(assistant->proposal());
    synth.finish();
    advance(5);
    assistant->declineProposal();
    assistant->confirmProposal(false);
    EXPECT_TRUE(world.log.isEmpty());
    EXPECT_EQ(world.savedDrafts.size(), 0);
}

} // namespace
