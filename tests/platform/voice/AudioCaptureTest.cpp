#include "QtAudioCapture.h"
#include "QtSpeechPlayer.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <cmath>
#include <gtest/gtest.h>

namespace {

QByteArray int16Stereo(const QList<float> &left)
{
    QByteArray out;
    for (const float v : left) {
        const auto s = qint16(std::lround(v * 32767.0f));
        out.append(reinterpret_cast<const char *>(&s), 2);
        const qint16 right = -32768; // must be ignored
        out.append(reinterpret_cast<const char *>(&right), 2);
    }
    return out;
}

} // namespace

TEST(QtAudioCapture, FortyEightKilohertzStereoBecomesSixteenKilohertzMonoAcrossBlocks)
{
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    // A slow ramp: resampling it keeps every third sample.
    QList<float> ramp;
    for (int i = 0; i < 4800; ++i)
        ramp.append(float(i) / 4800.0f * 0.5f);
    const QByteArray bytes = int16Stereo(ramp);

    QtAudioCapture::Resampler whole;
    const QList<float> once = QtAudioCapture::convert(bytes, format, whole);
    ASSERT_EQ(once.size(), 1600);
    for (int i = 0; i < once.size(); i += 97)
        EXPECT_NEAR(once.at(i), ramp.at(i * 3), 1e-4) << i;

    // Blocks of odd sizes give the same samples as one block: no seam at the block edges.
    QtAudioCapture::Resampler state;
    QList<float> pieces;
    for (qsizetype at = 0; at < bytes.size(); at += 4 * 1021)
        pieces += QtAudioCapture::convert(bytes.mid(at, 4 * 1021), format, state);
    ASSERT_EQ(pieces.size(), once.size());
    for (qsizetype i = 0; i < once.size(); ++i)
        ASSERT_NEAR(pieces.at(i), once.at(i), 1e-6) << i;
}

TEST(QtAudioCapture, SixteenKilohertzMonoFloatPassesUnchanged)
{
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    const QList<float> samples{0.0f, 0.25f, -1.0f, 1.0f};
    const QByteArray bytes(reinterpret_cast<const char *>(samples.constData()), samples.size() * 4);
    QtAudioCapture::Resampler state;
    EXPECT_EQ(QtAudioCapture::convert(bytes, format, state), samples);
}

// This machine has no sound server: no microphone and no speakers, and neither pretends.
TEST(QtAudioDevices, WithoutADeviceNothingStarts)
{
    if (!QMediaDevices::defaultAudioInput().isNull() || !QMediaDevices::defaultAudioOutput().isNull())
        GTEST_SKIP() << "this machine has audio devices";
    QtAudioCapture capture;
    EXPECT_FALSE(capture.hasInput());
    EXPECT_FALSE(capture.start([](const QList<float> &) { ADD_FAILURE() << "no samples without a microphone"; }));
    EXPECT_FALSE(capture.isRunning());
    QtSpeechPlayer player;
    EXPECT_FALSE(player.start());
    EXPECT_FALSE(player.isRunning());
    player.schedule(SpeechAudio(10, 0.0f), [] { ADD_FAILURE() << "nothing plays on a player that did not start"; });
    player.stop();
}
