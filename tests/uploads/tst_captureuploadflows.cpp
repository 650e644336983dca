// The capture upload queue against a scripted backend: job polling after a refused token, who
// hears of a finished capture, a connectivity failure while the network looks up, and a
// recording that was streamed while it was recorded.

#include "BundleKeys.h"
#include "FakeAccount.h"
#include "FakeServer.h"
#include "TusReferencePeer.h"
#include "WaitTask.h"

#include "backend/NativeCaptureError.h"
#include "backend/api/HTTPSend.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"
#include "uploads/CaptureStreamOutbox.h"
#include "uploads/NativeCaptureUploadJobCodec.h"
#include "uploads/NativeCaptureUploader.h"
#include "uploads/NativeProgressiveCapture.h"
#include "uploads/TovrinResumableUpload.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Builds a job with phase and storagePath left unset; a test that wants the queue to resume in
// mid-flow sets both before saving it. The upload name is the id plus "-talk.wav", which is also
// the name the tests look for among the staged files. The owner "me" matches the account id that
// Services starts with, so the job belongs to whoever is signed in until a test switches the
// account.
NativeCaptureUploadJob makeJob(const QString &id)
{
    NativeCaptureUploadJob job;
    job.captureId = id;
    job.uploadFileName = id + QStringLiteral("-talk.wav");
    job.fileName = QStringLiteral("talk.wav");
    job.mimeType = QStringLiteral("audio/wav");
    job.title = QStringLiteral("Weekly sync");
    job.durationMs = 61000;
    job.authenticated = true;
    job.createdAt = QDateTime::currentDateTimeUtc().addSecs(-60);
    job.ownerUserId = QStringLiteral("me");
    return job;
}

// Writes the whole content, replacing what was there; the bytes are flushed when the local QFile
// is destroyed. A failing QVERIFY returns from this helper only, so the calling test is marked as
// failed but still runs on without the file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The queue's services, recording what the queue tells the rest of the application. Waits of
// the retry schedule are recorded and never end; the pollers' short pauses pass quickly.
struct Services
{
    // Declared first because the references below bind to its fields: writing to `token` changes
    // what the account hands out, and `refreshCalls` reads the account's own counter. A copy of
    // the struct would keep referring to the first one's account, so Services stays where it was
    // made.
    FakeAccount account;
    QString &token = account.accessToken;
    QString &refreshed = account.refreshedToken;
    int &refreshCalls = account.refreshCalls;
    QString &accountId = account.id;
    // Read afresh on each call of deletedCaptureIds, so an id inserted in the middle of a request
    // counts from the queue's next look.
    QSet<QString> deleted;
    QString inbox;
    QStringList failures;
    QList<NativeCaptureResult> captures;
    QStringList notices;
    QStringList removedInbox;
    // Holds just the waits above the 4.5 second limit in `sleep`, in seconds and in the order they
    // were asked for.
    QList<double> waits;
    // Long waits pass at once, and the signed-in token changes while they run.
    bool longWaitsPass = false;
    int tokenDelayMs = 0; // a token that takes a while, as a renewal does
    // Becomes the account's token at the start of each long wait that passes; while it is empty
    // the token stays as it is.
    QString tokenAfterWait;

    Services()
    {
        token = QStringLiteral("old");
        refreshed = QStringLiteral("fresh");
        accountId = QStringLiteral("me");
        // The token is read after the delay, not before it, so a change made while the call is
        // suspended is part of the answer. With no delay the coroutine finishes without
        // suspending.
        account.onCurrent = [this]() -> QCoro::Task<QString> {
            if (tokenDelayMs > 0)
                co_await QCoro::sleepFor(std::chrono::milliseconds(tokenDelayMs));
            co_return QString(token);
        };
    }

    // The closures capture `this`, so the Services object has to outlive the uploader that
    // receives them. The result is a plain value, and a test can add to it before passing it on,
    // as the one with a progressive capture does.
    NativeCaptureUploader::Services make()
    {
        NativeCaptureUploader::Services s;
        s.deletedCaptureIds = [this] { return deleted; };
        s.upsertPlaceholder = [](const NativeSessionRecord &) {};
        s.upsertCapture = [this](const NativeCaptureResult &r) { captures.append(r); };
        // Id and message are joined by ": "; the storage refusal test takes them apart again at
        // that separator.
        s.markCaptureFailed = [this](const QString &id, const QString &m) { failures.append(id + QStringLiteral(": ") + m); };
        s.notify = [this](const QString &t, const QString &b) { notices.append(t + QStringLiteral(" | ") + b); };
        s.inboxDirectory = [this] { return inbox; };
        s.removeInboxRecording = [this](const QString &name) { removedInbox.append(name); };
        // Splits the queue's waits by length. A first retry of 5.0 seconds is above 4.5, so it is
        // recorded and held; a poller's shorter pause is cut to 10 ms and leaves no record. A
        // schedule whose first wait fell to 4.5 or less would pass for a short pause, and the
        // tests looking for it in `waits` would fail.
        s.sleep = [this](double seconds) -> QCoro::Task<> {
            if (seconds > 4.5) {
                // Recorded before suspending, so a test can see the wait while it is still
                // running.
                waits.append(seconds);
                if (longWaitsPass) {
                    // The token changes before the wait ends, so whatever the queue does on waking
                    // already meets the new one.
                    if (!tokenAfterWait.isEmpty())
                        token = tokenAfterWait;
                    co_await QCoro::sleepFor(10ms);
                    co_return;
                }
                // Ten minutes stand in for a wait without end: the job stays booked, and the test
                // can examine that state at leisure.
                co_await QCoro::sleepFor(10min);
            } else {
                co_await QCoro::sleepFor(10ms);
            }
        };
        return s;
    }
};

// Polls the condition about every 10 ms and runs the event loop in between, which is what lets the
// coroutines, the sockets and the fake servers on this thread make progress; a plain sleep would
// stall them all. The condition is tested before the clock, so one that already holds returns at
// once. A timeout gives false, which callers turn into a failure with QVERIFY.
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

