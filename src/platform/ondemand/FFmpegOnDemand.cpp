// The application does not link FFmpeg at start: its libraries (and the hundred codec libraries
// they pull in) load on the first call into them, on whichever thread makes it. This file's
// functions stand in for the FFmpeg functions the application calls, in the executable only;
// tests link FFmpeg directly.

#include "OnDemandLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <QByteArray>

namespace {

enum class Library { avutil, avcodec, avformat, swresample };

// Gives the loader handle of one library, opening it on the first request. A listed library does
// not come back as null, because OnDemand::open ends the process when loading fails. The handles
// are not closed here, so function pointers taken from them stay valid.
void *handle(Library library)
{
    // Each loads once, on whichever thread asks first.
    static const auto open = [](const char *name, int major) {
        // The major version comes from the headers compiled against, so a major of N asks for
        // libavcodec.so.N. FFmpeg's struct layouts may change between majors, and the executable
        // reads those structs directly. The temporary QByteArray lives until open() returns, which
        // keeps constData() valid.
        return OnDemand::open((QByteArray(name) + ".so." + QByteArray::number(major)).constData());
    };
    switch (library) {
    case Library::avutil: {
        // A static inside a block is initialised when control first reaches it, so asking for one
        // library does not run open() for the other three. A second thread arriving during the
        // load waits, then gets the same handle.
        static void *h = open("libavutil", LIBAVUTIL_VERSION_MAJOR);
        return h;
    }
    case Library::avcodec: {
        static void *h = open("libavcodec", LIBAVCODEC_VERSION_MAJOR);
        return h;
    }
    case Library::avformat: {
        static void *h = open("libavformat", LIBAVFORMAT_VERSION_MAJOR);
        return h;
    }
    case Library::swresample: {
        static void *h = open("libswresample", LIBSWRESAMPLE_VERSION_MAJOR);
        return h;
    }
    }
    // The four cases above all return, so this is reached only with a value that has no case.
    return nullptr;
}

// The loader returns an untyped address and the cast to F is unchecked, so F must come from the
// header's declaration, as the macro's decltype provides.
template<typename F>
F resolve(Library library, const char *name)
{
    // handle() is evaluated as an argument, so the library is open before the lookup. The text
    // "FFmpeg" only goes into the fatal message, such as "FFmpeg has no swr_init".
    return OnDemand::resolve<F>(handle(library), "FFmpeg", name);
}

// What the stand-ins of one library look their functions up in.
template<Library L>
struct In
{
    // TOVRIN_ON_DEMAND calls its finder with one type and one name, which leaves no place for the
    // library. Fixing L in the class gives each library a finder of that shape.
    template<typename F>
    static F find(const char *name)
    {
        return resolve<F>(L, name);
    }
};

} // namespace

// For av_log_get_level the finder becomes In<Library::avutil>::find, called with the type of
// &::av_log_get_level and the text "av_log_get_level"; the pointer is kept in a static and called
// with ().
#define FORWARD(library, ret, name, params, args) TOVRIN_ON_DEMAND(In<Library::library>::find, ret, name, params, args)

// The parentheses around params and args carry their commas through the preprocessor as one macro
// argument. Args must repeat the parameters in order: the compiler catches a swap only when the
// types differ, so exchanging from and to in av_packet_rescale_ts would still build. A name the
// library lacks shows up on its first call, not at build time.
FORWARD(avutil, int, av_channel_layout_copy, (AVChannelLayout * dst, const AVChannelLayout *src), (dst, src))
FORWARD(avutil, void, av_channel_layout_default, (AVChannelLayout * layout, int channels), (layout, channels))
FORWARD(avutil, AVFrame *, av_frame_alloc, (void), ())
FORWARD(avutil, void, av_frame_free, (AVFrame * *frame), (frame))
FORWARD(avutil, int, av_frame_get_buffer, (AVFrame * frame, int align), (frame, align))
FORWARD(avutil, int, av_frame_make_writable, (AVFrame * frame), (frame))
FORWARD(avutil, int, av_log_get_level, (void), ())
FORWARD(avutil, void, av_log_set_level, (int level), (level))
FORWARD(avutil, int, av_strerror, (int error, char *buffer, size_t size), (error, buffer, size))

