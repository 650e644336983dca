#include "PlainTrack.h"
#include "RecorderTestFiles.h"

#include "recorder/PCMTrackWriter.h"
#include "recorder/RecordingFileError.h"
#include "recorder/RecordingWriter.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <numeric>
#include <thread>

using namespace recorder_test;

namespace {
std::vector<float> ramp(size_t count, float value = 0.25f)
{
    return std::vector<float>(count, value);
}

std::vector<float> sine(size_t count, double frequency, double rate, double amplitude = 0.5)
{
    std::vector<float> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = float(amplitude * std::sin(2 * M_PI * frequency * double(i) / rate));
    return out;
}

std::vector<float> toFloat(const std::vector<qint16> &pcm)
{
    std::vector<float> out(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i)
        out[i] = float(pcm[i]) / 32768.0f;
    return out;
}
} // namespace

class TestTrackWriter : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;

    QString path(const char *name) const { return m_tmp.filePath(QString::fromLatin1(name)); }

private slots:
    // Where a second call's samples land after a first call of 2400 frames at second 0.
    void alignment_data()
    {
        QTest::addColumn<double>("seconds");   // timeline second of the second call
        QTest::addColumn<double>("rate");      // its source rate (24000 here)
        QTest::addColumn<int>("count");        // its sample count
        QTest::addColumn<qint64>("silence");   // zero frames expected between the two calls
        QTest::addColumn<qint64>("appended");  // frames of the second call that were written

        // 2400 frames already written (0.1 s).
        QTest::newRow("contiguous") << 0.1 << 24000.0 << 480 << qint64(0) << qint64(480);
        QTest::newRow("gap of exactly 1200 not filled") << 0.15 << 24000.0 << 480 << qint64(0) << qint64(480);
        QTest::newRow("gap of 1201 filled") << (3601.0 / 24000.0) << 24000.0 << 480 << qint64(1201) << qint64(480);
        QTest::newRow("one second later") << 1.1 << 24000.0 << 480 << qint64(24000) << qint64(480);
        QTest::newRow("overlap appended at the end") << 0.05 << 24000.0 << 480 << qint64(0) << qint64(480);
        QTest::newRow("gap over six hours ignored") << 21700.0 << 24000.0 << 480 << qint64(0) << qint64(480);
        QTest::newRow("before the start: part dropped") << -0.01 << 24000.0 << 480 << qint64(0) << qint64(240);
        QTest::newRow("before the start: all dropped") << -0.02 << 24000.0 << 480 << qint64(0) << qint64(0);
    }

    void alignment()
    {
        QFETCH(double, seconds);
        QFETCH(double, rate);
        QFETCH(int, count);
        QFETCH(qint64, silence);
        QFETCH(qint64, appended);
        const QString file = path("align.pcm");
        PCMTrackWriter writer(file);
        writer.append(ramp(2400, 0.5f), 24000, 0);
        writer.append(ramp(size_t(count), 0.25f), rate, seconds);
        QCOMPARE(writer.finish(), 2400 + silence + appended);
        const std::vector<qint16> pcm = pcmSamples(file);
        QCOMPARE(qint64(pcm.size()), 2400 + silence + appended);
        QCOMPARE(pcm.front(), qint16(16384));
        for (qint64 i = 2400; i < 2400 + silence; ++i)
            QCOMPARE(pcm[size_t(i)], qint16(0));
        if (appended > 0)
            QCOMPARE(pcm.back(), qint16(8192));
    }

    void firstSamplesAtOneSecond()
    {
        const QString file = path("late.pcm");
        PCMTrackWriter writer(file);
        writer.append(ramp(100), 24000, 1.0);
        QCOMPARE(writer.flush(), 24100);
        // 0.04 s on an empty track (960 frames) is not filled.
        PCMTrackWriter near(path("near.pcm"));
        near.append(ramp(100), 24000, 0.04);
        QCOMPARE(near.finish(), 100);
    }

    void negativeTimeAtOtherRate()
    {
        // -0.5 s at 48000 Hz: the first 24000 samples go; 24000 samples are dropped whole.
        PCMTrackWriter whole(path("dropped.pcm"));
        whole.append(ramp(24000), 48000, -0.5);
        QCOMPARE(whole.finish(), 0);
        PCMTrackWriter part(path("part.pcm"));
        part.append(ramp(72000), 48000, -0.5);
        const qint64 frames = part.finish();
        QVERIFY2(std::abs(frames - 24000) <= 2, qPrintable(QString::number(frames)));
    }

    void conversionAtTrackRate()
    {
        const QString file = path("values.pcm");
        PCMTrackWriter writer(file);
        writer.append({1.5f, -2.0f, 0.5f, -0.5f, 0.0f, -1.0f, std::nanf("")}, 24000, 0);
        writer.finish();
        QCOMPARE(pcmSamples(file), (std::vector<qint16>{32767, -32767, 16384, -16384, 0, -32767, 0}));
        QCOMPARE(readFile(file).left(2), QByteArray("\xff\x7f", 2)); // little-endian
    }

    // The samples are converted eight and four at a time: each special value, at each place in
    // such groups and in the remainder after the last one, converts as on its own.
    void specialValuesAtEveryPlace()
    {
        const float inf = std::numeric_limits<float>::infinity();
        const std::vector<float> special{std::nanf(""), -std::nanf(""), inf, -inf, 1.5f, -2.0f, -0.0f, 0.5f, -0.5f};
        const std::vector<qint16> expected{0, 0, 32767, -32767, 32767, -32767, 0, 16384, -16384};
        for (size_t lead = 0; lead < 16; ++lead) {
            std::vector<float> values(lead, 0.25f);
            values.insert(values.end(), special.begin(), special.end());
            const QString file = path(QByteArray("special" + QByteArray::number(qulonglong(lead)) + ".pcm").constData());
            PCMTrackWriter writer(file);
            writer.append(values, 24000, 0);
            writer.finish();
            std::vector<qint16> want(lead, 8192);
            want.insert(want.end(), expected.begin(), expected.end());
            QCOMPARE(pcmSamples(file), want);
        }
    }

    // Every value scaled to n + 1/2 (the rounding edges) and the floats on either side of it,
    // for each n, come out as std::lround of the clamped, scaled value; so do the tiniest values.
    void conversionRoundsAsLround()
    {
        std::vector<float> values{0.0f, -0.0f, std::numeric_limits<float>::denorm_min(),
                                  -std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                                  std::nextafter(1.0f, 0.0f), std::nextafter(-1.0f, 0.0f), 1.0f, -1.0f};
        for (int n = 0; n < 32767; ++n) {
            for (const double edge : {(n + 0.5) / 32767.0, -(n + 0.5) / 32767.0}) {
                const float near = float(edge);
                values.insert(values.end(), {std::nextafter(near, -2.0f), near, std::nextafter(near, 2.0f)});
            }
        }
        const QString file = path("edges.pcm");
        PCMTrackWriter writer(file);
        writer.append(values, 24000, 0);
        writer.finish();
        const std::vector<qint16> pcm = pcmSamples(file);
        QCOMPARE(pcm.size(), values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            const auto expected = qint16(std::lround(std::min(std::max(double(values[i]), -1.0), 1.0) * 32767.0));
            if (pcm[i] != expected)
                QFAIL(qPrintable(QStringLiteral("%1 became %2, not %3").arg(double(values[i]), 0, 'g', 17).arg(pcm[i]).arg(expected)));
        }
    }

    void resamplingKeepsLengthToneAndTail()
    {
        // Two seconds of 440 Hz at 48000 Hz in 10 ms buffers, as a sound server delivers them.
        const QString file = path("resampled.pcm");
        PCMTrackWriter writer(file);
        const std::vector<float> tone = sine(96000, 440, 48000);
        for (size_t i = 0; i < tone.size(); i += 480)
            writer.append(std::vector<float>(tone.begin() + ptrdiff_t(i), tone.begin() + ptrdiff_t(i + 480)), 48000,
                          double(i) / 48000);
        // Everything the converter held comes out at finish: exactly two seconds.
        QCOMPARE(writer.finish(), 48000);
        const std::vector<float> out = toFloat(pcmSamples(file));
        QCOMPARE(out.size(), size_t(48000));
        const float *middle = out.data() + 12000;
        const double at440 = toneEnergy(middle, 24000, 440, 24000);
        const double at1000 = toneEnergy(middle, 24000, 1000, 24000);
        QVERIFY(at440 > 1000 * at1000);
        QVERIFY(std::abs(rms(middle, 24000) - 0.5 / std::sqrt(2.0)) < 0.01);
    }

    // At every rate a device may have, buffers of uneven sizes placed back to back give the bytes
    // of the plain path: a tone with noise over it, peaks past full scale and a NaN included.
    void resampledBytesAreThoseOfThePlainPath_data()
    {
        QTest::addColumn<int>("rate");
        for (int rate : {8000, 16000, 22050, 24000, 44100, 48000, 96000})
            QTest::addRow("%d", rate) << rate;
    }

    void resampledBytesAreThoseOfThePlainPath()
    {
        QFETCH(int, rate);
        std::vector<std::vector<float>> buffers;
        uint32_t noise = 12345;
        for (int b = 0, at = 0; b < 40; ++b) {
            std::vector<float> buffer(size_t(rate / 10 + (b % 7) * 37 - 100));
            for (float &v : buffer) {
                noise = noise * 1664525u + 1013904223u;
                v = float(1.1 * std::sin(2 * M_PI * 440 * at++ / rate) + double(noise >> 8) / double(1 << 24) * 0.2 - 0.1);
            }
            if (b == 3)
                buffer[5] = std::numeric_limits<float>::quiet_NaN();
            buffers.push_back(std::move(buffer));
        }
        const QString file = path("plain.pcm");
        {
            PCMTrackWriter writer(file);
            double seconds = 0;
            for (const auto &buffer : buffers) {
                writer.append(buffer, rate, seconds);
                seconds += double(buffer.size()) / rate;
            }
            writer.finish();
        }
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray expected = plainTrack(buffers, rate);
        QVERIFY(!expected.isEmpty());
        QVERIFY(written.readAll() == expected);
    }

    void rateChangeLosesNothing()
    {
        const QString file = path("switch.pcm");
        PCMTrackWriter writer(file);
        writer.append(sine(48000, 300, 48000), 48000, 0);   // 1 s at 48 kHz
        writer.append(sine(44100, 300, 44100), 44100, 1.0); // 1 s at 44.1 kHz
        const qint64 frames = writer.finish();
        QVERIFY2(std::abs(frames - 48000) <= 2, qPrintable(QString::number(frames)));
    }

    void flushFinishAndLateAppends()
    {
        const QString file = path("finish.pcm");
        PCMTrackWriter writer(file);
        writer.append(ramp(480), 24000, 0);
        QCOMPARE(writer.flush(), 480);
        QCOMPARE(writer.finish(), 480);
        writer.append(ramp(480), 24000, 0.02);
        QCOMPARE(writer.finish(), 480);
        QCOMPARE(writer.flush(), 480);
        QCOMPARE(QFileInfo(file).size(), 960);
        // Ignored input.
        PCMTrackWriter other(path("ignored.pcm"));
        other.append({}, 24000, 0);
        other.append(ramp(10), 0, 0);
        other.append(ramp(10), 24000, std::numeric_limits<double>::infinity());
        other.append(ramp(10), 24000, std::nan(""));
        QCOMPARE(other.finish(), 0);
    }

    // Without a flush, the writer's thread still puts the audio in the file once half a second
    // of it is queued, also when it comes in buffers of 100 ms from another thread.
    void queuedAudioReachesTheFileUnasked()
    {
        const QString file = path("unasked.pcm");
        PCMTrackWriter writer(file);
        std::thread producer([&] {
            for (int i = 0; i < 6; ++i)
                writer.append(ramp(2400), 24000, i * 0.1);
        });
        producer.join();
        // Half a second queued wakes the writer; the last buffer may come before it takes the
        // batch or wait for the next one.
        QTRY_VERIFY(QFileInfo(file).size() >= qint64(5 * 2400 * 2));
        QCOMPARE(writer.finish(), 6 * 2400);
        QCOMPARE(QFileInfo(file).size(), qint64(6 * 2400 * 2));
    }

    void existingFileIsReplaced()
    {
        const QString file = path("replace.pcm");
        writeFile(file, QByteArray(1000, 'x'));
        PCMTrackWriter writer(file);
        QCOMPARE(writer.flush(), 0);
        QCOMPARE(QFileInfo(file).size(), 0);
    }

    void uncreatableFileFails()
    {
        try {
            PCMTrackWriter writer(path("missing-folder/mic.pcm"));
            QFAIL("created a track in a missing folder");
        } catch (const RecordingFileError &error) {
            QCOMPARE(error.code(), RecordingFileError::Code::writeUnknown);
            QCOMPARE(error.path(), path("missing-folder/mic.pcm"));
        }
    }

    void recordingWriterFailsWithTheFirstTrack()
    {
        const QString dir = m_tmp.filePath(QStringLiteral("half:made"));
        QDir().mkpath(dir + QStringLiteral("/system.pcm")); // a folder where the track must go
        QVERIFY_THROWS_EXCEPTION(RecordingFileError,
                                 RecordingWriter(dir, {CaptureTrack::microphone, CaptureTrack::systemAudio}, 0));
        QVERIFY(QFileInfo(dir + QStringLiteral("/mic.pcm")).isFile());
    }

    void recordingWriterTimeline()
    {
        const QString dir = m_tmp.filePath(QStringLiteral("timeline"));
        QDir().mkpath(dir);
        RecordingWriter writer(dir, {CaptureTrack::microphone}, 0);
        writer.pause(10);
        QVERIFY(writer.isPaused());
        QCOMPARE(writer.elapsedSeconds(12), 10.0);
        writer.append(CaptureTrack::microphone, ramp(480), 24000, 11); // dropped while paused
        writer.pause(11);                                            // no change
        writer.resume(14);
        QVERIFY(!writer.isPaused());
        QCOMPARE(writer.elapsedSeconds(15), 11.0);
        // Stamped at host second 15: timeline second 11.
        writer.append(CaptureTrack::microphone, ramp(480), 24000, 15);
        writer.append(CaptureTrack::systemAudio, ramp(480), 24000, 15); // a track it does not have
        QCOMPARE(writer.finishFrames(), 11 * 24000 + 480);
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/system.pcm")));
        // A resume before the pause began counts no time.
        RecordingWriter other(dir, {CaptureTrack::microphone}, 100);
        other.pause(105);
        other.resume(104);
        QCOMPARE(other.elapsedSeconds(110), 10.0);
        QCOMPARE(other.elapsedSeconds(50), 0.0);
    }

    void commonAndFinishFrames()
    {
        const QString dir = m_tmp.filePath(QStringLiteral("frames"));
        QDir().mkpath(dir);
        RecordingWriter writer(dir, {CaptureTrack::microphone, CaptureTrack::systemAudio}, 100);
        QCOMPARE(writer.tracks(), (QList<CaptureTrack>{CaptureTrack::microphone, CaptureTrack::systemAudio}));
        const std::vector<float> mic = ramp(48000);
        const std::vector<float> system = ramp(47500);
        writer.append(CaptureTrack::microphone, mic, 24000, 100);
        writer.append(CaptureTrack::systemAudio, system, 24000, 100);
        QCOMPARE(writer.flushedCommonFrames(), 47500);
        QCOMPARE(writer.finishFrames(), 48000);
        QCOMPARE(writer.finish(), 2000);
        QCOMPARE(writer.finish(), 2000);
        RecordingWriter none(dir, {}, 0);
        QCOMPARE(none.flushedCommonFrames(), 0);
        QCOMPARE(none.finish(), 0);
    }

    void fullDiskFailsOneTrack()
    {
        const QString dir = m_tmp.filePath(QStringLiteral("full"));
        QDir().mkpath(dir);
        // The computer-audio track lives on a full disk.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), dir + QStringLiteral("/system.pcm")));
        RecordingWriter writer(dir, {CaptureTrack::microphone, CaptureTrack::systemAudio}, 0);
        writer.append(CaptureTrack::microphone, ramp(2400), 24000, 0);
        writer.append(CaptureTrack::systemAudio, ramp(2400), 24000, 0);
        const auto failure = writer.failureMessage();
        QVERIFY(failure);
        QCOMPARE(*failure, QStringLiteral("No space left on device"));
        writer.append(CaptureTrack::microphone, ramp(2400), 24000, 0.1);
        writer.append(CaptureTrack::systemAudio, ramp(2400), 24000, 0.1);
        QCOMPARE(writer.finishFrames(), 4800);
        QCOMPARE(QFileInfo(dir + QStringLiteral("/mic.pcm")).size(), 9600);
    }

    // The buffers the writer is done with come back from append() for the capture's next samples,
    // at most spareBuffers of them; one filled anew after it came back is written as appended,
    // and so are the ones still queued behind it. Everything queued after a flush stays below a
    // batch, so the writer thread hands nothing back on its own while the test counts.
    void writtenBuffersComeBackForTheNextOnes()
    {
        const QString file = path("spares.pcm");
        PCMTrackWriter writer(file);
        std::vector<float> first = ramp(2400, 0.25f);
        const float *firstMemory = first.data();
        QCOMPARE(writer.append(std::move(first), 24000, 0).capacity(), size_t(0));
        QCOMPARE(writer.flush(), 2400);
        std::vector<float> spare = writer.append(ramp(1200, 0.5f), 24000, 0.1);
        QCOMPARE(spare.data(), firstMemory);
        spare.assign(1200, -0.25f);
        QCOMPARE(spare.data(), firstMemory);
        QCOMPARE(writer.append(std::move(spare), 24000, 0.15).capacity(), size_t(0));

        // Small buffers: even all of them together are less than a batch.
        constexpr size_t small = 48;
        const size_t many = 2 * PCMTrackWriter::spareBuffers;
        static_assert(2 * PCMTrackWriter::spareBuffers * small < PCMTrackWriter::batchSeconds * 24000);
        const auto at = [&](size_t i) { return 0.2 + double(i * small) / 24000; };
        for (size_t i = 0; i < many; ++i)
            writer.append(ramp(small, 0.125f), 24000, at(i));
        QCOMPARE(writer.flush(), int64_t(2400 + 2 * 1200 + many * small));
        size_t handedBack = 0;
        for (size_t i = 0; i < many; ++i)
            handedBack += writer.append(ramp(small, 0.125f), 24000, at(many + i)).capacity() >= small;
        QCOMPARE(handedBack, PCMTrackWriter::spareBuffers);
        writer.finish();

        std::vector<qint16> want(2400, 8192);
        want.insert(want.end(), 1200, 16384);
        want.insert(want.end(), 1200, -8192);
        want.insert(want.end(), 2 * many * small, 4096);
        QCOMPARE(pcmSamples(file), want);
    }

    void appendsFromManyThreadsStayInOrder()
    {
        // Each of two tracks gets its own producer thread, as the capture threads do.
        const QString dir = m_tmp.filePath(QStringLiteral("threads"));
        QDir().mkpath(dir);
        RecordingWriter writer(dir, {CaptureTrack::microphone, CaptureTrack::systemAudio}, 0);
        auto produce = [&](CaptureTrack track, float value) {
            for (int i = 0; i < 200; ++i)
                writer.append(track, ramp(240, value), 24000, i * 0.01);
        };
        std::thread a(produce, CaptureTrack::microphone, 0.5f);
        std::thread b(produce, CaptureTrack::systemAudio, -0.5f);
        a.join();
        b.join();
        QCOMPARE(writer.flushedCommonFrames(), 48000);
        QCOMPARE(writer.finish(), 2000);
        const auto mic = pcmSamples(dir + QStringLiteral("/mic.pcm"));
        QVERIFY(std::all_of(mic.begin(), mic.end(), [](qint16 v) { return v == 16384; }));
    }
};

QTEST_GUILESS_MAIN(TestTrackWriter)
#include "tst_trackwriter.moc"
