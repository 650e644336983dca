// CPU time of the capture path per second of audio: the sound server's buffers (stereo float,
// 48 kHz here, the source's own rate live) converted to mono, summed for the meter, resampled to
// 24 kHz and written to the track files, for the microphone and the computer audio together;
// live, against two `parec` clients on the same sources.

#include "platform/AudioCapture.h"
#include "recorder/AudioSamples.h"
#include "recorder/CapturePipeline.h"
#include "recorder/RecordingWriter.h"

#include <algorithm>
#include <cstdio>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRate = 48000;
constexpr int kChunkFrames = kRate / 20; // 50 ms

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

std::vector<float> stereoTone(double frequency)
{
    std::vector<float> v(size_t(kChunkFrames) * 2);
    for (int i = 0; i < kChunkFrames; ++i) {
        const float s = float(0.3 * std::sin(2 * M_PI * frequency * i / kRate));
        v[size_t(i) * 2] = s;
        v[size_t(i) * 2 + 1] = s * 0.5f;
    }
    return v;
}

AudioChunk chunkOf(const std::vector<float> &v, double at)
{
    AudioChunk c;
    c.data = v.data();
    c.frames = kChunkFrames;
    c.channels = 2;
    c.sampleRate = kRate;
    c.hostSeconds = at;
    return c;
}

// Conversion to mono alone, per second of one source.
void BM_ConversionPerSecond(benchmark::State &state)
{
    const auto stereo = stereoTone(1000);
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            auto mono = AudioSamples::mono(chunkOf(stereo, 1.0));
            benchmark::DoNotOptimize(mono);
        }
    }
    state.SetLabel("one second of 48 kHz stereo");
}

// The whole path for both sources, as process CPU time (the writers' threads included) per
// second of recorded audio.
void BM_CapturePathCpu(benchmark::State &state)
{
    const int seconds = int(state.range(0));
    const auto mic = stereoTone(440);
    const auto system = stereoTone(1000);
    double cpuPerAudioSecond = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        auto pipeline = std::make_shared<CapturePipeline>();
        const double start = audioHostSeconds();
        auto writer = std::make_shared<RecordingWriter>(
            dir.path(), QList<CaptureTrack>{CaptureTrack::microphone, CaptureTrack::systemAudio}, start);
        pipeline->setWriter(writer);
        const auto micFeed = CapturePipeline::feeder(pipeline, CaptureTrack::microphone);
        const auto systemFeed = CapturePipeline::feeder(pipeline, CaptureTrack::systemAudio);
        const double before = processCpuSeconds();
        for (int i = 0; i < seconds * 20; ++i) {
            const double at = start + i * 0.05;
            micFeed(chunkOf(mic, at));
            systemFeed(chunkOf(system, at));
            if (i % 10 == 0)
                benchmark::DoNotOptimize(pipeline->takeLoudness());
        }
        pipeline->setWriter(nullptr);
        const auto frames = writer->finishFrames();
        const double cpu = processCpuSeconds() - before;
        state.SetIterationTime(cpu);
        cpuPerAudioSecond = cpu / seconds;
        if (frames < qint64(seconds) * 24000 - 2400)
            state.SkipWithError("frames missing");
    }
    state.counters["cpu_ms_per_audio_s"] = cpuPerAudioSecond * 1000;
    state.counters["percent_of_one_core"] = cpuPerAudioSecond * 100;
}

// CPU time of a process's threads so far, in seconds, from the scheduler's own count
// (nanoseconds; the tick counts of /proc/<pid>/stat are too coarse for a few milliseconds).
double threadsCpuSeconds(pid_t pid)
{
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (file.open(QIODevice::ReadOnly))
            total += file.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return total;
}

