#pragma once

#include "platform/AudioCapture.h"

#include <QAudioFormat>
#include <QObject>
#include <QPointer>

class QAudioSource;
class QIODevice;

// The default microphone through Qt Multimedia, read as 16 kHz mono float: asked of the device
// directly when it can give that, otherwise its own format is mixed down to the first channel
// and resampled here. Main thread only.
class QtAudioCapture : public QObject, public AudioCapture
{
    Q_OBJECT
public:
    explicit QtAudioCapture(QObject *parent = nullptr);
    ~QtAudioCapture() override;

    bool hasInput() const override;
    bool start(SampleHandler onSamples) override;
    void stop() override;
    bool isRunning() const override { return m_source != nullptr; }

    // Turns bytes of `format` into 16 kHz mono samples; `phase` carries the resampler's place
    // from one block to the next. Public for tests.
    struct Resampler
    {
        double position = 0.0; // in input frames, relative to the start of the next block
        float last = 0.0f; // the last input sample of the previous block
    };
    static QList<float> convert(const QByteArray &bytes, const QAudioFormat &format, Resampler &state);

private:
    void read();

    QAudioSource *m_source = nullptr;
    QPointer<QIODevice> m_device;
    QAudioFormat m_format;
    Resampler m_resampler;
    SampleHandler m_onSamples;
};
