// The capture upload queue: its job files, capture ids, retry waits, the restore of saved jobs
// and an import that survives the death of the process that was sending it.

#include "BundleKeys.h"
#include "FakeAccount.h"
#include "WaitTask.h"
#include "LocalBackendFixture.h"
#include "uploads/NativeCaptureRetrySchedule.h"
#include "uploads/NativeCaptureUploadJobCodec.h"
#include "uploads/NativeCaptureUploader.h"

#include "backend/NativeCaptureError.h"
#include "platform/Clock.h"
#include "platform/NetworkPath.h"
#include "platform/Tasks.h"

#include <QCoroTimer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <chrono>

namespace {

// The codec returns an optional, and it is dereferenced here without a check, so the text must be
// in a form the codec reads, such as 2025-03-04T09:15:00Z.
QDateTime at(const char *text)
{
    return *NativeCaptureUploadJobCodec::parseDate(QString::fromLatin1(text));
}

// The baseline job for these tests. Origin, owner, phase, retryAfter and the transfer fields are
// left unset on purpose: codecReading() changes one key at a time and counts on the others being
// absent. The upload name starts with the capture id, as a staged copy's name does.
NativeCaptureUploadJob freshJob(const QString &id = QStringLiteral("0123456789abcdef0123456789abcdef"))
{
    NativeCaptureUploadJob job;
    job.captureId = id;
    job.uploadFileName = id + QStringLiteral("-talk.wav");
    job.fileName = QStringLiteral("talk.wav");
    job.mimeType = QStringLiteral("audio/wav");
    job.title = QStringLiteral("Weekly sync");
    job.durationMs = 61000;
    job.purpose = NativeCapturePurpose::Meeting;
    job.authenticated = true;
    job.createdAt = at("2025-03-04T09:15:00Z");
    return job;
}

// A WAV file of silence of the given size (at least the header).
void writeWav(const QString &path, qint64 bytes)
{
    QFile file(path);
    // A failed check leaves just this helper. The calling test is marked as failed but runs on
    // without the file.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The header written below is 44 bytes long, so bytes must be at least 44 or the unsigned size
    // wraps around. For 4096 bytes the data part is 4052.
    const quint32 dataSize = quint32(bytes - 44);
    // Both helpers copy the number's bytes as they lie in memory, which gives the little-endian
    // order WAV needs on a little-endian machine.
    auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); };
    // The RIFF length leaves out its own first 8 bytes, hence 36 plus the data. The format is PCM,
    // one channel, 16000 samples a second at 16 bits, so 2 bytes a sample and 32000 bytes a
    // second.
    file.write("RIFF" + le32(36 + dataSize) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(16000) + le32(32000)
               + le16(2) + le16(16) + "data" + le32(dataSize));
    // Written in blocks of 1 MiB so that a large file needs no buffer of its own size. The 13 MiB
    // + 17 byte file goes out as twelve full blocks and one of 1048549 bytes.
    const QByteArray block(1 << 20, '\0');
    qint64 left = dataSize;
    while (left > 0) {
        const qint64 n = std::min<qint64>(left, block.size());
        file.write(block.constData(), n);
        left -= n;
    }
}

// The queue's services over a local backend account, recording what the queue tells others.
struct Recorder
{
    FakeAccount account;
    // These two are references into the account, so a test that sets them changes the very account
    // the uploader was given.
    QString &token = account.accessToken;
    QString &accountId = account.id;
    QSet<QString> deleted;
    QStringList failures;            // "id: message"
    QList<NativeCaptureResult> captures;
    QStringList placeholders;
    QStringList notices;
    // Every wait asked for, in seconds and in order. Short poller pauses are in here too, so a
    // test that checks the schedule has to filter them out.
    QList<double> waits;
    ManualClock *clock = nullptr;    // advanced by every wait when set
    bool instantWaits = false;

