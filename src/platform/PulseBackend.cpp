/*
 * Answers questions about the sound server by opening a short-lived connection for each try and
 * turning an AudioError into a plain no. A capture opens its own connection when it starts, so
 * these checks share no state with it.
 */
#include "PulseBackend.h"

#include "PulseCapture.h"
#include "PulseConnection.h"

#include <ctime>

std::unique_ptr<AudioCaptureStream> PulseBackend::createCapture(const AudioCaptureOptions &options)
{
    return std::make_unique<PulseCapture>(options);
}

bool PulseBackend::microphoneAvailable()
{
    try {
        PulseConnection conn;
        conn.open(QStringLiteral("Tovrin"));
        // Declared after conn, so the loop is unlocked before the connection is destroyed, also on
        // an early return or a throw.
        PulseConnection::Locker lock(conn.loop);
        const auto names = conn.serverNames();
        if (names.defaultSource.isEmpty())
            return false;
        // The default is only a name: it counts once a source of that name is listed.
        for (const auto &s : conn.sources()) {
            if (s.name == names.defaultSource)
                return true;
        }
        return false;
    } catch (const AudioError &) {
        return false;
    }
}

bool PulseBackend::waitForServer(int timeoutMs, const std::atomic<bool> &cancelled)
{
    // A restarting server refuses connections (or has no socket yet) until it is up: try again
    // every 100 ms. Each try fails at once, so this costs next to nothing.
    const double deadline = audioHostSeconds() + timeoutMs / 1000.0;
    for (;;) {
        try {
            PulseConnection conn;
            conn.open(QStringLiteral("Tovrin"));
            return true;
        } catch (const AudioError &) {
        }
        // Tested after the try, so a timeout of 0 still makes one attempt.
        if (cancelled || audioHostSeconds() >= deadline)
            return false;
        const timespec pause{0, 100'000'000};
        nanosleep(&pause, nullptr);
        if (cancelled)
            return false;
    }
}

bool PulseBackend::systemAudioAvailable()
{
    try {
        PulseConnection conn;
        conn.open(QStringLiteral("Tovrin"));
        PulseConnection::Locker lock(conn.loop);
        const auto names = conn.serverNames();
        return !conn.monitorOf(names.defaultSink).isEmpty();
    } catch (const AudioError &) {
        return false;
    }
}