// Gives the kind of the NativeCaptureError that `run` throws. A normal return and any other
// exception both come out as `server`, so this value alone doesn't prove a server error, while a
// match with queuedForUpload can only come from a thrown error of that kind.
NativeCaptureError::Kind captureErrorKind(const std::function<void()> &run)
{
    try {
        run();
    } catch (const NativeCaptureError &error) {
        return error.kind();
    } catch (...) {
    }
    return NativeCaptureError::Kind::server;
}

// The completion answer of a capture that is finished and saved. Tests recognise the result by its
// session id "s1".
const QJsonObject savedReply{{"job", QJsonObject{{"status", "complete"}}},
                             {"session", QJsonObject{{"id", "s1"}, {"title", "Weekly sync"}}},
                             {"audioSaved", true}};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in `_data` supplies the rows for the
// one it is named after. Each test builds its own temporary folders, Services and uploader, so no
// queue state passes from one to the next. Services is declared before the uploader in each of
// them, and is therefore destroyed after it, because the uploader's callbacks point into it.
class TestCaptureUploadFlows : public QObject
{
    Q_OBJECT

private slots:
    void pollingRenewsTheTokenOnce_data();
    void pollingRenewsTheTokenOnce();
    void whoHearsOfAFinishedCapture_data();
    void whoHearsOfAFinishedCapture();
    void connectivityFailureWhileOnlineBooksAResume();
    void streamedRecordingSkipsTheTransfer_data();
    void streamedRecordingSkipsTheTransfer();
    void refusedDirectUploadGivesTheStreamUp();
    void heldBackSendCarriesTheCurrentToken();
    void cancellingAbandonsTheRunningTransfer();
    void callerOfAResendDeletedMeanwhileIsLetGo();
    void overlappingPassesContinueAJobOnce();
    void storageRefusalsOnTheReferenceServer_data();
    void storageRefusalsOnTheReferenceServer();
    void refusedSignatureIsRenewedOnce_data();
    void refusedSignatureIsRenewedOnce();
};

// The first row counts as follows: request 1 is refused and renewed, request 2 is accepted,
// request 3 is refused and renewed again, request 4 is refused and ends the polling. That makes
// four requests and two renewals: an accepted answer earns the right to another renewal, but a
// second refusal in a row does not.
void TestCaptureUploadFlows::pollingRenewsTheTokenOnce_data()
{
    QTest::addColumn<QString>("renewed");
    QTest::addColumn<int>("jobRequests");
    QTest::addColumn<int>("renewals");
    // 401, then 202 with figures under the new token, then 401 twice in a row.
    QTest::newRow("renewed, then refused twice") << "fresh" << 4 << 2;
    QTest::newRow("renewal gives no token") << "" << 1 << 1;
}

// Restores a job that is waiting for the server and lets its polling run into refused tokens. The
// job must neither fail nor go on asking: it ends up booked on the retry schedule, still in its
// processing phase, with the last live figures kept.
void TestCaptureUploadFlows::pollingRenewsTheTokenOnce()
{
    QFETCH(QString, renewed);
    QFETCH(int, jobRequests);
    QFETCH(int, renewals);

    FakeServer server;
    const BundleKeys keys(server.baseUrl());
    QTemporaryDir dir;
    Services services;
    services.refreshed = renewed;
    // The processing phase together with a storage path makes the queue take up polling instead of
    // sending audio; no audio file exists in this test.
    const NativeCaptureUploadJob job = [] {
        NativeCaptureUploadJob j = makeJob(QStringLiteral("polled00000000000000000000000000"));
        j.phase = NativeCaptureUploadJob::Phase::processing;
        j.storagePath = QStringLiteral("me/polled.m4a");
        return j;
    }();
    int served = 0;
    server.on("GET", QStringLiteral("/api/jobs/") + job.captureId).handle([&](const RecordedRequest &) {
        ++served;
        // Only the second request is accepted, whatever token it carries. The renewals are thus
        // driven by the order of the requests, and the headers are checked separately below.
        if (served == 2) {
            return FakeReply::json(QJsonObject{
                {"job", QJsonObject{{"stage", "transcribing"}}},
                {"processing", QJsonObject{{"completedChunks", 2}, {"totalChunks", 5}, {"live", QJsonObject{{"attempt", 1}}}}}},
                202);
        }
        return FakeReply::json(QJsonObject{{"error", "Expired."}}, 401);
    });
    server.on("GET", QStringLiteral("/api/native/capture-status"), FakeReply::json(QJsonObject{{"stage", "transcribing"}}));

    NativeCaptureUploader uploader(dir.path(), Clock::shared(), nullptr, &services.account, services.make());
    // Saved before the restore starts, since that pass finds its work among the stored jobs.
    uploader.jobs().saveJob(job);
    Tasks::launch(uploader.restoreActiveJobs(), &uploader);

    QVERIFY(waitUntil([&] { return uploader.statuses().value(job.uploadFileName) == NativeCaptureUploadStatus::retryingSoon(); }));
    // Pauses of the pollers last 10 ms here, so one that was left running would have time for many
    // more requests within these 200 ms and would upset the count.
    QTest::qWait(200); // no poller may go on asking
    const auto asked = server.requestsTo("GET", QStringLiteral("/api/jobs/") + job.captureId);
    QCOMPARE(asked.size(), jobRequests);
    QCOMPARE(services.refreshCalls, renewals);
    // The first request goes out with the token the account already had; a renewal follows a
    // refusal and does not precede it.
    QCOMPARE(asked.first().header("Authorization"), QByteArray("Bearer old"));
    if (jobRequests > 1)
        QCOMPARE(asked.last().header("Authorization"), QByteArray("Bearer fresh"));

    // Booked on the retry schedule, still waiting for its server job.
    const auto saved = uploader.jobs().readJob(job.captureId);
    QVERIFY(saved.has_value());
    QCOMPARE(saved->phase, std::optional(NativeCaptureUploadJob::Phase::processing));
    // First attempt on the schedule, which goes with the 5.0 second wait checked next. That wait
    // never ends here, so the count can't move on while the test looks.
    QCOMPARE(saved->resendAttempts, std::optional(1));
    QVERIFY(services.waits.contains(5.0));
    // A booked retry is no final outcome, so the user is not told anything yet.
    QVERIFY(services.notices.isEmpty());

    const auto progress = uploader.progress(job.captureId);
    QVERIFY(progress.has_value());
    QCOMPARE(progress->status, std::optional(NativeCaptureUploadStatus::retryingSoon()));
    QCOMPARE(progress->headline(), QStringLiteral("Retrying"));
    // The figures 2 of 5 came with the accepted answer alone. They have to survive the two
    // refusals after it; in the other row no such answer ever arrived.
    if (jobRequests > 1) {
        QVERIFY(progress->live.has_value());
        QCOMPARE(progress->live->completedParts, 2);
        QCOMPARE(progress->live->totalParts, 5);
        QCOMPARE(progress->live->attempt, 1);
        QCOMPARE(progress->stage, NativeCaptureServerStage::transcribing);
    }

    // Cancelling drops every trace, the live figures included.
    waitTask(uploader.cancelUpload(job.captureId));
    // Checked at both places, the map of live figures and the combined progress, because the
    // latter could be empty while a stale entry stayed behind in the former.
    QVERIFY(!uploader.serverLive().contains(job.captureId));
    QVERIFY(!uploader.progress(job.captureId).has_value());
}

