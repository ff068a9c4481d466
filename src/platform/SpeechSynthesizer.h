#pragma once

// The system voice.
class SpeechSynthesizer
{
public:
    virtual ~SpeechSynthesizer() = default;

    // False where the desktop offers nothing to stand in for this service; callers then take
    // their documented failure path.
    virtual bool isAvailable() const { return false; }

    // The instance the process uses; until one is installed, an unavailable one.
    static SpeechSynthesizer *shared();
    static void setShared(SpeechSynthesizer *instance);
};
