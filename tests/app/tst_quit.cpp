// Quitting while a recording runs: the quit waits, the recorder stops, and the application ends
// only once the recorder is idle, with the recording complete and finalized on disk. Real
// capture through the sound server of scripts/with-test-services (default source "virtmic", fed
// by sink "micsink").
#include "recorder/CaptureTestAudio.h"
#include "recorder/RecorderTestFiles.h"

#include "app/AppDelegate.h"
#include "platform/AudioCapture.h"
#include "platform/AudioSleepInhibitor.h"
#include "platform/Tasks.h"
#include "recorder/RecorderController.h"
#include "recorder/RecordingLibrary.h"
#include "support/WaitTask.h"

#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <unistd.h>

using namespace CaptureTestAudio;
using recorder_test::decodeAudio;

namespace {

using Phase = RecorderController::Phase;

// A real recorder over a private recording library, with what the quit road saw.
struct Rig
{
    QTemporaryDir root;
    RecordingLibrary library{root.path()};
    AudioSleepInhibitor sleep{QDBusConnection(QStringLiteral("none"))};
    std::unique_ptr<RecorderController> recorder;
    std::optional<RecordingManifest> finished;
    QList<Phase> phases;
    int terminations = 0;
    Phase phaseAtTermination = Phase::Recording;
    bool finishedAtTermination = false;
    QElapsedTimer sinceIdle;
    qint64 idleToTerminationMs = -1;

    Rig()
    {
        RecorderController::Dependencies deps;
        deps.library = &library;
        deps.sleep = &sleep;
        recorder = std::make_unique<RecorderController>(deps);
        recorder->onFinished = [this](const RecordingManifest &m) { finished = m; };
        QObject::connect(recorder.get(), &RecorderController::phaseChanged, recorder.get(), [this] {
            phases.append(recorder->phase());
            if (recorder->phase() == Phase::Idle)
                sinceIdle.start();
        });
    }

    AppDelegate::Dependencies delegateDependencies()
    {
        AppDelegate::Dependencies deps;
        deps.recorder = recorder.get();
        deps.finishOAuthCallback = [](const QUrl &) {};
        deps.showMainWindow = [] {};
        deps.terminate = [this] {
            ++terminations;
            phaseAtTermination = recorder->phase();
            finishedAtTermination = finished.has_value();
            if (sinceIdle.isValid())
                idleToTerminationMs = sinceIdle.elapsed();
        };
        return deps;
    }

    bool start()
    {
        return waitTask(recorder->start(RecordingMode::microphone, false, QStringLiteral("Weekly sync"),
                                        RecorderController::Owner{QStringLiteral("u1"), QStringLiteral("u1@example.com")}));
    }
};

void playIntoMicrophone(QProcess &player, const QString &file)
{
    player.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("micsink"), file});
}

} // namespace

class TestQuit : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;

private slots:
    void initTestCase()
    {
        if (!AudioBackend::shared().microphoneAvailable())
            QSKIP("No sound server; run under scripts/with-test-services.");
        run(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), QStringLiteral("virtmic")});
    }

    // Idle: the quit is immediate and happens once.
    void quitWhileIdleIsImmediate()
    {
        Rig rig;
        AppDelegate delegate(rig.delegateDependencies());
        QVERIFY(delegate.requestQuit());
        QCOMPARE(rig.terminations, 1);
        QVERIFY(!delegate.isQuitting());
    }

    // SIGTERM while recording takes the quit road: nothing ends at once, the recorder stops and
    // mixes down, and the quit comes only after it is idle again, within one 100 ms step. A
    // second request meanwhile (the menu, Ctrl+Q) does not quit early or twice. The recording is
    // finalized: its manifest says ready and the audio file holds the whole tone.
    void sigtermWhileRecordingStopsAndFinalizes()
    {
        const QString tone = m_files.filePath(QStringLiteral("tone.wav"));
        QVERIFY(writeToneWav(tone, 660, 2.0));

        Rig rig;
        AppDelegate delegate(rig.delegateDependencies());
        delegate.installSignalHandlers();
        QVERIFY(rig.start());
        QCOMPARE(rig.recorder->phase(), Phase::Recording);

        QProcess player;
        playIntoMicrophone(player, tone);
        QVERIFY(player.waitForFinished(hangGuardMs));
        QCOMPARE(player.exitCode(), 0);
        QTest::qWait(300);

        rig.phases.clear();
        QCOMPARE(::kill(::getpid(), SIGTERM), 0);
        QTRY_VERIFY_WITH_TIMEOUT(delegate.isQuitting(), hangGuardMs);
        QCOMPARE(rig.terminations, 0);
        QVERIFY(!delegate.requestQuit());

        QTRY_COMPARE_WITH_TIMEOUT(rig.terminations, 1, hangGuardMs);
        QCOMPARE(rig.phaseAtTermination, Phase::Idle);
        QVERIFY(rig.finishedAtTermination);
        QCOMPARE(rig.phases, (QList<Phase>{Phase::Finishing, Phase::Idle}));
        QVERIFY2(rig.idleToTerminationMs >= 0 && rig.idleToTerminationMs < 1000,
                 qPrintable(QString::number(rig.idleToTerminationMs)));
        QTest::qWait(300);
        QCOMPARE(rig.terminations, 1);

        const RecordingManifest finished = *rig.finished;
        const auto stored = rig.library.manifest(finished.id);
        QVERIFY(stored.has_value());
        QCOMPARE(stored->state, RecordingState::ready);
        QVERIFY2(stored->durationMs >= 2500, qPrintable(QString::number(stored->durationMs)));
        const QString audioFile = QDir(rig.library.directory(finished.id)).filePath(QStringLiteral("audio.m4a"));
        const auto audio = decodeAudio(audioFile);
        QVERIFY2(audio.has_value(), qPrintable(audioFile));
        QCOMPARE(audio->codec, QStringLiteral("aac"));
        QVERIFY2(std::abs(audio->durationSeconds * 1000 - stored->durationMs) < 200,
                 qPrintable(QStringLiteral("%1 s vs %2 ms").arg(audio->durationSeconds).arg(stored->durationMs)));
        // The whole two seconds of the tone are in the file.
        const ToneSpan span = findTone(toneProfile(audio->samples, 660), 0.1);
        QVERIFY2(std::abs(span.seconds() - 2.0) <= 0.1, qPrintable(QString::number(span.seconds())));
    }

    // A quit that arrives while the recorder is still starting waits for the start, stops the
    // recording that started, and only then quits.
    void quitWhileStartingWaitsForTheStart()
    {
        Rig rig;
        AppDelegate delegate(rig.delegateDependencies());
        bool started = false;
        bool startDone = false;
        Tasks::launch<bool>(
            rig.recorder->start(RecordingMode::microphone, false, QString(),
                                RecorderController::Owner{QStringLiteral("u1"), QStringLiteral("u1@example.com")}),
            nullptr, [&](bool ok) { started = ok; startDone = true; }, [&](const QString &) { startDone = true; });
        QCOMPARE(rig.recorder->phase(), Phase::Starting);
        QVERIFY(!delegate.requestQuit());

        QTRY_COMPARE_WITH_TIMEOUT(rig.terminations, 1, hangGuardMs);
        QVERIFY(startDone);
        QVERIFY(started);
        QCOMPARE(rig.phaseAtTermination, Phase::Idle);
        QVERIFY(rig.phases.contains(Phase::Recording));
        QVERIFY(rig.phases.contains(Phase::Finishing));
        QCOMPARE(rig.phases.last(), Phase::Idle);
    }
};

QTEST_MAIN(TestQuit)
#include "tst_quit.moc"