// Crosses three situations with a saved and a refused completion. Only the unchanged owner gets a
// notice. After an account switch nothing is reported at all, and a deleted capture that was saved
// after all still reaches the session list.
void TestCaptureUploadFlows::whoHearsOfAFinishedCapture_data()
{
    QTest::addColumn<QString>("meanwhile"); // what happens during the completion call
    QTest::addColumn<int>("completionStatus");
    QTest::addColumn<QString>("notice");     // empty: none
    QTest::addColumn<bool>("kept");          // a finished result is kept for its owner
    QTest::addColumn<int>("toSessionList");  // results handed to the session list
    QTest::addColumn<int>("markedFailed");

    QTest::newRow("own, saved") << "" << 200 << "Meeting saved | Weekly sync is ready in Sessions." << true << 1 << 0;
    QTest::newRow("own, refused") << "" << 400 << "Meeting not saved yet | Bad file. Import the file again to retry."
                                  << false << 0 << 1;
    QTest::newRow("other account, saved") << "switch" << 200 << "" << false << 0 << 0;
    QTest::newRow("other account, refused") << "switch" << 400 << "" << false << 0 << 0;
    // The session list removes a deleted capture's session on the server.
    QTest::newRow("deleted, saved") << "delete" << 200 << "" << false << 1 << 0;
    QTest::newRow("deleted, refused") << "delete" << 400 << "" << false << 0 << 0;
}

// Restores a job whose audio is already in storage, so the completion call is the next step. The
// answer is delayed, and the account switch or the deletion is slipped in while the call is under
// way. What counts is therefore the state when the answer arrives, not the one when the request
// was sent.
void TestCaptureUploadFlows::whoHearsOfAFinishedCapture()
{
    QFETCH(QString, meanwhile);
    QFETCH(int, completionStatus);
    QFETCH(QString, notice);
    QFETCH(bool, kept);
    QFETCH(int, toSessionList);
    QFETCH(int, markedFailed);

    FakeServer server;
    const BundleKeys keys(server.baseUrl());
    QTemporaryDir dir;
    Services services;
    NativeCaptureUploadJob job = makeJob(QStringLiteral("finished000000000000000000000000"));
    job.phase = NativeCaptureUploadJob::Phase::completing;
    job.storagePath = QStringLiteral("me/finished.m4a");
    const QJsonObject answer = completionStatus == 200 ? savedReply : QJsonObject{{"error", "Bad file."}};
    // The 300 ms are the window for the change: long enough for the test to notice the request and
    // act before the answer comes.
    server.on("POST", QStringLiteral("/api/uploads/complete"), FakeReply::json(answer, completionStatus).after(300ms));
    server.on("GET", QStringLiteral("/api/native/capture-status"), FakeReply::json(QJsonObject{{"stage", "saving"}}));

    NativeCaptureUploader uploader(dir.path(), Clock::shared(), nullptr, &services.account, services.make());
    uploader.jobs().saveJob(job);
    Tasks::launch(uploader.restoreActiveJobs(), &uploader);
    // Waits for the request to have reached the server. An earlier change would be seen before the
    // call and would test something else.
    QVERIFY(waitUntil([&] { return !server.requestsTo("POST", QStringLiteral("/api/uploads/complete")).isEmpty(); }));
    if (meanwhile == QLatin1String("switch"))
        services.accountId = QStringLiteral("someone-else");
    else if (meanwhile == QLatin1String("delete"))
        services.deleted.insert(job.captureId);

    QVERIFY(waitUntil([&] { return !uploader.isActive(job.captureId); }));
    // Leaves time for a late notice or result, so that the counts below also catch one too many.
    QTest::qWait(50);
    QCOMPARE(services.notices, notice.isEmpty() ? QStringList() : QStringList{notice});
    QCOMPARE(services.failures.size(), markedFailed);
    QCOMPARE(services.captures.size(), toSessionList);
    // Finished results are looked up by the upload file name, not by the capture id.
    QCOMPARE(uploader.finishedResult(job.uploadFileName).has_value(), kept);
    // What follows needs a kept result, which only the row "own, saved" has.
    if (!kept)
        return;

    // Kept per owner: another account never sees it, and a sign-out forgets it.
    QCOMPARE(uploader.finishedResult(job.uploadFileName)->id, QStringLiteral("s1"));
    services.accountId = QStringLiteral("someone-else");
    QVERIFY(!uploader.finishedResult(job.uploadFileName).has_value());
    services.accountId = QStringLiteral("me");
    QVERIFY(uploader.finishedResult(job.uploadFileName).has_value());
    uploader.forgetFinishedResults();
    QVERIFY(!uploader.finishedResult(job.uploadFileName).has_value());
}

