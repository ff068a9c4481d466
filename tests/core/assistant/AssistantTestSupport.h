#pragma once

#include "FakeAudioCapture.h"
#include "StandInServices.h"
#include "FakeInputState.h"
#include "FakeSpeechPlayer.h"
#include "FakeSpeechRecognizer.h"
#include "FakeSpeechSynthesizer.h"
#include "FakeVoiceEngine.h"
#include "TestEnvironment.h"

#include "account/AgeGate.h"
#include "ai/AITaskFormatter.h"
#include "assistant/AssistantHistoryStore.h"
#include "assistant/AssistantWorld.h"
#include "assistant/VoiceAssistant.h"
#include "foundation/Clock.h"
#include "foundation/WebScheduler.h"
#include "platform/Worker.h"

#include <QLocale>
#include <ctime>
#include <memory>

inline CanvasAssignment assignment(const QString &id, const QString &title = {}, const QString &course = {},
                                   std::optional<QDateTime> due = std::nullopt)
{
    CanvasAssignment a;
    a.id = id;
    a.title = title;
    a.courseName = course;
    a.dueDate = std::move(due);
    return a;
}

// The AI as the assistant sees it: every reply is held until the test answers it.
class FakeAssistantAI : public AITaskFormatter
{
public:
    using AITaskFormatter::AITaskFormatter;

    AIRequest assistantReply(const QStringList &history, const QString &context, const AssistantAbilities &abilities,
                             std::function<void(const TextResult &)> done) override
    {
        lastHistory = history;
        lastContext = context;
        lastAbilities = abilities;
        ++asks;
        pending = std::make_shared<AIRequestHandle>();
        auto request = pending;
        answer = [request, done](const TextResult &r) {
            if (!request->isCancelled())
                done(r);
        };
        // A late answer reaches the assistant even after it moved on, to check it is dropped.
        lateAnswer = done;
        return request;
    }
    void reply(const QString &text) { std::exchange(answer, nullptr)(TextResult(text)); }
    void fail(FormatterError::Kind kind) { std::exchange(answer, nullptr)(TextResult(FormatterError::of(kind))); }
    void setProvider(bool on) { m_provider = on ? std::optional(Provider::Claude) : std::nullopt; }
    bool isAsking() const { return bool(answer); }

    QStringList lastHistory;
    QString lastContext;
    AssistantAbilities lastAbilities;
    int asks = 0;
    AIRequest pending;
    std::function<void(const TextResult &)> answer;
    std::function<void(const TextResult &)> lateAnswer;
};

// The rest of the app: a day the test sets and a log of what was changed.
class FakeAssistantWorld : public AssistantWorld
{
public:
    AssistantDay day() const override
    {
        AssistantDay d = today;
        d.now = clock ? clock->now() : d.now;
        return d;
    }
    void startFocus(const QString &goal, int minutes, bool playIntro) override
    {
        log << QStringLiteral("startFocus %1 %2 %3").arg(goal).arg(minutes).arg(playIntro);
    }
    void toggleTimer() override { log << QStringLiteral("toggleTimer"); }
    void toggleMilestone(const QUuid &id) override
    {
        log << QStringLiteral("toggleMilestone ") + id.toString(QUuid::WithoutBraces);
    }
    bool addCalendarEvent(const QString &title, const QDateTime &start, int minutes) override
    {
        log << QStringLiteral("addCalendarEvent %1 %2 %3").arg(title, start.toString(Qt::ISODate)).arg(minutes);
        return calendarAccepts;
    }
    std::optional<QString> defaultReminderListID() const override { return defaultList; }
    ReminderDraft newReminderDraft(const QString &listID, const QString &title) const override
    {
        ReminderDraft d;
        d.listID = listID;
        d.title = title;
        return d;
    }
    bool saveReminder(const ReminderDraft &draft) override
    {
        savedDrafts.append(draft);
        return remindersAccept;
    }
    void completeReminder(const QString &id) override { log << QStringLiteral("completeReminder ") + id; }
    void addNote(const QString &title, const QString &body) override { log << QStringLiteral("addNote %1|%2").arg(title, body); }
    void selectTab(const QString &tab) override { log << QStringLiteral("selectTab ") + tab; }
    void checkOff(const CanvasAssignment &a) override { log << QStringLiteral("checkOff ") + a.id; }
    void tickHabit(const Habit &h) override { log << QStringLiteral("tickHabit ") + h.name; }
    void sendMusic(const QString &command) override { log << QStringLiteral("music ") + command; }
    void bringToFront() override { log << QStringLiteral("bringToFront"); }
    void duckMedia() override { ++ducks; }
    void unduckMedia() override { ++unducks; }
    bool isApplicationActive() const override { return active; }
    bool isSignedIn() const override { return signedIn; }
    bool reduceMotion() const override { return reduceMotionOn; }
    void playStartSound() override { ++sounds; }

