/*
 * Encodes mono float samples to AAC through FFmpeg and writes them into a container file. The
 * constructor sets up container, codec, stream, output file and one reusable frame, in that order.
 * write() fills the frame and hands it on through sendFrame() to send(), which moves finished
 * packets into the file. close() pushes out what is left and must run for the file to get its
 * trailer; the destructor only frees. Failures leave as exceptions, and m_pts plus m_filled is the
 * running sample count.
 */
#include "recorder/AACFileEncoder.h"

#include "recorder/RecordingFileError.h"
#include "recorder/RecordingMixdown.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <mutex>

namespace {

QString avText(int error)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

[[noreturn]] void unavailable()
{
    throw RecordingMixdownError(RecordingMixdownError::Kind::encoderUnavailable);
}

} // namespace

bool AACFileEncoder::available()
{
    if (!avcodec_find_encoder_by_name("aac"))
        return false;
    // Allocating the context only proves that the muxer exists; no file is opened. Freeing is fine
    // after a failure too, as avformat_free_context() accepts null.
    AVFormatContext *format = nullptr;
    const bool container = avformat_alloc_output_context2(&format, nullptr, "adts", nullptr) >= 0 && format;
    avformat_free_context(format);
    return container;
}

AACFileEncoder::AACFileEncoder(const QString &path, Settings settings) : m_path(path), m_settings(settings)
{
    // The encoder's statistics are no news for the user; errors reach the caller as exceptions.
    static std::once_flag quiet;
    // The log level belongs to the whole process, so it is set once and only lowered; a quieter
    // level chosen elsewhere stays.
    std::call_once(quiet, [] {
        if (av_log_get_level() > AV_LOG_ERROR)
            av_log_set_level(AV_LOG_ERROR);
    });

    // A constructor that throws runs no destructor: free what was made on the way out.
    struct Cleanup
    {
        AACFileEncoder *encoder;
        bool done = false;
        ~Cleanup()
        {
            if (!done)
                encoder->release();
        }
    } cleanup{this};

    const QByteArray native = QFile::encodeName(path);
    if (avformat_alloc_output_context2(&m_format, nullptr, nullptr, native.constData()) < 0 || !m_format)
        unavailable();
    const AVCodec *codec = avcodec_find_encoder_by_name("aac");
    if (!codec)
        unavailable();
    m_codec = avcodec_alloc_context3(codec);
    if (!m_codec)
        unavailable();
    // Planar float with one channel is a single run of floats, which lets write() copy samples
    // straight into data[0].
    m_codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_codec->sample_rate = settings.sampleRate;
    m_codec->bit_rate = settings.bitRate;
    // One tick is one sample, so time stamps are plain sample counts.
    m_codec->time_base = AVRational{1, settings.sampleRate};
    av_channel_layout_default(&m_codec->ch_layout, 1);
    // Containers such as MPEG-4 keep the codec's setup data in their header. The flag has to be
    // set before avcodec_open2(), which produces that data.
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
        m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(m_codec, codec, nullptr) < 0)
        unavailable();

    m_stream = avformat_new_stream(m_format, nullptr);
    if (!m_stream || avcodec_parameters_from_context(m_stream->codecpar, m_codec) < 0)
        unavailable();
    m_stream->time_base = m_codec->time_base;

    // "file:" keeps a ':' in the folder names from being read as a protocol.
    const QByteArray url = "file:" + QFile::encodeName(QFileInfo(path).absoluteFilePath());
    // The file is opened only after the codec and stream are ready, so a missing encoder creates
    // no file.
    const int opened = avio_open(&m_format->pb, url.constData(), AVIO_FLAG_WRITE);
    if (opened < 0)
        throw RecordingFileError(RecordingFileError::Code::writeUnknown, path, avText(opened));
    const int header = avformat_write_header(m_format, nullptr);
    if (header < 0)
        throw RecordingFileError(RecordingFileError::Code::writeFailed, path, avText(header));
    if (settings.flushEachPacket)
        avio_flush(m_format->pb);

    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_frame || !m_packet)
        unavailable();
    // The fallback covers an encoder that reports no fixed frame size.
    m_frameSize = m_codec->frame_size > 0 ? m_codec->frame_size : 1024;
    m_frame->format = m_codec->sample_fmt;
    m_frame->sample_rate = m_codec->sample_rate;
    m_frame->nb_samples = m_frameSize;
    // av_frame_get_buffer() sizes the buffer from the format, sample count and channel layout, so
    // all three must be set before it.
    if (av_channel_layout_copy(&m_frame->ch_layout, &m_codec->ch_layout) < 0 || av_frame_get_buffer(m_frame, 0) < 0)
        unavailable();
    cleanup.done = true;
}

