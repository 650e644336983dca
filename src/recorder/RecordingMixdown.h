#pragma once

#include "platform/TovrinError.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>

// The mixdown's own failures.
class RecordingMixdownError : public TovrinError
{
public:
    enum class Kind {
        noAudio,            // "No audio was recorded."
        encoderUnavailable, // "The audio file could not be created."
    };

    explicit RecordingMixdownError(Kind kind);
    Kind kind() const { return m_kind; }
    static QString sentence(Kind kind);

    bool operator==(const RecordingMixdownError &other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

// Mixes raw track files (signed 16-bit little-endian mono at 24000 Hz) into one AAC file in an
// MPEG-4 container (mono, 24000 Hz, 48000 bit/s). The tracks are summed sample by sample and
// clamped at full scale; the output is as long as the longest track.
namespace RecordingMixdown {

constexpr int sampleRate = 24000;
constexpr int bitRate = 48000;
// Frames mixed per block.
constexpr int64_t blockFrames = 48000;

// Renders through "partial-" + destination's name in the same folder and moves the finished file
// into place. Returns the length in milliseconds. Missing, empty, 1-byte or unreadable tracks
// are skipped. Throws RecordingMixdownError or RecordingFileError.
qint64 render(const QStringList &trackURLs, const QString &destination);

// One mixed sample: the sum of 16-bit samples scaled by 1/32768, clamped to [-1, 1].
float mixSample(std::initializer_list<qint16> samples);

} // namespace RecordingMixdown
