#pragma once

#include "session/FocusSound.h"

#include <QBuffer>
#include <QObject>
#include <memory>

class QAudioSink;

// Plays the chime's WAV bytes from memory through the default audio output; silent when the
// machine has none.
class AudioChimePlayer : public QObject, public ChimePlayer
{
    Q_OBJECT
public:
    explicit AudioChimePlayer(QObject *parent = nullptr);
    ~AudioChimePlayer() override;

    void play(const QByteArray &wav, double volume) override;

private:
    // The newest chime; kept alive while it plays, replaced by the next one.
    std::unique_ptr<QAudioSink> m_sink;
    std::unique_ptr<QBuffer> m_buffer;
};
