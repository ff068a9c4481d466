/*
 * Keeps the handler given to start() and passes it the samples from play(), directly in the
 * caller's thread. Holding a handler is what counts as running, so samples played before start()
 * or after stop() are dropped.
 */
#pragma once

#include "platform/AudioCapture.h"

#include <utility>

// Test stand-in for the microphone: the test plays samples with `play()`.
class FakeAudioCapture : public AudioCapture
{
public:
    bool microphoneAllowed() override { return micAllowed; }
    bool speechRecognitionAllowed() override { return speechAllowed; }
    bool hasInput() const override { return input; }
    bool start(SampleHandler onSamples) override
    {
        // Counted before the check, so refused starts count too.
        ++starts;
        if (!startsOk)
            return false;
        handler = std::move(onSamples);
        return true;
    }
    void stop() override { handler = nullptr; }
    bool isRunning() const override { return bool(handler); }
    void play(const QList<float> &samples)
    {
        if (handler)
            handler(samples);
    }

    bool micAllowed = true;
    bool speechAllowed = true;
    bool input = true;
    bool startsOk = true;
    int starts = 0;
    SampleHandler handler;
};
