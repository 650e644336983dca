/*
 * Records the default input into one AAC file while driving the level meter, the clock and the
 * messages a window shows. Captured chunks enter Sink::take on the audio thread, which mixes them
 * to mono, adds their power to the meter and queues them for a writer thread that encodes to disk.
 * On the main thread a timer runs tick, which reads the clock and the meter and enforces the
 * length limit. The sink's mutex guards what these threads share, and stream and encoder failures
 * come back as queued calls. Ending a recording stops the stream first, then drains the sink and
 * closes the file, and then hands on or removes the path.
 */
#include "recorder/AudioLevelMonitor.h"

#include "platform/AudioCapture.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"
#include "recorder/AACFileEncoder.h"
#include "recorder/NativeMicrophoneAccess.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

using namespace Qt::Literals::StringLiterals;

namespace {
const QString recordingAudio = u"Recording audio."_s;
const QString limitTapStop = u"Recording limit reached (1 h 45 min). Tap Stop to save."_s;
} // namespace

void NativeRecordingClock::resume(qint64 nowMs)
{
    // Resuming while a segment runs keeps the first start, so the time already running is not
    // lost.
    if (!segmentStartedAt)
        segmentStartedAt = nowMs;
}

void NativeRecordingClock::pause(qint64 nowMs)
{
    // Pausing twice is harmless, which lets an interruption, the limit and stop() pause a clock
    // that may be paused already.
    if (!segmentStartedAt)
        return;
    // Resumed at 1000 ms and paused at 3500 ms, a segment adds 2.5 seconds.
    accumulated += double(nowMs - *segmentStartedAt) / 1000.0;
    segmentStartedAt.reset();
}

double NativeRecordingClock::total(qint64 nowMs) const
{
    // With 2.5 seconds accumulated and a segment started at 10000 ms, the total at 11000 ms is
    // 3.5. While paused the result does not depend on nowMs.
    return accumulated + (segmentStartedAt ? double(nowMs - *segmentStartedAt) / 1000.0 : 0.0);
}

void NativeRecordingAudioSession::observe(AudioCaptureStream &stream)
{
    // The handler keeps its own copy of this number; a later observe() or stopObserving() moves
    // the counter on and so disowns the handler.
    const quint64 generation = ++m_generation;
    // The stream is stopped before this object goes, so `this` outlives every call.
    stream.setEventHandler([this, generation](AudioEvent event, const QString &) {
        if (event == AudioEvent::DeviceChanged)
            return; // the capture follows the new default input by itself
        // The reset hook stops and destroys the stream, which must not happen while the stream is
        // still inside its callback.
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                // Compared on delivery rather than when posted, because an event may already be
                // queued when stopObserving() runs.
                if (generation == m_generation)
                    onMediaServicesReset();
            },
            Qt::QueuedConnection); // never inside the stream's own call
    });
}

void NativeRecordingAudioSession::stopObserving()
{
    ++m_generation;
}

// What the audio thread shares with the main thread: the power since the last tick, whether the
// recording is paused, and the samples on their way to the encoder, which runs on a thread of its
// own so the audio thread never waits for the disk.
struct AudioLevelMonitor::Sink
{
    std::mutex mutex;
    std::condition_variable wake;
    bool paused = false;
    // Once set it stays set: take() drops new chunks, and the writer leaves when the queue is
    // empty.
    bool finishing = false;
    // Sum of squared mono samples over meterFrames frames; both are cleared together, or the mean
    // would be wrong.
    double squares = 0;
    qint64 meterFrames = 0;
    // Mono samples with the rate they were captured at, oldest first.
    std::deque<std::pair<std::vector<float>, int>> queue;
    std::function<void()> onFailure; // on the writer thread, once

    // The writer thread's own.
    std::unique_ptr<AACFileEncoder> encoder;
    SwrContext *resampler = nullptr;
    // The input rate the resampler was built for; another rate means building a new one.
    int resamplerRate = 0;
    // Set on the writer thread and read by finish() after the join, so it needs no lock.
    bool failed = false;
    std::thread thread;

