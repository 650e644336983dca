// PulseAudio implementation of the audio layer (also serves PipeWire through pipewire-pulse).

#include "AudioCapture.h"
#include "platform/AppId.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

double audioHostSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

namespace {

// Where the capture finds and moves its stream (QT_LOGGING_RULES="tovrin.audio.debug=true").
Q_LOGGING_CATEGORY(audioLog, "tovrin.audio", QtWarningMsg)

constexpr pa_usec_t kConnectTimeoutUs = 3'000'000;

QString serverUnavailableText()
{
    return QStringLiteral("The sound server could not be reached.");
}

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

    // Connects and waits until the context is ready; throws AudioError.
    void open(const QString &clientName)
    {
        loop = pa_threaded_mainloop_new();
        if (!loop)
            throw AudioError(AudioError::Kind::ServerUnavailable, serverUnavailableText());
        pa_proplist *props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Tovrin");
        pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "tovrin");
        pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, TOVRIN_APP_ID);
        context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop),
                                               clientName.toUtf8().constData(), props);
        pa_proplist_free(props);
        if (!context)
            throw AudioError(AudioError::Kind::ServerUnavailable, serverUnavailableText());
        pa_context_set_state_callback(context, &PulseConnection::onState, this);
        if (pa_threaded_mainloop_start(loop) < 0)
            throw AudioError(AudioError::Kind::ServerUnavailable, serverUnavailableText());

        Locker lock(loop);
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            throw AudioError(AudioError::Kind::ServerUnavailable, serverUnavailableText());
        timedOut = false;
        pa_time_event *timer = pa_context_rttime_new(context, pa_rtclock_now() + kConnectTimeoutUs,
                                                     &PulseConnection::onTimeout, this);
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY)
                break;
            if (!PA_CONTEXT_IS_GOOD(state) || timedOut) {
                if (timer)
                    pa_threaded_mainloop_get_api(loop)->time_free(timer);
                throw AudioError(AudioError::Kind::ServerUnavailable, serverUnavailableText());
            }
            pa_threaded_mainloop_wait(loop);
        }
        if (timer)
            pa_threaded_mainloop_get_api(loop)->time_free(timer);
    }

    // Ends the connection and joins its thread. Callbacks set on the context end here.
    void close()
    {
        if (loop) {
            {
                Locker lock(loop);
                if (context) {
                    pa_context_set_state_callback(context, nullptr, nullptr);
                    pa_context_set_subscribe_callback(context, nullptr, nullptr);
                    pa_context_disconnect(context);
                }
            }
            pa_threaded_mainloop_stop(loop);
        }
        if (context)
            pa_context_unref(context);
        context = nullptr;
        if (loop)
            pa_threaded_mainloop_free(loop);
        loop = nullptr;
    }

    bool good() const { return context && PA_CONTEXT_IS_GOOD(pa_context_get_state(context)); }

    // With the loop locked: waits for an operation to end.
    void wait(pa_operation *op)
    {
        if (!op)
            return;
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && good())
            pa_threaded_mainloop_wait(loop);
        pa_operation_unref(op);
    }

    struct ServerNames
    {
        QString defaultSink;
        QString defaultSource;
        bool ok = false;
    };

    // With the loop locked.
    ServerNames serverNames()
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

    // With the loop locked: the monitor source of a sink, or empty.
    QString monitorOf(const QString &sink)
    {
        if (sink.isEmpty())
            return {};
        struct Ctx { QString monitor; pa_threaded_mainloop *loop; } ctx{{}, loop};
        wait(pa_context_get_sink_info_by_name(
            context, sink.toUtf8().constData(),
            [](pa_context *, const pa_sink_info *info, int eol, void *user) {
                auto *c = static_cast<Ctx *>(user);
                if (info && eol == 0 && info->monitor_source_name)
                    c->monitor = QString::fromUtf8(info->monitor_source_name);
                if (eol != 0)
                    pa_threaded_mainloop_signal(c->loop, 0);
            },
            &ctx));
        return ctx.monitor;
    }

    struct SourceEntry
    {
        QString name;
        bool isMonitor = false;
    };

    // With the loop locked: every source of the server.
    QList<SourceEntry> sources()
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

private:
    bool timedOut = false;

    static void onState(pa_context *, void *user)
    {
        pa_threaded_mainloop_signal(static_cast<PulseConnection *>(user)->loop, 0);
    }
    static void onTimeout(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *user)
    {
        auto *self = static_cast<PulseConnection *>(user);
        self->timedOut = true;
        pa_threaded_mainloop_signal(self->loop, 0);
    }
};

bool isEchoCancelName(const QString &name)
{
    return name.contains(QLatin1String("echo-cancel"), Qt::CaseInsensitive)
        || name.contains(QLatin1String("echo_cancel"), Qt::CaseInsensitive)
        || name.contains(QLatin1String("echocancel"), Qt::CaseInsensitive);
}

// A capture connects again while the default it follows moves under it, this many times at
// most: a sound server coming up settles its defaults in a few steps.
constexpr int connectAttempts = 8;
// For this long after a stream connects, a move the server makes is taken as its placing of it.
constexpr double placingSeconds = 2.0;
// How long a capture waits for the server to start its stream.
constexpr pa_usec_t readyTimeoutUs = 2'000'000;

