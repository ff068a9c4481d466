#pragma once

#include "platform/SpeechPlayer.h"
#include "platform/SpeechSynthesizer.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class ElevenLabsVoice;
class VoiceEngine;
class VoiceFiles;
class VoiceModel;
class WebScheduler;
class Worker;

// A reply spoken aloud: by an ElevenLabs voice, the on-device neural voice or the system voice,
// in that order of choice. Every speech has its number; completions of an older one change
// nothing. Also the neural voice's files: whether they are here, and their download.
class VoiceSpeech : public QObject
{
public:
    enum class VoiceState { notDownloaded, downloading, ready, failed };

    struct Services
    {
        SpeechSynthesizer *synthesizer = nullptr;
        SpeechPlayer *player = nullptr;
        VoiceEngine *engine = nullptr;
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

    // What speech reads of its owner and tells it.
    struct Host
    {
        // A reply is being voiced (waiting for its sound or speaking).
        std::function<bool()> voicing;
        // The reply's first sound is about to play.
        std::function<void()> soundBegins;
        // The reply was spoken to its end, or could not be.
        std::function<void()> ended;
        std::function<void()> voiceStateChanged;
        std::function<void()> warmingChanged;
    };

    // `scheduler` bounds the waits on the system voice's reports (none: they are not bounded).
    VoiceSpeech(const Services &services, WebScheduler *scheduler, Host host);
    ~VoiceSpeech() override;

    // The system voice's reports have an end: sound that has not begun this long after the
    // reply was handed over, or a reply not done by its reading time and a margin after its
    // sound began, ends the reply, as a voice that cannot speak does.
    static constexpr double kSystemStartSeconds = 6.0;
    static constexpr double kSystemEndMarginSeconds = 10.0;
    // Slower than any voice reads.
    static constexpr double kReadingCharactersPerSecond = 8.0;
    static double systemReadingSeconds(const QString &text);

    // Looks, off the main thread, whether the neural voice's files are here.
    void lookForVoice();

    // Voices `text` as a new speech.
    void speak(const QString &text);
    // Stops the current speech; its completions change nothing.
    void stop();

    // Sentence groups of at least 24 characters, as the reply is spoken.
    static QStringList sentences(const QString &text);
    // The best English system voice: "en" languages, highest quality, the first among equals.
    static QString systemVoice(const QList<SpeechSynthesizer::Voice> &voices);
    // The neural voice's folder: the root when the engine takes it, else the first entry of it
    // that the engine takes; empty when none. Lists a folder: not for the main thread.
    static QString modelDirectory(const VoiceEngine *engine, const QString &root);

    void warmUp();
    bool isWarming() const { return m_isWarming; }
    // Lets the neural voice go; it is loaded again when next needed.
    void release();

    VoiceState voiceState() const { return m_voiceState; }
    QString voiceFailure() const { return m_voiceFailure; }
    void setVoiceState(VoiceState state, const QString &failure = QString());
    bool voiceOffered() const;
    void downloadVoice();

private:
    void speakLocally(const QString &text);
    void playElevenLabs(const QString &text, const QString &voiceID);
    void speakWithModel(const QString &text, quint64 speech, std::shared_ptr<VoiceModel> model);
    void playGroup(quint64 speech, const QStringList &groups, int index, std::shared_ptr<VoiceModel> model);
    void speakWithSystemVoice(const QString &text);
    void watchSystemVoice(quint64 speech, double seconds);
    void stopWatchingSystemVoice();
    void systemVoiceSilent(quint64 speech);
    void enqueue(quint64 speech, const SpeechAudio &audio);
    void soundBegins(quint64 speech);
    void finishHandOver(quint64 speech);
    void ended();
    // The cached neural voice, or one made off the main thread; none when it cannot be had.
    void voiceModel(std::function<void(std::shared_ptr<VoiceModel>)> done);

    Services m_s;
    WebScheduler *m_scheduler;
    Host m_host;
    std::optional<quint64> m_systemWatch;
    quint64 m_speech = 0;
    int m_pending = 0;
    bool m_handedOver = false;
    VoiceState m_voiceState = VoiceState::notDownloaded;
    QString m_voiceFailure;
    std::unique_ptr<VoiceFiles> m_files;
    std::shared_ptr<VoiceModel> m_model;
    std::shared_ptr<VoiceModel> m_speakingModel;
    bool m_isWarming = false;
    QList<std::function<void(std::shared_ptr<VoiceModel>)>> m_engineWaiters;
};
