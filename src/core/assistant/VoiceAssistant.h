#pragma once

#include "AssistantHistoryStore.h"
#include "AssistantProposals.h"
#include "AssistantReply.h"
#include "HoldKeyWatch.h"
#include "VoiceListening.h"
#include "VoiceSpeech.h"
#include "ai/AIRequest.h"
#include "platform/SpeechPlayer.h"
#include "platform/SpeechSynthesizer.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class AITaskFormatter;
class AssistantWorld;
class Clock;
class AudioCapture;
class ElevenLabsVoice;
class InputState;
class Preferences;
class SpeechRecognizer;
class VoiceEngine;
class WebScheduler;
class Worker;

// The spoken or typed study coach: its phase, conversation and turns. Listening, speech, the
// hold-to-talk key and what a confirmed proposal does are pieces of their own, wired here.
class VoiceAssistant : public QObject
{
    Q_OBJECT
    // The hold key's stored name ("Left Alt", ..., "Off").
    Q_PROPERTY(QString holdKeyName READ holdKeyName WRITE setHoldKeyName NOTIFY holdKeyChanged)
    Q_PROPERTY(bool lowersOtherMedia READ lowersOtherMedia WRITE setLowersOtherMedia NOTIFY lowersOtherMediaChanged)
    Q_PROPERTY(bool mayAddCalendarEvents READ mayAddCalendarEvents WRITE setMayAddCalendarEvents NOTIFY mayAddCalendarEventsChanged)
    Q_PROPERTY(int phase READ phaseValue NOTIFY phaseChanged)
    Q_PROPERTY(bool isConversationOn READ isConversationOn NOTIFY isConversationOnChanged)
    Q_PROPERTY(QString liveTranscript READ liveTranscript NOTIFY liveTranscriptChanged)
    Q_PROPERTY(QString errorText READ errorTextValue NOTIFY errorTextChanged)
    Q_PROPERTY(float meterLevel READ meterLevel NOTIFY meterLevelChanged)
public:
    // The key held to talk, by the name stored under "assistant.holdKey".
    using HoldKey = HoldKeyWatch::HoldKey;
    static QList<HoldKey> allHoldKeys() { return HoldKeyWatch::allHoldKeys(); }
    static QString rawValue(HoldKey key) { return HoldKeyWatch::rawValue(key); }
    // Names that match no key read as the left Option key.
    static HoldKey holdKeyFromRaw(const QString &raw) { return HoldKeyWatch::holdKeyFromRaw(raw); }
    Q_INVOKABLE static QStringList holdKeyNames() { return HoldKeyWatch::holdKeyNames(); }

    enum class Phase { idle, listening, thinking, speaking };
    Q_ENUM(Phase)

    using VoiceState = VoiceSpeech::VoiceState;

    struct Message
    {
        enum class Role { student, assistant };
        QUuid id;
        Role role = Role::student;
        QString text;
        bool operator==(const Message &) const = default;
    };

    // --- Sentences (shown in `errorText`)
    static const QString kMicrophoneNotAllowed;
    static const QString kSpeechNotAllowed;
    static const QString kRecognizerNotReady;
    static const QString kNoMicrophone;
    static const QString kMicrophoneFailed;

    // What the assistant uses, its speech's services among them. Only `prefs` is required:
    // without the others it keeps its settings and nothing else runs.
    struct Services : VoiceSpeech::Services
    {
        Preferences *prefs = nullptr;
        WebScheduler *scheduler = nullptr;
        Clock *clock = nullptr;
        AITaskFormatter *ai = nullptr;
        AssistantHistoryStore *history = nullptr;
        AssistantWorld *world = nullptr;
        SpeechRecognizer *recognizer = nullptr;
        AudioCapture *capture = nullptr;
        InputState *input = nullptr;
    };

    explicit VoiceAssistant(Preferences *prefs, QObject *parent = nullptr);
    VoiceAssistant(const Services &services, QObject *parent = nullptr);
    ~VoiceAssistant() override;

    static VoiceAssistant *shared();
    static void setShared(VoiceAssistant *instance);

    // --- Settings
    HoldKey holdKey() const { return m_holdKey; }
    void setHoldKey(HoldKey key);
    QString holdKeyName() const { return rawValue(m_holdKey); }
    void setHoldKeyName(const QString &name) { setHoldKey(holdKeyFromRaw(name)); }
    // Lower other media while speaking; "assistant.lowersOtherMedia", on when absent.
    bool lowersOtherMedia() const { return m_lowersOtherMedia; }
    void setLowersOtherMedia(bool on);
    // "assistant.mayAddCalendarEvents", off when absent.
    bool mayAddCalendarEvents() const { return m_mayAddCalendarEvents; }
    void setMayAddCalendarEvents(bool on);

