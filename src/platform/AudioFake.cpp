#include "AudioFake.h"

FakeAudioCapture::FakeAudioCapture(FakeAudioBackend *backend, AudioCaptureOptions options)
    : m_backend(backend)
    , m_options(std::move(options))
{
    std::lock_guard guard(m_backend->m_mutex);
    m_backend->m_captures.append(this);
}

FakeAudioCapture::~FakeAudioCapture()
{
    std::lock_guard guard(m_backend->m_mutex);
    m_backend->m_captures.removeAll(this);
}

void FakeAudioCapture::start()
{
    stop();
    {
        std::lock_guard guard(m_backend->m_mutex);
        bool found = false;
        for (auto &entry : m_backend->m_starts) {
            if (entry.first == m_options.target) {
                ++entry.second;
                found = true;
            }
        }
        if (!found)
            m_backend->m_starts.append({m_options.target, 1});
        for (int i = 0; i < m_backend->m_failures.size(); ++i) {
            auto &f = m_backend->m_failures[i];
            if (f.target == m_options.target && f.remaining > 0) {
                --f.remaining;
                const AudioError error = f.error;
                if (f.remaining == 0)
                    m_backend->m_failures.removeAt(i);
                throw error;
            }
        }
    }
    const bool available = m_options.target == AudioTarget::DefaultSinkMonitor ? m_backend->hasMonitor
                                                                               : m_backend->hasMicrophone;
    if (!available)
        throw AudioError(AudioError::Kind::NoDevice, QStringLiteral("No such audio device."));
    switch (m_options.target) {
    case AudioTarget::DefaultSource:
        m_source = QStringLiteral("fake-microphone");
        break;
    case AudioTarget::DefaultSinkMonitor:
        m_source = QStringLiteral("fake-speakers.monitor");
        break;
    case AudioTarget::EchoCancelledSource:
        m_source = m_backend->hasEchoCancel ? QStringLiteral("fake-microphone.echo-cancel")
                                            : QStringLiteral("fake-microphone");
        break;
    }
    m_running = true;
    if (m_backend->afterStart)
        m_backend->afterStart(this);
}

void FakeAudioCapture::stop()
{
    m_running = false;
    m_source.clear();
}

QString FakeAudioCapture::sourceName() const
{
    return m_source;
}

void FakeAudioCapture::push(const QVector<float> &interleaved, int channels, int sampleRate, double hostSeconds)
{
    if (!m_running || !m_onData || channels <= 0)
        return;
    AudioChunk chunk;
    chunk.data = interleaved.constData();
    chunk.frames = interleaved.size() / channels;
    chunk.channels = channels;
    chunk.sampleRate = sampleRate;
    chunk.isFloat = true;
    chunk.hostSeconds = hostSeconds;
    m_onData(chunk);
}

void FakeAudioCapture::pushInt16(const QVector<qint16> &interleaved, int channels, int sampleRate,
                                 double hostSeconds)
{
    if (!m_running || !m_onData || channels <= 0)
        return;
    AudioChunk chunk;
    chunk.data = interleaved.constData();
    chunk.frames = interleaved.size() / channels;
    chunk.channels = channels;
    chunk.sampleRate = sampleRate;
    chunk.isFloat = false;
    chunk.hostSeconds = hostSeconds;
    m_onData(chunk);
}

void FakeAudioCapture::raise(AudioEvent event, const QString &detail)
{
    if (m_running && m_onEvent)
        m_onEvent(event, detail);
}

void FakeAudioCapture::reportSource(bool recordsMonitor, const QString &source)
{
    if (m_running && m_onSource)
        m_onSource(recordsMonitor, source);
}

std::unique_ptr<AudioCaptureStream> FakeAudioBackend::createCapture(const AudioCaptureOptions &options)
{
    return std::make_unique<FakeAudioCapture>(this, options);
}

FakeAudioCapture *FakeAudioBackend::running(AudioTarget target) const
{
    std::lock_guard guard(m_mutex);
    for (auto *c : m_captures) {
        if (c->options().target == target && c->running())
            return c;
    }
    return nullptr;
}

int FakeAudioBackend::starts(AudioTarget target) const
{
    std::lock_guard guard(m_mutex);
    for (const auto &entry : m_starts) {
        if (entry.first == target)
            return entry.second;
    }
    return 0;
}

void FakeAudioBackend::failNextStarts(AudioTarget target, int count, AudioError error)
{
    std::lock_guard guard(m_mutex);
    m_failures.append({target, count, std::move(error)});
}