// CPU time so far of this process's threads of one name (the track writers), in seconds.
double namedThreadsCpuSeconds(const QByteArray &name)
{
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        QFile file(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (file.open(QIODevice::ReadOnly))
            total += file.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return total;
}

void pause(double seconds)
{
    timespec pause{time_t(seconds), long((seconds - double(time_t(seconds))) * 1e9)};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

int bufferMs()
{
    return std::getenv("BENCH_BUFFER_MS") ? std::atoi(std::getenv("BENCH_BUFFER_MS")) : 100;
}

struct CaptureCpu
{
    double total = 0;   // the whole process, per second of audio
    double writers = 0; // of it, the track writers' threads (resampling, 16-bit, the files)
};

// Both captures as the recorder runs them, the whole process's CPU time per second of audio,
// measured from a second after the streams started.
CaptureCpu tovrinCaptureCpu(double seconds)
{
    QTemporaryDir dir;
    auto pipeline = std::make_shared<CapturePipeline>();
    auto writer = std::make_shared<RecordingWriter>(
        dir.path(), QList<CaptureTrack>{CaptureTrack::microphone, CaptureTrack::systemAudio}, audioHostSeconds());
    pipeline->setWriter(writer);
    std::vector<std::unique_ptr<AudioCaptureStream>> streams;
    for (auto target : {AudioTarget::DefaultSource, AudioTarget::DefaultSinkMonitor}) {
        AudioCaptureOptions options;
        options.target = target;
        options.bufferMs = bufferMs();
        auto stream = AudioBackend::shared().createCapture(options);
        const CaptureTrack track = target == AudioTarget::DefaultSource ? CaptureTrack::microphone : CaptureTrack::systemAudio;
        stream->setDataHandler(CapturePipeline::feeder(pipeline, track));
        stream->start();
        streams.push_back(std::move(stream));
    }
    pause(1);
    const double before = processCpuSeconds();
    const double writersBefore = namedThreadsCpuSeconds("track-writer");
    const double wallBefore = audioHostSeconds();
    pause(seconds);
    const double cpu = processCpuSeconds() - before;
    const double writers = namedThreadsCpuSeconds("track-writer") - writersBefore;
    const double wall = audioHostSeconds() - wallBefore;
    for (auto &s : streams)
        s->stop();
    pipeline->setWriter(nullptr);
    writer->finishFrames();
    return {cpu / wall, writers / wall};
}

// The reference: two `parec` clients on the same two sources with the same stream settings
// (48 kHz stereo float, the same fragment size), writing to /dev/null; their CPU time per second.
double parecCaptureCpu(double seconds)
{
    const QByteArray latency = "--latency-msec=" + QByteArray::number(bufferMs());
    // The capture takes the source's own rate and channels (the server converts nothing for it);
    // BENCH_PAREC_FIX=1 has parec do the same, where otherwise the server converts to 48 kHz stereo
    // for it, in its own process.
    const bool fix = std::getenv("BENCH_PAREC_FIX") && std::atoi(std::getenv("BENCH_PAREC_FIX")) == 1;
    std::vector<pid_t> children;
    for (const char *device : {"--device=@DEFAULT_SOURCE@", "--device=@DEFAULT_MONITOR@"}) {
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            if (fix)
                execlp("parec", "parec", device, "--format=float32le", "--rate=48000", "--channels=2", "--fix-rate",
                       "--fix-channels", latency.constData(), "--raw", static_cast<char *>(nullptr));
            else
                execlp("parec", "parec", device, "--format=float32le", "--rate=48000", "--channels=2",
                       latency.constData(), "--raw", static_cast<char *>(nullptr));
            _exit(127);
        }
        children.push_back(pid);
    }
    pause(1);
    double before = 0;
    for (pid_t pid : children)
        before += threadsCpuSeconds(pid);
    const double wallBefore = audioHostSeconds();
    pause(seconds);
    double after = 0;
    for (pid_t pid : children)
        after += threadsCpuSeconds(pid);
    const double wall = audioHostSeconds() - wallBefore;
    bool ran = true;
    for (pid_t pid : children) {
        ran = ran && kill(pid, 0) == 0;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return ran ? (after - before) / wall : -1;
}

// The capture with the sound server in the loop (run under scripts/with-test-services), against
// two `parec` on the same sources in the same run: rounds of 10 s taken in turn, so a change of
// the machine's load meets both alike.
void BM_LiveCaptureCpu(benchmark::State &state)
{
    if (!AudioBackend::shared().microphoneAvailable() || !AudioBackend::shared().systemAudioAvailable()) {
        state.SkipWithError("no sound server");
        return;
    }
    const int rounds = std::getenv("BENCH_ROUNDS") ? std::atoi(std::getenv("BENCH_ROUNDS")) : 3;
    double tovrin = 0;
    double writers = 0;
    double parec = 0;
    std::vector<double> pairs; // each round's ratio: the budget holds for every one
    for (auto _ : state) {
        for (int i = 0; i < rounds; ++i) {
            const CaptureCpu capture = tovrinCaptureCpu(10);
            const double own = capture.total;
            const double reference = parecCaptureCpu(10);
            if (reference < 0) {
                state.SkipWithError("parec did not run");
                return;
            }
            tovrin += own / rounds;
            writers += capture.writers / rounds;
            parec += reference / rounds;
            pairs.push_back(reference > 0 ? own / reference : 0);
            std::fprintf(stderr,
                         "round %d: capture %.2f ms (track writers %.2f ms), two parec %.2f ms per second of audio, "
                         "%.2fx (%.2fx without the writers)\n",
                         i + 1, own * 1000, capture.writers * 1000, reference * 1000, pairs.back(),
                         reference > 0 ? (own - capture.writers) / reference : 0);
        }
        state.SetIterationTime(tovrin);
    }
    std::sort(pairs.begin(), pairs.end());
    if (!pairs.empty()) {
        state.counters["pair_ratio_median"] = pairs[pairs.size() / 2];
        state.counters["pair_ratio_worst"] = pairs.back();
    }
    state.counters["cpu_ms_per_audio_s"] = tovrin * 1000;
    state.counters["percent_of_one_core"] = tovrin * 100;
    state.counters["writers_ms_per_audio_s"] = writers * 1000;
    state.counters["parec_ms_per_audio_s"] = parec * 1000;
    state.counters["ratio_to_parec"] = parec > 0 ? tovrin / parec : 0;
}

} // namespace

BENCHMARK(BM_LiveCaptureCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConversionPerSecond)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CapturePathCpu)->Arg(600)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