    Clock *clock = nullptr;
    AssistantDay today;
    QStringList log;
    QList<ReminderDraft> savedDrafts;
    bool calendarAccepts = true;
    bool remindersAccept = true;
    std::optional<QString> defaultList;
    int ducks = 0;
    int unducks = 0;
    bool active = true;
    bool signedIn = true;
    bool reduceMotionOn = false;
    int sounds = 0;
};

// en_US in a zone with daylight saving, a private home, stepped time.
class AssistantLocaleTest : public SarvelTest
{
protected:
    void SetUp() override
    {
        SarvelTest::SetUp();
        m_oldTZ = qgetenv("TZ");
        qputenv("TZ", "America/New_York");
        tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        if (m_oldTZ.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_oldTZ);
        tzset();
        QLocale::setDefault(QLocale::c());
        SarvelTest::TearDown();
    }

private:
    QByteArray m_oldTZ;
};

// The assistant on fakes for everything it uses.
class AssistantFixture : public AssistantLocaleTest
{
protected:
    void SetUp() override
    {
        AssistantLocaleTest::SetUp();
        clock.set(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        world.clock = &clock;
        gate = std::make_unique<AgeGate>(&clock, prefs(), standInAccount(), nullptr);
        ai = std::make_unique<FakeAssistantAI>(
            AITaskFormatter::Services{prefs(), &clock, &scheduler, gate.get(), *standInKeychain(), *standInAccount()});
        ai->setProvider(true);
        makeAssistant();
    }
    void TearDown() override
    {
        assistant.reset();
        ai.reset();
        gate.reset();
        AssistantLocaleTest::TearDown();
    }

    // The assistant on the fixture's fakes; on another world where one is given.
    void makeAssistant(AssistantWorld *otherWorld = nullptr)
    {
        assistant.reset();
        VoiceAssistant::Services s;
        s.prefs = prefs();
        s.scheduler = &scheduler;
        s.clock = &clock;
        s.ai = ai.get();
        s.history = &history;
        s.world = otherWorld ? otherWorld : &world;
        s.recognizer = &recognizer;
        s.capture = &capture;
        s.synthesizer = &synth;
        s.player = &player;
        s.engine = &engine;
        s.input = &input;
        s.worker = &worker;
        s.voiceModelRoot = voiceRoot;
        s.voiceFilesAddress = voiceFilesAddress;
        s.voiceFilesDigest = voiceFilesDigest;
        s.elevenLabsSpeech = elevenLabsSpeech;
        s.elevenLabs = elevenLabs;
        assistant = std::make_unique<VoiceAssistant>(s);
    }

    // Runs whatever is due now.
    void settle() { scheduler.advance(0); }
    void advance(double seconds) { scheduler.advance(seconds); }

    // Starts a conversation and lets listening begin.
    void listen(bool oneQuestion)
    {
        assistant->startConversation(oneQuestion);
        settle();
    }

    using Phase = VoiceAssistant::Phase;

    ManualClock clock;
    ManualWebScheduler scheduler;
    InlineWorker worker{InlineWorker::Delivery::Direct};
    std::unique_ptr<AgeGate> gate;
    std::unique_ptr<FakeAssistantAI> ai;
    AssistantHistoryStore history{standInAccount()};
    FakeAssistantWorld world;
    FakeSpeechRecognizer recognizer;
    FakeAudioCapture capture;
    FakeSpeechSynthesizer synth;
    FakeSpeechPlayer player;
    FakeVoiceEngine engine;
    FakeInputState input;
    QString voiceRoot;
    QUrl voiceFilesAddress;
    QString voiceFilesDigest;
    ElevenLabsVoice *elevenLabs = nullptr;
    std::function<void(const QString &, const QString &, std::function<void(std::optional<SpeechAudio>)>)> elevenLabsSpeech;
    std::unique_ptr<VoiceAssistant> assistant;
};
