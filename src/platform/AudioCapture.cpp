/*
 * Supplies what captures share whatever the backend: the monotonic time stamp, the process-wide
 * loss counters and the backend's default behaviour. The counters are atomics, so audio threads
 * add to them without a lock while another thread reads.
 */
#include "AudioCapture.h"

#include "PulseBackend.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <ctime>

double audioHostSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

namespace {
std::atomic<qint64> overflowCount{0};
std::atomic<qint64> shortfallCount{0};
std::atomic<qint64> shortfallMicroseconds{0};
} // namespace

AudioCaptureLosses audioCaptureLosses()
{
    // Three separate loads, so a loss counted meanwhile may show in one figure and not yet in
    // another.
    AudioCaptureLosses losses;
    losses.overflows = overflowCount.load();
    losses.shortfalls = shortfallCount.load();
    losses.shortfallSeconds = double(shortfallMicroseconds.load()) / 1e6;
    return losses;
}

void countAudioOverflow()
{
    ++overflowCount;
}

void countAudioShortfall(double seconds)
{
    ++shortfallCount;
    // Kept as whole microseconds: 0.25 s adds 250000, and any fraction of a microsecond is
    // dropped.
    shortfallMicroseconds += qint64(seconds * 1e6);
}

bool AudioBackend::openSoundSettings()
{
    // Fixed programs and arguments, started without a shell.
    const QList<QPair<QString, QStringList>> candidates = {
        {QStringLiteral("pavucontrol"), {}},
        {QStringLiteral("pwvucontrol"), {}},
        {QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_pulseaudio")}},
    };
    for (const auto &[program, args] : candidates) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty() && QProcess::startDetached(path, args))
            return true;
    }
    return false;
}

// The default ignores both arguments and reports readiness at once, without blocking.
bool AudioBackend::waitForServer(int, const std::atomic<bool> &)
{
    return true;
}

AudioBackend &AudioBackend::shared()
{
    static PulseBackend pulse;
    return pulse;
}