// Uploads to an address that refuses the connection while the machine itself is online. A queue
// that waited for the network to come back would wait for ever, so the job has to be booked on the
// retry schedule instead, with its audio staged.
void TestCaptureUploadFlows::connectivityFailureWhileOnlineBooksAResume()
{
    // A port where nobody listens: the ticket request cannot connect.
    quint16 deadPort = 0;
    {
        // Listens just long enough to be given a free port. The end of the block closes the
        // socket, after which a connection to that port is refused at once instead of running into
        // a timeout.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        deadPort = probe.serverPort();
    }
    const BundleKeys keys(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(deadPort)));
    QTemporaryDir dir;
    QTemporaryDir source;
    const QString audio = source.filePath(QStringLiteral("talk.wav"));
    writeFile(audio, QByteArray(4096, 'a'));
    Services services;
    NativeCaptureUploader uploader(dir.path(), Clock::shared(), nullptr, &services.account, services.make());
    const NativeCaptureUploadJob job = makeJob(QStringLiteral("offline0000000000000000000000000"));

    QCOMPARE(captureErrorKind([&] { waitTask(uploader.upload(job, audio, AccountCalls::grantOf(QStringLiteral("old")))); }),
             NativeCaptureError::Kind::queuedForUpload);

    // Saved and booked: the network looked up, so no change of it would bring the job back.
    const auto saved = uploader.jobs().readJob(job.captureId);
    QVERIFY(saved.has_value());
    QCOMPARE(saved->resendAttempts, std::optional(1));
    // The time of the next try is stored with the job and not just held in the running wait.
    QVERIFY(saved->retryAfter.has_value());
    QVERIFY(services.waits.contains(5.0));
    QCOMPARE(uploader.statuses().value(saved->uploadFileName), NativeCaptureUploadStatus::retryingSoon());

    // Staged whole under its own name, private, with no partial copy left behind.
    const QString staged = uploader.jobs().filesDirectory() + QLatin1Char('/') + job.captureId + QStringLiteral("-talk.wav");
    // The same 4096 bytes as the source, so the copy is complete.
    QCOMPARE(QFileInfo(staged).size(), 4096);
    // The mask picks out the read bits of group and others; comparing with the empty set demands
    // that neither is set.
    QCOMPARE(QFile::permissions(staged) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    // Hidden files are listed too, so a leftover under a dotted name would show up as a second
    // entry.
    QCOMPARE(QDir(uploader.jobs().filesDirectory()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(staged).fileName()});
}

// The rows differ in whether the stream was given up and in the token the account has when the
// upload starts; an empty token means that nobody is signed in.
void TestCaptureUploadFlows::streamedRecordingSkipsTheTransfer_data()
{
    QTest::addColumn<bool>("gaveUp");
    QTest::addColumn<QString>("token");
    QTest::newRow("streamed") << false << "old";
    QTest::newRow("streamed, signed out meanwhile") << false << "";
    QTest::newRow("stream gave up") << true << "old";
}

// A recording whose parts went up while it was being made only needs the completion call. With a
// fallback mark in its stream folder it is sent whole instead. All three routes are scripted in
// every row, and the request counts at the end tell which way was taken.
void TestCaptureUploadFlows::streamedRecordingSkipsTheTransfer()
{
    QFETCH(bool, gaveUp);
    QFETCH(QString, token);

    FakeServer server;
    const BundleKeys keys(server.baseUrl());
    server.on("POST", QStringLiteral("/api/uploads/complete"), FakeReply::json(savedReply));
    // The 404 turns down the direct upload, which makes the queue fall back to posting the
    // recording whole to complete-recording.
    server.on("POST", QStringLiteral("/api/uploads/begin"), FakeReply::json(QJsonObject{{"error", "No."}}, 404));
    server.on("POST", QStringLiteral("/api/native/complete-recording"),
              FakeReply::json(QJsonObject{{"session", QJsonObject{{"id", "s1"}}}, {"audioSaved", true}}));
    QTemporaryDir dir;
    QTemporaryDir inbox;
    Services services;
    services.inbox = inbox.path();
    services.token = token;

    const QString audio = inbox.filePath(QStringLiteral("rec.m4a"));
    writeFile(audio, QByteArray(2048, 'm'));
    // The stream folder sits beside the recording and shares its base name: rec.m4a goes with
    // rec.capture-stream.
    QVERIFY(QDir(inbox.path()).mkdir(QStringLiteral("rec.capture-stream")));
    CaptureStreamOutbox::State state;
    state.captureId = QStringLiteral("stream-capture-1");
    // The same id as the signed-in account, so the stream belongs to the user who sends it.
    state.ownerId = QStringLiteral("me");
    state.client = QStringLiteral("macos");
    state.purpose = QStringLiteral("meeting");
    writeFile(inbox.filePath(QStringLiteral("rec.capture-stream/manifest.json")), state.encoded());
    // Marks the stream as given up after the manifest is written, so this row differs from the
    // first by the mark alone.
    if (gaveUp)
        CaptureStreamOutbox::markFallback(inbox.filePath(QStringLiteral("rec.capture-stream")), QStringLiteral("test"));

    NativeCaptureUploader uploader(dir.path(), Clock::shared(), nullptr, &services.account, services.make());
    // The job takes the id from the manifest, so both speak of the same capture.
    NativeCaptureUploadJob job = makeJob(state.captureId);
    std::optional<NativeCaptureResult> result;
    // The caller's grant is "old" in every row, even where the account has no token. In the
    // signed-out row the grant alone must not be enough to complete the capture.
    const auto kind = captureErrorKind([&] { result = waitTask(uploader.upload(job, audio, AccountCalls::grantOf(QStringLiteral("old")))); });

    if (token.isEmpty()) {
        // Nobody to complete it for now: the caller is let go and the job booked again.
        QVERIFY(!result.has_value());
        QCOMPARE(kind, NativeCaptureError::Kind::queuedForUpload);
        const auto saved = uploader.jobs().readJob(job.captureId);
        QVERIFY(saved.has_value());
        QCOMPARE(saved->phase, std::optional(NativeCaptureUploadJob::Phase::completing));
        // The recording stays in the inbox and is not staged elsewhere, as there may be no need to
        // send its audio at all.
        QCOMPARE(saved->location, NativeCaptureUploadJob::Location::recordingInbox);
        QCOMPARE(saved->resendAttempts, std::optional(1));
        QVERIFY(services.waits.contains(5.0));
        // Without a token nothing is tried, not even the completion call.
        QVERIFY(server.requests().isEmpty());
        return;
    }
    QVERIFY(result.has_value());
    QCOMPARE(result->id, QStringLiteral("s1"));
    // The inbox copy is removed by its plain file name, and only once the capture is saved; the
    // signed-out row returned above.
    QCOMPARE(services.removedInbox, QStringList{QStringLiteral("rec.m4a")});
    QVERIFY(!QFile::exists(uploader.jobs().jobPath(job.captureId)));
    // The two ways exclude each other: a stream that held makes one completion call and no other
    // request on these routes, a given-up one asks for a ticket once and then posts the recording
    // once.
    QCOMPARE(server.requestsTo("POST", QStringLiteral("/api/uploads/complete")).size(), gaveUp ? 0 : 1);
    QCOMPARE(server.requestsTo("POST", QStringLiteral("/api/uploads/begin")).size(), gaveUp ? 1 : 0);
    QCOMPARE(server.requestsTo("POST", QStringLiteral("/api/native/complete-recording")).size(), gaveUp ? 1 : 0);
}

