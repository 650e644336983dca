// One capture's upload through the queue's job, against a scripted backend: every way a job
// ends (sent while offline, a refused storage signature, the storage losing the audio, a
// busy backend, a refusal for good, the process going away mid-transfer), for an in-window
// recording sent from its inbox and for an imported file staged in the queue's folder.

#include "BundleKeys.h"
#include "FakeAccount.h"
#include "FakeServer.h"
#include "WaitTask.h"

#include "backend/NativeCaptureError.h"
#include "backend/capture/CaptureRetryRules.h"
#include "platform/Clock.h"
#include "platform/NetworkPath.h"
#include "platform/Tasks.h"
#include "uploads/CaptureUploader.h"
#include "uploads/NativeCaptureUploader.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QJsonObject savedReply{{"job", QJsonObject{{"status", "complete"}}},
                             {"session", QJsonObject{{"id", "s1"}, {"title", "Weekly sync"}}},
                             {"audioSaved", true}};

// What the queue tells the rest of the application. Waits of the retry schedule and of a busy
// backend are recorded and pass at once, as do the pollers' pauses and the reachability
// probe's rounds (8 s, not recorded).
struct Services
{
    FakeAccount account;
    QString inbox;
    QStringList failures;
    QList<NativeCaptureResult> captures;
    QStringList removedInbox;
    QList<int> waits;

    Services()
    {
        account.accessToken = QStringLiteral("token");
        account.refreshedToken = QStringLiteral("token");
        account.id = QStringLiteral("me");
    }

    NativeCaptureUploader::Services make()
    {
        NativeCaptureUploader::Services s;
        s.upsertPlaceholder = [](const NativeSessionRecord &) {};
        s.upsertCapture = [this](const NativeCaptureResult &r) { captures.append(r); };
        s.markCaptureFailed = [this](const QString &id, const QString &m) { failures.append(id + QStringLiteral(": ") + m); };
        s.inboxDirectory = [this] { return inbox; };
        s.removeInboxRecording = [this](const QString &name) { removedInbox.append(name); };
        s.sleep = [this](double seconds) -> QCoro::Task<> {
            if (seconds > 4.5 && seconds != 8)
                waits.append(qRound(seconds));
            co_await QCoro::sleepFor(10ms);
        };
        return s;
    }
};

template<typename Predicate>
bool waitUntil(Predicate done, int timeoutMs = hangGuardMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

enum class Ending { offline, signatureRefusedOnce, uploadMissing, busyThrice, refusedForGood, killedMidTransfer };

} // namespace

Q_DECLARE_METATYPE(Ending)

class TestCaptureUploadJob : public QObject
{
    Q_OBJECT

private slots:
    void endings_data();
    void endings();
    void cancelMidTransferKeepsTheRecording();
    void eachRoadKeepsItsOwnRetryTable();
};

void TestCaptureUploadJob::endings_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<bool>("fromInbox");
    QTest::addColumn<QString>("heard"); // what the caller hears: "saved", a sentence, or nothing
    QTest::addColumn<bool>("saved");    // the session list or the caller got the saved capture
    QTest::addColumn<int>("tickets");   // begin calls
    QTest::addColumn<QList<int>>("waits");
    const QString queued = NativeCaptureError::queuedForUpload().userMessage();
    for (const bool fromInbox : {true, false}) {
        const char *road = fromInbox ? "recording" : "import";
        // The caller is let go at once; the job goes on and lands in the session list.
        QTest::addRow("%s: offline, then back online", road)
            << Ending::offline << fromInbox << queued << true << 1 << QList<int>();
        QTest::addRow("%s: storage signature refused once", road)
            << Ending::signatureRefusedOnce << fromInbox << "saved" << true << 2 << QList<int>();
        QTest::addRow("%s: upload missing at completion", road)
            << Ending::uploadMissing << fromInbox << "saved" << true << 2 << QList<int>();
        // No direct uploads: the whole file, held back 60, 120 and 240 s by a busy backend.
        QTest::addRow("%s: busy three times", road)
            << Ending::busyThrice << fromInbox << queued << true << 4 << QList<int>{60, 120, 240};
        QTest::addRow("%s: refused for good", road)
            << Ending::refusedForGood << fromInbox << "This audio cannot be read." << false << 1 << QList<int>();
        QTest::addRow("%s: killed mid-transfer, restored", road)
            << Ending::killedMidTransfer << fromInbox << QString() << true << 1 << QList<int>();
    }
}

