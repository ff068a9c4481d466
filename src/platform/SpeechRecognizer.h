#pragma once

#include <QList>
#include <QString>
#include <functional>

// On-device speech recognition of 16 kHz mono audio with partial results. Used from the main
// thread only; the implementation does its decoding on a worker of its own and hands every
// result back on the main thread.
class SpeechRecognizer
{
public:
    // One result of the current utterance: the best transcription so far, as the recogniser
    // formats it. `isFinal` ends the utterance; `isError` ends it too, with whatever text is there.
    struct Result
    {
        QString text;
        bool isFinal = false;
        bool isError = false;
    };
    using ResultHandler = std::function<void(const Result &)>;

    virtual ~SpeechRecognizer() = default;

    // False where no on-device recogniser (or no model for it) is installed: nothing is recognised.
    // A quick check that loads nothing.
    virtual bool isAvailable() const { return false; }

    // Starts recognising one utterance. Loads the model first when it is not loaded (off the main
    // thread; audio fed meanwhile is kept). `onResult` is called on the main thread for every
    // partial result that differs from the one before, then once with `isFinal` or `isError`,
    // and never after `cancel()`. Replaces an utterance still running (which is cancelled).
    // False when nothing can be recognised; `onResult` is then never called.
    virtual bool start(ResultHandler /*onResult*/) { return false; }

    // Audio of the current utterance: mono samples at 16,000 per second, -1.0 to 1.0.
    // Ignored when no utterance runs.
    virtual void feed(const QList<float> & /*samples*/) {}

    // No more audio comes: the recogniser finishes and delivers the final result.
    virtual void endAudio() {}

    // Drops the current utterance; no result of it is delivered any more.
    virtual void cancel() {}

    // Frees the loaded model (at the end of a conversation); the next `start()` loads it again.
    // Cancels an utterance still running.
    virtual void unload() {}
};
