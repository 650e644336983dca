// Streaming of in-window recordings over prepared outbox folders and a scripted server: when a
// recording streams at all, the fallback test, what finishing a stream answers, a change of
// account, and a discarded stream whose cancellation cannot be sent yet.
#include "FakeAccount.h"
#include "FakeServer.h"
#include "support/WaitTask.h"
#include "uploads/CaptureStreamOutbox.h"
#include "uploads/NativeProgressiveCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using Finish = NativeProgressiveCapture::Finish;
using Failure = CaptureStreamOutbox::Failure;

namespace {

// The file is closed when the helper returns, so the code under test finds all the bytes on disk.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives an empty string for a missing file as well as for a missing reason, so only a comparison
// with a non-empty text proves that a fallback was recorded.
QString fallbackReason(const QString &folder)
{
    QFile file(folder + u"/fallback.json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("reason").toString();
}

// -1: no failure; -2: another error; else the Failure kind.
template<typename T>
int failureOf(QCoro::Task<T> task)
{
    // Runs the task to its end and drops its result. Failure has to be caught before the
    // catch-all, so that its kind is kept; the kind is returned as an int so that one QCOMPARE
    // covers every outcome.
    try {
        waitTask(std::move(task));
    } catch (const Failure &f) {
        return int(f.kind());
    } catch (...) {
        return -2;
    }
    return -1;
}

} // namespace

class TestProgressiveCapture : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // The order of the members matters: capture holds pointers to account and nam and uses the
        // server's address, so it is declared last and destroyed first.
        QTemporaryDir dir;
        FakeServer server;
        QNetworkAccessManager nam;
        FakeAccount account;
        NativeProgressiveCapture capture;

        // Starts from the case in which streaming works: user-1 is signed in and the backend takes
        // streams with one-second parts. Tests then change the account or replace a reply; capture
        // sees this because it was given the account's address.
        Fixture()
            : capture({&account, server.baseUrl(), &nam, 0.01})
        {
            account.signIn(u"user-1"_s, u"token-1"_s);
            server.on("GET", u"/api/recording-chunks"_s, FakeReply::json(QJsonObject{{"enabled", true}}));
            server.on("POST", u"/api/recording-chunks"_s, FakeReply::json(QJsonObject{{"chunkSeconds", 1}}));
        }
        QString path(const QString &name) const { return dir.filePath(name); }
        // The folder doesn't depend on the extension: "fine", "fine.aac" and "fine.m4a" lead to
        // the same one. Tests prepare a folder by its bare name and then ask with either file.
        QString folderOf(const QString &name) const { return NativeProgressiveCapture::outboxFolder(path(name)); }
        // An outbox folder with a manifest as the outbox writes it.
        void prepare(const QString &name, const std::function<void(CaptureStreamOutbox::State &)> &change = {})
        {
            // The defaults describe a capture owned by the user signed in by the fixture, neither
            // cancelled nor stopped by this helper. The change runs before the state is encoded,
            // so each test sets only the field it is about.
            CaptureStreamOutbox::State state;
            state.captureId = u"cap-"_s + name;
            state.ownerId = u"user-1"_s;
            state.client = u"ios"_s;
            state.purpose = u"meeting"_s;
            if (change)
                change(state);
            QDir().mkpath(folderOf(name));
            writeFile(folderOf(name) + u"/manifest.json"_s, state.encoded());
        }
        // Collects only the POST bodies; the GET that asks whether streams are taken doesn't show
        // up here.
        QList<QJsonObject> posted() const
        {
            QList<QJsonObject> bodies;
            for (const auto &request : server.requestsTo("POST", u"/api/recording-chunks"_s))
                bodies << request.json().object();
            return bodies;
        }
    };