// A capture of the default input checks where the server has its stream: a server may place a
// stream on a fallback before the asked source exists, or change its default, and say nothing.
// It checks every 250 ms after it connects and after any news of sources, streams or defaults,
// until stream and default have agreed for 2 s, and once a second after that.
constexpr pa_usec_t fastCheckUs = 250'000;
constexpr pa_usec_t slowCheckUs = 1'000'000;
constexpr pa_usec_t soonCheckUs = 50'000;
constexpr double settleSeconds = 2.0;
// A stream on a monitor for this long is reported: it records the computer's own sound.
constexpr double monitorGraceSeconds = 2.0;
// PipeWire's PulseAudio service at times answers a move and leaves the stream where it is: after
// this many moves that did not take, the capture reports a change of device, so that its owner
// connects a new stream to the default input.
constexpr int movesBeforeReconnect = 2;
// For a second after a move, PipeWire's PulseAudio service tells the stream is where it was moved
// to, whether it went there or not: only a check after that shows that a move took.
constexpr double moveClaimSeconds = 1.5;
// PipeWire's PulseAudio service can go on telling one connection an old default input (the
// fallback monitor it had while the devices came up) while every new connection is told the
// input that came up since. Where a monitor is involved, the capture asks a new connection
// before it believes its own: every check for this long after its stream started, then less
// and less often.
constexpr double freshEarlySeconds = 10.0;
constexpr double freshEarlyValidSeconds = 0.5;
constexpr double freshLongestValidSeconds = 30.0;

// What a new connection is told of the default input.
struct FreshDefault
{
    bool ok = false;
    QString name;
    bool exists = false;
    bool isMonitor = false;
};

