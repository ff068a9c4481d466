#pragma once

#include "platform/VoiceEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

// Test stand-in for the neural voice: one buffer per text, delivered when the test says.
class FakeVoiceModel : public VoiceModel
{
public:
    bool speak(const QString &text, const QString &, double, bool, Events events) override
    {
        if (refuse.contains(text))
            return false;
        texts.append(text);
        pending = std::move(events);
        return true;
    }
    void cancel() override
    {
        pending = {};
        ++cancels;
    }
    // The engine's audio for the text in progress, then its end.
    void deliver(int samples = 240)
    {
        Events e = std::exchange(pending, {});
        if (e.onAudio)
            e.onAudio(SpeechAudio(samples, 0.5f));
        if (e.onDone)
            e.onDone();
    }
    bool isSpeaking() const { return bool(pending.onDone); }

    QStringList texts;
    QStringList refuse;
    int cancels = 0;
    Events pending;
};

// A folder is a model when it holds a file named "model.bin".
class FakeVoiceEngine : public VoiceEngine
{
public:
    bool isAvailable() const override { return available; }
    bool isModelFolder(const QString &folder) const override
    {
        return QFileInfo::exists(QDir(folder).filePath(QStringLiteral("model.bin")));
    }
    std::shared_ptr<VoiceModel> create(const QString &folder) const override
    {
        ++creations;
        if (failsToLoad || !isModelFolder(folder))
            return nullptr;
        return model;
    }

    bool available = true;
    bool failsToLoad = false;
    mutable int creations = 0;
    std::shared_ptr<FakeVoiceModel> model = std::make_shared<FakeVoiceModel>();
};
