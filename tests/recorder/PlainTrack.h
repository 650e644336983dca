#pragma once

// The track file that the plainest path writes from mono buffers placed back to back: a
// resampler of its own, fed buffer by buffer and finished at the end, and 16-bit values by
// std::lround. The track writer's faster ways must give these bytes. (tst_monoresampler holds the
// resampler to libswresample's defaults.)

#include "recorder/MonoResampler.h"
#include "recorder/PCMTrackWriter.h"

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <vector>

inline QByteArray plainTrack(const std::vector<std::vector<float>> &buffers, int rate)
{
    QByteArray track;
    const auto put = [&](const std::vector<float> &samples, int count) {
        for (int i = 0; i < count; ++i) {
            const float s = samples[size_t(i)];
            const float v = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
            const auto pcm = qToLittleEndian(qint16(std::lround(double(v) * 32767.0)));
            track.append(reinterpret_cast<const char *>(&pcm), sizeof pcm);
        }
    };
    if (rate == PCMTrackWriter::sampleRate) {
        for (const auto &buffer : buffers)
            put(buffer, int(buffer.size()));
        return track;
    }
    MonoResampler resampler(rate, PCMTrackWriter::sampleRate);
    for (const auto &buffer : buffers) {
        std::vector<float> out;
        put(out, int(resampler.process(buffer.data(), buffer.size(), out)));
    }
    std::vector<float> tail;
    put(tail, int(resampler.finish(tail)));
    return track;
}
