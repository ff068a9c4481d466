#pragma once

// On-device speech recognition with partial results.
class SpeechRecognizer
{
public:
    virtual ~SpeechRecognizer() = default;

    // False where the desktop offers nothing to stand in for this service; callers then take
    // their documented failure path.
    virtual bool isAvailable() const { return false; }

    // The instance the process uses; until one is installed, an unavailable one.
    static SpeechRecognizer *shared();
    static void setShared(SpeechRecognizer *instance);
};