    explicit Sink(std::unique_ptr<AACFileEncoder> fileEncoder) : encoder(std::move(fileEncoder)) {}
    ~Sink() { finish(); }

    // Separate from the constructor so that onFailure is in place before the writer thread can
    // read it.
    void begin()
    {
        thread = std::thread([this] { run(); });
    }

    // Audio thread.
    void take(const AudioChunk &chunk)
    {
        if (chunk.frames <= 0 || chunk.channels <= 0 || chunk.sampleRate <= 0)
            return;
        // Mixing and summing happen before the lock is taken, which keeps the time the threads can
        // block each other short.
        std::vector<float> mono(size_t(chunk.frames));
        double sum2 = 0;
        for (qsizetype i = 0; i < chunk.frames; ++i) {
            float sum = 0;
            for (int c = 0; c < chunk.channels; ++c) {
                const qsizetype at = i * chunk.channels + c;
                // 16-bit samples are scaled to -1.0 up to just under 1.0: -32768 becomes -1.0 and
                // 16384 becomes 0.5.
                sum += chunk.isFloat ? static_cast<const float *>(chunk.data)[at]
                                     : float(static_cast<const qint16 *>(chunk.data)[at]) / 32768.0f;
            }
            const float s = sum / float(chunk.channels);
            mono[size_t(i)] = s;
            sum2 += double(s) * double(s);
        }
        std::lock_guard lock(mutex);
        // Dropping chunks here is what leaves pauses out of the file; the stream itself keeps
        // running.
        if (paused || finishing)
            return;
        squares += sum2;
        meterFrames += chunk.frames;
        queue.emplace_back(std::move(mono), chunk.sampleRate);
        wake.notify_one();
    }

    // The queue is left alone, so chunks taken before the pause are still encoded.
    void setPaused(bool value)
    {
        std::lock_guard lock(mutex);
        paused = value;
        // No level from before a pause.
        squares = 0;
        meterFrames = 0;
    }

    // Mean power in dB below full scale since the last call; silence when nothing came.
    double takePower()
    {
        std::lock_guard lock(mutex);
        const double mean = meterFrames > 0 ? squares / double(meterFrames) : 0;
        squares = 0;
        meterFrames = 0;
        // A mean square of 0.01 gives -20 dB. Zero has no finite logarithm, so it is answered with
        // silenceDb, which is also the lowest result.
        return mean > 0 ? std::max(10.0 * std::log10(mean), silenceDb) : silenceDb;
    }

