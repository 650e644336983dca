#include "RecorderTestFiles.h"

#include "recorder/MonoResampler.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

using namespace recorder_test;

namespace {
constexpr int trackRate = 24000;

// libswresample with its defaults, as the track writer used it: what each call gives, and the
// tail that draining it gives.
struct Result
{
    std::vector<size_t> counts;
    size_t tail = 0;
    std::vector<float> samples;
};

Result throughLibrary(const std::vector<std::vector<float>> &buffers, int rate)
{
    Result result;
    SwrContext *converter = nullptr;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (swr_alloc_set_opts2(&converter, &mono, AV_SAMPLE_FMT_FLTP, trackRate, &mono, AV_SAMPLE_FMT_FLTP, rate, 0,
                            nullptr) < 0
        || swr_init(converter) < 0) {
        swr_free(&converter);
        return result;
    }
    const auto convert = [&](const float *samples, int count, int capacity) {
        const size_t first = result.samples.size();
        result.samples.resize(first + size_t(capacity));
        const uint8_t *in[1] = {reinterpret_cast<const uint8_t *>(samples)};
        uint8_t *out[1] = {reinterpret_cast<uint8_t *>(result.samples.data() + first)};
        const int produced = swr_convert(converter, out, capacity, samples ? in : nullptr, count);
        result.samples.resize(first + size_t(std::max(produced, 0)));
        return size_t(std::max(produced, 0));
    };
    for (const auto &buffer : buffers)
        result.counts.push_back(
            convert(buffer.data(), int(buffer.size()), swr_get_out_samples(converter, int(buffer.size())) + 1));
    for (size_t produced; (produced = convert(nullptr, 0, 4096)) > 0;)
        result.tail += produced;
    swr_free(&converter);
    return result;
}

// The same through our own; a second finish() must add nothing (counted in tail).
Result throughOwn(const std::vector<std::vector<float>> &buffers, int rate)
{
    Result result;
    MonoResampler resampler(rate, trackRate);
    for (const auto &buffer : buffers)
        result.counts.push_back(resampler.process(buffer.data(), buffer.size(), result.samples));
    result.tail = resampler.finish(result.samples);
    result.tail += resampler.finish(result.samples);
    return result;
}

int pcm16(float v)
{
    return int(std::lround(std::clamp(double(v), -1.0, 1.0) * 32767.0));
}

std::vector<std::vector<float>> tone(double frequency, int rate, double seconds)
{
    std::vector<std::vector<float>> buffers;
    const size_t total = size_t(seconds * rate);
    for (size_t at = 0; at < total;) {
        std::vector<float> buffer(std::min<size_t>(size_t(rate / 10), total - at));
        for (float &v : buffer)
            v = float(0.5 * std::sin(2 * M_PI * frequency * double(at++) / rate));
        buffers.push_back(std::move(buffer));
    }
    return buffers;
}

// The power of a second of output from half a second on, against that of the input tone.
double relativePower(const std::vector<float> &out, double frequency)
{
    const float *middle = out.data() + trackRate / 2;
    if (frequency < trackRate / 2.0)
        return toneEnergy(middle, trackRate, frequency, trackRate) / (0.25 / 4);
    return std::pow(rms(middle, trackRate), 2) / (0.25 / 2);
}
} // namespace

