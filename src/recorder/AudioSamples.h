#pragma once

#include "platform/AudioCapture.h"

#include <optional>
#include <span>
#include <vector>

// Turning captured buffers into mono 32-bit float samples.
namespace AudioSamples {

// Averages interleaved frames of `channels` values into one value each. None when channels is
// not above 0 or there are fewer values than channels; trailing values of a partial frame are
// ignored.
std::optional<std::vector<float>> downmix(const float *values, qsizetype count, int channels);
// The same into out, whose memory is reused (it is resized to the frame count); false, with out
// untouched, where downmix gives none.
bool downmixInto(const float *values, qsizetype count, int channels, std::vector<float> &out);

// A buffer of the sound server (float or 16-bit, interleaved) as mono floats; none when it holds
// no frame.
std::optional<std::vector<float>> mono(const AudioChunk &chunk);
// The same into out, whose memory is reused: a buffer handed back by the track writer takes the
// next one without an allocation. False, with out untouched, where mono gives none.
bool monoInto(const AudioChunk &chunk, std::vector<float> &out);

// The sum of the squares of the samples (for the level meter), in eight running sums that the
// compiler keeps in one vector register: one sum in order waits for each addition in turn.
float sumOfSquares(std::span<const float> samples);

} // namespace AudioSamples