// A backend that takes no direct uploads: the in-window recording's stream is given up (with
// the answer as its reason) and the recording goes up whole.
void TestCaptureUploadFlows::refusedDirectUploadGivesTheStreamUp()
{
    FakeServer server;
    const BundleKeys keys(server.baseUrl());
    // A 501 with an empty body, so the reason written to the marker has to be made from the status
    // code.
    server.on("POST", QStringLiteral("/api/uploads/begin"), FakeReply::json(QJsonObject{}, 501));
    server.on("POST", QStringLiteral("/api/native/complete-recording"),
              FakeReply::json(QJsonObject{{"session", QJsonObject{{"id", "s1"}}}, {"audioSaved", true}}));
    QTemporaryDir dir;
    QTemporaryDir inbox;
    Services services;
    services.inbox = inbox.path();
    const QString audio = inbox.filePath(QStringLiteral("rec.m4a"));
    writeFile(audio, QByteArray(2048, 'm'));
    // A stream folder whose manifest never came: the recording is sent whole.
    QVERIFY(QDir(inbox.path()).mkdir(QStringLiteral("rec.capture-stream")));
    QNetworkAccessManager network;
    // Works with the same account and server as the queue. The uploader gets a bare pointer to it,
    // so it is declared first and destroyed last.
    NativeProgressiveCapture progressive({&services.account, server.baseUrl(), &network});
    NativeCaptureUploader::Services s = services.make();
    s.progressive = &progressive;
    NativeCaptureUploader uploader(dir.path(), Clock::shared(), nullptr, &services.account, s);

    NativeCaptureUploadJob job = makeJob(QStringLiteral("refused-1"));
    // Replaces the name from makeJob with that of the recording in the inbox.
    job.uploadFileName = QStringLiteral("rec.m4a");
    const NativeCaptureResult result = waitTask(uploader.upload(job, audio, AccountCalls::grantOf(QStringLiteral("old"))));
    QCOMPARE(result.id, QStringLiteral("s1"));
    // Asked through the audio path: the state is read from the folder beside the file, so it holds
    // without the object that wrote it.
    QVERIFY(NativeProgressiveCapture::isFallback(audio));
    QFile marker(inbox.filePath(QStringLiteral("rec.capture-stream/fallback.json")));
    QVERIFY(marker.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(marker.readAll()).object().value("reason").toString(),
             QStringLiteral("Direct upload HTTP 501"));
    // Given up once and sent once; the refusal must not lead to a second copy of the recording.
    QCOMPARE(server.requestsTo("POST", QStringLiteral("/api/native/complete-recording")).size(), 1);
}

// A busy answer holds the next send back for a minute; when it goes, it carries the token of
// that moment, not the one it was built with.
void TestCaptureUploadFlows::heldBackSendCarriesTheCurrentToken()
{
    FakeServer server;
    const BundleKeys keys(server.baseUrl());
    server.on("POST", QStringLiteral("/api/uploads/begin"), FakeReply::json(QJsonObject{{"error", "No."}}, 404));
    // Replies are used up in order: the first send is told the server is busy, the second
    // succeeds.
    server.on("POST", QStringLiteral("/api/native/complete-recording"))
        .reply(FakeReply::json(QJsonObject{{"error", "Busy."}}, 503))
        .reply(FakeReply::json(QJsonObject{{"session", QJsonObject{{"id", "s1"}}}, {"audioSaved", true}}));
    server.on("GET", QStringLiteral("/api/health"), FakeReply::json(QJsonObject{}));
    QTemporaryDir dir;
    QTemporaryDir source;
    const QString audio = source.filePath(QStringLiteral("talk.wav"));
    writeFile(audio, QByteArray(1024, 'a'));
    Services services;
    // The held-back send has to go out within the test, so the minute passes in 10 ms, and the
    // token changes at its start.
    services.longWaitsPass = true;
    services.tokenAfterWait = QStringLiteral("newer");
    NativeCaptureUploader uploader(dir.path(), Clock::shared(), nullptr, &services.account, services.make());
    const NativeCaptureUploadJob job = makeJob(QStringLiteral("heldback000000000000000000000000"));

    // The busy answer lets the caller go; the job goes on by itself.
    QCOMPARE(captureErrorKind([&] { waitTask(uploader.upload(job, audio, AccountCalls::grantOf(QStringLiteral("old")))); }),
             NativeCaptureError::Kind::queuedForUpload);
    QVERIFY(waitUntil([&] { return !services.captures.isEmpty(); }));
    // A range, because the time already gone since the busy answer is taken off the minute: 59.8
    // matches, while a 5 second retry does not.
    QVERIFY(std::any_of(services.waits.cbegin(), services.waits.cend(), [](double w) { return w > 55 && w <= 60; }));
    const auto sends = server.requestsTo("POST", QStringLiteral("/api/native/complete-recording"));
    QCOMPARE(sends.size(), 2);
    QCOMPARE(sends.at(0).header("Authorization"), QByteArray("Bearer old"));
    // Proves that the header is set when the request leaves. A request kept ready since before the
    // wait would still carry "old".
    QCOMPARE(sends.at(1).header("Authorization"), QByteArray("Bearer newer"));
    QCOMPARE(uploader.finishedResult(job.captureId + QStringLiteral("-talk.wav"))->id, QStringLiteral("s1"));
}