    // Encodes what is queued and closes the file. Main thread; once.
    void finish()
    {
        {
            // Setting the flag under the mutex keeps the writer from missing it between testing
            // its condition and going to sleep.
            std::lock_guard lock(mutex);
            finishing = true;
            wake.notify_one();
        }
        // The join returns after the queue is drained; from then on the writer's own fields can be
        // used here. The joinable test lets the destructor call finish() again after stop() did.
        if (thread.joinable())
            thread.join();
        swr_free(&resampler);
        // After a failed write the encoder is not closed, just destroyed below.
        if (encoder && !failed) {
            try {
                encoder->close();
            } catch (...) {
                // What reached the disk stays; the frames written so far are whole.
            }
        }
        encoder.reset();
    }

private:
    void run()
    {
        for (;;) {
            std::pair<std::vector<float>, int> item;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return finishing || !queue.empty(); });
                // An empty queue after the wait means finishing is set. While chunks remain the
                // loop goes on, so nothing queued before the end is skipped.
                if (queue.empty())
                    return;
                // Moved out under the lock and encoded outside it, so take() does not wait for the
                // disk.
                item = std::move(queue.front());
                queue.pop_front();
            }
            // After a failure chunks are still removed, unwritten, so the queue does not grow
            // until Stop. It also keeps onFailure to one call.
            if (failed)
                continue;
            try {
                write(item.first, item.second);
            } catch (...) {
                failed = true;
                if (onFailure)
                    onFailure();
            }
        }
    }

    void write(const std::vector<float> &samples, int rate)
    {
        if (rate == sampleRate) {
            encoder->write(samples.data(), int64_t(samples.size()));
            return;
        }
        // The server delivers the rate asked for; anything else is converted.
        if (!resampler || resamplerRate != rate) {
            // Frees the resampler of the previous rate; on the first use the pointer is null and
            // this does nothing.
            swr_free(&resampler);
            AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
            if (swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_FLT, sampleRate, &mono, AV_SAMPLE_FMT_FLT, rate,
                                    0, nullptr) < 0
                || swr_init(resampler) < 0)
                throw std::runtime_error("resampler");
            resamplerRate = rate;
        }
        // An upper bound that counts samples the resampler still holds. 480 samples at 48000 Hz
        // make about 441 at 44100 Hz. A negative error code is treated as 0, and the 16 extra
        // places keep the buffer from being empty.
        const int capacity = swr_get_out_samples(resampler, int(samples.size()));
        std::vector<float> out(size_t(std::max(capacity, 0)) + 16);
        auto *outData = reinterpret_cast<uint8_t *>(out.data());
        auto *inData = reinterpret_cast<const uint8_t *>(samples.data());
        const int got = swr_convert(resampler, &outData, int(out.size()), &inData, int(samples.size()));
        if (got < 0)
            throw std::runtime_error("resampler");
        // Passes on the count really produced, not the size of the buffer.
        encoder->write(out.data(), got);
    }
};

AudioLevelMonitor::AudioLevelMonitor(NativeRecordingInbox::Kind kind, Dependencies dependencies, QObject *parent)
    : QObject(parent),
      m_kind(kind),
      m_deps(std::move(dependencies)),
      m_audioSession(new NativeRecordingAudioSession(this)),
      m_levels(idleLevels())
{
    // A null backend or clock is replaced by the shared one. The inbox has no such fallback and
    // must be set before start().
    if (!m_deps.backend)
        m_deps.backend = &AudioBackend::shared();
    if (!m_deps.clock)
        m_deps.clock = &Clock::shared();
    m_timer.setInterval(int(meterPeriod * 1000));
    connect(&m_timer, &QTimer::timeout, this, &AudioLevelMonitor::tick);
    // The hooks hold a guarded pointer, so a hook that outlives the monitor does nothing.
    QPointer<AudioLevelMonitor> self(this);
    m_audioSession->onInterruptionBegan = [self] {
        if (self)
            self->beginInterruption();
    };
    m_audioSession->onMediaServicesReset = [self] {
        if (self)
            self->handleMediaServicesReset();
    };
}

AudioLevelMonitor::~AudioLevelMonitor()
{
    // The owner ends every recording; a monitor that goes first still leaves a whole file.
    m_audioSession->stopObserving();
    if (m_stream)
        m_stream->stop();
    // The stream's data handler shares ownership of the sink, so the stream is released before the
    // sink, whose destructor drains the queue and closes the file.
    m_stream.reset();
    m_sink.reset();
}

QList<qreal> AudioLevelMonitor::idleLevels()
{
    // These 27 values fill the meter before recording. tick() appends to them, so they begin to
    // drop out when the list passes 54 entries, at the 28th level.
    return {0.18, 0.24, 0.14, 0.32, 0.27, 0.19, 0.44, 0.28, 0.20, 0.38, 0.53, 0.31, 0.24, 0.30,
            0.40, 0.25, 0.18, 0.36, 0.29, 0.21, 0.46, 0.33, 0.22, 0.16, 0.28, 0.20, 0.14};
}

QString AudioLevelMonitor::formattedTime(double seconds)
{
    // NaN and infinity become 0 and fractions are cut: 59.9 shows as 00:59, and 3725 as 1:02:05.
    qint64 s = std::isfinite(seconds) ? qint64(std::floor(seconds)) : 0;
    if (s < 0)
        s = 0;
    if (s >= 3600)
        return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
    return QString::asprintf("%02lld:%02lld", s / 60, s % 60);
}

