#include "AssistantTestSupport.h"
#include "StandInServices.h"

#include "assistant/ElevenLabsVoice.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(SentenceGroups, MergeShortSentences)
{
    const QString s3 = QStringLiteral("Hi.");
    const QString s11 = QStringLiteral("Well, okay.");
    const QString s29 = QStringLiteral("Let us start with the essay.");
    ASSERT_EQ(s29.size(), 28);
    const QString s29b = s29 + QLatin1Char('!');
    EXPECT_EQ(VoiceAssistant::sentences(s3 + QLatin1Char(' ') + s11 + QLatin1Char(' ') + s29b),
              QStringList{s3 + QLatin1Char(' ') + s11 + QLatin1Char(' ') + s29b});

    const QString a24 = QStringLiteral("Your essay is due today.");
    const QString b25 = QStringLiteral("Start with the intro now.");
    ASSERT_EQ(a24.size(), 24);
    ASSERT_EQ(b25.size(), 25);
    EXPECT_EQ(VoiceAssistant::sentences(a24 + QLatin1Char(' ') + b25), (QStringList{a24, b25}));

    const QString c35 = QStringLiteral("You have four things due this week.");
    ASSERT_EQ(c35.size(), 36 - 1);
    EXPECT_EQ(VoiceAssistant::sentences(c35 + QStringLiteral(" Good.")), QStringList{c35 + QStringLiteral(" Good.")});

    EXPECT_EQ(VoiceAssistant::sentences(QStringLiteral("no end at all")), QStringList{QStringLiteral("no end at all")});
    EXPECT_EQ(VoiceAssistant::sentences(QStringLiteral("   ")), QStringList{QStringLiteral("   ")});
}

TEST(SystemVoice, BestEnglishVoiceFirstAmongEquals)
{
    using V = SpeechSynthesizer::Voice;
    EXPECT_EQ(VoiceAssistant::systemVoice(
                  {V{QStringLiteral("de"), QStringLiteral("de-DE"), 2}, V{QStringLiteral("a"), QStringLiteral("en-US"), 1},
                   V{QStringLiteral("b"), QStringLiteral("en-GB"), 1}, V{QStringLiteral("c"), QStringLiteral("EN"), 2}}),
              QStringLiteral("a"));
    EXPECT_EQ(VoiceAssistant::systemVoice({V{QStringLiteral("de"), QStringLiteral("de-DE"), 2}}), QString());
}

