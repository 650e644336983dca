#pragma once

#include "recorder/PCMTrackWriter.h"
#include "recorder/RecordingManifest.h"

#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

// The writer of one recording: one PCMTrackWriter per track, all on one timeline. Time is in
// host seconds (the monotonic clock that capture buffers are stamped with); paused time is left
// out of the timeline and audio arriving while paused is dropped.
class RecordingWriter
{
public:
    // Seconds on the monotonic clock (CLOCK_MONOTONIC): the host clock of every time stamp.
    static double currentHostSeconds();

    // Creates directory/<track raw value>.pcm for every track, in order. Throws the first track
    // writer's failure (RecordingFileError); files created before it stay.
    RecordingWriter(const QString &directory, const QList<CaptureTrack> &tracks, double startHostSeconds);
    RecordingWriter(const RecordingWriter &) = delete;
    RecordingWriter &operator=(const RecordingWriter &) = delete;

    // From audio threads: mono float samples at sampleRate whose first sample was captured at
    // hostSeconds. Never waits for the disk. A track the writer does not have is ignored. Returns
    // a buffer for the caller's next samples (see PCMTrackWriter::append).
    std::vector<float> append(CaptureTrack track, std::vector<float> samples, double sampleRate, double hostSeconds);

    bool isPaused() const;
    void pause(double hostSeconds);
    void resume(double hostSeconds);
    // Timeline seconds reached at hostSeconds; stands still while paused.
    double elapsedSeconds(double hostSeconds) const;

    // The failure of a track writer that failed, if any.
    std::optional<QString> failureMessage() const;
    // Forces every track to disk; the frame count that every track holds. Throws the first flush
    // failure.
    int64_t flushedCommonFrames() const;
    // Closes every track; the frame count of the longest one.
    int64_t finishFrames() const;
    // Closes every track; the length of the longest one in milliseconds.
    int64_t finish() const;

    QList<CaptureTrack> tracks() const { return m_order; }

private:
    mutable std::mutex m_lock;
    std::map<CaptureTrack, std::unique_ptr<PCMTrackWriter>> m_writers;
    QList<CaptureTrack> m_order;
    double m_startHostSeconds;
    double m_pausedTotal = 0;
    std::optional<double> m_pauseBegan;
};