    // The callbacks hold a pointer to this recorder, so it must outlive the uploader. The tests
    // get that by declaring it first, which destroys it last.
    NativeCaptureUploader::Services services()
    {
        NativeCaptureUploader::Services s;
        // A renewal hands out the same token.
        account.onRefreshed = [this]() -> QCoro::Task<QString> { co_return QString(token); };
        s.deletedCaptureIds = [this] { return deleted; };
        s.upsertPlaceholder = [this](const NativeSessionRecord &r) { placeholders.append(r.id); };
        s.upsertCapture = [this](const NativeCaptureResult &r) { captures.append(r); };
        s.markCaptureFailed = [this](const QString &id, const QString &m) { failures.append(id + QStringLiteral(": ") + m); };
        s.notify = [this](const QString &t, const QString &b) { notices.append(t + QStringLiteral(" | ") + b); };
        s.inboxDirectory = [] { return QString(); };
        // With instantWaits off, a wait above 4.5 s really lasts ten minutes, longer than any
        // waitFor() limit here, so a booked job stays booked for the rest of the test. Shorter
        // pauses take 100 ms whatever they asked for.
        s.sleep = [this](double seconds) -> QCoro::Task<> {
            waits.append(seconds);
            // The shortest wait of the retry schedule is 5 s, so 4.5 separates the schedule from
            // the pollers. A wait of 300 s moves the manual clock by 300000 ms and takes about 1
            // ms of real time.
            if (instantWaits && seconds > 4.5) {
                if (clock)
                    clock->advance(qint64(seconds * 1000));
                // The clock has already moved when this suspends, so the code that resumes after
                // the wait finds its retry time reached.
                co_await QCoro::sleepFor(std::chrono::milliseconds(1));
                co_return;
            }
            // Pollers and long waits run at a short real pace.
            co_await QCoro::sleepFor(std::chrono::milliseconds(seconds > 4.5 ? 600'000 : 100));
        };
        return s;
    }
};

// Polls through qWait(), which runs the event loop; without it the uploader's coroutines and
// network replies would stand still. The condition is tested before the time limit, so one that
// comes true during the last pause still counts.
template<typename Predicate>
bool waitFor(Predicate done, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// A missing or unparsable file gives an empty object, whose numbers read as 0. The import test
// polls a job file this way before the child process has written it.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

// The slots share one backend and run in the order declared. Tests that set up failing or slow
// replies reset the backend when done, but a check that fails earlier returns before that point,
// so the last two tests also reset it first.
class TestCaptureUploadQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void codecRoundTrip();
    void codecReading_data();
    void codecReading();
    void captureIdFollowsTheRule();
    void retryWaits();
    void completionFailuresFollowTheRetryWaits();
    void restorePassOverEveryOrphanState();
    void sweepKeepsWhatJobsClaim();
    void transferProgressCountsWithinTheWholeFile();
    void importKilledMidUploadFinishesAfterRestart();

private:
    LocalBackendFixture m_backend;
    QString m_token;
    QString m_accountId;
};

// Qt Test calls this before the other slots and runs none of them if a check fails here, so they
// can use the token and account id without testing them again.
void TestCaptureUploadQueue::initTestCase()
{
    QVERIFY(m_backend.start());
    const LocalBackendUser demo = m_backend.user();
    m_token = demo.accessToken;
    m_accountId = demo.id;
    QVERIFY(!m_token.isEmpty());
    QVERIFY(!m_accountId.isEmpty());
}

void TestCaptureUploadQueue::codecRoundTrip()
{
    NativeCaptureUploadJob fresh = freshJob();
    fresh.ownerUserId = QStringLiteral("user-1");
    fresh.origin = NativeAudioOrigin::upload;
    // Exactly 13 keys: a field that is not set is left out of the file, not written as null, while
    // authRetries is written even at its default.
    QStringList keys = NativeCaptureUploadJobCodec::toJson(fresh).keys();
    keys.sort();
    QStringList expected{"captureId", "uploadFileName", "location", "fileName", "mimeType", "title", "durationMs",
                         "purpose", "authenticated", "createdAt", "authRetries", "ownerUserId", "origin"};
    expected.sort();
    QCOMPARE(keys, expected);
    QCOMPARE(NativeCaptureUploadJobCodec::toJson(fresh).value("createdAt").toString(), QStringLiteral("2025-03-04T09:15:00Z"));
    QVERIFY(fresh.isImportedFile());

    NativeCaptureUploadJob full = fresh;
    full.location = NativeCaptureUploadJob::Location::recordingInbox;
    full.purpose = NativeCapturePurpose::Lecture;
    full.authRetries = 1;
    full.busyRetries = 2;
    full.retryAfter = at("2025-03-04T10:00:00Z");
    full.resendAttempts = 7;
    full.phase = NativeCaptureUploadJob::Phase::processing;
    full.uploadURL = QStringLiteral("https://storage.example/sign?token=x");
    full.storagePath = QStringLiteral("u/c.m4a");
    full.signedAt = at("2025-03-04T09:16:00Z");
    full.directRetries = 3;
    full.tusEndpoint = QStringLiteral("https://storage.example/resumable");
    full.tusToken = QStringLiteral("tok");
    full.tusBucket = QStringLiteral("recordings");
    full.tusURL = QStringLiteral("https://storage.example/resumable/abc");
    // The numbers describe the last piece of an upload: 6291456 bytes (6 MiB) confirmed and 1000
    // to go make the total of 6292456.
    full.tusOffset = 6291456;
    full.tusChunkLength = 1000;
    full.tusTotal = 6292456;
    full.tusChunkPath = QStringLiteral("/x/files/tus-c.chunk");
    QVERIFY(!full.isImportedFile()); // an inbox recording is never an imported file
    // The 13 keys of the fresh job plus the 16 optional fields set above. Location, purpose and
    // authRetries were already among the 13, so they add nothing. A new job field changes this
    // count and needs a value above, or the round trip does not cover it.
    QCOMPARE(NativeCaptureUploadJobCodec::toJson(full).size(), 29);
    const auto back = NativeCaptureUploadJobCodec::decode(NativeCaptureUploadJobCodec::encode(full));
    QVERIFY(back.has_value());
    QVERIFY(*back == full);
    // The sparse job must come back equal as well, so absent keys have to read as unset and not as
    // zero or empty text.
    QCOMPARE(NativeCaptureUploadJobCodec::decode(NativeCaptureUploadJobCodec::encode(fresh)), std::optional(fresh));
}

void TestCaptureUploadQueue::codecReading_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value"); // undefined removes the key
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("origin"); // -1 absent, 0 recording, 1 upload

    const QJsonValue gone(QJsonValue::Undefined);
    // Origin is read leniently. Without the key it stays unset, "upload" is an upload, and
    // anything else, be it the text "imported" or the number 3, counts as a recording and does not
    // cost the job.
    QTest::newRow("no origin") << QStringLiteral("origin") << gone << true << -1;
    QTest::newRow("origin upload") << QStringLiteral("origin") << QJsonValue("upload") << true << 1;
    QTest::newRow("origin other text") << QStringLiteral("origin") << QJsonValue("imported") << true << 0;
    QTest::newRow("origin number") << QStringLiteral("origin") << QJsonValue(3) << true << 0;
    // A null is the same as an absent key for this optional date, while a null in the required
    // title below makes the job unreadable.
    QTest::newRow("retryAfter null") << QStringLiteral("retryAfter") << QJsonValue(QJsonValue::Null) << true << -1;
    QTest::newRow("unknown key") << QStringLiteral("somethingElse") << QJsonValue(1) << true << -1;
    // Required although its usual value is 0: a job file without it is refused, not filled in with
    // a default.
    QTest::newRow("no authRetries") << QStringLiteral("authRetries") << gone << false << -1;
    QTest::newRow("null title") << QStringLiteral("title") << QJsonValue(QJsonValue::Null) << false << -1;
    QTest::newRow("unknown phase") << QStringLiteral("phase") << QJsonValue("sending") << false << -1;
    QTest::newRow("known phase") << QStringLiteral("phase") << QJsonValue("completing") << true << -1;
    // Dates are read in whole seconds; a fraction makes the job unreadable.
    QTest::newRow("fractional createdAt") << QStringLiteral("createdAt") << QJsonValue("2025-03-04T09:15:00.250Z") << false << -1;
    QTest::newRow("unknown location") << QStringLiteral("location") << QJsonValue("inbox") << false << -1;
    QTest::newRow("unknown purpose") << QStringLiteral("purpose") << QJsonValue("lesson") << false << -1;
    QTest::newRow("authenticated as text") << QStringLiteral("authenticated") << QJsonValue("true") << false << -1;
    QTest::newRow("durationMs as text") << QStringLiteral("durationMs") << QJsonValue("61000") << false << -1;
    // Optional fields may be absent, but one that is present with the wrong type or form spoils
    // the whole job. The same holds for the signedAt row below.
    QTest::newRow("tusOffset as text") << QStringLiteral("tusOffset") << QJsonValue("12") << false << -1;
    QTest::newRow("signedAt in another form") << QStringLiteral("signedAt") << QJsonValue("04/03/2025") << false << -1;
}

void TestCaptureUploadQueue::codecReading()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(bool, readable);
    QFETCH(int, origin);
    // The baseline job can be read, so when a row turns out unreadable its one changed key is the
    // reason.
    QJsonObject object = NativeCaptureUploadJobCodec::toJson(freshJob());
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    // Goes through the written bytes, as a job file does, and not through the object in memory.
    const auto job = NativeCaptureUploadJobCodec::decode(QJsonDocument(object).toJson());
    QCOMPARE(job.has_value(), readable);
    if (!job)
        return;
    QCOMPARE(job->origin.has_value(), origin >= 0);
    if (origin >= 0)
        QCOMPARE(*job->origin, origin == 1 ? NativeAudioOrigin::upload : NativeAudioOrigin::recording);
    // Holds for every readable row, since the baseline has no retryAfter; the null row is the one
    // that puts it to the test.
    QVERIFY(!job->retryAfter.has_value());
}

