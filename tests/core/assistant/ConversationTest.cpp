/*
 * Plays whole conversations with the voice assistant against fakes and checks its phase, its
 * messages and the calls that reach the fakes after each step. A turn goes from listen through the
 * recognizer's partial and final results to ai->reply or ai->fail, then to synth.finish, and
 * advance moves time in between so that pauses can be checked to a hundredth of a second.
 * listen(true) asks one question and then ends, while listen(false) keeps the conversation going.
 * The order matters: a reply needs a question before it, and after a spoken reply listening
 * resumes once the speech has finished.
 */
#include "AssistantTestSupport.h"

#include <gtest/gtest.h>

namespace {

class ConversationTest : public AssistantFixture
{
protected:
    // Speaks `text` into the running listening turn and lets the end of turn pass.
    void say(const QString &text)
    {
        recognizer.partial(text);
        // 1.4 s without a change in the text ends the turn, so the audio has already ended when
        // the final result arrives.
        advance(1.4);
        recognizer.final(text);
    }
    QStringList texts() const
    {
        QStringList out;
        for (const auto &m : assistant->messages())
            out << m.text;
        return out;
    }
    static QString proposalReply()
    {
        return QStringLiteral(
            "{\"say\":\"Start a session on your essay?\",\"action\":{\"type\":\"start_session\",\"goal\":\"Essay\"}}");
    }
};

TEST_F(ConversationTest, ContinuousConversationListensAgainAfterEachReply)
{
    listen(false);
    ASSERT_EQ(assistant->phase(), Phase::listening);
    EXPECT_TRUE(capture.isRunning());

    say(QStringLiteral("what's next"));
    EXPECT_EQ(assistant->phase(), Phase::thinking);
    advance(0.5); // the AI takes its time
    EXPECT_FALSE(capture.isRunning());
    EXPECT_EQ(ai->lastHistory, QStringList{QStringLiteral("Student: what's next")});

    ai->reply(QStringLiteral("{\"say\":\"Your essay.\",\"action\":null}"));
    EXPECT_EQ(assistant->phase(), Phase::speaking);
    EXPECT_EQ(synth.spoken, QStringList{QStringLiteral("Your essay.")});
    EXPECT_EQ(world.ducks, 1);

    synth.finish();
    EXPECT_EQ(assistant->phase(), Phase::idle);
    EXPECT_EQ(world.unducks, 1);
    // The pause before listening again is 0.35 s: at 0.34 s the phase is still idle, and 0.01 s
    // more starts the next turn.
    advance(0.34);
    EXPECT_EQ(assistant->phase(), Phase::idle);
    advance(0.01);
    EXPECT_EQ(assistant->phase(), Phase::listening);
    EXPECT_TRUE(assistant->isConversationOn());
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("what's next"), QStringLiteral("Your essay.")}));
    ASSERT_EQ(history.conversations().size(), 1);
    EXPECT_EQ(history.conversations().first().messages.size(), 2);
}

TEST_F(ConversationTest, OneQuestionEndsAfterTheReplyUnlessAProposalWaits)
{
    // No proposal comes with this reply, so the conversation ends and the recognizer is unloaded
    // as soon as the speech finishes, with no pause first.
    listen(true);
    say(QStringLiteral("hello"));
    ai->reply(QStringLiteral("{\"say\":\"Hi.\",\"action\":null}"));
    synth.finish();
    EXPECT_FALSE(assistant->isConversationOn());
    EXPECT_EQ(recognizer.unloads, 1);
    advance(1);
    EXPECT_EQ(assistant->phase(), Phase::idle);

    // With a proposal it listens once more for the answer, then ends 0.06 s after it.
    listen(true);
    say(QStringLiteral("start my essay"));
    ai->reply(proposalReply());
    ASSERT_TRUE(assistant->proposal());
    synth.finish();
    EXPECT_TRUE(assistant->isConversationOn());
    advance(0.35);
    ASSERT_EQ(assistant->phase(), Phase::listening);
    // The refusal is settled without a reply from the AI: the proposal goes, the empty log shows
    // that nothing was carried out, and the conversation stays on a moment longer.
    say(QStringLiteral("no thanks"));
    EXPECT_FALSE(assistant->proposal());
    EXPECT_TRUE(world.log.isEmpty());
    EXPECT_TRUE(assistant->isConversationOn());
    advance(0.06);
    EXPECT_FALSE(assistant->isConversationOn());
}

