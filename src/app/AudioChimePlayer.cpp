#include "AudioChimePlayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QtEndian>

AudioChimePlayer::AudioChimePlayer(QObject *parent) : QObject(parent)
{}

AudioChimePlayer::~AudioChimePlayer()
{
    if (m_sink)
        m_sink->stop();
}

void AudioChimePlayer::play(const QByteArray &wav, double volume)
{
    // Only the 16-bit mono PCM form the chime is written in.
    if (wav.size() < 44 || !wav.startsWith("RIFF") || wav.mid(36, 4) != "data")
        return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;
    QAudioFormat format;
    format.setSampleRate(int(qFromLittleEndian<quint32>(wav.constData() + 24)));
    format.setChannelCount(qFromLittleEndian<quint16>(wav.constData() + 22));
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return;

    if (m_sink)
        m_sink->stop();
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(wav.mid(44));
    buffer->open(QIODevice::ReadOnly);
    auto sink = std::make_unique<QAudioSink>(device, format);
    sink->setVolume(volume);
    sink->start(buffer.get());
    m_sink = std::move(sink);
    m_buffer = std::move(buffer);
}
