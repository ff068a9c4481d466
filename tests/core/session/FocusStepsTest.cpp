#include "SessionFixture.h"

#include "foundation/Preferences.h"

TEST(PlannedSteps, ByLengthAndGoal)
{
    EXPECT_EQ(MeboAppStateManager::plannedMilestones("Essay intro", 25),
              (QStringList{"Plan (first 2 min): decide what done looks like", "Work on Essay intro",
                           "Wrap up (last 2 min): check your work, note next steps"}));
    EXPECT_EQ(MeboAppStateManager::plannedMilestones("Essay intro", 55),
              (QStringList{"Plan (first 5 min): decide what done looks like", "Work on Essay intro",
                           "Halfway (27 min): check progress, adjust the plan", "Keep going on Essay intro",
                           "Wrap up (last 5 min): check your work, note next steps"}));
    struct Case
    {
        qint64 minutes;
        QString plan;
    };
    for (const Case &c : {Case{19, "Plan (first 2 min)"}, Case{20, "Plan (first 2 min)"}, Case{30, "Plan (first 3 min)"},
                          Case{90, "Plan (first 9 min)"}}) {
        EXPECT_TRUE(MeboAppStateManager::plannedMilestones("x", c.minutes).first().startsWith(c.plan)) << c.minutes;
    }
    const QString forty = QString("a").repeated(40);
    EXPECT_EQ(MeboAppStateManager::plannedMilestones(forty, 25)[1], "Work on " + forty);
    const QString cutAtSpace = QString("b").repeated(37) + "  xyz";
    EXPECT_EQ(MeboAppStateManager::plannedMilestones(cutAtSpace, 25)[1], "Work on " + QString("b").repeated(37) + QChar(0x2026));

    // Counted in characters as people see them: an emoji is one, and the cut keeps it whole.
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    const QString fortyWithEmoji = QString("c").repeated(39) + family;
    EXPECT_EQ(MeboAppStateManager::plannedMilestones(fortyWithEmoji, 25)[1], "Work on " + fortyWithEmoji);
    const QString emojiAtTheCut = QString("d").repeated(37) + family + "efgh";
    EXPECT_EQ(MeboAppStateManager::plannedMilestones(emojiAtTheCut, 25)[1],
              "Work on " + QString("d").repeated(37) + family + QChar(0x2026));
}

class FocusStepsTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        standInAccount()->setUserID(QString("acct-1"));
        state->activateAccount("acct-1");
    }
    AITaskFormatter::FormatterError error(AITaskFormatter::FormatterError::Kind k)
    {
        AITaskFormatter::FormatterError e;
        e.kind = k;
        return e;
    }
};

TEST_F(FocusStepsTest, AnAIFailureFallsBackToThePlanWithTheClientsSentence)
{
    state->startSession("Essay intro", 25, "Writer", false);
    EXPECT_TRUE(state->isCreatingMilestones());
    EXPECT_TRUE(state->milestoneList().isEmpty());
    ASSERT_EQ(ai->pending.size(), 1);
    EXPECT_EQ(ai->pending[0].context.sessionMinutes, 25);
    EXPECT_EQ(ai->pending[0].context.workspaceApp, QString("Writer"));

    ai->pending[0].done(error(AITaskFormatter::FormatterError::MissingAPIKey));
    EXPECT_FALSE(state->isCreatingMilestones());
    ASSERT_EQ(state->milestoneList().size(), 3);
    EXPECT_EQ(state->milestoneList()[1].text, "Work on Essay intro");
    EXPECT_EQ(state->milestonesNote(),
              "Planned by time. Add a Claude, ChatGPT or Gemini API key in Settings to use Intelligent Rephrase.");
    EXPECT_EQ(readJson(file("milestones")).array().size(), 3);
}

TEST_F(FocusStepsTest, SwitchedOffGivesThePlanWithoutNote)
{
    state->startFocus("Read", 25, false);
    ai->pending[0].done(error(AITaskFormatter::FormatterError::Disabled));
    EXPECT_EQ(state->milestoneList().size(), 3);
    EXPECT_TRUE(state->milestonesNote().isNull());
}

TEST_F(FocusStepsTest, AnswerComesFirstAndStepsAddedMeanwhileFollow)
{
    ai->setProvider(AITaskFormatter::Provider::OpenAI);
    state->startFocus("Read", 25, false);
    state->addMilestone("  Outline  ");
    state->addMilestone(" \n ");
    ai->pending[0].done(QStringList{"One", "Two"});
    QStringList texts;
    for (const auto &m : state->milestoneList())
        texts.append(m.text);
    EXPECT_EQ(texts, (QStringList{"One", "Two", "Outline"}));
    EXPECT_EQ(state->milestonesNote(), "Written by ChatGPT for your goal.");
}

TEST_F(FocusStepsTest, ASecondStartDiscardsTheFirstAnswer)
{
    state->startFocus("First", 25, false);
    state->resetTimer();
    state->startFocus("Second", 25, false);
    ASSERT_EQ(ai->pending.size(), 2);
    ai->pending[0].done(QStringList{"old"});
    EXPECT_TRUE(state->milestoneList().isEmpty());
    EXPECT_TRUE(state->isCreatingMilestones());
    ai->pending[1].done(QStringList{"new"});
    ASSERT_EQ(state->milestoneList().size(), 1);
    EXPECT_EQ(state->milestoneList()[0].text, "new");
}

TEST_F(FocusStepsTest, TheRealStandInReportsNoKeySoThePlanRuns)
{
    // A state that asks the real client.
    AITaskFormatter real(standInAIServices(&aiGate));
    MeboAppStateManager::Services withRealAI = services();
    withRealAI.ai = &real;
    state = std::make_unique<MeboAppStateManager>(withRealAI);
    state->activateAccount("acct-1");
    state->startFocus("Read", 25, false);
    EXPECT_TRUE(state->isCreatingMilestones());
    QCoreApplication::processEvents();
    EXPECT_FALSE(state->isCreatingMilestones());
    EXPECT_EQ(state->milestoneList().size(), 3);
    EXPECT_TRUE(state->milestonesNote().startsWith("Planned by time. "));

    real.setIsEnabled(false);
    state->resetTimer();
    state->startFocus("Read", 25, false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(state->milestonesNote().isNull());
    state.reset();
}

TEST_F(FocusStepsTest, EditingByHandAndWhatIsWritten)
{
    state->addMilestone("a");
    const QUuid id = state->milestoneList()[0].id;
    QFile::remove(file("milestones"));
    state->toggleMilestone(QUuid::createUuid());
    EXPECT_FALSE(QFile::exists(file("milestones"))) << "toggling an unknown step writes nothing";
    state->removeMilestone(QUuid::createUuid());
    EXPECT_TRUE(QFile::exists(file("milestones"))) << "removing always writes";
    state->toggleMilestone(id);
    EXPECT_TRUE(state->milestoneList()[0].isDone);
    EXPECT_TRUE(readJson(file("milestones")).array()[0].toObject().value("isDone").toBool());
    state->removeMilestone(id);
    EXPECT_TRUE(state->milestoneList().isEmpty());
}