private slots:
    void fallbackTest()
    {
        Fixture f;
        // With no folder there was no stream, and so nothing to fall back from.
        QVERIFY(!NativeProgressiveCapture::isFallback(f.path(u"none.aac"_s)));
        f.prepare(u"fine"_s);
        QVERIFY(!NativeProgressiveCapture::isFallback(f.path(u"fine.aac"_s)));
        QVERIFY(!NativeProgressiveCapture::isFallback(f.path(u"fine.m4a"_s)));
        f.prepare(u"given-up"_s);
        CaptureStreamOutbox::markFallback(f.folderOf(u"given-up"_s), u"earlier"_s);
        QVERIFY(NativeProgressiveCapture::isFallback(f.path(u"given-up.aac"_s)));
        // A folder without a manifest counts as given up, since there is no state to resume from.
        // A manifest that can't be decoded, like the one below with a number as captureId, counts
        // the same.
        QDir().mkpath(f.folderOf(u"bare"_s));
        QVERIFY(NativeProgressiveCapture::isFallback(f.path(u"bare.aac"_s)));
        QDir().mkpath(f.folderOf(u"garbled"_s));
        writeFile(f.folderOf(u"garbled"_s) + u"/manifest.json"_s, "{\"captureId\": 7}");
        QVERIFY(NativeProgressiveCapture::isFallback(f.path(u"garbled.aac"_s)));
    }

    // What finishing answers before any part would be sent, in the order the checks run.
    void finishOverPreparedFolders()
    {
        Fixture f;
        // Without a folder the answer comes at once, though the recording itself doesn't exist
        // either.
        QCOMPARE(waitTask(f.capture.finish(f.path(u"never.aac"_s), AccountCalls::grantOf(u"token-1"_s))).kind, Finish::Kind::nothingStreamed);

        f.prepare(u"given-up"_s);
        CaptureStreamOutbox::markFallback(f.folderOf(u"given-up"_s), u"HTTP 404: no streams"_s);
        QCOMPARE(waitTask(f.capture.finish(f.path(u"given-up.m4a"_s), AccountCalls::grantOf(u"token-1"_s))).kind, Finish::Kind::gaveUp);
        QCOMPARE(fallbackReason(f.folderOf(u"given-up"_s)), u"HTTP 404: no streams"_s); // the first reason stays

        QDir().mkpath(f.folderOf(u"bare"_s));
        QCOMPARE(waitTask(f.capture.finish(f.path(u"bare.aac"_s), AccountCalls::grantOf(u"token-1"_s))).kind, Finish::Kind::gaveUp);
        // The bare folder had no fallback file; finish itself wrote one with this general reason.
        QCOMPARE(fallbackReason(f.folderOf(u"bare"_s)), u"The stream was given up"_s);

        f.prepare(u"theirs"_s, [](auto &s) { s.ownerId = u"user-2"_s; });
        // The source is put in place so that the missing-source check can't be what answers. A
        // foreign owner is raised as a failure, not answered as gaveUp.
        writeFile(f.path(u"theirs.aac"_s), "x");
        QCOMPARE(failureOf(f.capture.finish(f.path(u"theirs.aac"_s), AccountCalls::grantOf(u"token-1"_s))), int(Failure::Kind::Identity));

        f.prepare(u"cancelled"_s, [](auto &s) { s.cancelled = true; });
        writeFile(f.path(u"cancelled.aac"_s), "x");
        // A cancelled capture is raised as a failure too, so it can't be taken for one whose file
        // should go up whole.
        QCOMPARE(failureOf(f.capture.finish(f.path(u"cancelled.aac"_s), AccountCalls::grantOf(u"token-1"_s))), int(Failure::Kind::Incomplete));

        // The source went before the stream was stopped; once stopped it no longer matters.
        f.prepare(u"gone"_s);
        // Neither the ".aac" nor the ".m4a" was written and the manifest isn't stopped, so the
        // parts still to be cut can't be made and the stream is given up.
        QCOMPARE(waitTask(f.capture.finish(f.path(u"gone.m4a"_s), AccountCalls::grantOf(u"token-1"_s))).kind, Finish::Kind::gaveUp);
        QCOMPARE(fallbackReason(f.folderOf(u"gone"_s)), u"The recording source is gone"_s);
        QVERIFY(f.posted().isEmpty());
    }

    // Only a signed-in ".aac" recording of the recording kind, not given up, streams.
    void startConditions()
    {
        Fixture f;
        QSignalSpy ended(&f.capture, &NativeProgressiveCapture::loopEnded);
        // Each name breaks one condition: the first has the wrong extension, the other two a kind
        // that isn't streamed.
        const QStringList refused{u"tovrin-recording-A.m4a"_s, u"tovrin-note-A.aac"_s, u"tovrin-live-A.aac"_s};
        for (const QString &name : refused) {
            f.capture.start(f.path(name), NativeCapturePurpose::Meeting);
            QVERIFY(!f.capture.isStreaming(f.path(name)));
            // A refusal must leave no folder behind, because a bare folder would later read as a
            // stream that was given up.
            QVERIFY(!QFileInfo::exists(f.folderOf(name)));
        }
        f.prepare(u"tovrin-recording-F"_s);
        CaptureStreamOutbox::markFallback(f.folderOf(u"tovrin-recording-F"_s), u"earlier"_s);
        f.capture.start(f.path(u"tovrin-recording-F.aac"_s), NativeCapturePurpose::Meeting);
        QVERIFY(!f.capture.isStreaming(f.path(u"tovrin-recording-F.aac"_s)));
        f.account.signOut();
        f.capture.start(f.path(u"tovrin-recording-B.aac"_s), NativeCapturePurpose::Meeting);
        QVERIFY(!f.capture.isStreaming(f.path(u"tovrin-recording-B.aac"_s)));
        // The refusals come before a loop begins: no end is signalled and not even the GET is
        // sent.
        QCOMPARE(ended.count(), 0);
        QVERIFY(f.server.requests().isEmpty());

        // The backend does not take streams: no folder, and the file goes up whole.
        f.account.signIn(u"user-1"_s, u"token-1"_s);
        // Replaces the fixture's reply for the same route.
        f.server.on("GET", u"/api/recording-chunks"_s, FakeReply::json(QJsonObject{{"enabled", false}}));
        const QString off = f.path(u"tovrin-recording-OFF.aac"_s);
        f.capture.start(off, NativeCapturePurpose::Meeting);
        // The recording counts as streaming as soon as start returns, before the backend has
        // answered; the loop's end then clears it.
        QVERIFY(f.capture.isStreaming(off));
        QTRY_COMPARE(ended.count(), 1);
        QVERIFY(!f.capture.isStreaming(off));
        QVERIFY(!QFileInfo::exists(NativeProgressiveCapture::outboxFolder(off)));
        QCOMPARE(waitTask(f.capture.finish(off, AccountCalls::grantOf(u"token-1"_s))).kind, Finish::Kind::nothingStreamed);
    }

    // A folder that already holds a manifest (a restart) resumes its capture; the loop opens
    // it on the backend and ends when another account signs in, without giving up.
    void resumesAndStopsForAnotherAccount()
    {
        Fixture f;
        QSignalSpy ended(&f.capture, &NativeProgressiveCapture::loopEnded);
        const QString path = f.path(u"tovrin-recording-R.aac"_s);
        // The source exists but is empty, so opening the capture doesn't depend on having audio to
        // send.
        writeFile(path, QByteArray());
        // The id differs from the default built from the file name, so the "begin" below proves
        // that it was read from the manifest.
        f.prepare(u"tovrin-recording-R"_s, [](auto &s) { s.captureId = u"cap-kept"_s; s.purpose = u"lecture"_s; });
        f.capture.start(path, NativeCapturePurpose::Lecture);
        QTRY_VERIFY(!f.posted().isEmpty());
        const QJsonObject begin = f.posted().first();
        QCOMPARE(begin.value("action").toString(), u"begin"_s);
        QCOMPARE(begin.value("captureId").toString(), u"cap-kept"_s);
        QCOMPARE(begin.value("client").toString(), u"ios"_s);
        QCOMPARE(begin.value("purpose").toString(), u"lecture"_s);
        QVERIFY(f.capture.isStreaming(path));

        // Signs in the other user while the loop runs; the loop notices the change by itself, with
        // no call on capture.
        f.account.signIn(u"user-2"_s, u"token-2"_s);
        QTRY_COMPARE(ended.count(), 1);
        QVERIFY(!f.capture.isStreaming(path));
        // The folder must not be marked as given up, so that its owner can still resume the
        // stream.
        QVERIFY(!NativeProgressiveCapture::isFallback(path));
        // The other account cannot finish it.
        QCOMPARE(failureOf(f.capture.finish(path, AccountCalls::grantOf(u"token-2"_s))), int(Failure::Kind::Identity));
    }

    // "Delete Recording" while the server cannot be reached: the parts leave the device at once,
    // the cancelled manifest stays and finishing refuses it; the next launch sends the cancel.
    void discardedOfflineThenCancelledAtLaunch()
    {
        Fixture f;
        const QString path = f.path(u"tovrin-recording-D.aac"_s);
        const QString folder = NativeProgressiveCapture::outboxFolder(path);
        // The capture is already open on the backend, so discarding it needs a cancel request and
        // not just the removal of the folder.
        f.prepare(u"tovrin-recording-D"_s, [](auto &s) {
            s.opened = true;
            s.parts = {CaptureStreamOutbox::Part{0, 0, 1000, u"aa"_s, u"audio/aac"_s, 4, true}};
        });
        writeFile(folder + u"/part-0"_s, "aaaa");
        f.server.on("POST", u"/api/recording-chunks"_s, FakeReply::dropConnection());
        QSignalSpy cancelled(&f.capture, &NativeProgressiveCapture::cancelEnded);
        f.capture.remove(path, false);
        // Checked before the event loop runs again, so the part has to be deleted inside remove
        // itself and not after the server's reply.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{u"manifest.json"_s});
        QTRY_COMPARE(cancelled.count(), 1);
        // The second argument tells whether the cancel got through.
        QCOMPARE(cancelled.first().at(1).toBool(), false);
        // A failed cancel must keep the manifest: it holds the id and the owner that a later
        // cancel needs.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{u"manifest.json"_s});
        QCOMPARE(failureOf(f.capture.finish(path, AccountCalls::grantOf(u"token-1"_s))), int(Failure::Kind::Incomplete));

        // The next launch: another account's pending cancel waits for its owner.
        f.server.on("POST", u"/api/recording-chunks"_s, FakeReply::json(QJsonObject{{"ok", true}}));
        // Clears the dropped attempt, so that the counts below cover the new launch alone.
        f.server.clearRequests();
        // A second object over the same folders stands for a restart: all it knows of the
        // discarded capture is what the manifest says.
        NativeProgressiveCapture next({&f.account, f.server.baseUrl(), &f.nam, 0.01});
        f.account.signIn(u"user-2"_s, u"token-2"_s);
        waitTask(next.sendPendingCancels(f.dir.path()));
        QVERIFY(QFileInfo::exists(folder));
        QVERIFY(f.posted().isEmpty());
        f.account.signIn(u"user-1"_s, u"token-1"_s);
        waitTask(next.sendPendingCancels(f.dir.path()));
        QVERIFY(!QFileInfo::exists(folder));
        // One cancel is enough, and the folder goes once the server has accepted it.
        QCOMPARE(f.posted().size(), 1);
        QCOMPARE(f.posted().first().value("action").toString(), u"cancel"_s);
        QCOMPARE(f.posted().first().value("captureId").toString(), u"cap-tovrin-recording-D"_s);
    }
};

QTEST_GUILESS_MAIN(TestProgressiveCapture)
#include "tst_progressivecapture.moc"
