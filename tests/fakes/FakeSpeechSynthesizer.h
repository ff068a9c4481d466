#pragma once

#include "platform/SpeechSynthesizer.h"

#include <utility>

// Test stand-in: records what is spoken; the test ends the utterance with `finish()`.
class FakeSpeechSynthesizer : public SpeechSynthesizer
{
public:
    bool isAvailable() const override { return available; }
    QList<Voice> voices() const override { return voiceList; }
    void prepare() override { ++prepares; }
    bool speak(const QString &text, const QString &voiceId, std::function<void()> onFinished,
               std::function<void()> onStarted = {}) override
    {
        if (!available)
            return false;
        spoken.append(text);
        lastVoice = voiceId;
        finished = std::move(onFinished);
        started = std::move(onStarted);
        if (startsAtOnce)
            start();
        return true;
    }
    // Sound begins.
    void start()
    {
        if (auto s = std::exchange(started, nullptr))
            s();
    }
    void stop() override
    {
        ++stops;
        started = nullptr;
        // A cancelled utterance still reports its end, as the system's does.
        if (auto f = std::exchange(finished, nullptr))
            f();
    }
    void finish()
    {
        if (auto f = std::exchange(finished, nullptr))
            f();
    }
    bool isSpeaking() const { return bool(finished); }

    bool available = true;
    // Sound begins as soon as an utterance is given; else when the test calls start().
    bool startsAtOnce = true;
    int prepares = 0;
    QList<Voice> voiceList;
    QStringList spoken;
    QString lastVoice;
    int stops = 0;
    std::function<void()> finished;
    std::function<void()> started;
};
