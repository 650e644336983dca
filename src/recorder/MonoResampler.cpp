#include "MonoResampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MONO_RESAMPLER_AVX2 1
#endif

namespace {
constexpr double kaiserBeta = 9.0;
constexpr int zeroCrossings = 32;
constexpr double cutoff = 0.97;
constexpr int maximumRows = 1024;
// Floats a vector load reads: the history and the rows are padded to whole vectors of them.
constexpr int lanes = 8;

// The modified Bessel function of the first kind, order 0, by its power series.
double besselI0(double x)
{
    const double quarter = x * x / 4.0;
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 500; ++k) {
        term *= quarter / (double(k) * double(k));
        const double next = sum + term;
        if (next == sum)
            break;
        sum = next;
    }
    return sum;
}

// The outputs of one phase: count of them, the first over history + start, each next one step
// samples on, written to out at every stride-th place.
struct PhaseRun
{
    const float *taps;
    int stride;        // floats in a row of taps, a multiple of lanes
    int length;        // taps in use; the rest of the row is zero
    const float *input;
    int64_t step;
    size_t count;
    float *out;
    size_t outStride;
};

void runScalar(const PhaseRun &run)
{
    for (size_t m = 0; m < run.count; ++m) {
        const float *x = run.input + int64_t(m) * run.step;
        float sum = 0;
        for (int i = 0; i < run.length; ++i)
            sum += run.taps[i] * x[i];
        run.out[m * run.outStride] = sum;
    }
}

#if MONO_RESAMPLER_AVX2
// Eight outputs at a time, each a sum over the row in eight lanes; the eight sums are added up
// together at the end. The taps past the filter's length are zero and the samples under them
// masked off, so that a NaN or an infinity there changes nothing.
__attribute__((target("avx2,fma"))) void runAvx2(const PhaseRun &run)
{
    const int chunks = run.stride / lanes;
    const int lastLanes = run.length - (chunks - 1) * lanes;
    alignas(32) int32_t maskBits[lanes];
    for (int i = 0; i < lanes; ++i)
        maskBits[i] = i < lastLanes ? -1 : 0;
    const __m256 lastMask = _mm256_castsi256_ps(_mm256_load_si256(reinterpret_cast<const __m256i *>(maskBits)));
    for (size_t m = 0; m < run.count; m += lanes) {
        const size_t valid = std::min<size_t>(lanes, run.count - m);
        const float *x[lanes];
#pragma GCC unroll 8
        for (size_t g = 0; g < size_t(lanes); ++g)
            x[g] = run.input + int64_t(m + std::min(g, valid - 1)) * run.step;
        __m256 acc[lanes];
#pragma GCC unroll 8
        for (int g = 0; g < lanes; ++g)
            acc[g] = _mm256_setzero_ps();
        int c = 0;
        for (; c + 1 < chunks; ++c) {
            const __m256 h = _mm256_loadu_ps(run.taps + c * lanes);
#pragma GCC unroll 8
            for (int g = 0; g < lanes; ++g)
                acc[g] = _mm256_fmadd_ps(h, _mm256_loadu_ps(x[g] + c * lanes), acc[g]);
        }
        const __m256 h = _mm256_loadu_ps(run.taps + c * lanes);
#pragma GCC unroll 8
        for (int g = 0; g < lanes; ++g)
            acc[g] = _mm256_fmadd_ps(h, _mm256_and_ps(_mm256_loadu_ps(x[g] + c * lanes), lastMask), acc[g]);
        const __m256 t0 = _mm256_hadd_ps(acc[0], acc[1]);
        const __m256 t1 = _mm256_hadd_ps(acc[2], acc[3]);
        const __m256 t2 = _mm256_hadd_ps(acc[4], acc[5]);
        const __m256 t3 = _mm256_hadd_ps(acc[6], acc[7]);
        const __m256 u0 = _mm256_hadd_ps(t0, t1);
        const __m256 u1 = _mm256_hadd_ps(t2, t3);
        const __m256 sums = _mm256_add_ps(_mm256_permute2f128_ps(u0, u1, 0x20), _mm256_permute2f128_ps(u0, u1, 0x31));
        alignas(32) float result[lanes];
        _mm256_store_ps(result, sums);
        for (size_t g = 0; g < valid; ++g)
            run.out[(m + g) * run.outStride] = result[g];
    }
}

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return have;
}
#endif

void runPhase(const PhaseRun &run)
{
#if MONO_RESAMPLER_AVX2
    if (haveAvx2())
        return runAvx2(run);
#endif
    runScalar(run);
}
} // namespace

MonoResampler::MonoResampler(int inRate, int outRate)
{
    const int common = std::gcd(inRate, outRate);
    m_phases = outRate / common;
    m_step = inRate / common;
    const double factor = std::min(outRate * cutoff / inRate, 1.0);
    m_taps = std::max(int(std::ceil(zeroCrossings / factor)), 1);
    if (m_taps > 1)
        m_taps += m_taps % 2;
    m_center = (m_taps - 1) / 2;
    m_stride = (m_taps + lanes - 1) / lanes * lanes;
    m_rows = std::min(m_phases, maximumRows);
    buildFilter(factor, m_rows);
}

