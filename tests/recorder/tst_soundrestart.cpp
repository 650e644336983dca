// A sound server restart mid-recording, on the server started by scripts/with-test-services:
// default sink "speakers" (computer audio), default source "virtmic" fed by sink "micsink"
// (microphone). Runs alone: it takes the server away from every other test for a moment.

#include "CaptureTestAudio.h"

#include "platform/AudioCapture.h"
#include "platform/AudioSleepInhibitor.h"
#include "recorder/RecorderController.h"
#include "recorder/RecordingLibrary.h"
#include "recorder/RecordingWriter.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace CaptureTestAudio;

class TestSoundRestart : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString tone(double frequency, double seconds) { return toneFile(m_dir.path(), frequency, seconds); }

private slots:
    void initTestCase()
    {
        if (!AudioBackend::shared().microphoneAvailable() || !AudioBackend::shared().systemAudioAvailable())
            QSKIP("No sound server; run under scripts/with-test-services.");
        QVERIFY(m_dir.isValid());
    }

    // The sound server restarts mid-recording while a tone plays into each source. The microphone
    // is back as soon as the server is, computer audio reconnects with its notices, and the
    // recording ends with both tracks.
    void soundServerRestartMidRecording()
    {
        const QString control = qEnvironmentVariable("TOVRIN_TEST_SOUND_CONTROL");
        if (control.isEmpty())
            QSKIP("The sound server can be restarted only under scripts/with-test-services.");
        QTemporaryDir root;
        RecordingLibrary library(root.path());
        AudioSleepInhibitor sleep(QDBusConnection(QStringLiteral("none")));
        RecorderController::Dependencies deps;
        deps.library = &library;
        deps.sleep = &sleep;
        RecorderController controller(deps);
        std::optional<RecordingManifest> finished;
        controller.onFinished = [&finished](const RecordingManifest &m) { finished = m; };
        qint64 reported = 0;
        controller.onCaptureProgress = [&reported](const RecordingManifest &, qint64 frames, bool) -> QCoro::Task<> {
            reported = frames;
            co_return;
        };
        QStringList notices;
        connect(&controller, &RecorderController::noticeChanged, this,
                [&notices, &controller] { notices << controller.notice(); });

        const double begin = RecordingWriter::currentHostSeconds();
        QVERIFY(QCoro::waitFor(controller.start(RecordingMode::onlineMeeting, true, QString(),
                                                RecorderController::Owner{QStringLiteral("u1"), QStringLiteral("u1@example.com")})));
        const auto recordings = QDir(root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(recordings.size(), 1);
        const QString folder = root.filePath(recordings.first());
        QDir(folder).mkdir(QStringLiteral("capture-stream")); // keep the track files

        // Both tones are playing when the server goes.
        QProcess micBefore, speakersBefore;
        play(micBefore, QStringLiteral("micsink"), tone(440, 6));
        play(speakersBefore, QStringLiteral("speakers"), tone(1000, 6));
        const QString microphone = QStringLiteral("Microphone");
        QCOMPARE(waitForStreamSource(microphone, QStringLiteral("virtmic")), QStringLiteral("virtmic"));
        // Both tracks hold half a second of their tone before the server goes.
        const QString micFile = folder + QStringLiteral("/mic.pcm");
        const QString systemFile = folder + QStringLiteral("/system.pcm");
        QTRY_VERIFY_WITH_TIMEOUT(findTone(toneProfile(readTrack(micFile), 440), 0.25).seconds() >= 0.5, hangGuardMs);
        QTRY_VERIFY_WITH_TIMEOUT(findTone(toneProfile(readTrack(systemFile), 1000), 0.25).seconds() >= 0.5, hangGuardMs);

        // The event loop runs while the processes do: the recorder reacts as they play.
        QProcess restart;
        restart.start(control, {QStringLiteral("restart")});
        QTRY_COMPARE_WITH_TIMEOUT(restart.state(), QProcess::NotRunning, 60000);
        QCOMPARE(restart.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(micBefore.state(), QProcess::NotRunning, hangGuardMs);
        QTRY_COMPARE_WITH_TIMEOUT(speakersBefore.state(), QProcess::NotRunning, hangGuardMs);

        // The server is back with its devices. Each new tone starts once the recorder's stream is
        // on its device again (computer audio reconnects on its own schedule, 2 s and then 4 s
        // apart; on a busy machine either can take longer than a tone lasts): 3 s into the
        // microphone and 6 s into the speakers.
        QCOMPARE(waitForStreamSource(microphone, QStringLiteral("virtmic")), QStringLiteral("virtmic"));
        QProcess micAfter, speakersAfter;
        play(micAfter, QStringLiteral("micsink"), tone(660, 3));
        QCOMPARE(waitForStreamSource(QStringLiteral("Computer audio"), QStringLiteral("speakers.monitor")), QStringLiteral("speakers.monitor"));
        play(speakersAfter, QStringLiteral("speakers"), tone(1500, 6));
        QTRY_COMPARE_WITH_TIMEOUT(micAfter.state(), QProcess::NotRunning, 20000);
        QCOMPARE(micAfter.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(speakersAfter.state(), QProcess::NotRunning, 20000);
        QCOMPARE(speakersAfter.exitCode(), 0);
        QVERIFY2(notices.contains(QStringLiteral("Computer audio was interrupted. Reconnecting; your microphone is still recording.")),
                 qPrintable(notices.join(u" | ")));
        QTRY_COMPARE_WITH_TIMEOUT(controller.notice(), QString(), hangGuardMs);
        const qint64 played = framesBetween(begin, RecordingWriter::currentHostSeconds());
        QTRY_VERIFY_WITH_TIMEOUT(reported >= played, hangGuardMs);

        QCoro::waitFor(controller.stop());
        QVERIFY(finished.has_value());
        const auto micTrack = readTrack(micFile);
        const auto systemTrack = readTrack(systemFile);
        QVERIFY(findTone(toneProfile(micTrack, 440), 0.25).seconds() >= 0.5);
        QVERIFY(findTone(toneProfile(systemTrack, 1000), 0.25).seconds() >= 0.5);
        // The new tone starts half a second after the microphone is back (the file's lead-in).
        const ToneSpan micAfterSpan = findTone(toneProfile(micTrack, 660), 0.25);
        // (A server under load may drop a buffer or two inside the tone: count what is there.)
        const double micAfterHeard = micAfterSpan.seconds() - micAfterSpan.quietInside * 0.02;
        QVERIFY2(micAfterHeard >= 2.4, qPrintable(QStringLiteral("%1 s heard of %2 s").arg(micAfterHeard).arg(micAfterSpan.seconds())));
        const ToneSpan systemAfterSpan = findTone(toneProfile(systemTrack, 1500), 0.25);
        QVERIFY2(systemAfterSpan.seconds() >= 1.0, qPrintable(QString::number(systemAfterSpan.seconds())));
    }
};

QTEST_MAIN(TestSoundRestart)
#include "tst_soundrestart.moc"
