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

#include <QScopeGuard>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace recorder_test;

namespace {
constexpr double sourceRate = 48000;
constexpr int bufferFrames = 4800; // 100 ms, the size of the capture's buffers

// What the recording process shares with the test through a file both map: when its writer began
// (host seconds) and how many frames of each track it has handed to the writer. The file's pages
// outlive the process, so the test reads them after the kill.
struct Shared
{
    std::atomic<double> startHostSeconds{0};
    std::atomic<qint64> appendedFrames{0}; // at the source rate
};

Shared *mapShared(const QString &path, bool create)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | (create ? O_CREAT : 0), 0600);
    if (fd < 0)
        return nullptr;
    if (create && ::ftruncate(fd, sizeof(Shared)) != 0) {
        ::close(fd);
        return nullptr;
    }
    void *at = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    return at == MAP_FAILED ? nullptr : static_cast<Shared *>(at);
}

// The recording process: records a 440 Hz tone on the microphone track and a 1 kHz tone on the
// computer-audio track in real time through the real writer, a 100 ms buffer of each as soon as
// its last sample is due (as the capture hands them over), and asks for the frames on disk once a
// second (as the recorder does), reporting them. It runs until it is killed, or until its input
// closes (the test ended).
int recordChild(const QString &root, const QString &sharedPath)
{
    Shared *shared = mapShared(sharedPath, false);
    if (!shared)
        return 2;
    RecordingLibrary library(root);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    const RecordingManifest manifest(id, RecordingMode::onlineMeeting, true, QStringLiteral("Crash"),
                                     QDateTime::currentDateTimeUtc(), QStringLiteral("u1"), QString());
    library.create(manifest);
    const double start = RecordingWriter::currentHostSeconds();
    RecordingWriter writer(library.directory(id), manifest.tracks(), start);
    shared->startHostSeconds = start;

    std::thread input([] {
        while (std::getchar() != EOF) {
        }
        std::_Exit(1); // the test went away without killing the process
    });
    input.detach();

    // The reports come from a thread of their own, as the recorder's come from its main thread
    // while the capture goes on.
    std::thread reporter([&writer, start] {
        for (int reports = 1;; ++reports) {
            const double due = start + reports;
            while (RecordingWriter::currentHostSeconds() < due)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::printf("flushed %lld\n", static_cast<long long>(writer.flushedCommonFrames()));
            std::fflush(stdout);
        }
    });
    reporter.detach();

    qint64 produced = 0;
    for (;;) {
        const double now = RecordingWriter::currentHostSeconds();
        while (double(produced + bufferFrames) / sourceRate <= now - start) {
            std::vector<float> mic(bufferFrames), system(bufferFrames);
            for (int i = 0; i < bufferFrames; ++i) {
                const double t = double(produced + i) / sourceRate;
                mic[size_t(i)] = float(0.4 * std::sin(2 * M_PI * 440 * t));
                system[size_t(i)] = float(0.4 * std::sin(2 * M_PI * 1000 * t));
            }
            const double stamp = start + double(produced) / sourceRate;
            writer.append(CaptureTrack::microphone, mic, sourceRate, stamp);
            writer.append(CaptureTrack::systemAudio, system, sourceRate, stamp);
            produced += bufferFrames;
            shared->appendedFrames = produced;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// One recording process killed mid-recording.
struct Kill
{
    double lostSeconds = 0;      // audio of the recording's time up to the kill that no track holds
    double unwrittenSeconds = 0; // of it, audio handed to the writer that no track holds
    qint64 lastFlushed = -1;     // the frames the last report said were on disk
    QString directory;           // the recording's folder
};
} // namespace

class TestCrashRecovery : public QObject
{
    Q_OBJECT

    // Starts a recording process in root, kills it at a random moment between 2 and 3.5 s into
    // the recording (after its first report) and measures what the track files lack.
    static std::optional<Kill> killMidRecording(const QString &root, const QString &sharedPath, QString *problem)
    {
        Shared *shared = mapShared(sharedPath, true);
        if (!shared) {
            *problem = QStringLiteral("no shared file");
            return std::nullopt;
        }
        const auto unmap = qScopeGuard([shared] { ::munmap(shared, sizeof(Shared)); });
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--record-child"), root, sharedPath});
        if (!child.waitForStarted(hangGuardMs)) {
            *problem = QStringLiteral("the recording process did not start");
            return std::nullopt;
        }
        // The moment: once the process has handed over a random number of buffers, a random part
        // of a buffer's time later.
        std::mt19937 random(std::random_device{}());
        const qint64 killAfter = bufferFrames * std::uniform_int_distribution<qint64>(20, 34)(random);
        const auto phase = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 99999)(random));
        Kill kill;
        // At least one report read first: the recovery is checked against it.
        while (shared->appendedFrames < killAfter || kill.lastFlushed < 0) {
            child.waitForReadyRead(10);
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                if (line.startsWith("flushed "))
                    kill.lastFlushed = line.mid(8).toLongLong();
            }
            if (child.state() != QProcess::Running) {
                *problem = QStringLiteral("the recording process ended by itself");
                return std::nullopt;
            }
        }
        std::this_thread::sleep_for(phase);
        const double killedAt = RecordingWriter::currentHostSeconds();
        if (::kill(pid_t(child.processId()), SIGKILL) != 0 || !child.waitForFinished(hangGuardMs)) {
            *problem = QStringLiteral("the recording process could not be killed");
            return std::nullopt;
        }
        child.readAll();
        const qint64 appended = shared->appendedFrames;
        const double recorded = killedAt - shared->startHostSeconds;

        const QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (folders.size() != 1) {
            *problem = QStringLiteral("%1 recordings").arg(folders.size());
            return std::nullopt;
        }
        kill.directory = QDir(root).filePath(folders.first());
        // Both track files, the shorter one counts.
        qint64 onDisk = INT64_MAX;
        for (const char *track : {"/mic.pcm", "/system.pcm"})
            onDisk = std::min(onDisk, QFileInfo(kill.directory + QLatin1String(track)).size() / 2);
        const double held = double(onDisk) / 24000;
        kill.lostSeconds = recorded - held;
        kill.unwrittenSeconds = double(appended) / sourceRate - held;
        return kill;
    }