void TestCaptureUploadQueue::captureIdFollowsTheRule()
{
    QTemporaryDir dir;
    const QString audio = dir.filePath(QStringLiteral("abc.m4a"));
    {
        QFile file(audio);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("audio");
    }
    QFile file(audio);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The modification time is part of the id, so it is fixed here, 1741079700 being 2025-03-04
    // 09:15:00 UTC. It is set after the content has been written and closed, because a later write
    // would move it again.
    QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(1741079700, QTimeZone::utc()), QFileDevice::FileModificationTime));
    file.close();

    // name|size|seconds|purpose, SHA-256, first 16 bytes in lowercase hex.
    const QByteArray key = "abc.m4a|5|1741079700|lecture";
    const QString expected = QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).left(16).toHex());
    QCOMPARE(NativeCaptureUploadJob::captureIdFor(audio, 5, NativeCapturePurpose::Lecture), expected);
    QCOMPARE(expected.size(), 32);
    QVERIFY(NativeCaptureUploadJob::captureIdFor(audio, 5, NativeCapturePurpose::Meeting) != expected);
    // The size that counts is the one passed in: the file on disk still has 5 bytes, yet 6 gives
    // another id. Callers must pass the real size to get the same id for the same file again.
    QVERIFY(NativeCaptureUploadJob::captureIdFor(audio, 6, NativeCapturePurpose::Lecture) != expected);

    // A streamed recording keeps the id of its manifest, but only a well-formed one.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("abc.capture-stream")));
    // The manifest sits in a folder named after the recording without its suffix: abc.m4a belongs
    // to abc.capture-stream.
    auto writeManifest = [&](const QString &id) {
        QFile manifest(dir.filePath(QStringLiteral("abc.capture-stream/manifest.json")));
        QVERIFY(manifest.open(QIODevice::WriteOnly | QIODevice::Truncate));
        manifest.write(QJsonDocument(QJsonObject{{"captureId", id}}).toJson());
    };
    writeManifest(QStringLiteral("stream_Capture-1"));
    QCOMPARE(NativeCaptureUploadJob::captureIdFor(audio, 5, NativeCapturePurpose::Lecture), QStringLiteral("stream_Capture-1"));
    // The capture id becomes part of file names, such as the job file's, so an id with slashes and
    // dots could lead out of the queue's folder. It is passed over and the hashed id is used
    // instead.
    writeManifest(QStringLiteral("../../etc"));
    QCOMPARE(NativeCaptureUploadJob::captureIdFor(audio, 5, NativeCapturePurpose::Lecture), expected);
}

