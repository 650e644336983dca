// An in-window recording streamed to the real local backend while its AAC file grows, in
// one-second parts, then sealed when the inbox finalises it; and a discarded recording whose
// cancellation cannot reach the backend, sent at the next launch.
#include "../recorder/AdtsTone.h"
#include "FakeAccount.h"
#include "LocalBackendFixture.h"
#include "platform/Clock.h"
#include "recorder/NativeRecordingInbox.h"
#include "support/WaitTask.h"
#include "uploads/CaptureStreamOutbox.h"
#include "uploads/NativeProgressiveCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

std::optional<CaptureStreamOutbox::State> manifestOf(const QString &recording)
{
    QFile file(NativeProgressiveCapture::outboxFolder(recording) + u"/manifest.json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        return CaptureStreamOutbox::State::decoded(file.readAll());
    } catch (...) {
        return std::nullopt;
    }
}

int acknowledged(const QString &recording)
{
    const auto state = manifestOf(recording);
    if (!state)
        return 0;
    int n = 0;
    for (const auto &part : state->parts)
        n += part.acknowledged ? 1 : 0;
    return n;
}

void append(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write(bytes);
}

} // namespace

class TestProgressiveCaptureE2E : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        LocalBackendFixture backend{LocalBackendOptions().variable("TOVRIN_LOCALBACKEND_CHUNK_SECONDS", "1")};
        QTemporaryDir dir;
        FakeAccount account;
        ManualClock clock;
        QNetworkAccessManager nam;
        QString token;
        std::unique_ptr<NativeRecordingInbox> inbox;
        std::unique_ptr<NativeProgressiveCapture> capture;

        bool start()
        {
            if (!backend.start())
                return false;
            token = backend.signIn(account).accessToken;
            inbox = std::make_unique<NativeRecordingInbox>(dir.filePath(u"InboxRecordings"_s), &account, clock);
            capture = launch();
            inbox->setStreaming(capture->inboxHooks());
            return !token.isEmpty();
        }
        std::unique_ptr<NativeProgressiveCapture> launch()
        {
            return std::make_unique<NativeProgressiveCapture>(
                NativeProgressiveCapture::Dependencies{&account, backend.baseUrl, &nam, 0.05});
        }
    };

private slots:
    void initTestCase() { av_log_set_level(AV_LOG_ERROR); }

    void streamedWhileGrowingThenSealed()
    {
        Fixture f;
        QVERIFY(f.start());
        const QByteArray tone = AdtsTone::encode(3.5);
        QVERIFY(!tone.isEmpty());
        const QString path = f.inbox->makeRecordingURL(NativeRecordingInbox::Kind::recording);
        QVERIFY(AdtsTone::write(path, tone.left(tone.size() * 45 / 100))); // ends inside a frame
        f.inbox->track(path, NativeCapturePurpose::Lecture);
        QVERIFY(f.capture->isStreaming(path));
        QTRY_VERIFY(acknowledged(path) >= 1);
        QCOMPARE(manifestOf(path)->client, u"ios"_s);
        QCOMPARE(manifestOf(path)->purpose, u"lecture"_s);
        QCOMPARE(manifestOf(path)->chunkSeconds, 1);

        // While it records, only whole one-second parts go.
        append(path, tone.mid(tone.size() * 45 / 100));
        QTRY_COMPARE(acknowledged(path), 3);
        QVERIFY(!manifestOf(path)->stopped);

        // Stop: the loop ends, the rest is sealed, the M4A is made; the AAC stays while the
        // stream's folder does.
        const NativeAudioRecording stopped = NativeAudioRecording::at(path, 3.5);
        f.inbox->markFinished(stopped, NativeCapturePurpose::Lecture);
        const NativeAudioRecording done = waitTask(f.inbox->finalize(stopped));
        QVERIFY(!f.capture->isStreaming(path));
        const auto sealed = manifestOf(path);
        QVERIFY(sealed->stopped);
        QCOMPARE(sealed->parts.size(), 4);
        QCOMPARE(acknowledged(path), 4);
        const double seconds = *NativeRecordingInbox::playableDuration(path);
        // Each part's end is rounded to the millisecond.
        QVERIFY(std::abs(sealed->parts.last().endMs - std::llround(seconds * 1000)) <= sealed->parts.size());
        QVERIFY(done.fileName.endsWith(u".m4a"_s));
        QVERIFY(QFileInfo::exists(path));

        // The upload asks again with the M4A twin: the same stream, sealed.
        const auto finish = waitTask(f.capture->finish(done.url, AccountCalls::grantOf(f.token)));
        QCOMPARE(finish.kind, NativeProgressiveCapture::Finish::Kind::sealed);
        QCOMPARE(finish.summary.value(u"chunkCount"_s), 4);
        QCOMPARE(finish.summary.value(u"durationMs"_s), sealed->parts.last().endMs);

        // Saved by the server: every file of it goes.
        f.inbox->remove(done.fileName, true);
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!QFileInfo::exists(done.url));
        QVERIFY(!QFileInfo::exists(NativeProgressiveCapture::outboxFolder(path)));
        QVERIFY(QDir(f.inbox->directory()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    }

    void deletedOfflineThenCancelledAtNextLaunch()
    {
        Fixture f;
        QVERIFY(f.start());
        const QByteArray tone = AdtsTone::encode(1.5);
        const QString path = f.inbox->makeRecordingURL(NativeRecordingInbox::Kind::recording);
        QVERIFY(AdtsTone::write(path, tone));
        f.inbox->track(path, NativeCapturePurpose::Meeting);
        QTRY_COMPARE(acknowledged(path), 1);
        const QString folder = NativeProgressiveCapture::outboxFolder(path);
        QVERIFY(QFileInfo::exists(folder + u"/part-0"_s));

        // The connection drops on the cancellation.
        QVERIFY(f.backend.fail(QJsonObject{{"method", "POST"}, {"path", "/api/recording-chunks"}, {"dropConnection", true}}));
        QSignalSpy cancelled(f.capture.get(), &NativeProgressiveCapture::cancelEnded);
        f.inbox->markFinished(NativeAudioRecording::at(path, 1.5), NativeCapturePurpose::Meeting);
        f.inbox->remove(QFileInfo(path).fileName(), false);
        QTRY_COMPARE(cancelled.count(), 1);
        QCOMPARE(cancelled.first().at(1).toBool(), false);
        // The audio left the device at once; only the cancelled manifest waits.
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!QFileInfo::exists(path + u".json"_s));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{u"manifest.json"_s});
        QVERIFY(manifestOf(path)->isCancelled());

        // The next launch sends it and the folder goes.
        auto next = f.launch();
        QSignalSpy sent(next.get(), &NativeProgressiveCapture::cancelEnded);
        waitTask(next->sendPendingCancels(f.inbox->directory()));
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.first().at(1).toBool(), true);
        QVERIFY(!QFileInfo::exists(folder));
    }
};

QTEST_GUILESS_MAIN(TestProgressiveCaptureE2E)
#include "tst_progressivecapture_e2e.moc"
