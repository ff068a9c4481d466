#pragma once

#include "AssistantHistoryStore.h"
#include "AssistantReply.h"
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
class VoiceFiles;
class VoiceModel;
class WebScheduler;
class Worker;

// The microphone level drawn while listening, 0 to 1.
class MicLevelMeter
{
public:
    // The level of one block of samples: rms in dBFS mapped from -50..-10 to 0..1.
    static float loudness(const QList<float> &samples);
    // Offers a value at `now` (seconds); at most 30 accepted a second, falling by a fifth at most.
    // True when the level changed.
    bool push(float value, double now);
    float level() const { return m_level; }
    void setLevel(float level) { m_level = level; }

private:
    float m_level = 0;
    std::optional<double> m_lastUpdate;
};

// The spoken or typed study coach: its conversation, listening, turns, proposals, speech and
// the hold-to-talk key.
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
    enum class HoldKey { leftOption, rightOption, leftControl, rightCommand, fn, off };
    static QList<HoldKey> allHoldKeys();
    static QString rawValue(HoldKey key);
    // Names that match no key read as the left Option key.
    static HoldKey holdKeyFromRaw(const QString &raw);
    Q_INVOKABLE static QStringList holdKeyNames();

    enum class Phase { idle, listening, thinking, speaking };
    Q_ENUM(Phase)

    enum class VoiceState { notDownloaded, downloading, ready, failed };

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

    // What the assistant uses. Only `prefs` is required: without the others it keeps its
    // settings and nothing else runs.
    struct Services
    {
        Preferences *prefs = nullptr;
        WebScheduler *scheduler = nullptr;
        Clock *clock = nullptr;
        AITaskFormatter *ai = nullptr;
        AssistantHistoryStore *history = nullptr;
        AssistantWorld *world = nullptr;
        SpeechRecognizer *recognizer = nullptr;
        AudioCapture *capture = nullptr;
        SpeechSynthesizer *synthesizer = nullptr;
        SpeechPlayer *player = nullptr;
        VoiceEngine *engine = nullptr;
        InputState *input = nullptr;
        ElevenLabsVoice *elevenLabs = nullptr;
        // Loads the neural voice off the main thread.
        Worker *worker = nullptr;
        // Fetches one sentence group spoken by an ElevenLabs voice; `done` gets the audio, or
        // none when the request failed. Empty: the ElevenLabs road is closed.
        std::function<void(const QString &text, const QString &voiceID, std::function<void(std::optional<SpeechAudio>)> done)>
            elevenLabsSpeech;
        // The folder the neural voice's files are unpacked into; empty: none.
        QString voiceModelRoot;
        // The published archive of those files and its SHA-256; without both no download is
        // offered.
        QUrl voiceFilesAddress;
        QString voiceFilesDigest;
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
    QString liveTranscript() const { return m_liveTranscript; }
    std::optional<AssistantProposal> proposal() const { return m_proposal; }
    std::optional<QString> errorText() const { return m_errorText; }
    QString errorTextValue() const { return m_errorText.value_or(QString()); }
    float meterLevel() const { return m_meter.level(); }
    VoiceState voiceState() const { return m_voiceState; }
    QString voiceFailure() const { return m_voiceFailure; }
    void setVoiceState(VoiceState state, const QString &failure = QString());
    // Whether this copy can download the on-device voice: an engine that runs here and a
    // published archive with its digest.
    bool voiceOffered() const;
    // Downloads, checks and unpacks the voice's files; reports through `voiceState`. Nothing
    // while a download runs or where none is offered.
    void downloadVoice();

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
    static QStringList sentences(const QString &text);
    // The best English system voice: "en" languages, highest quality, the first among equals.
    static QString systemVoice(const QList<SpeechSynthesizer::Voice> &voices);
    // The neural voice's folder: the root when the engine takes it, else the first entry of it
    // that the engine takes; empty when none. Lists a folder: not for the main thread.
    static QString modelDirectory(const VoiceEngine *engine, const QString &root);
    void warmUpVoice();
    // The neural voice is being loaded (its helper is starting).
    bool isWarmingVoice() const { return m_isWarmingVoice; }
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
    void hotkeyTick();
    bool isHotkeyTimerRunning() const;
    struct KeyState
    {
        bool down = false;
        bool alone = false;
    };
    static KeyState holdKeyState(HoldKey key, quint32 flags);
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
    void setLiveTranscript(const QString &text);
    void setCurrentConversationID(const std::optional<QUuid> &id);
    void record(Message::Role role, const QString &text);
    void resumeListeningSoon(bool afterSpeech);
    void cancelThinking();

    void startListening();
    void onRecognition(quint64 request, const QString &text, bool ends);
    void onSamples(quint64 request, const QList<float> &samples);
    void scheduleEndOfTurn(const QString &text);
    void endRecognition(bool deliver);

    void speakLocally(const QString &text);
    void playElevenLabs(const QString &text, const QString &voiceID);
    void speakWithModel(const QString &text, quint64 speech, std::shared_ptr<VoiceModel> model);
    void playGroup(quint64 speech, const QStringList &groups, int index, std::shared_ptr<VoiceModel> model);
    void speakWithSystemVoice(const QString &text);
    void enqueue(quint64 speech, const SpeechAudio &audio);
    // The reply's first sound is about to play: the phase turns `speaking` and other media are
    // lowered now.
    void soundBegins(quint64 speech);
    // A reply is being voiced: waiting for its sound or speaking.
    bool voicing() const { return m_phase == Phase::speaking || m_awaitingSound; }
    void finishHandOver(quint64 speech);
    // The cached neural voice, or one made off the main thread; none when it cannot be had.
    void voiceModel(std::function<void(std::shared_ptr<VoiceModel>)> done);

    void scheduleHotkeyTick();
    void startFromHotkey();
    void endPushToTalk();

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
    QString m_liveTranscript;
    std::optional<AssistantProposal> m_proposal;
    std::optional<QString> m_errorText;
    MicLevelMeter m_meter;
    VoiceState m_voiceState = VoiceState::notDownloaded;
    QString m_voiceFailure;

    // Listening: the current request (0 none), the end-of-turn timer.
    quint64 m_request = 0;
    quint64 m_nextRequest = 1;
    quint64 m_silenceTimer = 0;

    // Thinking.
    AIRequest m_think;
    quint64 m_turn = 0;

    // Speaking: every speech has its number; completions of an older one change nothing.
    quint64 m_speech = 0;
    int m_pending = 0;
    // A reply was handed to a voice and its sound has not begun: the phase stays `thinking`.
    bool m_awaitingSound = false;
    bool m_handedOver = false;
    std::unique_ptr<VoiceFiles> m_files;
    std::shared_ptr<VoiceModel> m_model;
    std::shared_ptr<VoiceModel> m_speakingModel;
    bool m_isWarmingVoice = false;
    QList<std::function<void(std::shared_ptr<VoiceModel>)>> m_engineWaiters;

    // Hold key.
    bool m_hotkeyStarted = false;
    quint64 m_hotkeyTimer = 0;
    std::optional<double> m_pressedAt;
    bool m_settled = false;
};