void TestCaptureUploadQueue::retryWaits()
{
    // Attempts count from 1, so attempt 1 waits 5 s and attempt 11 waits 21600 s, which is six
    // hours. From there on the wait stays the same, as attempt 40 shows.
    const QList<double> expected{5, 10, 20, 30, 60, 120, 300, 900, 2700, 8100, 21600, 21600, 21600};
    for (int attempt = 1; attempt <= expected.size(); ++attempt)
        QCOMPARE(NativeCaptureRetrySchedule::resendDelay(attempt), expected.at(attempt - 1));
    QCOMPARE(NativeCaptureRetrySchedule::resendDelay(40), 21600.0);

    NativeCaptureUploadOutcome outcome;
    for (int status : {0, 408, 409, 425, 429, 500, 502, 503, 504}) {
        outcome.status = status;
        QVERIFY2(NativeCaptureRetrySchedule::worthSendingAgain(outcome), qPrintable(QString::number(status)));
    }
    // The server errors are not taken as a range: 501 ends the job although 500, 502, 503 and 504
    // are tried again.
    for (int status : {200, 400, 401, 404, 413, 501}) {
        outcome.status = status;
        QVERIFY2(!NativeCaptureRetrySchedule::worthSendingAgain(outcome), qPrintable(QString::number(status)));
    }
    outcome.status = 400;
    // A transfer error outweighs the status: the same 400 that was final a moment ago is now worth
    // another try. It has to be set after the loops, since outcome is reused and the error would
    // turn the second loop's results around.
    outcome.transferError = QStringLiteral("The network connection was lost.");
    QVERIFY(NativeCaptureRetrySchedule::worthSendingAgain(outcome));
}

// A completion call that keeps failing is booked again and again on the schedule, each wait
// written to the job file before it starts.
void TestCaptureUploadQueue::completionFailuresFollowTheRetryWaits()
{
    QTemporaryDir dir;
    // Starts on a whole second because job files keep dates without fractions; otherwise the retry
    // times read back would differ from the clock's.
    ManualClock clock(QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), QTimeZone::utc()));
    Recorder recorder;
    recorder.token = m_token;
    recorder.accountId = m_accountId;
    recorder.clock = &clock;
    recorder.instantWaits = true;
    // 503 is among the statuses worth sending again, so each failure is booked for later and does
    // not end the job.
    QVERIFY(m_backend.fail(QJsonObject{{"method", "POST"}, {"path", "/api/uploads/complete"}, {"status", 503},
                                       {"body", QJsonObject{{"error", "Busy."}}}, {"count", -1}}));
    NativeCaptureUploader uploader(dir.path(), clock, nullptr, &recorder.account, recorder.services());
    NativeCaptureUploadJob job = freshJob(QStringLiteral("retrywaits0000000000000000000000"));
    // In this phase the audio is already in storage, so the job goes straight to the completion
    // call and no staged file is needed.
    job.phase = NativeCaptureUploadJob::Phase::completing;
    job.storagePath = QStringLiteral("x/y.m4a");
    // Must be the signed-in account, since a restore leaves another owner's jobs alone.
    job.ownerUserId = m_accountId;
    job.createdAt = clock.now();
    uploader.jobs().saveJob(job);

    QList<double> booked;
    QList<QDateTime> retryTimes;
    // Reads the job file and not the uploader's memory, which shows that the booking is on disk
    // when the signal comes.
    QObject::connect(&uploader, &NativeCaptureUploader::statusesChanged, &uploader, [&] {
        const auto saved = uploader.jobs().readJob(job.captureId);
        // The signal can come more than once for one booking. After the first, booked holds one
        // entry, and a repeat with resendAttempts 1 is not greater than 1, so it is passed over.
        if (saved && saved->resendAttempts && saved->resendAttempts.value() > booked.size()) {
            booked.append(saved->resendAttempts.value());
            retryTimes.append(*saved->retryAfter);
            // Enough: the next wait runs at a real pace, so the job stays booked.
            if (booked.size() >= 12)
                recorder.instantWaits = false;
        }
    });
    Tasks::launch(uploader.restoreActiveJobs(), &uploader);
    QVERIFY(waitFor([&] { return booked.size() >= 12; }, 60000));
    m_backend.reset();

    QList<double> scheduleWaits;
    // Drops the pollers' short pauses, which share the list with the schedule's waits.
    for (double w : std::as_const(recorder.waits)) {
        if (w > 4.5)
            scheduleWaits.append(w);
    }
    // Also the gaps between bookings, as the clock moves by exactly the wait just passed: the
    // first retry is set for start + 5 s, the second for start + 5 + 10 s, so the gap of 10 s is
    // the second entry.
    const QList<double> expected{5, 10, 20, 30, 60, 120, 300, 900, 2700, 8100, 21600, 21600};
    QCOMPARE(scheduleWaits.mid(0, 12), expected);
    // Each booking is stored relative to the clock of the moment it was made.
    for (int i = 1; i < std::min<qsizetype>(retryTimes.size(), expected.size()); ++i)
        QCOMPARE(retryTimes.at(i - 1).msecsTo(retryTimes.at(i)), qint64(expected.at(i) * 1000));
    QVERIFY(uploader.statuses().value(job.uploadFileName) == NativeCaptureUploadStatus::retryingSoon());
    QVERIFY(recorder.notices.isEmpty()); // still kept: nothing is reported as lost
}

