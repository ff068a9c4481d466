#pragma once

#include <QList>
#include <functional>

// The microphone, read as 16 kHz mono samples. Main thread only.
class AudioCapture
{
public:
    static constexpr int kSampleRate = 16000;
    using SampleHandler = std::function<void(const QList<float> &samples)>;

    virtual ~AudioCapture() = default;

    // Whether the student allowed the microphone and speech recognition. This desktop asks no
    // permission for either, so both say yes; kept so the listening rules read as one.
    virtual bool microphoneAllowed() { return true; }
    virtual bool speechRecognitionAllowed() { return true; }

    // False when the system has no audio input device (the "no microphone" case).
    virtual bool hasInput() const { return false; }

    // Starts capturing; `onSamples` is called on the main thread with each block of mono samples
    // at 16,000 per second, -1.0 to 1.0, in the order captured. False when the input could not
    // start; then nothing runs and `onSamples` is never called. Replaces a capture that runs.
    virtual bool start(SampleHandler /*onSamples*/) { return false; }

    // Stops capturing; no samples are delivered after it returns. Harmless when stopped.
    virtual void stop() {}

    virtual bool isRunning() const { return false; }
};
