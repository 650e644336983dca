#include "PulseCapture.h"

#include <QDebug>

#include <algorithm>

namespace {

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
// What the server may hold for a stream that is not read: 4 MiB, about 11 s of 48 kHz stereo
// float and 0.6 s at 192 kHz with eight channels, so that a busy machine that keeps the capture's
// thread from running for a while loses nothing. Asked for, not left to the server's default.
constexpr uint32_t maxBufferBytes = 4u << 20;
// Audio a stream delivers later than the clock says, by more than this, over a stretch of this
// many seconds, is counted as lost: less than that is the server's scheduling.
constexpr double missingThreshold = 0.03;
constexpr double missingStretchSeconds = 2.0;

} // namespace

void PulseCapture::start()
{
    stop();
    auto connection = std::make_unique<PulseConnection>();
    connection->open(QStringLiteral("Tovrin"));
    m_conn = std::move(connection);
    m_check = std::make_unique<InputPlacementCheck>(*m_conn, static_cast<InputPlacementCheck::Capture &>(*this));
    std::optional<AudioError> error;
    {
        PulseConnection::Locker lock(m_conn->loop);
        // A lost connection (the server quit or restarted) ends the capture even while no
        // stream is connected, for example between two outputs of the computer's audio.
        pa_context_set_state_callback(m_conn->context, &PulseCapture::onContextState, this);
        error = connect_locked();
        if (!error && m_options.target == AudioTarget::DefaultSource)
            m_check->start_locked();
    }
    if (error) {
        stop();
        throw *error;
    }
}

void PulseCapture::stop()
{
    if (m_check)
        m_check->detach();
    if (!m_conn)
        return;
    {
        PulseConnection::Locker lock(m_conn->loop);
        m_stopping = true;
        dropStream_locked();
        m_check->stop_locked();
    }
    m_conn->close();
    m_conn.reset();
    m_check.reset();
    m_stopping = false;
    m_failedReported = false;
    setSourceName(QString());
}

QString PulseCapture::sourceName() const
{
    std::lock_guard guard(m_nameMutex);
    return m_source;
}

void PulseCapture::setSourceName(const QString &source)
{
    std::lock_guard guard(m_nameMutex);
    m_source = source;
}

// With the loop locked: follows changes of the server's defaults, resolves the source by
// name and connects to it. The defaults are read once more when the stream is up: one that
// changed while connecting (before the subscription took hold, or while its news was on the
// way) is acted on here, and every later change reaches onServerInfo.
std::optional<AudioError> PulseCapture::connect_locked()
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
std::optional<AudioError> PulseCapture::connectOnce_locked()
{
    const auto names = m_conn->serverNames();
    if (!names.ok)
        return AudioError(AudioError::Kind::ServerUnavailable, PulseConnection::unavailableText());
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
bool PulseCapture::isOnAskedSource_locked() const
{
    const char *device = m_stream ? pa_stream_get_device_name(m_stream) : nullptr;
    return !device || QString::fromUtf8(device) == sourceName();
}

bool PulseCapture::sourceExists(const QString &name)
{
    for (const auto &s : m_conn->sources()) {
        if (s.name == name)
            return true;
    }
    return false;
}

pa_sample_spec PulseCapture::requestedSpec() const
{
    pa_sample_spec spec{};
    spec.format = m_options.int16 ? PA_SAMPLE_S16LE : PA_SAMPLE_FLOAT32LE;
    spec.rate = m_options.sampleRate > 0 ? uint32_t(m_options.sampleRate) : 48000;
    spec.channels = m_options.channels > 0 ? uint8_t(m_options.channels) : 2;
    return spec;
}

// With the loop locked. Creates and connects the record stream; waits when asked to.
bool PulseCapture::connectStream_locked(const QString &source, QString *problem, bool waitReady)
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
    pa_stream_set_overflow_callback(m_stream, &PulseCapture::onOverflow, this);

    pa_buffer_attr attr{};
    attr.maxlength = maxBufferBytes;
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
    m_missingSinceAnchor = 0;
    m_stretchFrames = 0;
    m_specKnown = false;
    if (pa_stream_connect_record(m_stream, source.toUtf8().constData(), &attr, pa_stream_flags_t(flags)) < 0) {
        *problem = QStringLiteral("The sound server refused the recording stream.");
        dropStream_locked();
        return false;
    }
    setSourceName(source);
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

void PulseCapture::dropStream_locked()
{
    if (!m_stream)
        return;
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    pa_stream_set_moved_callback(m_stream, nullptr, nullptr);
    pa_stream_set_overflow_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
}

void PulseCapture::report(AudioEvent event, const QString &detail)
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

void PulseCapture::onContextState(pa_context *c, void *user)
{
    auto *self = static_cast<PulseCapture *>(user);
    pa_threaded_mainloop_signal(self->m_conn->loop, 0);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(c)))
        self->report(AudioEvent::Failed, PulseConnection::unavailableText());
}

