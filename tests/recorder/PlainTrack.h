#pragma once

// The track file that the plainest path writes from mono buffers placed back to back: a
// resampler of its own with the library's default settings on interleaved floats, fed buffer by
// buffer and drained at the end, and 16-bit values by std::lround. The track writer's faster
// ways must give these bytes.

#include "recorder/PCMTrackWriter.h"

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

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
    SwrContext *converter = nullptr;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (swr_alloc_set_opts2(&converter, &mono, AV_SAMPLE_FMT_FLT, PCMTrackWriter::sampleRate, &mono,
                            AV_SAMPLE_FMT_FLT, rate, 0, nullptr) < 0
        || swr_init(converter) < 0) {
        swr_free(&converter);
        return {};
    }
    for (const auto &buffer : buffers) {
        std::vector<float> out(size_t(swr_get_out_samples(converter, int(buffer.size()))) + 1);
        const uint8_t *in[1] = {reinterpret_cast<const uint8_t *>(buffer.data())};
        uint8_t *outPlanes[1] = {reinterpret_cast<uint8_t *>(out.data())};
        put(out, swr_convert(converter, outPlanes, int(out.size()), in, int(buffer.size())));
    }
    std::vector<float> tail(4096);
    uint8_t *tailPlanes[1] = {reinterpret_cast<uint8_t *>(tail.data())};
    for (int produced; (produced = swr_convert(converter, tailPlanes, int(tail.size()), nullptr, 0)) > 0;)
        put(tail, produced);
    swr_free(&converter);
    return track;
}
