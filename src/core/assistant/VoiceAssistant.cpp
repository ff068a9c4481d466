#include "VoiceAssistant.h"
#include "platform/Installed.h"

#include "AssistantWorld.h"
#include "ai/AITaskFormatter.h"
#include "foundation/Clock.h"
#include "foundation/Preferences.h"
#include "foundation/WebScheduler.h"
#include "platform/InputState.h"
#include "platform/SpeechRecognizer.h"

#include <QPointer>

namespace {
VoiceAssistant *g_shared = nullptr;

const QString kHoldKey = QStringLiteral("assistant.holdKey");
const QString kLowersOtherMedia = QStringLiteral("assistant.lowersOtherMedia");
const QString kMayAddCalendarEvents = QStringLiteral("assistant.mayAddCalendarEvents");

constexpr double kResumeAfterSpeech = 0.35;
constexpr double kResumeOtherwise = 0.06;
} // namespace

const QString VoiceAssistant::kMicrophoneNotAllowed = QStringLiteral(
    "Sarvel needs the microphone to hear you. Turn it on in Settings › Privacy & Security › Microphone, or type below.");
const QString VoiceAssistant::kSpeechNotAllowed = QStringLiteral(
    "Sarvel needs Speech Recognition to understand you. Turn it on in Settings › Privacy & Security › Speech Recognition, or type below.");
const QString VoiceAssistant::kRecognizerNotReady = QStringLiteral(
    "Speech recognition on this computer isn't ready. Install the pocketsphinx-en-us package, or type below.");
const QString VoiceAssistant::kNoMicrophone = QStringLiteral("No microphone found. Connect one, or type below.");
const QString VoiceAssistant::kMicrophoneFailed = QStringLiteral(
    "The microphone couldn't start. Check that one is connected, or type below.");

// --- Settings

namespace {
VoiceAssistant::Services settingsOnly(Preferences *prefs)
{
    VoiceAssistant::Services s;
    s.prefs = prefs;
    return s;
}
} // namespace

VoiceAssistant::VoiceAssistant(Preferences *prefs, QObject *parent) : VoiceAssistant(settingsOnly(prefs), parent)
{}

VoiceAssistant::VoiceAssistant(const Services &services, QObject *parent)
    : QObject(parent), m_s(services), m_listening(services.recognizer, services.capture, services.scheduler, listeningHost()),
      m_speech(services, services.scheduler, speechHost()),
      m_holdKeyWatch(services.input, services.scheduler, holdKeyHost())
{
    m_holdKey = holdKeyFromRaw(m_s.prefs->stringValue(kHoldKey));
    m_lowersOtherMedia = m_s.prefs->boolValue(kLowersOtherMedia, true);
    m_mayAddCalendarEvents = m_s.prefs->boolValue(kMayAddCalendarEvents, false);
    m_speech.lookForVoice();
}

// The pieces end what they run themselves: the key watch, the microphone and recogniser, and
// the neural voice's stream.
VoiceAssistant::~VoiceAssistant()
{
    if (m_think)
        m_think->cancel();
    if (g_shared == this)
        g_shared = nullptr;
}

VoiceListening::Host VoiceAssistant::listeningHost()
{
    return {[this] { return m_phase == Phase::listening; }, [this] { emit liveTranscriptChanged(); },
            [this] { emit meterLevelChanged(); }, [this] { finishListening(); }, [this] { endRecognition(true); }};
}

VoiceSpeech::Host VoiceAssistant::speechHost()
{
    return {[this] { return voicing(); }, [this] { soundBegins(); }, [this] { setPhase(Phase::idle); },
            [this] { emit voiceStateChanged(); }, [this] { emit warmingVoiceChanged(); }};
}

HoldKeyWatch::Host VoiceAssistant::holdKeyHost()
{
    return {[this] { return m_holdKey; },
            [this] { return m_s.ai && m_s.ai->hasProvider() && m_s.world && m_s.world->isSignedIn(); },
            [this] { return m_phase == Phase::speaking || m_phase == Phase::thinking; },
            [this] { interrupt(); },
            [this] { startFromHotkey(); },
            [this] { endPushToTalk(); }};
}

VoiceAssistant *VoiceAssistant::shared()
{
    return installedInstance(g_shared, "VoiceAssistant");
}

void VoiceAssistant::setShared(VoiceAssistant *instance)
{
    g_shared = instance;
}

