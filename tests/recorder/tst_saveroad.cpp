// The save road of an in-window recording, as both owners run it, over a recorder on an
// in-memory sound server and the real inbox, with a scripted completion: the background
// hand-off, a result not saved, offline, a failure and its retry, leaving while the audio is
// finalized or while it is handed over, a double stop, and the recording screen's start, leave
// and sign-in rules.
#include "Gate.h"
#include "FakeAccount.h"
#include "TempFolders.h"
#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "platform/AudioFake.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"
#include "recorder/InlineRecordingSession.h"
#include "recorder/NativeRecordingInbox.h"
#include "recorder/RecordingViewModel.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

// A save may end before the spy waits (nothing to wait for on its road): each wait takes one end.
#define WAIT_ENDED(spy)                                                                                                \
    do {                                                                                                               \
        QVERIFY((spy).size() > 0 || (spy).wait());                                                                     \
        (spy).removeFirst();                                                                                           \
    } while (false)

namespace {

// Stands for a save handed to the background: the session is built as a placeholder from a job, so
// it carries a pending capture, and savedToCloud is set although no audio has gone anywhere. The
// hand-off tests expect the owner to close on it while the inbox still counts the file as in use.
NativeCaptureResult placeholderResult(const QString &captureId)
{
    NativePlaceholderSource job;
    job.captureId = captureId;
    job.createdAt = QDateTime::currentDateTimeUtc();
    job.fileName = QStringLiteral("a.m4a");
    NativeCaptureResult result;
    result.session = NativeSessionRecord::placeholder(job, QStringLiteral("user-1"));
    result.id = result.session.id;
    result.savedToCloud = true;
    return result;
}

// Stands for a save that is already over, with an ordinary session instead of a placeholder. Both
// flags follow audioSaved: true lets the inbox delete the file, false models a saved transcript
// whose audio still has to be kept.
NativeCaptureResult savedResult(bool audioSaved)
{
    NativeCaptureResult result;
    result.session.id = QStringLiteral("session-9");
    result.id = result.session.id;
    result.savedToCloud = audioSaved;
    result.audioSaved = audioSaved;
    return result;
}

} // namespace

