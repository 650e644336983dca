#include "PulseOnDemand.h"

#include "OnDemandLibrary.h"

#include <pulse/pulseaudio.h>

#include <QThreadPool>

namespace {

// Stands apart from pulse() because a static inside that template would exist once for each
// function type, and because preload() needs the handle without naming a function.
void *library()
{
    // Initialising a local static is thread-safe: if the pool thread is still loading when another
    // thread makes its first call, that thread blocks here until the load ends. A failed load ends
    // the process inside open(), so the handle is not null. It is not closed here, which keeps the
    // resolved pointers valid.
    static void *const handle = OnDemand::open("libpulse.so.0");
    return handle;
}

// F is the pointer type taken from the libpulse header; for pa_rtclock_now it is a function
// without parameters returning pa_usec_t. The address is cast to it unchecked, so the header and
// the installed library must agree.
template<typename F>
F pulse(const char *name)
{
    // Calling library() here loads on demand when preload() has not run or finished. The text
    // "libpulse" is used only in the fatal message for a missing function.
    return OnDemand::resolve<F>(library(), "libpulse", name);
}

} // namespace

// There is one library here, so pulse already has the shape the macro wants, one type and one
// name, and needs no wrapper class.
#define FORWARD(ret, name, params, args) TOVRIN_ON_DEMAND(pulse, ret, name, params, args)