TEST_F(ConversationTest, OneQuestionWithNothingHeardEnds)
{
    listen(true);
    assistant->finishListening(); // the key is released before any word
    EXPECT_EQ(assistant->phase(), Phase::idle);
    EXPECT_TRUE(assistant->isConversationOn());
    advance(0.06);
    EXPECT_FALSE(assistant->isConversationOn());
    EXPECT_EQ(ai->asks, 0);
}

TEST_F(ConversationTest, AnAIErrorLeavesTheConversationOnWithItsSentence)
{
    listen(true);
    say(QStringLiteral("hello"));
    ai->fail(AITaskFormatter::FormatterError::Network);
    EXPECT_EQ(assistant->phase(), Phase::idle);
    ASSERT_TRUE(assistant->errorText());
    EXPECT_FALSE(assistant->errorText()->isEmpty());
    EXPECT_TRUE(assistant->isConversationOn());
    // The 0.35 s pause would be over by now. After an error no new turn starts, and the sentence
    // is only shown: it is neither spoken nor added to the messages.
    advance(1);
    EXPECT_EQ(assistant->phase(), Phase::idle);
    EXPECT_TRUE(synth.spoken.isEmpty());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("hello")});

    // The next start clears it.
    listen(true);
    EXPECT_FALSE(assistant->errorText());
    EXPECT_EQ(assistant->phase(), Phase::listening);
}

// On one time line the text changes at 0 s and 1.0 s, and the repeat comes at 2.0 s. The 1.4 s run
// from the change at 1.0 s, so the audio is still open at 2.39 s and ends at 2.40 s.
TEST_F(ConversationTest, EndOfTurnFollowsTheLastChange)
{
    listen(false);
    recognizer.partial(QStringLiteral("what"));
    advance(1.0);
    recognizer.partial(QStringLiteral("what is"));
    advance(1.0);
    recognizer.partial(QStringLiteral("what is")); // the same text does not re-arm
    advance(0.39);
    EXPECT_FALSE(recognizer.audioEnded);
    advance(0.01);
    EXPECT_TRUE(recognizer.audioEnded);
    EXPECT_EQ(assistant->phase(), Phase::listening);
    EXPECT_FALSE(capture.isRunning());

    // No final result: the 2.0 s fallback delivers what it has; a late final does nothing.
    const auto late = recognizer.keptHandler();
    advance(1.99);
    EXPECT_EQ(assistant->phase(), Phase::listening);
    advance(0.01);
    EXPECT_EQ(assistant->phase(), Phase::thinking);
    EXPECT_EQ(ai->asks, 1);
    // The late text differs from the one delivered, so a second delivery would show in the
    // messages as well as in the number of asks.
    if (late)
        late({QStringLiteral("what is it"), true, false});
    EXPECT_EQ(ai->asks, 1);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("what is")});
}

TEST_F(ConversationTest, RecognitionErrorDeliversWhatWasHeard)
{
    listen(false);
    recognizer.partial(QStringLiteral("remind me\n"));
    recognizer.fail();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("remind me")});

    // A transcript of spaces ends at once without a turn.
    ai->fail(AITaskFormatter::FormatterError::Network);
    // The failure above returned the assistant to idle. The single ask counted below is the one
    // for "remind me"; the spaces add none.
    listen(false);
    recognizer.partial(QStringLiteral("   "));
    assistant->finishListening();
    EXPECT_EQ(assistant->phase(), Phase::idle);
    EXPECT_EQ(ai->asks, 1);
}

