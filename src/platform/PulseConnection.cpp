/*
 * Runs a libpulse context on a threaded mainloop and turns its asynchronous queries into blocking
 * calls. open() starts the loop's thread and waits until the context is ready, fails or times out.
 * Each query then passes a callback that fills a struct on the caller's stack, and wait() sleeps
 * until the operation ends. The callbacks run on the loop's thread and signal the loop to wake the
 * waiter. Callers hold the loop lock around queries, while open() and close() take it themselves.
 */
#include "PulseConnection.h"

#include "AudioCapture.h"
#include "platform/AppId.h"

Q_LOGGING_CATEGORY(audioLog, "tovrin.audio", QtWarningMsg)

namespace {

// In microseconds, so the server gets 3 seconds to answer.
constexpr pa_usec_t kConnectTimeoutUs = 3'000'000;

} // namespace

QString PulseConnection::unavailableText()
{
    return QStringLiteral("The sound server could not be reached.");
}

// Needs a closed object, since loop and context are overwritten. A throw leaves what was already
// made in place for close() to free.
void PulseConnection::open(const QString &clientName)
{
    loop = pa_threaded_mainloop_new();
    if (!loop)
        throw AudioError(AudioError::Kind::ServerUnavailable, unavailableText());
    pa_proplist *props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Tovrin");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "tovrin");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, TOVRIN_APP_ID);
    context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop),
                                           clientName.toUtf8().constData(), props);
    pa_proplist_free(props);
    if (!context)
        throw AudioError(AudioError::Kind::ServerUnavailable, unavailableText());
    pa_context_set_state_callback(context, &PulseConnection::onState, this);
    if (pa_threaded_mainloop_start(loop) < 0)
        throw AudioError(AudioError::Kind::ServerUnavailable, unavailableText());

    // The loop's thread is already running, so the context is touched only under the lock from
    // here on; the wait below gives the lock up while it sleeps.
    Locker lock(loop);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        throw AudioError(AudioError::Kind::ServerUnavailable, unavailableText());
    timedOut = false;
    pa_time_event *timer = pa_context_rttime_new(context, pa_rtclock_now() + kConnectTimeoutUs,
                                                 &PulseConnection::onTimeout, this);
    for (;;) {
        // Read under the lock before each wait, so a state reached earlier is not slept through.
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(state) || timedOut) {
            if (timer)
                pa_threaded_mainloop_get_api(loop)->time_free(timer);
            throw AudioError(AudioError::Kind::ServerUnavailable, unavailableText());
        }
        pa_threaded_mainloop_wait(loop);
    }
    if (timer)
        pa_threaded_mainloop_get_api(loop)->time_free(timer);
}

void PulseConnection::close()
{
    if (loop) {
        {
            // The callbacks go first, so disconnecting does not call them. The lock has to be
            // released before the stop, which joins the thread: a thread still waiting for the
            // lock could not end.
            Locker lock(loop);
            if (context) {
                pa_context_set_state_callback(context, nullptr, nullptr);
                pa_context_set_subscribe_callback(context, nullptr, nullptr);
                pa_context_disconnect(context);
            }
        }
        pa_threaded_mainloop_stop(loop);
    }
    // The context uses the loop's API, so it is released before the loop is freed.
    if (context)
        pa_context_unref(context);
    context = nullptr;
    if (loop)
        pa_threaded_mainloop_free(loop);
    loop = nullptr;
}

void PulseConnection::wait(pa_operation *op)
{
    if (!op)
        return;
    // The second test ends the wait when the connection dies, provided the context's state
    // callback signals the loop; serverNames() then returns with ok still false.
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && good())
        pa_threaded_mainloop_wait(loop);
    pa_operation_unref(op);
}

PulseConnection::ServerNames PulseConnection::serverNames()
{
    ServerNames names;
    struct Ctx { ServerNames *names; pa_threaded_mainloop *loop; } ctx{&names, loop};
    wait(pa_context_get_server_info(
        context,
        [](pa_context *, const pa_server_info *info, void *user) {
            auto *c = static_cast<Ctx *>(user);
            if (info) {
                c->names->defaultSink = QString::fromUtf8(info->default_sink_name ? info->default_sink_name : "");
                c->names->defaultSource = QString::fromUtf8(info->default_source_name ? info->default_source_name : "");
                c->names->ok = true;
            }
            pa_threaded_mainloop_signal(c->loop, 0);
        },
        &ctx));
    return names;
}

QString PulseConnection::monitorOf(const QString &sink)
{
    if (sink.isEmpty())
        return {};
    struct Ctx { QString monitor; pa_threaded_mainloop *loop; } ctx{{}, loop};
    wait(pa_context_get_sink_info_by_name(
        context, sink.toUtf8().constData(),
        [](pa_context *, const pa_sink_info *info, int eol, void *user) {
            auto *c = static_cast<Ctx *>(user);
            // A sink that is found calls this twice, first with info and eol 0, then with eol 1;
            // an error comes as a negative eol. Only the last call wakes the waiter.
            if (info && eol == 0 && info->monitor_source_name)
                c->monitor = QString::fromUtf8(info->monitor_source_name);
            if (eol != 0)
                pa_threaded_mainloop_signal(c->loop, 0);
        },
        &ctx));
    return ctx.monitor;
}

QList<PulseConnection::SourceEntry> PulseConnection::sources()
{
    struct Ctx { QList<SourceEntry> list; pa_threaded_mainloop *loop; } ctx{{}, loop};
    wait(pa_context_get_source_info_list(
        context,
        [](pa_context *, const pa_source_info *info, int eol, void *user) {
            auto *c = static_cast<Ctx *>(user);
            if (info && eol == 0)
                c->list.append({QString::fromUtf8(info->name),
                                info->monitor_of_sink != PA_INVALID_INDEX});
            if (eol != 0)
                pa_threaded_mainloop_signal(c->loop, 0);
        },
        &ctx));
    return ctx.list;
}

void PulseConnection::onState(pa_context *, void *user)
{
    pa_threaded_mainloop_signal(static_cast<PulseConnection *>(user)->loop, 0);
}

void PulseConnection::onTimeout(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *user)
{
    auto *self = static_cast<PulseConnection *>(user);
    self->timedOut = true;
    pa_threaded_mainloop_signal(self->loop, 0);
}
