// Capture upload requests and tickets, completion, jobs and results, and the background start
// with its pending copies.

#include "FakeAccount.h"
#include "ApiTestHelpers.h"
#include "support/TempFolders.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "backend/api/TovrinNativeCaptureAPIImport.h"
#include "backend/capture/CaptureClient.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

using namespace TovrinNativeCaptureAPI;
using Kind = NativeCaptureError::Kind;

namespace {

// A mono 16-bit PCM WAV file of exactly `frames` frames at `rate` Hz.
void writeWav(const QString &path, int frames, int rate = 24000)
{
    // Silence: two zero bytes for each frame, so 24000 frames make 48000 bytes.
    QByteArray data(frames * 2, '\0');
    QByteArray header;
    // WAV numbers are little-endian. Writing them byte by byte gives the same file whatever the
    // byte order of the machine.
    auto u32 = [&header](quint32 v) { for (int i = 0; i < 4; ++i) header.append(char((v >> (8 * i)) & 0xff)); };
    auto u16 = [&header](quint16 v) { header.append(char(v & 0xff)); header.append(char(v >> 8)); };
    header.append("RIFF");
    // The RIFF size counts what follows this field: 36 bytes of remaining header plus the data.
    // For 24000 frames that is 48036, in a file of 48044 bytes.
    u32(36 + data.size());
    header.append("WAVEfmt ");
    // The format chunk in order: its length, PCM, one channel, frames per second, bytes per
    // second, bytes per frame, bits per sample. Bytes per second must agree with the rest, or a
    // duration worked out from it would be wrong; at 24000 Hz it is 48000.
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    header.append("data");
    u32(data.size());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(header + data);
}

// A job with the fields the request checks look for. Location, origin, storage path and upload
// address keep their defaults, and a test sets the ones it is about.
NativeCaptureUploadJob job(NativeCapturePurpose purpose = NativeCapturePurpose::Meeting, bool authenticated = true)
{
    NativeCaptureUploadJob j;
    j.captureId = "cap-1";
    j.uploadFileName = "rec.m4a";
    j.fileName = "rec.m4a";
    j.mimeType = "audio/mp4";
    j.title = "Standup";
    j.durationMs = 1500;
    j.purpose = purpose;
    j.authenticated = authenticated;
    return j;
}

// Lookup in the map is case-sensitive, and a repeated header keeps its last value. An absent name
// reads as an empty string, so tests use contains() to prove that a header was left out.
QMap<QString, QString> headerMap(const URLRequest &r)
{
    QMap<QString, QString> map;
    for (const auto &[name, value] : r.headers)
        map.insert(QString::fromUtf8(name), QString::fromUtf8(value));
    return map;
}

// The shared fake, handing out its tokens in turn (the last repeats).
struct ScriptedAccount : FakeAccount
{
    QStringList tokens; // given out by currentAccessToken, one per call
    QStringList refreshed;
    bool offline = false;

    // The callbacks capture this, so an account must stay where it was built and not be copied.
    ScriptedAccount()
    {
        accessToken = "stored-token";
        id = "user-1";
        onCurrent = [this]() -> QCoro::Task<QString> {
            // The call has already been counted here, so the first one reads index 0. With two
            // tokens the third call gives min(2, 1) = 1, the last again. With an empty list the
            // index is -1, for which value() returns an empty token.
            const int i = currentCalls - 1;
            // Only asking for the current token fails offline; the stored accessToken can still be
            // read.
            if (offline)
                throw NativeURLError(NativeURLError::notConnectedToInternet);
            co_return tokens.value(qMin(i, int(tokens.size()) - 1));
        };
        onRefreshed = [this]() -> QCoro::Task<QString> {
            // Same indexing as for tokens: an empty refreshed list makes a renewal give an empty
            // token.
            const int i = refreshCalls - 1;
            co_return refreshed.value(qMin(i, int(refreshed.size()) - 1));
        };
    }
    AccountSession *account() { return this; }
};

// The capture client's parts as callbacks the test sets.
struct FakeParts : CaptureClient::Queue, CaptureClient::Inbox, CaptureClient::Rows
{
    // Must be set before an upload starts, since calling an empty std::function throws; init()
    // does so for each test.
    std::function<QCoro::Task<NativeCaptureResult>(NativeCaptureUploadJob, QString, QString)> onUpload;
    // Left empty, it means that no file has finished yet.
    std::function<std::optional<NativeCaptureResult>(const QString &)> onFinished;
    QString inboxFolder;
    int refreshes = 0;
    QStringList released;
    QList<NativeSessionRecord> placeholders;
    QStringList failures;
    QList<NativeCaptureResult> captured;

    std::optional<NativeCaptureResult> finishedResult(const QString &fileName) const override
    {
        return onFinished ? onFinished(fileName) : std::nullopt;
    }
    QCoro::Task<NativeCaptureResult> upload(NativeCaptureUploadJob job, QString path, AccountGrant grant) override
    {
        // The grant is opened here, so that tests can compare plain token strings.
        return onUpload(std::move(job), std::move(path), AccountCalls::tokenOf(grant));
    }
    QString directory() const override { return inboxFolder; }
    void refresh() override { ++refreshes; }
    void release(const QString &fileName) override { released << fileName; }
    void upsertPlaceholder(const NativeSessionRecord &r) override { placeholders << r; }
    // Removals are accepted but not recorded, so no test here can check them.
    void removeCaptureRows(const QString &, const QString &) override {}
    void upsertCapture(const NativeCaptureResult &r) override { captured << r; }
    // Id and message are joined with a bar, so a test can check the message by its ending without
    // knowing the id.
    void markCaptureFailed(const QString &id, const QString &m) override { failures << id + "|" + m; }
};

} // namespace