TEST_F(ConversationTest, FailedStartsShowOneSentenceAndLeaveNothingRunning)
{
    // Each case breaks one thing on fresh fakes and names the sentence it has to produce. arrange
    // runs inside the loop, because the fakes are replaced there first and a change made earlier
    // would be lost.
    struct Case
    {
        std::function<void()> arrange;
        QString sentence;
    };
    const QList<Case> cases{
        {[this] { capture.micAllowed = false; }, VoiceAssistant::kMicrophoneNotAllowed},
        {[this] { capture.speechAllowed = false; }, VoiceAssistant::kSpeechNotAllowed},
        {[this] { recognizer.available = false; }, VoiceAssistant::kRecognizerNotReady},
        {[this] { recognizer.startsOk = false; }, VoiceAssistant::kRecognizerNotReady},
        {[this] { capture.input = false; }, VoiceAssistant::kNoMicrophone},
        {[this] { capture.startsOk = false; }, VoiceAssistant::kMicrophoneFailed},
    };
    for (const auto &c : cases) {
        capture = FakeAudioCapture();
        recognizer = FakeSpeechRecognizer();
        // A failed start leaves the conversation on, so it has to be ended before the next case.
        assistant->endConversation();
        c.arrange();
        listen(false);
        EXPECT_EQ(assistant->errorText(), c.sentence);
        EXPECT_EQ(assistant->phase(), Phase::idle);
        EXPECT_FALSE(capture.isRunning()) << c.sentence.toStdString();
        EXPECT_FALSE(recognizer.running) << c.sentence.toStdString();
        EXPECT_TRUE(assistant->isConversationOn());
        advance(1);
        EXPECT_EQ(assistant->phase(), Phase::idle); // nothing retries by itself
    }
    // The loop compares with the constants themselves and would pass with any wording, so this
    // pins the exact text.
    EXPECT_EQ(VoiceAssistant::kRecognizerNotReady,
              QStringLiteral(
                  "Speech recognition on this computer isn't ready. Install the pocketsphinx-en-us package, or type below."));
}

TEST_F(ConversationTest, ResetMidConversationKeepsItOnInAFreshConversation)
{
    listen(false);
    say(QStringLiteral("first"));
    const auto first = assistant->currentConversationID();
    ASSERT_TRUE(first);
    assistant->reset();
    EXPECT_TRUE(assistant->messages().isEmpty());
    EXPECT_FALSE(assistant->currentConversationID());
    EXPECT_EQ(assistant->phase(), Phase::idle);
    EXPECT_TRUE(assistant->isConversationOn());
    // After a reset the next turn starts within 0.06 s, not after the 0.35 s that follow a spoken
    // reply.
    advance(0.06);
    ASSERT_EQ(assistant->phase(), Phase::listening);
    // The reply to the cancelled turn, if it still came, changes nothing.
    ai->lateAnswer(AITaskFormatter::TextResult(QStringLiteral("{\"say\":\"late\"}")));
    EXPECT_TRUE(assistant->messages().isEmpty());
    say(QStringLiteral("second"));
    ASSERT_TRUE(assistant->currentConversationID());
    EXPECT_NE(*assistant->currentConversationID(), *first);
    EXPECT_EQ(history.conversations().size(), 2);
}

TEST_F(ConversationTest, OpenContinuesASavedConversation)
{
    SavedConversation empty{QUuid::createUuid(), clock.now(), {}};
    assistant->open(empty);
    EXPECT_TRUE(assistant->messages().isEmpty());
    EXPECT_EQ(assistant->currentConversationID(), empty.id);
    // Opening an empty conversation sets the id, and the first message is then saved under that id
    // and not under a new one.
    assistant->send(QStringLiteral("hi"));
    ASSERT_EQ(history.conversations().size(), 1);
    EXPECT_EQ(history.conversations().first().id, empty.id);
}

TEST_F(ConversationTest, TypedMessages)
{
    // Blank: nothing at all happens.
    assistant->send(QStringLiteral(" \n"));
    EXPECT_EQ(ai->asks, 0);
    EXPECT_TRUE(assistant->messages().isEmpty());

    // While listening: the partial transcript is dropped and the typed text goes.
    listen(false);
    recognizer.partial(QStringLiteral("half a sen"));
    assistant->send(QStringLiteral("typed"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("typed")});
    EXPECT_FALSE(capture.isRunning());
    // While thinking: dropped, not recorded.
    assistant->send(QStringLiteral("again"));
    EXPECT_EQ(ai->asks, 1);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("typed")});

    // Typed "yes" is a message, never an answer to a proposal.
    ai->reply(proposalReply());
    ASSERT_TRUE(assistant->proposal());
    assistant->send(QStringLiteral("yes"));
    EXPECT_FALSE(assistant->proposal());
    EXPECT_TRUE(world.log.isEmpty());
    EXPECT_EQ(assistant->phase(), Phase::thinking);
}

TEST_F(ConversationTest, ALateReplyIsDropped)
{
    assistant->send(QStringLiteral("hello"));
    assistant->interrupt();
    EXPECT_EQ(assistant->phase(), Phase::idle);
    // The fake delivers the reply although the request was cancelled, so cancelling alone is not
    // enough: the assistant has to ignore the result itself.
    ai->lateAnswer(AITaskFormatter::TextResult(QStringLiteral("{\"say\":\"late\"}")));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("hello")});
    EXPECT_TRUE(synth.spoken.isEmpty());
    EXPECT_TRUE(ai->pending->isCancelled());
}