void TestCaptureUploadQueue::restorePassOverEveryOrphanState()
{
    QTemporaryDir dir;
    // Nothing advances this clock, as the recorder is not given it and instantWaits stays off. A
    // job booked for later therefore stays booked through the whole test.
    ManualClock clock(QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), QTimeZone::utc()));
    Recorder recorder;
    recorder.token = m_token;
    recorder.accountId = m_accountId;
    NativeCaptureUploader uploader(dir.path(), clock, nullptr, &recorder.account, recorder.services());
    const QDateTime now = clock.now();

    // The minutes give each job its place in the queue: 1 is created 3540 s ago and 8 is created
    // 3120 s ago, so a smaller number is older. Ids are padded to the usual 32 characters.
    auto make = [&](const QString &id, int minutes) {
        NativeCaptureUploadJob job = freshJob(id.leftJustified(32, QLatin1Char('0')));
        job.createdAt = now.addSecs(-3600 + minutes * 60);
        job.ownerUserId = m_accountId;
        return job;
    };
    // Creates the folder first, since these jobs are written to disk directly and no upload has
    // made it yet.
    auto stageAudio = [&](const NativeCaptureUploadJob &job) {
        QDir().mkpath(uploader.jobs().filesDirectory());
        writeWav(uploader.jobs().filesDirectory() + QLatin1Char('/') + job.uploadFileName, 4096);
    };

    NativeCaptureUploadJob anonymous = make(QStringLiteral("anon"), 1);
    anonymous.authenticated = false;
    anonymous.ownerUserId.reset();
    NativeCaptureUploadJob deleted = make(QStringLiteral("deleted"), 2);
    recorder.deleted.insert(deleted.captureId);
    NativeCaptureUploadJob foreign = make(QStringLiteral("foreign"), 3);
    foreign.ownerUserId = QStringLiteral("someone-else");
    // Owned and in order but for its audio: no staged copy is written, so the restore has nothing
    // to send.
    NativeCaptureUploadJob missingAudio = make(QStringLiteral("missing"), 4);
    // Already being processed, so it needs no audio; its retry time decides when it goes on.
    NativeCaptureUploadJob later = make(QStringLiteral("later"), 5);
    later.phase = NativeCaptureUploadJob::Phase::processing;
    later.retryAfter = now.addSecs(60);
    NativeCaptureUploadJob ready = make(QStringLiteral("ready"), 6);
    stageAudio(ready);
    NativeCaptureUploadJob due = make(QStringLiteral("due"), 7);
    due.phase = NativeCaptureUploadJob::Phase::processing;
    due.retryAfter = now.addSecs(-60);
    // A resumable address that lies outside the storage's endpoint would be refused forever.
    NativeCaptureUploadJob stale = make(QStringLiteral("stale"), 8);
    // Together with the 2048 bytes noted as sent, this looks like a half-finished upload of the
    // 4096 byte file, but at an address that is not the backend's storage.
    stale.tusURL = QStringLiteral("http://127.0.0.1:1/elsewhere/upload");
    stale.tusOffset = 2048;
    stageAudio(stale);
    for (const auto &job : {anonymous, deleted, foreign, missingAudio, later, ready, due, stale})
        uploader.jobs().saveJob(job);
    // Cut off before the closing brace, as a half-written file would be. It is placed under the
    // name of a job file so that the queue comes across it.
    QFile corrupt(uploader.jobs().jobPath(QStringLiteral("corrupt")));
    QVERIFY(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("{\"captureId\": \"corrupt\"");
    corrupt.close();

    // Job files are private: they carry upload tokens.
    QCOMPARE(QFileInfo(uploader.jobs().jobsDirectory()).permissions() & 0x0077, QFileDevice::Permissions());
    QCOMPARE(QFile::permissions(uploader.jobs().jobPath(ready.captureId)),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    // Oldest first; the corrupt file is skipped and left.
    QStringList order;
    for (const auto &job : uploader.jobs().savedJobs())
        order.append(job.captureId.left(7));
    // Order of creation, not of file names, which would put "due" in third place.
    QCOMPARE(order, (QStringList{"anon000", "deleted", "foreign", "missing", "later00", "ready00", "due0000", "stale00"}));

    // Pieces held back, so the resumed job is seen on its way.
    QVERIFY(m_backend.fail(QJsonObject{{"method", "PATCH"}, {"path", "/storage/v1/upload/resumable/*"},
                                       {"delayMs", 20000}, {"count", -1}}));
    bool done = false;
    Tasks::launch(uploader.restoreActiveJobs(), &uploader, [&] { done = true; });
    // The restore task must end by itself while the pieces are still held back; it does not wait
    // for the uploads it has started.
    QVERIFY(waitFor([&] { return done; }));

    QVERIFY(!QFile::exists(uploader.jobs().jobPath(anonymous.captureId)));
    QVERIFY(!QFile::exists(uploader.jobs().jobPath(deleted.captureId)));
    QVERIFY(QFile::exists(uploader.jobs().jobPath(foreign.captureId)));
    QVERIFY(QFile::exists(uploader.jobs().jobPath(QStringLiteral("corrupt"))));
    QVERIFY(!uploader.isActive(QStringLiteral("corrupt")));
    QVERIFY(!QFile::exists(uploader.jobs().jobPath(missingAudio.captureId)));
    // Exactly one failure: the anonymous and the deleted job go without a word, and the foreign
    // one is not reported either.
    QCOMPARE(recorder.failures, QStringList{missingAudio.captureId + QStringLiteral(": The recording file is no longer on this computer.")});

    // Waiting for its time: booked about sixty seconds out.
    QVERIFY(std::any_of(recorder.waits.cbegin(), recorder.waits.cend(), [](double w) { return w > 59 && w <= 60; }));
    QVERIFY(uploader.jobs().readJob(later.captureId).has_value());

    // Resumed with a fresh ticket and its first piece on the way.
    QVERIFY(recorder.placeholders.contains(QStringLiteral("native-session-") + ready.captureId));
    QVERIFY(uploader.isActive(ready.captureId));
    const auto resumed = uploader.jobs().readJob(ready.captureId);
    QVERIFY(resumed.has_value());
    QCOMPARE(resumed->phase, std::optional(NativeCaptureUploadJob::Phase::uploading));
    QVERIFY(resumed->tusURL.has_value());

    // The stale address was forgotten once and a new upload begun from the start.
    const auto restarted = uploader.jobs().readJob(stale.captureId);
    QVERIFY(restarted.has_value());
    QVERIFY(uploader.isActive(stale.captureId));
    QVERIFY2(restarted->tusURL.value_or(QString()).startsWith(m_backend.baseUrl.toString() + QStringLiteral("/storage/")),
             qPrintable(restarted->tusURL.value_or(QString())));
    // Starts from byte 0 again: the 2048 bytes belonged to the old address, and a new upload at
    // the storage holds none of them.
    QCOMPARE(restarted->tusOffset, std::optional<qint64>(0));

    // Continued at once: the backend knows no such job, so it is polled.
    QVERIFY(uploader.statuses().contains(due.uploadFileName));

    // Another pass leaves the foreign job alone however often it runs.
    done = false;
    // The flag was cleared before this launch; left at true from the first pass, it would let the
    // wait below return at once.
    Tasks::launch(uploader.restoreActiveJobs(), &uploader, [&] { done = true; });
    QVERIFY(waitFor([&] { return done; }));
    // Compares the whole job, so a changed retry count or phase would show as well as a missing
    // file.
    QCOMPARE(uploader.jobs().readJob(foreign.captureId), std::optional(foreign));

    // Cancelling by file name finds a job that only waits on disk, and removes its staged copy.
    QVERIFY(QFile::exists(uploader.jobs().jobPath(later.captureId)));
    // This job had no staged copy until now. One is added so that the cancelling has something to
    // remove.
    stageAudio(later);
    done = false;
    Tasks::launch(uploader.cancelUploadForFileName(later.uploadFileName), &uploader, [&] { done = true; });
    QVERIFY(waitFor([&] { return done; }));
    QVERIFY(!QFile::exists(uploader.jobs().jobPath(later.captureId)));
    QVERIFY(!QFile::exists(uploader.jobs().filesDirectory() + QLatin1Char('/') + later.uploadFileName));
    QVERIFY(m_backend.reset());
}

void TestCaptureUploadQueue::sweepKeepsWhatJobsClaim()
{
    QTemporaryDir dir;
    QTemporaryDir pending;
    ManualClock clock;
    Recorder recorder;
    auto services = recorder.services();
    services.pendingCaptureDirectory = [&] { return pending.path(); };
    auto touch = [](const QString &path) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    };
    // Stands in the pending folder before the uploader exists, as a leftover of an earlier run
    // would.
    touch(pending.filePath(QStringLiteral("left-from-last-run.m4a")));
    // The sweep takes files, not folders, here and in the queue's own folder below.
    QVERIFY(QDir(pending.path()).mkdir(QStringLiteral("sub")));

    {
        NativeCaptureUploader uploader(dir.path(), clock, nullptr, &recorder.account, services);
        const NativeCaptureUploadJob job = freshJob();
        uploader.jobs().saveJob(job);
        QVERIFY(QDir().mkpath(uploader.jobs().filesDirectory() + QStringLiteral("/folder")));
        const QString files = uploader.jobs().filesDirectory() + QLatin1Char('/');
        touch(files + job.uploadFileName);
        // A file counts as claimed when its name starts with a saved job's capture id, even if it
        // is not the upload name the job holds. The job's chunk file is claimed by the id in its
        // name too.
        touch(files + job.captureId + QStringLiteral("-other-name.wav"));
        touch(files + QStringLiteral("tus-") + job.captureId + QStringLiteral(".chunk"));
        touch(files + QStringLiteral("stray.wav"));
        touch(files + QStringLiteral("tus-ffff.chunk"));
        uploader.jobs().removeOrphanedCopies();
        QVERIFY(!QFile::exists(pending.filePath(QStringLiteral("left-from-last-run.m4a"))));
        QVERIFY(QFileInfo(pending.filePath(QStringLiteral("sub"))).isDir());
        QVERIFY(QFile::exists(files + job.uploadFileName));
        QVERIFY(QFile::exists(files + job.captureId + QStringLiteral("-other-name.wav")));
        QVERIFY(QFile::exists(files + QStringLiteral("tus-") + job.captureId + QStringLiteral(".chunk")));
        QVERIFY(!QFile::exists(files + QStringLiteral("stray.wav")));
        QVERIFY(!QFile::exists(files + QStringLiteral("tus-ffff.chunk")));
        QVERIFY(QFileInfo(files + QStringLiteral("folder")).isDir());

        // Once per process.
        touch(files + QStringLiteral("stray.wav"));
        // The stray file made again just above stays this time, and it is the one the second block
        // looks for.
        uploader.jobs().removeOrphanedCopies();
        QVERIFY(QFile::exists(files + QStringLiteral("stray.wav")));
    }
    {
        // One unreadable job file: nothing in "files" may go.
        NativeCaptureUploader uploader(dir.path(), clock, nullptr, &recorder.account, services);
        QFile corrupt(uploader.jobs().jobPath(QStringLiteral("bad")));
        QVERIFY(corrupt.open(QIODevice::WriteOnly));
        corrupt.write("not json");
        corrupt.close();
        // A job that cannot be read might claim any of the files, so the sweep must not take
        // stray.wav for an orphan, although no readable job claims it.
        uploader.jobs().removeOrphanedCopies();
        QVERIFY(QFile::exists(uploader.jobs().filesDirectory() + QStringLiteral("/stray.wav")));
    }
}