// Checks two layers. The free functions that build requests or read replies are called directly,
// with the fake server answering those that use the network. CaptureClient is run over FakeParts
// instead, where onUpload takes the place of the upload queue: it records the job and its token,
// then plays the next scripted step. A test therefore sets the account, the script and the files,
// runs the client, and reads the lists below.
class TestApiCapture : public QObject
{
    Q_OBJECT
    FakeServer *server = nullptr;
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    QTemporaryDir *dir = nullptr;
    // Grows together with uploadTokens, one entry for each upload call, including those that then
    // fail.
    QList<NativeCaptureUploadJob> uploaded;
    QStringList uploadTokens;
    // One step is used up by each upload; once the list is empty, uploads succeed with
    // savedResult().
    QList<std::function<QCoro::Task<NativeCaptureResult>(NativeCaptureUploadJob)>> uploadScript;
    // Declared before client, which holds pointers to it, so that it is destroyed after client.
    // The references below are bound to its members and need it to exist first as well.
    FakeParts parts;
    std::unique_ptr<CaptureClient> client;
    QList<NativeSessionRecord> &placeholders = parts.placeholders;
    QStringList &failures = parts.failures;
    QList<NativeCaptureResult> &captured = parts.captured;
    int &inboxRefreshes = parts.refreshes;

    // The capture client of `account` over the fake parts.
    CaptureClient &clientOf(ScriptedAccount &account)
    {
        // The one FakeParts object fills three of the places, and the fourth stays null. Each call
        // replaces the client, so a reference returned earlier must not be used again.
        client = std::make_unique<CaptureClient>(CaptureClient::Parts{account.account(), &parts, &parts, nullptr, &parts});
        return *client;
    }

    // The id is derived from the capture id and repeated in the session, so a result can be traced
    // back to its job.
    NativeCaptureResult savedResult(const NativeCaptureUploadJob &j)
    {
        NativeCaptureResult r;
        r.id = "session-" + j.captureId;
        r.title = j.title;
        r.savedToCloud = true;
        r.session.id = r.id;
        return r;
    }

private slots:
    // Qt Test runs this before every test function and every data row, but on one test object, so
    // all that an earlier test left in the members has to be replaced or emptied here.
    void init()
    {
        server = new FakeServer(this);
        // The address has a path of its own, so the expected paths, which all start with /base,
        // also prove that it is kept when a request is built.
        bundleKeys.emplace(configureServices(server->url("/base")));
        dir = new QTemporaryDir;
        QDir().mkpath(dir->filePath("inbox"));
        // Puts the application's folders inside the temporary one, so pending copies are made and
        // counted there and not in the user's home.
        Folders::setCurrent(Folders::under(dir->filePath("home")));
        uploaded.clear();
        uploadTokens.clear();
        uploadScript.clear();
        placeholders.clear();
        failures.clear();
        captured.clear();
        inboxRefreshes = 0;
        parts.released.clear();
        parts.onFinished = {};
        parts.inboxFolder = dir->filePath("inbox");
        parts.onUpload = [this](NativeCaptureUploadJob j, QString path, QString token) -> QCoro::Task<NativeCaptureResult> {
            Q_UNUSED(path);
            // Recorded before the scripted step runs, so a refused upload counts as an attempt
            // too.
            uploaded.append(j);
            uploadTokens.append(token);
            if (!uploadScript.isEmpty()) {
                // The step is taken off the list before it is awaited, so a retry meets the next
                // one. It is kept in a local because a coroutine lambda reads its captures from
                // the function object, which must live until the step ends.
                auto step = uploadScript.takeFirst();
                co_return co_await step(j);
            }
            co_return savedResult(j);
        };
    }

    void cleanup()
    {
        // The client goes before the server and the folder that its work may still use.
        client.reset();
        delete server;
        delete dir;
    }

    // The purpose decides before the sign-in does: a lecture without sign-in still goes to the
    // lecture address, while a meeting without it goes to plain transcription. Purposes travel as
    // int and are cast back in the test.
    void wholeFileRequest_data()
    {
        QTest::addColumn<int>("purpose");
        QTest::addColumn<bool>("authenticated");
        QTest::addColumn<QString>("path");
        QTest::newRow("lecture without sign-in") << int(NativeCapturePurpose::Lecture) << false << "/base/api/native/complete-lecture";
        QTest::newRow("meeting signed in") << int(NativeCapturePurpose::Meeting) << true << "/base/api/native/complete-recording";
        QTest::newRow("meeting without sign-in") << int(NativeCapturePurpose::Meeting) << false << "/base/api/transcribe";
    }

