// The upload road against a scripted server: the request sequences of the direct upload, the
// whole-file form, job following and its result rules, requested waits, and error texts.
#include "support/FakeServer.h"
#include "support/TempFolders.h"
#include "support/TusReferencePeer.h"
#include "support/WaitTask.h"
#include "uploads/CaptureUploader.h"
#include "uploads/TovrinResumableUpload.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

namespace {

// The fixed capture id lets a test call this again to build the job address: each call gives the
// same id, so the scripted path matches the one the uploader asks for. The duration of 61,000 ms
// returns in the header checks.
RecordingManifest makeManifest(RecordingMode mode = RecordingMode::onlineMeeting, const QString &title = QStringLiteral("Standup"))
{
    RecordingManifest m(QStringLiteral("6f1c2a3b-1111-2222-3333-444455556666"), mode, true, title,
                        QDateTime::fromSecsSinceEpoch(1'800'000'000, QTimeZone::utc()), QStringLiteral("user-1"),
                        QStringLiteral("a@example.com"));
    m.state = RecordingState::ready;
    m.durationMs = 61'000;
    return m;
}

// The default purpose fits the default manifest. A lecture test has to pass "lecture", because a
// reply with another purpose is refused as not saved as a lecture.
QJsonObject sessionReply(const QString &id = QStringLiteral("session-9"), const QString &purpose = QStringLiteral("meeting"))
{
    return QJsonObject{{"session", QJsonObject{{"id", id}, {"title", "Standup notes"}, {"capturePurpose", purpose}}},
                       {"audioSaved", true}};
}

// Turns a failed send into its user text, so a test can compare one string. A send that succeeds
// gives the marker "<no error>" and leaves kind as it was, so kind means something only after a
// failure. Exceptions of other types pass through to the test.
QString errorText(CaptureUploader &uploader, const RecordingManifest &m, const QString &audio,
                  CaptureUploadError::Kind *kind = nullptr)
{
    try {
        waitTask(uploader.send(m, audio, AccountCalls::grantOf(QStringLiteral("tok")), {}));
    } catch (const CaptureUploadError &e) {
        if (kind)
            *kind = e.kind();
        return e.userMessage();
    }
    return QStringLiteral("<no error>");
}

// Lists the requests in the order the server got them, as method and path. The query is not part
// of the path, so a signed address such as /storage/put?token=secret appears as "PUT
// /storage/put".
QStringList sequence(const FakeServer &server)
{
    QStringList out;
    for (const RecordedRequest &r : server.requests())
        out.append(QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path());
    return out;
}

} // namespace

// Runs CaptureUploader against local servers that play both the application's API and the storage.
// The audio file is made once and shared, so tests that need side files next to the recording copy
// it, or write their own, into a folder of their own.
class TestCaptureUploader : public QObject
{
    Q_OBJECT

private:
    TempFolders temp;
    QString audio;