FORWARD(avcodec, AVPacket *, av_packet_alloc, (void), ())
FORWARD(avcodec, void, av_packet_free, (AVPacket * *packet), (packet))
FORWARD(avcodec, void, av_packet_rescale_ts, (AVPacket * packet, AVRational from, AVRational to), (packet, from, to))
FORWARD(avcodec, void, av_packet_unref, (AVPacket * packet), (packet))
FORWARD(avcodec, AVCodecContext *, avcodec_alloc_context3, (const AVCodec *codec), (codec))
FORWARD(avcodec, const AVCodec *, avcodec_find_encoder_by_name, (const char *name), (name))
FORWARD(avcodec, void, avcodec_free_context, (AVCodecContext * *context), (context))
FORWARD(avcodec, int, avcodec_open2, (AVCodecContext * context, const AVCodec *codec, AVDictionary **options),
        (context, codec, options))
FORWARD(avcodec, int, avcodec_parameters_copy, (AVCodecParameters * to, const AVCodecParameters *from), (to, from))
FORWARD(avcodec, int, avcodec_parameters_from_context, (AVCodecParameters * parameters, const AVCodecContext *context),
        (parameters, context))
FORWARD(avcodec, int, avcodec_receive_packet, (AVCodecContext * context, AVPacket *packet), (context, packet))
FORWARD(avcodec, int, avcodec_send_frame, (AVCodecContext * context, const AVFrame *frame), (context, frame))

FORWARD(avformat, int, av_find_best_stream,
        (AVFormatContext * context, AVMediaType type, int wanted, int related, const AVCodec **decoder, int flags),
        (context, type, wanted, related, decoder, flags))
FORWARD(avformat, int, av_interleaved_write_frame, (AVFormatContext * context, AVPacket *packet), (context, packet))
FORWARD(avformat, int, av_read_frame, (AVFormatContext * context, AVPacket *packet), (context, packet))
FORWARD(avformat, int, av_write_frame, (AVFormatContext * context, AVPacket *packet), (context, packet))
FORWARD(avformat, int, av_write_trailer, (AVFormatContext * context), (context))
FORWARD(avformat, int, avformat_alloc_output_context2,
        (AVFormatContext * *context, const AVOutputFormat *format, const char *formatName, const char *fileName),
        (context, format, formatName, fileName))
FORWARD(avformat, void, avformat_close_input, (AVFormatContext * *context), (context))
FORWARD(avformat, int, avformat_find_stream_info, (AVFormatContext * context, AVDictionary **options), (context, options))
FORWARD(avformat, void, avformat_free_context, (AVFormatContext * context), (context))
FORWARD(avformat, AVStream *, avformat_new_stream, (AVFormatContext * context, const AVCodec *codec), (context, codec))
FORWARD(avformat, int, avformat_open_input,
        (AVFormatContext * *context, const char *url, const AVInputFormat *format, AVDictionary **options),
        (context, url, format, options))
FORWARD(avformat, int, avformat_write_header, (AVFormatContext * context, AVDictionary **options), (context, options))
FORWARD(avformat, int, avio_closep, (AVIOContext * *context), (context))
FORWARD(avformat, void, avio_flush, (AVIOContext * context), (context))
FORWARD(avformat, int, avio_open, (AVIOContext * *context, const char *url, int flags), (context, url, flags))

FORWARD(swresample, int, swr_alloc_set_opts2,
        (SwrContext * *context, AVChannelLayout *outLayout, AVSampleFormat outFormat, int outRate,
         AVChannelLayout *inLayout, AVSampleFormat inFormat, int inRate, int logOffset, void *logContext),
        (context, outLayout, outFormat, outRate, inLayout, inFormat, inRate, logOffset, logContext))
FORWARD(swresample, int, swr_convert, (SwrContext * context, uint8_t **out, int outCount, const uint8_t **in, int inCount),
        (context, out, outCount, in, inCount))
FORWARD(swresample, void, swr_free, (SwrContext * *context), (context))
FORWARD(swresample, int, swr_get_out_samples, (SwrContext * context, int inSamples), (context, inSamples))
FORWARD(swresample, int, swr_init, (SwrContext * context), (context))
