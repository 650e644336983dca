#include "MicrophoneCapture.h"

#include "recorder/CaptureError.h"
#include "recorder/CapturePipeline.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

namespace {

[[noreturn]] void rethrowStartFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AudioError &error) {
        if (error.kind() == AudioError::Kind::NoDevice)
            throw CaptureError(CaptureError::Kind::noMicrophone);
        throw;
    }
}

} // namespace

MicrophoneCapture::MicrophoneCapture(std::shared_ptr<CapturePipeline> pipeline, AudioBackend *backend, QObject *parent)
    : QObject(parent)
    , m_pipeline(std::move(pipeline))
    , m_backend(backend)
{
}

MicrophoneCapture::~MicrophoneCapture()
{
    stop();
}

AudioBackend &MicrophoneCapture::backend() const
{
    return m_backend ? *m_backend : AudioBackend::shared();
}

std::shared_ptr<AudioCaptureStream> MicrophoneCapture::makeStream(quint64 *number)
{
    const quint64 id = ++m_lastNumber;
    *number = id;
    AudioCaptureOptions options;
    options.target = AudioTarget::DefaultSource;
    options.streamName = QStringLiteral("Microphone");
    options.bufferMs = 100; // fewer wake-ups; recording needs no low latency
    std::shared_ptr<AudioCaptureStream> stream = backend().createCapture(options);
    // The handler holds the pipeline, not this object.
    std::shared_ptr<CapturePipeline> pipeline = m_pipeline;
    stream->setDataHandler(CapturePipeline::feeder(pipeline, CaptureTrack::microphone));
    QPointer<MicrophoneCapture> self(this);
    // Every end of the stream asks for a restart: a changed default input, and equally a stream
    // the server ended or lost with the server itself. Waiting for the silence watchdog would
    // leave the microphone track empty for seconds.
    stream->setEventHandler([self, id](AudioEvent, const QString &) {
        QMetaObject::invokeMethod(
            self, [self, id] {
                if (self)
                    self->streamReported(id);
            },
            Qt::QueuedConnection);
    });
    stream->setSourceHandler([self, id](bool recordsMonitor, const QString &) {
        QMetaObject::invokeMethod(
            self, [self, id, recordsMonitor] {
                if (self)
                    self->sourceReported(id, recordsMonitor);
            },
            Qt::QueuedConnection);
    });
    return stream;
}

void MicrophoneCapture::start()
{
    stop();
    quint64 number = 0;
    std::shared_ptr<AudioCaptureStream> stream = makeStream(&number);
    try {
        stream->start();
    } catch (...) {
        rethrowStartFailure(std::current_exception());
    }
    m_stream = std::move(stream);
    m_streamNumber = number;
}

void MicrophoneCapture::stop()
{
    if (m_attempt) {
        m_attempt->cancelled = true;
        m_attempt.reset();
    }
    if (!m_stream)
        return;
    auto stream = std::move(m_stream);
    m_streamNumber = 0;
    stream->stop();
}

QCoro::Task<> MicrophoneCapture::restart(int serverWaitMs)
{
    stop();
    auto attempt = std::make_shared<Attempt>();
    m_attempt = attempt;
    std::shared_ptr<AudioCaptureStream> stream = makeStream(&attempt->stream);
    AudioBackend *audio = &backend();
    // Connecting waits for the server; keep that off the main thread.
    // (Named future: gcc 12 mishandles temporaries inside co_await expressions.)
    QFuture<std::exception_ptr> starting = QtConcurrent::run([audio, stream, attempt, serverWaitMs]() -> std::exception_ptr {
        try {
            const double deadline = audioHostSeconds() + serverWaitMs / 1000.0;
            // A server that is gone now is restarting: wait for it, and give it a moment to
            // bring its devices back, since it accepts connections a little before that.
            const bool comingBack = !audio->waitForServer(0, attempt->cancelled);
            for (;;) {
                if (comingBack)
                    audio->waitForServer(int(std::max(0.0, deadline - audioHostSeconds()) * 1000), attempt->cancelled);
                if (attempt->cancelled)
                    return nullptr;
                try {
                    stream->start();
                    return nullptr;
                } catch (const AudioError &error) {
                    // A server coming back may also refuse or leave unstarted a stream to a
                    // device it is still setting up.
                    if (!comingBack || audioHostSeconds() >= deadline)
                        throw;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        } catch (...) {
            return std::current_exception();
        }
    });
    QPointer<MicrophoneCapture> self(this);
    std::exception_ptr failure = co_await starting;
    if (!self || attempt->cancelled || self->m_attempt != attempt) {
        stream->stop();
        co_return;
    }
    self->m_attempt.reset();
    if (failure)
        rethrowStartFailure(failure);
    self->m_stream = std::move(stream);
    self->m_streamNumber = attempt->stream;
    const quint64 number = attempt->stream;
    if (attempt->recordsMonitor) {
        // Told after the caller has taken on the new stream.
        const bool recordsMonitor = *attempt->recordsMonitor;
        QMetaObject::invokeMethod(
            self, [self, number, recordsMonitor] {
                if (self)
                    self->sourceReported(number, recordsMonitor);
            },
            Qt::QueuedConnection);
    }
    if (attempt->changed) {
        // The default input changed, or the stream ended, while it was connecting.
        QMetaObject::invokeMethod(
            self, [self, number] {
                if (self)
                    self->streamReported(number);
            },
            Qt::QueuedConnection);
    }
}

void MicrophoneCapture::streamReported(quint64 number)
{
    if (m_attempt && m_attempt->stream == number) {
        // Still connecting: acted on once the stream is taken on.
        m_attempt->changed = true;
        return;
    }
    if (m_stream && m_streamNumber == number && onConfigurationChange)
        onConfigurationChange();
}

void MicrophoneCapture::sourceReported(quint64 number, bool recordsMonitor)
{
    if (m_attempt && m_attempt->stream == number) {
        m_attempt->recordsMonitor = recordsMonitor;
        return;
    }
    if (m_stream && m_streamNumber == number && onSourceChange)
        onSourceChange(recordsMonitor);
}
