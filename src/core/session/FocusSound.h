#pragma once

#include <QByteArray>
#include <QVector>
#include <optional>

// Plays WAV bytes from memory. The process hands in a real audio output; without one (and
// without an audio device) chimes are silent.
class ChimePlayer
{
public:
    virtual ~ChimePlayer() = default;
    // Plays the bytes once at the volume (0 to 1), replacing any chime still playing.
    virtual void play(const QByteArray &wav, double volume) = 0;
};

// The start chime, synthesised each time: a rising filtered rush of noise, then two bell-like
// notes a fourth apart, with a light echo.
namespace FocusSound {

constexpr int sampleRate = 44100;

QVector<float> samples();
// A 16-bit mono PCM WAV file of the samples; none for an empty list.
std::optional<QByteArray> wav(const QVector<float> &samples);
// Plays the chime on `player`; none plays nothing.
void playOn(ChimePlayer *player);

} // namespace FocusSound
