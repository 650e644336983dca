#include "CaptureStreamAudio.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace {

constexpr qint64 aacReadLimit = 33'554'432;
constexpr int adtsRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};

} // namespace

QByteArray CaptureStreamAudio::wav(const QByteArray &pcm, int sampleRate)
{
    QByteArray out;
    out.reserve(44 + pcm.size());
    const auto u32 = [&out](quint32 v) {
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    };
    const auto u16 = [&out](quint16 v) {
        out.append(char(v & 0xFF));
        out.append(char(v >> 8));
    };
    out.append("RIFF", 4);
    u32(quint32(pcm.size() + 36));
    out.append("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(quint32(sampleRate));
    u32(quint32(sampleRate) * 2);
    u16(2);
    u16(16);
    out.append("data", 4);
    u32(quint32(pcm.size()));
    out.append(pcm);
    return out;
}

CaptureStreamAudio::Read CaptureStreamAudio::mixTracks(const QStringList &paths, qint64 start, qint64 count)
{
    std::vector<qint32> sum(size_t(count), 0);
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(2 * start))
            return {{}, true};
        const QByteArray bytes = file.read(2 * count);
        if (bytes.isNull() && file.error() != QFileDevice::NoError)
            return {{}, true};
        const auto *raw = reinterpret_cast<const uchar *>(bytes.constData());
        const qint64 frames = bytes.size() / 2;
        for (qint64 k = 0; k < frames; ++k)
            sum[size_t(k)] += qint16(quint16(raw[2 * k]) | (quint16(raw[2 * k + 1]) << 8));
    }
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

CaptureStreamAudio::Scan CaptureStreamAudio::scanAAC(const QString &path, qint64 offset, qint64 chunkSeconds)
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
        const qint64 length = (qint64(h[3] & 0x03) << 11) | (qint64(h[4]) << 3) | (h[5] >> 5);
        if (h[0] != 0xFF || (h[1] & 0xF6) != 0xF0 || rateIndex > 12 || length < 7) {
            scan.invalid = true;
            return scan;
        }
        if (scan.pos + length > size)
            break;
        scan.seconds += double((h[6] & 0x03) + 1) * 1024.0 / double(adtsRates[rateIndex]);
        scan.pos += length;
        if (scan.seconds >= double(chunkSeconds))
            break;
    }
    return scan;
}
