#pragma once

#include "platform/SpeechRecognizer.h"

#include <QObject>
#include <memory>

class PocketsphinxDecoder;
class Worker;

// Speech recognition with pocketsphinx on a worker lane of its own: the model is loaded when
// listening starts and freed by `unload()` at the end of the conversation. Results come back on
// the main thread, tagged with the utterance they belong to, so a cancelled one says nothing.
class PocketsphinxRecognizer : public QObject, public SpeechRecognizer
{
    Q_OBJECT
public:
    // The decoder runs on `lane`, the application's speech lane, which outlives the recognizer.
    // `modelDir` empty: the model the build was made against.
    explicit PocketsphinxRecognizer(Worker &lane, const QString &modelDir = QString(), QObject *parent = nullptr);
    ~PocketsphinxRecognizer() override;

    bool isAvailable() const override;
    bool start(ResultHandler onResult) override;
    void feed(const QList<float> &samples) override;
    void endAudio() override;
    void cancel() override;
    void unload() override;

private:
    void deliver(quint64 utterance, const Result &result);

    QString m_modelDir;
    Worker *m_lane;
    std::shared_ptr<PocketsphinxDecoder> m_decoder;
    ResultHandler m_onResult;
    quint64 m_utterance = 0;
    QString m_lastText;
    bool m_running = false;
};
