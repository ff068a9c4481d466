#include "session/FocusSound.h"

#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

TEST(Chime, SamplesHaveTheirLengthPeakAndFade)
{
    const QVector<float> s = FocusSound::samples();
    ASSERT_EQ(s.size(), 61739);
    float peak = 0;
    for (float v : s)
        peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.5f, 1e-6);
    EXPECT_LT(std::fabs(s.last()), 0.5f / 2646 + 1e-6);
}

TEST(Chime, NoiseEndsAtSample39690)
{
    // Past the noise and the echoes of it, two chimes differ only by their normalisation.
    const QVector<float> a = FocusSound::samples();
    const QVector<float> b = FocusSound::samples();
    const int from = 39690 + 12789;
    double ratio = 0;
    for (int i = from; i < 61739 - 2646; ++i) {
        if (std::fabs(a[i]) < 1e-3)
            continue;
        const double r = double(b[i]) / double(a[i]);
        if (ratio == 0)
            ratio = r;
        EXPECT_NEAR(r, ratio, 1e-3) << i;
        if (std::fabs(r - ratio) > 1e-3)
            break;
    }
    EXPECT_NE(ratio, 0.0);
    // And before it, the noise makes them differ.
    bool differs = false;
    for (int i = 100; i < 7000 && !differs; ++i)
        differs = std::fabs(double(b[i]) - ratio * double(a[i])) > 1e-4;
    EXPECT_TRUE(differs);
}

TEST(Chime, WavHeaderAndSamples)
{
    const auto bytes = FocusSound::wav(FocusSound::samples());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 123522);
    const char *d = bytes->constData();
    EXPECT_EQ(QByteArray(d, 4), "RIFF");
    EXPECT_EQ(qFromLittleEndian<quint32>(d + 4), 123514u);
    EXPECT_EQ(QByteArray(d + 8, 8), "WAVEfmt ");
    EXPECT_EQ(qFromLittleEndian<quint32>(d + 16), 16u);
    EXPECT_EQ(qFromLittleEndian<quint16>(d + 20), 1);
    EXPECT_EQ(qFromLittleEndian<quint16>(d + 22), 1);
    EXPECT_EQ(qFromLittleEndian<quint32>(d + 24), 44100u);
    EXPECT_EQ(qFromLittleEndian<quint32>(d + 28), 88200u);
    EXPECT_EQ(qFromLittleEndian<quint16>(d + 32), 2);
    EXPECT_EQ(qFromLittleEndian<quint16>(d + 34), 16);
    EXPECT_EQ(QByteArray(d + 36, 4), "data");
    EXPECT_EQ(qFromLittleEndian<quint32>(d + 40), 123478u);

    EXPECT_FALSE(FocusSound::wav({}));
    struct Case
    {
        float sample;
        qint16 value;
    };
    for (const Case &c : {Case{1.5f, 32767}, Case{1.0f, 32767}, Case{-1.5f, -32767}, Case{0.5f, 16383}, Case{-0.5f, -16383}}) {
        const auto one = FocusSound::wav({c.sample});
        ASSERT_EQ(one->size(), 46);
        EXPECT_EQ(qFromLittleEndian<qint16>(one->constData() + 44), c.value) << c.sample;
    }
}

namespace {
class CountingPlayer : public ChimePlayer
{
public:
    void play(const QByteArray &wav, double volume) override
    {
        last = wav;
        lastVolume = volume;
        ++count;
    }
    QByteArray last;
    double lastVolume = 0;
    int count = 0;
};
} // namespace

TEST(Chime, PlaysThroughTheInstalledOutputAndIsSilentWithout)
{
    FocusSound::playOn(nullptr); // nothing to play on: nothing happens
    CountingPlayer player;
    FocusSound::playOn(&player);
    EXPECT_EQ(player.count, 1);
    EXPECT_EQ(player.last.size(), 123522);
    EXPECT_DOUBLE_EQ(player.lastVolume, 0.6);
}
