// From a recording to a session with notes, against tovrin-localbackend: audio written through the
// real writer and library, saved by the queue, then read back through the session store. The
// recording's audio leaves the disk only after the save.
#include "FakeAccount.h"
#include "backend/stores/NativeSessionStore.h"
#include "backend/api/TovrinNativeCaptureAPISessions.h"
#include "LocalBackendFixture.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/NetworkPath.h"
#include "recorder/RecordingLibrary.h"
#include "recorder/RecordingWriter.h"
#include "support/TempFolders.h"
#include "support/WaitTask.h"
#include "uploads/AppModel.h"
#include "uploads/CaptureStreamOutbox.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// A second of a 440 Hz tone at 24 kHz: the PCM fixture every track is written from.
std::vector<float> toneSecond()
{
    std::vector<float> tone(24'000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(0.4 * std::sin(2 * M_PI * 440 * double(i) / 24'000));
    return tone;
}

// The save queue over a real library and session store, signed in as the backend's demo user.
struct Stack
{
    LocalBackendFixture &backend;
    FakeAccount account;
    QString &token = account.accessToken;
    QString &userId = account.id;
    TempFolders temp;
    ManualClock clock{QDateTime::currentDateTimeUtc()};
    Defaults defaults{temp.path("defaults.ini")};
    RecordingLibrary library{temp.path("Recordings")};
    NativeSessionStore sessions{clock, defaults, temp.path("ListCache")};
    CaptureUploader uploader{backend.baseUrl};
    FakeNetworkPath network;
    std::unique_ptr<AppModel> model;

    explicit Stack(LocalBackendFixture &b) : backend(b)
    {
        backend.signIn(account);
        NativeSessionStore::Services services;
        services.loadSessions = [](QString t) { return TovrinNativeCaptureAPI::loadSessions(std::move(t)); };
        sessions.setServices(services);
        sessions.setAccount(&account);
        account.email = "demo@example.com";
        account.displayName = "Demo";
        account.onRefreshed = [this]() -> QCoro::Task<QString> { co_return QString(token); };

        uploader.fastJobPollInterval = 0.25;
        uploader.sleeper = [](double, CaptureUploadCancel) -> QCoro::Task<> {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(100);
            co_await qCoro(timer).waitForTimeout();
        };
        AppModel::Dependencies deps;
        deps.library = &library;
        deps.uploader = &uploader;
        deps.sessions = &sessions;
        deps.network = &network;
        deps.clock = &clock;
        deps.backendURL = backend.baseUrl;
        deps.account = &account;
        deps.jitter = [] { return 1.0; };
        deps.stagePollMs = 200;
        model = std::make_unique<AppModel>(deps);
    }

    RecordingManifest newRecording(const QString &title)
    {
        RecordingManifest manifest(QUuid::createUuid().toString(QUuid::WithoutBraces), RecordingMode::onlineMeeting, true,
                                   title, QDateTime::currentDateTimeUtc(), userId, "demo@example.com");
        library.create(manifest);
        return manifest;
    }

    bool idle() const { return model->uploadStatus().isEmpty() && !model->isSaving(); }

    QList<QJsonObject> requestLog() const
    {
        const QJsonDocument log = QJsonDocument::fromJson(backend.request("GET", "/__control/requests").body);
        const QJsonArray entries = log.isArray() ? log.array() : log.object().value("requests").toArray();
        QList<QJsonObject> out;
        for (const QJsonValue &entry : entries)
            out.append(entry.toObject());
        return out;
    }

    // The saved recording's session, read back from the server, with its notes and transcript.
    void expectSessionWithNotes(const RecordingManifest &saved, const QString &title)
    {
        QCOMPARE(saved.lastError, QString());
        QCOMPARE(saved.state, RecordingState::saved);
        QVERIFY(!saved.sessionId.isEmpty());
        QCOMPARE(saved.sessionTitle, title);
        QCOMPARE(QDir(library.directory(saved.id)).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{"manifest.json"});
        waitTask(sessions.reload(token, true));
        const auto found = std::find_if(sessions.sessions().cbegin(), sessions.sessions().cend(),
                                        [&](const NativeSessionRecord &r) { return r.id == saved.sessionId; });
        QVERIFY(found != sessions.sessions().cend());
        QVERIFY(!found->summary.isEmpty());
        QVERIFY(!found->transcript.isEmpty());
        QVERIFY(std::none_of(sessions.sessions().cbegin(), sessions.sessions().cend(),
                             [](const NativeSessionRecord &r) { return r.pendingCaptureId.has_value(); }));
    }
};

} // namespace

class TestAppModelE2E : public QObject
{
    Q_OBJECT

