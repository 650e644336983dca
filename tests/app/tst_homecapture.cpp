// The home screen's capture entry without a window: the guards of a new capture, the purpose
// sheet's answers and what follows them, the import's own steps, a finished capture filed and
// opened, and the status line cleared when the session it follows is done.
#include "Gate.h"
#include "FakeAccount.h"
#include "TempFolders.h"
#include "app/home/HomeCapture.h"
#include "backend/NativeCaptureError.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/AudioFake.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Tasks.h"
#include "recorder/NativeRecordingInbox.h"
#include "support/WaitTask.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

namespace {

// Holds what one call to the fake beginCapture received, except the unnamed string parameter,
// which the fake drops. Tests read these back from Fixture::calls, which is in call order.
struct BeginCall
{
    QString filePath;
    QString fileName;
    QString mimeType;
    qint64 durationMs = -1;
    NativeCapturePurpose purpose = NativeCapturePurpose::Meeting;
    NativeAudioOrigin origin = NativeAudioOrigin::recording;
    bool requireSignedIn = false;
};

// Goes through the real placeholder factory, so the row's id is derived from the capture id:
// "capture-1" becomes "native-session-capture-1", which the tests expect. The owner "user-1" is
// the account the Fixture signs in. The creation time is the real time, not that of the fixture's
// ManualClock.
NativeSessionRecord placeholderRow(const QString &captureId, NativeCapturePurpose purpose)
{
    NativePlaceholderSource job;
    job.captureId = captureId;
    job.purpose = purpose;
    job.createdAt = QDateTime::currentDateTimeUtc();
    job.fileName = QStringLiteral("talk.wav");
    return NativeSessionRecord::placeholder(job, QStringLiteral("user-1"));
}

} // namespace

// Each test function, and so each data row, builds its own Fixture, so no account, session list or
// status line carries over from one row to the next.
class TestHomeCapture : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Declaration order matters from here on. The paths for defaults, sessions and inbox come
        // from temp, and the stores take references or pointers to members above them. The capture
        // comes last, so it is destroyed first, while the objects it points to still exist.
        TempFolders temp;
        FakeAccount account;
        ManualClock clock;
        Defaults defaults{temp.path("defaults.ini")};
        NativeSessionStore sessions{clock, defaults, temp.path("ListCache")};
        FakeAudioBackend audio;
        NativeRecordingInbox inbox{temp.path("InboxRecordings"), &account, clock};
        TestGate gate;
        // Read when mediaDurationMs is called. Setting it back to false does not release an import
        // that is already waiting; only opening the gate does.
        bool holdImports = false;
        // Exactly halfway between two whole milliseconds, so the rounding shows: importSteps
        // expects 1001, where rounding halves to even would give 1000.
        double measuredMs = 1000.5;
        bool microphone = true;
        QList<BeginCall> calls;
        // Decides how the fake backend call ends: the returned result is the capture, and a thrown
        // exception is a failed one. A test may replace it after construction, since it is looked
        // up at each call.
        std::function<NativeCaptureResult(const BeginCall &)> answer;
        std::unique_ptr<HomeCapture> capture;

        Fixture()
        {
            account.signIn(QStringLiteral("user-1"), QStringLiteral("token-1"), QStringLiteral("a@example.com"));
            sessions.setAccount(&account);
            answer = [](const BeginCall &call) {
                NativeCaptureResult result;
                result.session = placeholderRow(QStringLiteral("capture-1"), call.purpose);
                result.id = result.session.id;
                result.savedToCloud = true;
                return result;
            };
            HomeCapture::Dependencies deps;
            deps.account = &account;
            deps.sessions = &sessions;
            deps.clock = &clock;
            // The value is read when the call is made, not when the fixture is built, so a test
            // can still change it afterwards. These lambdas hold the fixture's address, so a
            // Fixture has to stay where it was constructed.
            deps.microphoneAllows = [this]() -> QCoro::Task<bool> { co_return microphone; };
            // The step at which a test can hold an import. A lambda coroutine reaches its captures
            // through the closure object, not through a copy in its frame, so the closure must
            // outlive a call suspended at the gate.
            deps.mediaDurationMs = [this](QString) -> QCoro::Task<double> {
                if (holdImports)
                    co_await gate.wait();
                co_return measuredMs;
            };
            deps.beginCapture = [this](bool requireSignedIn, QString filePath, QString fileName,
                                       QString mimeType, qint64 durationMs, QString, NativeCapturePurpose purpose,
                                       NativeAudioOrigin origin) -> QCoro::Task<NativeCaptureResult> {
                // Aggregate initialisation follows the field order of BeginCall, not the parameter
                // order: requireSignedIn is the first parameter but the last field. Keep the two
                // in step when adding a field.
                const BeginCall call{filePath, fileName, mimeType, durationMs, purpose, origin, requireSignedIn};
                // Recorded before the answer is asked for, so a call whose answer throws is
                // counted too.
                calls.append(call);
                // An exception from answer is stored in the task and thrown again where the caller
                // awaits it, as a real backend failure would be.
                co_return answer(call);
            };
            // Makes a real InlineRecordingSession over the fake audio backend, so the tests see
            // its actual states without a microphone. The fixture neither keeps nor deletes the
            // pointer it hands out.
            deps.makeInlineRecording = [this](NativeCapturePurpose purpose,
                                              std::function<void(const NativeCaptureResult &)> onCompleted,
                                              std::function<void()> onClosed) {
                InlineRecordingSession::Dependencies d;
                d.account = &account;
                d.inbox = &inbox;
                d.backend = &audio;
                d.clock = &clock;
                return new InlineRecordingSession(purpose, d, std::move(onCompleted), std::move(onClosed));
            };
            capture = std::make_unique<HomeCapture>(deps);
        }

        // Answers the sheet as the dialogs do: an answer, then the sheet's dismissal.
        void answerSheet(const QString &answer)
        {
            if (answer == QLatin1String("cancel"))
                capture->cancelPurpose();
            else if (answer != QLatin1String("drag"))
                capture->choosePurpose(answer);
            capture->purposeSheetDismissed();
        }
    };

