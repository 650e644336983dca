// The in-window recorder on the sound server started by scripts/with-test-services: a tone played
// into the microphone ("micsink" feeds the default source "virtmic") moves the meter and lands in
// an ADTS file of whole frames (but for the one being written); a tone played while paused does
// not land in it.
#include "CaptureTestAudio.h"
#include "FakeAccount.h"
#include "RecorderAdtsCheck.h"
#include "RecorderTestFiles.h"
#include "TempFolders.h"
#include "platform/AudioCapture.h"
#include "platform/Clock.h"
#include "recorder/AudioLevelMonitor.h"
#include "recorder/NativeRecordingInbox.h"

#include <QCoroTask>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

class TestLevelMonitorAudio : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Plays a tone into the microphone; while it plays, reads the growing file again and again.
    // How many reads were made.
    int playWhileReading(double frequency, double seconds, const QString &file, QString *problem)
    {
        QProcess player;
        CaptureTestAudio::play(player, QStringLiteral("micsink"),
                               CaptureTestAudio::toneFile(m_dir.path(), frequency, seconds));
        int reads = 0;
        // A frame crossing a page of the file can be read half written: the kernel makes a write
        // visible page by page. Such a tail must be the start of a whole frame at the next read.
        qsizetype partialAt = -1;
        while (!player.waitForFinished(20)) {
            QCoreApplication::processEvents();
            const QByteArray bytes = recorder_test::readFile(file);
            const AdtsFrames frames = AdtsFrames::read(bytes);
            ++reads;
            if (!frames.valid) {
                *problem = frames.problem;
                break;
            }
            const qsizetype wholeEnd = bytes.size() - frames.trailingBytes;
            if (partialAt >= 0 && bytes.size() > partialAt && wholeEnd < partialAt) {
                *problem = QStringLiteral("%1 bytes after the last frame").arg(frames.trailingBytes);
                break;
            }
            if (partialAt < 0 || bytes.size() > partialAt)
                partialAt = frames.trailingBytes != 0 ? bytes.size() : -1;
            if (player.state() == QProcess::NotRunning)
                break;
        }
        player.waitForFinished(hangGuardMs);
        if (player.exitCode() != 0 && problem->isEmpty())
            *problem = QStringLiteral("the player failed");
        return reads;
    }

private slots:
    void initTestCase()
    {
        if (!AudioBackend::shared().microphoneAvailable())
            QSKIP("No sound server; run under scripts/with-test-services.");
        QVERIFY(m_dir.isValid());
        CaptureTestAudio::run(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), QStringLiteral("virtmic")});
    }

    void toneIntoTheFile()
    {
        TempFolders temp;
        FakeAccount account;
        account.signIn(QStringLiteral("user-1"), QStringLiteral("token-1"), QStringLiteral("a@example.com"));
        NativeRecordingInbox inbox(temp.path(QStringLiteral("InboxRecordings")), &account, Clock::shared());
        AudioLevelMonitor monitor(NativeRecordingInbox::Kind::recording, {&inbox, nullptr, nullptr, {}});
        QCoro::waitFor(monitor.start());
        QVERIFY2(monitor.isRecording(), qPrintable(monitor.message()));
        const QString file = *monitor.recordingURL();

        QString problem;
        QVERIFY(playWhileReading(440, 1.5, file, &problem) > 10);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QList<qreal> levels = monitor.levels();
        const qreal loudest = *std::max_element(levels.end() - std::min<qsizetype>(levels.size(), 20), levels.end());
        // A tone of amplitude 0.5 reads some 9 dB below full scale.
        QVERIFY2(loudest > 0.6, qPrintable(QString::number(loudest)));

        monitor.togglePause();
        playWhileReading(1000, 1, file, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        monitor.togglePause();
        playWhileReading(440, 1, file, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        const auto recording = monitor.stopAndReturnRecording();
        QVERIFY(recording);
        QCOMPARE(recording->mimeType, QStringLiteral("audio/aac"));
        const AdtsFrames frames = AdtsFrames::read(recorder_test::readFile(file));
        QVERIFY(frames.valid);
        QCOMPARE(frames.trailingBytes, 0);
        const auto decoded = recorder_test::decodeAudio(file);
        QVERIFY(decoded);
        QCOMPARE(decoded->sampleRate, 44100);
        QCOMPARE(decoded->channels, 1);
        const auto &s = decoded->samples;
        const double tone = recorder_test::toneEnergy(s.data(), s.size(), 440, 44100);
        const double paused = recorder_test::toneEnergy(s.data(), s.size(), 1000, 44100);
        QVERIFY2(tone > 100 * paused, qPrintable(QStringLiteral("%1 against %2").arg(tone).arg(paused)));
        // The file is no longer than the recorded time (the paused stretch is not in it) and
        // holds both tones; what the server still buffered at the stop may be missing.
        const double seconds = double(s.size()) / 44100;
        QVERIFY2(seconds < recording->duration + 0.25 && seconds > 2.5,
                 qPrintable(QStringLiteral("%1 s in the file, %2 s recorded").arg(seconds).arg(recording->duration)));
    }
};

QTEST_GUILESS_MAIN(TestLevelMonitorAudio)
#include "tst_levelmonitoraudio.moc"