// Cancels while the audio is on its way to storage. The held reply keeps the transfer running for
// as long as needed, so its end can only come from the cancellation.
void TestCaptureUploadFlows::cancellingAbandonsTheRunningTransfer()
{
    FakeServer server;
    const BundleKeys keys(server.baseUrl());
    // Storage on a server of its own: its connections are the upload's alone, whatever else
    // the queue asks the backend meanwhile. The upload is never answered.
    FakeServer storage;
    server.on("POST", QStringLiteral("/api/uploads/begin"),
              FakeReply::json(QJsonObject{{"uploadUrl", storage.url(QStringLiteral("/signed/put")).toString()},
                                          {"path", "me/cancelled.m4a"}}));
    // The test keeps no hold of the gate and never opens it, so the request stays unanswered.
    storage.on("PUT", QStringLiteral("/signed/put"), FakeReply::withStatus(200).heldBy(std::make_shared<ReplyGate>()));
    QTemporaryDir dir;
    QTemporaryDir source;
    const QString audio = source.filePath(QStringLiteral("talk.wav"));
    writeFile(audio, QByteArray(256 * 1024, 'a'));
    Services services;
    NativeCaptureUploader uploader(dir.path(), Clock::shared(), nullptr, &services.account, services.make());
    const NativeCaptureUploadJob job = makeJob(QStringLiteral("cancelled0000000000000000000000"));

    // Stays empty until one of the two callbacks below runs: "result" stands for success, anything
    // else is the text of the error.
    std::optional<QString> outcome;
    Tasks::launch<NativeCaptureResult>(uploader.upload(job, audio, AccountCalls::grantOf(QStringLiteral("old"))), &uploader,
                                       [&](NativeCaptureResult) { outcome = QStringLiteral("result"); },
                                       [&](const QString &message) { outcome = message; });
    // Cancelling before the PUT has arrived would only stop the preparations, not a running
    // transfer.
    QVERIFY(waitUntil([&] { return !storage.requestsTo("PUT", QStringLiteral("/signed/put")).isEmpty(); }));
    QCOMPARE(storage.openConnections(), 1);
    waitTask(uploader.cancelUpload(job.captureId));

    // The caller hears of the cancellation, and the upload's connection goes at once.
    QVERIFY(waitUntil([&] { return outcome.has_value(); }));
    QVERIFY(*outcome != QStringLiteral("result"));
    // With the reply held back, the connection closes only if the uploader drops it.
    QVERIFY(waitUntil([&] { return storage.openConnections() == 0; }));
    QVERIFY(!uploader.isActive(job.captureId));
    // The staged copy goes with the job; otherwise cancelled recordings would pile up in the
    // queue's folder.
    QVERIFY(!QFile::exists(uploader.jobs().filesDirectory() + QLatin1Char('/') + job.captureId + QStringLiteral("-talk.wav")));
    QVERIFY(services.notices.isEmpty());
}

// A caller joins a capture the server is processing; the server wants the audio again, and the
// user deletes the capture just then: the resend stops, and the caller is not left waiting.
void TestCaptureUploadFlows::callerOfAResendDeletedMeanwhileIsLetGo()
{
    FakeServer server;
    const BundleKeys keys(server.baseUrl());
    QTemporaryDir dir;
    QTemporaryDir source;
    const QString audio = source.filePath(QStringLiteral("talk.wav"));
    writeFile(audio, QByteArray(1024, 'a'));
    Services services;
    NativeCaptureUploadJob job = makeJob(QStringLiteral("resent00000000000000000000000000"));
    // Deletes the capture and asks for the audio in one step, so the queue learns of both at the
    // same moment. Deleting it earlier or later would miss the point between the decision to
    // resend and the resend itself.
    server.on("GET", QStringLiteral("/api/jobs/") + job.captureId).handle([&](const RecordedRequest &) {
        services.deleted.insert(job.captureId);
        return FakeReply::json(QJsonObject{{"uploadNeeded", true}}, 202);
    });
    NativeCaptureUploader uploader(dir.path(), Clock::shared(), nullptr, &services.account, services.make());
    // The stored job has the same capture id as the one passed to upload(). That is what makes the
    // caller join the running job instead of starting a new one.
    NativeCaptureUploadJob processing = job;
    processing.uploadFileName = job.captureId + QStringLiteral("-talk.wav");
    processing.phase = NativeCaptureUploadJob::Phase::processing;
    processing.storagePath = QStringLiteral("me/resent.m4a");
    uploader.jobs().saveJob(processing);

    std::optional<QString> outcome;
    Tasks::launch<NativeCaptureResult>(uploader.upload(job, audio, AccountCalls::grantOf(QStringLiteral("old"))), &uploader,
                                       [&](NativeCaptureResult) { outcome = QStringLiteral("result"); },
                                       [&](const QString &message) { outcome = message; });
    QVERIFY(waitUntil([&] { return outcome.has_value(); }));
    QVERIFY(*outcome != QStringLiteral("result"));
    // No ticket was asked for, so the resend stopped before its first request.
    QCOMPARE(server.requestsTo("POST", QStringLiteral("/api/uploads/begin")).size(), 0);
    QVERIFY(services.notices.isEmpty());
}

