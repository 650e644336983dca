#include "design/TovrinClick.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QtEndian>
#include <cmath>
#include <memory>

namespace {

void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// The platform sound: one sink over the samples, restarted on every play.
class ClickSound
{
public:
    ClickSound()
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return;
        QAudioFormat format;
        format.setSampleRate(TovrinClick::sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return;
        m_samples.setData(TovrinClick::waveData().mid(44));
        m_samples.open(QIODevice::ReadOnly);
        m_sink = std::make_unique<QAudioSink>(device, format);
        m_sink->setVolume(TovrinClick::volume);
    }

    void play()
    {
        if (!m_sink)
            return;
        m_sink->stop();
        m_samples.seek(0);
        m_sink->start(&m_samples);
    }

private:
    QBuffer m_samples;
    std::unique_ptr<QAudioSink> m_sink;
};

std::function<void()> &replacedPlayer()
{
    static std::function<void()> player;
    return player;
}

} // namespace

QByteArray TovrinClick::waveData()
{
    const quint32 sampleBytes = sampleCount * 2;
    QByteArray out;
    out.reserve(44 + int(sampleBytes));
    out.append("RIFF", 4);
    put32(out, 36 + sampleBytes);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    put32(out, 16);
    put16(out, 1); // linear PCM
    put16(out, 1); // one channel
    put32(out, sampleRate);
    put32(out, sampleRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.append("data", 4);
    put32(out, sampleBytes);
    for (int i = 0; i < sampleCount; ++i) {
        const double t = double(i) / sampleRate;
        const double envelope = std::exp(-150.0 * t) * 0.2;
        const double value = std::sin(t * 9424.77796076938) * envelope * 32767;
        put16(out, quint16(qint16(std::trunc(value))));
    }
    return out;
}

void TovrinClick::play()
{
    if (const auto &player = replacedPlayer()) {
        player();
        return;
    }
    // Made at the first click and kept for the life of the process.
    static ClickSound *const sound = new ClickSound;
    sound->play();
}

void TovrinClick::setPlayer(std::function<void()> player)
{
    replacedPlayer() = std::move(player);
}
