/*
 * Plays the sound server in memory, so captures start, fail and deliver audio without a real one.
 * The backend and its captures share one registry, whose mutex guards the links between them and
 * the backend's lists of starts and failures. A start consults those lists and the device flags;
 * after it, pushed samples and raised events go straight to the owner's callbacks on the calling
 * thread.
 */
#include "AudioFake.h"

struct FakeAudioCapture::Registry
{
    std::mutex mutex;
    FakeAudioBackend *backend = nullptr; // null once the server is gone
    // Not owned: each capture adds itself when built and removes itself when destroyed, running or
    // not.
    QList<FakeAudioCapture *> captures;
};

FakeAudioCapture::FakeAudioCapture(FakeAudioBackend *backend, AudioCaptureOptions options)
    : m_registry(backend->m_registry)
    , m_options(std::move(options))
{
    std::lock_guard guard(m_registry->mutex);
    m_registry->captures.append(this);
}

FakeAudioCapture::~FakeAudioCapture()
{
    std::lock_guard guard(m_registry->mutex);
    m_registry->captures.removeAll(this);
}

void FakeAudioCapture::start()
{
    // A start that throws below thus leaves the capture stopped with an empty source, even if it
    // ran before.
    stop();
    std::function<void(FakeAudioCapture *)> afterStart;
    {
        // The backend's destructor takes the same mutex, so the backend stays whole while this
        // block reads it.
        std::lock_guard guard(m_registry->mutex);
        FakeAudioBackend *backend = m_registry->backend;
        if (!backend)
            throw AudioError(AudioError::Kind::ServerUnavailable, QStringLiteral("The sound server could not be reached."));
        bool found = false;
        for (auto &entry : backend->m_starts) {
            if (entry.first == m_options.target) {
                // Counted before the checks below, so starts() includes attempts that then fail.
                ++entry.second;
                found = true;
            }
        }
        if (!found)
            backend->m_starts.append({m_options.target, 1});
        for (int i = 0; i < backend->m_failures.size(); ++i) {
            auto &f = backend->m_failures[i];
            if (f.target == m_options.target && f.remaining > 0) {
                --f.remaining;
                // Copied first, since removeAt() destroys the entry f refers to. With a count of
                // 2, the first start leaves 1 and throws, the second removes the entry and throws,
                // and the third gets past.
                const AudioError error = f.error;
                if (f.remaining == 0)
                    backend->m_failures.removeAt(i);
                throw error;
            }
        }
        // The echo-cancelled target needs only hasMicrophone; without hasEchoCancel it starts on
        // the plain microphone.
        const bool available = m_options.target == AudioTarget::DefaultSinkMonitor ? backend->hasMonitor
                                                                                   : backend->hasMicrophone;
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
            m_source = backend->hasEchoCancel ? QStringLiteral("fake-microphone.echo-cancel")
                                              : QStringLiteral("fake-microphone");
            break;
        }
        // Copied out to run after the mutex is released: a callback calling running() or starts()
        // would otherwise lock it twice on one thread.
        afterStart = backend->afterStart;
    }
    // Set before the callback, since raise() and push() drop whatever comes while this is false.
    m_running = true;
    if (afterStart)
        afterStart(this);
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
    // Points into the caller's vector, so the samples last only as long as that does.
    chunk.data = interleaved.constData();
    // Whole frames only: 5 samples in 2 channels give 2 frames, and the last sample is left out.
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

FakeAudioBackend::FakeAudioBackend()
    : m_registry(std::make_shared<FakeAudioCapture::Registry>())
{
    m_registry->backend = this;
}

FakeAudioBackend::~FakeAudioBackend()
{
    std::lock_guard guard(m_registry->mutex);
    m_registry->backend = nullptr;
}

bool FakeAudioBackend::waitForServer(int, const std::atomic<bool> &)
{
    std::lock_guard guard(m_registry->mutex);
    // Answers at once, whatever the timeout: after setUnreachableChecks(2), two calls return false
    // and the third true.
    if (m_unreachableChecks == 0)
        return true;
    --m_unreachableChecks;
    return false;
}

void FakeAudioBackend::setUnreachableChecks(int count)
{
    std::lock_guard guard(m_registry->mutex);
    m_unreachableChecks = count;
}

std::unique_ptr<AudioCaptureStream> FakeAudioBackend::createCapture(const AudioCaptureOptions &options)
{
    return std::make_unique<FakeAudioCapture>(this, options);
}

FakeAudioCapture *FakeAudioBackend::running(AudioTarget target) const
{
    std::lock_guard guard(m_registry->mutex);
    // In order of creation, so the oldest running capture of the target is returned.
    for (auto *c : m_registry->captures) {
        if (c->options().target == target && c->running())
            return c;
    }
    return nullptr;
}

int FakeAudioBackend::starts(AudioTarget target) const
{
    std::lock_guard guard(m_registry->mutex);
    for (const auto &entry : m_starts) {
        if (entry.first == target)
            return entry.second;
    }
    return 0;
}

void FakeAudioBackend::failNextStarts(AudioTarget target, int count, AudioError error)
{
    std::lock_guard guard(m_registry->mutex);
    // Used in the order added: a second entry for a target waits until the first is used up.
    m_failures.append({target, count, std::move(error)});
}