class TestMonoResampler : public QObject
{
    Q_OBJECT

private slots:
    // Every call gives as many samples as the library gave for the same buffers, and so does the
    // end; the samples agree to the float rounding of the sums (and of the interpolation between
    // rows for a rate with too many phases), at most one step of the 16-bit scale. A NaN spoils values past full scale go through alike.
    void followsTheLibrary_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("pattern");
        QTest::addColumn<double>("tolerance");
        const char *patterns[] = {"100 ms buffers", "uneven buffers of 1-200", "less than a filter in all"};
        for (int rate : {8000, 11025, 16000, 22050, 32000, 37800, 44100, 48000, 88200, 96000, 44056}) {
            for (int pattern = 0; pattern < 3; ++pattern)
                QTest::addRow("%d, %s", rate, patterns[pattern]) << rate << pattern << (rate == 44056 ? 2e-5 : 1e-6);
        }
    }

    void followsTheLibrary()
    {
        QFETCH(int, rate);
        QFETCH(int, pattern);
        QFETCH(double, tolerance);
        std::vector<std::vector<float>> buffers;
        uint32_t noise = 12345;
        int at = 0;
        for (int b = 0; b < (pattern == 2 ? 3 : 40); ++b) {
            const int size = pattern == 0 ? rate / 10 : pattern == 1 ? 1 + (b * 37) % 200 : 7 + 13 * b;
            std::vector<float> buffer(static_cast<size_t>(size));
            for (float &v : buffer) {
                noise = noise * 1664525u + 1013904223u;
                v = float(1.1 * std::sin(2 * M_PI * 440 * at++ / rate) + double(noise >> 8) / double(1 << 24) * 0.2 - 0.1);
            }
            if (b == 3 && pattern == 0)
                buffer[5] = std::numeric_limits<float>::quiet_NaN();
            buffers.push_back(std::move(buffer));
        }
        const Result library = throughLibrary(buffers, rate);
        const Result own = throughOwn(buffers, rate);
        QCOMPARE(own.counts, library.counts);
        QCOMPARE(own.tail, library.tail);
        QCOMPARE(own.samples.size(), library.samples.size());
        size_t nans = 0;
        for (size_t i = 0; i < own.samples.size(); ++i) {
            const float a = own.samples[i];
            const float b = library.samples[i];
            // The library's vector sums run over taps rounded up to a whole vector, zero ones that
            // still turn a NaN under them into a NaN: it spoils a few outputs more.
            if (std::isnan(a)) {
                QVERIFY2(std::isnan(b), qPrintable(QStringLiteral("sample %1 a NaN, the library's %2").arg(i).arg(double(b))));
                ++nans;
                continue;
            }
            if (std::isnan(b))
                continue;
            if (std::abs(a - b) > tolerance || std::abs(pcm16(a) - pcm16(b)) > 1)
                QFAIL(qPrintable(QStringLiteral("sample %1: %2, the library %3").arg(i).arg(double(a), 0, 'g', 9).arg(double(b), 0, 'g', 9)));
        }
        // The NaN reached the outputs whose filter covers it, and only those.
        if (pattern == 0) {
            const double covering = MonoResampler(rate, trackRate).filterLength() * double(trackRate) / rate;
            QVERIFY2(nans > 0 && double(nans) <= std::ceil(covering), qPrintable(QString::number(nans)));
        }
    }

    // Tones through both: the gain in the pass band is as flat, within 0.01 dB, and what is left of
    // tones above the track's Nyquist frequency (their aliases) at least as far down, give or take
    // 0.01 dB or a power 120 dB below the tone's: the float rounding of the taps, which shows near
    // 100 dB down.
    void qualityAtLeastTheLibrarys_data()
    {
        QTest::addColumn<int>("rate");
        for (int rate : {16000, 44100, 48000, 96000, 44056})
            QTest::addRow("%d", rate) << rate;
    }

    void qualityAtLeastTheLibrarys()
    {
        QFETCH(int, rate);
        double ownPass = 0, libraryPass = 0;
        for (double frequency = 100; frequency <= std::min(9000.0, rate * 0.45); frequency += 700) {
            const auto buffers = tone(frequency, rate, 2);
            const double own = std::abs(10 * std::log10(relativePower(throughOwn(buffers, rate).samples, frequency)));
            const double library = std::abs(10 * std::log10(relativePower(throughLibrary(buffers, rate).samples, frequency)));
            QVERIFY2(own <= library + 0.01, qPrintable(QStringLiteral("%1 Hz: %2 dB off, the library %3").arg(frequency).arg(own).arg(library)));
            ownPass = std::max(ownPass, own);
            libraryPass = std::max(libraryPass, library);
        }
        qInfo("%d Hz: pass band off by at most %.5f dB (the library %.5f)", rate, ownPass, libraryPass);
        if (rate < trackRate)
            return;
        const auto asFarDown = [](double own, double library) {
            return own >= -10 * std::log10(std::pow(10, -(library - 0.01) / 10) + 1e-12);
        };
        double ownAlias = 1000, libraryAlias = 1000, ownStop = 1000, libraryStop = 1000;
        for (double frequency = 12500; frequency < rate / 2.0; frequency += 500) {
            const auto buffers = tone(frequency, rate, 2);
            const double own = -10 * std::log10(relativePower(throughOwn(buffers, rate).samples, frequency));
            const double library = -10 * std::log10(relativePower(throughLibrary(buffers, rate).samples, frequency));
            QVERIFY2(asFarDown(own, library),
                     qPrintable(QStringLiteral("%1 Hz: %2 dB down, the library %3").arg(frequency).arg(own).arg(library)));
            double &ownWorst = frequency < 14000 ? ownAlias : ownStop;
            double &libraryWorst = frequency < 14000 ? libraryAlias : libraryStop;
            ownWorst = std::min(ownWorst, own);
            libraryWorst = std::min(libraryWorst, library);
        }
        QVERIFY(asFarDown(ownStop, libraryStop));
        qInfo("%d Hz: tones at 12.5-13.5 kHz at least %.2f dB down (the library %.2f), from 14 kHz %.2f dB (%.2f)", rate,
              ownAlias, libraryAlias, ownStop, libraryStop);
    }

    // Noise through both, as audio comes: how far apart the tracks' 16-bit samples are.
    void noiseWithinAStepOfTheLibrary_data()
    {
        QTest::addColumn<int>("rate");
        for (int rate : {44100, 48000})
            QTest::addRow("%d", rate) << rate;
    }

    void noiseWithinAStepOfTheLibrary()
    {
        QFETCH(int, rate);
        std::vector<std::vector<float>> buffers;
        uint32_t noise = 99;
        for (int b = 0; b < 100; ++b) {
            std::vector<float> buffer(size_t(rate / 10));
            for (float &v : buffer) {
                noise = noise * 1664525u + 1013904223u;
                v = float((double(noise >> 8) / double(1 << 24) - 0.5) * 0.6);
            }
            buffers.push_back(std::move(buffer));
        }
        const Result own = throughOwn(buffers, rate);
        const Result library = throughLibrary(buffers, rate);
        QCOMPARE(own.samples.size(), library.samples.size());
        size_t differing = 0;
        double largest = 0;
        for (size_t i = 0; i < own.samples.size(); ++i) {
            const int steps = std::abs(pcm16(own.samples[i]) - pcm16(library.samples[i]));
            QVERIFY(steps <= 1);
            differing += steps;
            largest = std::max(largest, double(std::abs(own.samples[i] - library.samples[i])));
        }
        qInfo("%d Hz: %zu of %zu samples one step apart, none more; largest difference %.3g of full scale", rate,
              differing, own.samples.size(), largest);
    }
};

QTEST_GUILESS_MAIN(TestMonoResampler)
#include "tst_monoresampler.moc"
