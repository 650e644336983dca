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
// computer-audio track in real time through the real writer and reports the frames on disk once a
// second (as the recorder does). Half a second of audio after its third report, left unflushed,
// it says "holding" and waits there to be killed, so what it wrote past the last flush does not
// depend on how fast the test gets to the kill. It exits when its input closes (the test ended).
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
    const qint64 afterLastReport = qint64(sourceRate) / 2;
    qint64 produced = 0;
    qint64 holdAt = -1;
    int reports = 0;
    for (;;) {
        const double now = RecordingWriter::currentHostSeconds();
        while (double(produced + buffer) / sourceRate <= now - start && (holdAt < 0 || produced < holdAt)) {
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
        if (holdAt >= 0 && produced >= holdAt) {
            std::printf("holding\n");
            std::fflush(stdout);
            while (std::getchar() != EOF) {
            }
            return 1; // the test went away without killing the process
        }
        if (holdAt < 0 && now - start >= reports + 1) {
            ++reports;
            std::printf("flushed %lld\n", static_cast<long long>(writer.flushedCommonFrames()));
            std::fflush(stdout);
            if (reports == 3)
                holdAt = produced + afterLastReport;
        }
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
        QVERIFY(child.waitForStarted(hangGuardMs));
        qint64 lastFlushed = -1;
        int reports = 0;
        bool holding = false;
        while (!holding) {
            if (!child.canReadLine())
                QVERIFY2(child.waitForReadyRead(hangGuardMs), "the recording process stopped reporting");
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                if (line.startsWith("flushed ")) {
                    lastFlushed = line.mid(8).toLongLong();
                    ++reports;
                } else if (line == "holding") {
                    holding = true;
                }
            }
        }
        QCOMPARE(reports, 3);
        // Mid-recording, half a second of unflushed audio after the third report.
        QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
        QVERIFY(child.waitForFinished(hangGuardMs));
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
