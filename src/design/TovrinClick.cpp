#include "design/TovrinClick.h"

#include "platform/ProgramModule.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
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

// The sound output lives in a module of its own (Qt Multimedia and the sound libraries are not
// loaded before the first click), and plays on a thread of its own: loading the module and
// opening the sound server's stream take some milliseconds, which the window's next frame does
// not wait for.
using PlaySound = void (*)(const char *samples, qsizetype size, int sampleRate, double volume);
using ReleaseSound = void (*)();

struct SoundThread
{
    QThread thread;
    // Lives on the thread: the calls are queued to it.
    QObject *context = nullptr;
    bool loaded = false;
    PlaySound play = nullptr;
    ReleaseSound release = nullptr;
};
SoundThread *soundThread = nullptr;
constexpr int releaseWaitMs = 2000;

// With the application object, before Qt Multimedia's sound engine goes at exit: the sink is
// released on its own thread, then the thread ends. A sound server that stopped answering keeps
// the thread waiting on it: the exit waits for it two seconds at most, and leaves it then.
void endSoundThread()
{
    if (!soundThread)
        return;
    const auto released = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        soundThread->context, [released] {
            if (soundThread->release)
                soundThread->release();
            released->release();
        },
        Qt::QueuedConnection);
    if (!released->tryAcquire(1, releaseWaitMs))
        return;
    soundThread->thread.quit();
    soundThread->thread.wait();
    delete soundThread->context;
    delete soundThread;
    soundThread = nullptr;
}

// On the sound thread.
void playOnSoundThread()
{
    if (!soundThread->loaded) {
        soundThread->loaded = true;
        // Null without the module: silent, as without a sound device.
        const QString module = QStringLiteral("tovrin_clicksound");
        soundThread->play = reinterpret_cast<PlaySound>(ProgramModule::resolve(module, "tovrin_click_sound_play"));
        soundThread->release = reinterpret_cast<ReleaseSound>(ProgramModule::resolve(module, "tovrin_click_sound_release"));
    }
    static const QByteArray samples = TovrinClick::waveData().mid(44);
    if (soundThread->play)
        soundThread->play(samples.constData(), samples.size(), TovrinClick::sampleRate, TovrinClick::volume);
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
    // Made at the first click and kept for the life of the process.
    if (!soundThread) {
        soundThread = new SoundThread;
        soundThread->thread.setObjectName(QStringLiteral("click sound"));
        soundThread->context = new QObject;
        soundThread->context->moveToThread(&soundThread->thread);
        soundThread->thread.start();
        qAddPostRoutine(endSoundThread);
    }
    QMetaObject::invokeMethod(soundThread->context, playOnSoundThread, Qt::QueuedConnection);
}

void TovrinClick::setPlayer(std::function<void()> player)
{
    replacedPlayer() = std::move(player);
}