void MonoResampler::buildFilter(double factor, int rows)
{
    // Row r has the taps for an output r / rows of an input sample past the sample under the
    // centre tap. Every row is scaled by the sum of the first, so that a constant stays itself.
    m_bank.assign(size_t(rows + 1) * size_t(m_stride), 0.0f);
    const double window = besselI0(kaiserBeta);
    std::vector<double> taps(static_cast<size_t>(m_taps));
    double norm = 0;
    for (int r = 0; r <= rows; ++r) {
        for (int i = 0; i < m_taps; ++i) {
            const double t = double(i - m_center) - double(r) / rows;
            const double x = M_PI * t * factor;
            const double sinc = x == 0 ? 1.0 : std::sin(x) / x;
            const double w = 2.0 * t / m_taps;
            taps[size_t(i)] = sinc * besselI0(kaiserBeta * std::sqrt(std::max(1 - w * w, 0.0))) / window;
        }
        if (r == 0)
            norm = std::accumulate(taps.begin(), taps.end(), 0.0);
        float *row = m_bank.data() + size_t(r) * size_t(m_stride);
        for (int i = 0; i < m_taps; ++i)
            row[i] = float(taps[size_t(i)] / norm);
    }
}

size_t MonoResampler::process(const float *samples, size_t count, std::vector<float> &out)
{
    if (m_finished || count == 0)
        return 0;
    if (m_history.size() < m_count + count + lanes)
        m_history.resize(m_count + count + lanes);
    std::memcpy(m_history.data() + m_count, samples, count * sizeof(float));
    m_count += count;
    if (!m_started) {
        // The mirrored start needs a whole filter of samples after the first.
        if (m_count < size_t(m_taps) + 1)
            return 0;
        start();
    }
    return produce(out);
}

size_t MonoResampler::finish(std::vector<float> &out)
{
    if (m_finished)
        return 0;
    m_finished = true;
    if (m_count == 0)
        return 0;
    // The end mirrored about the last sample, as far as half the filter (or half of what is left).
    const size_t reflected = (std::min(m_count, size_t(m_taps)) + 1) / 2;
    if (m_history.size() < m_count + reflected + lanes)
        m_history.resize(m_count + reflected + lanes);
    for (size_t j = 0; j < reflected; ++j)
        m_history[m_count + j] = m_history[m_count - 1 - j];
    m_count += reflected;
    size_t produced = 0;
    if (m_started || m_count >= size_t(m_taps) + 1) {
        if (!m_started)
            start();
        produced = produce(out);
    }
    m_history.clear();
    m_history.shrink_to_fit();
    m_count = 0;
    return produced;
}

void MonoResampler::start()
{
    // The history begins at the first output's first tap: the samples before the first one are
    // the first ones mirrored about it.
    const size_t mirrored = size_t(m_center);
    std::vector<float> history(mirrored + m_count + lanes, 0.0f);
    for (size_t n = 1; n <= mirrored; ++n)
        history[mirrored - n] = m_history[n];
    std::copy_n(m_history.begin(), m_count, history.begin() + ptrdiff_t(mirrored));
    m_history = std::move(history);
    m_count += mirrored;
    m_phase = 0;
    m_started = true;
}

size_t MonoResampler::produce(std::vector<float> &out)
{
    if (m_count < size_t(m_taps))
        return 0;
    // Output j starts (m_phase + j * step) / phases samples into the history; it is made when its
    // last tap is within it.
    const int64_t last = int64_t(m_count) - m_taps;
    const size_t made = size_t(((last + 1) * m_phases - 1 - m_phase) / m_step + 1);
    const size_t first = out.size();
    out.resize(first + made);
    float *const target = out.data() + first;

    if (m_rows == m_phases) {
        // The outputs of one phase are every m_phases-th, each m_step samples after the one before.
        const size_t groups = std::min<size_t>(made, size_t(m_phases));
        for (size_t r = 0; r < groups; ++r) {
            const int64_t at = m_phase + int64_t(r) * m_step;
            PhaseRun run{row(int(at % m_phases)),
                         m_stride,
                         m_taps,
                         m_history.data() + at / m_phases,
                         m_step,
                         (made - r + size_t(m_phases) - 1) / size_t(m_phases),
                         target + r,
                         size_t(m_phases)};
            runPhase(run);
        }
    } else {
        // More phases than rows: the two rows on either side of the phase, weighed by where it
        // lies between them.
        for (size_t j = 0; j < made; ++j) {
            const int64_t at = m_phase + int64_t(j) * m_step;
            const int64_t scaled = (at % m_phases) * m_rows;
            const int lower = int(scaled / m_phases);
            const float weight = float(double(scaled % m_phases) / double(m_phases));
            const float *x = m_history.data() + at / m_phases;
            float a = 0;
            float b = 0;
            for (int i = 0; i < m_taps; ++i) {
                a += row(lower)[i] * x[i];
                b += row(lower + 1)[i] * x[i];
            }
            target[j] = a + (b - a) * weight;
        }
    }

    const int64_t advanced = m_phase + int64_t(made) * m_step;
    const size_t consumed = size_t(advanced / m_phases);
    m_phase = advanced % m_phases;
    std::memmove(m_history.data(), m_history.data() + consumed, (m_count - consumed) * sizeof(float));
    m_count -= consumed;
    return made;
}
