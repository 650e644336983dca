/*
 * Hops from header to header by the length each ADTS frame states, counting whole frames. A wrong
 * sync word or an impossible length ends the walk as invalid, while a last frame cut short stays
 * valid.
 */
#pragma once

// Walks the ADTS frames of an AAC file from its start, as a reader of a growing file would.

#include <QByteArray>
#include <QString>

struct AdtsFrames
{
    bool valid = true;
    QString problem;
    int frames = 0;
    int trailingBytes = 0; // bytes after the last whole frame
    int sampleRate = 0;
    int channels = 0;

    static AdtsFrames read(const QByteArray &bytes)
    {
        static const int rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                    16000, 12000, 11025, 8000,  7350};
        AdtsFrames out;
        qsizetype at = 0;
        while (bytes.size() - at >= 7) {
            // The mask leaves out the MPEG version and CRC bits, so 0xF0, 0xF1, 0xF8 and 0xF9 all
            // pass.
            const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
            if (p[0] != 0xFF || (p[1] & 0xF6) != 0xF0) {
                out.valid = false;
                out.problem = QStringLiteral("no frame header at byte %1").arg(at);
                return out;
            }
            // The 13-bit length spans three bytes and includes the header: 0x80, 0x2E, 0x7F give 0
            // + 368 + 3 = 371.
            const int length = ((p[3] & 0x03) << 11) | (p[4] << 3) | (p[5] >> 5);
            if (length < 7) {
                out.valid = false;
                out.problem = QStringLiteral("frame of %1 bytes at byte %2").arg(length).arg(at);
                return out;
            }
            const int rateIndex = (p[2] >> 2) & 0x0F;
            out.sampleRate = rateIndex < 13 ? rates[rateIndex] : 0;
            out.channels = ((p[2] & 0x01) << 2) | (p[3] >> 6);
            if (at + length > bytes.size())
                break;
            at += length;
            ++out.frames;
        }
        out.trailingBytes = int(bytes.size() - at);
        return out;
    }
};