double AudioLevelMonitor::level(double averagePowerDb)
{
    // Maps the floor to 0 and full scale to 1: -26 dB gives (-26 + 52) / 52 = 0.5. Silence at -160
    // dB comes out negative and is raised to 0.06.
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

namespace {

QCoro::Task<bool> encoderLoaded()
{
    QFuture<bool> available = QtConcurrent::run(&AACFileEncoder::available);
    co_return co_await available;
}

} // namespace

QCoro::Task<> AudioLevelMonitor::start()
{
    if (m_recordingURL)
        co_return;
    // The limit flag outlives stop() and is cleared here, when the next recording is asked for.
    if (m_atLimit) {
        m_atLimit = false;
        emit stateChanged();
    }
    Tasks::Guard guard(this);
    NativeMicrophoneAccess access(m_deps.backend);
    const bool allowed = co_await guard(access.allowsRecording());
    if (!allowed) {
        setMessage(u"Microphone access is needed to record."_s);
        co_return;
    }
    // The encoder's libraries may load on their first call: that happens on a worker, not in the
    // window's thread. Whether they are there, the attempt below tells.
    co_await guard(encoderLoaded());
    std::optional<QString> location;
    try {
        location = m_deps.inbox->makeRecordingURL(m_kind);
        if (!tryRecording(*location) && QFileInfo(*location).suffix() == u"aac"_s) {
            // An encoder that cannot write ADTS may still write MPEG-4.
            m_deps.inbox->remove(QFileInfo(*location).fileName(), false);
            // Cleared before a new name is requested: if that call throws, the cleanup below has
            // no file to remove a second time.
            location.reset();
            location = m_deps.inbox->makeRecordingURL(m_kind, u"m4a"_s);
            tryRecording(*location);
        }
    } catch (...) {
    }
    // tryRecording() sets m_stream on success alone, so this one test covers both a false result
    // and an exception.
    if (!m_stream) {
        if (location)
            m_deps.inbox->remove(QFileInfo(*location).fileName(), false);
        setMessage(u"Could not start recording."_s);
        co_return;
    }
    m_recordingURL = location;
    m_clock = NativeRecordingClock();
    // The clock starts after the stream does, so waiting for permission and for the encoder is not
    // counted.
    m_clock.resume(nowMs());
    m_elapsed = 0;
    m_isPaused = false;
    m_isInterrupted = false;
    setMessage(recordingAudio);
    emit elapsedChanged();
    emit stateChanged();
    startTimer();
}

bool AudioLevelMonitor::tryRecording(const QString &location)
{
    // Both stay local until the stream has started, so a failed attempt leaves the members
    // untouched.
    std::shared_ptr<Sink> sink;
    std::unique_ptr<AudioCaptureStream> stream;
    try {
        const bool streamable = QFileInfo(location).suffix() == u"aac"_s;
        sink = std::make_shared<Sink>(
            std::make_unique<AACFileEncoder>(location, AACFileEncoder::Settings{sampleRate, bitRate, streamable}));
        // The sink is finished before this object goes, so `this` outlives every call.
        sink->onFailure = [this] { encodeErrorOccurred(); };
        sink->begin();
        AudioCaptureOptions options;
        options.target = AudioTarget::DefaultSource;
        options.sampleRate = sampleRate;
        options.channels = 1;
        options.streamName = u"Recording"_s;
        stream = m_deps.backend->createCapture(options);
        // The handler holds its own share of the sink, so the sink lives as long as the handler
        // can be called.
        stream->setDataHandler([sink](const AudioChunk &chunk) { sink->take(chunk); });
        m_audioSession->observe(*stream);
        stream->start();
    } catch (...) {
        // On return the locals are destroyed, the stream before the sink. That ends the writer
        // thread and releases the file before start() removes it.
        m_audioSession->stopObserving();
        if (stream)
            stream->stop();
        return false;
    }
    m_stream = std::move(stream);
    m_sink = std::move(sink);
    return true;
}

void AudioLevelMonitor::startTimer()
{
    // A Qt timer keeps firing while menus and drags run the event loop.
    m_timer.start();
}

void AudioLevelMonitor::setSinkPaused(bool paused)
{
    if (m_sink)
        m_sink->setPaused(paused);
}

void AudioLevelMonitor::tick()
{
    // Published even while paused; the paused clock then yields the same value.
    m_elapsed = m_clock.total(nowMs());
    emit elapsedChanged();
    if (!m_stream || m_isPaused || m_isInterrupted)
        return;
    if (!m_atLimit && m_elapsed >= lengthLimit) {
        // Pausing the sink ends the recorded audio at the limit. The stream stays open until the
        // recording is stopped or discarded.
        setSinkPaused(true);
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
            // The callback may end the recording and so clear the sink; the state is settled
            // before it runs, and nothing is read after it.
            onLimitReached();
        }
        return;
    }
    // Taking the power also resets it, so a bar covers the audio since the previous reading.
    m_levels.append(level(m_sink->takePower()));
    while (m_levels.size() > historyLength)
        m_levels.removeFirst();
    emit levelsChanged();
}

