/*
 * Keeps one capture stream on the system's audio output and feeds its data into the pipeline's
 * system-audio track. start() connects and stop() closes the stream on a pool thread, so m_lock
 * guards the shared stream state, and m_generation tells a returning start() whether a stop() came
 * in between. Stream events are queued back to this object's thread, where streamEnded() sorts
 * them by stream pointer and calls onStopped when the current stream ended by itself.
 */
#include "SystemAudioCapture.h"

#include "recorder/CaptureError.h"
#include "recorder/CapturePipeline.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <utility>

SystemAudioCapture::SystemAudioCapture(std::shared_ptr<CapturePipeline> pipeline, AudioBackend *backend, QObject *parent)
    : QObject(parent)
    , m_pipeline(std::move(pipeline))
    , m_backend(backend)
{
}

// No coroutine can be awaited here, so the stream is stopped on the calling thread, with m_lock
// already released.
SystemAudioCapture::~SystemAudioCapture()
{
    std::shared_ptr<AudioCaptureStream> stream;
    {
        std::lock_guard guard(m_lock);
        stream = std::move(m_stream);
    }
    if (stream)
        stream->stop();
}

bool SystemAudioCapture::isCapturing() const
{
    // False while start() is still connecting, since m_stream is set only after the connection
    // succeeds.
    std::lock_guard guard(m_lock);
    return m_stream != nullptr;
}

QString SystemAudioCapture::sourceName() const
{
    std::lock_guard guard(m_lock);
    return m_stream ? m_stream->sourceName() : QString();
}

QCoro::Task<> SystemAudioCapture::start()
{
    co_await stop();
    AudioBackend &backend = m_backend ? *m_backend : AudioBackend::shared();
    AudioCaptureOptions options;
    options.target = AudioTarget::DefaultSinkMonitor;
    options.streamName = QStringLiteral("Computer audio");
    options.bufferMs = 100; // fewer wake-ups; recording needs no low latency
    std::shared_ptr<AudioCaptureStream> stream = backend.createCapture(options);
    std::shared_ptr<CapturePipeline> pipeline = m_pipeline;
    stream->setDataHandler(CapturePipeline::feeder(pipeline, CaptureTrack::systemAudio));
    QPointer<SystemAudioCapture> self(this);
    AudioCaptureStream *raw = stream.get();
    // raw serves only as an identity to compare, never to reach the stream; a shared_ptr here
    // would make the stream keep itself alive through its own handler.
    stream->setEventHandler([self, raw](AudioEvent event, const QString &) {
        if (event == AudioEvent::DeviceChanged)
            return;
        const bool userStopped = event == AudioEvent::Killed;
        QMetaObject::invokeMethod(
            self, [self, raw, userStopped] {
                if (self)
                    self->streamEnded(raw, userStopped);
            },
            Qt::QueuedConnection);
    });

    quint64 generation;
    {
        std::lock_guard guard(m_lock);
        // On a fresh object the stop() above makes the generation 1 and this makes it 2; a stop()
        // during the connection makes it 3, and the comparison below then fails.
        generation = ++m_generation;
        m_connecting = raw;
        m_endedWhileConnecting.reset();
    }
    // Connecting waits for the server; keep that off the main thread.
    // (Named futures: gcc 12 mishandles temporaries inside co_await expressions.)
    QFuture<std::exception_ptr> starting = QtConcurrent::run([stream]() -> std::exception_ptr {
        try {
            stream->start();
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    });
    std::exception_ptr failure = co_await starting;
    std::optional<bool> endedEarly;
    {
        std::lock_guard guard(m_lock);
        // An overlapping start() may have put its own stream here, which must stay.
        if (m_connecting == raw) {
            m_connecting = nullptr;
            endedEarly = std::exchange(m_endedWhileConnecting, std::nullopt);
        }
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const AudioError &error) {
            if (error.kind() == AudioError::Kind::NoDevice)
                throw CaptureError(CaptureError::Kind::noDisplay);
            throw;
        }
    }
    bool current;
    {
        std::lock_guard guard(m_lock);
        // Comparing and storing under one lock leaves no gap in which a stop() could miss the
        // stream.
        current = m_generation == generation;
        if (current)
            m_stream = stream;
    }
    if (!current) { // stopped while connecting
        // stop() could not see this stream, as it was not in m_stream yet, so it is closed here;
        // start() then returns without an exception.
        stream->stop();
        co_return;
    }
    if (endedEarly) {
        // The stream ended before it was taken on; report that now, after the caller has seen
        // the start succeed, as if the end had come a moment later.
        const bool userStopped = *endedEarly;
        QPointer<SystemAudioCapture> self(this);
        QMetaObject::invokeMethod(
            this, [self, raw, userStopped] {
                if (self)
                    self->streamEnded(raw, userStopped);
            },
            Qt::QueuedConnection);
    }
}

void SystemAudioCapture::streamEnded(AudioCaptureStream *raw, bool userStopped)
{
    std::shared_ptr<AudioCaptureStream> ended;
    {
        std::lock_guard guard(m_lock);
        if (m_stream.get() != raw) {
            // The end of a stream start() has not yet taken on is kept for start() to report;
            // one from a stream that is no longer the current one is ignored.
            if (m_connecting == raw)
                m_endedWhileConnecting = userStopped;
            return;
        }
        // Cleared before onStopped, so the callback sees isCapturing() false and a second report
        // for raw is ignored.
        ended = std::move(m_stream);
        ++m_generation;
    }
    ended->stop();
    if (onStopped)
        onStopped(userStopped);
}

QCoro::Task<> SystemAudioCapture::stop()
{
    std::shared_ptr<AudioCaptureStream> stream;
    {
        std::lock_guard guard(m_lock);
        stream = std::move(m_stream);
        // Counted up even with no stream, which is how a start() still connecting learns that it
        // was cancelled.
        ++m_generation;
    }
    if (!stream)
        co_return;
    QFuture<void> stopping = QtConcurrent::run([stream] { stream->stop(); });
    co_await stopping;
}