// Starts two restore passes back to back over the same stored job. It must be claimed by one of
// them before anything is awaited, or both would complete it and the user would be told twice.
void TestCaptureUploadFlows::overlappingPassesContinueAJobOnce()
{
    FakeServer server;
    const BundleKeys keys(server.baseUrl());
    server.on("POST", QStringLiteral("/api/uploads/complete"), FakeReply::json(savedReply));
    QTemporaryDir dir;
    Services services;
    // Keeps the first pass suspended on its token while the second one begins; with an immediate
    // answer the overlap might not occur.
    services.tokenDelayMs = 100;
    NativeCaptureUploadJob job = makeJob(QStringLiteral("overlap000000000000000000000000"));
    job.phase = NativeCaptureUploadJob::Phase::completing;
    job.storagePath = QStringLiteral("me/overlap.m4a");
    NativeCaptureUploader uploader(dir.path(), Clock::shared(), nullptr, &services.account, services.make());
    uploader.jobs().saveJob(job);

    // At launch and as the window comes to the front, say.
    Tasks::launch(uploader.restoreActiveJobs(), &uploader);
    Tasks::launch(uploader.restoreActiveJobs(), &uploader);
    QVERIFY(waitUntil([&] { return !services.captures.isEmpty(); }));
    // Longer than the token delay of 100 ms, so a second completion call that was still under way
    // would have arrived and be counted.
    QTest::qWait(300);
    QCOMPARE(server.requestsTo("POST", QStringLiteral("/api/uploads/complete")).size(), 1);
    QCOMPARE(services.notices.size(), 1);
}

// The storage's refusals on the reference tus server: an expiry shorter than the upload, a
// piece refused before its body is read, a creation over the maximum. Each ends the job with
// the refusal's own sentence; nothing is sent after it.
void TestCaptureUploadFlows::storageRefusalsOnTheReferenceServer_data()
{
    QTest::addColumn<int>("what"); // 0 short expiry, 1 piece refused, 2 over the maximum
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<int>("posts");
    // A discarded upload is created anew until the limit is reached, so the number of creations
    // equals that limit; the other two rows stop after the first one.
    QTest::newRow("expiry shorter than the upload")
        << 0 << "The storage service discarded the upload again before it was complete."
        << TovrinResumableUpload::maximumUploads;
    QTest::newRow("piece refused before its body") << 1 << "The storage service keeps refusing a piece of the upload." << 1;
    QTest::newRow("creation over the maximum") << 2 << "This file is too large to upload." << 1;
}

// Runs the real protocol against the reference server and checks both ends: the sentence that
// reaches the user, and the server's log for requests that should not have been made.
void TestCaptureUploadFlows::storageRefusalsOnTheReferenceServer()
{
    QFETCH(int, what);
    QFETCH(QString, sentence);
    QFETCH(int, posts);
    // A missing server fails the test instead of skipping it, so the absence can't go unnoticed.
    QVERIFY2(TusReferencePeer::installed(), "The reference tus server is not installed: run scripts/install-deps.");
    // Two pieces: the second is the one that comes too late.
    const qint64 size = TovrinResumableUpload::maximumChunkBytes + 1000;
    TusReferencePeer peer;
    TusReferencePeer::Settings settings;
    // Each PATCH is held for 1500 ms, but an upload expires after 1000 ms, so it is gone before
    // its second piece can follow.
    if (what == 0) {
        settings.expiryMs = 1000;
        settings.holdPatchMs = 1500;
    }
    // One byte below the file's size: the smallest excess that still has to be refused.
    if (what == 2)
        settings.maxSize = size - 1;
    QVERIFY(peer.start(settings));
    if (what == 1)
        peer.refuse("PATCH");

    FakeServer server;
    const BundleKeys keys(server.baseUrl());
    // The ticket offers a resumable address on the reference server beside the plain one. The
    // plain address has no scripted answer, so the upload is meant to go the resumable way.
    server.on("POST", QStringLiteral("/api/uploads/begin"),
              FakeReply::json(QJsonObject{{"uploadUrl", server.url(QStringLiteral("/put")).toString()},
                                          {"resumableUrl", peer.endpoint().toString()},
                                          {"uploadToken", "sig"}, {"bucket", "recordings"}, {"path", "me/talk.wav"}}));
    server.on("POST", QStringLiteral("/api/uploads/complete"), FakeReply::json(savedReply));
    QTemporaryDir dir;
    QTemporaryDir source;
    const QString audio = source.filePath(QStringLiteral("talk.wav"));
    writeFile(audio, QByteArray(size, 'a'));
    Services services;
    // The expiry row needs several attempts, and these only follow one another if the waits
    // between them end.
    services.longWaitsPass = true;
    NativeCaptureUploader uploader(dir.path(), Clock::shared(), nullptr, &services.account, services.make());
    const NativeCaptureUploadJob job = makeJob(QStringLiteral("refused000000000000000000000000%1").arg(what));

    // The caller hears it, or, once a retry let it go, the session list.
    std::optional<QString> outcome;
    Tasks::launch<NativeCaptureResult>(uploader.upload(job, audio, AccountCalls::grantOf(QStringLiteral("old"))), &uploader,
                                       [&](NativeCaptureResult) { outcome = QStringLiteral("result"); },
                                       [&](const QString &message) { outcome = message; });
    const QString queued = NativeCaptureError::queuedForUpload().userMessage();
    // There are two ways to the final word. If the caller was let go with the "queued" sentence,
    // that is not the refusal yet, and the wait goes on until the session list has been told.
    QVERIFY(waitUntil([&] { return outcome && (*outcome != queued || !services.failures.isEmpty()); }));
    // Takes everything after the first ": " of "id: sentence", so a sentence that contains the
    // separator itself stays whole.
    const QString heard = *outcome == queued ? services.failures.value(0).section(QStringLiteral(": "), 1) : *outcome;
    QCOMPARE(heard, sentence);
    QVERIFY(waitUntil([&] { return !uploader.isActive(job.captureId); }));
    // A refusal is final: the job's record is removed, so no later restore can try it again.
    QVERIFY(!QFile::exists(uploader.jobs().jobPath(job.captureId)));
    QCOMPARE(peer.count(QStringLiteral("POST")), posts);
    // The log is checked line by line. With a refused piece, a line that is neither HEAD nor POST
    // has to end in " 0", so nothing beyond the first piece was tried; after a refused creation no
    // PATCH may appear.
    for (const QString &line : peer.log()) {
        // Refused at the first piece; nothing follows a creation over the maximum.
        if (what != 0)
            QVERIFY2(line.startsWith("HEAD ") || line.startsWith("POST ") || line.endsWith(" 0"), qPrintable(line));
        if (what == 2)
            QVERIFY2(!line.startsWith("PATCH "), qPrintable(line));
    }
    // Completing an upload that never arrived would have the server look for audio that isn't
    // there.
    QCOMPARE(server.requestsTo("POST", QStringLiteral("/api/uploads/complete")).size(), 0);
}

