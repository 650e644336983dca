#pragma once

#include <QString>

#include <cstdint>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

// FFmpeg's AAC encoder writing one mono file; the container follows the file's extension: ADTS
// frames for ".aac", MPEG-4 for ".m4a". Samples are floats in -1…1 at the encoder's rate.
class AACFileEncoder
{
public:
    struct Settings
    {
        int sampleRate = 44100;
        int bitRate = 64000;
        // Hands every encoded frame to the file at once, so a reader of the growing file never
        // waits for a buffer (ADTS only: an MPEG-4 file is readable only once closed).
        bool flushEachPacket = false;
    };

    // Creates the file. Throws RecordingMixdownError (encoderUnavailable) when the encoder or
    // container is missing, RecordingFileError when the file cannot be written.
    AACFileEncoder(const QString &path, Settings settings);
    // Whether the AAC encoder and its containers are there. The executable loads the codec
    // libraries on their first call, some 30 ms: a caller on the main thread asks this on a
    // worker first.
    static bool available();
    ~AACFileEncoder();
    AACFileEncoder(const AACFileEncoder &) = delete;
    AACFileEncoder &operator=(const AACFileEncoder &) = delete;

    // Feeds samples; the encoder takes them in frames of its own size. Throws RecordingFileError.
    void write(const float *samples, int64_t count);
    // Encodes the rest, writes the trailer and closes the file. Throws RecordingFileError.
    void close();
    // Samples handed to write() so far.
    int64_t samplesWritten() const { return m_pts + m_filled; }

private:
    void release();
    void sendFrame();
    void send(AVFrame *frame);

    QString m_path;
    Settings m_settings;
    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_codec = nullptr;
    AVStream *m_stream = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    int m_frameSize = 1024;
    int m_filled = 0;
    int64_t m_pts = 0;
    bool m_closed = false;
};
