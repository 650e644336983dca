// Cutting new audio into parts: mixed WAV parts from the desktop recorder's raw tracks, and
// byte ranges of whole ADTS frames from an AAC file. The reading runs on the thread pool; the
// part is stored on the main thread.
#include "CaptureStreamOutbox.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

// The outcome of one mix. A failed read is flagged apart from the samples, so unreadable tracks
// are not taken for silence.
struct Read
{
    QByteArray data;
    bool failed = false;
};

// Sums the tracks' samples from frame start for count frames; a short track is silence after
// its end. The sum is clamped, not averaged.
Read mixTracks(const QStringList &paths, qint64 start, qint64 count)
{
    // Adding happens in 32 bits because two loud tracks already overflow 16: 30000 + 10000 is
    // 40000, which the clamp below turns into 32767.
    std::vector<qint32> sum(size_t(count), 0);
    for (const QString &path : paths) {
        QFile file(path);
        // A frame is one 16-bit mono sample, so frame 16000 starts at byte 32000. One unreadable
        // track fails the whole mix instead of dropping out of it.
        if (!file.open(QIODevice::ReadOnly) || !file.seek(2 * start))
            return {{}, true};
        const QByteArray bytes = file.read(2 * count);
        // An empty read alone is no failure: a track that ends before start gives no bytes and
        // adds nothing to the sum.
        if (bytes.isNull() && file.error() != QFileDevice::NoError)
            return {{}, true};
        const auto *raw = reinterpret_cast<const uchar *>(bytes.constData());
        // The division drops an odd last byte, half of a sample.
        const qint64 frames = bytes.size() / 2;
        for (qint64 k = 0; k < frames; ++k)
            sum[size_t(k)] += qint16(quint16(raw[2 * k]) | (quint16(raw[2 * k + 1]) << 8));
    }
    // The memory may start uninitialized because the loop below writes all 2 * count bytes.
    QByteArray pcm(int(2 * count), Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(pcm.data());
    for (qint64 k = 0; k < count; ++k) {
        const qint32 v = std::clamp<qint32>(sum[size_t(k)], -32768, 32767);
        const auto u = quint16(qint16(v));
        out[2 * k] = uchar(u & 0xFF);
        out[2 * k + 1] = uchar(u >> 8);
    }
    return {pcm, false};
}

// Bounds the memory one scan takes to 32 MiB; stageAAC scans again from a later offset for what
// follows.
constexpr qint64 aacReadLimit = 33'554'432;
constexpr int adtsRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};

// What one scan found. pos counts from the start of data, not of the file, and stands after the
// last whole frame; seconds covers the frames before it.
struct Scan
{
    QByteArray data; // the bytes read
    qint64 pos = 0;
    double seconds = 0;
    bool invalid = false;
    bool failed = false;
};

// Walks from header to header without searching for a sync word, so offset must be the first byte
// of a frame. The walk ends at chunkSeconds, at a cut-off frame or at a bad header.
Scan scanAAC(const QString &path, qint64 offset, qint64 chunkSeconds)
{
    Scan scan;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset)) {
        scan.failed = true;
        return scan;
    }
    scan.data = file.read(aacReadLimit);
    if (scan.data.isNull() && file.error() != QFileDevice::NoError) {
        scan.failed = true;
        return scan;
    }
    const auto *b = reinterpret_cast<const uchar *>(scan.data.constData());
    const qint64 size = scan.data.size();
    while (size - scan.pos >= 7) {
        const uchar *h = b + scan.pos;
        const int rateIndex = (h[2] >> 2) & 0x0F;
        // The 13-bit length spans three bytes and includes the header. Low bits 1 in h[3], 0x20 in
        // h[4] and 0x40 in h[5] give 2048 + 256 + 2 = 2306 bytes.
        const qint64 length = (qint64(h[3] & 0x03) << 11) | (qint64(h[4]) << 3) | (h[5] >> 5);
        // The mask checks the rest of the sync word and the two layer bits, and lets the version
        // and CRC bits vary, so 0xF1 and 0xF9 both pass. Rate indexes above 12 would read past the
        // table, and a length of 0 would never move pos.
        if (h[0] != 0xFF || (h[1] & 0xF6) != 0xF0 || rateIndex > 12 || length < 7) {
            scan.invalid = true;
            return scan;
        }
        if (scan.pos + length > size)
            break;
        // A frame holds one to four blocks of 1024 samples. At 48000 Hz a block lasts about 21.3
        // ms, so a 10-second chunk closes after 469 single-block frames, at 10.005 seconds.
        scan.seconds += double((h[6] & 0x03) + 1) * 1024.0 / double(adtsRates[rateIndex]);
        scan.pos += length;
        if (scan.seconds >= double(chunkSeconds))
            break;
    }
    return scan;
}

} // namespace

QCoro::Task<> CaptureStreamOutbox::waitForStaging()
{
    // Staging calls of one outbox run one after another, like every other operation.
    while (m_staging)
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
}

