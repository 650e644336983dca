// Real audio through the sound server started by scripts/with-test-services: default sink
// "speakers" (computer audio), default source "virtmic" fed by sink "micsink" (microphone).

#include "CaptureTestAudio.h"
#include "PlainTrack.h"

#include "platform/AudioCapture.h"
#include "platform/AudioSleepInhibitor.h"
#include "platform/InputPlacementCheck.h"
#include "platform/PulseConnection.h"
#include "recorder/CapturePipeline.h"
#include "recorder/MicrophoneCapture.h"
#include "recorder/AudioSamples.h"
#include "recorder/RecorderController.h"
#include "recorder/RecordingLibrary.h"
#include "recorder/RecordingWriter.h"
#include "recorder/SystemAudioCapture.h"
#include "recorder/TutorMicrophone.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <mutex>
#include <thread>

using namespace CaptureTestAudio;

class TestCapture : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Has the server move the recording stream of this name to another source.
    static bool moveStream(const QString &streamName, const QString &source)
    {
        const QJsonArray outputs = QJsonDocument::fromJson(
            run(QStringLiteral("pactl"), {QStringLiteral("-f"), QStringLiteral("json"), QStringLiteral("list"),
                                          QStringLiteral("source-outputs")}).toUtf8()).array();
        for (const QJsonValue &output : outputs) {
            if (output[QStringLiteral("properties")][QStringLiteral("media.name")].toString() == streamName) {
                QProcess move;
                move.start(QStringLiteral("pactl"), {QStringLiteral("move-source-output"),
                                                     QString::number(output[QStringLiteral("index")].toInt()), source});
                return move.waitForFinished(hangGuardMs) && move.exitCode() == 0;
            }
        }
        return false;
    }

    QString tone(double frequency, double seconds) { return toneFile(m_dir.path(), frequency, seconds); }

    // Adds an input of this name to the test server, fed by the microphone sink's monitor: the
    // module's number, empty if the server refused it.
    static QString addInput(const QString &name)
    {
        return run(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                                              QStringLiteral("master=micsink.monitor"), QStringLiteral("source_name=") + name});
    }
    // Whatever happens, the next test finds the test server's devices as they were.
    static auto devicesRestoredAfter(const QString &module)
    {
        return qScopeGuard([module] {
            run(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module});
            run(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), QStringLiteral("virtmic")});
        });
    }

