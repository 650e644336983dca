/*
 * Records the microphone at 48 kHz, resamples each piece on the audio thread and cuts the result
 * into fixed-size chunks on a serial thread for onChunk. Samples pass from the stream's data
 * handler through Converter to append(), while stream events go to reportStop() on the owner's
 * thread. Each start() and stop() raises the atomic m_generation, and work queued under an older
 * number is dropped when it runs. stop() also queues the clearing of m_carry, so leftovers of one
 * start never join the next.
 */
#include "TutorMicrophone.h"

#include <QPointer>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cmath>

TutorMicrophoneError::TutorMicrophoneError(Kind kind)
    : TovrinError(sentence(kind))
    , m_kind(kind)
{
}

QString TutorMicrophoneError::sentence(Kind kind)
{
    switch (kind) {
    case Kind::noMicrophone:
        return QStringLiteral("No microphone was found. Connect one, or choose an input in Sound settings.");
    case Kind::unsupportedFormat:
        return QStringLiteral("The microphone's audio could not be converted for the tutor.");
    }
    return {};
}

namespace {

// 48 kHz mono float to 16 kHz mono signed 16-bit.
struct Converter
{
    SwrContext *swr = nullptr;
    // swr_free() accepts a null context, so a Converter whose open() failed early can be destroyed
    // too.
    ~Converter() { swr_free(&swr); }

    bool open()
    {
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        if (swr_alloc_set_opts2(&swr, &mono, AV_SAMPLE_FMT_S16, TutorMicrophone::targetRate, &mono,
                                AV_SAMPLE_FMT_FLT, TutorMicrophone::inputRate, 0, nullptr) < 0)
            return false;
        return swr_init(swr) >= 0;
    }

    // Empty optional on failure.
    std::optional<QByteArray> convert(const float *samples, int frames)
    {
        // 1024 frames give ceil(341.33) + 64 = 406 samples of room, or 812 bytes at two bytes
        // each; the margin leaves space for samples the resampler held back from earlier calls.
        const int capacity = int(std::ceil(double(frames) * TutorMicrophone::targetRate / TutorMicrophone::inputRate)) + 64;
        QByteArray out(capacity * 2, Qt::Uninitialized);
        auto *dst = reinterpret_cast<uint8_t *>(out.data());
        const auto *src = reinterpret_cast<const uint8_t *>(samples);
        const int produced = swr_convert(swr, &dst, capacity, &src, frames);
        if (produced < 0)
            return std::nullopt;
        // swr_convert() counts samples, not bytes: 341 produced samples leave 682 bytes.
        out.resize(produced * 2);
        return out;
    }
};

} // namespace

TutorMicrophone::TutorMicrophone(AudioBackend *backend, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
{
    m_queueThread.setObjectName(QStringLiteral("tutor-mic"));
    m_queue = new QObject;
    m_queue->moveToThread(&m_queueThread);
    connect(&m_queueThread, &QThread::finished, m_queue, &QObject::deleteLater);
    m_queueThread.start();
}

TutorMicrophone::~TutorMicrophone()
{
    stop();
    m_queueThread.quit();
    m_queueThread.wait();
}

QString TutorMicrophone::sourceName() const
{
    return m_stream ? m_stream->sourceName() : QString();
}

void TutorMicrophone::start()
{
    stop();
    AudioBackend &backend = m_backend ? *m_backend : AudioBackend::shared();
    AudioCaptureOptions options;
    options.target = AudioTarget::EchoCancelledSource;
    options.sampleRate = inputRate;
    options.channels = 1;
    options.bufferMs = 21; // about 1024 frames
    options.streamName = QStringLiteral("Tutor microphone");
    options.mediaRole = QStringLiteral("phone");

    auto converter = std::make_shared<Converter>();
    if (!converter->open())
        throw TutorMicrophoneError(TutorMicrophoneError::Kind::unsupportedFormat);

    const quint64 g = ++m_generation;
    auto stream = backend.createCapture(options);
    QPointer<TutorMicrophone> self(this);
    QObject *queue = m_queue;
    stream->setDataHandler([self, converter, queue, g, this](const AudioChunk &chunk) {
        // Runs on the audio thread: convert once, then hand the bytes to the serial thread.
        std::optional<QByteArray> bytes;
        // Anything but 48 kHz mono float leaves bytes unset and is reported like a failed
        // conversion.
        if (chunk.isFloat && chunk.channels == 1 && chunk.sampleRate == inputRate)
            bytes = converter->convert(static_cast<const float *>(chunk.data), int(chunk.frames));
        if (!bytes) {
            QMetaObject::invokeMethod(this, [self, g] {
                if (self)
                    self->reportStop(QStringLiteral("engine"), g);
            }, Qt::QueuedConnection);
            return;
        }
        // The resampler may hold back a short input; that is no failure, just nothing to pass on
        // yet.
        if (bytes->isEmpty())
            return;
        QMetaObject::invokeMethod(queue, [self, b = *bytes, g] {
            if (self)
                self->append(b, g);
        }, Qt::QueuedConnection);
    });
    stream->setEventHandler([self, g, this](AudioEvent event, const QString &) {
        const QString reason = event == AudioEvent::DeviceChanged ? QStringLiteral("device-changed")
                                                                   : QStringLiteral("engine");
        QMetaObject::invokeMethod(this, [self, reason, g] {
            if (self)
                self->reportStop(reason, g);
        }, Qt::QueuedConnection);
    });
    try {
        // An event raised during this call is queued, so reportStop() runs after m_stream has been
        // set below.
        stream->start();
    } catch (const AudioError &error) {
        if (error.kind() == AudioError::Kind::NoDevice)
            throw TutorMicrophoneError(TutorMicrophoneError::Kind::noMicrophone);
        throw;
    }
    m_stream = std::move(stream);
}

void TutorMicrophone::reportStop(const QString &reason, quint64 generation)
{
    // Only for the current start, and only once.
    if (generation != m_generation.load() || !m_stream)
        return;
    // stop() raises the generation and empties m_stream, so further queued reports of this start
    // fail the test above.
    stop();
    if (onStopped)
        onStopped(reason);
}

void TutorMicrophone::stop()
{
    // Raised first, so pieces already queued for append() are dropped even before the stream has
    // stopped.
    ++m_generation;
    if (m_stream) {
        auto stream = std::move(m_stream);
        stream->stop();
    }
    QPointer<TutorMicrophone> self(this);
    // Posted to the queue thread, which owns m_carry, and ahead of whatever a following start()
    // posts there.
    QMetaObject::invokeMethod(m_queue, [self] {
        if (self)
            self->m_carry.clear();
    }, Qt::QueuedConnection);
}

void TutorMicrophone::append(const QByteArray &bytes, quint64 generation)
{
    if (generation != m_generation.load())
        return;
    m_carry.append(bytes);
    qsizetype offset = 0;
    // With 1500 bytes carried over, 682 new ones make 2182: one chunk of 1600 goes out and 582
    // stay for the next call.
    while (m_carry.size() - offset >= chunkBytes) {
        const QByteArray chunk = m_carry.mid(offset, chunkBytes);
        offset += chunkBytes;
        if (onChunk)
            onChunk(chunk);
    }
    m_carry.remove(0, offset);
}