// Each test builds its own Fixture, so no recording, sign-in or counter carries over from one test
// to the next.
class TestSaveRoad : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Members are built in declaration order and destroyed in reverse. The inbox initializer
        // uses temp, account and clock, so these three must stay above it; temp comes first and is
        // therefore destroyed last.
        TempFolders temp;
        FakeAccount account;
        ManualClock clock;
        FakeAudioBackend audio;
        NativeRecordingInbox inbox{temp.path("InboxRecordings"), &account, clock};
        // The gates start open, so a test that ignores them runs straight through. Setting isOpen
        // to false parks the next coroutine that waits there, and open() lets it go on, which
        // allows a test to act in the middle of a step.
        TestGate finalizeGate{true};
        TestGate completionGate{true};
        TestGate startGate{true};
        int finalizeCalls = 0;
        // Gets one entry for each completion call, holding the flag it was given, so its size also
        // counts the calls.
        QList<bool> requireSignedIn;
        // Answers of the completion, in turn; an exception is thrown.
        QList<std::function<NativeCaptureResult()>> answers;
        QList<NativeCaptureResult> completed;
        // Counts the closing of the owner, by the inline session's callback or by the screen's
        // dismiss signal. Compared with exact values, so a second close shows up as a failure.
        int closed = 0;

        // Signed in is the default. A test about a signed-out start has to call signOut before it
        // starts recording.
        Fixture() { account.signIn(QStringLiteral("user-1"), QStringLiteral("token-1"), QStringLiteral("a@example.com")); }

        // Wraps the real inbox step. The call is counted before the gate, so a test can wait for
        // finalizeCalls to reach 1 and know the road is parked here. The recording is taken by
        // value because it must live in the coroutine frame across the suspension.
        RecordingSaveRoad::Finalize finalize()
        {
            return [this](NativeAudioRecording recording) -> QCoro::Task<NativeAudioRecording> {
                ++finalizeCalls;
                co_await finalizeGate.wait();
                co_return co_await inbox.finalize(std::move(recording));
            };
        }
        // Scripted in place of the real hand-off. The flag is noted before the gate and the answer
        // is taken after it, so a held completion is visible through requireSignedIn while its
        // outcome is still pending. The returned lambda reads the fixture through its captured
        // pointer after resuming, so both the stored callable and the fixture must outlive the
        // call.
        RecordingSaveRoad::CaptureStart completion()
        {
            return [this](bool require, QString, QString, QString, qint64, QString,
                          NativeCapturePurpose, NativeAudioOrigin) -> QCoro::Task<NativeCaptureResult> {
                requireSignedIn.append(require);
                co_await completionGate.wait();
                // A call beyond the script becomes an ordinary failure, since takeFirst must not
                // be called on an empty list.
                if (answers.isEmpty())
                    throw NativeCaptureError::server(QStringLiteral("unexpected call"));
                // The answer leaves the list before it runs, so one that throws is used up too and
                // a retry gets the next one.
                co_return answers.takeFirst()();
            };
        }

        // The session gets raw pointers into the fixture, and its callbacks capture it. Tests
        // declare the Fixture first, so the session is destroyed before what it points to.
        std::unique_ptr<InlineRecordingSession> inlineSession(NativeCapturePurpose purpose = NativeCapturePurpose::Meeting)
        {
            InlineRecordingSession::Dependencies d;
            d.account = &account;
            d.inbox = &inbox;
            d.backend = &audio;
            d.clock = &clock;
            d.beginCapture = completion();
            d.finalize = finalize();
            return std::make_unique<InlineRecordingSession>(
                purpose, d, [this](const NativeCaptureResult &r) { completed.append(r); }, [this] { ++closed; });
        }

        // Same dependencies as the inline session, with two differences: the start waits on a
        // gate, and closing arrives as a signal instead of a callback.
        std::unique_ptr<RecordingViewModel> screen(NativeCapturePurpose purpose = NativeCapturePurpose::Meeting)
        {
            RecordingViewModel::Dependencies d;
            d.account = &account;
            d.inbox = &inbox;
            d.backend = &audio;
            d.clock = &clock;
            d.beginCapture = completion();
            d.finalize = finalize();
            // Takes the place of the pause before recording starts. With the gate open the start
            // goes on at once; with it closed a test can leave before the recorder has begun.
            d.startDelay = [this]() -> QCoro::Task<> { co_await startGate.wait(); };
            auto model = std::make_unique<RecordingViewModel>(
                purpose, d, [this](const NativeCaptureResult &r) { completed.append(r); });
            // The model is both sender and context, so the connection ends with it.
            QObject::connect(model.get(), &RecordingViewModel::dismiss, model.get(), [this] { ++closed; });
            return model;
        }

        // Half a second of tone from the microphone.
        void speak()
        {
            // The source exists only once the recorder has started it, so this waits before
            // pushing. A timeout here returns from speak alone; the calling test carries on and
            // fails at its own checks.
            QTRY_VERIFY(audio.running(AudioTarget::DefaultSource));
            // 2400 samples at 24000 Hz are 0.1 s, and five such blocks make the half second.
            QVector<float> tone(2400);
            for (int block = 0; block < 5; ++block) {
                // The sample index runs on across blocks, which keeps the sine continuous. Block 1
                // starts at index 2400, that is at 0.1 s, and not at zero again.
                for (int i = 0; i < tone.size(); ++i)
                    tone[i] = 0.3f * float(std::sin(2 * M_PI * 440 * (block * tone.size() + i) / 24000.0));
                audio.running(AudioTarget::DefaultSource)->push(tone, 1, 24000, 0);
            }
        }

        // File names of what the inbox offers as unsaved right now. A recording still held by a
        // session or on its way is expected to be missing here, even though its file exists.
        QStringList unsavedNames() const
        {
            QStringList names;
            for (const NativeStoredRecording &r : inbox.unsaved())
                names.append(r.fileName);
            return names;
        }
    };

    // Starts an inline session and records a little.
    static bool recordInline(Fixture &f, InlineRecordingSession &session)
    {
        // Launched without awaiting, because a test slot is no coroutine; the wait below runs the
        // event loop that drives the start forward.
        Tasks::launch(session.start());
        if (!QTest::qWaitFor([&] { return session.audio()->isRecording(); }, hangGuardMs))
            return false;
        // Audio is pushed only after isRecording holds. The bool result lets callers wrap the
        // whole preparation in QVERIFY, which would otherwise return from this helper only.
        f.speak();
        return session.saveRoad()->statusText() == QStringLiteral("Saving automatically");
    }

