#include "RecorderTestFiles.h"

#include "recorder/RecordingLibrary.h"
#include "recorder/RecordingWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <signal.h>

using namespace recorder_test;

namespace {
constexpr double sourceRate = 48000;

// The recording process: records a 440 Hz tone on the microphone track and a 1 kHz tone on the
// computer-audio track in real time through the real writer, reports the frames on disk once a
// second (as the recorder does), and runs until it is killed.
int recordChild(const QString &root)
{
    RecordingLibrary library(root);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    const RecordingManifest manifest(id, RecordingMode::onlineMeeting, true, QStringLiteral("Crash"),
                                     QDateTime::currentDateTimeUtc(), QStringLiteral("u1"), QString());
    library.create(manifest);
    const double start = RecordingWriter::currentHostSeconds();
    RecordingWriter writer(library.directory(id), manifest.tracks(), start);

    const int buffer = 480; // 10 ms
    qint64 produced = 0;
    int reports = 0;
    for (;;) {
        const double now = RecordingWriter::currentHostSeconds();
        while (double(produced + buffer) / sourceRate <= now - start) {
            std::vector<float> mic(buffer), system(buffer);
            for (int i = 0; i < buffer; ++i) {
                const double t = double(produced + i) / sourceRate;
                mic[size_t(i)] = float(0.4 * std::sin(2 * M_PI * 440 * t));
                system[size_t(i)] = float(0.4 * std::sin(2 * M_PI * 1000 * t));
            }
            const double stamp = start + double(produced) / sourceRate;
            writer.append(CaptureTrack::microphone, mic, sourceRate, stamp);
            writer.append(CaptureTrack::systemAudio, system, sourceRate, stamp);
            produced += buffer;
        }
        if (now - start >= reports + 1) {
            ++reports;
            std::printf("flushed %lld\n", static_cast<long long>(writer.flushedCommonFrames()));
            std::fflush(stdout);
        }
        if (reports > 60)
            return 1; // never reached: the test kills the process
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
} // namespace

class TestCrashRecovery : public QObject
{
    Q_OBJECT

private slots:
    void killedRecordingIsRecoveredUpToTheLastFlush()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString root = tmp.filePath(QStringLiteral("Recordings"));

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--record-child"), root});
        QVERIFY(child.waitForStarted());
        qint64 lastFlushed = -1;
        int reports = 0;
        while (reports < 3) {
            QVERIFY2(child.waitForReadyRead(5000), "the recording process reported nothing");
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                if (line.startsWith("flushed ")) {
                    lastFlushed = line.mid(8).toLongLong();
                    ++reports;
                }
            }
        }
        // Mid-recording, half a second after the third report.
        QTest::qWait(500);
        QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
        QVERIFY(child.waitForFinished(5000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY2(lastFlushed >= 2 * 24000, qPrintable(QString::number(lastFlushed)));

        // The next start of the application.
        RecordingLibrary library(root);
        const QList<RecordingManifest> before = library.all();
        QCOMPARE(before.size(), 1);
        QCOMPARE(before.first().state, RecordingState::recording);
        const QList<RecordingManifest> recovered = library.recoverInterrupted({});
        QCOMPARE(recovered.size(), 1);
        const RecordingManifest m = recovered.first();
        QCOMPARE(m.state, RecordingState::ready);
        QVERIFY(m.wasInterrupted);
        QVERIFY(!m.awaitingAutoSave);

        // Everything flushed is there; at most about a second after it was lost.
        const qint64 flushedMs = lastFlushed * 1000 / 24000;
        QVERIFY2(m.durationMs >= flushedMs, qPrintable(QStringLiteral("%1 < %2").arg(m.durationMs).arg(flushedMs)));
        QVERIFY2(m.durationMs <= flushedMs + 1500, qPrintable(QStringLiteral("%1 ms").arg(m.durationMs)));

        const auto audio = decodeAudio(library.audioURL(m.id));
        QVERIFY(audio);
        QVERIFY2(std::abs(audio->durationSeconds * 1000 - double(m.durationMs)) < 60,
                 qPrintable(QString::number(audio->durationSeconds)));
        // Both tones without a gap, window by window, up to the flushed length.
        const size_t window = 2400;
        for (size_t at = 2400; at + window <= size_t(lastFlushed) && at + window <= audio->samples.size(); at += window) {
            const float *w = audio->samples.data() + at;
            QVERIFY2(toneEnergy(w, window, 440, 24000) > 0.005, qPrintable(QStringLiteral("440 Hz missing at %1").arg(at)));
            QVERIFY2(toneEnergy(w, window, 1000, 24000) > 0.005, qPrintable(QStringLiteral("1 kHz missing at %1").arg(at)));
        }
        // The track files were replaced by the audio file.
        QVERIFY(!QFileInfo::exists(library.directory(m.id) + QStringLiteral("/mic.pcm")));
        QVERIFY(QFileInfo::exists(library.audioURL(m.id)));
    }
};

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--record-child") == 0)
        return recordChild(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestCrashRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashrecovery.moc"
