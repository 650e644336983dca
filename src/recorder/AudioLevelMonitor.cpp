#include "recorder/AudioLevelMonitor.h"

#include "platform/AudioCapture.h"
#include "platform/Clock.h"
#include "recorder/PCMTrackWriter.h"

#include <QFileInfo>
#include <QPointer>
#include <cmath>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString recordingAudio = u"Recording audio."_s;
const QString limitTapStop = u"Recording limit reached (1 h 45 min). Tap Stop to save."_s;
} // namespace

void NativeRecordingClock::resume(qint64 nowMs)
{
    if (!segmentStartedAt)
        segmentStartedAt = nowMs;
}

void NativeRecordingClock::pause(qint64 nowMs)
{
    if (!segmentStartedAt)
        return;
    accumulated += double(nowMs - *segmentStartedAt) / 1000.0;
    segmentStartedAt.reset();
}

double NativeRecordingClock::total(qint64 nowMs) const
{
    return accumulated + (segmentStartedAt ? double(nowMs - *segmentStartedAt) / 1000.0 : 0.0);
}

// What the audio thread shares with the main thread: the track and the power since the last tick.
struct AudioLevelMonitor::Sink
{
    std::mutex mutex;
    std::unique_ptr<PCMTrackWriter> writer;
    bool paused = false;
    qint64 frames = 0;
    double squares = 0;
    qint64 meterFrames = 0;

    void take(const AudioChunk &chunk)
    {
        if (chunk.frames <= 0 || chunk.channels <= 0 || chunk.sampleRate <= 0)
            return;
        std::vector<float> mono(size_t(chunk.frames));
        for (qsizetype i = 0; i < chunk.frames; ++i) {
            float sum = 0;
            for (int c = 0; c < chunk.channels; ++c) {
                const qsizetype at = i * chunk.channels + c;
                sum += chunk.isFloat ? static_cast<const float *>(chunk.data)[at]
                                     : float(static_cast<const qint16 *>(chunk.data)[at]) / 32768.0f;
            }
            mono[size_t(i)] = sum / float(chunk.channels);
        }
        std::lock_guard lock(mutex);
        if (paused || !writer)
            return;
        for (float s : mono)
            squares += double(s) * double(s);
        meterFrames += chunk.frames;
        const double timeline = double(frames) / double(chunk.sampleRate);
        frames += chunk.frames;
        writer->append(std::move(mono), chunk.sampleRate, timeline);
    }

    // Mean power in dB below full scale since the last call; the floor when nothing came.
    double takePower()
    {
        std::lock_guard lock(mutex);
        const double mean = meterFrames > 0 ? squares / double(meterFrames) : 0;
        squares = 0;
        meterFrames = 0;
        return mean > 0 ? 10.0 * std::log10(mean) : -160.0;
    }
};

AudioLevelMonitor::AudioLevelMonitor(NativeRecordingInbox::Kind kind, Dependencies dependencies, QObject *parent)
    : QObject(parent), m_kind(kind), m_deps(dependencies), m_levels(idleLevels())
{
    if (!m_deps.backend)
        m_deps.backend = &AudioBackend::shared();
    if (!m_deps.clock)
        m_deps.clock = &Clock::shared();
    m_timer.setInterval(int(meterPeriod * 1000));
    connect(&m_timer, &QTimer::timeout, this, &AudioLevelMonitor::tick);
}

AudioLevelMonitor::~AudioLevelMonitor()
{
    if (m_stream)
        m_stream->stop();
}

QList<qreal> AudioLevelMonitor::idleLevels()
{
    return {0.18, 0.24, 0.14, 0.32, 0.27, 0.19, 0.44, 0.28, 0.20, 0.38, 0.53, 0.31, 0.24, 0.30,
            0.40, 0.25, 0.18, 0.36, 0.29, 0.21, 0.46, 0.33, 0.22, 0.16, 0.28, 0.20, 0.14};
}

QString AudioLevelMonitor::formattedTime(double seconds)
{
    qint64 s = std::isfinite(seconds) ? qint64(std::floor(seconds)) : 0;
    if (s < 0)
        s = 0;
    if (s >= 3600)
        return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
    return QString::asprintf("%02lld:%02lld", s / 60, s % 60);
}

double AudioLevelMonitor::level(double averagePowerDb)
{
    float value = (float(averagePowerDb) - float(meterFloorDb)) / float(-meterFloorDb);
    value = std::min(value, 1.0f);
    value = std::max(value, float(smallestLevel));
    return double(value);
}

qint64 AudioLevelMonitor::nowMs() const
{
    return m_deps.clock->monotonicMs();
}

void AudioLevelMonitor::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged();
}

