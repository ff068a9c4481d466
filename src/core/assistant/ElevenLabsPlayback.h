#pragma once

#include "platform/SpeechPlayer.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ElevenLabsVoice;

// One reply spoken in an ElevenLabs voice: every sentence group is asked for at once, and the
// answers are played in order with a short silence between groups. A group that fails before
// anything was played hands the whole reply to the assistant's own voice; one that fails later
// ends the reply where it is. Main thread.
class ElevenLabsPlayback : public QObject
{
    Q_OBJECT
public:
    // 0.22 s between groups.
    static constexpr int kGapFrames = SpeechPlayer::kSampleRate * 22 / 100;

    struct Hooks
    {
        std::function<bool()> isSpeaking;  // the assistant still speaks this reply
        std::function<void()> speakLocally; // the whole reply through the assistant's own voice
        std::function<void()> finished;     // the reply is over: the assistant goes idle
    };

    // None of the pointers may be null; `groups` is the reply split into sentence groups.
    ElevenLabsPlayback(ElevenLabsVoice *voice, SpeechPlayer *player, const QStringList &groups, const QString &voiceID,
                       Hooks hooks, QObject *parent = nullptr);
    ~ElevenLabsPlayback() override;

    void start();
    // The speech was interrupted: no answer is played any more and nothing else is said.
    void cancel();
    bool isCancelled() const { return m_cancelled; }

private:
    struct Shared;
    void next();
    void end();

    ElevenLabsVoice *m_voice;
    SpeechPlayer *m_player;
    QStringList m_groups;
    QString m_voiceID;
    std::shared_ptr<Shared> m_shared;
    // Each group's answer once it came: audio, or none for a failure.
    std::vector<std::optional<std::optional<SpeechAudio>>> m_answers;
    std::function<void()> m_speakLocally;
    // One context per request, a child of this object: deleting it ends the request.
    std::vector<QPointer<QObject>> m_requests;
    qsizetype m_next = 0;
    bool m_cancelled = false;
    bool m_over = false;
};
