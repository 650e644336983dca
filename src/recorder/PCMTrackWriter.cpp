#include "PCMTrackWriter.h"

#include "recorder/MonoResampler.h"
#include "recorder/RecordingFileError.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <future>

#include <fcntl.h>
#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <pthread.h>
#include <unistd.h>

namespace {
int64_t monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Rounds to the nearest integer, halves away from zero.
int64_t roundAway(double value)
{
    return std::llround(value);
}

// Clamped to -1...1, scaled by 32767 and rounded to the nearest, halves away from zero (as
// std::lround, without its call per sample). Adding one half is exact here: the product of a
// float and 32767 has at most 39 significant bits, so v + 0.5 only rounds for |v| < 0.5, where it
// can never reach 1.
int16_t toPcm16(float sample)
{
    if (std::isnan(sample))
        return 0;
    const double v = std::min(std::max(double(sample), -1.0), 1.0) * 32767.0;
    return int16_t(v >= 0 ? int(v + 0.5) : -int(-v + 0.5));
}

#if defined(__SSE2__)
// toPcm16 for two floats at once (the low two lanes of x), the same steps in doubles: the
// magnitude plus one half, truncated, then the sign put back. Gives the low two lanes.
__m128i pcm16Pair(__m128 x)
{
    const __m128d v = _mm_mul_pd(_mm_cvtps_pd(x), _mm_set1_pd(32767.0));
    const __m128d magnitude = _mm_add_pd(_mm_andnot_pd(_mm_set1_pd(-0.0), v), _mm_set1_pd(0.5));
    const __m128i rounded = _mm_cvttpd_epi32(magnitude);
    // All ones in each 32-bit lane whose value is negative: rounded ^ m - m negates there.
    const __m128i negative = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmplt_pd(v, _mm_setzero_pd())), _MM_SHUFFLE(3, 3, 2, 0));
    return _mm_sub_epi32(_mm_xor_si128(rounded, negative), negative);
}
#endif

#if defined(__x86_64__)
// toPcm16 for four floats already clamped (NaN made 0), in one vector of four doubles; the sign
// is that of the float (a -0 gives 0 either way).
__attribute__((target("avx2"))) __m128i pcm16Four(__m128 x)
{
    const __m256d v = _mm256_mul_pd(_mm256_cvtps_pd(x), _mm256_set1_pd(32767.0));
    const __m256d magnitude = _mm256_add_pd(_mm256_andnot_pd(_mm256_set1_pd(-0.0), v), _mm256_set1_pd(0.5));
    const __m128i rounded = _mm256_cvttpd_epi32(magnitude);
    const __m128i negative = _mm_srai_epi32(_mm_castps_si128(x), 31);
    return _mm_sub_epi32(_mm_xor_si128(rounded, negative), negative);
}

// Eight samples at a time, half the instructions of the four below.
__attribute__((target("avx2"))) size_t pcm16Avx2(int16_t *pcm, const float *samples, size_t count)
{
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256 x = _mm256_loadu_ps(samples + i);
        x = _mm256_and_ps(x, _mm256_cmp_ps(x, x, _CMP_ORD_Q)); // NaN becomes 0
        x = _mm256_min_ps(_mm256_max_ps(x, _mm256_set1_ps(-1.0f)), _mm256_set1_ps(1.0f));
        const __m128i low = pcm16Four(_mm256_castps256_ps128(x));
        const __m128i high = pcm16Four(_mm256_extractf128_ps(x, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pcm + i), _mm_packs_epi32(low, high));
    }
    return i;
}

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

// Eight or four samples at a time where the processor has AVX2 or SSE2: the compiler keeps
// toPcm16's branches, which cost more per sample than the arithmetic. The same value for every
// float.
void appendPcm16(std::vector<int16_t> &out, const float *samples, size_t count)
{
    const size_t start = out.size();
    out.resize(start + count);
    int16_t *pcm = out.data() + start;
    size_t i = 0;
#if defined(__x86_64__)
    if (haveAvx2())
        i = pcm16Avx2(pcm, samples, count);
#endif
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) {
        __m128 x = _mm_loadu_ps(samples + i);
        x = _mm_and_ps(x, _mm_cmpord_ps(x, x)); // NaN becomes 0
        x = _mm_min_ps(_mm_max_ps(x, _mm_set1_ps(-1.0f)), _mm_set1_ps(1.0f));
        const __m128i four = _mm_unpacklo_epi64(pcm16Pair(x), pcm16Pair(_mm_movehl_ps(x, x)));
        // Every value is within -32767...32767: the saturating pack changes none.
        _mm_storel_epi64(reinterpret_cast<__m128i *>(pcm + i), _mm_packs_epi32(four, four));
    }
