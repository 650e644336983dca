#include "MicrophoneCapture.h"

#include "recorder/AudioSamples.h"
#include "recorder/CaptureError.h"
#include "recorder/CapturePipeline.h"

#include <QPointer>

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

void MicrophoneCapture::start()
{
    stop();
    AudioBackend &backend = m_backend ? *m_backend : AudioBackend::shared();
    AudioCaptureOptions options;
    options.target = AudioTarget::DefaultSource;
    options.streamName = QStringLiteral("Microphone");
    options.bufferMs = 100; // fewer wake-ups; recording needs no low latency
    auto stream = backend.createCapture(options);
    // The handler holds the pipeline, not this object.
    std::shared_ptr<CapturePipeline> pipeline = m_pipeline;
    stream->setDataHandler([pipeline](const AudioChunk &chunk) {
        if (auto samples = AudioSamples::mono(chunk))
            pipeline->ingest(CaptureTrack::microphone, *samples, chunk.sampleRate, chunk.hostSeconds);
    });
    QPointer<MicrophoneCapture> self(this);
    AudioCaptureStream *raw = stream.get();
    stream->setEventHandler([self, raw](AudioEvent event, const QString &) {
        // A failed stream is left to the recorder's watchdog, which notices the silence.
        if (event != AudioEvent::DeviceChanged)
            return;
        QMetaObject::invokeMethod(
            self, [self, raw] {
                if (self && self->m_stream.get() == raw && self->onConfigurationChange)
                    self->onConfigurationChange();
            },
            Qt::QueuedConnection);
    });
    try {
        stream->start();
    } catch (const AudioError &error) {
        if (error.kind() == AudioError::Kind::NoDevice)
            throw CaptureError(CaptureError::Kind::noMicrophone);
        throw;
    }
    m_stream = std::move(stream);
}

void MicrophoneCapture::stop()
{
    if (!m_stream)
        return;
    auto stream = std::move(m_stream);
    stream->stop();
}