private slots:
    void handOffClosesOnceAndKeepsTheFileInUse()
    {
        Fixture f;
        f.answers.append([] { return placeholderResult(QStringLiteral("capture-1")); });
        auto session = f.inlineSession();
        QVERIFY(recordInline(f, *session));
        QSignalSpy ended(session->saveRoad(), &RecordingSaveRoad::saveEnded);
        // A double stop (and the limit firing on top) runs one road.
        session->saveRoad()->startSave();
        session->saveRoad()->startSave();
        session->audio()->onLimitReached();
        WAIT_ENDED(ended);
        // Comparing with a one-element list checks two things at once: the completion ran a single
        // time, and it was told to require the sign-in.
        QCOMPARE(f.requireSignedIn, QList<bool>{true});
        QCOMPARE(f.finalizeCalls, 1);
        QCOMPARE(f.completed.size(), 1);
        QCOMPARE(f.closed, 1);
        QVERIFY(session->saveRoad()->isResolved());
        QVERIFY(session->saveRoad()->isFinishing());
        QVERIFY(!session->saveRoad()->hasPendingRecording());
        QCOMPARE(session->saveRoad()->statusText(), QStringLiteral("Creating your meeting in the background."));
        // Still travelling: finished, in use, not offered as unsaved.
        QVERIFY(f.unsavedNames().isEmpty());
        QVERIFY(f.inbox.hasRecordingInUse());
        QCOMPARE(QTest::qWaitFor([&] { return ended.size() > 1; }, 50), false);
    }

    // The real hand-off, whose background completion fails after the owner has closed: the
    // recording is released and offered again at once, not hidden until the next start.
    void backgroundFailureOffersTheRecordingAgain()
    {
        Fixture f;
        // Declared before the rows object, which keeps a reference to this list.
        QStringList failed;
        // A queue that refuses the audio, and rows that keep the failures.
        struct RefusingQueue : CaptureClient::Queue
        {
            std::optional<NativeCaptureResult> finishedResult(const QString &) const override { return std::nullopt; }
            QCoro::Task<NativeCaptureResult> upload(NativeCaptureUploadJob, QString, AccountGrant) override
            {
                throw NativeCaptureError::server(QStringLiteral("The server refused the audio."));
                // Never reached, but it makes the function a coroutine. Without it the exception
                // would leave the call itself; with it the exception is stored in the task and
                // surfaces where the task is awaited.
                co_return NativeCaptureResult();
            }
        } queue;
        struct FailureRows : CaptureClient::Rows
        {
            QStringList &failed;
            explicit FailureRows(QStringList &list) : failed(list) {}
            void upsertPlaceholder(const NativeSessionRecord &) override {}
            void removeCaptureRows(const QString &, const QString &) override {}
            void upsertCapture(const NativeCaptureResult &) override {}
            void markCaptureFailed(const QString &, const QString &message) override { failed.append(message); }
        } rows(failed);
        // Built after the queue and rows it points to and before the session that uses it, so
        // destruction runs in the safe direction.
        CaptureClient capture({&f.account, &queue, &f.inbox, nullptr, &rows});
        InlineRecordingSession::Dependencies d;
        d.account = &f.account;
        d.inbox = &f.inbox;
        d.backend = &f.audio;
        d.clock = &f.clock;
        // Passing the client instead of beginCapture and finalize takes the scripted completion
        // and both of its gates out of the road, so f.answers and f.finalizeCalls play no part in
        // this test.
        d.capture = &capture;
        auto session = std::make_unique<InlineRecordingSession>(
            NativeCapturePurpose::Meeting, d, [&f](const NativeCaptureResult &r) { f.completed.append(r); },
            [&f] { ++f.closed; });
        QVERIFY(recordInline(f, *session));
        QSignalSpy ended(session->saveRoad(), &RecordingSaveRoad::saveEnded);
        session->saveRoad()->startSave();
        WAIT_ENDED(ended);
        QCOMPARE(f.closed, 1);
        QCOMPARE(f.completed.size(), 1);
        // The pending capture id shows that the owner closed on a placeholder and not on a
        // finished save.
        QVERIFY(f.completed.first().session.pendingCaptureId.has_value());
        // The upload fails on its own time, possibly after saveEnded, so this and the next check
        // poll instead of comparing once.
        QTRY_COMPARE(failed, QStringList{QStringLiteral("The server refused the audio.")});
        QTRY_COMPARE(f.unsavedNames().size(), 1);
        QVERIFY(!f.inbox.hasRecordingInUse());
    }

    // audioSaved is the input; fileLeft and listed are the expected state of the inbox after the
    // save. Both rows complete and close the session, and differ only in what happens to the file.
    void resultBookkeeping_data()
    {
        QTest::addColumn<bool>("audioSaved");
        QTest::addColumn<bool>("fileLeft");
        QTest::addColumn<bool>("listed");
        QTest::newRow("saved with its audio: the file goes") << true << false << false;
        QTest::newRow("transcript only: kept as unsaved") << false << true << true;
    }
    void resultBookkeeping()
    {
        QFETCH(bool, audioSaved);
        QFETCH(bool, fileLeft);
        QFETCH(bool, listed);
        Fixture f;
        f.answers.append([audioSaved] { return savedResult(audioSaved); });
        auto session = f.inlineSession();
        QVERIFY(recordInline(f, *session));
        const QString file = QFileInfo(*session->audio()->recordingURL()).fileName();
        QSignalSpy ended(session->saveRoad(), &RecordingSaveRoad::saveEnded);
        session->saveRoad()->startSave();
        WAIT_ENDED(ended);
        QCOMPARE(f.completed.size(), 1);
        QCOMPARE(f.closed, 1);
        // Filtered to the audio files, so anything else in the inbox folder does not count as a
        // recording left behind.
        const QStringList audioFiles = QDir(f.inbox.directory()).entryList({QStringLiteral("*.m4a")}, QDir::Files);
        QCOMPARE(!audioFiles.isEmpty(), fileLeft);
        QCOMPARE(f.unsavedNames().size(), listed ? 1 : 0);
        QCOMPARE(f.inbox.hasRecordingInUse(), false);
        QVERIFY(!file.isEmpty());
    }

    // Being queued for upload ends the road without a result: the owner closes as after a success,
    // but nothing is reported as completed and the file, with its purpose, goes to the unsaved
    // list.
    void offlineKeepsTheRecordingAndCloses()
    {
        Fixture f;
        f.answers.append([]() -> NativeCaptureResult { throw NativeCaptureError::queuedForUpload(); });
        auto session = f.inlineSession(NativeCapturePurpose::Lecture);
        QVERIFY(recordInline(f, *session));
        QSignalSpy ended(session->saveRoad(), &RecordingSaveRoad::saveEnded);
        session->saveRoad()->startSave();
        WAIT_ENDED(ended);
        QVERIFY(f.completed.isEmpty());
        QCOMPARE(f.closed, 1);
        QVERIFY(session->saveRoad()->isResolved());
        QVERIFY(!session->saveRoad()->isFinishing());
        QCOMPARE(f.unsavedNames().size(), 1);
        QCOMPARE(f.inbox.unsaved().first().purpose, NativeCapturePurpose::Lecture);
        QCOMPARE(f.inbox.unsaved().first().state, NativeStoredRecording::State::finished);
    }

    // A server failure, unlike the offline case, neither resolves the road nor closes the owner.
    // The road keeps the recording pending, and a second startSave works from that copy.
    void failureKeepsTheRecordingForARetry()
    {
        Fixture f;
        f.answers.append([]() -> NativeCaptureResult {
            throw NativeCaptureError::server(QStringLiteral("No audio was recorded."));
        });
        f.answers.append([] { return savedResult(true); });
        auto session = f.inlineSession();
        QVERIFY(recordInline(f, *session));
        QSignalSpy ended(session->saveRoad(), &RecordingSaveRoad::saveEnded);
        session->saveRoad()->startSave();
        WAIT_ENDED(ended);
        QCOMPARE(session->saveRoad()->statusText(), QStringLiteral("No audio was recorded."));
        QVERIFY(!session->saveRoad()->isFinishing());
        QVERIFY(!session->saveRoad()->isResolved());
        QVERIFY(session->saveRoad()->hasPendingRecording());
        QCOMPARE(f.closed, 0);
        // Still held by the session, not offered elsewhere.
        QVERIFY(f.unsavedNames().isEmpty());
        // Copied by value, because its path is needed after the retry has ended.
        const NativeAudioRecording pending = *session->saveRoad()->pendingRecording();

        // The retry finalizes the same (already finalized) file again; the recorder is not asked.
        session->saveRoad()->startSave();
        WAIT_ENDED(ended);
        QCOMPARE(f.finalizeCalls, 2);
        QCOMPARE(f.completed.size(), 1);
        QCOMPARE(f.closed, 1);
        // The second answer saved the audio as well, so the inbox has deleted the file.
        QVERIFY(!QFile::exists(pending.url));
    }

    // The recorder was never started. The road must still emit saveEnded, or an owner waiting for
    // it would hang, and the empty requireSignedIn list shows that the completion was not reached.
    void nothingToSave()
    {
        Fixture f;
        auto session = f.inlineSession();
        QSignalSpy ended(session->saveRoad(), &RecordingSaveRoad::saveEnded);
        session->saveRoad()->startSave();
        WAIT_ENDED(ended);
        QCOMPARE(session->saveRoad()->statusText(), QStringLiteral("No active recording to save."));
        QVERIFY(!session->saveRoad()->isFinishing());
        QVERIFY(f.requireSignedIn.isEmpty());
    }

    // The flag follows the account as it was when recording started: signing out before the save
    // still gives true, whereas neverSignedInNeedsNoSignIn starts signed out and gets false.
    void signedOutSinceTheStartIsStillRequired()
    {
        Fixture f;
        f.answers.append([] { return savedResult(false); });
        auto session = f.inlineSession();
        QVERIFY(recordInline(f, *session));
        f.account.signOut();
        QSignalSpy ended(session->saveRoad(), &RecordingSaveRoad::saveEnded);
        QSignalSpy states(session->saveRoad(), &RecordingSaveRoad::stateChanged);
        QStringList texts;
        // Connected before startSave to catch the passing texts, which have been replaced by the
        // time saveEnded arrives.
        connect(session->saveRoad(), &RecordingSaveRoad::stateChanged, this,
                [&] { texts.append(session->saveRoad()->statusText()); });
        session->saveRoad()->startSave();
        WAIT_ENDED(ended);
        QCOMPARE(f.requireSignedIn, QList<bool>{true});
        QVERIFY(texts.contains(QStringLiteral("Preparing audio.")));
        QVERIFY(texts.contains(QStringLiteral("Sending audio to Tovrin.")));
    }

    // The screen is left while the audio is finalized: the recording is listed as unsaved at once,
    // still handed over, and the closed screen is not closed again.
    void leftWhileFinalizing()
    {
        Fixture f;
        f.answers.append([] { return placeholderResult(QStringLiteral("capture-2")); });
        auto screen = f.screen();
        screen->appeared();
        QTRY_VERIFY(screen->audio()->isRecording());
        f.speak();
        // Closed only after the recording has run, so the save stops inside finalize. Once
        // finalizeCalls is 1, the leave below is certain to fall into that step.
        f.finalizeGate.isOpen = false;
        QSignalSpy ended(screen->saveRoad(), &RecordingSaveRoad::saveEnded);
        screen->saveRoad()->startSave();
        QTRY_COMPARE(f.finalizeCalls, 1);
        QVERIFY(screen->saveRoad()->isFinishing());
        screen->requestLeave();
        QCOMPARE(screen->leavePromptText(), QStringLiteral("saving"));
        QCOMPARE(screen->leavePromptTitle(), QStringLiteral("Still saving"));
        screen->keepForLater(); // "Leave"
        QCOMPARE(f.closed, 1);
        QVERIFY(screen->saveRoad()->isResolved());
        QCOMPARE(f.unsavedNames().size(), 1); // listed at once, as it was stopped

        // The parked road now resumes although its screen is already resolved; the result is still
        // delivered, while closed has to stay at 1.
        f.finalizeGate.open();
        WAIT_ENDED(ended);
        QCOMPARE(f.completed.size(), 1);
        QCOMPARE(f.closed, 1);
        // Released at the finalize step: listed until the background save takes it away.
        QCOMPARE(f.unsavedNames().size(), 1);
        QVERIFY(f.unsavedNames().first().endsWith(QStringLiteral(".m4a")));
    }

    // Left while the completion runs: a late failure changes nothing; the inline session still
    // closes after a late result, the screen does not.
    void leftWhileHandingOver_data()
    {
        QTest::addColumn<bool>("inlineOwner");
        QTest::addColumn<bool>("succeeds");
        // The expected count includes the leave itself, which is 1 in each row. Only a late result
        // for the inline owner adds another: 1 counted by hand in the test plus 1 from the
        // session's callback gives 2.
        QTest::addColumn<int>("closes");
        QTest::newRow("screen, result") << false << true << 1;
        QTest::newRow("screen, failure") << false << false << 1;
        QTest::newRow("inline, result") << true << true << 2;
        QTest::newRow("inline, failure") << true << false << 1;
    }
    void leftWhileHandingOver()
    {
        QFETCH(bool, inlineOwner);
        QFETCH(bool, succeeds);
        QFETCH(int, closes);
        Fixture f;
        f.answers.append([succeeds]() -> NativeCaptureResult {
            if (!succeeds)
                throw NativeCaptureError::server(QStringLiteral("Late failure."));
            // Reports the audio as not saved, so the file stays listed after a success too and the
            // last check can expect one unsaved recording in all four rows.
            return savedResult(false);
        });
        std::unique_ptr<InlineRecordingSession> session;
        std::unique_ptr<RecordingViewModel> screen;
        // Points into whichever owner is created below; both owners are declared at test scope so
        // that it stays valid to the end.
        RecordingSaveRoad *road = nullptr;
        if (inlineOwner) {
            session = f.inlineSession();
            QVERIFY(recordInline(f, *session));
            road = session->saveRoad();
        } else {
            screen = f.screen();
            screen->appeared();
            QTRY_VERIFY(screen->audio()->isRecording());
            f.speak();
            road = screen->saveRoad();
        }
        f.completionGate.isOpen = false;
        QSignalSpy ended(road, &RecordingSaveRoad::saveEnded);
        road->startSave();
        // The flag is appended before the completion gate, so one entry means the finalize step is
        // over and the hand-over is parked.
        QTRY_COMPARE(f.requireSignedIn.size(), 1);
        if (inlineOwner) {
            session->saveRoad()->preserveRecording();
            ++f.closed; // the home screen takes it away itself
        } else {
            screen->keepForLater();
        }
        QCOMPARE(f.closed, 1);
        QCOMPARE(f.unsavedNames().size(), 1);
        f.completionGate.open();
        WAIT_ENDED(ended);
        QCOMPARE(f.closed, closes);
        QCOMPARE(f.completed.size(), succeeds ? 1 : 0);
        // The failure came after the recording had been put aside, so its message must not replace
        // the road's status.
        QCOMPARE(road->statusText() == QStringLiteral("Late failure."), false);
        QCOMPARE(f.unsavedNames().size(), 1);
    }

    void screenStartAndLeave()
    {
        // Left within the pause: nothing recorded, nothing tracked, closed at once.
        {
            Fixture f;
            f.startGate.isOpen = false;
            auto screen = f.screen();
            screen->appeared();
            // Before recording starts there is nothing to lose, so leaving closes without a
            // prompt.
            screen->requestLeave();
            QCOMPARE(f.closed, 1);
            QVERIFY(screen->leavePromptText().isEmpty());
            f.startGate.open();
            // Gives the start released by the gate a chance to run. It has to notice that the
            // screen was left and must not open the microphone.
            QCoreApplication::processEvents();
            QVERIFY(!screen->audio()->isRecording());
            QVERIFY(!f.audio.running(AudioTarget::DefaultSource));
            QVERIFY(!f.inbox.hasRecordingInUse());
        }
        // Back while recording asks; "Continue Recording" changes nothing; "Delete Recording"
        // leaves no file behind.
        {
            Fixture f;
            auto screen = f.screen(NativeCapturePurpose::Lecture);
            screen->appeared();
            QTRY_VERIFY(screen->audio()->isRecording());
            QCOMPARE(screen->saveRoad()->statusText(), QStringLiteral("Saving automatically"));
            screen->requestLeave();
            QCOMPARE(screen->leavePromptTitle(), QStringLiteral("Stop recording?"));
            QCOMPARE(screen->leavePromptMessage(),
                     QStringLiteral("Save this lecture now, keep it on this device to save later, or delete it. "
                                    "Deleted recordings can't be recovered."));
            screen->dismissLeavePrompt();
            QVERIFY(screen->audio()->isRecording());
            QCOMPARE(f.closed, 0);
            // The prompt was dismissed, so it is asked for again before a choice is made.
            screen->requestLeave();
            screen->deleteRecording();
            QCOMPARE(f.closed, 1);
            // Without a name filter, so a leftover of any kind would fail the check, not just an
            // audio file.
            QVERIFY(QDir(f.inbox.directory()).entryList(QDir::Files).isEmpty());
            // Gone from the window afterwards: already resolved, nothing kept twice.
            screen->disappeared();
            QVERIFY(f.unsavedNames().isEmpty());
        }
        // Taken away by the window's navigation while recording: kept as unsaved.
        {
            Fixture f;
            auto screen = f.screen();
            screen->appeared();
            QTRY_VERIFY(screen->audio()->isRecording());
            f.speak();
            // Leaving this way shows no prompt. The recorder is stopped and the recording put
            // among the unsaved ones, without starting a save.
            screen->disappeared();
            QVERIFY(!screen->audio()->isRecording());
            QCOMPARE(f.unsavedNames().size(), 1);
            QVERIFY(f.completed.isEmpty());
        }
    }

    void signInAfterAFailedSaveRetries()
    {
        Fixture f;
        f.answers.append([]() -> NativeCaptureResult {
            throw NativeCaptureError::unauthorized(QStringLiteral(
                "Your session ended. Sign in again to save this recording. Your audio is kept on this screen."));
        });
        f.answers.append([] { return placeholderResult(QStringLiteral("capture-3")); });
        auto screen = f.screen();
        screen->appeared();
        QTRY_VERIFY(screen->audio()->isRecording());
        f.speak();
        // Signed out after the start, so the save still requires an account and the unauthorized
        // answer leads to needsSignIn.
        f.account.signOut();
        QSignalSpy ended(screen->saveRoad(), &RecordingSaveRoad::saveEnded);
        // Pause is ignored only while saving; here it still toggles.
        screen->togglePause();
        QVERIFY(screen->audio()->isPaused());
        screen->saveRoad()->startSave();
        WAIT_ENDED(ended);
        QVERIFY(screen->showsPendingActions());
        QVERIFY(screen->needsSignIn());
        screen->requestLeave();
        QCOMPARE(screen->leavePromptTitle(), QStringLiteral("This recording isn't saved"));
        screen->dismissLeavePrompt();
        screen->setShowSignIn(true);
        // The same user with a fresh token. The sign-in alone hides the sign-in view and starts
        // the save again; the test makes no second startSave call, and the wait below depends on
        // that.
        f.account.signIn(QStringLiteral("user-1"), QStringLiteral("token-2"), QStringLiteral("a@example.com"));
        QVERIFY(!screen->showSignIn());
        WAIT_ENDED(ended);
        QCOMPARE(f.completed.size(), 1);
        QCOMPARE(f.closed, 1);
    }

    // Counterpart of the sign-in retry: the account is absent from the start and the failure is a
    // plain server error. The recording stays pending with its actions shown, but the screen does
    // not ask for a sign-in.
    void neverSignedInNeedsNoSignIn()
    {
        Fixture f;
        f.account.signOut();
        f.answers.append([]() -> NativeCaptureResult {
            throw NativeCaptureError::server(QStringLiteral("Sign in before saving a lecture."));
        });
        auto screen = f.screen(NativeCapturePurpose::Lecture);
        screen->appeared();
        QTRY_VERIFY(screen->audio()->isRecording());
        f.speak();
        QSignalSpy ended(screen->saveRoad(), &RecordingSaveRoad::saveEnded);
        screen->saveRoad()->startSave();
        WAIT_ENDED(ended);
        QCOMPARE(f.requireSignedIn, QList<bool>{false});
        QVERIFY(screen->showsPendingActions());
        QVERIFY(!screen->needsSignIn());
        QCOMPARE(screen->saveRoad()->statusText(), QStringLiteral("Sign in before saving a lecture."));
    }
};

// Supplies main with an application object and event loop support. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSaveRoad)
#include "tst_saveroad.moc"