void TestCaptureUploadJob::endings()
{
    QFETCH(Ending, ending);
    QFETCH(bool, fromInbox);
    QFETCH(QString, heard);
    QFETCH(bool, saved);
    QFETCH(int, tickets);
    QFETCH(QList<int>, waits);

    FakeServer server;
    const BundleKeys keys(server.baseUrl());
    const FakeReply ticket = FakeReply::json(QJsonObject{{"uploadUrl", server.url(QStringLiteral("/put")).toString()},
                                                         {"path", "me/talk.wav"}});
    auto &begin = server.on("POST", QStringLiteral("/api/uploads/begin"));
    auto &put = server.on("PUT", QStringLiteral("/put"));
    auto &complete = server.on("POST", QStringLiteral("/api/uploads/complete"));
    auto gate = std::make_shared<ReplyGate>();
    switch (ending) {
    case Ending::offline:
        begin.reply(ticket);
        put.reply(FakeReply::withStatus(200).heldBy(gate));
        break;
    case Ending::signatureRefusedOnce:
        begin.reply(ticket);
        put.reply(FakeReply::withStatus(401)).reply(FakeReply::withStatus(200));
        break;
    case Ending::uploadMissing:
        begin.reply(ticket);
        complete.reply(FakeReply::json(QJsonObject{{"uploadMissing", true}}, 409));
        break;
    case Ending::busyThrice:
        begin.reply(FakeReply::withStatus(404));
        server.on("POST", QStringLiteral("/api/native/complete-recording"))
            .reply(FakeReply::withStatus(429))
            .reply(FakeReply::withStatus(429))
            .reply(FakeReply::withStatus(429))
            .reply(FakeReply::json(savedReply));
        break;
    case Ending::refusedForGood:
        begin.reply(ticket);
        complete.reply(FakeReply::json(QJsonObject{{"error", "This audio cannot be read."}}, 400));
        break;
    case Ending::killedMidTransfer:
        begin.reply(ticket);
        put.reply(FakeReply::withStatus(200).heldBy(gate));
        break;
    }
    put.reply(FakeReply::withStatus(200));
    complete.reply(FakeReply::json(savedReply));

    QTemporaryDir dir;
    Services services;
    services.inbox = dir.filePath(QStringLiteral("inbox"));
    QVERIFY(QDir().mkpath(services.inbox));
    const QString audio = (fromInbox ? services.inbox : dir.path()) + QStringLiteral("/talk.wav");
    {
        QFile file(audio);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'a'));
    }
    const QString queueFolder = dir.filePath(QStringLiteral("CaptureUploads"));
    FakeNetworkPath network;
    network.setOnline(ending != Ending::offline);
    auto uploader = std::make_unique<NativeCaptureUploader>(queueFolder, Clock::shared(), &network, &services.account,
                                                            services.make());
    NativeCaptureUploadJob job;
    job.captureId = QStringLiteral("ending%1%2").arg(int(ending)).arg(fromInbox).leftJustified(32, QLatin1Char('0'));
    job.fileName = QStringLiteral("talk.wav");
    job.mimeType = QStringLiteral("audio/wav");
    job.title = QStringLiteral("Weekly sync");
    job.durationMs = 61000;
    job.authenticated = true;
    job.createdAt = QDateTime::currentDateTimeUtc().addSecs(-60);
    job.ownerUserId = QStringLiteral("me");

    std::optional<QString> outcome;
    Tasks::launch<NativeCaptureResult>(uploader->upload(job, audio, AccountCalls::grantOf(QStringLiteral("token"))),
                                       uploader.get(), [&](NativeCaptureResult) { outcome = QStringLiteral("saved"); },
                                       [&](const QString &message) { outcome = message; });
    QString uploadFileName;
    if (ending == Ending::killedMidTransfer) {
        // The process goes away with the audio on its way; the next start takes the job up.
        QVERIFY(waitUntil([&] { return put.hits() == 1; }));
        uploadFileName = uploader->jobs().readJob(job.captureId).value_or(NativeCaptureUploadJob()).uploadFileName;
        uploader.reset();
        gate->open();
        QVERIFY(!outcome);
        uploader = std::make_unique<NativeCaptureUploader>(queueFolder, Clock::shared(), &network, &services.account,
                                                           services.make());
        uploader->activate();
    } else {
        QVERIFY(waitUntil([&] { return outcome.has_value(); }));
        QCOMPARE(*outcome, heard);
    }
    if (ending == Ending::offline) {
        QCOMPARE(uploader->statuses().value(uploader->jobs().readJob(job.captureId)->uploadFileName).kind,
                 NativeCaptureUploadStatus::Kind::waitingForNetwork);
        network.setOnline(true);
        gate->open();
    }
    QVERIFY(waitUntil([&] { return !uploader->isActive(job.captureId); }));
    if (uploadFileName.isEmpty())
        uploadFileName = fromInbox ? QStringLiteral("talk.wav") : job.captureId + QStringLiteral("-talk.wav");

    const bool listed = !services.captures.isEmpty();
    QCOMPARE(listed || outcome == QStringLiteral("saved"), saved);
    // A capture the caller was let go of reaches the session list, and is kept for a later ask.
    if (saved && outcome != QStringLiteral("saved")) {
        QVERIFY(listed);
        QVERIFY(uploader->finishedResult(uploadFileName).has_value());
    }
    QCOMPARE(services.failures, saved ? QStringList() : QStringList{job.captureId + QStringLiteral(": ") + heard});
    QCOMPARE(server.requestsTo("POST", QStringLiteral("/api/uploads/begin")).size(), tickets);
    QCOMPARE(services.waits, waits);
    QVERIFY(!QFile::exists(uploader->jobs().jobPath(job.captureId)));
    // A saved recording leaves its inbox; a refused one stays there. A staged copy always goes.
    QCOMPARE(services.removedInbox, fromInbox && saved ? QStringList{uploadFileName} : QStringList());
    QVERIFY(QFile::exists(audio));
    QVERIFY(!QFile::exists(uploader->jobs().filesDirectory() + QLatin1Char('/') + uploadFileName) || fromInbox);
}

