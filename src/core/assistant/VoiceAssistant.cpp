#include "VoiceAssistant.h"
#include "platform/Installed.h"

#include "AssistantWorld.h"
#include "ElevenLabsVoice.h"
#include "VoiceFiles.h"
#include "ai/AITaskFormatter.h"
#include "foundation/Clock.h"
#include "foundation/DateText.h"
#include "foundation/Graphemes.h"
#include "foundation/Preferences.h"
#include "foundation/TrimBlanks.h"
#include "foundation/WebScheduler.h"
#include "platform/AudioCapture.h"
#include "platform/InputState.h"
#include "platform/SpeechRecognizer.h"
#include "platform/VoiceEngine.h"
#include "platform/Worker.h"

#include <QDir>
#include <QHash>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <cmath>
#include <limits>

namespace {
VoiceAssistant *g_shared = nullptr;

const QString kHoldKey = QStringLiteral("assistant.holdKey");
const QString kLowersOtherMedia = QStringLiteral("assistant.lowersOtherMedia");
const QString kMayAddCalendarEvents = QStringLiteral("assistant.mayAddCalendarEvents");

constexpr double kEndOfTurn = 1.4;
constexpr double kFinalResultWait = 2.0;
constexpr double kResumeAfterSpeech = 0.35;
constexpr double kResumeOtherwise = 0.06;
constexpr double kPollInterval = 0.03;
constexpr double kHoldThreshold = 0.3;
constexpr double kOtherInputSlack = 0.03;
// Times are sums of doubles: a hold of 0.3 s must not read as 0.29999.
constexpr double kTimeEpsilon = 1e-6;
constexpr int kMinimumGroup = 24;
constexpr double kGroupSilence = 0.22;
// The neural engine's one voice.
const QString kModelVoice = QStringLiteral("default");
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

// --- Meter

float MicLevelMeter::loudness(const QList<float> &samples)
{
    if (samples.isEmpty())
        return 0;
    double sum = 0;
    for (float s : samples)
        sum += double(s) * double(s);
    const double rms = std::max(std::sqrt(sum / double(samples.size())), 0.00001);
    const double level = (20.0 * std::log10(rms) + 50.0) / 40.0;
    return float(std::clamp(level, 0.0, 1.0));
}

bool MicLevelMeter::push(float value, double now)
{
    if (m_lastUpdate && now - *m_lastUpdate < 1.0 / 30.0)
        return false;
    m_lastUpdate = now;
    const float next = std::max(value, 0.8f * m_level);
    if (next == m_level)
        return false;
    m_level = next;
    return true;
}

// --- Settings

QList<VoiceAssistant::HoldKey> VoiceAssistant::allHoldKeys()
{
    return {HoldKey::leftOption, HoldKey::rightOption, HoldKey::leftControl, HoldKey::rightCommand, HoldKey::fn, HoldKey::off};
}

QString VoiceAssistant::rawValue(HoldKey key)
{
    // The keys of a PC keyboard in the places of the original ones: Option is Alt, Command's
    // part is played by Ctrl, and Super sits where fn does.
    switch (key) {
    case HoldKey::leftOption:
        return QStringLiteral("Left Alt");
    case HoldKey::rightOption:
        return QStringLiteral("Right Alt");
    case HoldKey::leftControl:
        return QStringLiteral("Left Ctrl");
    case HoldKey::rightCommand:
        return QStringLiteral("Right Ctrl");
    case HoldKey::fn:
        return QStringLiteral("Super");
    case HoldKey::off:
        return QStringLiteral("Off");
    }
    return {};
}

VoiceAssistant::HoldKey VoiceAssistant::holdKeyFromRaw(const QString &raw)
{
    for (HoldKey k : allHoldKeys()) {
        if (rawValue(k) == raw)
            return k;
    }
    // Names stored by earlier builds keep their key.
    static const QHash<QString, HoldKey> earlier{{QStringLiteral("Left Option"), HoldKey::leftOption},
                                                 {QStringLiteral("Right Option"), HoldKey::rightOption},
                                                 {QStringLiteral("Left Control"), HoldKey::leftControl},
                                                 {QStringLiteral("Right Command"), HoldKey::rightCommand},
                                                 {QStringLiteral("fn"), HoldKey::fn}};
    return earlier.value(raw, HoldKey::leftOption);
}

QStringList VoiceAssistant::holdKeyNames()
{
    QStringList names;
    for (HoldKey k : allHoldKeys())
        names.append(rawValue(k));
    return names;
}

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

VoiceAssistant::VoiceAssistant(const Services &services, QObject *parent) : QObject(parent), m_s(services)
{
    m_holdKey = holdKeyFromRaw(m_s.prefs->stringValue(kHoldKey));
    m_lowersOtherMedia = m_s.prefs->boolValue(kLowersOtherMedia, true);
    m_mayAddCalendarEvents = m_s.prefs->boolValue(kMayAddCalendarEvents, false);

    // Whether the voice's files are there is told off the main thread (it looks at files and
    // lists a folder). Files that no engine here can speak with are not a voice.
    if (m_s.engine && m_s.worker && !m_s.voiceModelRoot.isEmpty()) {
        const VoiceEngine *engine = m_s.engine;
        const QString root = m_s.voiceModelRoot;
        m_s.worker->run(
            this, [engine, root] { return engine->isAvailable() ? modelDirectory(engine, root) : QString(); },
            [this](const QString &dir) {
                if (!dir.isEmpty() && m_voiceState == VoiceState::notDownloaded)
                    setVoiceState(VoiceState::ready);
            });
    }
}

VoiceAssistant::~VoiceAssistant()
{
    if (m_s.input && m_hotkeyStarted)
        m_s.input->stopWatchingKeyEvents();
    if (m_request != 0) {
        if (m_s.capture)
            m_s.capture->stop();
        if (m_s.recognizer)
            m_s.recognizer->cancel();
    }
    if (m_think)
        m_think->cancel();
    if (m_speakingModel)
        m_speakingModel->cancel();
    if (g_shared == this)
        g_shared = nullptr;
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
    if (m_hotkeyStarted)
        hotkeyTick();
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
    if (phase != Phase::listening && m_meter.level() != 0) {
        m_meter.setLevel(0);
        emit meterLevelChanged();
    }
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

void VoiceAssistant::setLiveTranscript(const QString &text)
{
    if (m_liveTranscript == text)
        return;
    m_liveTranscript = text;
    emit liveTranscriptChanged();
}

void VoiceAssistant::setCurrentConversationID(const std::optional<QUuid> &id)
{
    if (m_currentConversationID == id)
        return;
    m_currentConversationID = id;
    emit currentConversationIDChanged();
}

void VoiceAssistant::setVoiceState(VoiceState state, const QString &failure)
{
    if (m_voiceState == state && m_voiceFailure == failure)
        return;
    m_voiceState = state;
    m_voiceFailure = state == VoiceState::failed ? failure : QString();
    emit voiceStateChanged();
}

bool VoiceAssistant::voiceOffered() const
{
    return m_s.engine && m_s.engine->isAvailable() && m_s.worker && !m_s.voiceModelRoot.isEmpty() &&
        VoiceFiles::isUsableRelease(m_s.voiceFilesAddress, m_s.voiceFilesDigest);
}

void VoiceAssistant::downloadVoice()
{
    if (m_voiceState == VoiceState::downloading || !voiceOffered())
        return;
    if (!m_files) {
        const VoiceEngine *engine = m_s.engine;
        m_files = std::make_unique<VoiceFiles>(VoiceFiles::Services{
            m_s.voiceModelRoot, m_s.voiceFilesAddress, m_s.voiceFilesDigest,
            [engine](const QString &folder) { return engine->isModelFolder(folder); }, m_s.worker});
        connect(m_files.get(), &VoiceFiles::finished, this, [this](VoiceFiles::Result result) {
            // The engine already held is kept: the next warm-up or reply does not replace it.
            if (result == VoiceFiles::Result::ready)
                setVoiceState(VoiceState::ready);
            else
                setVoiceState(VoiceState::failed, VoiceFiles::sentence(result));
        });
    }
    setVoiceState(VoiceState::downloading);
    m_files->download();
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
    // Completions of the speech stopped here find a newer number and change nothing.
    ++m_speech;
    if (m_speakingModel) {
        m_speakingModel->cancel();
        m_speakingModel.reset();
    }
    if (m_s.player)
        m_s.player->stop();
    if (m_s.synthesizer)
        m_s.synthesizer->stop();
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

void VoiceAssistant::startListening()
{
    if (m_phase != Phase::idle)
        return;
    setErrorText(std::nullopt);
    if (m_s.capture && !m_s.capture->microphoneAllowed()) {
        setErrorText(kMicrophoneNotAllowed);
        return;
    }
    if (m_s.capture && !m_s.capture->speechRecognitionAllowed()) {
        setErrorText(kSpeechNotAllowed);
        return;
    }
    if (!m_isConversationOn || m_phase != Phase::idle)
        return;
    if (!m_s.recognizer || !m_s.recognizer->isAvailable()) {
        setErrorText(kRecognizerNotReady);
        return;
    }
    if (!m_s.capture || !m_s.capture->hasInput()) {
        setErrorText(kNoMicrophone);
        return;
    }
    const quint64 request = m_nextRequest++;
    QPointer<VoiceAssistant> self(this);
    if (!m_s.recognizer->start([self, request](const SpeechRecognizer::Result &r) {
            if (self)
                self->onRecognition(request, r.text, r.isFinal || r.isError);
        })) {
        setErrorText(kRecognizerNotReady);
        return;
    }
    m_request = request;
    setLiveTranscript(QString());
    if (!m_s.capture->start([self, request](const QList<float> &samples) {
            if (self)
                self->onSamples(request, samples);
        })) {
        // Nothing is left running after a failed start.
        m_request = 0;
        m_s.recognizer->cancel();
        setErrorText(kMicrophoneFailed);
        return;
    }
    setPhase(Phase::listening);
}

void VoiceAssistant::onSamples(quint64 request, const QList<float> &samples)
{
    if (request != m_request)
        return;
    if (m_phase == Phase::listening && m_s.scheduler && m_meter.push(MicLevelMeter::loudness(samples), m_s.scheduler->now()))
        emit meterLevelChanged();
    m_s.recognizer->feed(samples);
}

void VoiceAssistant::onRecognition(quint64 request, const QString &text, bool ends)
{
    if (request != m_request)
        return;
    if (!text.isEmpty() && text != m_liveTranscript) {
        setLiveTranscript(text);
        scheduleEndOfTurn(text);
    }
    if (ends)
        endRecognition(true);
}

void VoiceAssistant::scheduleEndOfTurn(const QString &text)
{
    if (!m_s.scheduler)
        return;
    if (m_silenceTimer)
        m_s.scheduler->cancel(m_silenceTimer);
    m_silenceTimer = m_s.scheduler->after(kEndOfTurn, this, [this, text] {
        m_silenceTimer = 0;
        if (m_phase == Phase::listening && m_liveTranscript == text)
            finishListening();
    });
}

void VoiceAssistant::finishListening()
{
    if (m_phase != Phase::listening)
        return;
    if (m_s.capture)
        m_s.capture->stop();
    if (m_s.recognizer)
        m_s.recognizer->endAudio();
    if (trimSpacesAndTabs(m_liveTranscript).isEmpty()) {
        endRecognition(false);
        return;
    }
    const quint64 request = m_request;
    if (m_s.scheduler) {
        m_s.scheduler->after(kFinalResultWait, this, [this, request] {
            if (m_phase == Phase::listening && m_request == request)
                endRecognition(true);
        });
    }
}

void VoiceAssistant::endRecognition(bool deliver)
{
    if (m_phase != Phase::listening)
        return;
    if (m_silenceTimer && m_s.scheduler) {
        m_s.scheduler->cancel(m_silenceTimer);
        m_silenceTimer = 0;
    }
    if (m_s.capture)
        m_s.capture->stop();
    if (m_s.recognizer)
        m_s.recognizer->cancel();
    m_request = 0;
    const QString text = m_liveTranscript.trimmed();
    setLiveTranscript(QString());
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
    AssistantWorld *world = m_s.world;
    const AssistantDay day = world->day();
    const auto say = [this](const QString &sentence) { record(Message::Role::assistant, sentence); };
    const QString open = QStringLiteral("“");
    const QString close = QStringLiteral("”");

    using K = AssistantProposal::Kind;
    switch (p.kind) {
    case K::startSession:
        endConversation();
        world->startFocus(p.title, p.minutes, !reduceMotion);
        return;
    case K::addEvent:
        if (!m_mayAddCalendarEvents || !p.date)
            return;
        if (world->addCalendarEvent(p.title, *p.date, p.minutes))
            say(QStringLiteral("Added ") + p.title + QStringLiteral(" to your calendar."));
        else
            setErrorText(QStringLiteral("That event couldn't be added. Check that Sarvel can use your calendar in Settings."));
        return;
    case K::completeStep: {
        const QUuid id = QUuid::fromString(p.id);
        const auto it = std::find_if(day.steps.begin(), day.steps.end(), [&](const MeboMilestone &s) { return s.id == id; });
        if (it == day.steps.end() || it->isDone) {
            say(QStringLiteral("That step was already done."));
            return;
        }
        world->toggleMilestone(id);
        say(QStringLiteral("Marked ") + open + p.title + close + QStringLiteral(" done."));
        return;
    }
    case K::checkOffAssignment: {
        const auto it = std::find_if(day.assignments.begin(), day.assignments.end(),
                                     [&](const CanvasAssignment &a) { return a.id == p.id; });
        if (it == day.assignments.end()) {
            say(QStringLiteral("That assignment is already off your list."));
            return;
        }
        world->checkOff(*it);
        say(QStringLiteral("Marked ") + open + p.title + close + QStringLiteral(" done."));
        return;
    }
    case K::addReminder: {
        ReminderDraft draft = world->newReminderDraft(world->defaultReminderListID().value_or(QString()), p.title);
        if (p.date) {
            draft.hasDate = true;
            draft.hasTime = true;
            draft.hasAlert = true;
            draft.date = *p.date;
        }
        if (world->saveReminder(draft))
            say(QStringLiteral("Added the reminder ") + open + p.title + close + QStringLiteral("."));
        else
            setErrorText(QStringLiteral("That reminder couldn't be added. Check that Sarvel can use your reminders in Settings."));
        return;
    }
    case K::completeHabit: {
        const QUuid id = QUuid::fromString(p.id);
        const auto it = std::find_if(day.habits.begin(), day.habits.end(),
                                     [&](const AssistantDay::HabitState &h) { return h.habit.id == id; });
        const bool selfTracked = it != day.habits.end() && day.habitAutoTracking &&
            it->habit.autoTrack.kind != Habit::AutoTrack::Manual;
        if (it == day.habits.end() || it->doneToday || selfTracked) {
            say(open + p.title + close + QStringLiteral(" is already done."));
            return;
        }
        world->tickHabit(it->habit);
        say(QStringLiteral("Ticked off ") + open + p.title + close + QStringLiteral(" for today."));
        return;
    }
    case K::completeReminder: {
        const bool open_ = std::any_of(day.openReminders.begin(), day.openReminders.end(),
                                       [&](const AppleReminder &r) { return r.id == p.id; });
        if (!open_) {
            say(QStringLiteral("That reminder is already done."));
            return;
        }
        world->completeReminder(p.id);
        say(QStringLiteral("Marked the reminder ") + open + p.title + close + QStringLiteral(" done."));
        return;
    }
    case K::moveReminder: {
        const auto it = std::find_if(day.openReminders.begin(), day.openReminders.end(),
                                     [&](const AppleReminder &r) { return r.id == p.id; });
        if (it == day.openReminders.end() || !p.date) {
            say(QStringLiteral("That reminder is no longer open."));
            return;
        }
        ReminderDraft draft = world->newReminderDraft(it->listID, it->title);
        draft.reminderID = it->id;
        draft.notes = it->notes;
        draft.priority = it->priority;
        draft.repeats = it->repeats;
        draft.url = it->url;
        draft.hasAlert = it->hasAlert;
        draft.hasDate = true;
        draft.hasTime = true;
        draft.date = *p.date;
        if (world->saveReminder(draft))
            say(QStringLiteral("Moved ") + open + p.title + close + QStringLiteral(" to ") +
                DateText::skeleton(*p.date, QStringLiteral("EEEMMMdjmm")) + QStringLiteral("."));
        else
            setErrorText(QStringLiteral("That reminder couldn't be changed. Check that Sarvel can use your reminders in Settings."));
        return;
    }
    case K::addNote:
        world->addNote(p.title, p.body);
        say(p.title.isEmpty() ? QStringLiteral("Saved the note.")
                              : QStringLiteral("Saved the note ") + open + p.title + close + QStringLiteral("."));
        return;
    case K::openPage:
        world->selectTab(p.body);
        say(QStringLiteral("Opened ") + p.title + QStringLiteral("."));
        return;
    case K::music:
        if (!day.musicPlayerTrack) {
            say(QStringLiteral("Nothing is playing in Spotify or a music player right now."));
            return;
        }
        world->sendMusic(p.music == AssistantProposal::MusicCommand::playPause  ? QStringLiteral("playpause")
                             : p.music == AssistantProposal::MusicCommand::next ? QStringLiteral("next track")
                                                                                : QStringLiteral("previous track"));
        return;
    case K::pauseSession:
        if (!day.isTimerActive) {
            say(QStringLiteral("No session is running."));
            return;
        }
        world->toggleTimer();
        world->bringToFront();
        say(QStringLiteral("Finish the short wait in Sarvel to pause."));
        return;
    case K::resumeSession:
        if (!day.isTimerActive && day.isGoalDefined && day.timerSecondsRemaining < day.timerTotalSeconds) {
            world->toggleTimer();
            say(QStringLiteral("Back to it."));
        } else {
            say(QStringLiteral("There's no paused session to resume."));
        }
        return;
    }
}

// --- Speech

QStringList VoiceAssistant::sentences(const QString &text)
{
    QStringList groups;
    QString group;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        const QString sentence = text.mid(start, end - start).trimmed();
        start = end;
        if (sentence.isEmpty())
            continue;
        group += (group.isEmpty() ? QString() : QStringLiteral(" ")) + sentence;
        if (Graphemes::count(group) >= kMinimumGroup) {
            groups.append(group);
            group.clear();
        }
    }
    if (!group.isEmpty()) {
        if (groups.isEmpty())
            groups.append(group);
        else
            groups.last() += QStringLiteral(" ") + group;
    }
    if (groups.isEmpty())
        groups.append(text);
    return groups;
}

QString VoiceAssistant::systemVoice(const QList<SpeechSynthesizer::Voice> &voices)
{
    const SpeechSynthesizer::Voice *best = nullptr;
    for (const auto &v : voices) {
        if (v.language.startsWith(QLatin1String("en")) && (!best || v.quality > best->quality))
            best = &v;
    }
    return best ? best->id : QString();
}

void VoiceAssistant::speak(const QString &text)
{
    if (text.isEmpty()) {
        setPhase(Phase::idle);
        return;
    }
    ++m_speech;
    // The phase turns `speaking` with the first sound (soundBegins); until then the reply is still
    // being prepared, and the page offers to stop it as it does while thinking.
    if (m_phase != Phase::thinking)
        setPhase(Phase::thinking);
    m_awaitingSound = true;
    if (m_s.elevenLabs && m_s.elevenLabs->hasKey() && m_s.elevenLabs->selectedID() && m_s.elevenLabsSpeech)
        playElevenLabs(text, *m_s.elevenLabs->selectedID());
    else
        speakLocally(text);
}

void VoiceAssistant::playElevenLabs(const QString &text, const QString &voiceID)
{
    const quint64 speech = m_speech;
    if (!m_s.player || (!m_s.player->isRunning() && !m_s.player->start())) {
        if (voicing())
            speakLocally(text);
        return;
    }
    m_pending = 0;
    m_handedOver = false;
    // Every group is asked for at once; playback takes the answers in order.
    struct Road
    {
        QList<std::optional<std::optional<SpeechAudio>>> answers;
        int next = 0;
        bool scheduled = false;
        bool over = false;
    };
    const QStringList groups = sentences(text);
    auto road = std::make_shared<Road>();
    road->answers.resize(groups.size());
    QPointer<VoiceAssistant> self(this);
    for (int i = 0; i < groups.size(); ++i) {
        m_s.elevenLabsSpeech(groups[i], voiceID, [self, road, i, speech, text](std::optional<SpeechAudio> audio) {
            if (!self || road->over)
                return;
            road->answers[i] = std::move(audio);
            while (road->next < road->answers.size() && road->answers[road->next]) {
                if (speech != self->m_speech || !self->voicing()) {
                    road->over = true;
                    return;
                }
                const std::optional<SpeechAudio> &answer = *road->answers[road->next];
                if (!answer) {
                    road->over = true;
                    // Before anything played the whole reply goes to our own voice; after,
                    // it stops where it is.
                    if (!road->scheduled)
                        self->speakLocally(text);
                    else
                        self->setPhase(Phase::idle);
                    return;
                }
                if (road->next > 0)
                    self->m_s.player->schedule(SpeechAudio(qsizetype(SpeechPlayer::kSampleRate * kGroupSilence), 0.0f), {});
                self->enqueue(speech, *answer);
                road->scheduled = true;
                ++road->next;
            }
            if (road->next == road->answers.size()) {
                road->over = true;
                self->finishHandOver(speech);
            }
        });
    }
}

void VoiceAssistant::speakLocally(const QString &text)
{
    if (m_voiceState != VoiceState::ready || !m_s.engine) {
        speakWithSystemVoice(text);
        return;
    }
    const quint64 speech = m_speech;
    voiceModel([this, text, speech](std::shared_ptr<VoiceModel> model) {
        if (speech != m_speech)
            return; // stopped meanwhile
        if (!model)
            speakWithSystemVoice(text);
        else
            speakWithModel(text, speech, std::move(model));
    });
}

QString VoiceAssistant::modelDirectory(const VoiceEngine *engine, const QString &root)
{
    if (!engine)
        return {};
    return VoiceFiles::modelDirectory(root, [engine](const QString &folder) { return engine->isModelFolder(folder); })
        .value_or(QString());
}

void VoiceAssistant::voiceModel(std::function<void(std::shared_ptr<VoiceModel>)> done)
{
    if (m_model) {
        done(m_model);
        return;
    }
    if (!m_s.engine || !m_s.worker) {
        done(nullptr);
        return;
    }
    // One load at a time: later askers wait for it instead of loading the model twice.
    m_engineWaiters.append(std::move(done));
    if (m_isWarmingVoice)
        return;
    m_isWarmingVoice = true;
    emit warmingVoiceChanged();
    const VoiceEngine *engine = m_s.engine;
    const QString root = m_s.voiceModelRoot;
    struct Loaded
    {
        bool folderFound = false;
        std::shared_ptr<VoiceModel> model;
    };
    m_s.worker->run(
        this,
        [engine, root] {
            const QString dir = modelDirectory(engine, root);
            return Loaded{!dir.isEmpty(), dir.isEmpty() ? nullptr : engine->create(dir)};
        },
        [this](Loaded loaded) {
            m_isWarmingVoice = false;
            emit warmingVoiceChanged();
            if (!loaded.folderFound)
                setVoiceState(VoiceState::notDownloaded);
            if (!m_model)
                m_model = loaded.model;
            const auto waiters = std::exchange(m_engineWaiters, {});
            for (const auto &w : waiters)
                w(m_model);
        });
}

void VoiceAssistant::warmUpVoice()
{
    // The system voice comes up ahead too where it is the one to speak: coming up takes seconds.
    const bool elevenLabs = m_s.elevenLabs && m_s.elevenLabs->hasKey() && m_s.elevenLabs->selectedID();
    if (m_s.synthesizer && !elevenLabs && m_voiceState != VoiceState::ready)
        m_s.synthesizer->prepare();
    if (m_model || m_isWarmingVoice || m_voiceState != VoiceState::ready)
        return;
    voiceModel([](std::shared_ptr<VoiceModel>) {});
}

void VoiceAssistant::releaseVoice()
{
    if (voicing())
        stopSpeaking();
    m_speakingModel.reset();
    m_model.reset();
}

void VoiceAssistant::soundBegins(quint64 speech)
{
    if (speech != m_speech || !m_awaitingSound)
        return;
    setPhase(Phase::speaking);
    if (m_lowersOtherMedia && m_s.world)
        m_s.world->duckMedia();
}

void VoiceAssistant::speakWithModel(const QString &text, quint64 speech, std::shared_ptr<VoiceModel> model)
{
    if (!m_s.player || (!m_s.player->isRunning() && !m_s.player->start())) {
        if (voicing())
            speakWithSystemVoice(text);
        return;
    }
    m_pending = 0;
    m_handedOver = false;
    playGroup(speech, sentences(text), 0, std::move(model));
}

void VoiceAssistant::playGroup(quint64 speech, const QStringList &groups, int index, std::shared_ptr<VoiceModel> model)
{
    if (speech != m_speech)
        return;
    if (index >= groups.size()) {
        finishHandOver(speech);
        return;
    }
    if (index > 0)
        enqueue(speech, SpeechAudio(qsizetype(VoiceEngine::kSampleRate * kGroupSilence), 0.0f));
    m_speakingModel = model;
    QPointer<VoiceAssistant> self(this);
    VoiceModel::Events events;
    events.onAudio = [self, speech](const SpeechAudio &audio) {
        if (self && speech == self->m_speech)
            self->enqueue(speech, audio);
    };
    events.onChunkFailed = [] {};
    events.onDone = [self, speech, groups, index, model] {
        if (self && speech == self->m_speech)
            self->playGroup(speech, groups, index + 1, model);
    };
    if (!model->speak(groups[index], kModelVoice, 1.0, true, std::move(events))) {
        // The whole reply again in the system voice; what was scheduled plays on.
        if (voicing())
            speakWithSystemVoice(groups.join(QLatin1Char(' ')));
    }
}

void VoiceAssistant::enqueue(quint64 speech, const SpeechAudio &audio)
{
    soundBegins(speech);
    ++m_pending;
    QPointer<VoiceAssistant> self(this);
    m_s.player->schedule(audio, [self, speech] {
        if (!self || speech != self->m_speech)
            return;
        --self->m_pending;
        if (self->m_handedOver && self->m_pending == 0 && self->voicing())
            self->setPhase(Phase::idle);
    });
}

void VoiceAssistant::finishHandOver(quint64 speech)
{
    if (speech != m_speech)
        return;
    m_handedOver = true;
    m_speakingModel.reset();
    if (m_pending == 0 && voicing())
        setPhase(Phase::idle);
}

void VoiceAssistant::speakWithSystemVoice(const QString &text)
{
    const quint64 speech = m_speech;
    QPointer<VoiceAssistant> self(this);
    const bool speaking = m_s.synthesizer &&
        m_s.synthesizer->speak(
            text, systemVoice(m_s.synthesizer->voices()),
            [self, speech] {
                if (self && speech == self->m_speech && self->voicing())
                    self->setPhase(Phase::idle);
            },
            [self, speech] {
                if (self)
                    self->soundBegins(speech);
            });
    if (!speaking && voicing())
        setPhase(Phase::idle);
}

// --- Hold key

VoiceAssistant::KeyState VoiceAssistant::holdKeyState(HoldKey key, quint32 flags)
{
    quint32 generic = 0;
    quint32 side = 0;
    switch (key) {
    case HoldKey::leftOption:
        generic = InputState::option;
        side = InputState::leftOption;
        break;
    case HoldKey::rightOption:
        generic = InputState::option;
        side = InputState::rightOption;
        break;
    case HoldKey::leftControl:
        generic = InputState::control;
        side = InputState::leftControl;
        break;
    case HoldKey::rightCommand:
        generic = InputState::command;
        side = InputState::rightCommand;
        break;
    case HoldKey::fn:
        generic = InputState::function;
        break;
    case HoldKey::off:
        return {};
    }
    if (key == HoldKey::fn || (flags & InputState::sideBits) == 0)
        return {(flags & generic) != 0, (flags & 0xFFDE0000u) == generic};
    return {(flags & side) != 0, (flags & 0x80207Fu) == side};
}

void VoiceAssistant::startHotkey()
{
    if (m_hotkeyStarted)
        return;
    m_hotkeyStarted = true;
    QPointer<VoiceAssistant> self(this);
    // Raw key and button events wake the poller, so no timer runs while nothing is held. A
    // desktop that cannot report them (Wayland) has no hold key: nothing polls there.
    if (m_s.input) {
        m_s.input->watchKeyEvents([self] {
            if (self && self->m_hotkeyStarted)
                self->hotkeyTick();
        });
    }
    hotkeyTick();
}

void VoiceAssistant::stopHotkey()
{
    if (m_hotkeyStarted && m_s.input)
        m_s.input->stopWatchingKeyEvents();
    m_hotkeyStarted = false;
    if (m_hotkeyTimer && m_s.scheduler)
        m_s.scheduler->cancel(m_hotkeyTimer);
    m_hotkeyTimer = 0;
    m_pressedAt.reset();
    m_settled = false;
}

bool VoiceAssistant::isHotkeyTimerRunning() const
{
    return m_hotkeyTimer != 0;
}

void VoiceAssistant::scheduleHotkeyTick()
{
    if (m_hotkeyTimer || !m_s.scheduler)
        return;
    m_hotkeyTimer = m_s.scheduler->after(kPollInterval, this, [this] {
        m_hotkeyTimer = 0;
        if (m_hotkeyStarted)
            hotkeyTick();
    });
}

void VoiceAssistant::hotkeyTick()
{
    const bool open = m_holdKey != HoldKey::off && m_s.ai && m_s.ai->hasProvider() && m_s.world && m_s.world->isSignedIn();
    if (!open || !m_s.input || !m_s.scheduler) {
        // A press in progress is forgotten without its release.
        m_pressedAt.reset();
        m_settled = false;
        if (m_hotkeyTimer && m_s.scheduler)
            m_s.scheduler->cancel(m_hotkeyTimer);
        m_hotkeyTimer = 0;
        return;
    }
    const std::optional<quint32> flags = m_s.input->modifierFlags();
    const KeyState key = flags ? holdKeyState(m_holdKey, *flags) : KeyState{};
    double otherInputAge = std::numeric_limits<double>::infinity();
    if (key.down)
        otherInputAge = m_s.input->secondsSinceOtherInput().value_or(otherInputAge);
    const bool busy = m_phase == Phase::speaking || m_phase == Phase::thinking;
    const double now = m_s.scheduler->now();

    if (!key.down) {
        if (m_pressedAt) {
            m_pressedAt.reset();
            endPushToTalk();
        }
    } else if (!m_pressedAt) {
        m_pressedAt = now;
        m_settled = busy;
        // A press that interrupts never starts listening, however long it is held.
        if (busy)
            interrupt();
    } else if (!m_settled) {
        const double held = now - *m_pressedAt;
        if (!key.alone || held - kOtherInputSlack > otherInputAge) {
            m_settled = true;
        } else if (held + kTimeEpsilon >= kHoldThreshold) {
            m_settled = true;
            startFromHotkey();
        }
    }

    if (m_hotkeyStarted && (key.down || m_pressedAt)) {
        scheduleHotkeyTick();
    } else if (m_hotkeyTimer) {
        m_s.scheduler->cancel(m_hotkeyTimer);
        m_hotkeyTimer = 0;
    }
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
    if (m_hotkeyStarted)
        endConversation();
}
