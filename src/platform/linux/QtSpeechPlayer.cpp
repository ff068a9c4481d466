/*
 * Plays speech buffers through one QAudioSink that pulls its bytes from a SpeechQueueDevice, and
 * calls a buffer's completion once the buffer counts as played. schedule() appends the samples and
 * notes the frame at which they end; check(), on a 20 ms timer, compares those ends with the
 * sink's progress. start() has to come first, since schedule() does nothing without a sink. stop()
 * drops the pending completions without calling them.
 */
#include "QtSpeechPlayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <cstring>

// The queue the output reads from; silence is never made up, so an empty queue lets the output
// fall idle.
class SpeechQueueDevice : public QIODevice
{
public:
    using QIODevice::QIODevice;

    void append(const SpeechAudio &audio)
    {
        m_bytes.append(reinterpret_cast<const char *>(audio.constData()), audio.size() * qsizetype(sizeof(float)));
        emit readyRead();
    }
    void clear() { m_bytes.clear(); }
    bool isSequential() const override { return true; }
    // The base class may have buffered bytes that have left m_bytes but have not reached the
    // reader, so both are counted.
    qint64 bytesAvailable() const override { return m_bytes.size() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, m_bytes.size());
        std::memcpy(data, m_bytes.constData(), size_t(n));
        m_bytes.remove(0, n);
        // An empty queue gives 0 and not -1, which would mean that no more data will ever come.
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
};

QtSpeechPlayer::QtSpeechPlayer(QObject *parent) : QObject(parent)
{
    m_check.setInterval(20);
    connect(&m_check, &QTimer::timeout, this, &QtSpeechPlayer::check);
}

QtSpeechPlayer::~QtSpeechPlayer()
{
    stop();
}

bool QtSpeechPlayer::start()
{
    if (m_sink)
        return true;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    m_sink = new QAudioSink(device, format, this);
    m_device = new SpeechQueueDevice(this);
    m_device->open(QIODevice::ReadOnly);
    m_scheduledFrames = 0;
    m_sink->start(m_device);
    // An underrun is no failure here: the queue is still empty when the sink starts.
    if (m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError) {
        stop();
        return false;
    }
    return true;
}

void QtSpeechPlayer::schedule(const SpeechAudio &audio, std::function<void()> onPlayed)
{
    if (!m_sink)
        return;
    // A running total since start(), so ends are absolute: buffers of 2400 and 1200 frames end at
    // 2400 and 3600.
    m_scheduledFrames += audio.size();
    m_device->append(audio);
    if (onPlayed)
        m_pending.push_back({m_scheduledFrames, std::move(onPlayed)});
    if (!m_pending.empty() && !m_check.isActive())
        m_check.start();
}

void QtSpeechPlayer::stop()
{
    m_check.stop();
    m_pending.clear();
    if (m_sink) {
        m_sink->stop();
        delete m_sink;
        m_sink = nullptr;
    }
    // The queue goes after the sink that reads from it.
    delete m_device;
    m_device = nullptr;
    m_scheduledFrames = 0;
}

void QtSpeechPlayer::check()
{
    if (!m_sink) {
        m_check.stop();
        return;
    }
    // Microseconds to frames: at 24 kHz, 500000 processed microseconds are frame 12000.
    const qint64 played = m_sink->processedUSecs() * kSampleRate / 1000000;
    // Fall idle with the queue read out: everything handed over has been played.
    const bool drained = m_device->bytesAvailable() == 0 && m_sink->state() == QAudio::IdleState;
    while (!m_pending.empty() && (drained || m_pending.front().endFrame <= played)) {
        // Taken off the deque before the call, because the callback may schedule or stop, and both
        // change m_pending.
        auto onPlayed = std::move(m_pending.front().onPlayed);
        m_pending.pop_front();
        // A completion may stop the player; then nothing more is said.
        onPlayed();
        if (!m_sink)
            return;
    }
    if (m_pending.empty())
        m_check.stop();
}