#endif
    for (; i < count; ++i)
        pcm[i] = toPcm16(samples[i]);
}
} // namespace

PCMTrackWriter::PCMTrackWriter(const QString &path)
    : m_path(path)
{
    const QByteArray native = QFile::encodeName(path);
    m_fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (m_fd < 0)
        throw RecordingFileError::fromErrno(RecordingFileError::Code::writeUnknown, path, errno);
    m_lastSyncNs = monotonicNs();
    m_thread = std::thread([this] { threadMain(); });
}

PCMTrackWriter::~PCMTrackWriter()
{
    finish();
    {
        std::lock_guard guard(m_queueLock);
        m_stopping = true;
    }
    m_queueWake.notify_one();
    m_thread.join();
}

void PCMTrackWriter::threadMain()
{
    pthread_setname_np(pthread_self(), "track-writer");
    for (;;) {
        {
            std::unique_lock lock(m_queueLock);
            m_queueWake.wait(lock, [this] { return m_stopping || m_urgent || batchDue(); });
            if (m_tasks.empty())
                return;
            m_batch.swap(m_tasks);
            m_queuedSeconds = 0;
            m_urgent = false;
        }
        size_t handedBack = 0;
        for (size_t i = 0; i < m_batch.size(); ++i) {
            Task &task = m_batch[i];
            if (task.control) {
                // A flush or a finish returns with every buffer before it ready to be handed back.
                handBack(handedBack, i);
                handedBack = i;
                task.control();
            } else {
                writeStep(task.samples, task.rate, task.timelineSeconds);
            }
        }
        writePending();
        handBack(handedBack, m_batch.size());
        m_batch.clear();
    }
}

// The samples of the batch's tasks from first to end are in the converter or the pending batch
// now: their buffers wait to be handed back to append().
void PCMTrackWriter::handBack(size_t first, size_t end)
{
    std::lock_guard guard(m_queueLock);
    for (size_t i = first; i < end && m_spares.size() < spareBuffers; ++i) {
        if (m_batch[i].samples.capacity() > 0)
            m_spares.push_back(std::move(m_batch[i].samples));
    }
}

bool PCMTrackWriter::batchDue() const
{
    // Buffers of exactly a tenth of a second add up to a little less in floating point.
    return m_queuedSeconds >= batchSeconds - 1e-6;
}

std::vector<float> PCMTrackWriter::enqueue(Task task, double audioSeconds)
{
    bool wake = false;
    std::vector<float> spare;
    {
        std::lock_guard guard(m_queueLock);
        m_tasks.push_back(std::move(task));
        if (audioSeconds > 0) {
            m_queuedSeconds += audioSeconds;
            wake = batchDue();
            if (!m_spares.empty()) {
                spare = std::move(m_spares.back());
                m_spares.pop_back();
            }
        } else {
            m_urgent = true;
            wake = true;
        }
    }
    if (wake)
        m_queueWake.notify_one();
    return spare;
}

void PCMTrackWriter::runAndWait(const std::function<void()> &task)
{
    std::promise<void> done;
    auto finished = done.get_future();
    Task control;
    control.control = [&] {
        task();
        done.set_value();
    };
    enqueue(std::move(control), 0);
    finished.wait();
}

std::vector<float> PCMTrackWriter::append(std::vector<float> samples, double sourceSampleRate, double timelineSeconds)
{
    if (samples.empty() || !(sourceSampleRate > 0) || !std::isfinite(sourceSampleRate)
        || !std::isfinite(timelineSeconds))
        return samples;
    const double seconds = double(samples.size()) / sourceSampleRate;
    return enqueue(Task{std::move(samples), sourceSampleRate, timelineSeconds, {}}, seconds);
}

int64_t PCMTrackWriter::flush()
{
    int64_t frames = 0;
    int error = 0;
    runAndWait([&] {
        writePending();
        if (!m_closed && ::fdatasync(m_fd) != 0)
            error = errno;
        frames = m_frames;
    });
    if (error != 0)
        throw RecordingFileError::fromErrno(RecordingFileError::Code::writeFailed, m_path, error);
    return frames;
}

