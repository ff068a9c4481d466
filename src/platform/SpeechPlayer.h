#pragma once

#include <QList>
#include <functional>

// Audio of speech: 24,000 frames per second, one channel, 32-bit float.
using SpeechAudio = QList<float>;

// Plays speech audio buffers one after the other (the on-device voice and the ElevenLabs voice
// share it). Main thread only.
class SpeechPlayer
{
public:
    static constexpr int kSampleRate = 24000;

    virtual ~SpeechPlayer() = default;

    // Starts the output; false when no output device could be opened. Harmless when running.
    virtual bool start() { return false; }
    virtual bool isRunning() const { return false; }

    // Adds a buffer at the end of the queue. `onPlayed` (may be empty) is called on the main
    // thread once the buffer has been played out. Ignored when not running.
    virtual void schedule(const SpeechAudio & /*audio*/, std::function<void()> /*onPlayed*/) {}

    // Stops at once: drops the queue and closes the output. Completions of buffers dropped
    // this way are never called.
    virtual void stop() {}
};
