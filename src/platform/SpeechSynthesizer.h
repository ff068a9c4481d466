#pragma once

// The system voice.
class SpeechSynthesizer
{
public:
    virtual ~SpeechSynthesizer() = default;

    // False where no system voice is installed: nothing is spoken.
    virtual bool isAvailable() const { return false; }

    // The instance the process uses; until one is installed, an unavailable one.
    static SpeechSynthesizer *shared();
    static void setShared(SpeechSynthesizer *instance);
};
