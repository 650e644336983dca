#pragma once

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class MonoResampler;

// Writes one raw track file: 24000 Hz mono signed 16-bit little-endian, no header. Samples are
// placed at their timeline position (short gaps are not filled, longer ones with silence) and
// resampled to 24000 Hz when needed. All file work runs on the writer's own thread, in call
// order; append() never waits for the disk. The thread wakes for every tenth of a second of queued
// audio and writes what it converted in one go: a process killed mid-recording loses what is
// queued, and the file itself (written, not yet synchronized) survives the process. flush(),
// finish() and failureMessage() wake it at once and see everything appended before them.
class PCMTrackWriter
{
public:
    static constexpr int sampleRate = 24000;
    // Gaps of at most this many frames are not filled with silence (50 ms).
    static constexpr int64_t maximumUnfilledGap = 1200;
    // Larger gaps are taken as a broken time stamp and not filled either (just under 6 hours).
    static constexpr int64_t maximumFilledGap = 518399999;
    // The file is forced to disk at the first write after this much time since the last time.
    // Each sync is fdatasync: the samples and the file's length, which is all a recovery reads;
    // the modification time alone is not worth a journal commit.
    static constexpr int64_t syncIntervalNs = 3000000000;
    // The writer's thread wakes once this much audio is queued (or for a flush, a finish or a
    // failure check, which take everything queued before them): one capture buffer (100 ms).
    static constexpr double batchSeconds = 0.1;

    // Creates the file (an existing one is replaced) and opens it for writing. Throws
    // RecordingFileError (writeUnknown) when it cannot be created.
    explicit PCMTrackWriter(const QString &path);
    ~PCMTrackWriter();
    PCMTrackWriter(const PCMTrackWriter &) = delete;
    PCMTrackWriter &operator=(const PCMTrackWriter &) = delete;

    // Buffers the writer's thread is done with wait to be handed back for the next ones, at most
    // this many (a batch of 50 ms buffers and some more), so that the capture allocates none.
    // After flush() or finish(), those appended before it are ready.
    static constexpr size_t spareBuffers = 16;

    // Queues mono float samples (nominal range -1 to 1) at sourceSampleRate whose first sample
    // belongs to timelineSeconds. Ignored for an empty list, a rate not above 0 or a time that is
    // not finite. Returns a buffer for the caller's next samples: one the writer's thread has
    // written and let go of, the ignored samples themselves, or an empty one.
    std::vector<float> append(std::vector<float> samples, double sourceSampleRate, double timelineSeconds);
    // After every earlier append: forces the file to disk and returns the frames written. Throws
    // RecordingFileError when synchronizing fails.
    int64_t flush();
    // After every earlier append: writes what the converter still holds, synchronizes and closes
    // the file (once) and returns the frames written. Later calls only return the count.
    int64_t finish();
    // The first write error, after every earlier append.
    std::optional<QString> failureMessage();

    QString path() const { return m_path; }

private:
    // Runs on the writer's thread.
    void writeStep(std::vector<float> &samples, double rate, double timelineSeconds);
    void writeSilence(int64_t frames);
    // Adds frames to what the batch writes; writePending() puts them in the file.
    void writeBytes(const int16_t *frames, int64_t count);
    // The same for float samples, converted to 16-bit on the way.
    void writeSamples(const float *samples, size_t count);
    void writePending();
    // The frames in the file and those waiting for the batch's write.
    int64_t placedFrames() const { return m_frames + int64_t(m_pending.size()); }
    // Resamples into m_resampled; the number of samples it holds now.
    size_t resample(const std::vector<float> &samples, double rate);
    // Writes what the resampler still holds and lets it go.
    void drainResampler();
    void syncIfDue();

    // Audio to write, or (samples empty) a task that runs at once, both in call order.
    struct Task
    {
        std::vector<float> samples;
        double rate = 0;
        double timelineSeconds = 0;
        std::function<void()> control;
    };
    // Runs the task on the writer's thread: audio (of that many seconds) with the batch, a
    // control task at once.
    // Returns a spare buffer when one waits (only for audio).
    std::vector<float> enqueue(Task task, double audioSeconds);
    void runAndWait(const std::function<void()> &task);
    void handBack(size_t first, size_t end);
    // With m_queueLock: enough audio is queued to wake the writer's thread.
    bool batchDue() const;
    void threadMain();

    QString m_path;
    int m_fd = -1;
    int64_t m_frames = 0;
    std::vector<int16_t> m_pending;
    std::vector<float> m_resampled;
    std::unique_ptr<MonoResampler> m_resampler;
    double m_resamplerRate = 0;
    int64_t m_lastSyncNs = 0;
    std::optional<QString> m_failure;
    bool m_closed = false;

    std::mutex m_queueLock;
    std::condition_variable m_queueWake;
    std::vector<Task> m_tasks;
    // The writer's thread's: the batch taken from m_tasks, kept to be swapped back empty so that
    // neither grows again.
    std::vector<Task> m_batch;
    // Written buffers, for append() to hand back (with m_queueLock).
    std::vector<std::vector<float>> m_spares;
    double m_queuedSeconds = 0;
    bool m_urgent = false;
    bool m_stopping = false;
    std::thread m_thread;
};
