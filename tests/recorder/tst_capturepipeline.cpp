// Buffers to mono, the pipeline's energy and watchdog bookkeeping, the tutor's chunking, and the
// idle-sleep inhibitor against a stand-in logind on the test's private bus.

#include "platform/AudioFake.h"
#include "platform/AudioSleepInhibitor.h"
#include "platform/Clock.h"
#include "recorder/AudioSamples.h"
#include "recorder/CapturePipeline.h"
#include "recorder/RecordingWriter.h"
#include "recorder/TutorMicrophone.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <unistd.h>

// logind's manager, as much of it as the inhibitor uses.
class FakeLogin : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QStringList calls;
    int readEnd = -1;

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        calls << QStringList{what, who, why, mode}.join(QLatin1Char('|'));
        int fds[2];
        if (pipe(fds) != 0)
            return {};
        readEnd = fds[0];
        QDBusUnixFileDescriptor fd(fds[1]);
        ::close(fds[1]);
        return fd;
    }
};

class TestCapturePipeline : public QObject
{
    Q_OBJECT
private slots:
    void downmix_data()
    {
        QTest::addColumn<QVector<float>>("values");
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("some");
        QTest::addColumn<QVector<float>>("expected");
        QTest::newRow("stereo") << QVector<float>{1, 0, 0.5, 0.5} << 2 << true << QVector<float>{0.5, 0.5};
        QTest::newRow("partial frame ignored") << QVector<float>{1, 1, 0, 0, 1} << 2 << true << QVector<float>{1, 0};
        QTest::newRow("fewer values than channels") << QVector<float>{1} << 2 << false << QVector<float>{};
        QTest::newRow("mono copied") << QVector<float>{0.25, -1} << 1 << true << QVector<float>{0.25, -1};
        QTest::newRow("no channels") << QVector<float>{1, 2} << 0 << false << QVector<float>{};
        QTest::newRow("six channels") << QVector<float>{0.6, 0, 0, 0, 0, 0} << 6 << true << QVector<float>{0.1f};
    }
    void downmix()
    {
        QFETCH(QVector<float>, values);
        QFETCH(int, channels);
        QFETCH(bool, some);
        QFETCH(QVector<float>, expected);
        const auto out = AudioSamples::downmix(values.constData(), values.size(), channels);
        QCOMPARE(out.has_value(), some);
        if (some) {
            QCOMPARE(qsizetype(out->size()), expected.size());
            for (qsizetype i = 0; i < expected.size(); ++i)
                QVERIFY(std::abs((*out)[size_t(i)] - expected[i]) < 1e-6);
        }
    }

    // Stereo frames are averaged four at a time: each special value, at each place of such a
    // group and of the frames after the last one, as the rule for any channel count gives it
    // (from 0, left then right, halved), bit for bit.
    void stereoSpecialValuesAtEveryPlace()
    {
        const float inf = std::numeric_limits<float>::infinity();
        const float special[] = {-0.0f, 0.0f, std::nanf(""), inf, -inf, 3.0e38f, -1.0f, 0.75f, 1e-40f};
        for (qsizetype frames = 1; frames <= 13; ++frames) {
            for (qsizetype at = 0; at < 2 * frames; ++at) {
                for (const float a : special) {
                    for (const float b : special) {
                        std::vector<float> values(size_t(2 * frames), -0.0f);
                        values[size_t(at)] = a;
                        values[size_t(at ^ 1)] = b;
                        std::vector<float> out(3, 9.0f); // reused memory of another size
                        QVERIFY(AudioSamples::downmixInto(values.data(), qsizetype(values.size()), 2, out));
                        QCOMPARE(qsizetype(out.size()), frames);
                        for (qsizetype i = 0; i < frames; ++i) {
                            float sum = 0;
                            sum += values[size_t(2 * i)];
                            sum += values[size_t(2 * i + 1)];
                            const float want = sum * 0.5f;
                            const float got = out[size_t(i)];
                            if (std::isnan(want) ? !std::isnan(got) : std::memcmp(&want, &got, sizeof got) != 0)
                                QFAIL(qPrintable(QStringLiteral("%1 frames, %2 and %3 at %4: frame %5 is %6, not %7")
                                                     .arg(frames).arg(a).arg(b).arg(at).arg(i).arg(got).arg(want)));
                        }
                    }
                }
            }
        }
    }