    // --- State
    Phase phase() const { return m_phase; }
    int phaseValue() const { return int(m_phase); }
    bool isConversationOn() const { return m_isConversationOn; }
    bool stopsAfterReply() const { return m_stopsAfterReply; }
    QList<Message> messages() const { return m_messages; }
    std::optional<QUuid> currentConversationID() const { return m_currentConversationID; }
    QString liveTranscript() const { return m_listening.transcript(); }
    std::optional<AssistantProposal> proposal() const { return m_proposal; }
    std::optional<QString> errorText() const { return m_errorText; }
    QString errorTextValue() const { return m_errorText.value_or(QString()); }
    float meterLevel() const { return m_listening.level(); }
    VoiceState voiceState() const { return m_speech.voiceState(); }
    QString voiceFailure() const { return m_speech.voiceFailure(); }
    void setVoiceState(VoiceState state, const QString &failure = QString()) { m_speech.setVoiceState(state, failure); }
    // Whether this copy can download the on-device voice: an engine that runs here and a
    // published archive with its digest.
    bool voiceOffered() const { return m_speech.voiceOffered(); }
    // Downloads, checks and unpacks the voice's files; reports through `voiceState`. Nothing
    // while a download runs or where none is offered.
    void downloadVoice() { m_speech.downloadVoice(); }

    // --- Conversation
    void startConversation(bool oneQuestion);
    void endConversation();
    // Ends listening, thinking and speaking and empties the running conversation.
    virtual void reset();
    void open(const SavedConversation &conversation);
    // Stops thinking and speaking.
    void interrupt();
    void stopSpeaking();
    // A typed or spoken message.
    void send(const QString &text);
    // The pending proposal carried out (the card's confirm button, a spoken yes).
    void confirmProposal(bool reduceMotion);
    // The card's other button.
    void declineProposal();

    // --- Listening (the hold key's release ends a turn)
    void finishListening();

    // --- Speech
    void speak(const QString &text);
    // Sentence groups of at least 24 characters, as the reply is spoken.
    static QStringList sentences(const QString &text) { return VoiceSpeech::sentences(text); }
    // The best English system voice: "en" languages, highest quality, the first among equals.
    static QString systemVoice(const QList<SpeechSynthesizer::Voice> &voices) { return VoiceSpeech::systemVoice(voices); }
    // The neural voice's folder: the root when the engine takes it, else the first entry of it
    // that the engine takes; empty when none. Lists a folder: not for the main thread.
    static QString modelDirectory(const VoiceEngine *engine, const QString &root)
    {
        return VoiceSpeech::modelDirectory(engine, root);
    }
    void warmUpVoice() { m_speech.warmUp(); }
    // The neural voice is being loaded (its helper is starting).
    bool isWarmingVoice() const { return m_speech.isWarming(); }
    // Stops speaking and lets the neural voice go, which ends its helper process and collects it;
    // it is loaded again when next needed. Before this process starts afresh in place: the fresh
    // image would never collect a helper of the old one.
    void releaseVoice();

    // --- Hold key
    // Starts watching the key (every activation); once.
    void startHotkey();
    // Stops watching and forgets the key state.
    virtual void stopHotkey();
    // The poller's work; public so tests can step it.
    void hotkeyTick() { m_holdKeyWatch.tick(); }
    bool isHotkeyTimerRunning() const { return m_holdKeyWatch.isTimerRunning(); }
    using KeyState = HoldKeyWatch::KeyState;
    static KeyState holdKeyState(HoldKey key, quint32 flags) { return HoldKeyWatch::holdKeyState(key, flags); }
    // The application stopped being the active one.
    void applicationResignedActive();

signals:
    void holdKeyChanged();
    void lowersOtherMediaChanged();
    void mayAddCalendarEventsChanged();
    void phaseChanged();
    void isConversationOnChanged();
    void messagesChanged();
    void currentConversationIDChanged();
    void liveTranscriptChanged();
    void proposalChanged();
    void errorTextChanged();
    void meterLevelChanged();
    void voiceStateChanged();
    void warmingVoiceChanged();

private:
    void setPhase(Phase phase);
    void setConversationOn(bool on);
    void setErrorText(const std::optional<QString> &text);
    void setProposal(const std::optional<AssistantProposal> &proposal);
    void setCurrentConversationID(const std::optional<QUuid> &id);
    void record(Message::Role role, const QString &text);
    void resumeListeningSoon(bool afterSpeech);
    void cancelThinking();

    void startListening();
    void endRecognition(bool deliver);

    // The reply's first sound is about to play: the phase turns `speaking` and other media are
    // lowered now.
    void soundBegins();
    // A reply is being voiced: waiting for its sound or speaking.
    bool voicing() const { return m_phase == Phase::speaking || m_awaitingSound; }

    void startFromHotkey();
    void endPushToTalk();

    VoiceListening::Host listeningHost();
    VoiceSpeech::Host speechHost();
    HoldKeyWatch::Host holdKeyHost();

    Services m_s;
    HoldKey m_holdKey = HoldKey::leftOption;
    bool m_lowersOtherMedia = true;
    bool m_mayAddCalendarEvents = false;

    Phase m_phase = Phase::idle;
    bool m_isConversationOn = false;
    bool m_stopsAfterReply = false;
    bool m_pushToTalkActive = false;
    QList<Message> m_messages;
    std::optional<QUuid> m_currentConversationID;
    std::optional<AssistantProposal> m_proposal;
    std::optional<QString> m_errorText;

    // Thinking.
    AIRequest m_think;
    quint64 m_turn = 0;
    // A reply was handed to a voice and its sound has not begun: the phase stays `thinking`.
    bool m_awaitingSound = false;

    VoiceListening m_listening;
    VoiceSpeech m_speech;
    HoldKeyWatch m_holdKeyWatch;
};
