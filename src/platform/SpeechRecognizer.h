#pragma once

// On-device speech recognition with partial results.
class SpeechRecognizer
{
public:
    virtual ~SpeechRecognizer() = default;

    // False where no on-device recogniser is installed: nothing is recognised.
    virtual bool isAvailable() const { return false; }

    // The instance the process uses; until one is installed, an unavailable one.
    static SpeechRecognizer *shared();
    static void setShared(SpeechRecognizer *instance);
};