private slots:
    // The sheet column is the action expected after one more upload request: "upload" if the sheet
    // opens, empty if the request is refused.
    void newCaptureGuards_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("status");
        QTest::newRow("signed in, idle") << "idle" << "upload" << "";
        QTest::newRow("an import runs") << "importing" << "" << "Uploading audio and saving session.";
        // Refused without a word: the status line stays empty here and for the open importer.
        QTest::newRow("an inline recording exists") << "recording" << "" << "";
        QTest::newRow("the importer is up") << "importer" << "" << "";
        QTest::newRow("signed out") << "signedOut" << "" << "Sign in before recording or uploading audio.";
    }

    // Brings the entry into the named state through its public calls, then makes the same upload
    // request in each one.
    void newCaptureGuards()
    {
        QFETCH(QString, state);
        QFETCH(QString, sheet);
        QFETCH(QString, status);
        Fixture f;
        HomeCapture &c = *f.capture;
        if (state == QLatin1String("importing")) {
            f.holdImports = true;
            // Launched rather than waited for, because the import stays suspended at the gate. The
            // check right after it relies on the import running up to that point at once, without
            // a turn of the event loop.
            Tasks::launch(c.handleAudioImport(f.temp.path("talk.wav")), &c);
            QVERIFY(c.isUploadingAudio());
        } else if (state == QLatin1String("recording")) {
            c.beginCapture(NativeCaptureAction::record);
            f.answerSheet(QStringLiteral("meeting"));
            QTRY_VERIFY(c.inlineRecording());
        } else if (state == QLatin1String("importer")) {
            c.beginCapture(NativeCaptureAction::upload);
            f.answerSheet(QStringLiteral("meeting"));
            QTRY_VERIFY(c.showFileImporter());
        } else if (state == QLatin1String("signedOut")) {
            f.account.signOut();
        }
        // An upload is requested even when a recording exists, so the guard is shown to hold
        // across the two actions.
        c.beginCapture(NativeCaptureAction::upload);
        QCOMPARE(c.captureActionText(), sheet);
        QCOMPARE(c.confirmedCaptureActionText(), QString());
        QCOMPARE(c.captureStatusText(), status);
        // A signed-out beginCapture reports only in the status line. The alert belongs to
        // requestUpload and to the import itself.
        QVERIFY(!c.showSignInRequired());
        if (state == QLatin1String("importing"))
            f.gate.open();
    }

    // The last three columns are the state after the sheet is gone: the purpose kept, whether the
    // file importer is up, and whether an inline recording exists.
    void purposeSheetAnswers_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<bool>("importer");
        QTest::addColumn<bool>("recording");
        QTest::newRow("upload, lecture") << "upload" << "lecture" << true << "lecture" << true << false;
        QTest::newRow("upload, cancel") << "upload" << "cancel" << true << "meeting" << false << false;
        QTest::newRow("upload, dragged away") << "upload" << "drag" << true << "meeting" << false << false;
        QTest::newRow("record, lecture") << "record" << "lecture" << true << "lecture" << false << true;
        // A refused microphone stops only the recording; the purpose chosen in the sheet is kept.
        QTest::newRow("record, microphone refused") << "record" << "meeting" << false << "meeting" << false << false;
    }

    void purposeSheetAnswers()
    {
        QFETCH(QString, action);
        QFETCH(QString, answer);
        QFETCH(bool, microphone);
        QFETCH(QString, purpose);
        QFETCH(bool, importer);
        QFETCH(bool, recording);
        Fixture f;
        f.microphone = microphone;
        HomeCapture &c = *f.capture;
        // The purpose chosen last stays until another is chosen: start from lecture once.
        if (answer == QLatin1String("cancel") || answer == QLatin1String("drag")) {
            c.beginCapture(NativeCaptureAction::upload);
            c.choosePurpose(NativeCapturePurpose::Meeting);
        }
        c.cancelPurpose();
        // The string overload; captureActionText gives the same word back while the sheet is up.
        c.beginCapture(action);
        QCOMPARE(c.captureActionText(), action);
        f.answerSheet(answer);
        QCOMPARE(c.captureActionText(), QString());
        // Dismissing the sheet leaves no confirmed action behind, whether it was answered,
        // cancelled or dragged away.
        QCOMPARE(c.confirmedCaptureActionText(), QString());
        QCOMPARE(c.capturePurposeText(), purpose);
        // The importer waits for the sheet to be gone: not at once, on the next turn.
        QVERIFY(!c.showFileImporter());
        // Turns the event loop so that the queued step can run. The importer is then compared
        // without retrying, so it has to be there by now.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(c.showFileImporter(), importer);
        QTRY_COMPARE(c.inlineRecording() != nullptr, recording);
        if (recording) {
            QCOMPARE(c.inlineRecording()->purposeText(), purpose);
            QTRY_VERIFY(c.inlineRecording()->audio()->isRecording());
        }
        // When no recording is expected, the retrying check above passes at once and would miss a
        // session made a little later. The second look after 20 ms catches that, for example after
        // a refused microphone.
        QTest::qWait(20);
        QCOMPARE(c.inlineRecording() != nullptr, recording);
    }

    // One fixture runs through all the steps, so f.calls keeps growing and the later count depends
    // on the earlier imports.
    void importSteps()
    {
        Fixture f;
        HomeCapture &c = *f.capture;
        QSignalSpy visited(&c, &HomeCapture::sessionVisited);
        QSignalSpy opened(&c, &HomeCapture::openSession);
        c.choosePurpose(NativeCapturePurpose::Lecture); // no sheet: ignored
        QCOMPARE(c.capturePurposeText(), QStringLiteral("meeting"));
        c.beginCapture(NativeCaptureAction::upload);
        f.answerSheet(QStringLiteral("lecture"));

        // One import at a time: a second pick while the first reads its length does nothing.
        f.holdImports = true;
        // The suffix has no known type, so the import falls back to application/octet-stream. The
        // test never creates the file; the duration comes from the fake.
        const QString file = f.temp.path("Team sync.weird");
        Tasks::launch(c.handleAudioImport(file), &c);
        QCOMPARE(c.captureStatusText(), QStringLiteral("Uploading audio and saving session."));
        // This can finish while the gate is still closed only because the second import gives up
        // before asking for the duration. Had it got that far, it would be held there as well.
        waitTask(c.handleAudioImport(f.temp.path("other.wav")));
        f.gate.open();
        QTRY_VERIFY(!c.isUploadingAudio());
        QCOMPARE(f.calls.size(), 1);
        const BeginCall call = f.calls.first();
        QCOMPARE(call.filePath, file);
        QCOMPARE(call.fileName, QStringLiteral("Team sync.weird"));
        QCOMPARE(call.mimeType, QStringLiteral("application/octet-stream"));
        QCOMPARE(call.durationMs, qint64(1001)); // halves away from zero
        QCOMPARE(call.purpose, NativeCapturePurpose::Lecture);
        QCOMPARE(call.origin, NativeAudioOrigin::upload);
        QVERIFY(call.requireSignedIn);
        // The placeholder is filed, followed, visited and opened, in that order.
        QCOMPARE(c.captureStatusText(), QStringLiteral("Creating your lecture in the background."));
        QCOMPARE(c.captureStatusSessionIDText(), QStringLiteral("native-session-capture-1"));
        QCOMPARE(f.sessions.sessions().size(), 1);
        QCOMPARE(visited.size(), 1);
        QCOMPARE(opened.size(), 1);
        // The outer first() is the argument list of the first emission, the inner one its first
        // argument, stored as a QVariant.
        QCOMPARE(opened.first().first().value<SessionRowData>().id, QStringLiteral("native-session-capture-1"));

        // A failure becomes the status line.
        f.holdImports = false;
        // The return type must be written out: a body that only throws would be deduced as void
        // and would not fit the std::function.
        f.answer = [](const BeginCall &) -> NativeCaptureResult {
            throw NativeCaptureError::server(QStringLiteral("No audio was recorded."));
        };
        waitTask(c.handleAudioImport(file));
        QCOMPARE(c.captureStatusText(), QStringLiteral("No audio was recorded."));
        QVERIFY(!c.isUploadingAudio());

        // The importer's own error, then a signed-out account: neither reaches the backend.
        waitTask(c.handleAudioImport(std::make_exception_ptr(std::runtime_error("denied"))));
        // The importer's own text, "denied", is not shown; a fixed line stands in its place.
        QCOMPARE(c.captureStatusText(), QStringLiteral("Audio upload cancelled."));
        f.account.signOut();
        QSignalSpy alert(&c, &HomeCapture::signInRequiredChanged);
        waitTask(c.handleAudioImport(file));
        QCOMPARE(c.captureStatusText(), QStringLiteral("Sign in before uploading audio."));
        QVERIFY(c.showSignInRequired());
        QCOMPARE(c.signInRequiredMessage(), QStringLiteral("Sign in before uploading audio."));
        // The first import and the failed one make two. The pick during a running import, the
        // importer error and the signed-out attempt added none.
        QCOMPARE(f.calls.size(), 2);
        QSignalSpy account(&c, &HomeCapture::showAccountRequested);
        c.signInFromAlert();
        QVERIFY(!c.showSignInRequired());
        QCOMPARE(account.size(), 1);
    }

    // Signed in, requestUpload opens the same purpose sheet as beginCapture. Signed out, it opens
    // none and raises the alert along with a status line of its own, which beginCapture does not
    // do.
    void dashboardUploadChecksSignInFirst()
    {
        Fixture f;
        HomeCapture &c = *f.capture;
        c.requestUpload();
        QCOMPARE(c.captureActionText(), QStringLiteral("upload"));
        // Closes the first sheet. Otherwise its "upload" would still stand after the second
        // request, and the empty action expected below could not show a refusal.
        c.cancelPurpose();
        f.account.signOut();
        c.requestUpload();
        QCOMPARE(c.captureActionText(), QString());
        QVERIFY(c.showSignInRequired());
        QCOMPARE(c.captureStatusText(), QStringLiteral("Sign in before uploading audio."));
    }

    // The followed column is the id of the session the status line is tied to, empty when the
    // capture needs no more watching.
    void completedCaptures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("followed");
        QTest::newRow("placeholder") << "placeholder" << "Creating your meeting in the background."
                                     << "native-session-capture-9";
        QTest::newRow("finished") << "finished" << "Weekly sync saved." << "";
        // The same placeholder as in the first row, plus a failure text: the failure outweighs the
        // placeholder, so nothing is followed.
        QTest::newRow("failed on the server") << "failed" << "Weekly sync saved." << "";
        // An ordinary session id still counts as unfinished while the row carries a server capture
        // id.
        QTest::newRow("server still working") << "server" << "Creating your meeting in the background." << "s-2";
    }

    void completedCaptures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, status);
        QFETCH(QString, followed);
        Fixture f;
        // Only the session inside the result gets an id; the result's own id stays unset, so the
        // expectations below use result.session.id.
        NativeCaptureResult result;
        result.savedToCloud = true;
        result.title = QStringLiteral("Weekly sync");
        if (kind == QLatin1String("placeholder") || kind == QLatin1String("failed")) {
            result.session = placeholderRow(QStringLiteral("capture-9"), NativeCapturePurpose::Meeting);
        } else {
            result.session.id = QStringLiteral("s-2");
            result.session.title = result.title;
            result.session.ownerUserId = QStringLiteral("user-1");
        }
        if (kind == QLatin1String("failed"))
            result.session.captureFailure = QStringLiteral("Audio could not be processed.");
        if (kind == QLatin1String("server"))
            result.session.serverCaptureId = QStringLiteral("srv-1");
        // Both signals write to one list, so their relative order can be compared; two separate
        // spies would only give counts.
        QStringList order;
        connect(f.capture.get(), &HomeCapture::sessionVisited, this, [&](const SessionRowData &row) { order << "visit " + row.id; });
        connect(f.capture.get(), &HomeCapture::openSession, this, [&](const SessionRowData &row) { order << "open " + row.id; });
        f.capture->handleCompletedCapture(result);
        QCOMPARE(f.capture->captureStatusText(), status);
        QCOMPARE(f.capture->captureStatusSessionIDText(), followed);
        // The extra parentheses keep the comma inside the braces from being read by the
        // preprocessor as a further macro argument.
        QCOMPARE(order, (QStringList{"visit " + result.session.id, "open " + result.session.id}));
        // Filed in the list either way; a failed capture keeps its failure text on the row.
        QCOMPARE(f.sessions.sessions().size(), 1);
        QCOMPARE(f.sessions.sessions().first().captureFailure, result.session.captureFailure);
    }

    // Each row follows a placeholder, shows the given status line and then passes a list in which
    // that session has the named state.
    void clearFinishedCaptureStatus_data()
    {
        QTest::addColumn<QString>("listed"); // how the followed session is in the list
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("statusAfter");
        QTest::addColumn<bool>("stillFollowed");
        const QString creating = QStringLiteral("Creating your meeting in the background.");
        QTest::newRow("still a placeholder") << "pending" << creating << creating << true;
        QTest::newRow("server capture running") << "server" << creating << creating << true;
        QTest::newRow("gone from the list") << "absent" << creating << "" << false;
        QTest::newRow("finished") << "finished" << creating << "" << false;
        // This row keeps its pending id and has a failure text as well; the failure decides, and
        // the following ends.
        QTest::newRow("failed") << "failed" << creating << "" << false;
        // Ending the following and clearing the line are separate: the session is done, but the
        // line now says something else and must survive.
        QTest::newRow("another line stays") << "finished" << "Needs attention task added."
                                            << "Needs attention task added." << false;
    }

    void clearFinishedCaptureStatus()
    {
        QFETCH(QString, listed);
        QFETCH(QString, status);
        QFETCH(QString, statusAfter);
        QFETCH(bool, stillFollowed);
        Fixture f;
        NativeCaptureResult result;
        result.session = placeholderRow(QStringLiteral("capture-3"), NativeCapturePurpose::Meeting);
        f.capture->handleCompletedCapture(result);
        // Replaces the text without ending the following, which the row with another line depends
        // on.
        f.capture->setCaptureStatusText(status);

        NativeSessionRecord row = result.session;
        // The placeholder arrives with a pending id. Without it the row is a finished session; the
        // branches below add back what makes it pending, running on the server or failed.
        row.pendingCaptureId.reset();
        if (listed == QLatin1String("pending"))
            row.pendingCaptureId = QStringLiteral("capture-3");
        if (listed == QLatin1String("server"))
            row.serverCaptureId = QStringLiteral("srv-3");
        if (listed == QLatin1String("failed")) {
            row.pendingCaptureId = QStringLiteral("capture-3");
            row.captureFailure = QStringLiteral("Upload failed.");
        }
        // An unrelated row is in the list in each case, so the followed session has to be found by
        // its id, and "absent" does not mean an empty list.
        NativeSessionRecord other;
        other.id = QStringLiteral("s-other");
        QList<NativeSessionRecord> list{other};
        if (listed != QLatin1String("absent"))
            list.append(row);
        // The list is passed in directly; the session store still holds the placeholder filed
        // above and plays no part in the result.
        f.capture->clearFinishedCaptureStatus(list);
        QCOMPARE(f.capture->captureStatusText(), statusAfter);
        QCOMPARE(f.capture->captureStatusSessionID().has_value(), stillFollowed);

        // Nothing followed: nothing changes.
        f.capture->setCaptureStatusText(status);
        // An empty list would count as "gone from the list" for a followed session and blank the
        // creating line. With the following over, the same text must stay.
        if (!stillFollowed) {
            f.capture->clearFinishedCaptureStatus({});
            QCOMPARE(f.capture->captureStatusText(), status);
        }
    }
};

QTEST_MAIN(TestHomeCapture)
#include "tst_homecapture.moc"
