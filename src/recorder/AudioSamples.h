#pragma once

#include "platform/AudioCapture.h"

#include <optional>
#include <vector>

// Turning captured buffers into mono 32-bit float samples.
namespace AudioSamples {

// Averages interleaved frames of `channels` values into one value each. None when channels is
// not above 0 or there are fewer values than channels; trailing values of a partial frame are
// ignored.
std::optional<std::vector<float>> downmix(const float *values, qsizetype count, int channels);

// A buffer of the sound server (float or 16-bit, interleaved) as mono floats; none when it holds
// no frame.
std::optional<std::vector<float>> mono(const AudioChunk &chunk);

} // namespace AudioSamples