// Each resumable piece reports its bytes as a share of the whole file; the last byte out
// reads as processing while the storage has yet to answer.
void TestCaptureUploadQueue::transferProgressCountsWithinTheWholeFile()
{
    QTemporaryDir dir;
    QTemporaryDir source;
    const QString audio = source.filePath(QStringLiteral("two pieces.wav"));
    // One byte more than 6 MiB would already need a second piece; here the pieces are 6291456 and
    // 4096 bytes.
    const qint64 total = 6291456 + 4096;
    writeWav(audio, total);
    Recorder recorder;
    recorder.token = m_token;
    recorder.accountId = m_accountId;
    QVERIFY(m_backend.reset());
    // Each piece is answered 400 ms late, which leaves time to see the state after its last byte
    // has gone out and before the storage replies.
    QVERIFY(m_backend.fail(QJsonObject{{"method", "PATCH"}, {"path", "/storage/v1/upload/resumable/*"},
                                       {"delayMs", 400}, {"count", -1}}));
    NativeCaptureUploader uploader(dir.path(), Clock::shared(), nullptr, &recorder.account, recorder.services());
    NativeCaptureUploadJob job = freshJob(NativeCaptureUploadJob::captureIdFor(audio, total, NativeCapturePurpose::Meeting));
    job.ownerUserId = m_accountId;
    job.origin = NativeAudioOrigin::upload;

    QList<NativeCaptureUploadStatus> seen;
    QObject::connect(&uploader, &NativeCaptureUploader::statusesChanged, &uploader, [&] {
        const auto statuses = uploader.statuses();
        // Keeps a status just when it differs from the last one kept. There is one job, so the
        // first entry is that job's.
        if (!statuses.isEmpty() && (seen.isEmpty() || !(seen.last() == statuses.first())))
            seen.append(statuses.first());
    });
    const NativeCaptureResult result = waitTask(uploader.upload(job, audio, AccountCalls::grantOf(m_token)));
    QVERIFY(result.savedToCloud);
    QVERIFY(m_backend.reset());

    // About 0.99935. It is compared exactly below, so the uploader has to reach it by dividing the
    // same byte count by the same total.
    const double firstPiece = 6291456.0 / double(total);
    QList<double> fractions;
    for (const auto &status : std::as_const(seen)) {
        if (status.kind == NativeCaptureUploadStatus::Kind::uploading)
            fractions.append(status.progress);
    }
    // Bytes within the first piece, its end as a share of the whole, never a piece's own 100%.
    QVERIFY(std::any_of(fractions.cbegin(), fractions.cend(), [&](double f) { return f > 0 && f < firstPiece; }));
    QVERIFY(fractions.contains(firstPiece));
    // A fraction of 1 would mean either a piece counted on its own scale or the last byte still
    // shown as uploading.
    QVERIFY(std::all_of(fractions.cbegin(), fractions.cend(), [](double f) { return f < 1; }));
    QVERIFY(std::any_of(seen.cbegin(), seen.cend(), [](const auto &s) { return s.kind == NativeCaptureUploadStatus::Kind::processing; }));
}