    void wholeFileRequest()
    {
        QFETCH(int, purpose);
        QFETCH(bool, authenticated);
        QFETCH(QString, path);
        const URLRequest r = captureUploadRequest(job(NativeCapturePurpose(purpose), authenticated), "tok");
        QCOMPARE(r.url.path(), path);
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.timeoutMs, 60'000);
        // The audio is not loaded into the request; its body stays null.
        QVERIFY(r.body.isNull());
        const auto h = headerMap(r);
        QCOMPARE(h.value("Content-Type"), QString("audio/mp4"));
        // This holds for the rows without sign-in too: authenticated picks the path, while the
        // header depends on the token passed in.
        QCOMPARE(h.value("Authorization"), QString("Bearer tok"));
        QCOMPARE(h.value("X-Capture-Id"), QString("cap-1"));
        QCOMPARE(h.value("X-Duration-Ms"), QString("1500"));
        QCOMPARE(h.value("X-Session-Title"), QString("Standup"));
        QCOMPARE(h.value("X-Time-Zone"), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
        QVERIFY(!h.contains("X-Audio-Origin"));
    }

    void wholeFileHeadersEdgeCases()
    {
        NativeCaptureUploadJob j = job();
        // Spaces and control characters alone count as no text. The title header is then left out,
        // and the file name falls back to a fixed one.
        j.title = " \t\u0001 ";
        j.fileName = "\u0002 ";
        j.origin = NativeAudioOrigin::upload;
        auto h = headerMap(captureUploadRequest(j, ""));
        // An empty token drops the header here, unlike in beginTicket, where the bare word Bearer
        // is sent.
        QVERIFY(!h.contains("Authorization"));
        QVERIFY(!h.contains("X-Session-Title"));
        QCOMPARE(h.value("X-File-Name"), QString("mobile-audio.m4a"));
        QCOMPARE(h.value("X-Audio-Origin"), QString("upload"));
        // toString() gives an empty string for a missing key as well, so this accepts a title that
        // is empty or absent.
        QCOMPARE(directUploadBody(j).value("title").toString(), QString());
        QCOMPARE(directUploadBody(j).value("fileName").toString(), QString("mobile-audio.m4a"));
        QCOMPARE(directUploadBody(j).value("origin").toString(), QString("upload"));

        j.location = NativeCaptureUploadJob::Location::recordingInbox; // a recording, not an import
        // The job's origin is still upload, so it is the location that suppresses it, both in the
        // header and in the body.
        QVERIFY(!headerMap(captureUploadRequest(j, "")).contains("X-Audio-Origin"));
        QVERIFY(!directUploadBody(j).contains("origin"));

        j.title = "Café";
        h = headerMap(captureUploadRequest(j, ""));
        // é is the two bytes C3 A9 in UTF-8, each written as a percent escape. The second header
        // says that this encoding was used, so a receiver knows to undo it.
        QCOMPARE(h.value("X-Session-Title"), QString("Caf%C3%A9"));
        QCOMPARE(h.value("X-Header-Encoding"), QString("percent"));
    }

    void directPut()
    {
        NativeCaptureUploadJob j = job();
        // This builder is not a task and throws straight to its caller, so the error is caught
        // here and not through runTask.
        try {
            directUploadRequest(j);
            QFAIL("an absent address must be refused");
        } catch (const NativeCaptureError &e) {
            QCOMPARE(e.kind(), Kind::invalidBackendURL);
        }
        j.uploadURL = "https://storage.example.com/put?sig=abc";
        const URLRequest r = directUploadRequest(j);
        QCOMPARE(r.method, QByteArray("PUT"));
        QCOMPARE(r.header("x-upsert"), QByteArray("true"));
        QCOMPARE(r.header("Content-Type"), QByteArray("audio/mp4"));
        // The PUT goes to the storage address from the ticket, and the account's token is not sent
        // along to it.
        QVERIFY(!r.hasHeader("Authorization"));
    }

    void beginTicket()
    {
        // resumableUrl is a number on purpose. A wrong type in this optional field reads as
        // absent, whereas a numeric path makes the whole ticket invalid, as beginFailures shows.
        server->on("POST", "/base/api/uploads/begin",
                   FakeReply::json(QJsonObject{{"uploadUrl", "https://s/put"}, {"path", "u/a.m4a"}, {"resumableUrl", 5},
                                               {"uploadToken", "t1"}}));
        auto out = runTask(beginDirectUpload(job(), 4096, ""));
        QVERIFY2(out.value, qPrintable(describe(out.error)));
        QCOMPARE(out.value->uploadURL, QString("https://s/put"));
        QVERIFY(!out.value->resumableURL);
        QCOMPARE(out.value->uploadToken, std::optional<QString>("t1"));
        const RecordedRequest r = server->lastRequest();
        // With an empty token the header is still sent and arrives without a value after the
        // scheme.
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer"));
        const QJsonObject body = r.json().object();
        QCOMPARE(body.value("size").toInteger(), 4096);
        // There is no branch by platform in this check, so the word must be the same wherever the
        // test runs.
        QCOMPARE(body.value("client").toString(), QString("macos"));
        QCOMPARE(body.value("purpose").toString(), QString("meeting"));
        QCOMPARE(body.value("durationMs").toInteger(), 1500);
    }

    // A 501 has an error type of its own, for staged and inbox files alike. The two 403 rows
    // differ in their text: "JWT expired" becomes unauthorized, "Forbidden" stays a server error
    // with the server's words. A body that is not JSON gets a fixed message, and a 200 with an
    // empty address or a path that is not text is an invalid response.
    void beginFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("inbox");
        QTest::addColumn<QString>("expected"); // "notOffered" or kind:text
        QTest::newRow("501 staged") << 501 << QByteArray("{}") << false << "notOffered";
        QTest::newRow("501 inbox") << 501 << QByteArray("{}") << true << "notOffered";
        QTest::newRow("403 jwt") << 403 << QByteArray(R"({"error":"JWT expired"})") << false << "unauthorized:JWT expired";
        QTest::newRow("403 other") << 403 << QByteArray(R"({"error":"Forbidden"})") << false << "server:Forbidden";
        QTest::newRow("500 fallback") << 500 << QByteArray("oops") << false << "server:The upload could not be prepared.";
        QTest::newRow("200 empty url") << 200 << QByteArray(R"({"uploadUrl":"","path":"p"})") << false
                                       << "invalidResponse:Tovrin sent an unexpected reply. Try again.";
        QTest::newRow("200 numeric path") << 200 << QByteArray(R"({"uploadUrl":"u","path":3})") << false
                                          << "invalidResponse:Tovrin sent an unexpected reply. Try again.";
    }

