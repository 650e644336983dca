#include "RecordingMixdown.h"

#include "recorder/RecordingFileError.h"

#include <QDir>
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
#include <cerrno>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RecordingMixdownError::RecordingMixdownError(Kind kind)
    : TovrinError(sentence(kind))
    , m_kind(kind)
{
}

QString RecordingMixdownError::sentence(Kind kind)
{
    switch (kind) {
    case Kind::noAudio:
        return QStringLiteral("No audio was recorded.");
    case Kind::encoderUnavailable:
        return QStringLiteral("The audio file could not be created.");
    }
    return {};
}

namespace {

QString avText(int error)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

struct Input
{
    int fd = -1;
    int64_t frames = 0;
    QString path;
};

// Closes every input on every way out.
struct Inputs
{
    std::vector<Input> list;
    ~Inputs()
    {
        for (const Input &input : list)
            ::close(input.fd);
    }
};

void addTrack(float *mix, const int16_t *samples, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
        mix[i] += float(samples[i]) / 32768.0f;
}

void clampBlock(float *mix, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
        mix[i] = std::clamp(mix[i], -1.0f, 1.0f);
}

// Reads up to bytes from fd; returns what was read (short only at the end of the file).
int64_t readFully(int fd, char *data, int64_t bytes, const QString &path)
{
    int64_t done = 0;
    while (done < bytes) {
        const ssize_t got = ::read(fd, data + done, size_t(bytes - done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw RecordingFileError::fromErrno(RecordingFileError::Code::readFailed, path, errno);
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// The AAC encoder writing into an MPEG-4 file.
class Encoder
{
public:
    explicit Encoder(const QString &path)
        : m_path(path)
    {
        const QByteArray native = QFile::encodeName(path);
        if (avformat_alloc_output_context2(&m_format, nullptr, nullptr, native.constData()) < 0 || !m_format)
            throw RecordingMixdownError(RecordingMixdownError::Kind::encoderUnavailable);
        const AVCodec *codec = avcodec_find_encoder_by_name("aac");
        if (!codec)
            throw RecordingMixdownError(RecordingMixdownError::Kind::encoderUnavailable);
        m_codec = avcodec_alloc_context3(codec);
        if (!m_codec)
            throw RecordingMixdownError(RecordingMixdownError::Kind::encoderUnavailable);
        m_codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        m_codec->sample_rate = RecordingMixdown::sampleRate;
        m_codec->bit_rate = RecordingMixdown::bitRate;
        m_codec->time_base = AVRational{1, RecordingMixdown::sampleRate};
        av_channel_layout_default(&m_codec->ch_layout, 1);
        if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
            m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(m_codec, codec, nullptr) < 0)
            throw RecordingMixdownError(RecordingMixdownError::Kind::encoderUnavailable);

        m_stream = avformat_new_stream(m_format, nullptr);
        if (!m_stream || avcodec_parameters_from_context(m_stream->codecpar, m_codec) < 0)
            throw RecordingMixdownError(RecordingMixdownError::Kind::encoderUnavailable);
        m_stream->time_base = m_codec->time_base;

        // "file:" keeps a ':' in the folder names from being read as a protocol.
        const QByteArray url = "file:" + QFile::encodeName(QFileInfo(path).absoluteFilePath());
        const int opened = avio_open(&m_format->pb, url.constData(), AVIO_FLAG_WRITE);
        if (opened < 0)
            throw RecordingFileError(RecordingFileError::Code::writeUnknown, path, avText(opened));
        const int header = avformat_write_header(m_format, nullptr);
        if (header < 0)
            throw RecordingFileError(RecordingFileError::Code::writeFailed, path, avText(header));

        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        if (!m_frame || !m_packet)
            throw RecordingMixdownError(RecordingMixdownError::Kind::encoderUnavailable);
        m_frameSize = m_codec->frame_size > 0 ? m_codec->frame_size : 1024;
        m_frame->format = m_codec->sample_fmt;
        m_frame->sample_rate = m_codec->sample_rate;
        m_frame->nb_samples = m_frameSize;
        if (av_channel_layout_copy(&m_frame->ch_layout, &m_codec->ch_layout) < 0
            || av_frame_get_buffer(m_frame, 0) < 0)
            throw RecordingMixdownError(RecordingMixdownError::Kind::encoderUnavailable);
    }

    ~Encoder()
    {
        if (m_format && m_format->pb)
            avio_closep(&m_format->pb);
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_codec);
        avformat_free_context(m_format);
    }

    // Feeds samples; the encoder takes them in frames of its own size.
    void write(const float *samples, int64_t count)
    {
        while (count > 0) {
            if (m_filled == 0 && av_frame_make_writable(m_frame) < 0)
                throw RecordingMixdownError(RecordingMixdownError::Kind::encoderUnavailable);
            const int64_t take = std::min<int64_t>(count, m_frameSize - m_filled);
            std::copy_n(samples, take, reinterpret_cast<float *>(m_frame->data[0]) + m_filled);
            m_filled += int(take);
            samples += take;
            count -= take;
            if (m_filled == m_frameSize)
                sendFrame();
        }
    }

    // Encodes the rest, writes the trailer and closes the file.
    void close()
    {
        if (m_filled > 0)
            sendFrame();
        send(nullptr);
        const int trailer = av_write_trailer(m_format);
        if (trailer < 0)
            throw RecordingFileError(RecordingFileError::Code::writeFailed, m_path, avText(trailer));
        const int closed = avio_closep(&m_format->pb);
        if (closed < 0)
            throw RecordingFileError(RecordingFileError::Code::writeFailed, m_path, avText(closed));
    }

private:
    void sendFrame()
    {
        m_frame->nb_samples = m_filled;
        m_frame->pts = m_pts;
        m_pts += m_filled;
        m_filled = 0;
        send(m_frame);
        m_frame->nb_samples = m_frameSize;
    }

    void send(AVFrame *frame)
    {
        const int sent = avcodec_send_frame(m_codec, frame);
        if (sent < 0)
            throw RecordingFileError(RecordingFileError::Code::writeFailed, m_path, avText(sent));
        for (;;) {
            const int got = avcodec_receive_packet(m_codec, m_packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return;
            if (got < 0)
                throw RecordingFileError(RecordingFileError::Code::writeFailed, m_path, avText(got));
            av_packet_rescale_ts(m_packet, m_codec->time_base, m_stream->time_base);
            m_packet->stream_index = m_stream->index;
            const int written = av_write_frame(m_format, m_packet);
            av_packet_unref(m_packet);
            if (written < 0)
                throw RecordingFileError(RecordingFileError::Code::writeFailed, m_path, avText(written));
        }
    }

    QString m_path;
    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_codec = nullptr;
    AVStream *m_stream = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    int m_frameSize = 1024;
    int m_filled = 0;
    int64_t m_pts = 0;
};

// Forces a finished file to disk before it replaces the old one.
void syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw RecordingFileError::fromErrno(RecordingFileError::Code::writeFailed, path, errno);
    const int synced = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (synced != 0)
        throw RecordingFileError::fromErrno(RecordingFileError::Code::writeFailed, path, error);
}

} // namespace

namespace RecordingMixdown {

float mixSample(std::initializer_list<qint16> samples)
{
    float mix = 0;
    for (qint16 s : samples) {
        const int16_t v = s;
        addTrack(&mix, &v, 1);
    }
    clampBlock(&mix, 1);
    return mix;
}

qint64 render(const QStringList &trackURLs, const QString &destination)
{
    // The encoder's statistics are no news for the user; errors reach the caller as exceptions.
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        if (av_log_get_level() > AV_LOG_ERROR)
            av_log_set_level(AV_LOG_ERROR);
    });

    Inputs inputs;
    for (const QString &path : trackURLs) {
        const QByteArray native = QFile::encodeName(path);
        struct stat info {};
        if (::stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 2)
            continue;
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        inputs.list.push_back(Input{fd, int64_t(info.st_size) / 2, path});
    }
    int64_t total = 0;
    for (const Input &input : inputs.list)
        total = std::max(total, input.frames);
    if (inputs.list.empty() || total < 1)
        throw RecordingMixdownError(RecordingMixdownError::Kind::noAudio);

    const QFileInfo target(destination);
    const QString partial = target.absolutePath() + QStringLiteral("/partial-") + target.fileName();
    QFile::remove(partial);

    {
        Encoder encoder(partial);
        std::vector<float> mix(static_cast<size_t>(blockFrames));
        std::vector<int16_t> samples(static_cast<size_t>(blockFrames));
        for (int64_t p = 0; p < total; p += blockFrames) {
            const int64_t n = std::min(total - p, blockFrames);
            std::fill_n(mix.begin(), n, 0.0f);
            for (const Input &input : inputs.list) {
                if (input.frames <= p)
                    continue;
                const int64_t want = std::min(input.frames - p, n);
                const int64_t got = readFully(input.fd, reinterpret_cast<char *>(samples.data()), want * 2, input.path);
                addTrack(mix.data(), samples.data(), got / 2);
            }
            clampBlock(mix.data(), n);
            encoder.write(mix.data(), n);
        }
        encoder.close();
    }

    syncFile(partial);
    const QByteArray from = QFile::encodeName(partial);
    const QByteArray to = QFile::encodeName(destination);
    // rename() replaces an existing file in one step: a reader sees the old or the new audio.
    if (::rename(from.constData(), to.constData()) != 0)
        throw RecordingFileError::fromErrno(RecordingFileError::Code::writeFailed, destination, errno);

    return (total * 1000 + sampleRate / 2) / sampleRate;
}

} // namespace RecordingMixdown
