#pragma once

// Test helpers for real audio: tone files, tone detection and reading track files.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include "platform/AudioCapture.h"

#include "recorder/PCMTrackWriter.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <thread>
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

// A span of host seconds in which a player left its sink silent itself: it ran out of samples
// (a busy machine), or its stream ended and the next one had not begun to play yet. end is
// infinite while the span lasts.
struct SilentSpan
{
    double begin = 0;
    double end = 0;
};

// A sine tone played into a sink for as long as a test wants, read from a file with 200 ms kept
// queued at the server: the sink holds the tone from the moment the stream starts, and a busy
// machine seldom starves the player. A player ends with the connection to
// its server (a restarting server ends it): it starts again at once and again until it plays,
// and notes when each of its streams started and when it left the sink silent, so a test tells
// a missing player from a deaf recorder.
class TonePlayer
{
public:
    TonePlayer(QString sink, double frequency, double seconds = 90, double amplitude = 0.5)
        : m_sink(std::move(sink))
    {
        const int rate = 48000;
        const int frames = int(seconds * rate);
        QByteArray pcm(frames * 2, Qt::Uninitialized);
        for (int i = 0; i < frames; ++i) {
            const qint16 v = qint16(std::lround(amplitude * 32767.0 * std::sin(2 * M_PI * frequency * i / rate)));
            qToLittleEndian(v, pcm.data() + i * 2);
        }
        // The player reads the tone from a file: fed through a pipe from the test's event loop,
        // it ran out of samples whenever the test was busy for more than the pipe holds.
        if (m_pcm.open())
            m_pcm.write(pcm);
        m_pcm.flush();
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process, [this] { readStatus(); });
        QObject::connect(&m_process, &QProcess::finished, &m_process, [this] {
            if (m_stopping)
                return;
            beginSilence();
            QTimer::singleShot(20, &m_process, [this] { launch(); });
        });
    }
    ~TonePlayer() { stop(); }

    void start()
    {
        m_stopping = false;
        launch();
    }
    void stop()
    {
        m_stopping = true;
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(hangGuardMs);
        }
    }

    // Host seconds at which each stream of the player began to play, oldest first.
    QList<double> started() const { return m_started; }
    // Host seconds at which the player ran out of samples to play (the source went silent).
    QList<double> underruns() const { return m_underruns; }
    // Every span in which the player left its sink silent since its first stream began to play.
    QList<SilentSpan> silentSpans() const { return m_silent; }
    // The seconds the current stream has played, as its server reports them.
    double playedSeconds() const { return m_played; }
    int launches() const { return m_launches; }
    // Streams the server put on another sink than the player's, which it started again.
    int misplaced() const { return m_misplaced; }