void VoiceAssistant::setHoldKey(HoldKey key)
{
    // Stored on every assignment, so a stored name that named no key is replaced by the pick.
    m_s.prefs->setValue(kHoldKey, rawValue(key));
    if (m_holdKey == key)
        return;
    m_holdKey = key;
    emit holdKeyChanged();
    if (m_holdKeyWatch.isStarted())
        m_holdKeyWatch.tick();
}

void VoiceAssistant::setLowersOtherMedia(bool on)
{
    if (m_lowersOtherMedia == on)
        return;
    m_lowersOtherMedia = on;
    m_s.prefs->setValue(kLowersOtherMedia, on);
    emit lowersOtherMediaChanged();
}

void VoiceAssistant::setMayAddCalendarEvents(bool on)
{
    if (m_mayAddCalendarEvents == on)
        return;
    m_mayAddCalendarEvents = on;
    m_s.prefs->setValue(kMayAddCalendarEvents, on);
    emit mayAddCalendarEventsChanged();
}

// --- State

void VoiceAssistant::setPhase(Phase phase)
{
    // Every assignment runs the observer, also one that changes nothing. Any assignment ends the
    // wait for a reply's sound: `speaking` because it began, anything else because the reply went.
    const Phase old = m_phase;
    const bool replyEnds = old == Phase::speaking || m_awaitingSound;
    m_awaitingSound = false;
    m_phase = phase;
    if (old != phase)
        emit phaseChanged();
    if (phase != Phase::listening && m_listening.resetLevel())
        emit meterLevelChanged();
    // Other media are lowered when the reply's sound begins (soundBegins), not before: a voice
    // still coming up leaves them playing.
    if (old == Phase::speaking && phase != Phase::speaking) {
        // Restores only what was lowered, so it runs whatever the setting says now.
        if (m_s.world)
            m_s.world->unduckMedia();
    }
    if (phase == Phase::idle)
        resumeListeningSoon(replyEnds);
}

void VoiceAssistant::setConversationOn(bool on)
{
    if (m_isConversationOn == on)
        return;
    m_isConversationOn = on;
    emit isConversationOnChanged();
}

