// The sound server's recording streams, kept current by subscription on libpulse's own thread.

#include "DesktopProbes.h"

#include <QFile>
#include <QSet>
#include <QSettings>

#include <pulse/pulseaudio.h>

#include <mutex>
#include <unistd.h>

namespace {

// Level meters (volume controls' peak streams) ask for a few dozen samples a second.
constexpr uint32_t kMeterRateLimit = 1000;
// In microseconds: 2 seconds between attempts.
constexpr pa_usec_t kReconnectUs = 2'000'000;

// A missing key gives an empty string, which onOutput() relies on: toLongLong() turns it into 0,
// meaning no pid.
QString prop(const pa_proplist *list, const char *key)
{
    const char *value = list ? pa_proplist_gets(list, key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

// Keeps one context alive and a list of who is recording. A ready context subscribes and calls
// refresh(), which gathers into m_pending and publishes the whole list at the end; each event
// repeats that. A failed context is dropped, the list emptied, and a timer connects anew. All of
// this runs under the loop lock or on the loop's thread; only m_streams is shared with callers of
// current().
class PulseRecordingStreams final : public RecordingStreams
{
public:
    PulseRecordingStreams()
    {
        m_loop = pa_threaded_mainloop_new();
        // With no loop the object stays usable, and current() returns an empty list.
        if (!m_loop)
            return;
        if (pa_threaded_mainloop_start(m_loop) < 0) {
            pa_threaded_mainloop_free(m_loop);
            m_loop = nullptr;
            return;
        }
        pa_threaded_mainloop_lock(m_loop);
        connectContext();
        pa_threaded_mainloop_unlock(m_loop);
    }

    ~PulseRecordingStreams() override
    {
        if (!m_loop)
            return;
        pa_threaded_mainloop_lock(m_loop);
        // Set before the context is dropped, so nothing arms a new timer during teardown.
        m_closing = true;
        if (m_retry)
            pa_threaded_mainloop_get_api(m_loop)->time_free(m_retry);
        m_retry = nullptr;
        dropContext();
        pa_threaded_mainloop_unlock(m_loop);
        // Called without the lock, because it joins the loop's thread. After it no callback can
        // run, so the dropped context can be released, and the loop last.
        pa_threaded_mainloop_stop(m_loop);
        if (m_dead)
            pa_context_unref(m_dead);
        pa_threaded_mainloop_free(m_loop);
    }

    QList<RecordingStreamInfo> current() const override
    {
        // Takes this mutex and not the loop lock, so a caller does not wait for work on the loop's
        // thread.
        std::lock_guard lock(m_mutex);
        return m_streams;
    }

private:
    // On the loop's thread (or with the loop locked) from here on.
    void connectContext()
    {
        // This is reached from the constructor or the retry timer, not from a callback of the old
        // context, so the old one can be released here.
        if (m_dead) {
            pa_context_unref(m_dead);
            m_dead = nullptr;
        }
        pa_proplist *props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Tovrin");
        pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "tovrin");
        m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), "Tovrin meeting detection", props);
        pa_proplist_free(props);
        if (!m_context)
            return;
        pa_context_set_state_callback(m_context, &PulseRecordingStreams::onState, this);
        pa_context_set_subscribe_callback(m_context, &PulseRecordingStreams::onEvent, this);
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            scheduleReconnect();
    }

    // The context cannot be freed inside its own callback: it is kept until the next connect.
    void dropContext()
    {
        if (!m_context)
            return;
        // Disconnecting moves the context to its terminated state; with the callback still set,
        // onState() would call scheduleReconnect() and come back in here.
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        if (m_dead)
            pa_context_unref(m_dead);
        m_dead = m_context;
        m_context = nullptr;
        // Streams of a lost server must not go on looking active.
        publish({});
    }

    void scheduleReconnect()
    {
        dropContext();
        // One timer at a time: a second failure while one is pending adds nothing.
        if (m_closing || m_retry)
            return;
        timeval tv{};
        pa_timeval_add(pa_gettimeofday(&tv), kReconnectUs);
        m_retry = pa_threaded_mainloop_get_api(m_loop)->time_new(
            pa_threaded_mainloop_get_api(m_loop), &tv, &PulseRecordingStreams::onRetry, this);
    }

    void publish(QList<RecordingStreamInfo> streams)
    {
        std::lock_guard lock(m_mutex);
        m_streams = std::move(streams);
    }

    // Lists the sources (to know the monitors), then the recording streams.
    void refresh()
    {
        if (!m_context)
            return;
        m_monitorSources.clear();
        pa_operation *op = pa_context_get_source_info_list(
            m_context,
            [](pa_context *context, const pa_source_info *info, int eol, void *user) {
                auto *self = static_cast<PulseRecordingStreams *>(user);
                if (eol == 0 && info) {
                    // A source with a valid sink index is that sink's monitor, so a stream reading
                    // it records the computer's output and not a microphone.
                    if (info->monitor_of_sink != PA_INVALID_INDEX)
                        self->m_monitorSources.insert(info->index);
                    return;
                }
                // The end of the source list starts the second query, so the monitors are known
                // before onOutput() tests against them.
                self->m_pending.clear();
                pa_operation *next = pa_context_get_source_output_info_list(context, &PulseRecordingStreams::onOutput, self);
                if (next)
                    pa_operation_unref(next);
            },
            this);
        // This gives up only our reference; the request goes on and its callback still comes.
        if (op)
            pa_operation_unref(op);
    }