private:
    QString m_sink;
    QTemporaryFile m_pcm;
    QProcess m_process;
    QByteArray m_status;
    QList<double> m_started;
    QList<double> m_underruns;
    QList<SilentSpan> m_silent;
    double m_played = 0;
    int m_launches = 0;
    int m_misplaced = 0;
    bool m_playing = false; // the current stream has started
    bool m_stopping = false;

    void launch()
    {
        if (m_stopping || m_process.state() != QProcess::NotRunning)
            return;
        ++m_launches;
        m_played = 0;
        m_playing = false;
        m_status.clear();
        m_process.start(QStringLiteral("pacat"),
                        {QStringLiteral("-v"), QStringLiteral("--playback"), QStringLiteral("-d"), m_sink,
                         QStringLiteral("--latency-msec=200"), QStringLiteral("--format=s16le"),
                         QStringLiteral("--rate=48000"), QStringLiteral("--channels=1"), QStringLiteral("--raw"),
                         m_pcm.fileName()});
        // A stream that connects while its server still sets up its devices may never begin to
        // play (seen on PipeWire): start it again.
        const int launch = m_launches;
        QTimer::singleShot(1000, &m_process, [this, launch] {
            if (launch == m_launches && !m_playing && m_process.state() != QProcess::NotRunning)
                m_process.kill();
        });
    }

    // Once the player has played, a silence of its own begins (at most one at a time).
    void beginSilence()
    {
        if (!m_started.isEmpty() && (m_silent.isEmpty() || std::isfinite(m_silent.last().end)))
            m_silent.append({audioHostSeconds(), std::numeric_limits<double>::infinity()});
    }
    void endSilence()
    {
        if (!m_silent.isEmpty() && !std::isfinite(m_silent.last().end))
            m_silent.last().end = audioHostSeconds();
    }

    // pacat -v tells, a line each, "Connected to device <name> (index ...", "Stream started."
    // (again after each underrun), "Stream underrun.", "Stream moved to device <name> (..." and,
    // overwriting one line, "Time: <seconds> sec; ...".
    void readStatus()
    {
        m_status += m_process.readAllStandardError();
        for (;;) {
            const qsizetype newline = m_status.indexOf('\n');
            const qsizetype ret = m_status.indexOf('\r');
            const qsizetype end = newline < 0 ? ret : ret < 0 ? newline : std::min(newline, ret);
            if (end < 0)
                break;
            const QByteArray line = m_status.left(end);
            m_status.remove(0, end + 1);
            if (!readLine(line))
                return;
        }
    }

    // False when the stream was ended.
    bool readLine(const QByteArray &line)
    {
        // A stream the server put on another sink (the sink is not back yet) starts again.
        for (const char *marker : {"Connected to device ", "Stream moved to device "}) {
            if (!line.startsWith(marker))
                continue;
            const qsizetype nameAt = qsizetype(qstrlen(marker));
            const qsizetype endAt = line.indexOf(" (", nameAt);
            if (endAt > nameAt && line.mid(nameAt, endAt - nameAt) != m_sink.toUtf8()) {
                ++m_misplaced;
                m_status.clear();
                beginSilence();
                m_process.kill();
                return false;
            }
        }
        if (line.contains("Stream underrun.") && m_playing) {
            m_underruns << audioHostSeconds();
            beginSilence();
        }
        if (line.contains("Stream started.")) {
            if (!m_playing) {
                m_playing = true;
                m_started << audioHostSeconds();
            }
            endSilence();
        }
        const qsizetype time = line.indexOf("Time: ");
        const qsizetype unit = time < 0 ? -1 : line.indexOf(" sec", time);
        if (unit > time && time >= 0) {
            bool ok = false;
            const double played = line.mid(time + 6, unit - time - 6).toDouble(&ok);
            if (ok && m_playing)
                m_played = played;
        }
        return true;
    }
};

// A second recording of a source by an independent client of the server (pacat), at the tracks'
// rate, to tell whose a silence is: a span that this recording lacks too was lost before either
// client read it, by the server or by the player that fed the source. Like the player it starts
// again when its server goes away, each stream into a file of its own. Where a file's first
// sample belongs in host time is found as the capture finds it: the file's size, looked at every
// 20 ms, bounds it, and the tightest bound is taken.
class ReferenceRecording
{
public:
    explicit ReferenceRecording(QString source) : m_source(std::move(source))
    {
        QObject::connect(&m_process, &QProcess::finished, &m_process, [this] {
            look();
            if (!m_stopping)
                QTimer::singleShot(20, &m_process, [this] { launch(); });
        });
        m_poll.setInterval(20);
        QObject::connect(&m_poll, &QTimer::timeout, &m_process, [this] { look(); });
    }
    ~ReferenceRecording() { stop(); }

    void start()
    {
        m_stopping = false;
        launch();
        m_poll.start();
    }
    // Ends the recording and reads its files.
    void stop()
    {
        if (m_stopping)
            return;
        m_stopping = true;
        m_poll.stop();
        if (m_process.state() != QProcess::NotRunning) {
            look();
            m_process.kill();
            m_process.waitForFinished(hangGuardMs);
        }
        for (Segment &segment : m_segments)
            segment.samples = readTrack(segment.file);
    }