// An in-window recording called off while its audio is on the way: the caller hears it once,
// nothing more reaches the server or the session list, and the recording stays on disk.
void TestCaptureUploadJob::cancelMidTransferKeepsTheRecording()
{
    FakeServer server;
    FakeServer storage;
    const BundleKeys keys(server.baseUrl());
    server.on("POST", QStringLiteral("/api/uploads/begin"))
        .reply(FakeReply::json(QJsonObject{{"uploadUrl", storage.url(QStringLiteral("/put")).toString()},
                                           {"path", "me/talk.wav"}}));
    auto gate = std::make_shared<ReplyGate>();
    auto &put = storage.on("PUT", QStringLiteral("/put"));
    put.reply(FakeReply::withStatus(200).heldBy(gate));
    server.on("POST", QStringLiteral("/api/uploads/complete")).reply(FakeReply::json(savedReply));

    QTemporaryDir dir;
    Services services;
    services.inbox = dir.filePath(QStringLiteral("inbox"));
    QVERIFY(QDir().mkpath(services.inbox));
    const QString audio = services.inbox + QStringLiteral("/talk.wav");
    {
        QFile file(audio);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'a'));
    }
    NativeCaptureUploader uploader(dir.filePath(QStringLiteral("CaptureUploads")), Clock::shared(), nullptr,
                                   &services.account, services.make());
    NativeCaptureUploadJob job;
    job.captureId = QStringLiteral("cancelledrecording").leftJustified(32, QLatin1Char('0'));
    job.fileName = QStringLiteral("talk.wav");
    job.mimeType = QStringLiteral("audio/wav");
    job.title = QStringLiteral("Weekly sync");
    job.durationMs = 61000;
    job.authenticated = true;
    job.createdAt = QDateTime::currentDateTimeUtc().addSecs(-60);
    job.ownerUserId = QStringLiteral("me");

    QStringList heard;
    Tasks::launch<NativeCaptureResult>(uploader.upload(job, audio, AccountCalls::grantOf(QStringLiteral("token"))),
                                       &uploader, [&](NativeCaptureResult) { heard.append(QStringLiteral("saved")); },
                                       [&](const QString &message) { heard.append(message); });
    QVERIFY(waitUntil([&] { return put.hits() == 1; }));
    waitTask(uploader.cancelUpload(job.captureId));
    // The caller hears of it, and the audio's connection goes at once.
    QVERIFY(waitUntil([&] { return !heard.isEmpty(); }));
    QVERIFY(waitUntil([&] { return storage.openConnections() == 0; }));
    gate->open();
    // A later look finds the job gone for good: no second answer, no completion call.
    waitTask(uploader.restoreActiveJobs());
    QCOMPARE(heard.size(), 1);
    QVERIFY(heard.first() != QStringLiteral("saved"));
    QVERIFY(!uploader.isActive(job.captureId));
    QVERIFY(uploader.statuses().isEmpty());
    QVERIFY(server.requestsTo("POST", QStringLiteral("/api/uploads/complete")).isEmpty());
    QVERIFY(services.captures.isEmpty());
    QVERIFY(services.failures.isEmpty());
    QVERIFY(services.removedInbox.isEmpty());
    QVERIFY(QFile::exists(audio));
}

