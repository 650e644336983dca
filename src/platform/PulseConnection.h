#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <pulse/pulseaudio.h>

// Where the capture finds and moves its stream (QT_LOGGING_RULES="tovrin.audio.debug=true").
Q_DECLARE_LOGGING_CATEGORY(audioLog)

// One connection to the sound server on its own thread.
class PulseConnection
{
public:
    PulseConnection() = default;
    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;
    ~PulseConnection() { close(); }

    pa_threaded_mainloop *loop = nullptr;
    pa_context *context = nullptr;

    struct Locker
    {
        explicit Locker(pa_threaded_mainloop *l) : loop(l) { pa_threaded_mainloop_lock(loop); }
        ~Locker() { pa_threaded_mainloop_unlock(loop); }
        pa_threaded_mainloop *loop;
    };

    // The sentence for a server that cannot be reached or went away.
    static QString unavailableText();

    // Connects and waits until the context is ready; throws AudioError.
    void open(const QString &clientName);
    // Ends the connection and joins its thread. Callbacks set on the context end here.
    void close();

    bool good() const { return context && PA_CONTEXT_IS_GOOD(pa_context_get_state(context)); }

    // With the loop locked: waits for an operation to end.
    void wait(pa_operation *op);

    struct ServerNames
    {
        QString defaultSink;
        QString defaultSource;
        bool ok = false;
    };

    // With the loop locked.
    ServerNames serverNames();
    // With the loop locked: the monitor source of a sink, or empty.
    QString monitorOf(const QString &sink);

    struct SourceEntry
    {
        QString name;
        bool isMonitor = false;
    };

    // With the loop locked: every source of the server.
    QList<SourceEntry> sources();

private:
    bool timedOut = false;

    static void onState(pa_context *, void *user);
    static void onTimeout(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *user);
};