QCoro::Task<> CaptureStreamOutbox::stagePCM(QStringList trackPaths, qint64 availableFrames, int sampleRate, bool stopped)
{
    co_await waitForStaging();
    // No suspension lies between the end of the wait and this line, so two waiting calls on the
    // main thread cannot both get through. The guard clears the flag on return and on throw alike.
    m_staging = true;
    struct Reset { bool &flag; ~Reset() { flag = false; } } reset{m_staging};

    if (m_state.isCancelled())
        throw Failure::incomplete();
    if (isFallback())
        throw Failure::fallback(givenUpReason());
    if (m_state.stopped)
        co_return;
    if (!m_state.opened)
        throw Failure::incomplete();
    bool missing = trackPaths.isEmpty();
    for (const QString &path : trackPaths)
        missing = missing || !QFileInfo::exists(path);
    if (missing) {
        const QString reason = QStringLiteral("A raw track is missing");
        giveUp(reason);
        throw Failure::fallback(reason);
    }

    // The parts themselves record how far staging got. Full chunks end on whole seconds, so the
    // way back to frames is exact: 10000 ms at 44100 Hz is frame 441000.
    const qint64 lastEnd = m_state.parts.isEmpty() ? 0 : m_state.parts.last().endMs;
    qint64 start = lastEnd * sampleRate / 1000;
    const qint64 chunk = m_state.chunkSeconds * sampleRate;
    while (start < availableFrames) {
        const qint64 end = std::min(availableFrames, start + chunk);
        const qint64 count = end - start;
        // A remainder waits for more audio unless the recording has stopped. With 160000-frame
        // chunks and 400000 frames available, two parts are cut and 80000 frames stay for a later
        // call.
        if (!stopped && count < chunk)
            co_return;
        const Read mixed = co_await QtConcurrent::run(mixTracks, trackPaths, start, count);
        if (mixed.failed)
            throw TovrinError(QStringLiteral("A recording track could not be read."));
        // A cancel or stop that arrived while the tracks were read ends the call as it would have
        // before it began, without giving the stream up.
        if (m_state.isCancelled())
            throw Failure::incomplete();
        if (m_state.stopped)
            co_return;
        const qint64 startMs = m_state.parts.isEmpty() ? 0 : m_state.parts.last().endMs;
        // Computed from the absolute frame, not from the length of the part, so rounding does not
        // add up over many parts.
        const qint64 endMs = std::llround(double(end) * 1000.0 / double(sampleRate));
        try {
            append(wav(mixed.data, sampleRate), startMs, endMs, QStringLiteral("audio/wav"));
        } catch (const Failure &failure) {
            if (failure.kind() != Failure::Kind::Incomplete)
                throw;
            const QString reason = QStringLiteral("A part could not be staged");
            giveUp(reason);
            throw Failure::fallback(reason);
        }
        start = end;
    }
    // Reached once no frame is left over, so the short last part is stored before the stream is
    // marked as stopped.
    if (stopped)
        markStopped();
}

QCoro::Task<> CaptureStreamOutbox::stageAAC(QString path, bool stopped)
{
    co_await waitForStaging();
    m_staging = true;
    struct Reset { bool &flag; ~Reset() { flag = false; } } reset{m_staging};

    if (m_state.isCancelled())
        throw Failure::incomplete();
    if (m_state.stopped)
        co_return;
    if (!m_state.opened)
        throw Failure::incomplete();
    if (!QFileInfo::exists(path))
        throw TovrinError(QStringLiteral("The recording file could not be read."));

    for (;;) {
        // Parts are consecutive byte ranges of the file, so their sizes add up to the first byte
        // not yet staged. The sum is taken anew in each round because append adds a part.
        qint64 offset = 0;
        for (const Part &part : m_state.parts)
            offset += part.size;
        const Scan scan = co_await QtConcurrent::run(scanAAC, path, offset, m_state.chunkSeconds);
        if (scan.failed)
            throw TovrinError(QStringLiteral("The recording file could not be read."));
        if (m_state.isCancelled())
            throw Failure::incomplete();
        if (m_state.stopped)
            co_return;
        // The usual end for a stopped recording: after its last part, one more round reads nothing
        // and marks the stream.
        if (scan.data.isEmpty()) {
            if (stopped)
                markStopped();
            co_return;
        }
        if (scan.invalid)
            throw Failure::incomplete();
        const bool shortOfChunk = scan.seconds < double(m_state.chunkSeconds);
        if (shortOfChunk && !stopped)
            co_return;
        // Without one whole frame the part would be empty and the next round would start at the
        // same offset.
        if (scan.pos == 0)
            throw Failure::incomplete();
        // A stopped file must end on a frame boundary; a cut-off last frame is reported rather
        // than silently left out.
        if (stopped && shortOfChunk && scan.pos != scan.data.size())
            throw Failure::incomplete();
        const qint64 startMs = m_state.parts.isEmpty() ? 0 : m_state.parts.last().endMs;
        const qint64 endMs = startMs + std::llround(scan.seconds * 1000.0);
        append(scan.data.left(scan.pos), startMs, endMs, QStringLiteral("audio/aac"));
    }
}