// The save queue and the capture upload queue wait the same way before an attempt, but each
// ends its captures for good on its own statuses: an account that owes a payment (402) stops
// the save queue's automatic saving, while the capture queue keeps such a job to send again.
void TestCaptureUploadJob::eachRoadKeepsItsOwnRetryTable()
{
    const auto &save = CaptureRetryRules::saveQueue();
    const auto &capture = CaptureRetryRules::captureQueue();
    QCOMPARE(save.permanentFailureStatuses, (QSet<int>{400, 402, 410, 413, 415, 422}));
    QCOMPARE(capture.permanentFailureStatuses, (QSet<int>{400, 410, 413, 415, 422}));
    const QList<std::pair<int, double>> schedule{{1, 5}, {2, 10}, {3, 20}, {4, 30}, {5, 60}, {6, 120},
                                                 {7, 300}, {8, 900}, {9, 2700}, {10, 8100}, {11, 21600}, {40, 21600}};
    for (const auto &[attempt, seconds] : schedule) {
        QCOMPARE(save.delay(attempt), seconds);
        QCOMPARE(capture.delay(attempt), seconds);
    }
    // Before the first attempt: the save queue counts it as the first, the capture queue as
    // past the table.
    QCOMPARE(save.delay(0), 5.0);
    QCOMPARE(capture.delay(0), 300.0);
    // The roads read their own tables.
    QCOMPARE(CaptureUploader::permanentFailureStatuses, save.permanentFailureStatuses);
    QCOMPARE(CaptureUploader::retryDelay(8), 900.0);
}

QTEST_GUILESS_MAIN(TestCaptureUploadJob)
#include "tst_captureuploadjob.moc"