// Two kinds of refusal: `refusals` answers a number of requests with 401 whatever their ticket,
// `signatures` refuses particular tickets for good. An empty sentence stands for a saved capture.
void TestCaptureUploadFlows::refusedSignatureIsRenewedOnce_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<int>("refusals");     // requests of that method answered 401
    QTest::addColumn<int>("signatures");   // tickets refused from their first piece on (sig-1, sig-2)
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("sentence"); // empty: saved
    QTest::addColumn<int>("sent");         // requests of that method the uploader sent to the storage
    const QString refused = QStringLiteral("The storage service refused the upload (HTTP 401).");
    const qint64 twoPieces = TovrinResumableUpload::maximumChunkBytes + 1000;
    // The HEAD before the second piece, the creation.
    QTest::newRow("HEAD refused once") << QByteArray("HEAD") << 1 << 0 << twoPieces << QString() << 2;
    // The first creation is refused, the ticket is renewed, the second creation is refused as
    // well, and that ends the job: two requests, no third.
    QTest::newRow("POST refused twice") << QByteArray("POST") << 2 << 0 << twoPieces << refused << 2;
    // A piece small enough that its 401 comes back; a whole piece, whose 401 goes down with the
    // connection and is heard on the HEAD after it.
    QTest::newRow("PATCH refused once") << QByteArray("PATCH") << 1 << 0 << qint64(1000) << QString() << 2;
    // Three pieces are sent: the first one under sig-1, which is refused, then both pieces under
    // sig-2.
    QTest::newRow("PATCH's ticket refused") << QByteArray("PATCH") << 0 << 1 << twoPieces << QString() << 3;
    // The first piece goes out once under each ticket and is refused both times, so the second
    // piece is never reached.
    QTest::newRow("PATCH's renewed ticket refused too") << QByteArray("PATCH") << 0 << 2 << twoPieces << refused << 2;
}

// Lets the storage refuse the upload's signature at a chosen request. The uploader has to fetch
// one new ticket straight away and repeat the request; a second refusal is final and reaches the
// caller in its own words.
void TestCaptureUploadFlows::refusedSignatureIsRenewedOnce()
{
    QFETCH(QByteArray, method);
    QFETCH(int, refusals);
    QFETCH(int, signatures);
    QFETCH(qint64, size);
    QFETCH(QString, sentence);
    QFETCH(int, sent);
    QVERIFY2(TusReferencePeer::installed(), "The reference tus server is not installed: run scripts/install-deps.");
    TusReferencePeer peer;
    QVERIFY(peer.start({}));
    if (refusals > 0)
        peer.refuseSignature(method, refusals);
    // Counts from 1 to match the tickets handed out below. One refused signature leaves sig-2
    // valid, two refuse them both.
    for (int i = 1; i <= signatures; ++i)
        peer.refuseSignatureFromPiece("sig-" + QByteArray::number(i));

    // Set up before the upload starts, so that its first request is counted as well. It watches
    // the session of this thread, where the uploader runs, and so counts what was sent and not
    // what the peer took in.
    peer.countRequestsOf(HTTPSend::threadSession());

    FakeServer server;
    const BundleKeys keys(server.baseUrl());
    // The tickets differ in their token alone; address, bucket and path stay the same, so a
    // renewal changes nothing but the signature.
    auto ticket = [&](const char *signature) {
        return FakeReply::json(QJsonObject{{"uploadUrl", server.url(QStringLiteral("/put")).toString()},
                                           {"resumableUrl", peer.endpoint().toString()},
                                           {"uploadToken", signature}, {"bucket", "recordings"}, {"path", "me/talk.wav"}});
    };
    server.on("POST", QStringLiteral("/api/uploads/begin")).reply(ticket("sig-1")).reply(ticket("sig-2"));
    server.on("POST", QStringLiteral("/api/uploads/complete"), FakeReply::json(savedReply));
    QTemporaryDir dir;
    QTemporaryDir source;
    const QString audio = source.filePath(QStringLiteral("talk.wav"));
    writeFile(audio, QByteArray(size, 'a'));
    // A wait of the retry schedule never ends here: the outcome comes only from a renewal at once.
    Services services;
    NativeCaptureUploader uploader(dir.path(), Clock::shared(), nullptr, &services.account, services.make());
    const NativeCaptureUploadJob job = makeJob(QStringLiteral("unsigned0000000000000000000000000"));

    // Success is stored as an empty string, the same value the rows use for "saved", so one
    // comparison covers both outcomes.
    std::optional<QString> outcome;
    Tasks::launch<NativeCaptureResult>(uploader.upload(job, audio, AccountCalls::grantOf(QStringLiteral("old"))), &uploader,
                                       [&](NativeCaptureResult) { outcome = QString(); },
                                       [&](const QString &message) { outcome = message; });
    QVERIFY(waitUntil([&] { return outcome.has_value(); }));
    QCOMPARE(*outcome, sentence);
    // The caller may hear the outcome before the job is put away; the checks on its record have to
    // wait for that.
    QVERIFY(waitUntil([&] { return !uploader.isActive(job.captureId); }));
    // One renewal: a second ticket, and the refused request sent once more.
    QCOMPARE(server.requestsTo("POST", QStringLiteral("/api/uploads/begin")).size(), 2);
    // Counted per row: HEAD refused once gives 2, the refused request and its repeat.
    QCOMPARE(peer.sent(QString::fromLatin1(method)), sent);
    QCOMPARE(server.requestsTo("POST", QStringLiteral("/api/uploads/complete")).size(), sentence.isEmpty() ? 1 : 0);
    // Holds for both outcomes: neither a saved nor a finally refused capture leaves a job behind.
    QVERIFY(!QFile::exists(uploader.jobs().jobPath(job.captureId)));
}

// Runs the tests with a QCoreApplication, which provides the event loop the coroutines and sockets
// need but no display. The moc output is included below because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_GUILESS_MAIN(TestCaptureUploadFlows)
#include "tst_captureuploadflows.moc"