    // One backend for the process: the session list reads the configured address once. Its
    // recordings stream in one-second parts.
    LocalBackendFixture backend{LocalBackendOptions().variable("TOVRIN_LOCALBACKEND_CHUNK_SECONDS", "1")};

private slots:
    void initTestCase() { QVERIFY(backend.start()); }
    // Each test reads the request log and injects failures of its own.
    void init() { QVERIFY(backend.reset()); }
    void recordingBecomesSessionWithNotes();
    void streamedRecordingIsSealedAndSaved();
    void jobRefusedByServer();
};

// Not streamed: the mixed file goes up through the resumable upload, after one 503 on the
// completion and one connection dropped in the middle of a piece.
void TestAppModelE2E::recordingBecomesSessionWithNotes()
{
    Stack stack(backend);
    QVERIFY(!stack.token.isEmpty() && !stack.userId.isEmpty());
    RecordingLibrary &library = stack.library;
    AppModel &model = *stack.model;

    // Two seconds on both tracks, through the writer.
    const RecordingManifest manifest = stack.newRecording("Design review");
    {
        const double start = RecordingWriter::currentHostSeconds();
        RecordingWriter writer(library.directory(manifest.id), manifest.tracks(), start);
        const std::vector<float> tone = toneSecond();
        for (int second = 0; second < 2; ++second) {
            writer.append(CaptureTrack::microphone, tone, 24'000, start + second);
            writer.append(CaptureTrack::systemAudio, tone, 24'000, start + second);
        }
        const qint64 length = writer.finish();
        library.update(manifest.id, [length](RecordingManifest &m) { m.durationMs = length; });
    }
    const RecordingManifest ready = library.finalize(manifest.id);
    QCOMPARE(ready.state, RecordingState::ready);
    const QString folder = library.directory(manifest.id);
    // Not streamed: the raw tracks go with the mixdown, the mixed file stays until the save.
    QVERIFY(QFile::exists(folder + "/audio.m4a"));
    QVERIFY(!QFile::exists(folder + "/mic.pcm"));
    QVERIFY(!QFile::exists(folder + "/system.pcm"));

    QVERIFY(backend.fail(QJsonObject{{"method", "POST"}, {"path", "/api/uploads/complete"}, {"status", 503},
                                     {"body", QJsonObject{{"error", "The server is busy."}}}, {"count", 1}}));
    QVERIFY(backend.fail(QJsonObject{{"method", "PATCH"}, {"path", "/storage/v1/upload/resumable/*"}, {"status", 500},
                                     {"dropConnection", true}, {"count", 1}}));

    // First attempt: the 503.
    model.recordingFinished(ready);
    QCOMPARE(stack.sessions.sessions().size(), 1);
    QTRY_VERIFY(stack.idle());
    QCOMPARE(library.manifest(manifest.id)->lastError, QStringLiteral("The server is busy."));
    QCOMPARE(model.retryDue().value(manifest.id), stack.clock.now().addSecs(5));
    QVERIFY(QFile::exists(folder + "/audio.m4a"));

    // Second attempt: the first piece of the resumable upload is cut off and sent again; then
    // the job ends in a session.
    stack.clock.advance(6'000);
    model.saveDue();
    QTRY_VERIFY_WITH_TIMEOUT(stack.idle(), hangGuardMs);
    int patches = 0;
    for (const QJsonObject &entry : stack.requestLog())
        if (entry.value("method").toString() == "PATCH")
            ++patches;
    QCOMPARE(patches, 2);
    stack.expectSessionWithNotes(*library.manifest(manifest.id), "Design review");
}

// Streamed while it records: parts go up each report (one part upload refused on the way), the
// stop report stages the tail, and the save seals the stream instead of uploading the file.
void TestAppModelE2E::streamedRecordingIsSealedAndSaved()
{
    Stack stack(backend);
    RecordingLibrary &library = stack.library;
    AppModel &model = *stack.model;

    const RecordingManifest manifest = stack.newRecording("Weekly sync");
    const QString folder = library.directory(manifest.id);
    const QString outbox = folder + "/capture-stream";
    QVERIFY(backend.fail(QJsonObject{{"method", "PUT"}, {"path", "/storage/v1/object/upload/sign/*"}, {"status", 503},
                                     {"count", 1}}));
    qint64 length = 0;
    {
        const double start = RecordingWriter::currentHostSeconds();
        RecordingWriter writer(folder, manifest.tracks(), start);
        const std::vector<float> tone = toneSecond();
        waitTask(model.streamProgress(manifest, 0, false)); // recording begins: the outbox opens
        QVERIFY(QFileInfo(outbox).isDir());
        for (int second = 0; second < 3; ++second) {
            writer.append(CaptureTrack::microphone, tone, 24'000, start + second);
            writer.append(CaptureTrack::systemAudio, tone, 24'000, start + second);
            waitTask(model.streamProgress(manifest, writer.flushedCommonFrames(), false));
        }
        // The refused part left its line; the next report that is not paused sends it.
        QVERIFY(library.manifest(manifest.id)->lastError.startsWith("Chunk upload pending: "));
        std::vector<float> tail(tone.begin(), tone.begin() + 12'000);
        writer.append(CaptureTrack::microphone, tail, 24'000, start + 3);
        writer.append(CaptureTrack::systemAudio, tail, 24'000, start + 3);
        length = writer.finish();
        waitTask(model.streamProgress(manifest, writer.finishFrames(), true));
    }
    library.update(manifest.id, [length](RecordingManifest &m) { m.durationMs = length; });
    const RecordingManifest ready = library.finalize(manifest.id);
    // Streamed: the tracks stay for the outbox until the save.
    QVERIFY(QFile::exists(folder + "/mic.pcm"));
    QVERIFY(QFile::exists(folder + "/audio.m4a"));
    QVERIFY(!CaptureStreamOutbox::isInFallback(outbox));

    model.recordingFinished(ready);
    QTRY_VERIFY_WITH_TIMEOUT(stack.idle(), hangGuardMs);

    QStringList actions;
    bool fileUploaded = false;
    QJsonObject completion;
    for (const QJsonObject &entry : stack.requestLog()) {
        const QString path = entry.value("path").toString();
        const QJsonObject body = QJsonDocument::fromJson(entry.value("body").toString().toUtf8()).object();
        if (path == "/api/recording-chunks" && entry.value("method").toString() == "POST")
            actions << body.value("action").toString();
        if (path == "/api/uploads/complete")
            completion = body;
        fileUploaded = fileUploaded || path == "/api/uploads/begin" || path.startsWith("/storage/v1/upload/resumable");
    }
    QVERIFY(!fileUploaded);
    QCOMPARE(actions.count("begin"), 1);
    QCOMPARE(actions.count("seal"), 1);
    QCOMPARE(actions.count("complete"), 4); // 3.5 seconds in one-second parts
    QCOMPARE(completion.value("streamOnly").toBool(), true);
    QCOMPARE(completion.value("progressive").toObject().value("chunkCount").toInt(), 4);
    stack.expectSessionWithNotes(*library.manifest(manifest.id), "Weekly sync");
}

// The server's job ends failed with a refusal: automatic saving stops with the server's
// sentence, the placeholder shows it, the audio stays; the server's retry then finishes the job.
void TestAppModelE2E::jobRefusedByServer()
{
    Stack stack(backend);
    RecordingLibrary &library = stack.library;
    const RecordingManifest manifest = stack.newRecording("Quiet room");
    const RecordingManifest ready = *library.update(manifest.id, [](RecordingManifest &m) {
        m.state = RecordingState::ready;
        m.durationMs = 1000;
    });
    QFile audio(library.audioURL(manifest.id));
    QVERIFY(audio.open(QIODevice::WriteOnly));
    audio.write(QByteArray(2048, 'a')); // the stand-in does not decode the audio
    audio.close();
    QCOMPARE(backend.control("jobs/fail", QJsonObject{{"captureId", manifest.captureId},
                                                      {"error", "The recording is too quiet to transcribe."},
                                                      {"errorStatus", 422}})
                 .status,
             200);

    stack.model->recordingFinished(ready);
    QTRY_VERIFY_WITH_TIMEOUT(stack.idle(), hangGuardMs);
    const RecordingManifest after = *library.manifest(manifest.id);
    QCOMPARE(after.state, RecordingState::ready);
    QVERIFY(!after.awaitingAutoSave);
    QCOMPARE(after.lastError, QStringLiteral("The recording is too quiet to transcribe."));
    QVERIFY(stack.model->retryDue().isEmpty());
    QVERIFY(QFile::exists(library.audioURL(manifest.id)));
    QCOMPARE(stack.sessions.sessions().size(), 1);
    QCOMPARE(stack.sessions.sessions().first().captureFailure,
             std::optional<QString>("The recording is too quiet to transcribe."));

    const QList<QPair<QByteArray, QByteArray>> auth{{"Authorization", "Bearer " + stack.token.toUtf8()}};
    QCOMPARE(backend.request("POST", "/api/jobs/" + manifest.captureId + "/retry", {}, auth).status, 200);
    auto jobStatus = [&] {
        return backend.request("GET", "/api/jobs/" + manifest.captureId, {}, auth).json().value("job").toObject().value("status").toString();
    };
    QCOMPARE(jobStatus(), QStringLiteral("running"));
    QTRY_COMPARE_WITH_TIMEOUT(jobStatus(), QStringLiteral("done"), hangGuardMs);
}

QTEST_GUILESS_MAIN(TestAppModelE2E)
#include "tst_appmodel_e2e.moc"