    static void onOutput(pa_context *, const pa_source_output_info *info, int eol, void *user)
    {
        auto *self = static_cast<PulseRecordingStreams *>(user);
        // The end of the list and an error both land here, and what was gathered replaces the
        // published list.
        if (eol != 0 || !info) {
            self->publish(self->m_pending);
            self->m_pending.clear();
            return;
        }
        // Skips paused streams, streams without a client, readers of monitors and level meters. A
        // rate of 25 is dropped, 16000 is kept.
        if (info->corked || info->client == PA_INVALID_INDEX || self->m_monitorSources.contains(info->source)
            || info->sample_spec.rate < kMeterRateLimit)
            return;
        RecordingStreamInfo stream;
        stream.binary = prop(info->proplist, PA_PROP_APPLICATION_PROCESS_BINARY);
        stream.applicationName = prop(info->proplist, PA_PROP_APPLICATION_NAME);
        // PipeWire tells the peer's real pid and its portal id; the client's own claim comes second.
        const qint64 secPid = prop(info->proplist, "pipewire.sec.pid").toLongLong();
        const qint64 claimedPid = prop(info->proplist, PA_PROP_APPLICATION_PROCESS_ID).toLongLong();
        const qint64 own = qint64(::getpid());
        // The claimed pid counts only when the server gives none. With our pid 500, a stream with
        // secPid 700 and a claim of 500 is kept as 700, since a sandboxed process may see its own
        // pid differently; secPid 0 with that claim is our own and is skipped.
        if (secPid == own || (secPid == 0 && claimedPid == own))
            return;
        stream.pid = secPid ? secPid : claimedPid;
        stream.flatpakId = prop(info->proplist, "pipewire.access.portal.app_id");
        if (stream.flatpakId.isEmpty() && stream.pid > 0)
            stream.flatpakId = processIdentity(stream.pid).flatpakId;
        self->m_pending.append(stream);
    }

    static void onState(pa_context *context, void *user)
    {
        auto *self = static_cast<PulseRecordingStreams *>(user);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY: {
            // Subscribed before the first listing, so a change in between brings an event. Sources
            // are included because the monitor set depends on them.
            pa_operation *op = pa_context_subscribe(
                context, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT | PA_SUBSCRIPTION_MASK_SOURCE),
                nullptr, nullptr);
            if (op)
                pa_operation_unref(op);
            self->refresh();
            break;
        }
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            self->scheduleReconnect();
            break;
        default:
            break;
        }
    }

    static void onEvent(pa_context *, pa_subscription_event_type_t, uint32_t, void *user)
    {
        // The event's kind and index are not used; everything is listed again.
        static_cast<PulseRecordingStreams *>(user)->refresh();
    }

    static void onRetry(pa_mainloop_api *api, pa_time_event *event, const struct timeval *, void *user)
    {
        auto *self = static_cast<PulseRecordingStreams *>(user);
        api->time_free(event);
        // Cleared so that scheduleReconnect() can arm the next timer if this attempt fails too.
        self->m_retry = nullptr;
        if (!self->m_closing)
            self->connectContext();
    }

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_context *m_dead = nullptr;
    pa_time_event *m_retry = nullptr;
    bool m_closing = false;
    // This set and m_pending are used only in the loop's callbacks, so they need no mutex.
    QSet<uint32_t> m_monitorSources;
    QList<RecordingStreamInfo> m_pending;

    mutable std::mutex m_mutex;
    QList<RecordingStreamInfo> m_streams;
};

} // namespace

std::unique_ptr<RecordingStreams> RecordingStreams::soundServer()
{
    return std::make_unique<PulseRecordingStreams>();
}

ProcessIdentity processIdentity(qint64 pid)
{
    ProcessIdentity identity;
    if (pid <= 0)
        return identity;
    const QString base = QStringLiteral("/proc/%1/").arg(pid);
    const QString exe = QFile::symLinkTarget(base + QLatin1String("exe"));
    if (!exe.isEmpty()) {
        // The part after the last slash: /usr/bin/example gives example.
        identity.binary = exe.section(u'/', -1);
    } else {
        // The link of another user's process may be unreadable. The kernel cuts this name to 15
        // characters, so a long one comes back shortened.
        QFile comm(base + QLatin1String("comm"));
        if (comm.open(QIODevice::ReadOnly))
            identity.binary = QString::fromUtf8(comm.readAll()).trimmed();
    }
    // A Flatpak sandbox names its application in this file at the root it shows the process.
    const QString info = base + QLatin1String("root/.flatpak-info");
    if (QFile::exists(info)) {
        QSettings flatpak(info, QSettings::IniFormat);
        identity.flatpakId = flatpak.value(QStringLiteral("Application/name")).toString();
    }
    return identity;
}
