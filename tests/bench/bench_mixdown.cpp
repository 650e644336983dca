// Mixdown of a full-length (6300 s) two-track recording beside the ffmpeg command line doing the
// same encode (sum of the two tracks, native AAC, mono, 24000 Hz, 48 kbit/s, M4A), with the peak
// memory of each; and the CPU cost of resampling and writing captured audio to the tracks.
//
// Each encode runs in a process of its own so its peak resident memory is its own.
//   bench_mixdown [--benchmark_filter=...]   (TOVRIN_BENCH_DIR: where the 600 MB of tracks go)

#include "recorder/RecordingMixdown.h"
#include "recorder/RecordingWriter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What one child process cost, as the kernel reports it at exit. `ok` starts false, so only an
// exit status of 0 marks a run as good.
struct ChildRun
{
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double peakMiB = 0;
    bool ok = false;
};

// Runs body in a child process and measures it.
template<typename Body>
ChildRun inChild(Body body)
{
    const auto begin = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    // The child leaves through `_exit`, so the parent's exit handlers and buffered output are not
    // run or flushed a second time in the copy.
    if (pid == 0)
        _exit(body());
    int status = 0;
    rusage usage{};
    // `wait4` hands back the usage of this one child; RUSAGE_CHILDREN would mix in the encodes
    // that ran earlier.
    wait4(pid, &status, 0, &usage);
    ChildRun run;
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // Linux gives `ru_maxrss` in KiB, so 1024 turns it into MiB.
    run.peakMiB = double(usage.ru_maxrss) / 1024.0;
    // Death by a signal fails the first test, and a non-zero exit such as 127 from a failed exec
    // fails the second.
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Speech-like test signal: a tone with noise, different per track.
void writeTrack(const QString &path, qint64 seconds, double frequency, unsigned seed)
{
    QFile file(path);
    // One second is 24000 samples of 2 bytes, 48000 bytes, so 6300 s must be 302,400,000 bytes.
    // Only the size is compared: after a change to the signal below, the old tracks stay in use
    // until they are deleted.
    if (file.exists() && file.size() == seconds * 48000)
        return;
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The fixed seed gives the same noise on each run, so figures from different runs encode the
    // same audio.
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    // One second of samples, reused for the whole file, so memory stays flat however long the
    // track is.
    std::vector<qint16> block(24000);
    for (qint64 s = 0; s < seconds; ++s) {
        for (int i = 0; i < 24000; ++i) {
            const double t = double(s) + double(i) / 24000.0;
            // The slow 0.7 Hz factor swings between 0.2 and 1.0, which moves the tone's amplitude
            // between 0.06 and 0.3, like loud and quiet speech.
            const double v = 0.3 * std::sin(2 * M_PI * frequency * t) * (0.6 + 0.4 * std::sin(2 * M_PI * 0.7 * t))
                + noise(random);
            // The noise has no upper bound, so the sum is clamped before scaling; without that a
            // rare peak could overflow 16 bits.
            block[size_t(i)] = qint16(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
        }
        file.write(reinterpret_cast<const char *>(block.data()), qint64(block.size() * 2));
    }
}

QString benchDir()
{
    static QString dir = [] {
        QString base = qEnvironmentVariable("TOVRIN_BENCH_DIR");
        if (base.isEmpty())
            base = QDir::tempPath() + QStringLiteral("/tovrin-bench-mixdown");
        QDir().mkpath(base);
        return base;
    }();
    return dir;
}

// The microphone track comes first and the system track second, as callers index them. Each length
// has its own folder, so the 630 s and 6300 s tracks and their outputs do not overwrite each
// other.
QStringList tracksOf(qint64 seconds)
{
    const QString dir = benchDir() + QStringLiteral("/s") + QString::number(seconds);
    QDir().mkpath(dir);
    const QString mic = dir + QStringLiteral("/mic.pcm");
    const QString system = dir + QStringLiteral("/system.pcm");
    writeTrack(mic, seconds, 220, 1);
    writeTrack(system, seconds, 330, 2);
    return {mic, system};
}

void report(benchmark::State &state, const ChildRun &run, qint64 seconds, const QString &output)
{
    if (!run.ok)
        state.SkipWithError("the encode failed");
    state.SetIterationTime(run.wallSeconds);
    state.counters["cpu_s"] = run.cpuSeconds;
    state.counters["peak_MiB"] = run.peakMiB;
    // 6300 s of audio encoded in 10 s gives 630.
    state.counters["x_realtime"] = double(seconds) / run.wallSeconds;
    state.counters["file_KiB"] = double(QFileInfo(output).size()) / 1024.0;
}

void BM_Mixdown(benchmark::State &state)
{
    const qint64 seconds = state.range(0);
    const QStringList tracks = tracksOf(seconds);
    const QString output = QFileInfo(tracks.first()).absolutePath() + QStringLiteral("/audio.m4a");
    for (auto _ : state) {
        // A fresh process, like the ffmpeg one, so its peak memory is the mixdown's alone.
        const QByteArray self = QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
        const QByteArray mic = QFile::encodeName(tracks.at(0));
        const QByteArray system = QFile::encodeName(tracks.at(1));
        const QByteArray out = QFile::encodeName(output);
        const ChildRun run = inChild([&] {
            // Replaces the forked copy with a new run of this program, which `main` sends to the
            // renderer. `execl` returns only on failure, and the 127 after it then marks the run
            // as failed.
            execl(self.constData(), self.constData(), "--render", mic.constData(), system.constData(), out.constData(),
                  static_cast<char *>(nullptr));
            return 127;
        });
        report(state, run, seconds, output);
    }
}

void BM_FfmpegCommandLine(benchmark::State &state)
{
    const qint64 seconds = state.range(0);
    const QStringList tracks = tracksOf(seconds);
    const QByteArray output = QFile::encodeName(QFileInfo(tracks.first()).absolutePath() + QStringLiteral("/ffmpeg.m4a"));
    const QByteArray mic = QFile::encodeName(tracks.at(0));
    const QByteArray system = QFile::encodeName(tracks.at(1));
    for (auto _ : state) {
        const ChildRun run = inChild([&] {
            // The tracks have no header, so format, rate and channels are given before each `-i`.
            // `normalize=0` makes `amix` add the tracks at full level rather than scale them down.
            execlp("ffmpeg", "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "s16le", "-ar",
                   "24000", "-ac", "1", "-i", mic.constData(), "-f", "s16le", "-ar", "24000", "-ac", "1", "-i",
                   system.constData(), "-filter_complex", "amix=inputs=2:duration=longest:normalize=0", "-c:a", "aac",
                   "-b:a", "48k", "-ar", "24000", "-ac", "1", output.constData(), static_cast<char *>(nullptr));
            return 127;
        });
        report(state, run, seconds, QString::fromLocal8Bit(output));
    }
}

// Resampling 48 kHz capture buffers (10 ms) to the tracks and writing them, two tracks at once:
// process CPU time per second of audio.
void BM_TrackWriting(benchmark::State &state)
{
    const int seconds = int(state.range(0));
    QTemporaryDir tmp(benchDir() + QStringLiteral("/writer-XXXXXX"));
    std::vector<float> buffer(480);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = float(0.3 * std::sin(2 * M_PI * 440 * double(i) / 48000));
    for (auto _ : state) {
        // RUSAGE_SELF counts the CPU of all threads in the process, not just the one that calls
        // `append`.
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        {
            // The inner scope destroys the writer before the second reading, so its teardown is
            // counted too.
            RecordingWriter writer(tmp.path(), {CaptureTrack::microphone, CaptureTrack::systemAudio}, 0);
            // 100 buffers of 10 ms make a second: 600 s is 60,000 buffers per track, the last
            // stamped 599.99 s.
            for (int b = 0; b < seconds * 100; ++b) {
                writer.append(CaptureTrack::microphone, buffer, 48000, b * 0.01);
                writer.append(CaptureTrack::systemAudio, buffer, 48000, b * 0.01);
            }
            writer.finish();
        }
        getrusage(RUSAGE_SELF, &after);
        // The microsecond difference may be negative and still adds up: from 1.9 s to 2.1 s is 1 -
        // 0.8 = 0.2 s.
        const double cpu = double(after.ru_utime.tv_sec - before.ru_utime.tv_sec + after.ru_stime.tv_sec
                                  - before.ru_stime.tv_sec)
            + double(after.ru_utime.tv_usec - before.ru_utime.tv_usec + after.ru_stime.tv_usec
                     - before.ru_stime.tv_usec)
                / 1e6;
        // 0.6 s of CPU for 600 s of audio gives 1 ms per second, or 0.1 percent of a core.
        state.counters["cpu_ms_per_audio_s"] = cpu * 1000.0 / seconds;
        state.counters["core_percent"] = cpu * 100.0 / seconds;
    }
}

} // namespace

BENCHMARK(BM_TrackWriting)->Arg(600)->Iterations(1)->Unit(benchmark::kMillisecond);
// Manual time makes the benchmark show the child's wall time passed to `SetIterationTime`.
BENCHMARK(BM_Mixdown)->Arg(630)->Arg(6300)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_FfmpegCommandLine)->Arg(630)->Arg(6300)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    // Checked before the benchmark library sees the arguments, which would reject `--render` as
    // unknown. The five are the program, the flag, two tracks and the output.
    if (argc == 5 && std::strcmp(argv[1], "--render") == 0) {
        try {
            RecordingMixdown::render({QFile::decodeName(argv[2]), QFile::decodeName(argv[3])}, QFile::decodeName(argv[4]));
            return 0;
        } catch (const std::exception &error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