FreshDefault askNewConnectionForDefaultInput()
{
    FreshDefault answer;
    try {
        PulseConnection conn;
        conn.open(QStringLiteral("Tovrin"));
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

class PulseCapture final : public AudioCaptureStream
{
public:
    explicit PulseCapture(AudioCaptureOptions options) : m_options(std::move(options)) {}
    ~PulseCapture() override { stop(); }

    void start() override
    {
        stop();
        auto connection = std::make_unique<PulseConnection>();
        connection->open(QStringLiteral("Tovrin"));
        m_conn = std::move(connection);
        m_freshLink = std::make_shared<FreshLink>();
        m_freshLink->capture = this;
        std::optional<AudioError> error;
        {
            PulseConnection::Locker lock(m_conn->loop);
            // A lost connection (the server quit or restarted) ends the capture even while no
            // stream is connected, for example between two outputs of the computer's audio.
            pa_context_set_state_callback(m_conn->context, &PulseCapture::onContextState, this);
            error = connect_locked();
            if (!error && m_options.target == AudioTarget::DefaultSource)
                startChecks_locked();
        }
        if (error) {
            stop();
            throw *error;
        }
    }

    void stop() override
    {
        if (m_freshLink) {
            // Before the loop's lock: a thread with an answer holds this, then takes that.
            std::lock_guard guard(m_freshLink->mutex);
            m_freshLink->capture = nullptr;
        }
        m_freshLink.reset();
        if (!m_conn)
            return;
        {
            PulseConnection::Locker lock(m_conn->loop);
            m_stopping = true;
            dropStream_locked();
            stopChecks_locked();
        }
        m_conn->close();
        m_conn.reset();
        m_stopping = false;
        m_failedReported = false;
        std::lock_guard guard(m_nameMutex);
        m_source.clear();
    }

    QString sourceName() const override
    {
        std::lock_guard guard(m_nameMutex);
        return m_source;
    }

private:
    AudioCaptureOptions m_options;
    std::unique_ptr<PulseConnection> m_conn;
    pa_stream *m_stream = nullptr;
    QString m_defaultSink;
    QString m_defaultSource;
    mutable std::mutex m_nameMutex;
    QString m_source;
    bool m_stopping = false;
    bool m_resolving = false; // connect_locked() reads the defaults itself
    bool m_failedReported = false;
    double m_readyAt = 0; // host seconds when the stream last became ready

    // The check of where the stream of the default input is (see startChecks_locked).
    struct SourceInfo
    {
        uint32_t index = PA_INVALID_INDEX;
        QString name;
        bool isMonitor = false;
    };
    pa_time_event *m_checkTimer = nullptr;
    bool m_checking = false;      // a check's queries are under way
    bool m_checkSoon = false;     // news arrived; the timer is set to check shortly
    double m_fastUntil = 0;       // host seconds until which checks run at the fast rate
    pa_stream *m_checkStream = nullptr;
    QString m_checkDefault;
    uint32_t m_checkSourceIndex = PA_INVALID_INDEX;
    QList<SourceInfo> m_checkSources;
    int m_movesMade = 0;          // moves asked for since the stream was last on the default input
    double m_movedAt = 0;         // host seconds of the last move asked for
    double m_monitorSince = 0;    // host seconds since the stream is on a monitor; 0: it is not
    bool m_monitorReported = false;
    // An input the user moved the stream to (a volume control) stands while the default input
    // is the one they moved it away from.
    QString m_userSource;
    QString m_userDefault;
    // Asking a new connection for the default input (askFresh_locked), off the loop's thread.
    struct FreshLink
    {
        std::mutex mutex;
        PulseCapture *capture = nullptr; // null once the capture stopped
    };
    std::shared_ptr<FreshLink> m_freshLink;
    bool m_freshPending = false;
    QString m_freshAskedFor;      // this connection's default input when the question went
    QString m_freshAgreed;        // the default input both connections were told
    double m_freshValidUntil = 0;
    double m_freshBackoff = 1.0;

    // Timestamps: a running count of frames from an anchor on the monotonic clock.
    bool m_anchored = false;
    double m_anchor = 0;
    qint64 m_framesSinceAnchor = 0;

    // With the loop locked: follows changes of the server's defaults, resolves the source by
    // name and connects to it. The defaults are read once more when the stream is up: one that
    // changed while connecting (before the subscription took hold, or while its news was on the
    // way) is acted on here, and every later change reaches onServerInfo.
    std::optional<AudioError> connect_locked()
    {
        m_resolving = true;
        pa_context_set_subscribe_callback(m_conn->context, &PulseCapture::onSubscribe, this);
        const int mask = m_options.target == AudioTarget::DefaultSource
                             ? PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT
                             : PA_SUBSCRIPTION_MASK_SERVER;
        m_conn->wait(pa_context_subscribe(
            m_conn->context, pa_subscription_mask_t(mask),
            [](pa_context *, int, void *user) {
                pa_threaded_mainloop_signal(static_cast<PulseCapture *>(user)->m_conn->loop, 0);
            },
            this));
        std::optional<AudioError> error;
        for (int attempt = 1;; ++attempt) {
            error = connectOnce_locked();
            if (error)
                break;
            const auto names = m_conn->serverNames();
            const bool moved = m_options.target == AudioTarget::DefaultSinkMonitor
                                   ? names.defaultSink != m_defaultSink
                                   : names.defaultSource != m_defaultSource;
            // A server still bringing its devices up may put the stream on another source than
            // the one asked for (PipeWire: the default input's monitor fallback), and leave it
            // there once the source is up.
            const bool misplaced = m_options.target != AudioTarget::DefaultSinkMonitor && !isOnAskedSource_locked();
            if (!names.ok || (!moved && !misplaced))
                break;
            if (attempt == connectAttempts) {
                // Still moving: the stream stays, and the move is acted on as a later one is
                // (its news was held back while the tries ran).
                defaultsAre_locked(names.defaultSink, names.defaultSource);
                break;
            }
            dropStream_locked();
        }
        m_resolving = false;
        return error;
    }

    // With the loop locked: one try of the above.
    std::optional<AudioError> connectOnce_locked()
    {
        const auto names = m_conn->serverNames();
        if (!names.ok)
            return AudioError(AudioError::Kind::ServerUnavailable, serverUnavailableText());
        m_defaultSink = names.defaultSink;
        m_defaultSource = names.defaultSource;

        QString source;
        switch (m_options.target) {
        case AudioTarget::DefaultSource:
            source = names.defaultSource;
            break;
        case AudioTarget::DefaultSinkMonitor:
            source = m_conn->monitorOf(names.defaultSink);
            break;
        case AudioTarget::EchoCancelledSource: {
            if (isEchoCancelName(names.defaultSource))
                source = names.defaultSource;
            for (const auto &s : m_conn->sources()) {
                if (source.isEmpty() && !s.isMonitor && isEchoCancelName(s.name))
                    source = s.name;
            }
            if (source.isEmpty())
                source = names.defaultSource;
            break;
        }
        }
        qCDebug(audioLog) << m_options.streamName << "connecting to" << source << "default input" << names.defaultSource;
        if (source.isEmpty() || !sourceExists(source))
            return AudioError(AudioError::Kind::NoDevice, QStringLiteral("No such audio device."));

        QString problem;
        if (!connectStream_locked(source, &problem, true))
            return AudioError(AudioError::Kind::StreamFailed, problem);
        return std::nullopt;
    }

    // With the loop locked: the stream records from the source it was connected to.
    bool isOnAskedSource_locked() const
    {
        const char *device = m_stream ? pa_stream_get_device_name(m_stream) : nullptr;
        return !device || QString::fromUtf8(device) == sourceName();
    }

    bool sourceExists(const QString &name)
    {
        for (const auto &s : m_conn->sources()) {
            if (s.name == name)
                return true;
        }
        return false;
    }

    pa_sample_spec requestedSpec() const
    {
        pa_sample_spec spec{};
        spec.format = m_options.int16 ? PA_SAMPLE_S16LE : PA_SAMPLE_FLOAT32LE;
        spec.rate = m_options.sampleRate > 0 ? uint32_t(m_options.sampleRate) : 48000;
        spec.channels = m_options.channels > 0 ? uint8_t(m_options.channels) : 2;
        return spec;
    }

    // With the loop locked. Creates and connects the record stream; waits when asked to.
    bool connectStream_locked(const QString &source, QString *problem, bool waitReady)
    {
        const pa_sample_spec spec = requestedSpec();
        pa_proplist *props = pa_proplist_new();
        if (!m_options.mediaRole.isEmpty())
            pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, m_options.mediaRole.toUtf8().constData());
        if (m_options.target == AudioTarget::EchoCancelledSource)
            pa_proplist_sets(props, "filter.want", "echo-cancel");
        m_stream = pa_stream_new_with_proplist(m_conn->context, m_options.streamName.toUtf8().constData(),
                                               &spec, nullptr, props);
        pa_proplist_free(props);
        if (!m_stream) {
            *problem = QStringLiteral("The sound server refused the recording stream.");
            return false;
        }
        pa_stream_set_state_callback(m_stream, &PulseCapture::onStreamState, this);
        pa_stream_set_read_callback(m_stream, &PulseCapture::onRead, this);
        pa_stream_set_moved_callback(m_stream, &PulseCapture::onMoved, this);

        pa_buffer_attr attr{};
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(-1);
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(pa_usec_to_bytes(pa_usec_t(m_options.bufferMs) * 1000, &spec));
        int flags = PA_STREAM_ADJUST_LATENCY;
        if (m_options.sampleRate <= 0)
            flags |= PA_STREAM_FIX_RATE;
        if (m_options.channels <= 0)
            flags |= PA_STREAM_FIX_CHANNELS;
        m_anchored = false;
        m_framesSinceAnchor = 0;
        if (pa_stream_connect_record(m_stream, source.toUtf8().constData(), &attr, pa_stream_flags_t(flags)) < 0) {
            *problem = QStringLiteral("The sound server refused the recording stream.");
            dropStream_locked();
            return false;
        }
        {
            std::lock_guard guard(m_nameMutex);
            m_source = source;
        }
        if (!waitReady)
            return true;
        // A server still bringing its devices up can leave a stream to a source it then removes
        // unanswered: the wait is bounded, and the caller may try again.
        struct ReadyWait
        {
            pa_threaded_mainloop *loop;
            bool timedOut = false;
        } readyWait{m_conn->loop};
        pa_time_event *readyTimer = pa_context_rttime_new(
            m_conn->context, pa_rtclock_now() + readyTimeoutUs,
            [](pa_mainloop_api *, pa_time_event *, const struct timeval *, void *user) {
                auto *wait = static_cast<ReadyWait *>(user);
                wait->timedOut = true;
                pa_threaded_mainloop_signal(wait->loop, 0);
            },
            &readyWait);
        const auto endWait = [this, readyTimer] {
            if (readyTimer)
                pa_threaded_mainloop_get_api(m_conn->loop)->time_free(readyTimer);
        };
        for (;;) {
            if (!m_stream) {
                // Its end was handled meanwhile (the computer audio drops a stream whose output went).
                *problem = QStringLiteral("The audio stream ended.");
                endWait();
                return false;
            }
            const pa_stream_state_t state = pa_stream_get_state(m_stream);
            if (state != PA_STREAM_READY && readyWait.timedOut) {
                qCDebug(audioLog) << m_options.streamName << "stream not ready in time";
                *problem = QStringLiteral("The sound server did not start the recording stream.");
                endWait();
                dropStream_locked();
                return false;
            }
            if (state == PA_STREAM_READY) {
                endWait();
                qCDebug(audioLog) << m_options.streamName << "stream" << pa_stream_get_index(m_stream) << "ready on"
                                  << pa_stream_get_device_name(m_stream);
                m_readyAt = audioHostSeconds();
                return true;
            }
            if (!PA_STREAM_IS_GOOD(state) || !m_conn->good()) {
                *problem = QStringLiteral("The sound server refused the recording stream.");
                endWait();
                dropStream_locked();
                return false;
            }
            pa_threaded_mainloop_wait(m_conn->loop);
        }
    }

    void dropStream_locked()
    {
        if (!m_stream)
            return;
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_set_moved_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }

    void report(AudioEvent event, const QString &detail)
    {
        if (m_stopping)
            return;
        if (event == AudioEvent::Failed || event == AudioEvent::Killed) {
            if (m_failedReported)
                return;
            m_failedReported = true;
        }
        if (m_onEvent)
            m_onEvent(event, detail);
    }

    static void onContextState(pa_context *c, void *user)
    {
        auto *self = static_cast<PulseCapture *>(user);
        pa_threaded_mainloop_signal(self->m_conn->loop, 0);
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(c)))
            self->report(AudioEvent::Failed, serverUnavailableText());
    }

    static void onStreamState(pa_stream *s, void *user)
    {
        auto *self = static_cast<PulseCapture *>(user);
        pa_threaded_mainloop_signal(self->m_conn->loop, 0);
        const pa_stream_state_t state = pa_stream_get_state(s);
        if (s != self->m_stream || (state != PA_STREAM_FAILED && state != PA_STREAM_TERMINATED))
            return;
        if (!self->m_conn->good()) {
            self->report(AudioEvent::Failed, serverUnavailableText());
            return;
        }
        const bool killed = pa_context_errno(self->m_conn->context) == PA_ERR_KILLED;
        if (self->m_options.target != AudioTarget::DefaultSinkMonitor) {
            if (killed)
                self->report(AudioEvent::Killed, QStringLiteral("The audio stream was stopped."));
            else
                self->report(AudioEvent::Failed, QStringLiteral("The audio stream ended."));
            return;
        }
        // The server ends the stream both when the user stops it and when its output goes away.
        // While the source is still there the user stopped it; otherwise read the monitor of
        // whatever is the default output now.
        const QString source = self->sourceName();
        self->dropStream_locked();
        struct Check
        {
            PulseCapture *self;
            bool killed;
            bool exists = false;
        };
        auto *check = new Check{self, killed};
        pa_operation *op = pa_context_get_source_info_by_name(
            self->m_conn->context, source.toUtf8().constData(),
            [](pa_context *, const pa_source_info *info, int eol, void *user) {
                auto *c = static_cast<Check *>(user);
                if (eol == 0 && info) {
                    c->exists = true;
                    return;
                }
                if (!c->self->m_stopping) {
                    if (c->exists && c->killed)
                        c->self->report(AudioEvent::Killed, QStringLiteral("The audio stream was stopped."));
                    else
                        follow(c->self, QString(), true);
                }
                delete c;
            },
            check);
        if (op)
            pa_operation_unref(op);
        else
            delete check;
    }

    struct FollowRequest
    {
        PulseCapture *self;
        bool afterFailure;
        bool found = false;
    };

    // Connects to the monitor of the given output, or of the default output when sink is empty.
    static void follow(PulseCapture *self, const QString &sink, bool afterFailure)
    {
        auto *request = new FollowRequest{self, afterFailure};
        pa_operation *op = nullptr;
        if (sink.isEmpty()) {
            op = pa_context_get_server_info(
                self->m_conn->context,
                [](pa_context *c, const pa_server_info *info, void *user) {
                    auto *req = static_cast<FollowRequest *>(user);
                    const char *name = info ? info->default_sink_name : nullptr;
                    if (!name || !*name || req->self->m_stopping) {
                        if (req->afterFailure)
                            req->self->report(AudioEvent::Failed, QStringLiteral("The audio stream ended."));
                        delete req;
                        return;
                    }
                    req->self->m_defaultSink = QString::fromUtf8(name);
                    pa_operation *next = pa_context_get_sink_info_by_name(c, name, &PulseCapture::onFollowSink, req);
                    if (next)
                        pa_operation_unref(next);
                    else
                        delete req;
                },
                request);
        } else {
            op = pa_context_get_sink_info_by_name(self->m_conn->context, sink.toUtf8().constData(),
                                                  &PulseCapture::onFollowSink, request);
        }
        if (op)
            pa_operation_unref(op);
        else
            delete request;
    }

    static void onFollowSink(pa_context *, const pa_sink_info *info, int eol, void *user)
    {
        auto *req = static_cast<FollowRequest *>(user);
        PulseCapture *self = req->self;
        if (eol == 0 && info) {
            req->found = true;
            if (self->m_stopping || !info->monitor_source_name)
                return;
            if (!req->afterFailure && QString::fromUtf8(info->name) != self->m_defaultSink)
                return; // the default moved on again meanwhile
            const QString monitor = QString::fromUtf8(info->monitor_source_name);
            if (monitor == self->sourceName() && self->m_stream
                && PA_STREAM_IS_GOOD(pa_stream_get_state(self->m_stream)))
                return;
            self->dropStream_locked();
            self->m_failedReported = false;
            QString problem;
            if (!self->connectStream_locked(monitor, &problem, false))
                self->report(AudioEvent::Failed, problem);
            return;
        }
        // End of the answer.
        if (!req->found && req->afterFailure && !self->m_stream && !self->m_stopping)
            self->report(AudioEvent::Failed, QStringLiteral("The audio stream ended."));
        delete req;
    }

    static void onRead(pa_stream *s, size_t, void *user)
    {
        auto *self = static_cast<PulseCapture *>(user);
        if (s != self->m_stream)
            return;
        const pa_sample_spec *spec = pa_stream_get_sample_spec(s);
        const size_t frameSize = pa_frame_size(spec);
        while (pa_stream_readable_size(s) > 0) {
            const void *data = nullptr;
            size_t bytes = 0;
            if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0)
                break;
            const qint64 frames = qint64(bytes / frameSize);
            if (!data) {
                // A hole: time passed without audio; keep the clock moving.
                self->m_framesSinceAnchor += frames;
                pa_stream_drop(s);
                continue;
            }
            // The end of this buffer was captured no later than now, so the stream started no
            // later than now minus every frame read so far. The tightest such bound is the
            // anchor; counting frames from it keeps buffers back to back. A bound far later
            // than the anchor means audio was lost, and the anchor moves to it.
            const double now = audioHostSeconds();
            const double bound = now - double(self->m_framesSinceAnchor + frames) / spec->rate;
            if (!self->m_anchored || bound - self->m_anchor > 0.5) {
                self->m_anchored = true;
                self->m_anchor = now - double(frames) / spec->rate;
                self->m_framesSinceAnchor = 0;
            } else if (bound < self->m_anchor) {
                self->m_anchor = bound;
            }
            const double stamp = self->m_anchor + double(self->m_framesSinceAnchor) / spec->rate;
            if (self->m_onData && frames > 0) {
                AudioChunk chunk;
                chunk.data = data;
                chunk.frames = frames;
                chunk.channels = spec->channels;
                chunk.sampleRate = int(spec->rate);
                chunk.isFloat = spec->format == PA_SAMPLE_FLOAT32LE;
                chunk.hostSeconds = stamp;
                self->m_onData(chunk);
            }
            self->m_framesSinceAnchor += frames;
            pa_stream_drop(s);
        }
    }

    // The server moved the stream. Just after it connected that is a server still placing its
    // streams as its devices come up: the capture of the default input reports it, and is
    // connected again to the default. A later move to another input is the user's, and stands
    // until the default input changes; one to a monitor is moved back by the check.
    static void onMoved(pa_stream *s, void *user)
    {
        auto *self = static_cast<PulseCapture *>(user);
        if (s != self->m_stream)
            return;
        if (self->m_options.target == AudioTarget::DefaultSinkMonitor) {
            self->keepOnMonitor_locked();
            return;
        }
        if (self->m_resolving)
            return;
        if (self->isOnAskedSource_locked()) {
            self->checkSoon_locked();
            return;
        }
        const QString device = QString::fromUtf8(pa_stream_get_device_name(s));
        qCDebug(audioLog) << self->m_options.streamName << "moved to" << device << "after" << audioHostSeconds() - self->m_readyAt << "s";
        if (audioHostSeconds() - self->m_readyAt > placingSeconds) {
            if (device != self->m_defaultSource) {
                self->m_userSource = device;
                self->m_userDefault = self->m_defaultSource;
            }
            self->checkSoon_locked();
            return;
        }
        self->report(AudioEvent::DeviceChanged, device);
    }

    // With the loop locked, once the computer audio's stream was moved. PulseAudio moves a stream
    // that records its default input to the new default input, and a monitor connected while it
    // was the only source (an output that comes up before any input, as after a restart) counts
    // as one: the stream would go on recording the microphone. A move onto another monitor is the
    // user's (a volume control) and stands; one onto an input is moved back to the monitor, or,
    // where that monitor is gone, a new stream reads the default output's.
    struct MoveBack
    {
        PulseCapture *self;
        pa_stream *stream;
        uint32_t streamIndex;
        QString device;
        bool askedMonitor = false; // the second question: the monitor's index
        bool onInput = false;
        uint32_t monitorIndex = PA_INVALID_INDEX;

        bool current() const
        {
            return !self->m_stopping && self->m_stream == stream && pa_stream_get_index(stream) == streamIndex;
        }
    };

    void keepOnMonitor_locked()
    {
        const char *device = m_stream ? pa_stream_get_device_name(m_stream) : nullptr;
        if (m_stopping || !device || QString::fromUtf8(device) == sourceName())
            return;
        auto *move = new MoveBack{this, m_stream, pa_stream_get_index(m_stream), QString::fromUtf8(device)};
        pa_operation *op = pa_context_get_source_info_by_name(m_conn->context, device, &PulseCapture::onMoveBackSource, move);
        if (op)
            pa_operation_unref(op);
        else
            delete move;
    }

    static void onMoveBackSource(pa_context *c, const pa_source_info *info, int eol, void *user)
    {
        auto *move = static_cast<MoveBack *>(user);
        if (eol == 0 && info) {
            if (move->askedMonitor)
                move->monitorIndex = info->index;
            else
                move->onInput = info->monitor_of_sink == PA_INVALID_INDEX;
            return;
        }
        PulseCapture *self = move->self;
        if (!move->current() || (!move->askedMonitor && !move->onInput)) {
            delete move;
            return;
        }
        pa_operation *op = nullptr;
        if (!move->askedMonitor) {
            qCDebug(audioLog) << self->m_options.streamName << "moved by the server to the input" << move->device
                              << "; back to" << self->sourceName();
            move->askedMonitor = true;
            op = pa_context_get_source_info_by_name(c, self->sourceName().toUtf8().constData(),
                                                    &PulseCapture::onMoveBackSource, move);
        } else if (move->monitorIndex == PA_INVALID_INDEX) {
            delete move;
            self->refollow_locked();
            return;
        } else {
            op = pa_context_move_source_output_by_index(c, move->streamIndex, move->monitorIndex,
                                                        &PulseCapture::onMovedBack, move);
        }
        if (op)
            pa_operation_unref(op);
        else
            delete move;
    }

    static void onMovedBack(pa_context *, int success, void *user)
    {
        auto *move = static_cast<MoveBack *>(user);
        PulseCapture *self = move->self;
        const bool current = move->current();
        delete move;
        if (current && !success) {
            qCDebug(audioLog) << self->m_options.streamName << "could not be moved back; connecting again";
            self->refollow_locked();
        }
    }

    // With the loop locked: a new stream on the default output's monitor, in place of this one.
    void refollow_locked()
    {
        dropStream_locked();
        follow(this, QString(), true);
    }

    static void onSubscribe(pa_context *c, pa_subscription_event_type_t type, uint32_t index, void *user)
    {
        auto *self = static_cast<PulseCapture *>(user);
        const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SOURCE
            || (facility == PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT && self->m_stream
                && index == pa_stream_get_index(self->m_stream)))
            self->checkSoon_locked();
        if (facility != PA_SUBSCRIPTION_EVENT_SERVER)
            return;
        self->checkSoon_locked();
        pa_operation *op = pa_context_get_server_info(c, &PulseCapture::onServerInfo, user);
        if (op)
            pa_operation_unref(op);
    }

    static void onServerInfo(pa_context *, const pa_server_info *info, void *user)
    {
        auto *self = static_cast<PulseCapture *>(user);
        if (!info || self->m_stopping || self->m_resolving)
            return;
        self->defaultsAre_locked(QString::fromUtf8(info->default_sink_name ? info->default_sink_name : ""),
                                 QString::fromUtf8(info->default_source_name ? info->default_source_name : ""));
    }

    // With the loop locked: the server's defaults are these now. The computer audio follows the
    // default output's monitor; a capture of the default input reports that it moved.
    void defaultsAre_locked(const QString &sink, const QString &source)
    {
        if (m_stopping)
            return;
        const bool sinkChanged = sink != m_defaultSink;
        const bool sourceChanged = source != m_defaultSource;
        m_defaultSink = sink;
        m_defaultSource = source;
        if (m_options.target == AudioTarget::DefaultSinkMonitor) {
            if (sinkChanged && !sink.isEmpty())
                follow(this, sink, false);
        } else if (sourceChanged) {
            qCDebug(audioLog) << "default input now" << source;
            report(AudioEvent::DeviceChanged, source);
        }
    }

    // With the loop locked, once the stream of the default input is up: checks begin.
    void startChecks_locked()
    {
        m_fastUntil = audioHostSeconds() + settleSeconds;
        m_checkTimer = pa_context_rttime_new(m_conn->context, pa_rtclock_now() + soonCheckUs,
                                             &PulseCapture::onCheckTimer, this);
    }

    void stopChecks_locked()
    {
        if (m_checkTimer)
            pa_threaded_mainloop_get_api(m_conn->loop)->time_free(m_checkTimer);
        m_checkTimer = nullptr;
        m_checking = false;
        m_checkSoon = false;
        m_checkStream = nullptr;
        m_movesMade = 0;
        m_movedAt = 0;
        m_monitorSince = 0;
        m_monitorReported = false;
        m_userSource.clear();
        m_userDefault.clear();
        m_freshPending = false;
        m_freshAgreed.clear();
        m_freshValidUntil = 0;
        m_freshBackoff = 1.0;
    }

    // With the loop locked: asks a new connection for the default input, unless a question is
    // under way; the answer comes to freshAnswer_locked.
    void askFresh_locked()
    {
        if (m_freshPending || !m_freshLink || m_stopping)
            return;
        m_freshPending = true;
        m_freshAskedFor = m_checkDefault;
        try {
            std::thread([link = m_freshLink] {
                const FreshDefault answer = askNewConnectionForDefaultInput();
                std::lock_guard guard(link->mutex);
                if (!link->capture)
                    return;
                PulseConnection::Locker lock(link->capture->m_conn->loop);
                link->capture->freshAnswer_locked(answer);
            }).detach();
        } catch (const std::system_error &) {
            // No thread to ask with: the next check asks again.
            m_freshPending = false;
        }
    }

    // With the loop locked: a new connection's answer. One told another input than this
    // connection, of a source that exists, means this connection is behind the server: the
    // capture reports a change of device, and its owner connects a new stream over a new
    // connection.
    void freshAnswer_locked(const FreshDefault &answer)
    {
        m_freshPending = false;
        if (m_stopping || !m_stream || !answer.ok)
            return;
        const double now = audioHostSeconds();
        if (answer.exists && answer.name != m_freshAskedFor) {
            bool listed = false;
            for (const SourceInfo &source : std::as_const(m_checkSources))
                listed = listed || source.name == answer.name;
            qCDebug(audioLog) << "this connection is told the default input is" << m_freshAskedFor
                              << "and a new connection" << answer.name << (answer.isMonitor ? "(a monitor)" : "")
                              << "; this connection" << (listed ? "lists" : "does not list") << answer.name
                              << "; for" << audioHostSeconds() - m_readyAt << "s on its stream: connecting again";
            m_freshAgreed.clear();
            report(AudioEvent::DeviceChanged, answer.name);
            return;
        }
        m_freshAgreed = m_freshAskedFor;
        if (now - m_readyAt < freshEarlySeconds) {
            m_freshValidUntil = now + freshEarlyValidSeconds;
        } else {
            m_freshValidUntil = now + m_freshBackoff;
            m_freshBackoff = std::min(m_freshBackoff * 2, freshLongestValidSeconds);
        }
        checkSoon_locked();
    }

    // News that may move the stream or the default: check shortly, and often for a while.
    void checkSoon_locked()
    {
        if (!m_checkTimer || m_stopping)
            return;
        m_fastUntil = audioHostSeconds() + settleSeconds;
        if (m_checkSoon)
            return;
        m_checkSoon = true;
        pa_context_rttime_restart(m_conn->context, m_checkTimer, pa_rtclock_now() + soonCheckUs);
    }

    void scheduleCheck_locked()
    {
        if (!m_checkTimer || m_stopping || m_checkSoon)
            return;
        const pa_usec_t after = audioHostSeconds() < m_fastUntil ? fastCheckUs : slowCheckUs;
        pa_context_rttime_restart(m_conn->context, m_checkTimer, pa_rtclock_now() + after);
    }

    bool checkStillValid_locked() const { return !m_stopping && m_stream && m_stream == m_checkStream; }

    void endCheck_locked()
    {
        m_checking = false;
        m_checkStream = nullptr;
        scheduleCheck_locked();
    }

    // A check asks three things in turn: the server's default input, the source the server
    // feeds the stream from, and the list of sources (names, and which are monitors).
    static void onCheckTimer(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *user)
    {
        auto *self = static_cast<PulseCapture *>(user);
        self->m_checkSoon = false;
        if (self->m_stopping || self->m_checking)
            return;
        if (!self->m_stream || pa_stream_get_state(self->m_stream) != PA_STREAM_READY) {
            self->scheduleCheck_locked();
            return;
        }
        self->m_checking = true;
        self->m_checkStream = self->m_stream;
        pa_operation *op = pa_context_get_server_info(self->m_conn->context, &PulseCapture::onCheckServer, self);
        if (op)
            pa_operation_unref(op);
        else
            self->endCheck_locked();
    }

    static void onCheckServer(pa_context *c, const pa_server_info *info, void *user)
    {
        auto *self = static_cast<PulseCapture *>(user);
        if (!info || !self->checkStillValid_locked()) {
            self->endCheck_locked();
            return;
        }
        self->m_checkDefault = QString::fromUtf8(info->default_source_name ? info->default_source_name : "");
        self->m_checkSourceIndex = PA_INVALID_INDEX;
        pa_operation *op = pa_context_get_source_output_info(c, pa_stream_get_index(self->m_stream),
                                                             &PulseCapture::onCheckOutput, self);
        if (op)
            pa_operation_unref(op);
        else
            self->endCheck_locked();
    }

    static void onCheckOutput(pa_context *c, const pa_source_output_info *info, int eol, void *user)
    {
        auto *self = static_cast<PulseCapture *>(user);
        if (eol == 0) {
            if (info)
                self->m_checkSourceIndex = info->source;
            return;
        }
        if (eol < 0 || !self->checkStillValid_locked()) {
            self->endCheck_locked();
            return;
        }
        self->m_checkSources.clear();
        pa_operation *op = pa_context_get_source_info_list(c, &PulseCapture::onCheckSource, self);
        if (op)
            pa_operation_unref(op);
        else
            self->endCheck_locked();
    }

    static void onCheckSource(pa_context *, const pa_source_info *info, int eol, void *user)
    {
        auto *self = static_cast<PulseCapture *>(user);
        if (eol == 0) {
            if (info)
                self->m_checkSources.append({info->index, QString::fromUtf8(info->name),
                                             info->monitor_of_sink != PA_INVALID_INDEX});
            return;
        }
        if (eol > 0 && self->checkStillValid_locked())
            self->checkedWhere_locked();
        self->endCheck_locked();
    }

    // With the loop locked: what a check found. A stream away from the default input is moved
    // to it (unless it is on the input the user chose); one on a monitor for a while is reported.
    void checkedWhere_locked()
    {
        const double now = audioHostSeconds();
        const SourceInfo *current = nullptr;
        const SourceInfo *wanted = nullptr;
        for (const SourceInfo &source : std::as_const(m_checkSources)) {
            if (source.index == m_checkSourceIndex)
                current = &source;
            if (source.name == m_checkDefault)
                wanted = &source;
        }
        if (!current || !wanted || wanted->index != current->index)
            qCDebug(audioLog) << "check: microphone stream" << pa_stream_get_index(m_stream) << "on" << m_checkSourceIndex
                          << (current ? current->name : QString()) << "default" << m_checkDefault
                          << "wanted" << (wanted ? wanted->name : QString()) << "moves" << m_movesMade
                          << "user" << m_userSource;
        if (!current) {
            // Not linked to a source (yet): the server is still placing it.
            m_fastUntil = now + settleSeconds;
            return;
        }
        {
            std::lock_guard guard(m_nameMutex);
            m_source = current->name;
        }
        if (!m_userSource.isEmpty()
            && (current->name != m_userSource || current->isMonitor || m_checkDefault != m_userDefault)) {
            m_userSource.clear();
            m_userDefault.clear();
        }
        const bool placed = !m_userSource.isEmpty() || (wanted && wanted->index == current->index);
        // A monitor as the stream's source or as this connection's default input is believed
        // only once a new connection is told the same default.
        bool confirmed = true;
        if (m_userSource.isEmpty() && (current->isMonitor || !wanted || wanted->isMonitor)) {
            confirmed = m_freshAgreed == m_checkDefault && now < m_freshValidUntil;
            if (!confirmed)
                askFresh_locked();
        } else {
            m_freshBackoff = 1.0;
        }
        if (placed && now - m_movedAt >= moveClaimSeconds)
            m_movesMade = 0;
        if (!placed && wanted && wanted->isMonitor && !confirmed) {
            // Moved onto the monitor once the answer agrees.
            m_fastUntil = now + settleSeconds;
        } else if (!placed) {
            m_fastUntil = now + settleSeconds;
            if (wanted && ++m_movesMade == movesBeforeReconnect) {
                qCDebug(audioLog) << "moves did not take: reconnecting";
                report(AudioEvent::DeviceChanged, wanted->name);
            }
            if (wanted) {
                // The default is followed here, so news of it asks for no new connection.
                m_defaultSource = wanted->name;
                {
                    std::lock_guard guard(m_nameMutex);
                    m_source = wanted->name;
                }
                m_movedAt = now;
                pa_operation *op = pa_context_move_source_output_by_index(
                    m_conn->context, pa_stream_get_index(m_stream), wanted->index,
                    [](pa_context *c, int ok, void *) {
                        if (!ok)
                            qCDebug(audioLog) << "move refused:" << pa_strerror(pa_context_errno(c));
                    },
                    nullptr);
                if (op)
                    pa_operation_unref(op);
            }
        }
        if (current->isMonitor) {
            if (m_monitorSince == 0)
                m_monitorSince = now;
            if (!m_monitorReported && now - m_monitorSince >= monitorGraceSeconds) {
                m_monitorReported = true;
                reportSource(true, current->name);
            }
        } else {
            m_monitorSince = 0;
            if (m_monitorReported) {
                m_monitorReported = false;
                reportSource(false, current->name);
            }
        }
    }

    void reportSource(bool recordsMonitor, const QString &source)
    {
        if (!m_stopping && m_onSource)
            m_onSource(recordsMonitor, source);
    }
};

