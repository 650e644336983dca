#include "AudioSamples.h"

namespace AudioSamples {

std::optional<std::vector<float>> downmix(const float *values, qsizetype count, int channels)
{
    if (channels <= 0 || count < channels || !values)
        return std::nullopt;
    if (channels == 1)
        return std::vector<float>(values, values + count);
    const qsizetype frames = count / channels;
    std::vector<float> out(size_t(frames), 0.0f);
    const float scale = 1.0f / float(channels);
    if (channels == 2) {
        // The common case, in the same additions as below (from 0, so -0 + -0 stays +0) but
        // with the channel count known, which lets the compiler take several frames at once.
        for (qsizetype i = 0; i < frames; ++i) {
            float sum = 0;
            sum += values[2 * i];
            sum += values[2 * i + 1];
            out[size_t(i)] = sum * scale;
        }
        return out;
    }
    for (qsizetype i = 0; i < frames; ++i) {
        const float *frame = values + i * channels;
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += frame[c];
        out[size_t(i)] = sum * scale;
    }
    return out;
}

std::optional<std::vector<float>> mono(const AudioChunk &chunk)
{
    if (!chunk.data || chunk.frames <= 0 || chunk.channels <= 0)
        return std::nullopt;
    const qsizetype count = chunk.frames * chunk.channels;
    if (chunk.isFloat)
        return downmix(static_cast<const float *>(chunk.data), count, chunk.channels);
    const auto *in = static_cast<const qint16 *>(chunk.data);
    std::vector<float> out(size_t(chunk.frames), 0.0f);
    const float scale = 1.0f / (32768.0f * float(chunk.channels));
    for (qsizetype i = 0; i < chunk.frames; ++i) {
        int sum = 0;
        for (int c = 0; c < chunk.channels; ++c)
            sum += in[i * chunk.channels + c];
        out[size_t(i)] = float(sum) * scale;
    }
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