void AudioLevelMonitor::togglePause()
{
    if (!m_stream)
        return;
    // Tested first because reaching the limit also sets m_isPaused; otherwise a tap would resume
    // past the limit.
    if (m_atLimit) {
        setMessage(limitTapStop);
        return;
    }
    if (m_isInterrupted) {
        resumeAfterInterruption();
        return;
    }
    if (!m_isPaused) {
        setSinkPaused(true);
        m_clock.pause(nowMs());
        m_isPaused = true;
        setMessage(u"Recording paused."_s);
    } else {
        setSinkPaused(false);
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
    setSinkPaused(true);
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
    setSinkPaused(false);
    m_clock.resume(nowMs());
    m_isInterrupted = false;
    setMessage(recordingAudio);
    emit stateChanged();
    if (m_deps.notices)
        m_deps.notices->clear();
}

void AudioLevelMonitor::handleMediaServicesReset()
{
    // Needs a recording rather than a stream. With the stream gone afterwards, togglePause() and
    // beginInterruption() return at once, leaving stopping or discarding as the ways on.
    if (!m_recordingURL)
        return;
    m_timer.stop();
    m_audioSession->stopObserving();
    if (m_stream) {
        m_stream->stop();
        m_stream.reset();
    }
    // The file stays open until Stop: what was written is kept and closed whole then.
    m_clock.pause(nowMs());
    m_isInterrupted = true;
    setMessage(u"Audio services restarted. Tap Stop to save what was recorded."_s);
    emit stateChanged();
}

void AudioLevelMonitor::encodeErrorOccurred()
{
    // The writer thread calls this, and setMessage() emits a signal and changes state of the main
    // thread, so the change is queued.
    QMetaObject::invokeMethod(
        this, [this] { setMessage(u"Recording hit an audio error. Tap Stop to save what was recorded."_s); },
        Qt::QueuedConnection);
}

void AudioLevelMonitor::stop()
{
    // Hooks are silenced and the stream stopped before the sink finishes, so no reset is handled
    // halfway. finish() blocks until the queued samples are encoded. m_recordingURL is left for
    // the callers, which still need the path.
    m_audioSession->stopObserving();
    if (m_deps.notices)
        m_deps.notices->clear();
    m_timer.stop();
    if (m_stream) {
        m_stream->stop();
        m_stream.reset();
    }
    if (m_sink) {
        m_sink->finish();
        m_sink.reset();
    }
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
    // Launched after stop(), when the file is closed and no longer grows.
    if (progressiveStopped)
        Tasks::launch(progressiveStopped(location), this);
    // stop() paused the clock, so this is the recorded length without pauses, whatever the time is
    // now.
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
    // Removed last, after stop() has closed the file; the path was copied before the member was
    // cleared.
    if (location)
        m_deps.inbox->remove(QFileInfo(*location).fileName(), false);
}
