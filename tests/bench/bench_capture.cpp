// CPU time of the capture path per second of audio: the sound server's buffers (48 kHz
// stereo float, 50 ms each) converted to mono, summed for the meter, resampled to 24 kHz and
// written to the track files, for the microphone and the computer audio together.

#include "platform/AudioCapture.h"
#include "recorder/AudioSamples.h"
#include "recorder/CapturePipeline.h"
#include "recorder/RecordingWriter.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <vector>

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
        CapturePipeline pipeline;
        const double start = audioHostSeconds();
        auto writer = std::make_shared<RecordingWriter>(
            dir.path(), QList<CaptureTrack>{CaptureTrack::microphone, CaptureTrack::systemAudio}, start);
        pipeline.setWriter(writer);
        const double before = processCpuSeconds();
        for (int i = 0; i < seconds * 20; ++i) {
            const double at = start + i * 0.05;
            for (const auto *source : {&mic, &system}) {
                const AudioChunk chunk = chunkOf(*source, at);
                if (auto samples = AudioSamples::mono(chunk))
                    pipeline.ingest(source == &mic ? CaptureTrack::microphone : CaptureTrack::systemAudio, *samples,
                                    chunk.sampleRate, chunk.hostSeconds);
            }
            if (i % 10 == 0)
                benchmark::DoNotOptimize(pipeline.takeLoudness());
        }
        pipeline.setWriter(nullptr);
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

// The same with the sound server in the loop (run under scripts/with-test-services): both
// captures running for 10 seconds, the process's whole CPU time per second.
void BM_LiveCaptureCpu(benchmark::State &state)
{
    if (!AudioBackend::shared().microphoneAvailable() || !AudioBackend::shared().systemAudioAvailable()) {
        state.SkipWithError("no sound server");
        return;
    }
    double cpuPerAudioSecond = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        auto pipeline = std::make_shared<CapturePipeline>();
        auto writer = std::make_shared<RecordingWriter>(
            dir.path(), QList<CaptureTrack>{CaptureTrack::microphone, CaptureTrack::systemAudio}, audioHostSeconds());
        pipeline->setWriter(writer);
        std::vector<std::unique_ptr<AudioCaptureStream>> streams;
        for (auto target : {AudioTarget::DefaultSource, AudioTarget::DefaultSinkMonitor}) {
            AudioCaptureOptions options;
            options.target = target;
            options.bufferMs = std::getenv("BENCH_BUFFER_MS") ? std::atoi(std::getenv("BENCH_BUFFER_MS")) : 100;
            auto stream = AudioBackend::shared().createCapture(options);
            const CaptureTrack track = target == AudioTarget::DefaultSource ? CaptureTrack::microphone : CaptureTrack::systemAudio;
            stream->setDataHandler([pipeline, track](const AudioChunk &chunk) {
                if (auto samples = AudioSamples::mono(chunk))
                    pipeline->ingest(track, *samples, chunk.sampleRate, chunk.hostSeconds);
            });
            stream->start();
            streams.push_back(std::move(stream));
        }
        const double before = processCpuSeconds();
        const double wallBefore = audioHostSeconds();
        timespec pause{10, 0};
        nanosleep(&pause, nullptr);
        const double cpu = processCpuSeconds() - before;
        const double wall = audioHostSeconds() - wallBefore;
        for (auto &s : streams)
            s->stop();
        pipeline->setWriter(nullptr);
        writer->finishFrames();
        state.SetIterationTime(cpu);
        cpuPerAudioSecond = cpu / wall;
    }
    state.counters["cpu_ms_per_audio_s"] = cpuPerAudioSecond * 1000;
    state.counters["percent_of_one_core"] = cpuPerAudioSecond * 100;
}

} // namespace

BENCHMARK(BM_LiveCaptureCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConversionPerSecond)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CapturePathCpu)->Arg(600)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
