#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class AudioCapture;
class SpeechRecognizer;
class WebScheduler;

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

// One spoken turn: the microphone and the recogniser, the words heard so far, the pause that ends
// the turn and the level meter.
class VoiceListening : public QObject
{
public:
    // Why listening cannot start.
    enum class Problem { none, microphoneNotAllowed, speechNotAllowed, recognizerNotReady, noMicrophone, microphoneFailed };

    // What listening reads of its owner and tells it.
    struct Host
    {
        // The owner is in its listening phase: results and timers count only then.
        std::function<bool()> isListening;
        std::function<void()> transcriptChanged;
        std::function<void()> levelChanged;
        // The student paused after the words heard: the turn should finish.
        std::function<void()> paused;
        // The recogniser gave its last word, or the wait for it is over: the turn ends with what was heard.
        std::function<void()> ended;
    };

    VoiceListening(SpeechRecognizer *recognizer, AudioCapture *capture, WebScheduler *scheduler, Host host);
    ~VoiceListening() override;

    // The microphone or speech recognition is not allowed.
    Problem permissionProblem() const;
    // Starts the recogniser and the microphone; `none` when both run, else nothing is left running.
    Problem start();
    // No more audio: the recogniser finishes, and the turn ends once its last word comes or
    // after a short wait. False when nothing was heard (the caller ends the turn at once).
    bool finish();
    // Stops everything and gives the words heard, trimmed.
    QString stop();

    QString transcript() const { return m_transcript; }
    float level() const { return m_meter.level(); }
    // The meter drops to zero; true when it was above.
    bool resetLevel();

private:
    void onSamples(quint64 request, const QList<float> &samples);
    void onRecognition(quint64 request, const QString &text, bool ends);
    void schedulePause(const QString &text);
    void setTranscript(const QString &text);

    SpeechRecognizer *m_recognizer;
    AudioCapture *m_capture;
    WebScheduler *m_scheduler;
    Host m_host;
    QString m_transcript;
    MicLevelMeter m_meter;
    // The current request (0 none), the end-of-turn timer.
    quint64 m_request = 0;
    quint64 m_nextRequest = 1;
    quint64 m_silenceTimer = 0;
};
