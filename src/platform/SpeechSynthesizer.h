#pragma once

#include <QList>
#include <QString>
#include <functional>

// The system voice.
class SpeechSynthesizer
{
public:
    // One installed voice. `quality`: 0 default, 1 enhanced, 2 premium (higher is better).
    struct Voice
    {
        QString id;
        QString language; // as the system names it, e.g. "en-US"
        int quality = 0;
        bool operator==(const Voice &) const = default;
    };

    virtual ~SpeechSynthesizer() = default;

    // False where no system voice is installed: nothing is spoken.
    virtual bool isAvailable() const { return false; }

    // The installed voices, in the system's order.
    virtual QList<Voice> voices() const { return {}; }

    // Brings the voice up ahead of the first utterance, so that it speaks at once. Harmless when up.
    virtual void prepare() {}

    // Speaks `text` with the voice of that id (the system's default voice when empty or unknown),
    // at the default rate, pitch and volume. `onStarted` (may be empty) is called on the main
    // thread when sound begins; `onFinished` once when the text has been spoken or was stopped.
    // False when nothing will be spoken; neither is then called. Replaces an utterance still
    // speaking (its `onFinished` still comes).
    virtual bool speak(const QString & /*text*/, const QString & /*voiceId*/, std::function<void()> /*onFinished*/,
                       std::function<void()> /*onStarted*/ = {})
    {
        return false;
    }

    // Stops at once (not at a word boundary).
    virtual void stop() {}
};
