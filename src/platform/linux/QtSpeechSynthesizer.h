#pragma once

#include "platform/SpeechSynthesizer.h"

#include <QObject>
#include <QPointer>

class QThread;
class SpeechdHost;

// The system voice through Qt TextToSpeech on speech-dispatcher. The engine lives on a thread of
// its own, since connecting to speech-dispatcher may start it and wait for it, and the engine
// lists every voice the server has (thousands, seconds) as it comes up; calls go there queued
// and endings come back on the main thread. Nothing starts before `prepare()`, the first question
// or the first utterance, so a copy that never speaks starts no speech server.
class QtSpeechSynthesizer : public QObject, public SpeechSynthesizer
{
    Q_OBJECT
public:
    // `engine`: the Qt TextToSpeech plugin ("speechd" on this desktop); empty: Qt's default.
    explicit QtSpeechSynthesizer(const QString &engine = QStringLiteral("speechd"), QObject *parent = nullptr);
    ~QtSpeechSynthesizer() override;

    bool isAvailable() const override;
    // The English voices (the only ones the assistant speaks with), in the server's order. Empty
    // until the engine is up; asking brings it up.
    QList<Voice> voices() const override;
    void prepare() override;
    // An empty or unknown id speaks with the first English voice (the engine's own default where
    // there is none), also before the list has reached the caller.
    bool speak(const QString &text, const QString &voiceId, std::function<void()> onFinished,
               std::function<void()> onStarted = {}) override;
    void stop() override;

    // The first voice whose language begins with "en", or none.
    static std::optional<Voice> firstEnglish(const QList<Voice> &voices);

signals:
    // The engine is up (or failed to come up); `voices()` holds what it has.
    void ready();

private:
    void startEngine();
    void engineUp(bool ok, const QList<Voice> &voices);
    void ended(quint64 utterance);
    void began(quint64 utterance);
    void finishCurrent();

    QString m_engine;
    QThread *m_thread = nullptr;
    SpeechdHost *m_host = nullptr;
    QList<Voice> m_voices;
    bool m_failed = false;
    quint64 m_utterance = 0;
    std::function<void()> m_onFinished;
    std::function<void()> m_onStarted;
};