// The child half of the end-to-end test: queues one import and sends it until killed.
static int runUploadChild(const QStringList &args)
{
    // The arguments are read by position: queue folder, backend address, token, account id, audio
    // file. They must match the list the parent test passes to the child.
    const QString directory = args.value(0);
    const BundleKeys keys(QUrl(args.value(1)));
    Recorder recorder;
    recorder.token = args.value(2);
    recorder.accountId = args.value(3);
    const QString audio = args.value(4);
    NativeCaptureUploader uploader(directory, Clock::shared(), nullptr, &recorder.account, recorder.services());
    NativeCaptureUploadJob job;
    // The parent works out the same id from the same file and purpose to find this job's file, so
    // the two calls must stay alike.
    job.captureId = NativeCaptureUploadJob::captureIdFor(audio, QFileInfo(audio).size(), NativeCapturePurpose::Meeting);
    job.uploadFileName = QFileInfo(audio).fileName();
    job.fileName = QFileInfo(audio).fileName();
    job.mimeType = QStringLiteral("audio/wav");
    job.title = QStringLiteral("Imported talk");
    job.durationMs = 400000;
    job.authenticated = true;
    job.createdAt = QDateTime::currentDateTimeUtc();
    job.ownerUserId = recorder.accountId;
    job.origin = NativeAudioOrigin::upload;
    // The exit code tells how it ended: 0 when saved, 2 when the upload failed, and 3 if the event
    // loop ends before either callback.
    int code = 3;
    Tasks::launch<NativeCaptureResult>(uploader.upload(job, audio, AccountCalls::grantOf(recorder.token)), &uploader,
                                       [&](NativeCaptureResult) { code = 0; QCoreApplication::exit(0); },
                                       [&](const QString &) { code = 2; QCoreApplication::exit(2); });
    QCoreApplication::exec();
    return code;
}