TEST_F(ConversationTest, EventsAndRemindersAreOfferedOnlyWhenAllowed)
{
    const QString reply = QStringLiteral(
        "{\"say\":\"Add it?\",\"action\":{\"type\":\"add_event\",\"title\":\"Study\",\"start\":\"2026-03-11T10:00\",\"minutes\":60}}");
    world.today.calendarConnected = true;
    // A connected calendar is not enough by itself. Without the permission set below, the sentence
    // is still spoken but the action is left out.
    assistant->send(QStringLiteral("plan"));
    ai->reply(reply);
    EXPECT_FALSE(assistant->proposal());
    EXPECT_EQ(synth.spoken.last(), QStringLiteral("Add it?"));

    assistant->setMayAddCalendarEvents(true);
    assistant->send(QStringLiteral("plan"));
    EXPECT_TRUE(ai->lastAbilities.canAddEvents);
    ai->reply(reply);
    ASSERT_TRUE(assistant->proposal());
    assistant->confirmProposal(false);
    EXPECT_EQ(world.log.last(), QStringLiteral("addCalendarEvent Study 2026-03-11T10:00:00 60"));
    EXPECT_EQ(texts().last(), QStringLiteral("Added Study to your calendar."));
}

TEST_F(ConversationTest, SpokenYesCarriesOutAndStartingASessionEndsTheConversation)
{
    world.reduceMotionOn = true;
    listen(false);
    say(QStringLiteral("essay time"));
    ai->reply(proposalReply());
    synth.finish();
    advance(0.35);
    ASSERT_EQ(assistant->phase(), Phase::listening);
    say(QStringLiteral("yes please"));
    // No time passes between the answer and this check, so a spoken yes has to act at once.
    // Starting the session then switches the conversation off, although listen(false) began a
    // continuous one.
    EXPECT_EQ(world.log, QStringList{QStringLiteral("startFocus Essay 25 0")});
    EXPECT_FALSE(assistant->isConversationOn());
    EXPECT_FALSE(assistant->proposal());
    // An undecided answer is a new turn that drops the proposal.
    listen(false);
    say(QStringLiteral("tell me more"));
    ai->reply(proposalReply());
    synth.finish();
    advance(0.35);
    say(QStringLiteral("maybe later on"));
    EXPECT_FALSE(assistant->proposal());
    // The three asks are "essay time", "tell me more" and "maybe later on". The yes is missing
    // because it was matched without the AI.
    EXPECT_EQ(ai->asks, 3);
}

TEST_F(ConversationTest, MeterLevels)
{
    const int n = 1600;
    QList<float> sine(n);
    for (int i = 0; i < n; ++i)
        sine[i] = float(std::sin(2 * M_PI * 440.0 * i / 16000.0));
    EXPECT_FLOAT_EQ(MicLevelMeter::loudness(QList<float>(n, 0.0f)), 0.0f);
    EXPECT_FLOAT_EQ(MicLevelMeter::loudness(sine), 1.0f);
    EXPECT_NEAR(MicLevelMeter::loudness(QList<float>(n, 0.01f)), 0.25f, 1e-5);
    // An empty block has to read as silence and not as the NaN that a mean over no samples could
    // give.
    EXPECT_FLOAT_EQ(MicLevelMeter::loudness({}), 0.0f);

    MicLevelMeter meter;
    EXPECT_TRUE(meter.push(1.0f, 10.0));
    EXPECT_FALSE(meter.push(0.0f, 10.02)); // within 1/30 s
    // The interval counts from the last accepted value: 10.04 is only 0.02 s after the refused
    // push but 0.04 s after the one at 10.0. The level falls gradually, so this one zero takes it
    // from 1.0 to 0.8 and not to 0.
    EXPECT_TRUE(meter.push(0.0f, 10.04));
    EXPECT_FLOAT_EQ(meter.level(), 0.8f);

    // The page's meter shows only while listening.
    listen(false);
    capture.play(sine);
    EXPECT_FLOAT_EQ(assistant->meterLevel(), 1.0f);
    EXPECT_GT(recognizer.fed, 0);
    assistant->endConversation();
    EXPECT_FLOAT_EQ(assistant->meterLevel(), 0.0f);
}

} // namespace
