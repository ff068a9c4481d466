#pragma once

#include "platform/SpeechPlayer.h"

#include <QObject>
#include <QTimer>
#include <deque>

class QAudioSink;
class SpeechQueueDevice;

// Speech audio through Qt Multimedia: one output of 24 kHz mono float that pulls from a queue
// of buffers. A buffer counts as played once the output has processed every frame up to its
// end; the check runs on a short timer only while something is queued. Main thread only.
class QtSpeechPlayer : public QObject, public SpeechPlayer
{
    Q_OBJECT
public:
    explicit QtSpeechPlayer(QObject *parent = nullptr);
    ~QtSpeechPlayer() override;

    bool start() override;
    bool isRunning() const override { return m_sink != nullptr; }
    void schedule(const SpeechAudio &audio, std::function<void()> onPlayed) override;
    void stop() override;

private:
    void check();

    QAudioSink *m_sink = nullptr;
    SpeechQueueDevice *m_device = nullptr;
    struct Pending
    {
        qint64 endFrame;
        std::function<void()> onPlayed;
    };
    std::deque<Pending> m_pending;
    qint64 m_scheduledFrames = 0;
    QTimer m_check;
};
