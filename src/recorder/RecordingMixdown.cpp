/*
 * Turns raw PCM tracks into one encoded file. render opens the usable tracks, takes the longest as
 * the output length and walks through them in blocks, adding samples into a float buffer that is
 * clamped and passed to the encoder. The encoder works on a partial file beside the destination;
 * closing, syncing and renaming follow in that order, so the destination is replaced only at the
 * end. mixSample runs the same helpers on a single frame and so gives the same arithmetic.
 */
#include "RecordingMixdown.h"

#include "recorder/AACFileEncoder.h"
#include "recorder/RecordingFileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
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

struct Input
{
    int fd = -1;
    int64_t frames = 0;
    QString path;
};

// Closes every input on every way out.
struct Inputs
{
    // The list owns its descriptors. Copying an Inputs would close each of them twice.
    std::vector<Input> list;
    ~Inputs()
    {
        for (const Input &input : list)
            ::close(input.fd);
    }
};

void addTrack(float *mix, const int16_t *samples, int64_t count)
{
    // Dividing by 32768 maps -32768 to exactly -1. Sums may leave the range until the last track
    // is in: 0.75 + 0.75 - 0.5 gives 1.0, while clamping after each track would give 0.5.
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
    // read may deliver less than asked or be interrupted by a signal, so it is repeated until the
    // block is full or the file ends.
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

// Forces a finished file to disk before it replaces the old one.
void syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw RecordingFileError::fromErrno(RecordingFileError::Code::writeFailed, path, errno);
    const int synced = ::fsync(fd);
    // close may overwrite errno, so the value from fsync is kept first.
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
    Inputs inputs;
    for (const QString &path : trackURLs) {
        const QByteArray native = QFile::encodeName(path);
        struct stat info {};
        if (::stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 2)
            continue;
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A trailing odd byte is ignored: 9601 bytes give 4800 frames. The count is fixed here, so
        // audio appended later is not mixed.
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
        AACFileEncoder encoder(partial, {sampleRate, bitRate, false});
        std::vector<float> mix(static_cast<size_t>(blockFrames));
        std::vector<int16_t> samples(static_cast<size_t>(blockFrames));
        // 100000 frames are handled as blocks of 48000, 48000 and 4000, reusing the same two
        // buffers.
        for (int64_t p = 0; p < total; p += blockFrames) {
            const int64_t n = std::min(total - p, blockFrames);
            std::fill_n(mix.begin(), n, 0.0f);
            for (const Input &input : inputs.list) {
                // A track that has ended adds nothing, which leaves silence in its place. The
                // others continue from their own file position, so no seek is needed.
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

    // Adding half the sample rate rounds to the nearest millisecond: 35 frames give 47000 / 24000
    // = 1, and 36 frames give 48000 / 24000 = 2.
    return (total * 1000 + sampleRate / 2) / sampleRate;
}

} // namespace RecordingMixdown