class PulseBackend final : public AudioBackend
{
public:
    std::unique_ptr<AudioCaptureStream> createCapture(const AudioCaptureOptions &options) override
    {
        return std::make_unique<PulseCapture>(options);
    }

    bool microphoneAvailable() override
    {
        try {
            PulseConnection conn;
            conn.open(QStringLiteral("Tovrin"));
            PulseConnection::Locker lock(conn.loop);
            const auto names = conn.serverNames();
            if (names.defaultSource.isEmpty())
                return false;
            for (const auto &s : conn.sources()) {
                if (s.name == names.defaultSource)
                    return true;
            }
            return false;
        } catch (const AudioError &) {
            return false;
        }
    }

    bool waitForServer(int timeoutMs, const std::atomic<bool> &cancelled) override
    {
        // A restarting server refuses connections (or has no socket yet) until it is up: try
        // again every 100 ms. Each try fails at once, so this costs next to nothing.
        const double deadline = audioHostSeconds() + timeoutMs / 1000.0;
        for (;;) {
            try {
                PulseConnection conn;
                conn.open(QStringLiteral("Tovrin"));
                return true;
            } catch (const AudioError &) {
            }
            if (cancelled || audioHostSeconds() >= deadline)
                return false;
            const timespec pause{0, 100'000'000};
            nanosleep(&pause, nullptr);
            if (cancelled)
                return false;
        }
    }

    bool systemAudioAvailable() override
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
};

} // namespace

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

bool AudioBackend::waitForServer(int, const std::atomic<bool> &)
{
    return true;
}

AudioBackend &AudioBackend::shared()
{
    static PulseBackend pulse;
    return pulse;
}
