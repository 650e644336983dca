#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// New audio cut into the streaming outbox's parts: mixed WAV parts from the desktop recorder's
// raw tracks, and byte ranges of whole ADTS frames from an AAC file. The reads are safe on any
// thread.
class CaptureStreamAudio
{
public:
    struct Read
    {
        QByteArray data;
        bool failed = false;
    };

    struct Scan
    {
        QByteArray data; // the bytes read
        qint64 pos = 0;  // the end of the last whole frame taken
        double seconds = 0;
        bool invalid = false;
        bool failed = false;
    };

    // A mono 16-bit WAV file of the samples.
    static QByteArray wav(const QByteArray &pcm, int sampleRate);
    // Sums the tracks' samples (16-bit mono) from frame start for count frames; a short track is
    // silence after its end. The sum is clamped, not averaged.
    static Read mixTracks(const QStringList &paths, qint64 start, qint64 count);
    // Whole ADTS frames from offset, up to chunkSeconds of audio.
    static Scan scanAAC(const QString &path, qint64 offset, qint64 chunkSeconds);
};
