/*
 * Pulls microphone audio from Qt Multimedia as it arrives and hands it on as mono float blocks at
 * kSampleRate. start() settles the format and opens the source, read() drains the device and
 * passes the bytes through convert(), and stop() takes it all down again. The resampler state
 * carries over from block to block, so start() resets it and blocks have to be converted in the
 * order they arrive.
 */
#include "QtAudioCapture.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>

QtAudioCapture::QtAudioCapture(QObject *parent) : QObject(parent)
{}

QtAudioCapture::~QtAudioCapture()
{
    stop();
}

bool QtAudioCapture::hasInput() const
{
    return !QMediaDevices::defaultAudioInput().isNull();
}

bool QtAudioCapture::start(SampleHandler onSamples)
{
    // A second start() replaces the running capture and its handler.
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return false;
    QAudioFormat wanted;
    wanted.setSampleRate(kSampleRate);
    wanted.setChannelCount(1);
    wanted.setSampleFormat(QAudioFormat::Float);
    // The preferred format may have another rate or more channels; convert() evens that out.
    m_format = device.isFormatSupported(wanted) ? wanted : device.preferredFormat();
    if (!m_format.isValid())
        return false;
    m_source = new QAudioSource(device, m_format, this);
    m_resampler = {};
    m_onSamples = std::move(onSamples);
    m_device = m_source->start();
    if (!m_device || m_source->error() != QAudio::NoError) {
        stop();
        return false;
    }
    connect(m_device, &QIODevice::readyRead, this, &QtAudioCapture::read);
    return true;
}

void QtAudioCapture::stop()
{
    m_onSamples = nullptr;
    if (m_device)
        m_device->disconnect(this);
    // The device belongs to the source, so it is let go before the source is deleted.
    m_device = nullptr;
    if (m_source) {
        m_source->stop();
        delete m_source;
        m_source = nullptr;
    }
}

void QtAudioCapture::read()
{
    if (!m_device || !m_onSamples)
        return;
    const QByteArray bytes = m_device->readAll();
    const QList<float> samples = convert(bytes, m_format, m_resampler);
    if (!samples.isEmpty() && m_onSamples)
        m_onSamples(samples);
}

QList<float> QtAudioCapture::convert(const QByteArray &bytes, const QAudioFormat &format, Resampler &state)
{
    const int frameBytes = format.bytesPerFrame();
    if (frameBytes <= 0 || format.sampleRate() <= 0)
        return {};
    const qsizetype frames = bytes.size() / frameBytes;
    // The first channel only, as the level meter reads it.
    QList<float> input(frames);
    for (qsizetype i = 0; i < frames; ++i)
        input[i] = format.normalizedSampleValue(bytes.constData() + i * frameBytes);
    if (format.sampleRate() == kSampleRate)
        return input;
    // Linear interpolation between neighbouring frames; the block before lends its last one.
    const double step = double(format.sampleRate()) / kSampleRate;
    QList<float> out;
    out.reserve(qsizetype(frames / step) + 1);
    // The position can be negative, down to just above -1. At 24 kHz the step is 1.5: a block of 2
    // frames gives a sample at 0, stops at 1.5 and leaves -0.5, so the next block starts halfway
    // between `last` and its own first frame.
    double pos = state.position;
    // The tolerance keeps a position on the last frame, or a rounding error past it, in this
    // block; std::min then holds i + 1 inside the input.
    while (pos < frames - 1 + 1e-9 && frames > 0) {
        const qsizetype i = qsizetype(std::floor(pos));
        const float frac = float(pos - double(i));
        const float a = i < 0 ? state.last : input.at(i);
        const float b = input.at(std::min<qsizetype>(i + 1, frames - 1));
        out.append(a + (b - a) * frac);
        pos += step;
    }
    if (frames > 0) {
        state.last = input.last();
        state.position = pos - double(frames);
    }
    return out;
}
