#pragma once

#include "SpeechPlayer.h"

#include <QString>
#include <functional>
#include <memory>

// One loaded on-device neural voice, made by `VoiceEngine::create`. Main thread only.
class VoiceModel
{
public:
    virtual ~VoiceModel() = default;

    // Speaks one text with a voice name, a speed factor and real-time pacing. Events come on the
    // main thread: `onAudio` with each buffer (24 kHz mono float), `onChunkFailed` for a piece
    // that could not be made (the rest goes on), then `onDone` once at the end of the text.
    // False when the text is refused at once (nothing is called then). `cancel()` stops the
    // stream: no event of it comes afterwards.
    struct Events
    {
        std::function<void(const SpeechAudio &)> onAudio;
        std::function<void()> onChunkFailed;
        std::function<void()> onDone;
    };
    virtual bool speak(const QString & /*text*/, const QString & /*voice*/, double /*speed*/, bool /*realTime*/, Events /*events*/)
    {
        return false;
    }
    virtual void cancel() {}
};

// The on-device neural text-to-speech engine, through the four operations the assistant uses.
// The default accepts no folder: no engine can be made.
class VoiceEngine
{
public:
    virtual ~VoiceEngine() = default;

    // The audio format of every buffer: 24,000 frames per second, one channel, 32-bit float.
    static constexpr int kSampleRate = SpeechPlayer::kSampleRate;
    static constexpr int kChannels = 1;

    // Whether this engine can load models at all on this computer. Quick; any thread.
    virtual bool isAvailable() const { return false; }

    // True when `folder` holds a complete model this engine can load. Quick; any thread.
    virtual bool isModelFolder(const QString & /*folder*/) const { return false; }

    // Loads the model in `folder`. Slow: call it on a worker thread, never on the main thread.
    // Null when the model cannot be loaded. The model is then used on the main thread.
    virtual std::shared_ptr<VoiceModel> create(const QString & /*folder*/) const { return nullptr; }
};
