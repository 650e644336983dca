/*
 * Asks the sound server for its default input over a connection made for this one question, and
 * returns plain values that outlive it.
 */
#include "FreshDefault.h"

#include "AudioCapture.h"
#include "PulseConnection.h"

FreshDefault FreshDefault::ask()
{
    FreshDefault answer;
    try {
        PulseConnection conn;
        conn.open(QStringLiteral("Tovrin"));
        // Declared after conn, so the loop is unlocked before the connection is destroyed.
        PulseConnection::Locker lock(conn.loop);
        const auto names = conn.serverNames();
        if (!names.ok)
            return answer;
        answer.ok = true;
        answer.name = names.defaultSource;
        for (const auto &s : conn.sources()) {
            if (s.name == answer.name) {
                answer.exists = true;
                answer.isMonitor = s.isMonitor;
            }
        }
    } catch (const AudioError &) {
    }
    return answer;
}