private slots:
    void initTestCase()
    {
        if (!AudioBackend::shared().microphoneAvailable() || !AudioBackend::shared().systemAudioAvailable())
            QSKIP("No sound server; run under scripts/with-test-services.");
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        run(QStringLiteral("pactl"), {QStringLiteral("set-default-sink"), QStringLiteral("speakers")});
        run(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), QStringLiteral("virtmic")});
    }

    // A 1 kHz tone into the speakers and a 440 Hz tone into the microphone, recorded through the
    // capture classes and the track writer: each tone lasts 2 s on its own track, without a gap,
    // and is absent from the other track.
    void tonesLandOnTheirTracks()
    {
        auto pipeline = std::make_shared<CapturePipeline>();
        MicrophoneCapture microphone(pipeline);
        SystemAudioCapture system(pipeline);
        microphone.start();
        QCoro::waitFor(system.start());
        QCOMPARE(system.sourceName(), QStringLiteral("speakers.monitor"));

        const QString folder = m_dir.filePath(QStringLiteral("tones"));
        QDir().mkpath(folder);
        const double begin = RecordingWriter::currentHostSeconds();
        auto writer = std::make_shared<RecordingWriter>(
            folder, QList<CaptureTrack>{CaptureTrack::microphone, CaptureTrack::systemAudio}, begin);
        pipeline->setWriter(writer);
        QTest::qWait(300);

        QProcess speakers, mic;
        play(speakers, QStringLiteral("speakers"), tone(1000, 2));
        play(mic, QStringLiteral("micsink"), tone(440, 2));
        QVERIFY(speakers.waitForFinished(10000));
        QVERIFY(mic.waitForFinished(10000));
        QCOMPARE(speakers.exitCode(), 0);
        QCOMPARE(mic.exitCode(), 0);
        // Everything played has reached both tracks once both hold audio up to now.
        const double played = RecordingWriter::currentHostSeconds();
        QTRY_VERIFY_WITH_TIMEOUT(writer->flushedCommonFrames() >= framesBetween(begin, played), hangGuardMs);

        // Detach first so both tracks end at the same moment.
        pipeline->setWriter(nullptr);
        const double detached = RecordingWriter::currentHostSeconds();
        microphone.stop();
        QCoro::waitFor(system.stop());
        writer->finish();

        const auto micTrack = readTrack(folder + QStringLiteral("/mic.pcm"));
        const auto systemTrack = readTrack(folder + QStringLiteral("/system.pcm"));
        QVERIFY(micTrack.size() > 24000 * 2);
        // Both tracks cover the same time: each may miss its last buffer, and the one that is
        // ahead may also hold what arrived while the test waited for the other (a busy machine
        // delays a capture's buffers).
        const qint64 waited = framesBetween(played, detached);
        QVERIFY2(std::abs(qint64(micTrack.size()) - qint64(systemTrack.size())) <= 3600 + waited,
                 qPrintable(QStringLiteral("%1 vs %2 frames, %3 waited").arg(micTrack.size()).arg(systemTrack.size()).arg(waited)));

        const auto micVoice = toneProfile(micTrack, 440);
        const auto systemTone = toneProfile(systemTrack, 1000);
        const ToneSpan micSpan = findTone(micVoice, 0.25);
        const ToneSpan systemSpan = findTone(systemTone, 0.25);
        QVERIFY2(std::abs(micSpan.seconds() - 2.0) <= 0.05, qPrintable(QString::number(micSpan.seconds())));
        QVERIFY2(std::abs(systemSpan.seconds() - 2.0) <= 0.05, qPrintable(QString::number(systemSpan.seconds())));
        QCOMPARE(micSpan.quietInside, 0);
        QCOMPARE(systemSpan.quietInside, 0);
        // Nothing of either tone on the other track (beyond the filter's leakage from the own tone).
        QVERIFY2(peak(toneProfile(micTrack, 1000)) < 0.05, qPrintable(QString::number(peak(toneProfile(micTrack, 1000)))));
        QVERIFY2(peak(toneProfile(systemTrack, 440)) < 0.05, qPrintable(QString::number(peak(toneProfile(systemTrack, 440)))));
    }

    // The computer audio's buffers as the server delivers them (two different tones, one a
    // channel, at the output's own rate) become the track that the plainest path writes from the
    // same buffers: the mean of the channels in their order, then plainTrack().
    void capturedBuffersBecomeTheTrackOfThePlainPath()
    {
        struct Received
        {
            std::vector<float> interleaved;
            int channels;
            int rate;
        };
        std::mutex lock;
        std::vector<Received> received;
        qint64 frames = 0;
        auto pipeline = std::make_shared<CapturePipeline>();
        const QString folder = m_dir.filePath(QStringLiteral("plain"));
        QDir().mkpath(folder);
        auto writer = std::make_shared<RecordingWriter>(folder, QList<CaptureTrack>{CaptureTrack::systemAudio}, 1.0);
        pipeline->setWriter(writer);

        AudioCaptureOptions options;
        options.target = AudioTarget::DefaultSinkMonitor;
        options.bufferMs = 100;
        auto stream = AudioBackend::shared().createCapture(options);
        stream->setDataHandler([&](const AudioChunk &chunk) {
            QVERIFY(chunk.isFloat);
            std::lock_guard guard(lock);
            const auto *values = static_cast<const float *>(chunk.data);
            received.push_back({std::vector<float>(values, values + chunk.frames * chunk.channels), chunk.channels,
                                chunk.sampleRate});
            // Back to back on the timeline, so the placement of the buffers plays no part.
            const double at = 1.0 + double(frames) / chunk.sampleRate;
            frames += chunk.frames;
            if (auto samples = AudioSamples::mono(chunk))
                pipeline->ingest(CaptureTrack::systemAudio, std::move(*samples), chunk.sampleRate, at);
        });
        stream->start();
        QProcess left, right;
        left.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("speakers"),
                                              QStringLiteral("--channel-map=front-left"), tone(440, 1)});
        right.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("speakers"),
                                               QStringLiteral("--channel-map=front-right"), tone(1000, 1)});
        QVERIFY(left.waitForFinished(10000));
        QVERIFY(right.waitForFinished(10000));
        QCOMPARE(left.exitCode(), 0);
        QCOMPARE(right.exitCode(), 0);
        stream->stop();
        pipeline->setWriter(nullptr);
        writer->finish();

        std::lock_guard guard(lock);
        QVERIFY(!received.empty());
        const int rate = received.front().rate;
        std::vector<std::vector<float>> plain;
        bool bothTones = false;
        for (const Received &buffer : received) {
            QCOMPARE(buffer.rate, rate);
            const size_t count = buffer.interleaved.size() / size_t(buffer.channels);
            std::vector<float> mean(count);
            for (size_t i = 0; i < count; ++i) {
                float sum = 0;
                for (int c = 0; c < buffer.channels; ++c)
                    sum += buffer.interleaved[i * size_t(buffer.channels) + size_t(c)];
                mean[i] = sum * (1.0f / float(buffer.channels));
                bothTones = bothTones
                    || (buffer.channels == 2 && std::abs(buffer.interleaved[2 * i] - buffer.interleaved[2 * i + 1]) > 0.1f);
            }
            plain.push_back(std::move(mean));
        }
        // The channels differed: a mean that mixed them up would show.
        QVERIFY(bothTones);
        const QByteArray expected = plainTrack(plain, rate);
        QVERIFY(!expected.isEmpty());

        QFile file(folder + QStringLiteral("/system.pcm"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QCOMPARE(written.size(), expected.size());
        QVERIFY(written == expected);
    }

    // The capture's thread is kept from running for 4.5 s (its handler blocks), longer than two of
    // the stretches the capture judges, and later the sink whose monitor is the microphone is
    // suspended for a second. The stall loses nothing and moves nothing: the buffers read after
    // it keep their stamps back to back. The suspension is audio that never came: counted as
    // missing, and the buffers after it are stamped that much later, so they keep their place in
    // time.
    void stallsKeepTheirPlaceLossesMoveOn()
    {
        struct Buffer
        {
            double stamp;
            double seconds;
            double handed; // host seconds when the handler had it
        };
        std::mutex lock;
        std::vector<Buffer> buffers;
        double audio = 0;
        bool stalled = false;
        const double stallAt = 1.0, stallSeconds = 4.5;
        AudioCaptureOptions options;
        options.target = AudioTarget::DefaultSource;
        options.bufferMs = 100;
        auto stream = AudioBackend::shared().createCapture(options);
        stream->setDataHandler([&](const AudioChunk &chunk) {
            const double seconds = double(chunk.frames) / chunk.sampleRate;
            {
                std::lock_guard guard(lock);
                buffers.push_back({chunk.hostSeconds, seconds, audioHostSeconds()});
                audio += seconds;
                if (stalled || audio < stallAt)
                    return;
                stalled = true;
            }
            std::this_thread::sleep_for(std::chrono::duration<double>(stallSeconds));
        });
        const auto audioSoFar = [&] {
            std::lock_guard guard(lock);
            return audio;
        };
        const AudioCaptureLosses before = audioCaptureLosses();
        stream->start();
        // Three seconds of audio past the stall: the stretch the capture looks at is two.
        QTRY_VERIFY_WITH_TIMEOUT(audioSoFar() >= stallAt + stallSeconds + 3.0, hangGuardMs);
        const AudioCaptureLosses afterStall = audioCaptureLosses();
        size_t stallEnd = 0;
        {
            std::lock_guard guard(lock);
            stallEnd = buffers.size();
        }
        QCOMPARE(run(QStringLiteral("pactl"), {QStringLiteral("suspend-sink"), QStringLiteral("micsink"), QStringLiteral("1")}), QString());
        const double suspendedAt = audioHostSeconds();
        const double audioAtSuspension = audioSoFar();
        QTRY_VERIFY_WITH_TIMEOUT(audioHostSeconds() >= suspendedAt + 1.0, hangGuardMs);
        // PipeWire keeps a sink with streams running whatever it is asked.
        const bool honoured = audioSoFar() - audioAtSuspension < 0.5;
        run(QStringLiteral("pactl"), {QStringLiteral("suspend-sink"), QStringLiteral("micsink"), QStringLiteral("0")});
        const double resumedAt = audioHostSeconds();
        // The capture judges two seconds of audio at a time: the first whole stretch after the
        // suspension ends by four and a half seconds of audio past it.
        QTRY_VERIFY_WITH_TIMEOUT(audioSoFar() >= audioAtSuspension + 4.5, hangGuardMs);
        stream->stop();
        const AudioCaptureLosses after = audioCaptureLosses();

        std::lock_guard guard(lock);
        QCOMPARE(afterStall.shortfalls, before.shortfalls);
        for (size_t i = 1; i < stallEnd; ++i) {
            const double jump = buffers[i].stamp - (buffers[i - 1].stamp + buffers[i - 1].seconds);
            // Back to back, or a little earlier as the first buffers find the stream began sooner.
            QVERIFY2(jump < 0.001 && jump > -0.05, qPrintable(QStringLiteral("buffer %1 of %2 is %3 s off the one before it")
                                                                  .arg(i).arg(stallEnd).arg(jump)));
        }
        if (!honoured) {
            qInfo("the server did not suspend the sink: the loss is not measured");
            return;
        }
        // The suspension: missing audio counted, and one jump forward about as long.
        const double suspended = resumedAt - suspendedAt;
        QVERIFY2(after.shortfalls > afterStall.shortfalls, "the suspended second was not found missing");
        QVERIFY2(after.shortfallSeconds - afterStall.shortfallSeconds > 0.5,
                 qPrintable(QString::number(after.shortfallSeconds - afterStall.shortfallSeconds)));
        double forward = 0;
        for (size_t i = stallEnd; i < buffers.size(); ++i)
            forward += std::max(0.0, buffers[i].stamp - (buffers[i - 1].stamp + buffers[i - 1].seconds));
        QVERIFY2(forward > 0.5 && forward < suspended + 0.5, qPrintable(QStringLiteral("%1 s forward for %2 s suspended").arg(forward).arg(suspended)));
        // And the last buffers are stamped in time: no later than they were handed over.
        const Buffer &last = buffers.back();
        QVERIFY2(last.stamp + last.seconds <= last.handed + 0.001 && last.stamp + last.seconds > last.handed - 0.5,
                 qPrintable(QStringLiteral("the last buffer ends %1 s before it was handed over").arg(last.handed - last.stamp - last.seconds)));
    }

    // While recording, the default output changes and later disappears: computer audio follows
    // the default output each time.
    void computerAudioFollowsTheDefaultOutput()
    {
        QTemporaryDir root;
        RecordingLibrary library(root.path());
        AudioSleepInhibitor sleep(QDBusConnection(QStringLiteral("none")));
        RecorderController::Dependencies deps;
        deps.library = &library;
        deps.sleep = &sleep;
        RecorderController controller(deps);
        std::optional<RecordingManifest> finished;
        controller.onFinished = [&finished](const RecordingManifest &m) { finished = m; };
        qint64 reported = 0; // the frames every track holds, as the last progress report said
        controller.onCaptureProgress = [&reported](const RecordingManifest &, qint64 frames, bool) -> QCoro::Task<> {
            reported = frames;
            co_return;
        };

        // The writer starts later than this, so frames counted from here are an upper bound.
        const double begin = RecordingWriter::currentHostSeconds();
        QVERIFY(QCoro::waitFor(controller.start(RecordingMode::onlineMeeting, true, QString(),
                                                RecorderController::Owner{QStringLiteral("u1"), QStringLiteral("u1@example.com")})));
        // Keep the track files after the mixdown, as a streamed recording does.
        const auto recordings = QDir(root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(recordings.size(), 1);
        const QString folder = root.filePath(recordings.first());
        QDir(folder).mkdir(QStringLiteral("capture-stream"));

        const QString module = run(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                                             QStringLiteral("sink_name=elsewhere")});
        QVERIFY(!module.isEmpty());
        run(QStringLiteral("pactl"), {QStringLiteral("set-default-sink"), QStringLiteral("elsewhere")});
        const QString computerAudio = QStringLiteral("Computer audio");
        QCOMPARE(waitForStreamSource(computerAudio, QStringLiteral("elsewhere.monitor")), QStringLiteral("elsewhere.monitor"));
        QCOMPARE(controller.notice(), QString());
        QProcess p1;
        play(p1, QStringLiteral("elsewhere"), tone(700, 1));
        QVERIFY(p1.waitForFinished(10000));

        // The default output goes away; the server picks another default.
        run(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module});
        const QString fallback = run(QStringLiteral("pactl"), {QStringLiteral("get-default-sink")});
        QVERIFY(!fallback.isEmpty() && fallback != QLatin1String("elsewhere"));
        QCOMPARE(waitForStreamSource(computerAudio, fallback + QStringLiteral(".monitor")), fallback + QStringLiteral(".monitor"));
        QCOMPARE(controller.notice(), QString());
        QProcess p2;
        play(p2, fallback, tone(1500, 1));
        QVERIFY(p2.waitForFinished(10000));
        // The once-a-second progress report says when both tracks hold everything played.
        const qint64 played = framesBetween(begin, RecordingWriter::currentHostSeconds());
        QTRY_VERIFY_WITH_TIMEOUT(reported >= played, hangGuardMs);

        QCoro::waitFor(controller.stop());
        QVERIFY(finished.has_value());
        const auto systemTrack = readTrack(folder + QStringLiteral("/system.pcm"));
        const ToneSpan moved = findTone(toneProfile(systemTrack, 700), 0.25);
        const ToneSpan fellBack = findTone(toneProfile(systemTrack, 1500), 0.25);
        QVERIFY2(std::abs(moved.seconds() - 1.0) <= 0.05, qPrintable(QString::number(moved.seconds())));
        QVERIFY2(std::abs(fellBack.seconds() - 1.0) <= 0.05, qPrintable(QString::number(fellBack.seconds())));
        QVERIFY(moved.last < fellBack.first);
    }

    // A server that moves a capture of the default input just after it connected is still
    // placing its streams (PipeWire does so while its devices come up): the capture reports it,
    // so that it is connected to the default again. A move seconds later is the user's, and is
    // not reported; one to a monitor is moved back to the default input by the capture itself.
    void serverPlacingTheMicrophoneElsewhereIsReported()
    {
        for (const bool justConnected : {true, false}) {
            AudioCaptureOptions options;
            options.streamName = QStringLiteral("Placed microphone");
            std::unique_ptr<AudioCaptureStream> capture = AudioBackend::shared().createCapture(options);
            std::mutex lock;
            QStringList changes;
            capture->setEventHandler([&](AudioEvent event, const QString &detail) {
                std::lock_guard guard(lock);
                if (event == AudioEvent::DeviceChanged)
                    changes << detail;
            });
            auto changed = [&] {
                std::lock_guard guard(lock);
                return !changes.isEmpty();
            };
            QElapsedTimer connected;
            capture->start();
            connected.start();
            QCOMPARE(capture->sourceName(), QStringLiteral("virtmic"));
            if (!justConnected)
                QTest::qWait(2500);
            QVERIFY(moveStream(options.streamName, QStringLiteral("speakers.monitor")));
            const qint64 movedAfterMs = connected.elapsed();
            if (justConnected) {
                if (movedAfterMs > 1500)
                    QSKIP("The machine is too busy to move the stream just after it connected.");
                // PipeWire's PulseAudio service at times answers a move and leaves the stream
                // where it is: then nothing is reported. (The capture moves the stream back
                // within moments, so where it went is not there to be seen for long.)
                QTRY_VERIFY_WITH_TIMEOUT(changed() || connected.elapsed() - movedAfterMs > 5000, hangGuardMs);
                if (!changed())
                    QSKIP("The sound server did not carry out the move.");
                std::lock_guard guard(lock);
                QCOMPARE(changes, QStringList{QStringLiteral("speakers.monitor")});
            } else {
                QCOMPARE(waitForStreamSource(options.streamName, QStringLiteral("virtmic")), QStringLiteral("virtmic"));
                QCOMPARE(capture->sourceName(), QStringLiteral("virtmic"));
                QVERIFY2(!changed(), qPrintable(changes.join(u", ")));
            }
            capture->stop();
        }
    }

    // Computer audio connected while the output's monitor is the default input (after a restart
    // the output comes up before any input) stays on the monitor when an input becomes the
    // default: PulseAudio moves such a stream along with its default input, and the capture moves
    // it back.
    void computerAudioStaysOnTheOutputWhenTheDefaultInputChanges()
    {
        auto restore = qScopeGuard([] {
            run(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), QStringLiteral("virtmic")});
        });
        run(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), QStringLiteral("speakers.monitor")});
        if (run(QStringLiteral("pactl"), {QStringLiteral("get-default-source")}) != QLatin1String("speakers.monitor"))
            QSKIP("This sound server keeps an input as its default input.");
        AudioCaptureOptions options;
        options.target = AudioTarget::DefaultSinkMonitor;
        options.streamName = QStringLiteral("Followed computer audio");
        std::unique_ptr<AudioCaptureStream> capture = AudioBackend::shared().createCapture(options);
        capture->start();
        QCOMPARE(capture->sourceName(), QStringLiteral("speakers.monitor"));

        run(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), QStringLiteral("virtmic")});
        QCOMPARE(run(QStringLiteral("pactl"), {QStringLiteral("get-default-source")}), QStringLiteral("virtmic"));
        QCOMPARE(waitForStreamSource(options.streamName, QStringLiteral("speakers.monitor")), QStringLiteral("speakers.monitor"));
        capture->stop();
    }

    // A capture of the default input keeps its stream on the default input by itself: a new
    // default is followed, and when that input goes away the stream ends on the server's next
    // default. A default input that is a monitor (PulseAudio allows it) is followed too, and
    // said: the stream records the computer's own sound; once an input is the default again the
    // stream is moved there, and that is said.
    void microphoneKeepsToTheDefaultInput()
    {
        AudioCaptureOptions options;
        options.streamName = QStringLiteral("Checked microphone");
        std::unique_ptr<AudioCaptureStream> capture = AudioBackend::shared().createCapture(options);
        std::mutex lock;
        QList<std::pair<bool, QString>> reports;
        capture->setSourceHandler([&](bool recordsMonitor, const QString &source) {
            std::lock_guard guard(lock);
            reports.append({recordsMonitor, source});
        });
        auto lastReport = [&] {
            std::lock_guard guard(lock);
            return reports.isEmpty() ? std::pair<bool, QString>{false, QStringLiteral("none")} : reports.last();
        };
        capture->start();
        QCOMPARE(capture->sourceName(), QStringLiteral("virtmic"));

        const QString module = addInput(QStringLiteral("othermic"));
        QVERIFY(!module.isEmpty());
        auto restore = devicesRestoredAfter(module);
        QTRY_VERIFY_WITH_TIMEOUT((run(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), QStringLiteral("othermic")}),
                                  run(QStringLiteral("pactl"), {QStringLiteral("get-default-source")}) == QLatin1String("othermic")),
                                 hangGuardMs);
        QCOMPARE(waitForStreamSource(options.streamName, QStringLiteral("othermic")), QStringLiteral("othermic"));
        QTRY_COMPARE(capture->sourceName(), QStringLiteral("othermic"));

        run(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module});
        QString fallback;
        QTRY_VERIFY_WITH_TIMEOUT((fallback = run(QStringLiteral("pactl"), {QStringLiteral("get-default-source")}),
                                  !fallback.isEmpty() && fallback != QLatin1String("othermic")),
                                 hangGuardMs);
        QCOMPARE(waitForStreamSource(options.streamName, fallback), fallback);

        run(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), QStringLiteral("micsink.monitor")});
        if (run(QStringLiteral("pactl"), {QStringLiteral("get-default-source")}) == QLatin1String("micsink.monitor")) {
            QCOMPARE(waitForStreamSource(options.streamName, QStringLiteral("micsink.monitor")), QStringLiteral("micsink.monitor"));
            QTRY_COMPARE_WITH_TIMEOUT(lastReport(), (std::pair<bool, QString>{true, QStringLiteral("micsink.monitor")}), hangGuardMs);
            run(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), QStringLiteral("virtmic")});
            QCOMPARE(waitForStreamSource(options.streamName, QStringLiteral("virtmic")), QStringLiteral("virtmic"));
            QTRY_COMPARE_WITH_TIMEOUT(lastReport(), (std::pair<bool, QString>{false, QStringLiteral("virtmic")}), hangGuardMs);
        } else {
            qInfo("This sound server keeps an input as its default input; the monitor case is left out.");
        }
        capture->stop();
    }

    // A server may move the stream or change its default input and say nothing. The check, given
    // no news at all here (its connection is subscribed to nothing), still finds either once the
    // stream has sat settled on the default input for a while: a stream moved to another input
    // goes back to the default, and on a new default input (PulseAudio moves the stream there
    // itself) the capture is told where it records now. Settled, the check asks the quick
    // questions, and what they do not confirm it asks again in full.
    void placementCheckFindsWhatNoNewsTold_data()
    {
        QTest::addColumn<bool>("defaultChanges");
        QTest::newRow("stream moved") << false;
        QTest::newRow("default input changed") << true;
    }

    void placementCheckFindsWhatNoNewsTold()
    {
        QFETCH(bool, defaultChanges);
        const QString module = addInput(QStringLiteral("quietmic"));
        QVERIFY(!module.isEmpty());
        auto restore = devicesRestoredAfter(module);
        QTRY_VERIFY_WITH_TIMEOUT(run(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"),
                                                               QStringLiteral("sources")}).contains(u"quietmic"),
                                 hangGuardMs);

        struct Seen final : InputPlacementCheck::Capture
        {
            pa_stream *recording = nullptr;
            double readyAt = 0;
            std::mutex lock;
            int checks = 0;
            QString source;
            QStringList moves;
            pa_stream *stream() const override { return recording; }
            double streamReadyAt() const override { return readyAt; }
            void recordsFrom(const QString &from) override
            {
                std::lock_guard guard(lock);
                ++checks;
                source = from;
            }
            void movedTo(const QString &source) override
            {
                std::lock_guard guard(lock);
                moves << source;
            }
            void deviceChanged(const QString &) override {}
            void recordsMonitor(bool, const QString &) override {}
            int checksSoFar()
            {
                std::lock_guard guard(lock);
                return checks;
            }
            QStringList movesSoFar()
            {
                std::lock_guard guard(lock);
                return moves;
            }
            QString lastSource()
            {
                std::lock_guard guard(lock);
                return source;
            }
        } seen;
        const QString streamName = QStringLiteral("Quietly placed microphone");
        PulseConnection connection;
        connection.open(QStringLiteral("Tovrin test"));
        InputPlacementCheck check(connection, seen);
        {
            PulseConnection::Locker locked(connection.loop);
            const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, 44100, 1};
            seen.recording = pa_stream_new(connection.context, streamName.toUtf8().constData(), &spec, nullptr);
            QVERIFY(seen.recording);
            pa_stream_set_read_callback(
                seen.recording,
                [](pa_stream *s, size_t, void *) {
                    const void *data = nullptr;
                    size_t bytes = 0;
                    while (pa_stream_peek(s, &data, &bytes) == 0 && bytes > 0)
                        pa_stream_drop(s);
                },
                nullptr);
            pa_stream_set_state_callback(
                seen.recording, [](pa_stream *, void *loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0); },
                connection.loop);
            QVERIFY(pa_stream_connect_record(seen.recording, "virtmic", nullptr, PA_STREAM_NOFLAGS) == 0);
            while (PA_STREAM_IS_GOOD(pa_stream_get_state(seen.recording)) && pa_stream_get_state(seen.recording) != PA_STREAM_READY)
                pa_threaded_mainloop_wait(connection.loop);
            QCOMPARE(pa_stream_get_state(seen.recording), PA_STREAM_READY);
            seen.readyAt = audioHostSeconds();
            check.start_locked();
        }
        auto end = qScopeGuard([&] {
            check.detach();
            PulseConnection::Locker locked(connection.loop);
            check.stop_locked();
            pa_stream_disconnect(seen.recording);
            pa_stream_unref(seen.recording);
            seen.recording = nullptr;
        });
        // Twelve checks: the fast ones of the first two seconds, then the settled ones.
        QTRY_VERIFY_WITH_TIMEOUT(seen.checksSoFar() >= 12, hangGuardMs);
        QCOMPARE(sourceOfStream(streamName), QStringLiteral("virtmic"));
        QCOMPARE(seen.lastSource(), QStringLiteral("virtmic"));
        QVERIFY(seen.movesSoFar().isEmpty());
        const auto countsNow = [&] {
            PulseConnection::Locker locked(connection.loop);
            return check.counts_locked();
        };
        const InputPlacementCheck::Counts settled = countsNow();
        QVERIFY2(settled.quick >= 1, qPrintable(QStringLiteral("full %1, quick %2").arg(settled.full).arg(settled.quick)));

        if (defaultChanges) {
            run(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), QStringLiteral("quietmic")});
            QCOMPARE(run(QStringLiteral("pactl"), {QStringLiteral("get-default-source")}), QStringLiteral("quietmic"));
        } else {
            QVERIFY(moveStream(streamName, QStringLiteral("quietmic")));
            // PipeWire's PulseAudio service at times answers a move and leaves the stream where
            // it is: then there is nothing to find.
            if (!QTest::qWaitFor([&] { return !seen.movesSoFar().isEmpty() || sourceOfStream(streamName) == u"quietmic"; },
                                 5000))
                QSKIP("The sound server did not carry out the move.");
        }
        const QString expected = defaultChanges ? QStringLiteral("quietmic") : QStringLiteral("virtmic");
        if (defaultChanges)
            QTRY_COMPARE_WITH_TIMEOUT(seen.lastSource(), expected, hangGuardMs);
        else
            QTRY_VERIFY_WITH_TIMEOUT(seen.movesSoFar().contains(expected), hangGuardMs);
        QCOMPARE(waitForStreamSource(streamName, expected), expected);
        QTRY_COMPARE_WITH_TIMEOUT(seen.lastSource(), expected, hangGuardMs);
        // Found by a full check after a quick one saw something else.
        QVERIFY(countsNow().full > settled.full);
    }

    // The tutor's microphone hands out 1600-byte chunks of 16 kHz audio that carry the voice.
    void tutorMicrophoneStreamsChunks()
    {
        TutorMicrophone tutor;
        QByteArray received;
        std::mutex lock;
        tutor.onChunk = [&](const QByteArray &chunk) {
            std::lock_guard guard(lock);
            QCOMPARE(chunk.size(), TutorMicrophone::chunkBytes);
            received.append(chunk);
        };
        tutor.start();
        QCOMPARE(tutor.sourceName(), QStringLiteral("virtmic"));
        QProcess mic;
        play(mic, QStringLiteral("micsink"), tone(440, 1));
        QVERIFY(mic.waitForFinished(10000));
        QTest::qWait(300);
        tutor.stop();
        QTest::qWait(100);
        std::lock_guard guard(lock);
        // About 1.3 s of audio at 16 kHz, 2 bytes a sample.
        QVERIFY2(received.size() >= 16000 * 2, qPrintable(QString::number(received.size())));
        std::vector<float> samples(size_t(received.size() / 2));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = float(qFromLittleEndian<qint16>(received.constData() + i * 2)) / 32768.0f;
        double best = 0;
        for (size_t start = 0; start + 320 <= samples.size(); start += 320)
            best = std::max(best, toneAmplitude(samples.data() + start, 320, 440, 16000));
        QVERIFY2(best > 0.3, qPrintable(QString::number(best)));
    }

    // With an echo canceller loaded, the tutor reads its source.
    void tutorMicrophonePrefersEchoCancelledInput()
    {
        const QString module = run(QStringLiteral("pactl"),
                                   {QStringLiteral("load-module"), QStringLiteral("module-echo-cancel"),
                                    QStringLiteral("source_master=virtmic"), QStringLiteral("sink_master=speakers"),
                                    QStringLiteral("aec_method=null"), QStringLiteral("source_name=virtmic.echo-cancel"),
                                    QStringLiteral("sink_name=speakers.echo-cancel")});
        bool ok = false;
        module.toInt(&ok);
        if (!ok)
            QSKIP("This sound server has no echo canceller module.");
        TutorMicrophone tutor;
        tutor.start();
        QCOMPARE(tutor.sourceName(), QStringLiteral("virtmic.echo-cancel"));
        tutor.stop();
        run(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module});
    }
};

QTEST_MAIN(TestCapture)
#include "tst_capture.moc"