    std::unique_ptr<CaptureUploader> makeUploader(FakeServer &server)
    {
        auto uploader = std::make_unique<CaptureUploader>(server.baseUrl());
        // Replaces the wait between attempts with one that returns at once; otherwise the tests
        // would sit through the real delays. Tests that check the delays put in a sleeper that
        // records them.
        uploader->sleeper = [](double, CaptureUploadCancel) -> QCoro::Task<> { co_return; };
        return uploader;
    }

private slots:
    // Qt Test runs this once before the first test, and a failed check here keeps the tests from
    // running without their audio file.
    void initTestCase()
    {
        audio = temp.path(QStringLiteral("rec/audio.m4a"));
        QDir().mkpath(QFileInfo(audio).absolutePath());
        QFile f(audio);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Several tests repeat this size: as the length of the sent body, as the size given to
        // begin, and as the Upload-Length and full offset of the resumable upload. Change them
        // together.
        f.write(QByteArray(300'000, 'a'));
    }

    // The rows pin the ends of the schedule as well as its steps: 0 failures is treated like 1,
    // and from 11 on the delay stays at 21,600 seconds. From 8 to 10 it grows from 900 to 8,100, a
    // factor of nine over two steps; another tripling would give 24,300, which is above that
    // ceiling.
    void retryDelay_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<double>("seconds");
        QTest::newRow("0 counts as 1") << 0 << 5.0;
        QTest::newRow("1") << 1 << 5.0;
        QTest::newRow("4") << 4 << 30.0;
        QTest::newRow("7") << 7 << 300.0;
        QTest::newRow("8") << 8 << 900.0;
        QTest::newRow("10") << 10 << 8100.0;
        QTest::newRow("11") << 11 << 21600.0;
        QTest::newRow("40") << 40 << 21600.0;
    }
    void retryDelay()
    {
        QFETCH(int, failures);
        QFETCH(double, seconds);
        QCOMPARE(CaptureUploader::retryDelay(failures), seconds);
    }

    // Each row is one final answer of the server and the verdict expected for it. The kind matters
    // as much as the text, since it separates a refused recording from a server fault and from an
    // expired sign-in.
    void resultRules_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("lecture");
        QTest::addColumn<int>("kind"); // -1 success
        QTest::addColumn<QString>("text");
        using K = CaptureUploadError::Kind;
        QTest::newRow("401") << 401 << QByteArray("{}") << false << int(K::unauthorized) << "Your session expired. Sign in again.";
        // A 403 is told apart by its error text: one that speaks of the JWT counts as an expired
        // sign-in, while the next row's "Not yours" is a server fault. In both the server's own
        // sentence reaches the user.
        QTest::newRow("403 JWT") << 403 << QByteArray(R"({"error":"JWT expired"})") << false << int(K::unauthorized) << "JWT expired";
        QTest::newRow("403 other") << 403 << QByteArray(R"({"error":"Not yours"})") << false << int(K::serverFault) << "Not yours";
        // An empty body is no JSON at all, and the text then falls back to the plain sentence with
        // the status in it.
        QTest::newRow("413") << 413 << QByteArray() << false << int(K::rejected) << "The recording could not be saved (HTTP 413).";
        // The same 404 means two things. For a meeting it is a server fault; for a lecture it is a
        // rejection with its own sentence, and the server's error text "x" is left out.
        QTest::newRow("404 meeting") << 404 << QByteArray() << false << int(K::serverFault) << "The recording could not be saved (HTTP 404).";
        QTest::newRow("404 lecture") << 404 << QByteArray(R"({"error":"x"})") << true << int(K::rejected)
                                     << "Lectures need an updated Tovrin server. The recording is safe on this computer.";
        // Status 202 and a 200 whose body says queued are treated alike: neither is a saved
        // recording yet.
        QTest::newRow("202") << 202 << QByteArray() << false << int(K::serverFault) << "The recording is still being processed.";
        QTest::newRow("queued") << 200 << QByteArray(R"({"queued":true})") << false << int(K::serverFault)
                                << "The recording is still being processed.";
        // Stored audio alone is not enough for success; without a session id the save counts as
        // unconfirmed.
        QTest::newRow("no id") << 200 << QByteArray(R"({"audioSaved":true})") << false << int(K::serverFault)
                               << "The server did not confirm the recording was saved.";
        // The purpose in the reply is compared with the one asked for. A session saved as a
        // meeting when a lecture was sent is a rejection, even though it has an id and its audio
        // is stored.
        QTest::newRow("lecture as meeting") << 200 << QByteArray(R"({"session":{"id":"s","capturePurpose":"meeting"},"audioSaved":true})")
                                            << true << int(K::rejected)
                                            << "The server did not save this as a lecture. Update the Tovrin server, then save again.";
        // The text "yes" is not the boolean true, so audioSaved counts as unset and the audio is
        // to be sent again.
        QTest::newRow("audio not saved") << 200 << QByteArray(R"({"session":{"id":"s"},"audioSaved":"yes"})") << false
                                         << int(K::serverFault)
                                         << "Saved to Tovrin, but the audio is not stored yet. It stays on this computer and is sent again.";
        // Failed notes do not undo a save: the result is a success with a pending note. With both
        // errors present there is one note, the one about the study notes.
        QTest::newRow("both notes") << 200
                                    << QByteArray(R"({"session":{"id":"s","title":"T"},"audioSaved":true,"studyMaterialError":"a","insightError":"b"})")
                                    << false << -1 << "The study notes were not made yet. Open the lecture to try again.";
    }
    void resultRules()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, lecture);
        QFETCH(int, kind);
        QFETCH(QString, text);
        // Calls the rule directly with a status and a body, so no server is involved. Rows that
        // are not lectures use the microphone mode.
        const auto r = CaptureUploader::result(status, body, makeManifest(lecture ? RecordingMode::lecture : RecordingMode::microphone));
        if (kind < 0) {
            // The alternative is checked before std::get, which would throw on the wrong one and
            // hide which verdict came back.
            QVERIFY(std::holds_alternative<CaptureUploadResult>(r));
            QCOMPARE(std::get<CaptureUploadResult>(r).pendingNote, text);
            QCOMPARE(std::get<CaptureUploadResult>(r).sessionId, QStringLiteral("s"));
        } else {
            QVERIFY(std::holds_alternative<CaptureUploadError>(r));
            QCOMPARE(int(std::get<CaptureUploadError>(r).kind()), kind);
            QCOMPARE(std::get<CaptureUploadError>(r).userMessage(), text);
        }
    }

    void failedJob_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        using K = CaptureUploadError::Kind;
        // errorStatus is read as text or as a number: "413" here and 503 in the next row. The
        // first is a rejection, the second a server fault, whose sentence adds that the recording
        // is sent again.
        QTest::newRow("413 text") << QByteArray(R"({"job":{"status":"failed","errorStatus":"413"}})") << int(K::rejected)
                                  << "The recording could not be processed.";
        QTest::newRow("503 number") << QByteArray(R"({"job":{"status":"failed","errorStatus":503}})") << int(K::serverFault)
                                    << "The recording could not be processed. It is sent again.";
        // The outer error is empty and is passed over, so the message comes from the error inside
        // the job.
        QTest::newRow("job error") << QByteArray(R"({"error":"","job":{"status":"failed","error":"Too quiet","errorStatus":422}})")
                                   << int(K::rejected) << "Too quiet";
        // A job that has not failed gives no error at all, which the table writes as kind -1.
        QTest::newRow("not failed") << QByteArray(R"({"job":{"status":"done"}})") << -1 << QString();
    }
    void failedJob()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, kind);
        QFETCH(QString, text);
        const auto e = CaptureUploader::failedJob(QJsonDocument::fromJson(payload).object());
        // This check returns from the test on a mismatch, so the comparisons below run only in
        // rows that expect an error.
        QCOMPARE(e.has_value(), kind >= 0);
        if (e) {
            QCOMPARE(int(e->kind()), kind);
            QCOMPARE(e->userMessage(), text);
        }
    }

    void headersAndBody()
    {
        // The title holds a tab, a line break and a trailing space. All three go, and nothing
        // takes the place of the line break, so "Café" and "plan" join to "Caféplan". Control
        // characters would break the header that carries the title.
        RecordingManifest m = makeManifest(RecordingMode::microphone, QStringLiteral("\tCafé\nplan "));
        const QJsonObject body = CaptureUploader::directUploadBody(m);
        // The exact count catches a key that is added to or lost from the body, even where its
        // value is not compared below.
        QCOMPARE(body.size(), 9);
        QCOMPARE(body["title"].toString(), QStringLiteral("Caféplan"));
        QCOMPARE(body["captureMode"].toString(), QStringLiteral("recording"));
        QCOMPARE(body["purpose"].toString(), QStringLiteral("meeting"));
        QCOMPARE(body["captureId"].toString(), m.captureId);
        // This only builds the request; nothing is sent, so no server has to listen at the
        // address.
        const HTTPRequest request = CaptureUploader::uploadRequest(QUrl("http://127.0.0.1:1"), m,
                                                                   AccountCalls::grantOf(QStringLiteral("tok")));
        auto value = [&request](const QByteArray &name) { return QString::fromUtf8(request.header(name)); };
        // The é is two bytes in UTF-8, C3 and A9, so the header carries %C3%A9. X-Header-Encoding
        // tells the server that the value is percent-encoded.
        QCOMPARE(value("X-Session-Title"), QStringLiteral("Caf%C3%A9plan"));
        QCOMPARE(value("X-Header-Encoding"), QStringLiteral("percent"));
        QCOMPARE(value("X-Capture-Mode"), QStringLiteral("recording"));
        QCOMPARE(value("X-Duration-Ms"), QStringLiteral("61000"));
        QVERIFY(value("X-File-Name").startsWith(QStringLiteral("tovrin-mac-")));
    }

    // Complete says the audio is missing: begin, one signed PUT, complete again, follow the job.
    void directUploadRoad()
    {
        FakeServer server;
        // The replies are given in order: the first completion finds no audio, and the second,
        // after the upload, is accepted and queued.
        server.on("POST", "/api/uploads/complete")
            .reply(FakeReply::json(QJsonObject{{"uploadMissing", true}}, 409))
            .reply(FakeReply::json(QJsonObject{{"queued", true}}, 202));
        server.on("POST", "/api/uploads/begin",
                  FakeReply::json(QJsonObject{{"uploadUrl", server.url("/storage/put?token=secret").toString()},
                                              {"resumableUrl", server.url("/tus").toString()}})); // no bucket: one PUT
        server.on("PUT", "/storage/put", FakeReply::json(QJsonObject{}));
        // The job is asked for twice: the first answer says it is still queued, the second brings
        // the session that send() returns.
        server.on("GET", "/api/jobs/" + makeManifest().captureId)
            .reply(FakeReply::json(QJsonObject{{"queued", true}}, 202))
            .reply(FakeReply::json(sessionReply()));
        auto uploader = makeUploader(server);
        QList<double> progress;
        const CaptureUploadResult r = waitTask(
            uploader->send(makeManifest(), audio, AccountCalls::grantOf(QStringLiteral("tok")), [&progress](double f) { progress.append(f); }));
        QCOMPARE(r, (CaptureUploadResult{"session-9", "Standup notes", ""}));
        const QString jobs = "GET /api/jobs/" + makeManifest().captureId;
        // The checks below pick requests by their place in this sequence: 0 and 3 are the
        // completions, 1 is begin and 2 is the PUT. A change in the order moves those indexes.
        QCOMPARE(sequence(server), (QStringList{"POST /api/uploads/complete", "POST /api/uploads/begin", "PUT /storage/put",
                                                "POST /api/uploads/complete", jobs, jobs}));
        const RecordedRequest put = server.requests().at(2);
        QCOMPARE(put.header("x-upsert"), QByteArray("true"));
        QCOMPARE(put.header("Content-Type"), QByteArray("audio/mp4"));
        QCOMPARE(put.body.size(), 300'000);
        // The PUT goes to an address that carries its own token, so the account's bearer token
        // must not go to the storage with it.
        QVERIFY(!put.hasHeader("Authorization"));
        const QJsonObject begin = server.requests().at(1).json().object();
        QCOMPARE(begin["size"].toDouble(), 300'000.0);
        // The size belongs to begin; the completion after the upload does not repeat it.
        QVERIFY(!server.requests().at(3).json().object().contains("size"));
        QCOMPARE(server.requests().at(0).header("Authorization"), QByteArray("Bearer tok"));
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 1.0);
    }

    // The resumable upload as this road runs it: a server that already holds the file gets no
    // piece and no progress; six failed sends of a piece end the save, its chunk file goes and
    // the upload's address stays for the next save, which resumes there.
    void resumableRoad_data()
    {
        QTest::addColumn<QByteArray>("headOffset"); // "" when the server has no upload yet
        QTest::addColumn<int>("patchStatus");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("sequence");
        QTest::addColumn<int>("headStatus");
        // Six sends of the same piece with a HEAD between each two, which makes five HEADs. Each
        // HEAD asks for the server's offset before the piece goes out again.
        const QStringList sixPatches{"PATCH", "HEAD", "PATCH", "HEAD", "PATCH", "HEAD",
                                     "PATCH", "HEAD", "PATCH", "HEAD", "PATCH"};
        // The offset equals the file's size, so a single HEAD settles the upload. The PATCH status
        // of 204 plays no part, as no PATCH is expected.
        QTest::newRow("whole file already there") << QByteArray("300000") << 204 << "" << QStringList{"HEAD"} << 200;
        QTest::newRow("storage fault six times") << QByteArray() << 500 << "The storage service refused the upload (HTTP 500)."
                                                 << QStringList{"POST"} + sixPatches << 200;
        // A refusal answered with its status ends the save at once, with its own sentence.
        QTest::newRow("piece refused 403") << QByteArray() << 403 << "The storage service refused the upload (HTTP 403)."
                                           << QStringList{"POST", "PATCH"} << 200;
        QTest::newRow("piece refused 413") << QByteArray() << 413
                                           << "This recording is larger than the server's upload limit. It stays on this computer."
                                           << QStringList{"POST", "PATCH"} << 200;
        // Each dropped piece is followed by a HEAD that asks whether the server refused it; a
        // piece dropped twice at the same offset while the server keeps the upload is refused.
        QTest::newRow("piece dropped twice, upload kept") << QByteArray() << 0
                                                          << "The storage service keeps refusing a piece of the upload."
                                                          << QStringList{"POST", "PATCH", "HEAD", "HEAD", "PATCH", "HEAD"} << 200;
        // A server that refuses a piece before reading it closes the connection; the HEAD after
        // it gets the refusal, which ends the save at once.
        QTest::newRow("piece refused, connection closed") << QByteArray() << 0
                                                          << "The storage service refused the upload (HTTP 403)."
                                                          << QStringList{"POST", "PATCH", "HEAD"} << 403;
    }
    void resumableRoad()
    {
        QFETCH(QByteArray, headOffset);
        QFETCH(int, patchStatus);
        QFETCH(QString, error);
        // This variable hides the helper function of the same name, so the list of storage
        // requests is built by hand further down.
        QFETCH(QStringList, sequence);
        QFETCH(int, headStatus);
        // One folder per row, because the upload's address is saved next to the audio and would
        // make the next row resume the previous row's upload.
        const QString folder = temp.path(QStringLiteral("tus-") + QTest::currentDataTag());
        QDir().mkpath(folder);
        const QString file = folder + "/audio.m4a";
        QVERIFY(QFile::copy(audio, file));
        FakeServer server;
        // A saved address makes the uploader resume with a HEAD instead of creating an upload with
        // a POST. The file object ends with this block, so its content is written out before the
        // send reads it.
        if (!headOffset.isEmpty()) {
            QFile saved(file + ".tus-url");
            QVERIFY(saved.open(QIODevice::WriteOnly));
            saved.write(server.url("/tus/u1").toString().toUtf8());
        }
        server.on("POST", "/api/uploads/complete")
            .reply(FakeReply::json(QJsonObject{{"uploadMissing", true}}, 409))
            .reply(FakeReply::json(sessionReply()));
        // The ticket offers both ways. With the token, bucket and path present the uploader takes
        // the resumable address; directUploadRoad() leaves them out and gets one PUT.
        server.on("POST", "/api/uploads/begin",
                  FakeReply::json(QJsonObject{{"uploadUrl", server.url("/put").toString()},
                                              {"resumableUrl", server.url("/tus").toString()},
                                              {"uploadToken", "sig"}, {"bucket", "recordings"}, {"path", "u/a.m4a"}}));
        server.on("POST", "/tus", FakeReply::withStatus(201).header("Location", server.url("/tus/u1").toString().toUtf8()));
        // The offset in this answer is fixed and does not move with the pieces, so in the rows
        // that start at 0 each new attempt sends the same first piece.
        server.on("HEAD", "/tus/u1",
                  FakeReply::withStatus(headStatus)
                      .header("Upload-Offset", headOffset.isEmpty() ? QByteArray("0") : headOffset)
                      .header("Upload-Length", "300000"));
        // A patchStatus of 0 is no HTTP status; here it means that the connection is dropped
        // without an answer.
        server.on("PATCH", "/tus/u1", patchStatus ? FakeReply::withStatus(patchStatus) : FakeReply::dropConnection());
        auto uploader = makeUploader(server);
        QList<double> waits;
        uploader->sleeper = [&waits](double seconds, CaptureUploadCancel) -> QCoro::Task<> {
            waits.append(seconds);
            co_return;
        };
        QList<double> progress;
        QString message;
        // On success message stays empty, which matches the empty error text of that row.
        try {
            waitTask(uploader->send(makeManifest(), file, AccountCalls::grantOf("tok"), [&progress](double f) { progress.append(f); }));
        } catch (const TovrinError &e) {
            message = e.userMessage();
        }
        QCOMPARE(message, error);
        QStringList storage;
        for (const RecordedRequest &r : server.requests()) {
            // Qt sends a request again, once, when its connection closed before any answer.
            const QString method = QString::fromLatin1(r.method);
            // A PATCH right after a PATCH is kept once, so PATCH, PATCH, HEAD is listed as PATCH,
            // HEAD. HEADs are not merged, since the row with the twice-dropped piece expects two
            // in a row.
            if (r.path().startsWith("/tus") && !(method == "PATCH" && !storage.isEmpty() && storage.last() == method))
                storage << method;
        }
        QCOMPARE(storage, sequence);
        // Both checks hold for success and failure alike: the temporary piece is removed and the
        // saved address stays.
        QVERIFY(!QFile::exists(file + ".tus-chunk"));
        QVERIFY(QFile::exists(file + ".tus-url"));
        if (error.isEmpty()) {
            QCOMPARE(progress, (QList<double>{1.0, 1.0})); // after the upload and after the completion
            QCOMPARE(server.requestsTo("POST", "/api/uploads/complete").size(), 2);
        } else {
            // A refusal is not waited on; other failures are, five times.
            const QList<double> expectedWaits = headStatus == 403 || patchStatus == 403 || patchStatus == 413
                                                    ? QList<double>()
                                                : patchStatus == 0 ? QList<double>{2}
                                                                   : QList<double>{2, 4, 8, 16, 30};
            // The refused HEAD has to be looked at before the dropped PATCH, because that row has
            // both; with the order turned round it would expect a wait of 2 seconds. The last of
            // the five waits is 30, not 32, so the doubling stops there.
            QCOMPARE(waits, expectedWaits);
            // A failed save reports no progress at all, since in these rows no piece was accepted.
            QVERIFY(progress.isEmpty());
        }
        // The ticket's signature goes with each storage request, the HEADs included, not just with
        // the creation.
        for (const RecordedRequest &r : server.requests())
            if (r.path().startsWith("/tus"))
                QCOMPARE(r.header("x-signature"), QByteArray("sig"));
    }

    // Without the direct-upload endpoints the recording goes as one body to the old form.
    void wholeFileForm()
    {
        FakeServer server;
        // A 404 on the completion means that this server lacks the direct upload, so the uploader
        // turns to the old form without asking begin first.
        server.on("POST", "/api/uploads/complete", FakeReply::withStatus(404));
        server.on("POST", "/api/native/complete-lecture", FakeReply::json(sessionReply("s-1", "lecture")));
        auto uploader = makeUploader(server);
        const auto r = waitTask(uploader->send(makeManifest(RecordingMode::lecture), audio, AccountCalls::grantOf("tok"), {}));
        QCOMPARE(r.sessionId, QStringLiteral("s-1"));
        QCOMPARE(sequence(server), (QStringList{"POST /api/uploads/complete", "POST /api/native/complete-lecture"}));
        const RecordedRequest post = server.lastRequest();
        QCOMPARE(post.header("X-Capture-Purpose"), QByteArray("lecture"));
        // A lecture is told by X-Capture-Purpose; the capture mode header still says meeting.
        QCOMPARE(post.header("X-Capture-Mode"), QByteArray("meeting"));
        QCOMPARE(post.header("X-Client-Platform"), QByteArray("macos"));
        QCOMPARE(post.header("Content-Type"), QByteArray("audio/mp4"));
        QCOMPARE(post.body.size(), 300'000);
    }

    // The presence of fallback.json in the capture-stream folder marks a stream that was given up.
    // The uploader then leaves the stream alone, sends the audio file and tells the server so with
    // captureFallback.
    void outboxInFallbackSendsCaptureFallback()
    {
        const QString folder = temp.path(QStringLiteral("streamed"));
        QDir().mkpath(folder + "/capture-stream");
        QFile marker(folder + "/capture-stream/fallback.json");
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.write("{}");
        // Closed before the send, so that the marker is complete on disk when the uploader looks
        // for it.
        marker.close();
        QFile::copy(audio, folder + "/audio.m4a");
        FakeServer server;
        server.on("POST", "/api/uploads/complete", FakeReply::json(sessionReply()));
        auto uploader = makeUploader(server);
        bool sealed = false;
        uploader->sealStream = [&sealed](RecordingManifest, QString, QString) -> QCoro::Task<std::optional<QJsonObject>> {
            sealed = true;
            co_return QJsonObject{};
        };
        waitTask(uploader->send(makeManifest(), folder + "/audio.m4a", AccountCalls::grantOf("tok"), {}));
        // The lambda would have returned a summary, so the flag shows that it was not called at
        // all, and the body accordingly has no progressive part.
        QVERIFY(!sealed);
        QCOMPARE(server.lastRequest().json().object()["captureFallback"].toBool(), true);
        QVERIFY(!server.lastRequest().json().object().contains("progressive"));
    }

    void streamedCaptureIsSealedAndCompleted()
    {
        const QString folder = temp.path(QStringLiteral("sealed"));
        // The folder without a fallback marker is what makes the uploader call sealStream.
        QDir().mkpath(folder + "/capture-stream");
        QFile::copy(audio, folder + "/audio.m4a");
        FakeServer server;
        server.on("POST", "/api/uploads/complete", FakeReply::withStatus(404));
        auto uploader = makeUploader(server);
        uploader->sealStream = [](RecordingManifest, QString, QString) -> QCoro::Task<std::optional<QJsonObject>> {
            co_return QJsonObject{{"chunkCount", 3}, {"durationMs", 61000}};
        };
        // With a stream summary a 404 is the server's answer, not a request for the old form.
        QCOMPARE(errorText(*uploader, makeManifest(), folder + "/audio.m4a"),
                 QStringLiteral("The recording could not be saved (HTTP 404)."));
        // The summary returned by sealStream travels whole under progressive, streamOnly is set,
        // and the duration also stands on its own as recordingDurationMs.
        const QJsonObject body = server.lastRequest().json().object();
        QCOMPARE(body["streamOnly"].toBool(), true);
        QCOMPARE(body["progressive"].toObject()["chunkCount"].toInt(), 3);
        QCOMPARE(body["recordingDurationMs"].toInt(), 61000);
        // A single request shows that neither begin nor the old form was tried after the 404.
        QCOMPARE(server.requests().size(), 1);
    }

    void requestedWait_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<double>("wait");
        QTest::newRow("header 120") << QByteArray("120") << QByteArray("{}") << 120.0;
        // The server may ask for any wait, but no more than 300 seconds are kept: 900 becomes 300.
        QTest::newRow("header 900 capped") << QByteArray("900") << QByteArray("{}") << 300.0;
        // When header and body both name a wait, the body's 45 is taken over the header's 120.
        QTest::newRow("body wins") << QByteArray("120") << QByteArray(R"({"retryAfterSeconds":45})") << 45.0;
        // A Retry-After given as a date yields no wait; the -1 is what value_or() puts in place of
        // the missing value.
        QTest::newRow("date not read") << QByteArray("Wed, 21 Oct 2026 07:28:00 GMT") << QByteArray("{}") << -1.0;
    }
    void requestedWait()
    {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, body);
        QFETCH(double, wait);
        FakeServer server;
        server.on("POST", "/api/uploads/complete", FakeReply::rawJson(body, 503).header("Retry-After", header));
        auto uploader = makeUploader(server);
        CaptureUploadError::Kind kind{};
        const QString text = errorText(*uploader, makeManifest(), audio, &kind);
        QCOMPARE(kind, CaptureUploadError::Kind::serverFault);
        QCOMPARE(text, QStringLiteral("The recording could not be saved (HTTP 503)."));
        // The requested wait is kept in the uploader apart from the error, so it can be read after
        // the send has failed.
        QCOMPARE(uploader->lastRetryAfter().value_or(-1), wait);
    }

    // Not-found answers are counted over the whole following, and a 202 between them does not
    // reset the count: the third 404 ends it. That gives one completion and five job requests, six
    // in all.
    void jobFollowing()
    {
        FakeServer server;
        server.on("POST", "/api/uploads/complete", FakeReply::json(QJsonObject{{"queued", true}}, 202));
        server.on("GET", "/api/jobs/" + makeManifest().captureId)
            .reply(FakeReply::withStatus(404))
            .reply(FakeReply::json(QJsonObject{}, 202))
            .reply(FakeReply::withStatus(404))
            .reply(FakeReply::json(QJsonObject{}, 202))
            .reply(FakeReply::withStatus(404));
        auto uploader = makeUploader(server);
        QCOMPARE(errorText(*uploader, makeManifest(), audio), QStringLiteral("The server lost track of this recording. It is sent again."));
        QCOMPARE(server.requests().size(), 6);
    }

    // A capture id that is no path segment never becomes a job address.
    void unusableCaptureIdIsNotFollowed()
    {
        FakeServer server;
        server.on("POST", "/api/uploads/complete", FakeReply::json(QJsonObject{{"queued", true}}, 202));
        auto uploader = makeUploader(server);
        RecordingManifest m = makeManifest();
        // As a path segment, ".." would turn /api/jobs/.. into the address of the folder above.
        // The id is refused for good, after the completion and before any job request.
        m.captureId = "..";
        CaptureUploadError::Kind kind{};
        QCOMPARE(errorText(*uploader, m, audio, &kind),
                 QStringLiteral("This recording has no usable capture id, so it cannot be saved."));
        QCOMPARE(kind, CaptureUploadError::Kind::rejected);
        QCOMPARE(server.requests().size(), 1);
    }

    void uploadNeededTwiceFails()
    {
        FakeServer server;
        // This answer is the same each time it is asked for. The uploader meets the first with an
        // upload and gives up on the second, so exactly one PUT goes out instead of an endless
        // loop.
        server.on("POST", "/api/uploads/complete", FakeReply::json(QJsonObject{{"uploadNeeded", true}}, 202));
        server.on("POST", "/api/uploads/begin", FakeReply::json(QJsonObject{{"uploadUrl", server.url("/put").toString()}}));
        server.on("PUT", "/put", FakeReply::json(QJsonObject{}));
        auto uploader = makeUploader(server);
        QCOMPARE(errorText(*uploader, makeManifest(), audio),
                 QStringLiteral("The recording could not be sent yet. It is sent again."));
        QCOMPARE(server.requestsTo("PUT", "/put").size(), 1);
    }

    // A signed address carries a token: no error text may hold it.
    void storageFailuresNeverShowTheAddress_data()
    {
        QTest::addColumn<int>("mode"); // 0 dropped, 1 413, 2 500
        QTest::addColumn<QString>("text");
        QTest::newRow("dropped") << 0 << "No internet connection. The recording is safe on this computer.";
        QTest::newRow("413") << 1 << "This recording is larger than the server's upload limit. It stays on this computer.";
        QTest::newRow("500") << 2 << "Storage did not accept the recording (HTTP 500). It is sent again.";
    }
    void storageFailuresNeverShowTheAddress()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        FakeServer server;
        server.on("POST", "/api/uploads/complete", FakeReply::json(QJsonObject{{"uploadMissing", true}}, 409));
        // The word very-secret is placed in the address so that the last check can look for it in
        // the message.
        server.on("POST", "/api/uploads/begin",
                  FakeReply::json(QJsonObject{{"uploadUrl", server.url("/put?token=very-secret").toString()}}));
        // Mode 0 drops the connection, where the network error could carry the address in its own
        // text; the other modes answer with a status.
        server.on("PUT", "/put",
                  mode == 0 ? FakeReply::dropConnection() : FakeReply::withStatus(mode == 1 ? 413 : 500, "{}"));
        auto uploader = makeUploader(server);
        const QString message = errorText(*uploader, makeManifest(), audio);
        QCOMPARE(message, text);
        QVERIFY(!message.contains("very-secret"));
    }

    // The storage's refusals on the reference tus server: an expiry shorter than the upload,
    // a piece refused before its body is read, a creation over the maximum. Each ends the save
    // at once with the refusal's own sentence, and nothing is sent after it.
    void storageRefusalsOnTheReferenceServer_data()
    {
        QTest::addColumn<int>("what"); // 0 short expiry, 1 piece refused, 2 over the maximum
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<int>("posts");
        QTest::addColumn<QList<double>>("waits");
        // Each discarded upload is created again until maximumUploads creations are reached, which
        // is why that constant is the expected number of POSTs. No wait comes between them.
        QTest::newRow("expiry shorter than the upload")
            << 0 << "The storage service discarded the upload again before it was complete."
            << TovrinResumableUpload::maximumUploads << QList<double>();
        // The refused piece is tried once more after one wait of 2 seconds, on the same upload, so
        // there is a single POST.
        QTest::newRow("piece refused before its body")
            << 1 << "The storage service keeps refusing a piece of the upload." << 1 << QList<double>{2};
        QTest::newRow("creation over the maximum")
            << 2 << "This recording is larger than the server's upload limit. It stays on this computer." << 1
            << QList<double>();
    }
    void storageRefusalsOnTheReferenceServer()
    {
        QFETCH(int, what);
        QFETCH(QString, sentence);
        QFETCH(int, posts);
        QFETCH(QList<double>, waits);
        // This fails the test when the reference server is missing, so the refusals cannot drop
        // out of a run unnoticed.
        QVERIFY2(TusReferencePeer::installed(), "The reference tus server is not installed: run scripts/install-deps.");
        // Two pieces: the second is the one that comes too late.
        const qint64 size = TovrinResumableUpload::maximumChunkBytes + 1000;
        TusReferencePeer peer;
        TusReferencePeer::Settings settings;
        // A piece is held for 1,500 ms while the upload expires after 1,000, so the upload is gone
        // before its second piece can be stored.
        if (what == 0) {
            settings.expiryMs = 1000;
            settings.holdPatchMs = 1500;
        }
        // One byte below the file's size is the smallest limit that refuses it.
        if (what == 2)
            settings.maxSize = size - 1;
        QVERIFY(peer.start(settings));
        if (what == 1)
            peer.refuse("PATCH");

        const QString folder = temp.path(QStringLiteral("refused-") + QTest::currentDataTag());
        QDir().mkpath(folder);
        const QString file = folder + "/audio.m4a";
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(size, 'a'));
        // The whole recording has to be on disk before the uploader reads its size and its pieces.
        out.close();
        FakeServer server;
        server.on("POST", "/api/uploads/complete")
            .reply(FakeReply::json(QJsonObject{{"uploadMissing", true}}, 409))
            .reply(FakeReply::json(sessionReply()));
        server.on("POST", "/api/uploads/begin",
                  FakeReply::json(QJsonObject{{"uploadUrl", server.url("/put").toString()},
                                              {"resumableUrl", peer.endpoint().toString()},
                                              {"uploadToken", "sig"}, {"bucket", "recordings"}, {"path", "u/a.m4a"}}));
        auto uploader = makeUploader(server);
        QList<double> waited;
        uploader->sleeper = [&waited](double seconds, CaptureUploadCancel) -> QCoro::Task<> {
            waited.append(seconds);
            co_return;
        };
        CaptureUploadError::Kind kind{};
        QCOMPARE(errorText(*uploader, makeManifest(), file, &kind), sentence);
        QCOMPARE(kind, CaptureUploadError::Kind::rejected);
        QCOMPARE(waited, waits);
        QCOMPARE(peer.count("POST"), posts);
        // The expiry case is left out of the first check, because there a piece is accepted and
        // later lines may end in another number.
        for (const QString &line : peer.log()) {
            // Refused at the first piece; nothing follows a creation over the maximum.
            if (what != 0)
                QVERIFY2(line.startsWith("HEAD ") || line.startsWith("POST ") || line.endsWith(" 0"), qPrintable(line));
            if (what == 2)
                QVERIFY2(!line.startsWith("PATCH "), qPrintable(line));
        }
        // The second reply scripted for the completion stays unused: after a refused upload the
        // server is not told that the audio is there.
        QCOMPARE(server.requestsTo("POST", "/api/uploads/complete").size(), 1);
    }

    // The save queue renews the account's token and sends once more on an unauthorized
    // failure; here each send is one of those.
    void refusedSignatureEndsTheSendAtOnce_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("refusals");   // requests of that method answered 401
        QTest::addColumn<int>("signatures"); // tickets refused from their first piece on (sig-1, sig-2)
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("savedOnTheSecondSend");
        QTest::addColumn<int>("sent"); // requests of that method the uploader sent to the storage
        const qint64 twoPieces = TovrinResumableUpload::maximumChunkBytes + 1000;
        QTest::newRow("HEAD refused once") << QByteArray("HEAD") << 1 << 0 << twoPieces << true << 2;
        // Each send makes one POST and stops at its 401, so two refusals use up both sends and the
        // second fails as well.
        QTest::newRow("POST refused twice") << QByteArray("POST") << 2 << 0 << twoPieces << false << 2;
        // A piece small enough that its 401 comes back; a whole piece, whose 401 goes down with
        // the connection and is heard on the HEAD after it.
        QTest::newRow("PATCH refused once") << QByteArray("PATCH") << 1 << 0 << qint64(1000) << true << 2;
        // The sent count adds up over both sends: one piece refused under sig-1, then two accepted
        // under sig-2, which makes three. In the next row both tickets are refused at their first
        // piece, which makes two.
        QTest::newRow("PATCH's ticket refused") << QByteArray("PATCH") << 0 << 1 << twoPieces << true << 3;
        QTest::newRow("PATCH's renewed ticket refused too") << QByteArray("PATCH") << 0 << 2 << twoPieces << false << 2;
    }
    void refusedSignatureEndsTheSendAtOnce()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, refusals);
        QFETCH(int, signatures);
        QFETCH(qint64, size);
        QFETCH(bool, savedOnTheSecondSend);
        QFETCH(int, sent);
        QVERIFY2(TusReferencePeer::installed(), "The reference tus server is not installed: run scripts/install-deps.");
        TusReferencePeer peer;
        QVERIFY(peer.start({}));
        // The peer refuses in two ways: a number of requests of one method, whatever their
        // signature, or a given signature from its first piece on. In each row one of the two
        // counts is 0 and that way stays off.
        if (refusals > 0)
            peer.refuseSignature(method, refusals);
        for (int i = 1; i <= signatures; ++i)
            peer.refuseSignatureFromPiece("sig-" + QByteArray::number(i));
        const QString folder = temp.path(QStringLiteral("unsigned-") + QTest::currentDataTag());
        QDir().mkpath(folder);
        const QString file = folder + "/audio.m4a";
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(size, 'a'));
        out.close();
        FakeServer server;
        // Each send begins with a completion that finds no audio, which uses the first two
        // replies. The third is reached only when the second send has uploaded the file.
        server.on("POST", "/api/uploads/complete")
            .reply(FakeReply::json(QJsonObject{{"uploadMissing", true}}, 409))
            .reply(FakeReply::json(QJsonObject{{"uploadMissing", true}}, 409))
            .reply(FakeReply::json(sessionReply()));
        auto ticket = [&](const char *signature) {
            return FakeReply::json(QJsonObject{{"uploadUrl", server.url("/put").toString()},
                                               {"resumableUrl", peer.endpoint().toString()},
                                               {"uploadToken", signature}, {"bucket", "recordings"}, {"path", "u/a.m4a"}});
        };
        // The first send gets the ticket sig-1 and the second sig-2, so a row that refuses only
        // sig-1 can succeed the second time.
        server.on("POST", "/api/uploads/begin").reply(ticket("sig-1")).reply(ticket("sig-2"));
        auto uploader = makeUploader(server);
        // Attached before the first send, so that peer.sent() covers the requests of both sends.
        peer.countRequestsOf(uploader->session());
        QList<double> waited;
        uploader->sleeper = [&waited](double seconds, CaptureUploadCancel) -> QCoro::Task<> {
            waited.append(seconds);
            co_return;
        };
        const QString refused = QStringLiteral("The storage service refused the upload (HTTP 401).");
        CaptureUploadError::Kind kind{};
        QCOMPARE(errorText(*uploader, makeManifest(), file, &kind), refused);
        // The kind has to be unauthorized, not rejected, since that is what the save queue acts on
        // when it renews the token.
        QCOMPARE(kind, CaptureUploadError::Kind::unauthorized);
        QCOMPARE(waited, QList<double>());
        // The same uploader and file are used again, so this send starts with whatever the first
        // left beside the recording.
        const QString second = errorText(*uploader, makeManifest(), file, &kind);
        QCOMPARE(second, savedOnTheSecondSend ? QStringLiteral("<no error>") : refused);
        QCOMPARE(waited, QList<double>());
        QCOMPARE(peer.sent(QString::fromLatin1(method)), sent);
        // Two begins for two sends: each send asks for a ticket of its own and does not reuse the
        // refused one.
        QCOMPARE(server.requestsTo("POST", "/api/uploads/begin").size(), 2);
    }

    // The stage is for display, so bad answers become the text "unknown" instead of an exception:
    // first a stage that is the number 3, then a 500.
    void stageReadsOnlyText()
    {
        FakeServer server;
        server.on("GET", "/api/native/capture-status")
            .reply(FakeReply::json(QJsonObject{{"stage", "summarizing"}}))
            .reply(FakeReply::json(QJsonObject{{"stage", 3}}))
            .reply(FakeReply::withStatus(500));
        auto uploader = makeUploader(server);
        QCOMPARE(waitTask(uploader->stage("cap 1", AccountCalls::grantOf("tok"))), QStringLiteral("summarizing"));
        // The id holds a space, which shows that it is encoded into the query and comes back
        // unchanged on the server.
        QCOMPARE(server.lastRequest().queryItem("captureId"), QStringLiteral("cap 1"));
        QCOMPARE(waitTask(uploader->stage("c", AccountCalls::grantOf("tok"))), QStringLiteral("unknown"));
        QCOMPARE(waitTask(uploader->stage("c", AccountCalls::grantOf("tok"))), QStringLiteral("unknown"));
    }
};

QTEST_GUILESS_MAIN(TestCaptureUploader)
#include "tst_captureuploader.moc"