    // After stop(): whether the recording covers [from, to] (host seconds) and lacks the tone in a
    // 20 ms window of it. The windows slide by 5 ms: a glitch that one recording has in the middle
    // of a window may fall on the edge of two in the other, where neither window loses the tone.
    bool lacksTone(double frequency, double from, double to) const
    {
        const int rate = PCMTrackWriter::sampleRate;
        const int window = rate / 50, hop = rate / 200;
        for (const Segment &segment : m_segments) {
            if (!std::isfinite(segment.start) || from < segment.start || to > segment.start + segment.seconds())
                continue;
            const qint64 first = qint64((from - segment.start) * rate);
            const qint64 last = qint64((to - segment.start) * rate) - window;
            for (qint64 at = std::max<qint64>(first, 0); at <= last && at + window <= qint64(segment.samples.size()); at += hop) {
                if (toneAmplitude(segment.samples.data() + at, window, frequency) <= 0.25)
                    return true;
            }
            return false;
        }
        return false;
    }
    // After stop(): the 20 ms windows without the tone from one host time to another, and the
    // spans they make (runs of neighbouring windows).
    QPair<int, int> quietWindows(double frequency, double from, double to) const
    {
        int windows = 0, spans = 0;
        for (const Segment &segment : m_segments) {
            if (!std::isfinite(segment.start))
                continue;
            const auto profile = toneProfile(segment.samples, frequency);
            bool inSpan = false;
            for (int w = 0; w < int(profile.size()); ++w) {
                const double at = segment.start + w * 0.02;
                const bool quiet = at >= from && at + 0.02 <= to && profile[size_t(w)] <= 0.25;
                windows += quiet;
                spans += quiet && !inSpan;
                inSpan = quiet;
            }
        }
        return {windows, spans};
    }
    int streams() const { return int(m_segments.size()); }

private:
    struct Segment
    {
        QString file;
        double start = std::numeric_limits<double>::infinity();
        std::vector<float> samples;
        double seconds() const { return double(samples.size()) / PCMTrackWriter::sampleRate; }
    };
    QString m_source;
    QTemporaryDir m_dir;
    QProcess m_process;
    QTimer m_poll;
    QList<Segment> m_segments;
    bool m_stopping = true;

    void launch()
    {
        if (m_stopping || m_process.state() != QProcess::NotRunning)
            return;
        Segment segment;
        segment.file = m_dir.filePath(QStringLiteral("reference-%1.raw").arg(m_segments.size()));
        m_segments.append(segment);
        m_process.start(QStringLiteral("pacat"),
                        {QStringLiteral("--record"), QStringLiteral("-d"), m_source, QStringLiteral("--latency-msec=20"),
                         QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(PCMTrackWriter::sampleRate),
                         QStringLiteral("--channels=1"), QStringLiteral("--raw"), segment.file});
    }
    void look()
    {
        if (m_segments.isEmpty())
            return;
        Segment &segment = m_segments.last();
        const qint64 frames = QFileInfo(segment.file).size() / 2;
        if (frames > 0)
            segment.start = std::min(segment.start, audioHostSeconds() - double(frames) / PCMTrackWriter::sampleRate);
    }
};

// Watches, on a thread of its own, whether the sound server accepts connections: when it first
// went away and when it first accepted a connection again after that.
class ServerWatch
{
public:
    ServerWatch()
        : m_thread([this] {
            while (!m_done) {
                const bool up = AudioBackend::shared().waitForServer(0, m_done);
                const double now = audioHostSeconds();
                std::lock_guard guard(m_lock);
                if (!up && m_gone == 0)
                    m_gone = now;
                if (up && m_gone > 0 && m_back == 0)
                    m_back = now;
                if (m_back > 0)
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        })
    {
    }
    ~ServerWatch()
    {
        m_done = true;
        m_thread.join();
    }
    double gone() const { std::lock_guard guard(m_lock); return m_gone; }
    double back() const { std::lock_guard guard(m_lock); return m_back; }

private:
    mutable std::mutex m_lock;
    double m_gone = 0;
    double m_back = 0;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// The windows of a tone profile from first to last (inclusive) that lack the tone.
inline QList<int> quietWindows(const std::vector<double> &profile, int first, int last, double threshold)
{
    QList<int> quiet;
    for (int i = std::max(first, 0); i <= last && i < int(profile.size()); ++i) {
        if (profile[size_t(i)] <= threshold)
            quiet << i;
    }
    return quiet;
}

} // namespace CaptureTestAudio
