/*
 * Generates 16-bit PCM fixtures, moves bytes to and from disk, and measures audio by tone energy
 * and level. decodeAudio demuxes and decodes a file into floats, which toneEnergy and rms can take
 * as pointer and count. The functions share no state, and file errors come back as false, empty or
 * nullopt.
 */
#pragma once

// Helpers shared by the recorder file tests: PCM fixtures and reading audio back with FFmpeg.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cmath>
#include <optional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace recorder_test {

// A sine tone as 16-bit little-endian PCM at 24000 Hz.
inline QByteArray tonePcm(qint64 frames, double frequency, double amplitude = 0.5, qint64 offset = 0)
{
    // The offset shifts the phase, not the length: passing the number of frames already made
    // continues a sine without a step. At 6000 Hz and amplitude 1.0 the samples run 0, 32767, 0,
    // -32767; a larger amplitude would not fit 16 bits.
    QByteArray bytes(frames * 2, Qt::Uninitialized);
    auto *out = reinterpret_cast<qint16 *>(bytes.data());
    for (qint64 i = 0; i < frames; ++i)
        out[i] = qint16(std::lround(amplitude * 32767.0 * std::sin(2 * M_PI * frequency * double(i + offset) / 24000.0)));
    return bytes;
}

inline QByteArray constantPcm(qint64 frames, qint16 value)
{
    std::vector<qint16> samples(size_t(frames), value);
    return QByteArray(reinterpret_cast<const char *>(samples.data()), frames * 2);
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that can't be opened and an empty one both give an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline std::vector<qint16> pcmSamples(const QString &path)
{
    const QByteArray bytes = readFile(path);
    // Halving drops an odd last byte, so 5 bytes give 2 samples.
    std::vector<qint16> samples(size_t(bytes.size() / 2));
    memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

// What FFmpeg reads back from an audio file.
struct DecodedAudio
{
    QString container;
    QString codec;
    int sampleRate = 0;
    int channels = 0;
    qint64 bitRate = 0;
    double durationSeconds = 0; // from the container
    std::vector<float> samples; // decoded, mono, float
};

inline std::optional<DecodedAudio> decodeAudio(const QString &path)
{
    // On failure avformat_open_input leaves nothing to free, so the early return needs no cleanup.
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    DecodedAudio out;
    AVCodecContext *codec = nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    bool ok = false;
    // Runs once; each break lands on the shared cleanup below, where a codec still null is
    // accepted.
    do {
        if (avformat_find_stream_info(format, nullptr) < 0)
            break;
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (index < 0)
            break;
        AVStream *stream = format->streams[index];
        out.container = QString::fromUtf8(format->iformat->name);
        out.codec = QString::fromUtf8(avcodec_get_name(stream->codecpar->codec_id));
        out.sampleRate = stream->codecpar->sample_rate;
        out.channels = stream->codecpar->ch_layout.nb_channels;
        out.bitRate = stream->codecpar->bit_rate;
        // The duration counts microseconds, so 2500000 becomes 2.5; an unknown one is negative and
        // becomes 0.
        out.durationSeconds = format->duration > 0 ? double(format->duration) / AV_TIME_BASE : 0;
        const AVCodec *decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        codec = avcodec_alloc_context3(decoder);
        if (!codec || avcodec_parameters_to_context(codec, stream->codecpar) < 0 || avcodec_open2(codec, decoder, nullptr) < 0)
            break;
        auto take = [&] {
            // One packet may yield no frame or several, so the decoder is emptied after each send.
            while (avcodec_receive_frame(codec, frame) == 0) {
                // Mono float planar (AAC decoder output) or packed.
                const float *data = reinterpret_cast<const float *>(frame->data[0]);
                out.samples.insert(out.samples.end(), data, data + frame->nb_samples);
                av_frame_unref(frame);
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(codec, packet) >= 0)
                take();
            av_packet_unref(packet);
        }
        // A null packet starts draining: without it, frames the decoder still holds would be
        // missing from the end.
        avcodec_send_packet(codec, nullptr);
        take();
        ok = true;
    } while (false);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    if (!ok)
        return std::nullopt;
    return out;
}

// Energy of one frequency in a stretch of samples (Goertzel), normalised by length.
inline double toneEnergy(const float *samples, size_t count, double frequency, double rate)
{
    const double w = 2 * M_PI * frequency / rate;
    const double c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < count; ++i) {
        const double s0 = samples[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    // Dividing by the squared count makes stretches of different length comparable: a sine of
    // amplitude 0.5 at this frequency gives about 0.0625 (amplitude squared over 4). The count
    // must not be zero.
    return power / double(count * count);
}

inline double rms(const float *samples, size_t count)
{
    double sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    // An empty stretch gives 0 instead of dividing by zero; a full-cycle sine of amplitude 0.5
    // gives about 0.354.
    return count ? std::sqrt(sum / double(count)) : 0;
}

} // namespace recorder_test
