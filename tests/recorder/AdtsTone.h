/*
 * Makes AAC test audio in memory, saves it and measures what a decoder gets back from a file on
 * disk. A test usually chains the three functions: encode() returns the bytes, write() stores
 * them, and read() decodes the stored file. They share no state, and each FFmpeg object is created
 * and freed within one call. Failure shows as an empty array, false or an empty optional. Check
 * encode() before write(), since storing an empty array counts as success.
 */
#pragma once

// Real AAC audio for the inbox tests: a tone encoded with FFmpeg's AAC encoder into an ADTS
// file, and the reading back of a file's audio through libavformat.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cmath>
#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace AdtsTone {

// Encodes `seconds` of a 440 Hz tone, mono, at `rate`; returns the file's bytes (empty on failure).
inline QByteArray encode(double seconds, int rate = 44100)
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        return {};
    AVCodecContext *context = avcodec_alloc_context3(codec);
    context->sample_rate = rate;
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&context->ch_layout, 1);
    context->bit_rate = 64000;
    // One tick is one sample, so a frame's pts is simply the count of samples before it.
    context->time_base = AVRational{1, rate};
    QByteArray out;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return {};
    }
    AVFrame *frame = av_frame_alloc();
    AVPacket *packet = av_packet_alloc();
    const qint64 total = qint64(seconds * rate);
    qint64 written = 0;
    // One frame sent may yield no packet or several, so this takes packets until the encoder asks
    // for more input or reports its end.
    const auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            // The encoder gives raw frames; each gets its seven-byte ADTS header.
            const int length = packet->size + 7;
            // Index 4 is 44100 Hz and stays in force for a rate the table lacks; 48000 gives 3.
            int rateIndex = 4;
            static const int rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};
            for (int i = 0; i < 13; ++i)
                if (rates[i] == rate)
                    rateIndex = i;
            QByteArray header(7, '\0');
            header[0] = char(0xFF);
            // The low bit set means no checksum follows, which keeps the header at seven bytes.
            header[1] = char(0xF1);
            header[2] = char((1 << 6) | (rateIndex << 2)); // AAC LC
            // The 13-bit length counts the header too and is spread over three bytes. For a
            // 300-byte packet it is 307: the top bits here are 0, the next byte is 38, and the low
            // three bits are 3.
            header[3] = char((1 << 6) | ((length >> 11) & 0x03)); // one channel
            header[4] = char((length >> 3) & 0xFF);
            header[5] = char(((length & 0x07) << 5) | 0x1F);
            header[6] = char(0xFC);
            out += header;
            out += QByteArray(reinterpret_cast<const char *>(packet->data), packet->size);
            av_packet_unref(packet);
        }
    };
    while (written < total) {
        // The unref at the end of each turn resets the frame, so its size, format and layout must
        // be set again before a buffer can be allocated.
        frame->nb_samples = context->frame_size;
        frame->format = context->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
        frame->sample_rate = rate;
        av_frame_get_buffer(frame, 0);
        auto *samples = reinterpret_cast<float *>(frame->data[0]);
        // The last frame is filled up with silence: one second at 44100 Hz in frames of 1024 takes
        // 44 frames, the last 956 samples being zero.
        for (int i = 0; i < frame->nb_samples; ++i)
            samples[i] = written + i < total ? 0.3f * float(std::sin(2 * M_PI * 440 * double(written + i) / rate)) : 0.f;
        frame->pts = written;
        written += frame->nb_samples;
        avcodec_send_frame(context, frame);
        av_frame_unref(frame);
        drain();
    }
    // A null frame ends the input and makes the encoder release the packets it still holds.
    avcodec_send_frame(context, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return out;
}

inline bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What FFmpeg reads of a file: its container, codec, sample rate and decoded length.
struct ReadBack
{
    // The demuxer's short name, such as "aac" for an ADTS file.
    QString format;
    QString codec;
    int sampleRate = 0;
    double seconds = 0;
};

inline std::optional<ReadBack> read(const QString &path)
{
    AVFormatContext *input = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (avformat_open_input(&input, name.constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    // Stays empty unless stream information, an audio stream and a working decoder are all found;
    // every path from here reaches the close below.
    std::optional<ReadBack> result;
    if (avformat_find_stream_info(input, nullptr) >= 0) {
        const int index = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (index >= 0) {
            const AVCodecParameters *par = input->streams[index]->codecpar;
            const AVCodec *decoder = avcodec_find_decoder(par->codec_id);
            AVCodecContext *context = avcodec_alloc_context3(decoder);
            avcodec_parameters_to_context(context, par);
            if (avcodec_open2(context, decoder, nullptr) >= 0) {
                ReadBack back;
                back.format = QString::fromLatin1(input->iformat->name);
                back.codec = QString::fromLatin1(avcodec_get_name(par->codec_id));
                back.sampleRate = par->sample_rate;
                AVPacket *packet = av_packet_alloc();
                AVFrame *frame = av_frame_alloc();
                qint64 samples = 0;
                while (av_read_frame(input, packet) >= 0) {
                    if (packet->stream_index == index && avcodec_send_packet(context, packet) == 0) {
                        // nb_samples counts per channel, so stereo does not double the length.
                        while (avcodec_receive_frame(context, frame) == 0)
                            samples += frame->nb_samples;
                    }
                    // Packets of other streams hold a reference as well, so this runs for skipped
                    // ones too.
                    av_packet_unref(packet);
                }
                back.seconds = par->sample_rate > 0 ? double(samples) / par->sample_rate : 0;
                av_frame_free(&frame);
                av_packet_free(&packet);
                result = back;
            }
            avcodec_free_context(&context);
        }
    }
    avformat_close_input(&input);
    return result;
}

} // namespace AdtsTone