// Callbacks and their userdata go through untouched, so libpulse calls the application's function
// directly, with its usual threading and ownership rules. Args must follow the order of params:
// idx and source_idx of pa_context_move_source_output_by_index have the same type, so swapping
// them would compile and move the wrong stream.
FORWARD(int, pa_context_connect, (pa_context *c, const char *server, pa_context_flags_t flags, const pa_spawn_api *api), (c, server, flags, api))
FORWARD(void, pa_context_disconnect, (pa_context *c), (c))
FORWARD(int, pa_context_errno, (const pa_context *c), (c))
FORWARD(pa_operation*, pa_context_get_source_output_info, (pa_context *c, uint32_t idx, pa_source_output_info_cb_t cb, void *userdata), (c, idx, cb, userdata))
FORWARD(pa_operation*, pa_context_get_server_info, (pa_context *c, pa_server_info_cb_t cb, void *userdata), (c, cb, userdata))
FORWARD(pa_operation*, pa_context_get_sink_info_by_name, (pa_context *c, const char *name, pa_sink_info_cb_t cb, void *userdata), (c, name, cb, userdata))
FORWARD(pa_operation*, pa_context_get_source_info_by_name, (pa_context *c, const char *name, pa_source_info_cb_t cb, void *userdata), (c, name, cb, userdata))
FORWARD(pa_operation*, pa_context_get_source_info_list, (pa_context *c, pa_source_info_cb_t cb, void *userdata), (c, cb, userdata))
FORWARD(pa_context_state_t, pa_context_get_state, (const pa_context *c), (c))
FORWARD(pa_operation*, pa_context_move_source_output_by_index, (pa_context *c, uint32_t idx, uint32_t source_idx, pa_context_success_cb_t cb, void *userdata), (c, idx, source_idx, cb, userdata))
FORWARD(pa_context *, pa_context_new_with_proplist, (pa_mainloop_api *mainloop, const char *name, const pa_proplist *proplist), (mainloop, name, proplist))
FORWARD(pa_time_event*, pa_context_rttime_new, (const pa_context *c, pa_usec_t usec, pa_time_event_cb_t cb, void *userdata), (c, usec, cb, userdata))
FORWARD(void, pa_context_rttime_restart, (const pa_context *c, pa_time_event *e, pa_usec_t usec), (c, e, usec))
FORWARD(void, pa_context_set_state_callback, (pa_context *c, pa_context_notify_cb_t cb, void *userdata), (c, cb, userdata))
FORWARD(void, pa_context_set_subscribe_callback, (pa_context *c, pa_context_subscribe_cb_t cb, void *userdata), (c, cb, userdata))
FORWARD(pa_operation*, pa_context_subscribe, (pa_context *c, pa_subscription_mask_t m, pa_context_success_cb_t cb, void *userdata), (c, m, cb, userdata))
FORWARD(void, pa_context_unref, (pa_context *c), (c))
FORWARD(size_t, pa_frame_size, (const pa_sample_spec *spec), (spec))
FORWARD(pa_operation_state_t, pa_operation_get_state, (const pa_operation *o), (o))
FORWARD(void, pa_operation_unref, (pa_operation *o), (o))
FORWARD(void, pa_proplist_free, (pa_proplist* p), (p))
FORWARD(pa_proplist*, pa_proplist_new, (void), ())
FORWARD(int, pa_proplist_sets, (pa_proplist *p, const char *key, const char *value), (p, key, value))
FORWARD(pa_usec_t, pa_rtclock_now, (void), ())
FORWARD(const char *, pa_strerror, (int error), (error))
FORWARD(int, pa_stream_connect_record, (pa_stream *s , const char *dev , const pa_buffer_attr *attr , pa_stream_flags_t flags), (s, dev, attr, flags))
FORWARD(int, pa_stream_disconnect, (pa_stream *s), (s))
FORWARD(int, pa_stream_drop, (pa_stream *p), (p))
FORWARD(const char *, pa_stream_get_device_name, (const pa_stream *s), (s))
FORWARD(uint32_t, pa_stream_get_index, (const pa_stream *s), (s))
FORWARD(const pa_sample_spec*, pa_stream_get_sample_spec, (pa_stream *s), (s))
FORWARD(pa_stream_state_t, pa_stream_get_state, (const pa_stream *p), (p))
FORWARD(pa_stream*, pa_stream_new_with_proplist, (pa_context *c , const char *name , const pa_sample_spec *ss , const pa_channel_map *map , pa_proplist *p), (c, name, ss, map, p))
FORWARD(int, pa_stream_peek, (pa_stream *p , const void **data , size_t *nbytes), (p, data, nbytes))
FORWARD(size_t, pa_stream_readable_size, (const pa_stream *p), (p))
FORWARD(void, pa_stream_set_moved_callback, (pa_stream *p, pa_stream_notify_cb_t cb, void *userdata), (p, cb, userdata))
FORWARD(void, pa_stream_set_overflow_callback, (pa_stream *p, pa_stream_notify_cb_t cb, void *userdata), (p, cb, userdata))
FORWARD(void, pa_stream_set_read_callback, (pa_stream *p, pa_stream_request_cb_t cb, void *userdata), (p, cb, userdata))
FORWARD(void, pa_stream_set_state_callback, (pa_stream *s, pa_stream_notify_cb_t cb, void *userdata), (s, cb, userdata))
FORWARD(void, pa_stream_unref, (pa_stream *s), (s))
FORWARD(void, pa_threaded_mainloop_free, (pa_threaded_mainloop* m), (m))
FORWARD(pa_mainloop_api*, pa_threaded_mainloop_get_api, (pa_threaded_mainloop*m), (m))
FORWARD(void, pa_threaded_mainloop_lock, (pa_threaded_mainloop *m), (m))
FORWARD(pa_threaded_mainloop *, pa_threaded_mainloop_new, (void), ())
FORWARD(void, pa_threaded_mainloop_signal, (pa_threaded_mainloop *m, int wait_for_accept), (m, wait_for_accept))
FORWARD(int, pa_threaded_mainloop_start, (pa_threaded_mainloop *m), (m))
FORWARD(void, pa_threaded_mainloop_stop, (pa_threaded_mainloop *m), (m))
FORWARD(void, pa_threaded_mainloop_unlock, (pa_threaded_mainloop *m), (m))
FORWARD(void, pa_threaded_mainloop_wait, (pa_threaded_mainloop *m), (m))
FORWARD(size_t, pa_usec_to_bytes, (pa_usec_t t, const pa_sample_spec *spec), (t, spec))
// The meeting detection's view of the recording streams.
FORWARD(pa_operation*, pa_context_get_source_output_info_list, (pa_context *c, pa_source_output_info_cb_t cb, void *userdata), (c, cb, userdata))
FORWARD(const char*, pa_proplist_gets, (const pa_proplist *p, const char *key), (p, key))
FORWARD(struct timeval*, pa_gettimeofday, (struct timeval *tv), (tv))
FORWARD(struct timeval*, pa_timeval_add, (struct timeval *tv, pa_usec_t v), (tv, v))

namespace PulseOnDemand {

void preload()
{
    QThreadPool::globalInstance()->start([] { library(); });
}

} // namespace PulseOnDemand