int64_t PCMTrackWriter::finish()
{
    int64_t frames = 0;
    runAndWait([&] {
        if (!m_closed) {
            drainResampler();
            writePending();
            ::fdatasync(m_fd);
            ::close(m_fd);
            m_fd = -1;
            m_closed = true;
        }
        frames = m_frames;
    });
    return frames;
}

std::optional<QString> PCMTrackWriter::failureMessage()
{
    std::optional<QString> failure;
    runAndWait([&] {
        writePending();
        failure = m_failure;
    });
    return failure;
}

void PCMTrackWriter::writeStep(std::vector<float> &samples, double rate, double timelineSeconds)
{
    if (m_closed || m_failure)
        return;
    int64_t target = 0;
    size_t skip = 0;
    if (timelineSeconds < 0) {
        // The samples start before the recording: drop that part.
        const int64_t drop = roundAway(-timelineSeconds * rate);
        if (drop >= int64_t(samples.size()))
            return;
        skip = size_t(drop);
    } else {
        target = roundAway(timelineSeconds * sampleRate);
    }
    const int64_t gap = target - placedFrames();
    if (gap > maximumUnfilledGap && gap <= maximumFilledGap)
        writeSilence(gap);

    if (skip > 0)
        samples.erase(samples.begin(), samples.begin() + ptrdiff_t(skip));

    if (rate == sampleRate) {
        writeSamples(samples.data(), samples.size());
    } else {
        const size_t produced = resample(samples, rate);
        writeSamples(m_resampled.data(), produced);
    }
}

void PCMTrackWriter::writeSilence(int64_t frames)
{
    static const std::vector<int16_t> zeros(sampleRate, 0);
    while (frames > 0 && !m_failure) {
        const int64_t chunk = std::min<int64_t>(frames, sampleRate);
        writeBytes(zeros.data(), chunk);
        frames -= chunk;
    }
}

void PCMTrackWriter::writeBytes(const int16_t *frames, int64_t count)
{
    if (m_failure || m_fd < 0)
        return;
    m_pending.insert(m_pending.end(), frames, frames + count);
    // A long gap of silence goes out in pieces.
    if (m_pending.size() >= size_t(sampleRate))
        writePending();
}

void PCMTrackWriter::writeSamples(const float *samples, size_t count)
{
    if (count == 0 || m_failure || m_fd < 0)
        return;
    appendPcm16(m_pending, samples, count);
    if (m_pending.size() >= size_t(sampleRate))
        writePending();
}

void PCMTrackWriter::writePending()
{
    if (m_pending.empty())
        return;
    const int64_t count = int64_t(m_pending.size());
    bool failed = m_failure || m_fd < 0;
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "track files are little-endian");
    const char *data = reinterpret_cast<const char *>(m_pending.data());
    size_t remaining = failed ? 0 : m_pending.size() * sizeof(int16_t);
    while (remaining > 0) {
        const ssize_t written = ::write(m_fd, data, remaining);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            m_failure = QString::fromLocal8Bit(std::strerror(errno));
            failed = true;
            break;
        }
        data += written;
        remaining -= size_t(written);
    }
    m_pending.clear();
    if (failed)
        return;
    m_frames += count;
    syncIfDue();
}

void PCMTrackWriter::syncIfDue()
{
    const int64_t now = monotonicNs();
    if (now - m_lastSyncNs > syncIntervalNs) {
        ::fdatasync(m_fd);
        m_lastSyncNs = now;
    }
}

void PCMTrackWriter::drainResampler()
{
    if (!m_resampler)
        return;
    m_resampled.clear();
    m_resampler->finish(m_resampled);
    writeSamples(m_resampled.data(), m_resampled.size());
    m_resampler.reset();
    m_resamplerRate = 0;
}

size_t PCMTrackWriter::resample(const std::vector<float> &samples, double rate)
{
    if (!m_resampler || m_resamplerRate != rate) {
        // A new source rate: what the old resampler still holds is written first, so a device
        // change loses nothing.
        drainResampler();
        const int inRate = int(std::lround(rate));
        if (inRate <= 0)
            return 0;
        m_resampler = std::make_unique<MonoResampler>(inRate, sampleRate);
        m_resamplerRate = rate;
    }
    // Kept between buffers: the capture's buffers are all of one size.
    m_resampled.clear();
    return m_resampler->process(samples.data(), samples.size(), m_resampled);
}