AACFileEncoder::~AACFileEncoder()
{
    release();
}

void AACFileEncoder::release()
{
    // The output has to be closed before the format context goes, because avformat_free_context()
    // does not close it. After close() pb is already null and this step is skipped. The stream
    // belongs to the format context and is freed with it.
    if (m_format && m_format->pb)
        avio_closep(&m_format->pb);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
    avformat_free_context(m_format);
    m_format = nullptr;
}

void AACFileEncoder::write(const float *samples, int64_t count)
{
    while (count > 0) {
        // The encoder may still hold the buffer of the frame sent last, so a new frame must not
        // overwrite it. Checking at the start of a frame is enough, as a partly filled one has not
        // been sent yet.
        if (m_filled == 0 && av_frame_make_writable(m_frame) < 0)
            unavailable();
        // With frames of 1024 and 1000 samples waiting, a call with 100 takes 24, sends the frame
        // and keeps the other 76 for the next one.
        const int64_t take = std::min<int64_t>(count, m_frameSize - m_filled);
        std::copy_n(samples, take, reinterpret_cast<float *>(m_frame->data[0]) + m_filled);
        m_filled += int(take);
        samples += take;
        count -= take;
        if (m_filled == m_frameSize)
            sendFrame();
    }
}

void AACFileEncoder::close()
{
    if (m_closed)
        return;
    // Set before any step that can throw, so a second call does not repeat a failed ending.
    m_closed = true;
    if (m_filled > 0)
        sendFrame();
    // A null frame tells the encoder that the input has ended, and it gives out the packets it
    // still holds. These must be in the file before the trailer is written.
    send(nullptr);
    const int trailer = av_write_trailer(m_format);
    if (trailer < 0)
        throw RecordingFileError(RecordingFileError::Code::writeFailed, m_path, avText(trailer));
    // Closing writes out buffered bytes, so a write error may show up only here.
    const int closed = avio_closep(&m_format->pb);
    if (closed < 0)
        throw RecordingFileError(RecordingFileError::Code::writeFailed, m_path, avText(closed));
}

void AACFileEncoder::sendFrame()
{
    // 2500 samples in frames of 1024 go out with pts 0, 1024 and 2048, the last one, sent by
    // close(), holding 452.
    m_frame->nb_samples = m_filled;
    m_frame->pts = m_pts;
    m_pts += m_filled;
    m_filled = 0;
    send(m_frame);
    // Back to full size, because av_frame_make_writable() allocates by this count when it has to
    // replace the buffer.
    m_frame->nb_samples = m_frameSize;
}

void AACFileEncoder::send(AVFrame *frame)
{
    const int sent = avcodec_send_frame(m_codec, frame);
    if (sent < 0)
        throw RecordingFileError(RecordingFileError::Code::writeFailed, m_path, avText(sent));
    // One frame may yield no packet or several. Reading until the encoder wants more input
    // (EAGAIN) or has ended (EOF) keeps it ready to accept the next frame.
    for (;;) {
        const int got = avcodec_receive_packet(m_codec, m_packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            return;
        if (got < 0)
            throw RecordingFileError(RecordingFileError::Code::writeFailed, m_path, avText(got));
        // avformat_write_header() may have changed the stream's time base, so the codec's time
        // stamps are converted.
        av_packet_rescale_ts(m_packet, m_codec->time_base, m_stream->time_base);
        m_packet->stream_index = m_stream->index;
        const int written = av_write_frame(m_format, m_packet);
        // av_write_frame() leaves the packet with the caller; it is released before the check so
        // that a throw does not keep its data.
        av_packet_unref(m_packet);
        if (written < 0)
            throw RecordingFileError(RecordingFileError::Code::writeFailed, m_path, avText(written));
        if (m_settings.flushEachPacket) {
            avio_flush(m_format->pb);
            // avio_flush() returns nothing, so a failed write is visible only in the context's
            // error field.
            if (m_format->pb->error < 0)
                throw RecordingFileError(RecordingFileError::Code::writeFailed, m_path, avText(m_format->pb->error));
        }
    }
}
