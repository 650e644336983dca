#pragma once

#include "platform/AudioCapture.h"
#include "platform/Clock.h"
#include "recorder/RecordingManifest.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

class RecordingWriter;

// Brings the buffers of both sources to the running recording's writer. On the way it sums the
// energy of each source for the level meter and notes when the microphone last delivered audio,
// for the microphone watchdog. Buffers arrive on audio threads; the rest on the main thread.
class CapturePipeline
{
public:
    // clock: the host clock (its monotonic time, in seconds) of arrival times.
    explicit CapturePipeline(const Clock *clock = nullptr);
    CapturePipeline(const CapturePipeline &) = delete;
    CapturePipeline &operator=(const CapturePipeline &) = delete;

    // Replaces the writer (or detaches it with nullptr), restarts the silence measurement and
    // returns the previous writer.
    std::shared_ptr<RecordingWriter> setWriter(std::shared_ptr<RecordingWriter> writer);

    // From the capture threads: mono samples at sampleRate; hostSeconds is the buffer's capture
    // time (replaced by now when not positive and finite). The samples go on to the writer as
    // they are, without a copy. Returns a buffer for the next samples: one the writer is done
    // with, these samples when nothing took them, or an empty one.
    std::vector<float> ingest(CaptureTrack track, std::vector<float> samples, double sampleRate, double hostSeconds);

    // The data handler of a capture of one track: each buffer to mono, into the memory of a
    // buffer the writer handed back, and on to ingest(). For one stream (its audio thread).
    static std::function<void(const AudioChunk &)> feeder(std::shared_ptr<CapturePipeline> pipeline, CaptureTrack track);

    // The largest mean square per track since the last take, or none; empties the table.
    std::optional<float> takeLoudness();
    // Host seconds at which the last microphone buffer arrived (0 before any).
    double lastMicrophoneAudio() const;

    double hostSeconds() const;

private:
    struct Energy
    {
        float sum = 0;
        qint64 count = 0;
    };
    const Clock *m_clock;
    mutable std::mutex m_lock;
    std::shared_ptr<RecordingWriter> m_writer;
    std::map<CaptureTrack, Energy> m_energy;
    double m_lastMicrophoneAudio = 0;
};
