/*
 * Measures captured audio per track and passes it to the current writer. The handler made by
 * feeder turns a chunk into mono and calls ingest, whose returned buffer is filled next. One mutex
 * guards the writer, the energy totals and the microphone time.
 */
#include "CapturePipeline.h"

#include "recorder/AudioSamples.h"
#include "recorder/RecordingWriter.h"

#include <cmath>

CapturePipeline::CapturePipeline(const Clock *clock)
    : m_clock(clock)
{
}

double CapturePipeline::hostSeconds() const
{
    const Clock &clock = m_clock ? *m_clock : Clock::shared();
    return double(clock.monotonicMs()) / 1000.0;
}

std::shared_ptr<RecordingWriter> CapturePipeline::setWriter(std::shared_ptr<RecordingWriter> writer)
{
    const double now = hostSeconds();
    std::lock_guard guard(m_lock);
    // The swap leaves the previous writer in the parameter, which is returned to the caller.
    std::swap(m_writer, writer);
    m_lastMicrophoneAudio = now;
    return writer;
}

std::vector<float> CapturePipeline::ingest(CaptureTrack track, std::vector<float> samples, double sampleRate,
                                           double hostSeconds)
{
    if (samples.empty())
        return samples;
    const float sumOfSquares = AudioSamples::sumOfSquares(samples);
    const double now = this->hostSeconds();
    // A zero, negative or non-finite capture time is replaced by the current time.
    const double stamp = (std::isfinite(hostSeconds) && hostSeconds > 0) ? hostSeconds : now;
    std::shared_ptr<RecordingWriter> writer;
    {
        std::lock_guard guard(m_lock);
        Energy &e = m_energy[track];
        e.sum += sumOfSquares;
        e.count += qint64(samples.size());
        if (track == CaptureTrack::microphone)
            m_lastMicrophoneAudio = now;
        // This copy keeps the writer alive for the append outside the lock, even if setWriter()
        // replaces it meanwhile.
        writer = m_writer;
    }
    // The writer only queues the samples; the disk is never waited for here.
    if (writer)
        return writer->append(track, std::move(samples), sampleRate, stamp);
    return samples;
}

std::function<void(const AudioChunk &)> CapturePipeline::feeder(std::shared_ptr<CapturePipeline> pipeline, CaptureTrack track)
{
    // The handler is copied into the stream; the buffer it fills next is shared by the copies,
    // all called on the one audio thread.
    auto next = std::make_shared<std::vector<float>>();
    return [pipeline = std::move(pipeline), track, next](const AudioChunk &chunk) {
        if (AudioSamples::monoInto(chunk, *next))
            *next = pipeline->ingest(track, std::move(*next), chunk.sampleRate, chunk.hostSeconds);
    };
}

std::optional<float> CapturePipeline::takeLoudness()
{
    std::lock_guard guard(m_lock);
    std::optional<float> loudest;
    for (const auto &[track, e] : m_energy) {
        if (e.count <= 0)
            continue;
        // A sum of 2 over 200 samples gives 0.01. Comparing means keeps a track with more samples
        // from winning by length.
        const float meanSquare = e.sum / float(e.count);
        if (!loudest || meanSquare > *loudest)
            loudest = meanSquare;
    }
    // Starts a new measuring period; without new samples the next call returns nothing.
    m_energy.clear();
    return loudest;
}

double CapturePipeline::lastMicrophoneAudio() const
{
    std::lock_guard guard(m_lock);
    return m_lastMicrophoneAudio;
}
