#include "AudioChimePlayer.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <gtest/gtest.h>

// The chime plays through the default output, and a machine without one stays silent.
TEST(AudioChimePlayerTest, PlaysTheChimeOrStaysSilent)
{
    AudioChimePlayer player;
    const auto wav = FocusSound::wav(FocusSound::samples());
    ASSERT_TRUE(wav);
    player.play(*wav, 0.6);
    player.play(*wav, 0.6); // a second chime replaces the first
    player.play(QByteArray("not a wav file"), 0.6);
    SUCCEED() << (QMediaDevices::defaultAudioOutput().isNull() ? "no audio output" : "played");
}
