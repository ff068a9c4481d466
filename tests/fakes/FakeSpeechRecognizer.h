#pragma once

#include "platform/SpeechRecognizer.h"

#include <utility>

// Test stand-in: the test plays the recogniser's results with `partial`, `final` and `fail`.
class FakeSpeechRecognizer : public SpeechRecognizer
{
public:
    bool isAvailable() const override { return available; }
    bool start(ResultHandler onResult) override
    {
        ++starts;
        if (!startsOk)
            return false;
        handler = std::move(onResult);
        running = true;
        audioEnded = false;
        loaded = true;
        return true;
    }
    void feed(const QList<float> &samples) override
    {
        if (running)
            fed += samples.size();
    }
    void endAudio() override { audioEnded = true; }
    void cancel() override
    {
        running = false;
        handler = nullptr;
    }
    void unload() override
    {
        cancel();
        loaded = false;
        ++unloads;
    }

    void partial(const QString &text) { deliver({text, false, false}); }
    void final(const QString &text) { deliver({text, true, false}); }
    void fail(const QString &text = QString()) { deliver({text, false, true}); }
    // A result of an utterance that was cancelled: a real recogniser never sends it, a late one
    // from its worker may be in flight; kept here to check it changes nothing.
    ResultHandler keptHandler() const { return handler; }

    bool available = true;
    bool startsOk = true;
    bool running = false;
    bool audioEnded = false;
    bool loaded = false;
    int starts = 0;
    int unloads = 0;
    qsizetype fed = 0;
    ResultHandler handler;

private:
    void deliver(const Result &r)
    {
        if (auto h = handler) {
            if (r.isFinal || r.isError) {
                running = false;
                handler = nullptr;
            }
            h(r);
        }
    }
};
