#include "AudioSamples.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace AudioSamples {

namespace {
// Sized without filling: every value is written right after. A buffer of the same size as
// before (the capture's buffers mostly are) is not touched at all.
float *sized(std::vector<float> &out, qsizetype frames)
{
    if (out.size() != size_t(frames))
        out.resize(size_t(frames));
    return out.data();
}

// Stereo frames to their mean: from 0, the left added, then the right, then halved, as the rule
// for any channel count below (so -0 + -0 stays +0). Four frames at a time where the processor
// has SSE2 (the compiler does not take these strided loads apart by itself); the same additions
// in the same order, so every value is the same.
void stereoMean(const float *values, qsizetype frames, float *out)
{
    constexpr float scale = 0.5f;
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128 zero = _mm_setzero_ps();
    const __m128 half = _mm_set1_ps(scale);
    for (; i + 4 <= frames; i += 4) {
        const __m128 a = _mm_loadu_ps(values + 2 * i);
        const __m128 b = _mm_loadu_ps(values + 2 * i + 4);
        const __m128 left = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 right = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        _mm_storeu_ps(out + i, _mm_mul_ps(_mm_add_ps(_mm_add_ps(zero, left), right), half));
    }
#endif
    for (; i < frames; ++i) {
        float sum = 0;
        sum += values[2 * i];
        sum += values[2 * i + 1];
        out[i] = sum * scale;
    }
}
} // namespace

bool downmixInto(const float *values, qsizetype count, int channels, std::vector<float> &out)
{
    if (channels <= 0 || count < channels || !values)
        return false;
    if (channels == 1) {
        out.assign(values, values + count);
        return true;
    }
    const qsizetype frames = count / channels;
    float *mono = sized(out, frames);
    if (channels == 2) {
        stereoMean(values, frames, mono);
        return true;
    }
    const float scale = 1.0f / float(channels);
    for (qsizetype i = 0; i < frames; ++i) {
        const float *frame = values + i * channels;
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += frame[c];
        mono[i] = sum * scale;
    }
    return true;
}

std::optional<std::vector<float>> downmix(const float *values, qsizetype count, int channels)
{
    std::vector<float> out;
    if (!downmixInto(values, count, channels, out))
        return std::nullopt;
    return out;
}

bool monoInto(const AudioChunk &chunk, std::vector<float> &out)
{
    if (!chunk.data || chunk.frames <= 0 || chunk.channels <= 0)
        return false;
    const qsizetype count = chunk.frames * chunk.channels;
    if (chunk.isFloat)
        return downmixInto(static_cast<const float *>(chunk.data), count, chunk.channels, out);
    const auto *in = static_cast<const qint16 *>(chunk.data);
    float *mono = sized(out, chunk.frames);
    const float scale = 1.0f / (32768.0f * float(chunk.channels));
    for (qsizetype i = 0; i < chunk.frames; ++i) {
        int sum = 0;
        for (int c = 0; c < chunk.channels; ++c)
            sum += in[i * chunk.channels + c];
        mono[i] = float(sum) * scale;
    }
    return true;
}

std::optional<std::vector<float>> mono(const AudioChunk &chunk)
{
    std::vector<float> out;
    if (!monoInto(chunk, out))
        return std::nullopt;
    return out;
}

float sumOfSquares(std::span<const float> samples)
{
    constexpr size_t lanes = 8;
    float sums[lanes] = {};
    const float *values = samples.data();
    const size_t whole = samples.size() - samples.size() % lanes;
    for (size_t i = 0; i < whole; i += lanes) {
        for (size_t k = 0; k < lanes; ++k)
            sums[k] += values[i + k] * values[i + k];
    }
    float total = 0;
    for (size_t i = whole; i < samples.size(); ++i)
        total += values[i] * values[i];
    for (float sum : sums)
        total += sum;
    return total;
}

} // namespace AudioSamples