QCoro::Task<> AudioLevelMonitor::start()
{
    if (m_recordingURL)
        co_return;
    if (m_atLimit) {
        m_atLimit = false;
        emit stateChanged();
    }
    if (!m_deps.backend->microphoneAvailable()) {
        setMessage(u"Microphone access is needed to record."_s);
        co_return;
    }
    std::optional<QString> location;
    try {
        // The raw track; the inbox encodes it to M4A when the recording is finalized.
        location = m_deps.inbox->makeRecordingURL(m_kind, u"pcm"_s);
        auto sink = std::make_shared<Sink>();
        sink->writer = std::make_unique<PCMTrackWriter>(*location);
        AudioCaptureOptions options;
        options.target = AudioTarget::DefaultSource;
        options.sampleRate = sampleRate;
        options.channels = 1;
        options.streamName = u"Recording"_s;
        std::unique_ptr<AudioCaptureStream> stream = m_deps.backend->createCapture(options);
        stream->setDataHandler([sink](const AudioChunk &chunk) { sink->take(chunk); });
        QPointer<AudioLevelMonitor> self(this);
        stream->setEventHandler([self](AudioEvent event, const QString &) {
            if (event == AudioEvent::DeviceChanged)
                return;
            QMetaObject::invokeMethod(qApp, [self] {
                if (!self || !self->m_recordingURL || !self->m_stream)
                    return;
                // The sound server is gone: keep what was written, wait for Stop.
                self->m_timer.stop();
                self->m_stream->stop();
                self->m_stream.reset();
                self->m_clock.pause(self->nowMs());
                self->m_isInterrupted = true;
                self->setMessage(u"Audio services restarted. Tap Stop to save what was recorded."_s);
                emit self->stateChanged();
            });
        });
        stream->start();
        m_stream = std::move(stream);
        m_sink = std::move(sink);
    } catch (...) {
        if (location)
            m_deps.inbox->remove(QFileInfo(*location).fileName(), false);
        m_sink.reset();
        setMessage(u"Could not start recording."_s);
        co_return;
    }
    m_recordingURL = location;
    m_clock = NativeRecordingClock();
    m_clock.resume(nowMs());
    m_elapsed = 0;
    m_isPaused = false;
    m_isInterrupted = false;
    setMessage(recordingAudio);
    emit elapsedChanged();
    emit stateChanged();
    startTimer();
}

void AudioLevelMonitor::startTimer()
{
    m_timer.start();
}

void AudioLevelMonitor::tick()
{
    m_elapsed = m_clock.total(nowMs());
    emit elapsedChanged();
    if (!m_stream || m_isPaused || m_isInterrupted)
        return;
    if (!m_atLimit && m_elapsed >= lengthLimit) {
        {
            std::lock_guard lock(m_sink->mutex);
            m_sink->paused = true;
        }
        m_clock.pause(nowMs());
        m_isPaused = true;
        m_atLimit = true;
        emit stateChanged();
        if (!onLimitReached) {
            setMessage(limitTapStop);
            if (m_deps.notices)
                m_deps.notices->recordingAtLimit();
        } else {
            setMessage(u"Recording stopped at the 1 hr 45 min limit. Tovrin saves it automatically."_s);
            if (m_deps.notices)
                m_deps.notices->recordingStoppedAtLimit();
            onLimitReached();
        }
        return;
    }
    m_levels.append(level(m_sink->takePower()));
    while (m_levels.size() > historyLength)
        m_levels.removeFirst();
    emit levelsChanged();
}

void AudioLevelMonitor::togglePause()
{
    if (!m_stream)
        return;
    if (m_atLimit) {
        setMessage(limitTapStop);
        return;
    }
    if (m_isInterrupted) {
        resumeAfterInterruption();
        return;
    }
    {
        std::lock_guard lock(m_sink->mutex);
        m_sink->paused = !m_isPaused;
    }
    if (!m_isPaused) {
        m_clock.pause(nowMs());
        m_isPaused = true;
        setMessage(u"Recording paused."_s);
    } else {
        m_sink->takePower(); // no level from before the pause
        m_clock.resume(nowMs());
        m_isPaused = false;
        setMessage(recordingAudio);
    }
    emit stateChanged();
}

void AudioLevelMonitor::beginInterruption()
{
    if (!m_stream || m_isInterrupted)
        return;
    {
        std::lock_guard lock(m_sink->mutex);
        m_sink->paused = true;
    }
    m_clock.pause(nowMs());
    m_isInterrupted = true;
    setMessage(u"Another app started playing sound. Stop it, then tap Resume to continue recording."_s);
    emit stateChanged();
    if (m_deps.notices)
        m_deps.notices->recordingPaused();
}

void AudioLevelMonitor::resumeAfterInterruption()
{
    if (!m_stream || !m_isInterrupted || m_isPaused || m_atLimit)
        return;
    {
        std::lock_guard lock(m_sink->mutex);
        m_sink->paused = false;
    }
    m_sink->takePower(); // no level from before the interruption
    m_clock.resume(nowMs());
    m_isInterrupted = false;
    setMessage(recordingAudio);
    emit stateChanged();
    if (m_deps.notices)
        m_deps.notices->clear();
}

void AudioLevelMonitor::stop()
{
    if (m_deps.notices)
        m_deps.notices->clear();
    m_timer.stop();
    if (m_stream) {
        m_stream->stop();
        m_stream.reset();
    }
    if (m_sink && m_sink->writer) {
        try {
            m_sink->writer->finish();
        } catch (...) {
            // What reached the disk stays; the inbox reads what is there.
        }
    }
    m_sink.reset();
    m_clock.pause(nowMs());
    m_isPaused = false;
    m_isInterrupted = false;
    emit stateChanged();
}

std::optional<NativeAudioRecording> AudioLevelMonitor::stopAndReturnRecording()
{
    if (!m_recordingURL) {
        setMessage(u"No recording file was created."_s);
        stop();
        return std::nullopt;
    }
    const QString location = *m_recordingURL;
    stop();
    const double duration = m_clock.total(nowMs());
    m_elapsed = duration;
    m_recordingURL.reset();
    setMessage(u"Recording saved."_s);
    emit elapsedChanged();
    emit stateChanged();
    return NativeAudioRecording::at(location, duration);
}

void AudioLevelMonitor::discard()
{
    const std::optional<QString> location = m_recordingURL;
    stop();
    m_recordingURL.reset();
    m_clock = NativeRecordingClock();
    m_elapsed = 0;
    setMessage(u"Recording deleted."_s);
    emit elapsedChanged();
    emit stateChanged();
    if (location)
        m_deps.inbox->remove(QFileInfo(*location).fileName(), false);
}
