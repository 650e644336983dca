/*
 * Keeps several track files on one timeline that begins at m_startHostSeconds and leaves out
 * pauses. append() turns a capture time into a timeline position and hands the samples to that
 * track's writer, while pause() and resume() only change the figures it reads under m_lock. The
 * map of writers is filled in the constructor and not altered afterwards, so it is read without
 * the lock.
 */
#include "RecordingWriter.h"

#include "recorder/RecordingLibrary.h"

#include <algorithm>
#include <ctime>

double RecordingWriter::currentHostSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

RecordingWriter::RecordingWriter(const QString &directory, const QList<CaptureTrack> &tracks, double startHostSeconds)
    : m_startHostSeconds(startHostSeconds)
{
    for (CaptureTrack track : tracks) {
        // A track listed twice gets one writer, so no two writers share a file.
        if (m_writers.count(track))
            continue;
        m_writers.emplace(track, std::make_unique<PCMTrackWriter>(RecordingLibrary::trackURL(directory, track)));
        m_order.append(track);
    }
}

std::vector<float> RecordingWriter::append(CaptureTrack track, std::vector<float> samples, double sampleRate,
                                           double hostSeconds)
{
    double start = 0;
    double pausedTotal = 0;
    {
        std::lock_guard guard(m_lock);
        if (m_pauseBegan)
            return samples;
        start = m_startHostSeconds;
        pausedTotal = m_pausedTotal;
    }
    const auto it = m_writers.find(track);
    if (it == m_writers.end())
        return samples;
    // The lock is released before this call. With a start of 100, 5 seconds paused and a stamp of
    // 112, the samples land at 7 seconds.
    return it->second->append(std::move(samples), sampleRate, hostSeconds - start - pausedTotal);
}

bool RecordingWriter::isPaused() const
{
    std::lock_guard guard(m_lock);
    return m_pauseBegan.has_value();
}

void RecordingWriter::pause(double hostSeconds)
{
    std::lock_guard guard(m_lock);
    // A second pause keeps the first one's time.
    if (!m_pauseBegan)
        m_pauseBegan = hostSeconds;
}

void RecordingWriter::resume(double hostSeconds)
{
    std::lock_guard guard(m_lock);
    if (m_pauseBegan) {
        // A resume stamped before its pause adds nothing, so paused time never shrinks.
        m_pausedTotal += std::max(hostSeconds - *m_pauseBegan, 0.0);
        m_pauseBegan.reset();
    }
}

double RecordingWriter::elapsedSeconds(double hostSeconds) const
{
    std::lock_guard guard(m_lock);
    const double t = m_pauseBegan.value_or(hostSeconds);
    return std::max(t - m_startHostSeconds - m_pausedTotal, 0.0);
}

std::optional<QString> RecordingWriter::failureMessage() const
{
    for (CaptureTrack track : m_order) {
        if (auto failure = m_writers.at(track)->failureMessage())
            return failure;
    }
    return std::nullopt;
}

int64_t RecordingWriter::flushedCommonFrames() const
{
    // Without this, no tracks would give INT64_MAX.
    if (m_order.isEmpty())
        return 0;
    int64_t smallest = INT64_MAX;
    for (CaptureTrack track : m_order)
        smallest = std::min(smallest, m_writers.at(track)->flush());
    return smallest;
}

int64_t RecordingWriter::finishFrames() const
{
    int64_t largest = 0;
    for (CaptureTrack track : m_order)
        largest = std::max(largest, m_writers.at(track)->finish());
    return largest;
}

int64_t RecordingWriter::finish() const
{
    // At a rate of 16000, 24 frames are 1.5 ms: (24000 + 8000) / 16000 gives 2.
    const int64_t frames = finishFrames();
    // Milliseconds rounded to the nearest, halves up (frames are never negative).
    return (frames * 1000 + PCMTrackWriter::sampleRate / 2) / PCMTrackWriter::sampleRate;
}
