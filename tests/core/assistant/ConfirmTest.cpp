#include "AssistantTestSupport.h"

#include <gtest/gtest.h>

namespace {

using P = AssistantProposal;

// Carrying out a proposal against the day as it is when the student says yes.
class ConfirmTest : public AssistantFixture
{
protected:
    // Leaves `proposal` pending the way a turn does, then confirms it.
    void confirm(const P &proposal, const QString &action)
    {
        assistant->send(QStringLiteral("please"));
        ai->reply(QStringLiteral("{\"say\":\"Shall I?\",\"action\":%1}").arg(action));
        ASSERT_EQ(assistant->proposal(), proposal) << action.toStdString();
        synth.finish();
        assistant->confirmProposal(false);
    }
    QString lastSaid() const { return assistant->messages().last().text; }
};

TEST_F(ConfirmTest, EachCaseRecordsItsSentence)
{
    MeboMilestone step;
    step.text = QStringLiteral("Outline");
    Habit read;
    read.name = QStringLiteral("Read");
    AppleReminder reminder;
    reminder.id = QStringLiteral("r1");
    reminder.title = QStringLiteral("Email Mr. Lee");
    reminder.listID = QStringLiteral("list-1");
    reminder.notes = QStringLiteral("about the lab");
    world.today.steps = {step};
    world.today.habits = {{read, true, false, 0}};
    world.today.assignments = {assignment(QStringLiteral("c1"), QStringLiteral("Lab report"))};
    world.today.openReminders = {reminder};
    world.today.hasReminderAccess = true;
    world.today.musicPlayerTrack = true;

    confirm(P::completeStep(step.id, step.text), QStringLiteral("{\"type\":\"complete_step\",\"number\":1}"));
    EXPECT_EQ(lastSaid(), QStringLiteral("Marked “Outline” done."));
    EXPECT_EQ(world.log.last(), QStringLiteral("toggleMilestone ") + step.id.toString(QUuid::WithoutBraces));

    confirm(P::checkOffAssignment(QStringLiteral("c1"), QStringLiteral("Lab report")),
            QStringLiteral("{\"type\":\"check_off_assignment\",\"number\":1}"));
    EXPECT_EQ(lastSaid(), QStringLiteral("Marked “Lab report” done."));

    confirm(P::completeHabit(read.id, QStringLiteral("Read")), QStringLiteral("{\"type\":\"complete_habit\",\"number\":1}"));
    EXPECT_EQ(lastSaid(), QStringLiteral("Ticked off “Read” for today."));

    confirm(P::completeReminder(QStringLiteral("r1"), reminder.title),
            QStringLiteral("{\"type\":\"complete_reminder\",\"number\":1}"));
    EXPECT_EQ(lastSaid(), QStringLiteral("Marked the reminder “Email Mr. Lee” done."));

    const QDateTime due(QDate(2026, 3, 12), QTime(15, 0));
    confirm(P::moveReminder(QStringLiteral("r1"), reminder.title, due),
            QStringLiteral("{\"type\":\"move_reminder\",\"number\":1,\"due\":\"2026-03-12T15:00\"}"));
    // ICU writes a narrow no-break space before the AM/PM marker.
    EXPECT_EQ(QString(lastSaid()).replace(QChar(0x202F), QLatin1Char(' ')),
              QStringLiteral("Moved “Email Mr. Lee” to Thu, Mar 12, 3:00 PM."));
    const ReminderDraft moved = world.savedDrafts.last();
    EXPECT_EQ(moved.reminderID, QStringLiteral("r1"));
    EXPECT_EQ(moved.listID, QStringLiteral("list-1"));
    EXPECT_EQ(moved.notes, QStringLiteral("about the lab"));
    EXPECT_TRUE(moved.hasDate && moved.hasTime);
    EXPECT_EQ(moved.date, due);

    confirm(P::addReminder(QStringLiteral("Call mom"), std::nullopt),
            QStringLiteral("{\"type\":\"add_reminder\",\"title\":\"Call mom\"}"));
    EXPECT_EQ(lastSaid(), QStringLiteral("Added the reminder “Call mom”."));
    EXPECT_EQ(world.savedDrafts.last().listID, QString()); // no default list: still saved
    EXPECT_FALSE(world.savedDrafts.last().hasDate);

    confirm(P::addNote(QString(), QStringLiteral("idea")), QStringLiteral("{\"type\":\"add_note\",\"body\":\"idea\"}"));
    EXPECT_EQ(lastSaid(), QStringLiteral("Saved the note."));

    confirm(P::openPage(QStringLiteral("usage"), QStringLiteral("Analytics")),
            QStringLiteral("{\"type\":\"open_page\",\"page\":\"analytics\"}"));
    EXPECT_EQ(lastSaid(), QStringLiteral("Opened Analytics."));
    EXPECT_EQ(world.log.last(), QStringLiteral("selectTab usage"));

    const int said = assistant->messages().size();
    confirm(P::musicCommand(P::MusicCommand::previous), QStringLiteral("{\"type\":\"music\",\"command\":\"previous\"}"));
    EXPECT_EQ(world.log.last(), QStringLiteral("music previous track"));
    EXPECT_EQ(assistant->messages().size(), said + 2); // the turn's two, no result sentence
    EXPECT_FALSE(assistant->errorText());
}

TEST_F(ConfirmTest, TargetsThatWentAwayAndRefusals)
{
    MeboMilestone step;
    step.text = QStringLiteral("Outline");
    Habit auto_;
    auto_.name = QStringLiteral("Less social");
    auto_.autoTrack = Habit::AutoTrack::socialUnder(30);
    world.today.steps = {step};
    world.today.habits = {{auto_, true, false, 0}};
    world.today.habitAutoTracking = false; // offered, then switched on before the yes
    world.today.musicPlayerTrack = true;
    world.today.hasReminderAccess = true;

    assistant->send(QStringLiteral("done"));
    ai->reply(QStringLiteral("{\"say\":\"Tick it?\",\"action\":{\"type\":\"complete_step\",\"number\":1}}"));
    world.today.steps.first().isDone = true;
    assistant->confirmProposal(false);
    EXPECT_EQ(lastSaid(), QStringLiteral("That step was already done."));

    assistant->send(QStringLiteral("habit"));
    ai->reply(QStringLiteral("{\"say\":\"Tick it?\",\"action\":{\"type\":\"complete_habit\",\"number\":1}}"));
    world.today.habitAutoTracking = true;
    assistant->confirmProposal(false);
    EXPECT_EQ(lastSaid(), QStringLiteral("“Less social” is already done."));

    assistant->send(QStringLiteral("music"));
    ai->reply(QStringLiteral("{\"say\":\"Skip?\",\"action\":{\"type\":\"music\",\"command\":\"next\"}}"));
    world.today.musicPlayerTrack = false; // only a browser tab plays now
    assistant->confirmProposal(false);
    EXPECT_EQ(lastSaid(), QStringLiteral("Nothing is playing in Spotify or a music player right now."));

    assistant->send(QStringLiteral("remind"));
    ai->reply(QStringLiteral("{\"say\":\"Add?\",\"action\":{\"type\":\"add_reminder\",\"title\":\"x\"}}"));
    world.remindersAccept = false;
    const int said = assistant->messages().size();
    assistant->confirmProposal(false);
    EXPECT_EQ(assistant->errorText(),
              QStringLiteral("That reminder couldn't be added. Check that Sarvel can use your reminders in Settings."));
    EXPECT_EQ(assistant->messages().size(), said);
    EXPECT_FALSE(world.log.contains(QStringLiteral("music next track")));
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