    // A capture's handler turns buffers of changing sizes into mono in the memory of buffers the
    // writer handed back: the track holds every frame as captured, in order.
    void feederReusesBuffersAndLosesNothing()
    {
        QTemporaryDir dir;
        auto pipeline = std::make_shared<CapturePipeline>();
        auto writer = std::make_shared<RecordingWriter>(dir.path(), QList<CaptureTrack>{CaptureTrack::microphone}, 10.0);
        pipeline->setWriter(writer);
        const auto feed = CapturePipeline::feeder(pipeline, CaptureTrack::microphone);
        std::vector<qint16> want;
        qint64 placed = 0;
        const qint64 sizes[] = {2400, 1200, 2400, 3600, 240, 2400, 2401, 2400};
        for (int round = 0; round < 4; ++round) {
            for (const qint64 frames : sizes) {
                std::vector<float> stereo(size_t(2 * frames));
                for (qint64 i = 0; i < frames; ++i) {
                    const int level = int((placed + i) % 64) - 32;
                    stereo[size_t(2 * i)] = float(level) / 64.0f;
                    stereo[size_t(2 * i + 1)] = float(level) / 128.0f;
                    want.push_back(qint16(std::lround(double(level) * 0.75 / 64.0 * 32767.0)));
                }
                AudioChunk chunk;
                chunk.data = stereo.data();
                chunk.frames = frames;
                chunk.channels = 2;
                chunk.sampleRate = 24000;
                chunk.hostSeconds = 10.0 + double(placed) / 24000;
                feed(chunk);
                placed += frames;
            }
            // The written buffers come back to the handler for the next round.
            QCOMPARE(writer->flushedCommonFrames(), placed);
        }
        pipeline->setWriter(nullptr);
        QCOMPARE(writer->finishFrames(), placed);
        QFile track(dir.filePath(QStringLiteral("mic.pcm")));
        QVERIFY(track.open(QIODevice::ReadOnly));
        const QByteArray bytes = track.readAll();
        QCOMPARE(bytes.size(), qsizetype(want.size() * sizeof(qint16)));
        QVERIFY(std::memcmp(bytes.constData(), want.data(), size_t(bytes.size())) == 0);
    }

    void sixteenBitChunksBecomeFloats()
    {
        const QVector<qint16> values{-32768, 16384, 0, 0};
        AudioChunk chunk;
        chunk.data = values.constData();
        chunk.frames = 2;
        chunk.channels = 2;
        chunk.sampleRate = 16000;
        chunk.isFloat = false;
        const auto out = AudioSamples::mono(chunk);
        QVERIFY(out);
        QCOMPARE(out->size(), size_t(2));
        QCOMPARE((*out)[0], -0.25f);
        QCOMPARE((*out)[1], 0.0f);
        chunk.frames = 0;
        QVERIFY(!AudioSamples::mono(chunk));
    }