class SpeechTest : public AssistantFixture
{
protected:
    void useNeuralVoice()
    {
        voiceRoot = root() + QStringLiteral("/voice");
        QDir().mkpath(voiceRoot + QStringLiteral("/model-1"));
        QFile f(voiceRoot + QStringLiteral("/model-1/model.bin"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        makeAssistant();
        ASSERT_EQ(assistant->voiceState(), VoiceAssistant::VoiceState::ready);
    }
    // Sends a message and has the AI answer `say`.
    void reply(const QString &say)
    {
        assistant->send(QStringLiteral("hi"));
        ai->reply(QStringLiteral("{\"say\":\"%1\"}").arg(say));
    }
    static inline const QString kLong = QStringLiteral("Your essay is due today. Start with the intro now.");
};

TEST_F(SpeechTest, SystemVoiceSpeaksAndEndsOnce)
{
    synth.voiceList = {{QStringLiteral("espeak-en"), QStringLiteral("en"), 0}};
    QSignalSpy phases(assistant.get(), &VoiceAssistant::phaseChanged);
    reply(QStringLiteral("Hello."));
    EXPECT_EQ(synth.lastVoice, QStringLiteral("espeak-en"));
    EXPECT_EQ(assistant->phase(), Phase::speaking);
    synth.finish();
    EXPECT_EQ(assistant->phase(), Phase::idle);
    EXPECT_EQ(phases.count(), 3); // thinking, speaking, idle
    synth.finish();
    EXPECT_EQ(phases.count(), 3);
}

TEST_F(SpeechTest, AnEmptySayIsIdleAtOnce)
{
    reply(QString());
    EXPECT_EQ(assistant->phase(), Phase::idle);
    EXPECT_TRUE(synth.spoken.isEmpty());
}

TEST_F(SpeechTest, NeuralVoiceSpeaksGroupByGroupAndEndsAfterTheLastBuffer)
{
    useNeuralVoice();
    reply(kLong);
    auto model = engine.model;
    ASSERT_EQ(model->texts, QStringList{QStringLiteral("Your essay is due today.")});
    model->deliver();
    ASSERT_EQ(model->texts.last(), QStringLiteral("Start with the intro now."));
    model->deliver();
    EXPECT_EQ(player.queue.size(), 3); // audio, 0.22 s of silence, audio
    EXPECT_EQ(player.queue[1].first.size(), 5280);
    EXPECT_TRUE(synth.spoken.isEmpty());
    player.playOne();
    player.playOne();
    EXPECT_EQ(assistant->phase(), Phase::speaking);
    player.playOne();
    EXPECT_EQ(assistant->phase(), Phase::idle);
    EXPECT_EQ(engine.creations, 1);
}

TEST_F(SpeechTest, TheLadderStepsDown)
{
    useNeuralVoice();
    // The engine refuses the second group: the system voice says the whole reply.
    engine.model->refuse = {QStringLiteral("Start with the intro now.")};
    reply(kLong);
    engine.model->deliver();
    EXPECT_EQ(synth.spoken, QStringList{kLong});
    EXPECT_EQ(player.queue.size(), 2); // what was scheduled plays on

    // The player cannot start.
    synth.finish();
    player.startsOk = false;
    player.stop();
    engine.model->refuse.clear();
    reply(QStringLiteral("Hello."));
    EXPECT_EQ(synth.spoken.last(), QStringLiteral("Hello."));
}

TEST_F(SpeechTest, AFailedLoadFallsBackAndTriesAgain)
{
    voiceRoot = root() + QStringLiteral("/voice");
    QDir().mkpath(voiceRoot);
    QFile f(voiceRoot + QStringLiteral("/model.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    engine.failsToLoad = true;
    makeAssistant();
    reply(QStringLiteral("One."));
    EXPECT_EQ(synth.spoken, QStringList{QStringLiteral("One.")});
    synth.finish();
    engine.failsToLoad = false;
    reply(QStringLiteral("Two."));
    EXPECT_EQ(engine.model->texts, QStringList{QStringLiteral("Two.")});
}

TEST_F(SpeechTest, NothingSpeaksAfterStopSpeaking)
{
    useNeuralVoice();
    QSignalSpy phases(assistant.get(), &VoiceAssistant::phaseChanged);
    reply(kLong);
    engine.model->deliver();
    assistant->stopSpeaking();
    EXPECT_EQ(assistant->phase(), Phase::idle);
    const int changes = phases.count();
    // Events of the stopped speech, and completions, change nothing.
    engine.model->deliver();
    player.playAll();
    EXPECT_TRUE(synth.spoken.isEmpty());
    EXPECT_EQ(phases.count(), changes);
    EXPECT_EQ(world.unducks, 1);
}

TEST_F(SpeechTest, LoweringOtherMediaFollowsTheSetting)
{
    assistant->setLowersOtherMedia(false);
    reply(QStringLiteral("Hi."));
    synth.finish();
    EXPECT_EQ(world.ducks, 0);
    EXPECT_EQ(world.unducks, 1); // restores whatever was lowered, which is nothing
}

// Other media stay up while a voice is still coming up, and go down as its sound begins.
TEST_F(SpeechTest, OtherMediaAreLoweredWhenSoundBegins)
{
    synth.startsAtOnce = false;
    reply(QStringLiteral("Hi there."));
    EXPECT_EQ(world.ducks, 0);
    synth.start();
    EXPECT_EQ(world.ducks, 1);
    synth.finish();
    EXPECT_EQ(world.unducks, 1);

    // A system voice stopped before it made a sound lowered nothing.
    reply(QStringLiteral("Hi again."));
    assistant->stopSpeaking();
    synth.start();
    EXPECT_EQ(world.ducks, 1);

    // The neural voice: at its first buffer, once for the reply.
    useNeuralVoice();
    world.ducks = 0;
    reply(kLong);
    EXPECT_EQ(world.ducks, 0) << "the model is still making the first group";
    engine.model->deliver();
    EXPECT_EQ(world.ducks, 1);
    engine.model->deliver();
    EXPECT_EQ(world.ducks, 1);
}

// A reply is `speaking` from its first sound, on every road: until then it is still being made
// ready (the phase stays `thinking`), and nothing says the assistant speaks.
TEST_F(SpeechTest, TheReplyIsSpeakingFromItsFirstSound)
{
    QList<Phase> seen;
    QObject::connect(assistant.get(), &VoiceAssistant::phaseChanged, [&] { seen << assistant->phase(); });

    // The system voice: at its start.
    synth.startsAtOnce = false;
    reply(QStringLiteral("Hi there."));
    EXPECT_EQ(assistant->phase(), Phase::thinking);
    synth.start();
    EXPECT_EQ(assistant->phase(), Phase::speaking);
    synth.finish();
    EXPECT_EQ(seen, (QList<Phase>{Phase::thinking, Phase::speaking, Phase::idle}));

    // A system voice that ends without a sound: straight back to idle, never `speaking`.
    seen.clear();
    reply(QStringLiteral("Hi again."));
    synth.finish();
    EXPECT_EQ(seen, (QList<Phase>{Phase::thinking, Phase::idle}));
    EXPECT_EQ(world.ducks, 1);
    EXPECT_EQ(world.unducks, 1);

    // The neural voice: at its first buffer, not while the model makes it.
    useNeuralVoice();
    reply(kLong);
    EXPECT_EQ(assistant->phase(), Phase::thinking);
    engine.model->deliver();
    EXPECT_EQ(assistant->phase(), Phase::speaking);
}

// The wait before the sound can be interrupted as thinking can: by the button, Escape or the hold
// key. Nothing is heard afterwards, other media are not lowered, and the conversation listens
// again as after a reply.
TEST_F(SpeechTest, TheWaitBeforeTheSoundCanBeInterrupted)
{
    synth.startsAtOnce = false;
    listen(false);
    reply(QStringLiteral("Read chapter two."));
    ASSERT_EQ(assistant->phase(), Phase::thinking);
    ASSERT_EQ(synth.spoken, QStringList{QStringLiteral("Read chapter two.")});
    const int stops = synth.stops;
    assistant->interrupt();
    EXPECT_EQ(assistant->phase(), Phase::idle);
    EXPECT_EQ(synth.stops, stops + 1);
    // The server's late start of what was stopped changes nothing.
    synth.start();
    EXPECT_EQ(assistant->phase(), Phase::idle);
    EXPECT_EQ(world.ducks, 0);
    EXPECT_TRUE(assistant->isConversationOn());
    advance(0.4);
    EXPECT_EQ(assistant->phase(), Phase::listening);

    // A question asked once ends with its reply, even one stopped before its sound.
    assistant->endConversation();
    listen(true);
    reply(QStringLiteral("Read chapter three."));
    assistant->interrupt();
    EXPECT_FALSE(assistant->isConversationOn());
}

// A system voice that never reports (speech-dispatcher with no sound server behind it) does not
// hold the assistant: a sound that has not begun in a few seconds, or an end that has not come by
// the reply's reading time and a margin, ends the reply as a voice that cannot speak does. The
// voice is stopped, other media come back up and the conversation listens again; what the voice
// reports later changes nothing.
TEST_F(SpeechTest, ASystemVoiceThatNeverReportsEndsTheReplyInTime)
{
    listen(false);
    synth.startsAtOnce = false;

    // It never begins.
    reply(QStringLiteral("Read chapter two."));
    ASSERT_EQ(assistant->phase(), Phase::thinking);
    advance(VoiceSpeech::kSystemStartSeconds - 0.5);
    EXPECT_EQ(assistant->phase(), Phase::thinking);
    int stops = synth.stops;
    advance(0.6);
    EXPECT_EQ(assistant->phase(), Phase::idle);
    EXPECT_EQ(synth.stops, stops + 1);
    EXPECT_EQ(world.ducks, 0);
    advance(0.4);
    EXPECT_EQ(assistant->phase(), Phase::listening);
    synth.start();
    EXPECT_EQ(assistant->phase(), Phase::listening);
    EXPECT_EQ(world.ducks, 0);

    // It begins and never ends: the reading time of the reply and the margin, counted from its
    // first sound.
    const QString text = QStringLiteral("Your essay is due today. Start with the intro now, then the body.");
    const double bound = VoiceSpeech::systemReadingSeconds(text) + VoiceSpeech::kSystemEndMarginSeconds;
    reply(text);
    advance(3.0);
    synth.start();
    ASSERT_EQ(assistant->phase(), Phase::speaking);
    EXPECT_EQ(world.ducks, 1);
    advance(bound - 0.5);
    EXPECT_EQ(assistant->phase(), Phase::speaking);
    stops = synth.stops;
    advance(0.6);
    EXPECT_EQ(assistant->phase(), Phase::idle);
    EXPECT_EQ(synth.stops, stops + 1);
    EXPECT_EQ(world.unducks, 1);
    advance(0.4);
    EXPECT_EQ(assistant->phase(), Phase::listening);

    // A voice that reports in time is never cut, and its bound goes with it.
    assistant->endConversation();
    reply(QStringLiteral("Done."));
    synth.start();
    advance(VoiceSpeech::kSystemEndMarginSeconds - 1);
    ASSERT_EQ(assistant->phase(), Phase::speaking);
    stops = synth.stops;
    synth.finish();
    EXPECT_EQ(assistant->phase(), Phase::idle);
    advance(60);
    EXPECT_EQ(synth.stops, stops);
    EXPECT_EQ(assistant->phase(), Phase::idle);
}

// The voice that will speak is brought up when a conversation starts, a message is sent or the
// page opens (all through warmUpVoice), so the first reply is heard at once.
TEST_F(SpeechTest, TheSystemVoiceComesUpAheadWhereItWillSpeak)
{
    assistant->startConversation(false);
    EXPECT_EQ(synth.prepares, 1);
    assistant->send(QStringLiteral("hi"));
    EXPECT_EQ(synth.prepares, 2);
    EXPECT_TRUE(synth.spoken.isEmpty());

    // Not where the neural voice speaks: it is the one loaded ahead.
    assistant->endConversation();
    useNeuralVoice();
    synth.prepares = 0;
    assistant->warmUpVoice();
    EXPECT_EQ(synth.prepares, 0);
    EXPECT_EQ(engine.creations, 1);
}

class ElevenLabsRoadTest : public SpeechTest
{
protected:
    void SetUp() override
    {
        SpeechTest::SetUp();
        voice = std::make_unique<ElevenLabsVoice>(prefs(), &scheduler, *standInKeychain(), standInAccount());
        voice->setHasKey(true);
        voice->setSelectedID(ElevenLabsVoice::cloneIDs().first());
        elevenLabs = voice.get();
        elevenLabsSpeech = [this](const QString &text, const QString &, std::function<void(std::optional<SpeechAudio>)> done) {
            asked << text;
            answers.append(std::move(done));
        };
        makeAssistant();
    }
    void TearDown() override
    {
        assistant.reset();
        voice.reset();
        SpeechTest::TearDown();
    }
    std::unique_ptr<ElevenLabsVoice> voice;
    QStringList asked;
    QList<std::function<void(std::optional<SpeechAudio>)>> answers;
    static inline const QString kThree = QStringLiteral(
        "Your essay is due today. Start with the intro now. Then take a short break.");
};

TEST_F(ElevenLabsRoadTest, AllGroupsAreAskedAtOnceAndPlayedInOrder)
{
    reply(kThree);
    ASSERT_EQ(asked.size(), 3);
    answers[1](SpeechAudio(10, 0.1f)); // the second answers first: waits for the first
    EXPECT_TRUE(player.queue.isEmpty());
    answers[0](SpeechAudio(10, 0.2f));
    answers[2](SpeechAudio(10, 0.3f));
    EXPECT_EQ(player.queue.size(), 5); // three groups and two silences
    player.playAll();
    EXPECT_EQ(assistant->phase(), Phase::idle);
    EXPECT_TRUE(synth.spoken.isEmpty());
}

TEST_F(ElevenLabsRoadTest, AFirstFailureHandsTheReplyToOurOwnVoice)
{
    reply(kThree);
    answers[0](std::nullopt);
    EXPECT_EQ(synth.spoken, QStringList{kThree});
    answers[1](SpeechAudio(10, 0.1f));
    EXPECT_TRUE(player.queue.isEmpty());
}

TEST_F(ElevenLabsRoadTest, ALaterFailureStopsWhereItIs)
{
    reply(kThree);
    answers[0](SpeechAudio(10, 0.1f));
    answers[1](std::nullopt);
    EXPECT_EQ(assistant->phase(), Phase::idle);
    EXPECT_TRUE(synth.spoken.isEmpty());
    EXPECT_EQ(player.queue.size(), 1);
}

} // namespace
