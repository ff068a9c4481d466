#pragma once

#include "platform/SpeechSynthesizer.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QThread;
class SpeechdConnection;

// The system voice straight through speech-dispatcher's client library (libspeechd), opened at
// the first use so that a copy that never speaks maps nothing of it. It asks the server for an
// English voice by language and never lists the voices: a server with every espeak-ng variant has
// thousands, and listing them took seconds before the first word. The connection lives on a
// thread of its own (connecting may start the server and wait for it); endings and beginnings
// come back on the main thread. Where the library cannot be opened, `fallback` makes the voice
// that speaks instead (Qt's synthesizer), once.
class SpeechdSynthesizer : public QObject, public SpeechSynthesizer
{
    Q_OBJECT
public:
    using Fallback = std::function<std::unique_ptr<SpeechSynthesizer>()>;

    // `library`: the client library's file name; `language`: what the server is asked to speak;
    // `hasAudioOutput`: whether sound can be heard at all (none: always). Without an output
    // nothing is spoken, at once: the server would take the text and never report on it.
    explicit SpeechdSynthesizer(Fallback fallback = {}, const QString &library = defaultLibrary(),
                                const QString &language = QStringLiteral("en"), std::function<bool()> hasAudioOutput = {},
                                QObject *parent = nullptr);

    // Whether this computer has anywhere to play sound: a sound server's output or a sound card.
    static bool audioOutputExists();
    ~SpeechdSynthesizer() override;

    // The name the library gives itself (Debian's libspeechd2).
    static QString defaultLibrary() { return QStringLiteral("libspeechd.so.2"); }

    bool isAvailable() const override;
    // None: the server picks the voice by language. The fallback's, once it speaks.
    QList<Voice> voices() const override;
    void prepare() override;
    bool speak(const QString &text, const QString &voiceId, std::function<void()> onFinished,
               std::function<void()> onStarted = {}) override;
    void stop() override;

    // Whether the server answered (true) or could not be reached (false); the fallback took over
    // when the library could not be opened.
    bool isConnected() const { return m_state == State::connected; }
    bool usesFallback() const { return bool(m_fallback); }

signals:
    // Connected, failed or handed to the fallback.
    void ready();

private:
    enum class State { idle, connecting, connected, failed };
    void start();
    void connected(bool ok, bool libraryMissing);
    void began(quint64 utterance);
    void ended(quint64 utterance);
    void finishCurrent();

    Fallback m_makeFallback;
    std::function<bool()> m_hasAudioOutput;
    QString m_library;
    QString m_language;
    State m_state = State::idle;
    QThread *m_thread = nullptr;
    SpeechdConnection *m_connection = nullptr;
    std::unique_ptr<SpeechSynthesizer> m_fallback;
    // The utterance being spoken: its number, and its text while it may still go to the fallback.
    quint64 m_utterance = 0;
    QString m_pendingText;
    QString m_pendingVoice;
    std::function<void()> m_onFinished;
    std::function<void()> m_onStarted;
};
