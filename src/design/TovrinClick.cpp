#include "design/TovrinClick.h"

#include "platform/ProgramModule.h"

#include <QtEndian>
#include <cmath>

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

// The sound output lives in a module of its own (Qt Multimedia and the sound libraries are not
// loaded before the first click).
using PlaySound = void (*)(const char *samples, qsizetype size, int sampleRate, double volume);

PlaySound loadSoundOutput()
{
    // Null without the module: silent, as without a sound device.
    return reinterpret_cast<PlaySound>(ProgramModule::resolve(QStringLiteral("tovrin_clicksound"), "tovrin_click_sound_play"));
}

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
    // Loaded at the first click and kept for the life of the process.
    static const PlaySound playSound = loadSoundOutput();
    static const QByteArray samples = waveData().mid(44);
    if (playSound)
        playSound(samples.constData(), samples.size(), sampleRate, volume);
}

void TovrinClick::setPlayer(std::function<void()> player)
{
    replacedPlayer() = std::move(player);
}