private slots:
    void killedRecordingIsRecoveredUpToTheLastFlush()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString root = tmp.filePath(QStringLiteral("Recordings"));
        QString problem;
        const auto kill = killMidRecording(root, tmp.filePath(QStringLiteral("shared")), &problem);
        QVERIFY2(kill, qPrintable(problem));
        QVERIFY2(kill->lastFlushed >= 12000, qPrintable(QString::number(kill->lastFlushed)));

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

        // Everything flushed is there, and all that was written after it.
        const qint64 flushedMs = kill->lastFlushed * 1000 / 24000;
        QVERIFY2(m.durationMs >= flushedMs, qPrintable(QStringLiteral("%1 < %2").arg(m.durationMs).arg(flushedMs)));

        const auto audio = decodeAudio(library.audioURL(m.id));
        QVERIFY(audio);
        QVERIFY2(std::abs(audio->durationSeconds * 1000 - double(m.durationMs)) < 60,
                 qPrintable(QString::number(audio->durationSeconds)));
        // Both tones without a gap, window by window, up to the flushed length.
        const size_t window = 2400;
        for (size_t at = 2400; at + window <= size_t(kill->lastFlushed) && at + window <= audio->samples.size(); at += window) {
            const float *w = audio->samples.data() + at;
            QVERIFY2(toneEnergy(w, window, 440, 24000) > 0.005, qPrintable(QStringLiteral("440 Hz missing at %1").arg(at)));
            QVERIFY2(toneEnergy(w, window, 1000, 24000) > 0.005, qPrintable(QStringLiteral("1 kHz missing at %1").arg(at)));
        }
        // The track files were replaced by the audio file.
        QVERIFY(!QFileInfo::exists(library.directory(m.id) + QStringLiteral("/mic.pcm")));
        QVERIFY(QFileInfo::exists(library.audioURL(m.id)));
    }

    // A kill at a random moment loses at most 0.2 s of the recording: the buffer the capture had
    // not handed over yet, and what the writer had queued. The file's writes outlive the process;
    // no sync is needed for them. TOVRIN_TEST_KILLS sets how many kills (3 unless set).
    void killLosesAtMostAFifthOfASecond()
    {
        const int kills = qEnvironmentVariableIsSet("TOVRIN_TEST_KILLS") ? qEnvironmentVariableIntValue("TOVRIN_TEST_KILLS") : 3;
        QStringList lines;
        double worst = 0;
        for (int i = 0; i < kills; ++i) {
            QTemporaryDir tmp;
            QVERIFY(tmp.isValid());
            QString problem;
            const auto kill = killMidRecording(tmp.filePath(QStringLiteral("Recordings")), tmp.filePath(QStringLiteral("shared")), &problem);
            QVERIFY2(kill, qPrintable(problem));
            lines << QStringLiteral("%1 s lost (%2 s handed to the writer)").arg(kill->lostSeconds, 0, 'f', 3).arg(kill->unwrittenSeconds, 0, 'f', 3);
            worst = std::max(worst, kill->lostSeconds);
        }
        qInfo("%s", qPrintable(lines.join(u"; ")));
        QVERIFY2(worst <= 0.2, qPrintable(lines.join(u"; ")));
    }
};

int main(int argc, char **argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--record-child") == 0)
        return recordChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QCoreApplication app(argc, argv);
    TestCrashRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashrecovery.moc"
