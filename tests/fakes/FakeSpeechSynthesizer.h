#pragma once

#include "platform/SpeechSynthesizer.h"

#include <utility>

// Test stand-in: records what is spoken; the test ends the utterance with `finish()`.
class FakeSpeechSynthesizer : public SpeechSynthesizer
{
public:
    bool isAvailable() const override { return available; }
    QList<Voice> voices() const override { return voiceList; }
    bool speak(const QString &text, const QString &voiceId, std::function<void()> onFinished) override
    {
        if (!available)
            return false;
        spoken.append(text);
        lastVoice = voiceId;
        finished = std::move(onFinished);
        return true;
    }
    void stop() override
    {
        ++stops;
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
    QList<Voice> voiceList;
    QStringList spoken;
    QString lastVoice;
    int stops = 0;
    std::function<void()> finished;
};
