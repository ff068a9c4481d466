#pragma once

#include <QObject>

// The voice assistant. Only what the account teardown calls is here so far.
class VoiceAssistant : public QObject
{
    Q_OBJECT
public:
    explicit VoiceAssistant(QObject *parent = nullptr);
    ~VoiceAssistant() override;

    static VoiceAssistant *shared();
    static void setShared(VoiceAssistant *instance);

    // Ends listening, thinking and speaking and empties the running conversation.
    virtual void reset() {}
    // Stops the hold-to-talk key poller and returns it to its first state.
    virtual void stopHotkey() {}
};