    // The meter's sum of squares over lengths around its eight running sums, against a sum in
    // double precision.
    void sumOfSquaresOfEveryLength()
    {
        for (const size_t length : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(17), size_t(4803)}) {
            std::vector<float> samples(length);
            double expected = 0;
            for (size_t i = 0; i < length; ++i) {
                samples[i] = float(std::sin(double(i) * 0.37) * 0.8);
                expected += double(samples[i]) * double(samples[i]);
            }
            const float sum = AudioSamples::sumOfSquares(samples);
            QVERIFY2(std::abs(double(sum) - expected) <= 1e-5 * std::max(1.0, expected),
                     qPrintable(QStringLiteral("%1 samples: %2, not %3").arg(length).arg(sum).arg(expected)));
        }
    }

    // Loudness is the largest mean square per track and empties the table; an empty buffer
    // touches nothing; microphone buffers move the watchdog's time, computer audio does not.
    void loudnessAndMicrophoneTime()
    {
        ManualClock clock;
        clock.advance(50'000);
        CapturePipeline pipeline(&clock);
        QVERIFY(!pipeline.takeLoudness());
        const std::vector<float> quiet(100, 0.1f), loud(100, 0.5f);
        pipeline.ingest(CaptureTrack::microphone, quiet, 48000, 1);
        clock.advance(1000);
        pipeline.ingest(CaptureTrack::systemAudio, loud, 48000, 1);
        QCOMPARE(pipeline.lastMicrophoneAudio(), 50.0);
        const auto loudness = pipeline.takeLoudness();
        QVERIFY(loudness && std::abs(*loudness - 0.25f) < 1e-6);
        QVERIFY(!pipeline.takeLoudness());
        clock.advance(1000);
        pipeline.ingest(CaptureTrack::microphone, {}, 48000, 1);
        QCOMPARE(pipeline.lastMicrophoneAudio(), 50.0);
        QVERIFY(!pipeline.takeLoudness());
        pipeline.setWriter(nullptr);
        QCOMPARE(pipeline.lastMicrophoneAudio(), 52.0);
    }

    // A buffer stamped 0, negative or infinite is placed at the current host time.
    void badTimeStampsBecomeNow_data()
    {
        QTest::addColumn<double>("stamp");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -3.0;
        QTest::newRow("infinite") << double(INFINITY);
        QTest::newRow("not a number") << double(NAN);
    }
    void badTimeStampsBecomeNow()
    {
        QFETCH(double, stamp);
        QTemporaryDir dir;
        ManualClock clock;
        clock.advance(100'000);
        CapturePipeline pipeline(&clock);
        auto writer = std::make_shared<RecordingWriter>(dir.path(), QList<CaptureTrack>{CaptureTrack::microphone}, 99.0);
        pipeline.setWriter(writer);
        pipeline.ingest(CaptureTrack::microphone, std::vector<float>(2400, 0.5f), 24000, stamp);
        // One second of silence before the samples: they were placed at host second 100.
        QCOMPARE(writer->finishFrames(), 24000 + 2400);
    }

    void tutorChunking()
    {
        FakeAudioBackend audio;
        TutorMicrophone tutor(&audio);
        QList<QByteArray> chunks;
        tutor.onChunk = [&chunks](const QByteArray &c) { chunks << c; };
        tutor.start();
        const quint64 g = tutor.generation();
        tutor.append(QByteArray(1600, 'a'), g);
        QCOMPARE(chunks.size(), 1);
        tutor.append(QByteArray(3300, 'b'), g);
        QCOMPARE(chunks.size(), 3);
        tutor.append(QByteArray(1500, 'c'), g); // with the 100 left over: one more chunk
        QCOMPARE(chunks.size(), 4);
        QCOMPARE(chunks.last(), QByteArray(100, 'b') + QByteArray(1500, 'c'));
        tutor.append(QByteArray(10, 'd'), g - 1); // an earlier start's bytes
        tutor.append(QByteArray(1590, 'e'), g);
        QCOMPARE(chunks.size(), 4);
    }

    // Converted audio of the tutor's microphone: 48 kHz in, 16 kHz 16-bit out, no more than the
    // converter holds back; a device change stops it once with "device-changed".
    void tutorConvertsAndReportsDeviceChanges()
    {
        FakeAudioBackend audio;
        audio.hasEchoCancel = true;
        TutorMicrophone tutor(&audio);
        QByteArray received;
        QStringList stops;
        tutor.onChunk = [&received](const QByteArray &c) { received += c; };
        tutor.onStopped = [&stops](const QString &reason) { stops << reason; };
        tutor.start();
        QCOMPARE(tutor.sourceName(), QStringLiteral("fake-microphone.echo-cancel"));
        auto *capture = audio.running(AudioTarget::EchoCancelledSource);
        QVERIFY(capture);
        QCOMPARE(capture->options().sampleRate, 48000);
        QCOMPARE(capture->options().mediaRole, QStringLiteral("phone"));
        for (int i = 0; i < 47; ++i) // 47 buffers of 1024 frames: about 1 s
            capture->push(QVector<float>(1024, 0.25f), 1, 48000, 0);
        QTRY_VERIFY2(received.size() >= 19 * 1600, qPrintable(QString::number(received.size())));
        QCOMPARE(received.size() % 1600, 0);
        const qint16 first = qFromLittleEndian<qint16>(received.constData() + 8000);
        QVERIFY(std::abs(first - 8192) < 100);
        capture->raise(AudioEvent::DeviceChanged);
        QTRY_COMPARE(stops, QStringList{QStringLiteral("device-changed")});
        QVERIFY(!tutor.isStreaming());
        tutor.stop();
        QTest::qWait(20);
        QCOMPARE(stops.size(), 1);
    }

    void tutorWithoutMicrophone()
    {
        FakeAudioBackend audio;
        audio.hasMicrophone = false;
        TutorMicrophone tutor(&audio);
        try {
            tutor.start();
            QFAIL("started without a microphone");
        } catch (const TutorMicrophoneError &e) {
            QCOMPARE(e.kind(), TutorMicrophoneError::Kind::noMicrophone);
        }
        QVERIFY(!tutor.isStreaming());
    }

    // The inhibitor asks for an idle lock with the reason, holds the descriptor until released,
    // and turns PrepareForSleep(false) into woke().
    void sleepInhibitor()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("No session bus; run under scripts/with-test-services.");
        FakeLogin login;
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &login, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.login1")));

        AudioSleepInhibitor inhibitor(bus);
        QSignalSpy woke(&inhibitor, &AudioSleepInhibitor::woke);
        QVERIFY(inhibitor.acquire(QStringLiteral("Recording audio")));
        QCOMPARE(login.calls, QStringList{QStringLiteral("idle|Tovrin|Recording audio|block")});
        QVERIFY(inhibitor.isHeld());
        // While held, the pipe's write end is open: reading finds nothing yet.
        fcntl(login.readEnd, F_SETFL, O_NONBLOCK);
        char byte;
        QCOMPARE(::read(login.readEnd, &byte, 1), ssize_t(-1));
        inhibitor.release();
        QVERIFY(!inhibitor.isHeld());
        QCOMPARE(::read(login.readEnd, &byte, 1), ssize_t(0)); // closed: the lock is gone
        ::close(login.readEnd);

        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        signal << true;
        bus.send(signal);
        QDBusMessage wake = signal.createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                QStringLiteral("org.freedesktop.login1.Manager"),
                                                QStringLiteral("PrepareForSleep"));
        wake << false;
        bus.send(wake);
        QTRY_COMPARE(woke.count(), 1);
        bus.unregisterService(QStringLiteral("org.freedesktop.login1"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    }
};

QTEST_GUILESS_MAIN(TestCapturePipeline)
#include "tst_capturepipeline.moc"