    void beginFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, inbox);
        QFETCH(QString, expected);
        server->on("POST", "/base/api/uploads/begin", FakeReply::rawJson(body, status));
        NativeCaptureUploadJob j = job();
        if (inbox)
            j.location = NativeCaptureUploadJob::Location::recordingInbox;
        auto out = runTask(beginDirectUpload(j, 10, "t"));
        if (expected == "notOffered") {
            QVERIFY2(errorAs<DirectUploadUnavailable>(out.error), qPrintable(describe(out.error)));
            // The queue gives an inbox recording's streaming up on this answer.
            QCOMPARE(errorAs<DirectUploadUnavailable>(out.error)->status(), 501);
            return;
        }
        // A name absent from this map would quietly give the enum's zero value, so a new kind used
        // in the rows must be added here.
        const QMap<QString, Kind> kinds{{"server", Kind::server}, {"unauthorized", Kind::unauthorized},
                                        {"invalidResponse", Kind::invalidResponse}};
        // "server:Forbidden" splits into the kind "server" and the text "Forbidden". The second
        // part runs to the end of the string, so a message may contain colons.
        EXPECT_CAPTURE_ERROR(out, kinds.value(expected.section(':', 0, 0)), expected.section(':', 1));
    }

    void completeBodies()
    {
        // A 409 is not thrown: status and payload both come back, so the caller can see that the
        // upload is missing and decide what to do.
        server->on("POST", "/base/api/uploads/complete", FakeReply::json(QJsonObject{{"uploadMissing", true}}, 409));
        NativeCaptureUploadJob j = job();
        j.storagePath = "u/a.m4a";
        auto staged = runTask(completeDirectUpload(j, "t"));
        QCOMPARE(staged.value->status, 409);
        QCOMPARE(staged.value->payload.value("uploadMissing").toBool(), true);
        QJsonObject body = server->lastRequest().json().object();
        QCOMPARE(body.value("path").toString(), QString("u/a.m4a"));
        QCOMPARE(body.value("durationMs").toInteger(), 1500);

        j.location = NativeCaptureUploadJob::Location::recordingInbox;
        j.storagePath.reset();
        // A sealed stream for an inbox recording, with no storage path. The last argument of the
        // call is the recording's length in seconds.
        const ProgressiveFinish sealed{ProgressiveFinish::Kind::sealed, {{"parts", 3}}};
        QVERIFY(runTask(completeDirectUpload(j, "t", sealed, 2.0005)).value);
        body = server->lastRequest().json().object();
        // The staged body above carried the job's 1500 as durationMs. An inbox recording leaves
        // that key out and sends the measured length under recordingDurationMs.
        QVERIFY(!body.contains("durationMs"));
        QCOMPARE(body.value("progressive").toObject(), (QJsonObject{{"parts", 3}}));
        QCOMPARE(body.value("streamOnly").toBool(), true);
        QCOMPARE(body.value("recordingDurationMs").toInteger(), 2001); // 2.0005 s, half away from zero
        QCOMPARE(body.value("path").toString(), QString());

        // When streaming was given up, the body says so with captureFallback.
        const ProgressiveFinish gaveUp{ProgressiveFinish::Kind::gaveUp, {}};
        QVERIFY(runTask(completeDirectUpload(j, "t", gaveUp)).value);
        body = server->lastRequest().json().object();
        QCOMPARE(body.value("captureFallback").toBool(), true);
        QCOMPARE(server->lastRequest().header("Content-Type"), QByteArray("application/json"));
    }

    // The type follows from the suffix alone, whatever its case; an unknown or missing suffix
    // gives the caller's fallback. The paths are names only, and no such files are created.
    void mimeTypes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper-case mp3") << "voice.MP3" << "audio/mpeg";
        QTest::newRow("m4a") << "a.m4a" << "audio/mp4";
        QTest::newRow("wav") << "a.wav" << "audio/wav";
        QTest::newRow("unknown") << "a.zzzq" << "fallback/x";
        QTest::newRow("no extension") << "audio" << "fallback/x";
    }

    void mimeTypes()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        QCOMPARE(mimeType("/tmp/" + file, "fallback/x"), expected);
    }

    // The import dialog's filter shows a file whatever the case of its suffix.
    void importFilterTakesEitherCase()
    {
        const QStringList filters = importNameFilters();
        QCOMPARE(filters.size(), 1);
        const QString filter = filters.first();
        // Takes the patterns out of a filter such as "Audio (*.m4a *.wav)": section() keeps what
        // follows the first bracket, chopped(1) drops the closing one, leaving "*.m4a *.wav" to
        // split at the spaces.
        const QString inside = filter.section('(', 1).chopped(1);
        const QStringList patterns = inside.split(' ');
        for (const QString &name : {u"MOV01.MOV"_qs, u"talk.m4a"_qs, u"Memo.M4A"_qs, u"lecture.webm"_qs}) {
            const bool shown = std::any_of(patterns.cbegin(), patterns.cend(), [&](const QString &p) {
                // This match covers the whole name and is case-sensitive, so "MOV01.MOV" is shown
                // only if a pattern itself allows the upper-case suffix.
                return QRegularExpression(QRegularExpression::wildcardToRegularExpression(p)).match(name).hasMatch();
            });
            QVERIFY2(shown, qPrintable(name));
        }
        QVERIFY(!patterns.contains(u"*.pdf"_qs));
    }

    void durations()
    {
        const QString wav = dir->filePath("len.wav");
        writeWav(wav, 24012); // 1.0005 seconds
        // 24012 / 24000 is 1000.5 ms. audioDurationMs rounds it up to whole milliseconds, while
        // mediaDurationMs keeps the half.
        QCOMPARE(*runTask(audioDurationMs(wav)).value, qint64(1001));
        // Compared in tenths of a millisecond as an integer, so that a tiny floating-point error
        // cannot fail the test.
        QCOMPARE(qRound(*runTask(mediaDurationMs(wav)).value * 10), 10005);
        QFile junk(dir->filePath("junk.m4a"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not audio at all");
        junk.close();
        // Audio that cannot be read has length 0 and is not an error, and the same holds for a
        // missing file below.
        QCOMPARE(*runTask(audioDurationMs(junk.fileName())).value, qint64(0));
        QCOMPARE(*runTask(mediaDurationMs(dir->filePath("missing.wav"))).value, 0.0);
    }

    void resultFromReply()
    {
        // A reply without a session still gives a usable result: it gets an id of its own, a
        // default title and the trimmed plain text, and counts as not saved.
        const NativeCaptureResult made = captureResult(QJsonObject{{"plainText", " words "}}, "", 900, true);
        QVERIFY(!made.id.isEmpty());
        QCOMPARE(made.title, QString("Captured meeting"));
        QCOMPARE(made.transcript, QString("words"));
        QCOMPARE(made.session.insightError, QString("Sign in to save sessions and Tovrin insights."));
        QVERIFY(!made.savedToCloud);
        QVERIFY(!made.audioSaved);
        // Two unsaved results must not share an id, even when their replies are the same.
        QVERIFY(captureResult(QJsonObject{}, "", 0, true).id != made.id);

        // With a session in the reply, its id and title are used, and the fallback title passed in
        // is ignored.
        const NativeCaptureResult real = captureResult(
            QJsonObject{{"session", QJsonObject{{"id", "s1"}, {"title", "Budget"}}}, {"transcript", "t"},
                        {"insightError", "Later"}, {"audioSaved", true}},
            "Fallback", 0, true);
        QCOMPARE(real.id, QString("s1"));
        QCOMPARE(real.title, QString("Budget"));
        QCOMPARE(real.transcript, QString("t"));
        QCOMPARE(real.insightError, QString("Later"));
        QVERIFY(real.savedToCloud);
        QVERIFY(real.audioSaved);
    }

    void resultOfWholeFileReply_data()
    {
        QTest::addColumn<int>("purpose");
        QTest::addColumn<bool>("inbox");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("transferError");
        QTest::addColumn<QString>("expected"); // "ok" or kind:text
        const int meeting = int(NativeCapturePurpose::Meeting);
        const int lecture = int(NativeCapturePurpose::Lecture);
        // The status is 0 because no reply came; the message is built from the transfer error and
        // not from the status.
        QTest::newRow("transfer failed") << meeting << false << 0 << QByteArray() << "The network connection was lost."
                                         << "server:The upload could not finish (The network connection was lost.). "
                                            "Your recording is kept on this computer.";
        // A 503 counts as success when the reply has a session and says that only the audio was
        // not saved. With audioSaved true, as in the next row, the same status is an error.
        QTest::newRow("503 audio not saved with session") << meeting << false << 503
            << QByteArray(R"({"audioSaved":false,"session":{"id":"s1"}})") << "" << "ok";
        QTest::newRow("503 audio saved") << meeting << false << 503
            << QByteArray(R"({"audioSaved":true,"session":{"id":"s1"},"error":"Busy"})") << "" << "server:Busy";
        // A 200 is not enough for a lecture: the session must itself say that its purpose is
        // lecture, otherwise the user is told to check before uploading again.
        QTest::newRow("200 lecture read as meeting") << lecture << false << 200 << QByteArray(R"({"session":{"id":"s1"}})")
            << "" << "server:Tovrin did not confirm the lecture was saved. Check Sessions before uploading again.";
        QTest::newRow("200 lecture confirmed") << lecture << false << 200
            << QByteArray(R"({"session":{"id":"s1","capturePurpose":"lecture"}})") << "" << "ok";
        QTest::newRow("404 meeting") << meeting << false << 404 << QByteArray(R"({})") << ""
                                     << "server:Audio could not be processed.";
        // For a lecture, 404 and 405 mean that the service is unavailable, not that the audio was
        // bad. The inbox text adds that the recording is kept; the staged one below does not.
        QTest::newRow("404 lecture inbox") << lecture << true << 404 << QByteArray("{}") << ""
            << "server:Lecture upload is unavailable right now. Your recording is kept on this computer. Try again later.";
        QTest::newRow("405 lecture staged") << lecture << false << 405 << QByteArray("{}") << ""
                                            << "server:Lecture upload is unavailable right now. Try again later.";
        // A body that is not JSON still gives a readable message on a failed status. On a 200 it
        // is an invalid response, and so is JSON that is not an object.
        QTest::newRow("502 html") << meeting << false << 502 << QByteArray("<html>") << ""
                                  << "server:Audio could not be processed. Try again.";
        QTest::newRow("401") << meeting << false << 401 << QByteArray(R"({"message":"Expired"})") << ""
                             << "unauthorized:Expired";
        QTest::newRow("200 not json") << meeting << false << 200 << QByteArray("<html>") << ""
                                      << "invalidResponse:Tovrin sent an unexpected reply. Try again.";
        QTest::newRow("200 array") << meeting << false << 200 << QByteArray("[]") << ""
                                   << "invalidResponse:Tovrin sent an unexpected reply. Try again.";
    }

    void resultOfWholeFileReply()
    {
        QFETCH(int, purpose);
        QFETCH(bool, inbox);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, transferError);
        QFETCH(QString, expected);
        NativeCaptureUploadJob j = job(NativeCapturePurpose(purpose));
        if (inbox)
            j.location = NativeCaptureUploadJob::Location::recordingInbox;
        // An empty column has to become nullopt, since a present but empty text would still be a
        // transfer error.
        NativeCaptureUploadOutcome outcome{status, body, transferError.isEmpty() ? std::nullopt : std::optional(transferError)};
        try {
            const NativeCaptureResult r = captureResult(j, outcome);
            // Fails a row that expected an error but got a result. The other way round, a row with
            // "ok" that throws has no text after a colon, so its message is compared with an empty
            // string.
            QCOMPARE(expected, QString("ok"));
            QCOMPARE(r.id, QString("s1"));
            QVERIFY(!r.audioSaved);
        } catch (const NativeCaptureError &e) {
            const QMap<QString, Kind> kinds{{"server", Kind::server}, {"unauthorized", Kind::unauthorized},
                                            {"invalidResponse", Kind::invalidResponse}};
            QCOMPARE(int(e.kind()), int(kinds.value(expected.section(':', 0, 0))));
            QCOMPARE(e.userMessage(), expected.section(':', 1));
        }
    }

    void jobsStageAndHealth()
    {
        // The slash in the id must be sent as %2F, or it would split the id into two path
        // segments. The raw target is checked because a decoded path would hide the difference.
        server->on("GET", "/base/api/jobs/j%2F1", FakeReply::json(QJsonObject{{"status", "running"}}, 202));
        auto jobOut = runTask(captureJob("j/1", "t"));
        QCOMPARE(jobOut.value->status, 202);
        QCOMPARE(server->lastRequest().target, QString("/base/api/jobs/j%2F1"));
        server->on("POST", "/base/api/jobs/j1/retry", FakeReply::withStatus(500, "<html>"));
        // A failed retry, even with an HTML body, comes back as a status and is not thrown.
        auto retry = runTask(retryCaptureJob("j1", ""));
        QCOMPARE(retry.value->status, 500);
        QCOMPARE(server->lastRequest().body, QByteArray("{}"));
        QCOMPARE(server->lastRequest().header("Authorization"), QByteArray("Bearer"));
        // The count is kept to prove that the id "..", which would climb out of the jobs path, is
        // refused before any request is sent.
        const int before = server->requests().size();
        EXPECT_CAPTURE_ERROR(runTask(captureJob("..", "t")), Kind::invalidBackendURL, "Tovrin could not connect. Try again.");
        QCOMPARE(server->requests().size(), before);

        server->on("GET", "/base/api/native/capture-status", FakeReply::json(QJsonObject{{"stage", "Transcribing"}}));
        // A stage name that is not recognised gives unknown, so a new one from the server is no
        // error. The plus in the id becomes %2B because a bare plus in a query is often read as a
        // space.
        QCOMPARE(*runTask(captureStage("c+1", "t")).value, NativeCaptureServerStage::unknown);
        QCOMPARE(server->lastRequest().target, QString("/base/api/native/capture-status?captureId=c%2B1"));
        server->on("GET", "/base/api/native/capture-status", FakeReply::json(QJsonObject{{"stage", "notes"}}));
        QCOMPARE(*runTask(captureStage("c", "t")).value, NativeCaptureServerStage::notes);
        server->on("GET", "/base/api/native/capture-status", FakeReply::json(QJsonObject{}, 401));
        // Here a 401 is an invalid response, while the whole-file upload reports it as
        // unauthorized.
        EXPECT_CAPTURE_ERROR(runTask(captureStage("c", "t")), Kind::invalidResponse,
                             "Tovrin sent an unexpected reply. Try again.");

        server->on("GET", "/base/api/health", FakeReply::withStatus(503));
        QCOMPARE(*runTask(backendAnswers()).value, false);
        server->on("GET", "/base/api/health", FakeReply::json(QJsonObject{{"ok", true}}));
        QCOMPARE(*runTask(backendAnswers()).value, true);
        // Moves the client to a port where nothing is expected to listen, for as long as keys
        // lives. A failed connection must also give false and not an exception.
        const BundleKeys keys = configureServices(QUrl("http://127.0.0.1:1"));
        QCOMPARE(*runTask(backendAnswers()).value, false);
    }

    void entryBuildsTheJob()
    {
        const QString wav = dir->filePath("talk.wav");
        writeWav(wav, 24000);
        ScriptedAccount account;
        account.tokens = {"tok-1"};
        // Name, type and length are left empty, so the job must get them from elsewhere: the name
        // and type fall back to fixed values, and the length is measured from one second of audio.
        auto out = runTask(clientOf(account).complete(true, wav, "", "", 0, "Talk",
                                                             NativeCapturePurpose::Meeting, NativeAudioOrigin::upload));
        QVERIFY2(out.value, qPrintable(describe(out.error)));
        QCOMPARE(uploaded.size(), 1);
        // Refers into the list, so it must not be used after the next upload has been appended.
        const NativeCaptureUploadJob &j = uploaded.first();
        QCOMPARE(j.fileName, QString("mobile-audio.m4a"));
        QCOMPARE(j.mimeType, QString("application/octet-stream"));
        QCOMPARE(j.durationMs, qint64(1000)); // measured, since none was given
        QVERIFY(j.authenticated);
        QCOMPARE(j.ownerUserId, std::optional<QString>("user-1"));
        QCOMPARE(j.uploadFileName, QString("talk.wav"));
        // The capture id depends on path, size and purpose, so another attempt with the same file
        // carries the same id.
        QCOMPARE(j.captureId, NativeCaptureUploadJob::captureIdFor(wav, QFileInfo(wav).size(), NativeCapturePurpose::Meeting));
        QCOMPARE(j.captureId.size(), 32);
        QCOMPARE(uploadTokens, QStringList{"tok-1"});

        runTask(clientOf(account).complete(true, wav, "n", "audio/wav", 1, "Talk",
                                                  NativeCapturePurpose::Meeting, NativeAudioOrigin::upload));
        QCOMPARE(uploaded.last().durationMs, qint64(1)); // a given length of 1 is kept
    }

    void entryRefusals()
    {
        const QString wav = dir->filePath("talk.wav");
        writeWav(wav, 2400);
        const QString empty = dir->filePath("empty.m4a");
        // Opening for writing creates the file, and the temporary object closes it at once,
        // leaving it with no bytes.
        QFile(empty).open(QIODevice::WriteOnly);
        ScriptedAccount noToken;
        // An empty token, in two cases: a caller that says it is signed in hears that the session
        // ended, and a lecture without sign-in is asked to sign in first.
        noToken.tokens = {""};
        EXPECT_CAPTURE_ERROR(runTask(clientOf(noToken).complete(true, wav, "", "", 0, "",
                                                                       NativeCapturePurpose::Meeting, NativeAudioOrigin::recording)),
                             Kind::unauthorized,
                             "Your session ended. Sign in again to save this recording. Your audio is kept on this screen.");
        EXPECT_CAPTURE_ERROR(runTask(clientOf(noToken).complete(false, wav, "", "", 0, "",
                                                                       NativeCapturePurpose::Lecture, NativeAudioOrigin::recording)),
                             Kind::server, "Sign in before saving a lecture.");
        ScriptedAccount account;
        account.tokens = {"t"};
        EXPECT_CAPTURE_ERROR(runTask(clientOf(account).complete(true, empty, "", "", 0, "",
                                                                       NativeCapturePurpose::Meeting, NativeAudioOrigin::upload)),
                             Kind::server, "No audio was recorded.");
        // The three refusals above come before any upload starts.
        QVERIFY(uploaded.isEmpty());

        // Without sign-in a meeting goes on with a job that is not authenticated.
        QVERIFY(runTask(clientOf(noToken).complete(false, wav, "", "", 0, "",
                                                          NativeCapturePurpose::Meeting, NativeAudioOrigin::recording))
                    .value);
        QVERIFY(!uploaded.last().authenticated);
        // The account does have an id, but a job without sign-in must not be tied to it.
        QVERIFY(!uploaded.last().ownerUserId);
    }

    void entryOfflineUsesStoredTokenAndQueues()
    {
        const QString wav = dir->filePath("talk.wav");
        writeWav(wav, 2400);
        ScriptedAccount account;
        // Asking for a current token now throws. The client must go on with the stored one, so
        // that the recording still reaches the queue and can wait there.
        account.offline = true;
        uploadScript << [](NativeCaptureUploadJob) -> QCoro::Task<NativeCaptureResult> {
            throw NativeCaptureError::queuedForUpload();
            // Never reached, but it makes the lambda a coroutine. Without it the error would be
            // thrown by the call itself and not when the task is awaited.
            co_return NativeCaptureResult();
        };
        auto out = runTask(clientOf(account).complete(true, wav, "", "", 0, "",
                                                             NativeCapturePurpose::Meeting, NativeAudioOrigin::recording));
        const auto error = errorAs<NativeCaptureError>(out.error);
        QVERIFY(error && error->kind() == Kind::queuedForUpload);
        QCOMPARE(uploadTokens, QStringList{"stored-token"});
    }

    void entryRenewsARefusedTokenOnce()
    {
        const QString wav = dir->filePath("talk.wav");
        writeWav(wav, 2400);
        auto refuse = [](NativeCaptureUploadJob) -> QCoro::Task<NativeCaptureResult> {
            throw NativeCaptureError::unauthorized("First refusal");
            co_return NativeCaptureResult();
        };
        ScriptedAccount same;
        same.tokens = {"t1"};
        // The renewal gives back the token that was just refused, so trying again would be
        // pointless: one upload, one renewal, and the first error is what the caller sees.
        same.refreshed = {"t1"};
        uploadScript << refuse;
        EXPECT_CAPTURE_ERROR(runTask(clientOf(same).complete(true, wav, "", "", 0, "",
                                                                       NativeCapturePurpose::Meeting, NativeAudioOrigin::recording)),
                             Kind::unauthorized, "First refusal");
        QCOMPARE(uploaded.size(), 1);
        QCOMPARE(same.refreshCalls, 1);

        ScriptedAccount renewed;
        renewed.tokens = {"t1"};
        renewed.refreshed = {"t2"};
        // Only the first attempt is refused; the script is then empty, so the one with the new
        // token succeeds.
        uploadScript << refuse;
        auto out = runTask(clientOf(renewed).complete(true, wav, "", "", 0, "",
                                                             NativeCapturePurpose::Meeting, NativeAudioOrigin::recording));
        QVERIFY2(out.value, qPrintable(describe(out.error)));
        // The first entry belongs to the account above, so the whole list is t1, t1, t2.
        QCOMPARE(uploadTokens.mid(1), (QStringList{"t1", "t2"}));
    }

    void finishedFileNeedsNoToken()
    {
        parts.onFinished = [](const QString &name) {
            NativeCaptureResult r;
            r.id = "done-" + name;
            return std::optional(r);
        };
        ScriptedAccount account;
        // The file does not exist and the account has no tokens, so this succeeds only if the
        // finished result is looked up before either is needed.
        auto out = runTask(clientOf(account).complete(true, "/x/a.m4a", "", "", 0, "",
                                                             NativeCapturePurpose::Meeting, NativeAudioOrigin::upload));
        QCOMPARE(out.value->id, QString("done-a.m4a"));
        QCOMPARE(account.currentCalls, 0);
    }

    void backgroundImportIsCopiedAndCleanedUp()
    {
        const QString downloads = dir->filePath("downloads");
        QDir().mkpath(downloads);
        const QString file = downloads + "/interview.wav";
        writeWav(file, 4800);
        ScriptedAccount account;
        account.tokens = {"tok"};
        // Returns as soon as the copy and the placeholder row are made; the upload goes on
        // afterwards.
        auto first = runTask(clientOf(account).beginInBackground(false, file, "interview.wav", "audio/wav", 0, "",
                                                      NativeCapturePurpose::Meeting, NativeAudioOrigin::upload));
        QVERIFY2(first.value, qPrintable(describe(first.error)));
        QCOMPARE(placeholders.size(), 1);
        // The caller gets the placeholder's own id, so it can point at the row that is already in
        // the list.
        QCOMPARE(first.value->session.id, placeholders.first().id);
        QVERIFY(first.value->savedToCloud);
        // The upload ends after the call has returned, so the result is waited for with the event
        // loop running.
        QTRY_COMPARE(captured.size(), 1);
        QCOMPARE(uploaded.size(), 1);
        QVERIFY(uploaded.first().uploadFileName.endsWith("-interview.wav"));
        // The copy's name is eight characters, a dash and the original name.
        QCOMPARE(uploaded.first().uploadFileName.indexOf('-'), 8);
        // The copy is deleted once the upload has succeeded, but the user's own file must stay.
        QTRY_COMPARE(QDir(pendingCaptureDirectory()).entryList(QDir::Files).size(), 0);
        QVERIFY(QFile::exists(file));

        // A second import of the same file: another copy, another capture id, another placeholder.
        uploadScript << [](NativeCaptureUploadJob) -> QCoro::Task<NativeCaptureResult> {
            throw NativeCaptureError::server("Nope");
            co_return NativeCaptureResult();
        };
        QVERIFY(runTask(clientOf(account).beginInBackground(false, file, "interview.wav", "audio/wav", 0, "",
                                                 NativeCapturePurpose::Meeting, NativeAudioOrigin::upload))
                    .value);
        QTRY_COMPARE(failures.size(), 1);
        QCOMPARE(placeholders.size(), 2);
        // The capture id depends on the path, and each import makes a copy under a new name, so
        // importing one file twice gives two separate rows.
        QVERIFY(placeholders.at(0).id != placeholders.at(1).id);
        // The caller already has its answer, so the failure can only reach the user through the
        // row.
        QVERIFY(failures.first().endsWith("|Nope"));
        // The count covers both imports of this test.
        QCOMPARE(inboxRefreshes, 1);
        // A failed import must not leave its copy behind either.
        QTRY_COMPARE(QDir(pendingCaptureDirectory()).entryList(QDir::Files).size(), 0);
    }

    void backgroundInboxRecordingIsUsedInPlace()
    {
        // The file lies in the folder that FakeParts names as the inbox, which is what lets it be
        // uploaded without a copy.
        const QString file = dir->filePath("inbox/rec.wav");
        writeWav(file, 4800);
        ScriptedAccount account;
        account.tokens = {"tok"};
        uploadScript << [](NativeCaptureUploadJob) -> QCoro::Task<NativeCaptureResult> {
            throw NativeCaptureError::queuedForUpload();
            co_return NativeCaptureResult();
        };
        QVERIFY(runTask(clientOf(account).beginInBackground(false, file, "rec.wav", "audio/wav", 0, "",
                                                 NativeCapturePurpose::Meeting, NativeAudioOrigin::recording))
                    .value);
        QTRY_COMPARE(uploaded.size(), 1);
        // That nothing is reported cannot be waited for, so a wrong failure or result gets a short
        // time to show up.
        QTest::qWait(50);
        QCOMPARE(uploaded.first().uploadFileName, QString("rec.wav"));
        QVERIFY(failures.isEmpty()); // queued: the placeholder stays without a failure
        QVERIFY(captured.isEmpty());
        QVERIFY(QFile::exists(file));
        // The folder may never have been made, or it may be there and empty; both mean that no
        // copy was left.
        QVERIFY(!QDir(pendingCaptureDirectory()).exists() || QDir(pendingCaptureDirectory()).isEmpty());
    }

    void backgroundEmptyImportFailsAtOnce()
    {
        const QString file = dir->filePath("empty.m4a");
        QFile(file).open(QIODevice::WriteOnly);
        ScriptedAccount account;
        account.tokens = {"tok"};
        // The error comes from the call itself and before a placeholder is added, so there is no
        // row to mark as failed.
        EXPECT_CAPTURE_ERROR(runTask(clientOf(account).beginInBackground(false, file, "", "", 0, "",
                                                              NativeCapturePurpose::Meeting, NativeAudioOrigin::upload)),
                             Kind::server, "No audio was recorded.");
        QCOMPARE(QDir(pendingCaptureDirectory()).entryList(QDir::Files).size(), 0);
        QVERIFY(placeholders.isEmpty());
    }

    void backgroundSignedOutIsTheForegroundRoad()
    {
        const QString file = dir->filePath("talk.wav");
        writeWav(file, 2400);
        ScriptedAccount account;
        // The constructor fills in a stored token, so it has to be cleared as well for the account
        // to count as signed out.
        account.accessToken = "";
        account.tokens = {""};
        auto out = runTask(clientOf(account).beginInBackground(false, file, "", "", 0, "",
                                                    NativeCapturePurpose::Meeting, NativeAudioOrigin::upload));
        QVERIFY2(out.value, qPrintable(describe(out.error)));
        QVERIFY(placeholders.isEmpty());
        // Not even the folder for copies is made: the file is uploaded from where it lies.
        QVERIFY(!QDir(pendingCaptureDirectory()).exists());
        // Checked without waiting, because on this road the upload has ended by the time the call
        // returns.
        QCOMPARE(uploaded.size(), 1);
    }
};

QTEST_MAIN(TestApiCapture)
#include "tst_apicapture.moc"