void VoiceAssistant::setErrorText(const std::optional<QString> &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

void VoiceAssistant::setProposal(const std::optional<AssistantProposal> &proposal)
{
    if (m_proposal == proposal)
        return;
    m_proposal = proposal;
    emit proposalChanged();
}

void VoiceAssistant::setCurrentConversationID(const std::optional<QUuid> &id)
{
    if (m_currentConversationID == id)
        return;
    m_currentConversationID = id;
    emit currentConversationIDChanged();
}

// --- Conversation

void VoiceAssistant::startConversation(bool oneQuestion)
{
    setConversationOn(true);
    m_stopsAfterReply = oneQuestion;
    setErrorText(std::nullopt);
    if (m_s.ai)
        m_s.ai->prepare();
    warmUpVoice();
    if (m_phase == Phase::idle && m_s.scheduler)
        m_s.scheduler->after(0, this, [this] { startListening(); });
}

void VoiceAssistant::endConversation()
{
    setConversationOn(false);
    m_stopsAfterReply = false;
    m_pushToTalkActive = false;
    if (m_phase == Phase::listening)
        endRecognition(false);
    cancelThinking();
    stopSpeaking();
    // The recogniser's model is held only while a conversation is on.
    if (m_s.recognizer)
        m_s.recognizer->unload();
}

void VoiceAssistant::reset()
{
    if (m_phase == Phase::listening)
        endRecognition(false);
    cancelThinking();
    stopSpeaking();
    if (!m_messages.isEmpty()) {
        m_messages.clear();
        emit messagesChanged();
    }
    setCurrentConversationID(std::nullopt);
    setProposal(std::nullopt);
    setErrorText(std::nullopt);
}

void VoiceAssistant::open(const SavedConversation &conversation)
{
    if (m_phase == Phase::listening)
        endRecognition(false);
    cancelThinking();
    stopSpeaking();
    m_messages.clear();
    for (const StoredMessage &m : conversation.messages)
        m_messages.append(Message{m.id, m.isStudent ? Message::Role::student : Message::Role::assistant, m.text});
    emit messagesChanged();
    setCurrentConversationID(conversation.id);
    setProposal(std::nullopt);
    setErrorText(std::nullopt);
}

void VoiceAssistant::record(Message::Role role, const QString &text)
{
    const Message message{QUuid::createUuid(), role, text};
    m_messages.append(message);
    emit messagesChanged();
    const QUuid id = m_currentConversationID.value_or(QUuid::createUuid());
    setCurrentConversationID(id);
    if (m_s.history) {
        const QDateTime now = m_s.clock ? m_s.clock->now() : QDateTime::currentDateTime();
        m_s.history->record(StoredMessage{message.id, role == Message::Role::student, text, now}, id);
    }
}

void VoiceAssistant::interrupt()
{
    cancelThinking();
    stopSpeaking();
}

void VoiceAssistant::cancelThinking()
{
    ++m_turn;
    if (m_think) {
        m_think->cancel();
        m_think.reset();
    }
    if (m_phase == Phase::thinking)
        setPhase(Phase::idle);
}

void VoiceAssistant::stopSpeaking()
{
    m_speech.stop();
    if (voicing())
        setPhase(Phase::idle);
}

void VoiceAssistant::resumeListeningSoon(bool afterSpeech)
{
    if (!m_isConversationOn)
        return;
    if (m_stopsAfterReply && !m_proposal && (afterSpeech || m_errorText)) {
        endConversation();
        return;
    }
    if (m_errorText || !m_s.scheduler)
        return;
    m_s.scheduler->after(afterSpeech ? kResumeAfterSpeech : kResumeOtherwise, this, [this, afterSpeech] {
        if (!m_isConversationOn || m_errorText || m_phase != Phase::idle)
            return;
        if (m_stopsAfterReply && !afterSpeech && !m_proposal)
            endConversation();
        else
            startListening();
    });
}

// --- Listening

namespace {
QString problemSentence(VoiceListening::Problem problem)
{
    using P = VoiceListening::Problem;
    switch (problem) {
    case P::none:
        break;
    case P::microphoneNotAllowed:
        return VoiceAssistant::kMicrophoneNotAllowed;
    case P::speechNotAllowed:
        return VoiceAssistant::kSpeechNotAllowed;
    case P::recognizerNotReady:
        return VoiceAssistant::kRecognizerNotReady;
    case P::noMicrophone:
        return VoiceAssistant::kNoMicrophone;
    case P::microphoneFailed:
        return VoiceAssistant::kMicrophoneFailed;
    }
    return {};
}
} // namespace

void VoiceAssistant::startListening()
{
    if (m_phase != Phase::idle)
        return;
    setErrorText(std::nullopt);
    if (const auto problem = m_listening.permissionProblem(); problem != VoiceListening::Problem::none) {
        setErrorText(problemSentence(problem));
        return;
    }
    if (!m_isConversationOn || m_phase != Phase::idle)
        return;
    if (const auto problem = m_listening.start(); problem != VoiceListening::Problem::none) {
        setErrorText(problemSentence(problem));
        return;
    }
    setPhase(Phase::listening);
}

void VoiceAssistant::finishListening()
{
    if (m_phase != Phase::listening)
        return;
    if (!m_listening.finish())
        endRecognition(false);
}

void VoiceAssistant::endRecognition(bool deliver)
{
    if (m_phase != Phase::listening)
        return;
    const QString text = m_listening.stop();
    if (deliver && !text.isEmpty()) {
        if (m_proposal) {
            const std::optional<bool> answer = AssistantReader::confirmation(text);
            if (answer == true) {
                setPhase(Phase::idle);
                confirmProposal(m_s.world && m_s.world->reduceMotion());
                return;
            }
            if (answer == false) {
                setPhase(Phase::idle);
                setProposal(std::nullopt);
                return;
            }
        }
        setPhase(Phase::idle);
        send(text);
        return;
    }
    setPhase(Phase::idle);
}

// --- Turn

void VoiceAssistant::send(const QString &text)
{
    const QString message = AssistantTurn::messageText(text);
    if (message.isEmpty() || m_phase == Phase::thinking)
        return;
    if (m_phase == Phase::listening)
        endRecognition(false);
    stopSpeaking();
    setErrorText(std::nullopt);
    setProposal(std::nullopt);
    record(Message::Role::student, message);
    warmUpVoice();
    setPhase(Phase::thinking);

    QList<AssistantTurn::HistoryEntry> entries;
    for (const Message &m : m_messages)
        entries.append({m.role == Message::Role::student, m.text});
    const QStringList history = AssistantTurn::historyLines(entries);

    AssistantDay day;
    if (m_s.world)
        day = m_s.world->day();
    else
        day.now = m_s.clock ? m_s.clock->now() : QDateTime::currentDateTime();
    const AssistantTurnLists lists = AssistantTurn::lists(day);
    const QString context = AssistantTurn::context(day, lists);
    const auto abilities = AssistantTurn::abilities(day, lists, m_mayAddCalendarEvents);

    if (!m_s.ai) {
        setPhase(Phase::idle);
        return;
    }
    const quint64 turn = ++m_turn;
    QPointer<VoiceAssistant> self(this);
    m_think =
        m_s.ai->assistantReply(history, context, abilities, [self, turn, lists, abilities](const AITaskFormatter::TextResult &result) {
            if (!self || turn != self->m_turn || self->m_phase != Phase::thinking)
                return; // cancelled or moved on: a late answer changes nothing
            self->m_think.reset();
            if (const auto *error = std::get_if<AITaskFormatter::FormatterError>(&result)) {
                self->setPhase(Phase::idle);
                self->setErrorText(error->errorDescription().value_or(QStringLiteral("Something went wrong. Try again.")));
                return;
            }
            const QDateTime now = self->m_s.clock ? self->m_s.clock->now() : QDateTime::currentDateTime();
            const AssistantReply reply = AssistantReader::parseReply(std::get<QString>(result), now, lists,
                                                                     {abilities.canControlMusic, abilities.canPause,
                                                                      abilities.canResume});
            self->record(Message::Role::assistant, reply.say);
            std::optional<AssistantProposal> proposal = reply.proposal;
            if (proposal &&
                ((proposal->kind == AssistantProposal::Kind::addEvent && !abilities.canAddEvents) ||
                 (proposal->kind == AssistantProposal::Kind::addReminder && !abilities.canAddReminders)))
                proposal.reset();
            self->setProposal(proposal);
            self->speak(reply.say);
        });
}

// --- Proposals

void VoiceAssistant::declineProposal()
{
    setProposal(std::nullopt);
}

void VoiceAssistant::confirmProposal(bool reduceMotion)
{
    if (!m_proposal || !m_s.world)
        return;
    const AssistantProposal p = *m_proposal;
    // Gone before anything runs: a second confirmation finds nothing.
    setProposal(std::nullopt);
    const AssistantProposals::Entry &entry = AssistantProposals::entry(p.kind);
    if (!entry.run)
        return;
    AssistantWorld *world = m_s.world;
    const AssistantDay day = world->day();
    if (entry.endsConversationFirst)
        endConversation();
    const AssistantProposals::Outcome outcome = entry.run(*world, p, day, {m_mayAddCalendarEvents, reduceMotion});
    switch (outcome.kind) {
    case AssistantProposals::Outcome::Kind::none:
        break;
    case AssistantProposals::Outcome::Kind::said:
        record(Message::Role::assistant, outcome.text);
        break;
    case AssistantProposals::Outcome::Kind::failed:
        setErrorText(outcome.text);
        break;
    }
}

// --- Speech

void VoiceAssistant::speak(const QString &text)
{
    if (text.isEmpty()) {
        setPhase(Phase::idle);
        return;
    }
    // The phase turns `speaking` with the first sound (soundBegins); until then the reply is still
    // being prepared, and the page offers to stop it as it does while thinking.
    if (m_phase != Phase::thinking)
        setPhase(Phase::thinking);
    m_awaitingSound = true;
    m_speech.speak(text);
}

void VoiceAssistant::releaseVoice()
{
    if (voicing())
        stopSpeaking();
    m_speech.release();
}

void VoiceAssistant::soundBegins()
{
    if (!m_awaitingSound)
        return;
    setPhase(Phase::speaking);
    if (m_lowersOtherMedia && m_s.world)
        m_s.world->duckMedia();
}

// --- Hold key

void VoiceAssistant::startHotkey()
{
    m_holdKeyWatch.start();
}

void VoiceAssistant::stopHotkey()
{
    m_holdKeyWatch.stop();
}

void VoiceAssistant::startFromHotkey()
{
    if (m_phase == Phase::thinking)
        return;
    if (m_phase == Phase::speaking) {
        interrupt();
        return;
    }
    if (m_isConversationOn && !m_stopsAfterReply) {
        endConversation();
        return;
    }
    m_pushToTalkActive = true;
    startConversation(true);
    if (m_s.world && !m_s.world->isApplicationActive())
        m_s.world->playStartSound();
}

void VoiceAssistant::endPushToTalk()
{
    if (!m_pushToTalkActive)
        return;
    m_pushToTalkActive = false;
    if (m_phase == Phase::listening)
        finishListening();
    else if (m_phase == Phase::idle)
        endConversation();
}

void VoiceAssistant::applicationResignedActive()
{
    if (m_holdKeyWatch.isStarted())
        endConversation();
}