void TestCaptureUploadQueue::importKilledMidUploadFinishesAfterRestart()
{
    QTemporaryDir dir;
    const QString audio = dir.filePath(QStringLiteral("Lecture recording.wav"));
    // The pieces are 6291456, 6291456 and 1048593 bytes. After the first is confirmed two are
    // left, which the count at the end relies on.
    writeWav(audio, 13 * 1024 * 1024 + 17); // three pieces of at most 6 MiB
    const QString queue = dir.filePath(QStringLiteral("CaptureUploads"));
    const QString captureId = NativeCaptureUploadJob::captureIdFor(audio, QFileInfo(audio).size(), NativeCapturePurpose::Meeting);
    const QString jobFile = queue + QStringLiteral("/jobs/") + captureId + QStringLiteral(".json");

    // Slow pieces, so the process dies with the second one in flight.
    QVERIFY(m_backend.reset());
    QVERIFY(m_backend.fail(QJsonObject{{"method", "PATCH"}, {"path", "/storage/v1/upload/resumable/*"},
                                       {"delayMs", 1500}, {"count", -1}}));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // Starts this same test program again; main() sees the flag and runs the child's part in place
    // of the tests.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--upload-child"), queue, m_backend.baseUrl.toString(), m_token, m_accountId, audio});
    QVERIFY(child.waitForStarted());
    // The confirmed offset is read from the job file, since the child shares no memory with this
    // process. The wait also ends when the child has gone, and the check below then reports that
    // instead of a long timeout.
    QVERIFY2(waitFor([&] {
                 return readJson(jobFile).value(QStringLiteral("tusOffset")).toDouble() >= 6291456
                        || child.state() == QProcess::NotRunning;
             }),
             "the first piece was never confirmed");
    QCOMPARE(child.state(), QProcess::Running);
    child.kill(); // SIGKILL: no clean-up of any kind
    QVERIFY(child.waitForFinished());
    // Takes away the delay, and the request log checked at the end must begin here: the child sent
    // its first piece from offset 0, which that check does not allow.
    QVERIFY(m_backend.reset());

    const auto saved = NativeCaptureUploadJobCodec::decode([&] {
        QFile f(jobFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }());
    QVERIFY(saved.has_value());
    QCOMPARE(saved->phase, std::optional(NativeCaptureUploadJob::Phase::uploading));
    QCOMPARE(saved->location, NativeCaptureUploadJob::Location::staged);
    // The import was copied into the queue's folder before sending, so the restart does not depend
    // on the user's own file. The name is taken from the saved job, as the queue may choose
    // another than the child gave.
    QVERIFY(QFile::exists(queue + QStringLiteral("/files/") + saved->uploadFileName));
    QCOMPARE(QFileInfo(queue + QStringLiteral("/files")).permissions() & 0x0077, QFileDevice::Permissions());

    // The next start takes the job up where the storage left it.
    Recorder recorder;
    recorder.token = m_token;
    recorder.accountId = m_accountId;
    NativeCaptureUploader uploader(queue, Clock::shared(), nullptr, &recorder.account, recorder.services());
    uploader.activate();
    // Waits for a result or a failure, so that a failed upload is reported at once and not after
    // 90 seconds.
    QVERIFY2(waitFor([&] { return !recorder.captures.isEmpty() || !recorder.failures.isEmpty(); }, 90000),
             qPrintable(recorder.notices.join(QLatin1Char('\n'))));
    QVERIFY2(recorder.failures.isEmpty(), qPrintable(recorder.failures.join(QLatin1Char('\n'))));
    const NativeCaptureResult result = recorder.captures.first();
    QVERIFY(result.savedToCloud);
    QVERIFY(!result.id.isEmpty());
    // A finished result is kept for a later ask just when the audio was saved too. The staged copy
    // follows the same rule: it must be gone if the audio was saved and may stay if not.
    QCOMPARE(uploader.finishedResult(saved->uploadFileName).has_value(), result.audioSaved);
    QVERIFY(!QFile::exists(jobFile));
    QVERIFY(!QFile::exists(queue + QStringLiteral("/files/") + saved->uploadFileName) || !result.audioSaved);
    QCOMPARE(recorder.notices.size(), 1);
    QVERIFY(recorder.notices.first().startsWith(QStringLiteral("Meeting saved")));

    // The restarted upload asked the storage for its offset and never sent the first piece again.
    const auto answer = m_backend.request("GET", QStringLiteral("/__control/requests"));
    const QJsonDocument doc = QJsonDocument::fromJson(answer.body);
    // Takes the log either as a bare array or under a "requests" key.
    const QJsonArray log = doc.isArray() ? doc.array() : doc.object().value(QStringLiteral("requests")).toArray();
    int heads = 0;
    int patches = 0;
    for (const QJsonValue &entry : log) {
        const QJsonObject request = entry.toObject();
        if (!request.value(QStringLiteral("path")).toString().startsWith(QLatin1String("/storage/v1/upload/resumable/")))
            continue;
        const QString method = request.value(QStringLiteral("method")).toString();
        if (method == QLatin1String("HEAD"))
            ++heads;
        if (method == QLatin1String("PATCH")) {
            ++patches;
            const QJsonValue headers = request.value(QStringLiteral("headers"));
            // The headers may be logged as an object or as an array. The conversion that does not
            // fit yields an empty text, so joining the two covers both.
            const QString text = QString::fromUtf8(QJsonDocument(headers.toObject()).toJson())
                                 + QString::fromUtf8(QJsonDocument(headers.toArray()).toJson());
            // Matches the offset written as name and value or as two array entries. The closing
            // quote after the 0 keeps the match to offset zero, so an offset of 6291456 passes.
            QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("\"upload-offset\"\\s*[:,]\\s*\"0\""),
                                                     QRegularExpression::CaseInsensitiveOption)),
                     qPrintable(text));
        }
    }
    // In the resumable protocol a HEAD request asks how many bytes the storage holds. Without one
    // the uploader would have trusted its own saved offset.
    QVERIFY2(heads >= 1, answer.body.left(2000).constData());
    // Two pieces are left after the first. One request is enough if the storage had already taken
    // the second before the child was killed.
    QVERIFY(patches >= 1 && patches <= 2);
}

// Written by hand because the child's part has to branch off before Qt Test reads the arguments,
// as it does not know the flag.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // With no arguments value(1) is an empty string, so a plain run goes on to the tests. For the
    // child, mid(2) drops the program name and the flag.
    if (args.value(1) == QLatin1String("--upload-child"))
        return runUploadChild(args.mid(2));
    TestCaptureUploadQueue test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_captureuploadqueue.moc"