void PulseCapture::onStreamState(pa_stream *s, void *user)
{
    auto *self = static_cast<PulseCapture *>(user);
    pa_threaded_mainloop_signal(self->m_conn->loop, 0);
    const pa_stream_state_t state = pa_stream_get_state(s);
    if (s != self->m_stream || (state != PA_STREAM_FAILED && state != PA_STREAM_TERMINATED))
        return;
    if (!self->m_conn->good()) {
        self->report(AudioEvent::Failed, PulseConnection::unavailableText());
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

struct PulseCapture::FollowRequest
{
    PulseCapture *self;
    bool afterFailure;
    bool found = false;
};

// Connects to the monitor of the given output, or of the default output when sink is empty.
void PulseCapture::follow(PulseCapture *self, const QString &sink, bool afterFailure)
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

void PulseCapture::onFollowSink(pa_context *, const pa_sink_info *info, int eol, void *user)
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

void PulseCapture::onRead(pa_stream *s, size_t readable, void *user)
{
    auto *self = static_cast<PulseCapture *>(user);
    if (s != self->m_stream)
        return;
    if (!self->m_specKnown) {
        self->m_spec = *pa_stream_get_sample_spec(s);
        self->m_specKnown = true;
    }
    const pa_sample_spec *spec = &self->m_spec;
    const size_t frameSize = pa_frame_size(spec);
    // The library calls this with what it holds, after each piece it received: reading that much
    // leaves nothing, and saves the call that would find so (each call also asks the kernel for
    // the process id). Anything that came on top of it waits for the next call, lost never.
    size_t left = readable;
    while (left > 0) {
        const void *data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0)
            break;
        left -= std::min(left, bytes);
        const qint64 frames = qint64(bytes / frameSize);
        if (!data) {
            // A hole: time passed without audio; keep the clock moving.
            self->m_framesSinceAnchor += frames;
            pa_stream_drop(s);
            continue;
        }
        // The end of this buffer was captured no later than now, so the stream started no
        // later than now minus every frame read so far. The tightest such bound is the
        // anchor; counting frames from it keeps buffers back to back.
        const double now = audioHostSeconds();
        const double bound = now - double(self->m_framesSinceAnchor + frames) / spec->rate;
        if (!self->m_anchored) {
            // Frames of holes before the first audio count from the anchor as well.
            self->m_anchored = true;
            self->m_anchor = bound;
            self->m_missingSinceAnchor = 0;
            self->m_stretchFrames = 0;
        } else if (bound < self->m_anchor) {
            // Audio on time again below the old anchor: nothing of what was found missing stands.
            self->m_missingSinceAnchor = 0;
            self->m_anchor = bound;
        }
        // A bound later than the anchor is audio that never came, or a thread that was kept from
        // running: that one reads the buffers that waited meanwhile all at once, the first of them
        // late and the last on time. So only the lowest bound over a stretch of audio counts: later
        // than the anchor (past what was already found) it is audio lost, counted; half a second
        // or more, the anchor moves up by it, so that what follows keeps its place in time (the
        // writer fills the gap with silence). A stretch lasts as long in host time as in audio:
        // one begun among the buffers of a long stall also holds the first read on time after
        // them, so a stall alone, however long, moves nothing.
        if (self->m_stretchFrames == 0) {
            self->m_stretchLowest = bound;
            self->m_stretchBegan = now;
        } else if (bound < self->m_stretchLowest) {
            self->m_stretchLowest = bound;
        }
        self->m_stretchFrames += frames;
        if (self->m_stretchFrames >= qint64(missingStretchSeconds * spec->rate)
            && now - self->m_stretchBegan >= missingStretchSeconds) {
            const double missing = self->m_stretchLowest - self->m_anchor - self->m_missingSinceAnchor;
            if (missing > missingThreshold) {
                self->noteMissing_locked(missing);
                if (missing >= 0.5)
                    self->m_anchor += missing;
                else
                    self->m_missingSinceAnchor += missing;
            }
            self->m_stretchFrames = 0;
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

void PulseCapture::noteMissing_locked(double seconds)
{
    countAudioShortfall(seconds);
    qCWarning(audioLog).nospace() << m_options.streamName << ": " << qRound(seconds * 1000) << " ms of audio missing, " << audioCaptureLosses().shortfalls << " such in this run";
}

// The server says the stream's buffer ran over (PulseAudio tells only playback streams so; a
// record stream's loss shows as a shortfall above).
void PulseCapture::onOverflow(pa_stream *s, void *user)
{
    auto *self = static_cast<PulseCapture *>(user);
    if (s != self->m_stream)
        return;
    countAudioOverflow();
    qCWarning(audioLog) << self->m_options.streamName << "buffer overflow," << audioCaptureLosses().overflows
                        << "in this run";
}

// The server moved the stream. Just after it connected that is a server still placing its
// streams as its devices come up: the capture of the default input reports it, and is
// connected again to the default. A later move to another input is the user's, and stands
// until the default input changes; one to a monitor is moved back by the check.
void PulseCapture::onMoved(pa_stream *s, void *user)
{
    auto *self = static_cast<PulseCapture *>(user);
    if (s != self->m_stream)
        return;
    self->m_specKnown = false;
    if (self->m_options.target == AudioTarget::DefaultSinkMonitor) {
        self->keepOnMonitor_locked();
        return;
    }
    if (self->m_resolving)
        return;
    if (self->isOnAskedSource_locked()) {
        self->m_check->soon_locked();
        return;
    }
    const QString device = QString::fromUtf8(pa_stream_get_device_name(s));
    qCDebug(audioLog) << self->m_options.streamName << "moved to" << device << "after" << audioHostSeconds() - self->m_readyAt << "s";
    if (audioHostSeconds() - self->m_readyAt > placingSeconds) {
        if (device != self->m_defaultSource)
            self->m_check->userChose_locked(device, self->m_defaultSource);
        self->m_check->soon_locked();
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
struct PulseCapture::MoveBack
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

void PulseCapture::keepOnMonitor_locked()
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

void PulseCapture::onMoveBackSource(pa_context *c, const pa_source_info *info, int eol, void *user)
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

void PulseCapture::onMovedBack(pa_context *, int success, void *user)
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
void PulseCapture::refollow_locked()
{
    dropStream_locked();
    follow(this, QString(), true);
}

void PulseCapture::onSubscribe(pa_context *c, pa_subscription_event_type_t type, uint32_t index, void *user)
{
    auto *self = static_cast<PulseCapture *>(user);
    const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_SOURCE
        || (facility == PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT && self->m_stream
            && index == pa_stream_get_index(self->m_stream)))
        self->m_check->soon_locked();
    if (facility != PA_SUBSCRIPTION_EVENT_SERVER)
        return;
    self->m_check->soon_locked();
    pa_operation *op = pa_context_get_server_info(c, &PulseCapture::onServerInfo, user);
    if (op)
        pa_operation_unref(op);
}

void PulseCapture::onServerInfo(pa_context *, const pa_server_info *info, void *user)
{
    auto *self = static_cast<PulseCapture *>(user);
    if (!info || self->m_stopping || self->m_resolving)
        return;
    self->defaultsAre_locked(QString::fromUtf8(info->default_sink_name ? info->default_sink_name : ""),
                             QString::fromUtf8(info->default_source_name ? info->default_source_name : ""));
}

// With the loop locked: the server's defaults are these now. The computer audio follows the
// default output's monitor; a capture of the default input reports that it moved.
void PulseCapture::defaultsAre_locked(const QString &sink, const QString &source)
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

void PulseCapture::movedTo(const QString &source)
{
    m_defaultSource = source;
    setSourceName(source);
}

void PulseCapture::recordsMonitor(bool monitor, const QString &source)
{
    if (!m_stopping && m_onSource)
        m_onSource(monitor, source);
}
