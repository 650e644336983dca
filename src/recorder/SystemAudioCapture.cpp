#include "SystemAudioCapture.h"

#include "recorder/AudioSamples.h"
#include "recorder/CaptureError.h"
#include "recorder/CapturePipeline.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

SystemAudioCapture::SystemAudioCapture(std::shared_ptr<CapturePipeline> pipeline, AudioBackend *backend, QObject *parent)
    : QObject(parent)
    , m_pipeline(std::move(pipeline))
    , m_backend(backend)
{
}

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
    stream->setDataHandler([pipeline](const AudioChunk &chunk) {
        if (auto samples = AudioSamples::mono(chunk))
            pipeline->ingest(CaptureTrack::systemAudio, *samples, chunk.sampleRate, chunk.hostSeconds);
    });
    QPointer<SystemAudioCapture> self(this);
    AudioCaptureStream *raw = stream.get();
    stream->setEventHandler([self, raw](AudioEvent event, const QString &) {
        if (event == AudioEvent::DeviceChanged)
            return;
        const bool userStopped = event == AudioEvent::Killed;
        QMetaObject::invokeMethod(
            self, [self, raw, userStopped] {
                if (!self)
                    return;
                std::shared_ptr<AudioCaptureStream> ended;
                {
                    std::lock_guard guard(self->m_lock);
                    // A report from a stream that is no longer the current one is ignored.
                    if (self->m_stream.get() != raw)
                        return;
                    ended = std::move(self->m_stream);
                    ++self->m_generation;
                }
                ended->stop();
                if (self->onStopped)
                    self->onStopped(userStopped);
            },
            Qt::QueuedConnection);
    });

    quint64 generation;
    {
        std::lock_guard guard(m_lock);
        generation = ++m_generation;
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
        current = m_generation == generation;
        if (current)
            m_stream = stream;
    }
    if (!current) // stopped while connecting
        stream->stop();
}

QCoro::Task<> SystemAudioCapture::stop()
{
    std::shared_ptr<AudioCaptureStream> stream;
    {
        std::lock_guard guard(m_lock);
        stream = std::move(m_stream);
        ++m_generation;
    }
    if (!stream)
        co_return;
    QFuture<void> stopping = QtConcurrent::run([stream] { stream->stop(); });
    co_await stopping;
}
