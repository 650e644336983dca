#pragma once

// Test helpers for real audio: tone files, tone detection and reading track files.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QtEndian>

#include "recorder/PCMTrackWriter.h"

#include <cmath>
#include <vector>

namespace CaptureTestAudio {

// A mono 16-bit WAV file holding a sine tone between short silences. The silence in front
// covers the sound server's rewind when a new stream joins a sink, which would cut the tone.
inline bool writeToneWav(const QString &path, double frequency, double seconds, double amplitude = 0.5,
                         int rate = 48000, double lead = 0.5, double tail = 0.3)
{
    const int leadFrames = int(lead * rate);
    const int toneFrames = int(seconds * rate);
    const int frames = leadFrames + toneFrames + int(tail * rate);
    QByteArray data(frames * 2, '\0');
    for (int i = 0; i < toneFrames; ++i) {
        const qint16 v = qint16(std::lround(amplitude * 32767.0 * std::sin(2 * M_PI * frequency * i / rate)));
        qToLittleEndian(v, data.data() + (leadFrames + i) * 2);
    }
    QByteArray header;
    auto u32 = [&header](quint32 v) { char b[4]; qToLittleEndian(v, b); header.append(b, 4); };
    auto u16 = [&header](quint16 v) { char b[2]; qToLittleEndian(v, b); header.append(b, 2); };
    header.append("RIFF");
    u32(quint32(36 + data.size()));
    header.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(quint32(rate));
    u32(quint32(rate * 2));
    u16(2);
    u16(16);
    header.append("data");
    u32(quint32(data.size()));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(header + data) == header.size() + data.size();
}

// A tone file in a folder, written on first use.
inline QString toneFile(const QString &folder, double frequency, double seconds)
{
    const QString path = folder + QStringLiteral("/tone-%1-%2.wav").arg(frequency).arg(seconds);
    if (!QFile::exists(path))
        writeToneWav(path, frequency, seconds);
    return path;
}

// Runs a command of the sound server's tools; its standard output.
inline QString run(const QString &program, const QStringList &args, int timeoutMs = hangGuardMs)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs))
        return QStringLiteral("<timeout>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Plays a WAV file into a sink.
inline void play(QProcess &p, const QString &sink, const QString &file)
{
    p.start(QStringLiteral("paplay"), {QStringLiteral("-d"), sink, file});
}

// The source the server feeds a recording stream of this name from, as the server sees it;
// empty while there is no such stream.
inline QString sourceOfStream(const QString &streamName)
{
    const QJsonArray sources = QJsonDocument::fromJson(
        run(QStringLiteral("pactl"), {QStringLiteral("-f"), QStringLiteral("json"), QStringLiteral("list"),
                                      QStringLiteral("short"), QStringLiteral("sources")}).toUtf8()).array();
    const QJsonArray outputs = QJsonDocument::fromJson(
        run(QStringLiteral("pactl"), {QStringLiteral("-f"), QStringLiteral("json"), QStringLiteral("list"),
                                      QStringLiteral("source-outputs")}).toUtf8()).array();
    for (const QJsonValue &output : outputs) {
        if (output[QStringLiteral("properties")][QStringLiteral("media.name")].toString() != streamName)
            continue;
        for (const QJsonValue &source : sources) {
            if (source[QStringLiteral("index")].toInt(-1) == output[QStringLiteral("source")].toInt(-2))
                return source[QStringLiteral("name")].toString();
        }
    }
    return {};
}

// Waits until the stream of this name records from the expected source, and returns the source
// it records from then, or at the end of the wait. The wait is bounded on the wall clock: every
// look runs the server's tools, which take a while on a busy machine, so a QTRY_* loop that
// counts its own steps would run far past its bound before it reported.
inline QString waitForStreamSource(const QString &streamName, const QString &expected, int timeoutMs = hangGuardMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const QString seen = sourceOfStream(streamName);
        if (seen == expected || deadline.hasExpired())
            return seen;
        QTest::qWait(50);
    }
}

// The frames a track holds from one host time to another, rounded up.
inline qint64 framesBetween(double startHostSeconds, double endHostSeconds)
{
    return qint64(std::ceil((endHostSeconds - startHostSeconds) * PCMTrackWriter::sampleRate));
}

// A track file's samples as floats.
inline std::vector<float> readTrack(const QString &path)
{
    QFile f(path);
    std::vector<float> out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray bytes = f.readAll();
    out.resize(size_t(bytes.size() / 2));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = float(qFromLittleEndian<qint16>(bytes.constData() + i * 2)) / 32768.0f;
    return out;
}

// The amplitude of one frequency in a window (Goertzel filter).
inline double toneAmplitude(const float *samples, int count, double frequency, int rate = 24000)
{
    const double w = 2 * M_PI * frequency / rate;
    const double coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (int i = 0; i < count; ++i) {
        const double s0 = samples[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2 * std::sqrt(std::max(power, 0.0)) / count;
}

// Per 20 ms window, the amplitude of the frequency.
inline std::vector<double> toneProfile(const std::vector<float> &track, double frequency, int window = 480)
{
    std::vector<double> out;
    for (size_t start = 0; start + size_t(window) <= track.size(); start += size_t(window))
        out.push_back(toneAmplitude(track.data() + start, window, frequency));
    return out;
}

struct ToneSpan
{
    int first = -1;
    int last = -1;
    int quietInside = 0; // windows inside the span without the tone (gaps)
    double seconds() const { return first < 0 ? 0 : (last - first + 1) * 0.02; }
};

inline ToneSpan findTone(const std::vector<double> &profile, double threshold)
{
    ToneSpan span;
    for (int i = 0; i < int(profile.size()); ++i) {
        if (profile[size_t(i)] > threshold) {
            if (span.first < 0)
                span.first = i;
            span.last = i;
        }
    }
    for (int i = span.first; i >= 0 && i <= span.last; ++i) {
        if (profile[size_t(i)] <= threshold)
            ++span.quietInside;
    }
    return span;
}

inline double peak(const std::vector<double> &profile)
{
    double m = 0;
    for (double v : profile)
        m = std::max(m, v);
    return m;
}

} // namespace CaptureTestAudio
