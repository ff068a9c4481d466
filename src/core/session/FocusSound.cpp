#include "FocusSound.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
void appendU32(QByteArray &b, quint32 v)
{
    char d[4];
    qToLittleEndian(v, d);
    b.append(d, 4);
}

void appendU16(QByteArray &b, quint16 v)
{
    char d[2];
    qToLittleEndian(v, d);
    b.append(d, 2);
}
} // namespace

namespace FocusSound {

QVector<float> samples()
{
    constexpr double rate = sampleRate;
    const int n = int(1.4 * rate); // 61,739: the product falls just below 61,740
    QVector<float> out(n, 0.0f);

    // Noise swept through a band-pass filter.
    double low = 0.0;
    double band = 0.0;
    QRandomGenerator *random = QRandomGenerator::system();
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        if (!(t < 0.9))
            break;
        const double p = std::min(1.0, t / 0.6);
        const double fc = 350.0 + 3150.0 * std::pow(p, 1.6);
        const double f = 2.0 * std::sin(std::numbers::pi * fc / rate);
        const double white = random->bounded(2.0) - 1.0;
        const double high = white - low - 0.35 * band;
        band = band + f * high;
        low = low + f * band;
        double a = std::min(1.0, t / 0.45);
        a = a * a * (3.0 - 2.0 * a);
        const double fadeOut = t < 0.55 ? 1.0 : std::max(0.0, 1.0 - (t - 0.55) / 0.35);
        out[i] = float(double(out[i]) + band * a * fadeOut * 0.55);
    }

    struct Note
    {
        double frequency;
        int start;
        double gain;
    };
    for (const Note &note : {Note{659.26, 7938, 0.34}, Note{880.0, 14994, 0.3}}) {
        const double w = 2.0 * std::numbers::pi * note.frequency;
        for (int i = note.start; i < n; ++i) {
            const double tau = (i - note.start) / rate;
            const double envelope = std::min(1.0, tau / 0.008) * std::exp(-tau / 0.3);
            const double tone = std::sin(w * tau) + 0.22 * std::sin(2 * w * tau) + 0.07 * std::sin(3 * w * tau);
            out[i] = float(double(out[i]) + note.gain * envelope * tone);
        }
    }

    // Each echo tap reads the dry signal, never another tap's output.
    const QVector<float> dry = out;
    struct Tap
    {
        double delay;
        double level;
    };
    for (const Tap &tap : {Tap{0.11, 0.3}, Tap{0.19, 0.18}, Tap{0.29, 0.1}}) {
        const int d = int(tap.delay * rate);
        for (int i = d; i < n; ++i)
            out[i] = float(double(out[i]) + tap.level * double(dry[i - d]));
    }

    float peak = 0.0f;
    for (float s : out)
        peak = std::max(peak, std::fabs(s));
    const double scale = 0.5 / std::max(double(peak), 0.0001);
    constexpr int fade = 2646;
    for (int i = 0; i < n; ++i) {
        double v = double(out[i]) * scale;
        if (i > n - fade)
            v *= double(n - i) / fade;
        out[i] = float(v);
    }
    return out;
}

std::optional<QByteArray> wav(const QVector<float> &samples)
{
    if (samples.isEmpty())
        return std::nullopt;
    const quint32 k = quint32(samples.size());
    QByteArray b;
    b.reserve(int(44 + 2 * k));
    b.append("RIFF", 4);
    appendU32(b, 36 + 2 * k);
    b.append("WAVE", 4);
    b.append("fmt ", 4);
    appendU32(b, 16);
    appendU16(b, 1);
    appendU16(b, 1);
    appendU32(b, sampleRate);
    appendU32(b, sampleRate * 2);
    appendU16(b, 2);
    appendU16(b, 16);
    b.append("data", 4);
    appendU32(b, 2 * k);
    for (float x : samples) {
        qint16 v;
        if (x >= 1.0f)
            v = 32767;
        else
            v = qint16(std::trunc(double(std::max(x, -1.0f)) * 32767.0));
        appendU16(b, quint16(v));
    }
    return b;
}

void playOn(ChimePlayer *player)
{
    if (!player)
        return;
    const auto bytes = wav(samples());
    if (!bytes)
        return;
    player->play(*bytes, 0.6);
}

} // namespace FocusSound
