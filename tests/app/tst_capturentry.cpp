// The one road that starts a desktop recording (screens and tray), the home capture controls'
// rules, and what the "Not saved yet" card lists. A real recorder over an in-memory sound
// server and a real application model whose saves go to a scripted fake server.
#include "FakeAccount.h"
#include "app/shell/MacHomeCaptureControlsModel.h"
#include "services/MacRecording.h"
#include "app/shell/MacUnsavedRecordingsCardModel.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/AudioFake.h"
#include "platform/AudioSleepInhibitor.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "recorder/RecorderController.h"
#include "recorder/RecordingLibrary.h"
#include "support/FakeServer.h"
#include "support/TempFolders.h"
#include "uploads/AppModel.h"
#include "uploads/CaptureUploader.h"

#include <QDBusConnection>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

namespace {

struct Fixture
{
    TempFolders temp;
    ManualClock clock;
    Defaults defaults{temp.path("defaults.ini")};
    RecordingLibrary library{temp.path("Recordings")};
    NativeSessionStore sessions{clock, defaults, temp.path("ListCache")};
    FakeServer server;
    CaptureUploader uploader{server.baseUrl()};
    FakeAccount account;
    FakeAudioBackend audio;
    AudioSleepInhibitor sleep{QDBusConnection(QStringLiteral("none"))};
    QStringList attached; // "session|class|owner" of every class join
    std::unique_ptr<RecorderController> recorder;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<MacRecording> recording;

    Fixture()
    {
        clock.advance(1'000'000);
        uploader.sleeper = [](double, CaptureUploadCancel) -> QCoro::Task<> { co_return; };
        account.signIn("user-1", "tok", "a@example.com");
        account.displayName = "A";
        sessions.setAccount(&account);
        RecorderController::Dependencies rd;
        rd.library = &library;
        rd.audio = &audio;
        rd.clock = &clock;
        rd.sleep = &sleep;
        rd.timer = false;
        rd.sleeper = [](double) -> QCoro::Task<> { co_return; };
        recorder = std::make_unique<RecorderController>(rd);
        AppModel::Dependencies deps;
        deps.library = &library;
        deps.uploader = &uploader;
        deps.sessions = &sessions;
        deps.recorder = recorder.get();
        deps.clock = &clock;
        deps.backendURL = server.baseUrl();
        deps.account = &account;
        deps.jitter = [] { return 1.0; };
        deps.attachToClass = [this](QStringList ids, QString projectId, QString owner, AccountGrant) -> QCoro::Task<> {
            attached.append(ids.join(',') + '|' + projectId + '|' + owner);
            co_return;
        };
        model = std::make_unique<AppModel>(deps);
        // Nothing is streamed while recording here: the whole file goes up when it is saved.
        recorder->onCaptureProgress = [](const RecordingManifest &, qint64, bool) -> QCoro::Task<> { co_return; };
        recording = std::make_unique<MacRecording>(model.get(), &defaults);
        server.on("POST", "/api/uploads/complete",
                  FakeReply::json(QJsonObject{{"session", QJsonObject{{"id", "server-session"}, {"title", "Notes"}, {"capturePurpose", "lecture"}}},
                                              {"audioSaved", true}}));
    }

    // A recording still running is stopped without a save; a save under way ends first.
    ~Fixture()
    {
        recorder->onFinished = {};
        if (recorder->phase() == RecorderController::Phase::Recording)
            QCoro::waitFor(recorder->stop());
        QTest::qWaitFor([this] { return model->uploadStatus().isEmpty() && !model->isSaving(); }, hangGuardMs);
    }

    // Starts through the entry and waits for its answer; nothing when it answered at once.
    std::optional<bool> startAndWait(RecordingMode mode, std::optional<MacRecording::ClassTarget> joinClass = {},
                                     bool microphoneOnly = false, MacRecording::SavedCallback onSaved = {})
    {
        std::optional<bool> answer;
        recording->start(mode, std::move(joinClass), microphoneOnly, std::move(onSaved),
                         [&answer](bool started) { answer = started; });
        QTest::qWaitFor([&answer] { return answer.has_value(); }, hangGuardMs);
        return answer;
    }

    void retryAndWait()
    {
        recording->retryWithMicrophoneOnly();
        QTest::qWaitFor(
            [this] {
                return recorder->phase() == RecorderController::Phase::Recording
                    || (recorder->phase() == RecorderController::Phase::Idle && recorder->hasStartProblem());
            },
            hangGuardMs);
    }

    // One second of sound, stop, and the save queue's save of it.
    void recordAndStop()
    {
        FakeAudioCapture *mic = audio.running(AudioTarget::DefaultSource);
        QVERIFY(mic);
        mic->push(QVector<float>(48000, 0.25f), 1, 48000, double(clock.monotonicMs()) / 1000.0);
        clock.advance(1000);
        QCoro::waitFor(recorder->stop());
    }

    // A recording of the user's in the library, in the given state.
    RecordingManifest addRecording(RecordingState state)
    {
        RecordingManifest m(QUuid::createUuid().toString(QUuid::WithoutBraces), RecordingMode::microphone, false,
                            "Planning", clock.now(), "user-1", "a@example.com");
        m.state = state;
        m.durationMs = 5000;
        library.create(m);
        model->reloadRecordings();
        return m;
    }
};

NativeSessionRecord failedSession(const QString &id, const QString &capture, const QString &owner = "user-1")
{
    NativeSessionRecord s;
    s.id = id;
    s.title = id;
    s.ownerUserId = owner;
    s.captureFailure = QStringLiteral("The audio could not be transcribed.");
    s.serverCaptureId = capture;
    return s;
}

} // namespace

class TestCaptureEntry : public QObject
{
    Q_OBJECT
private slots:
    // Whether the computer's audio is recorded is decided at the call, by mode, the lecture
    // setting and microphoneOnly; the purpose form maps meeting and lecture to their modes.
    void computerAudio_data()
    {
        QTest::addColumn<bool>("purposeForm");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("microphoneOnly");
        QTest::addColumn<QVariant>("lectureSetting");
        QTest::addColumn<int>("expectedMode");
        QTest::addColumn<bool>("expectedComputerAudio");
        const int meeting = int(RecordingMode::onlineMeeting);
        const int mic = int(RecordingMode::microphone);
        const int lecture = int(RecordingMode::lecture);
        QTest::newRow("meeting") << false << meeting << false << QVariant() << meeting << true;
        QTest::newRow("meeting, microphone only") << false << meeting << true << QVariant() << meeting << false;
        QTest::newRow("microphone, setting on") << false << mic << false << QVariant(true) << mic << false;
        QTest::newRow("lecture, setting unset") << false << lecture << false << QVariant() << lecture << false;
        QTest::newRow("lecture, setting on") << false << lecture << false << QVariant(true) << lecture << true;
        QTest::newRow("lecture, setting off") << false << lecture << false << QVariant(false) << lecture << false;
        QTest::newRow("lecture, setting on, microphone only") << false << lecture << true << QVariant(true) << lecture
                                                              << false;
        QTest::newRow("purpose meeting") << true << meeting << false << QVariant() << meeting << true;
        QTest::newRow("purpose lecture, setting on") << true << lecture << false << QVariant(true) << lecture << true;
    }
    void computerAudio()
    {
        QFETCH(bool, purposeForm);
        QFETCH(int, mode);
        QFETCH(bool, microphoneOnly);
        QFETCH(QVariant, lectureSetting);
        QFETCH(int, expectedMode);
        QFETCH(bool, expectedComputerAudio);
        Fixture f;
        if (lectureSetting.isValid())
            f.defaults.setValue(MacRecording::lectureComputerAudioKey, lectureSetting);
        std::optional<bool> answer;
        auto onStarted = [&answer](bool started) { answer = started; };
        if (purposeForm)
            f.recording->start(RecordingMode(mode) == RecordingMode::lecture ? NativeCapturePurpose::Lecture
                                                                              : NativeCapturePurpose::Meeting,
                               std::nullopt, {}, onStarted);
        else
            f.recording->start(RecordingMode(mode), std::nullopt, microphoneOnly, {}, onStarted);
        // Read at the call: a later change does not reach this recording.
        f.defaults.setValue(MacRecording::lectureComputerAudioKey, !lectureSetting.toBool());
        QTRY_VERIFY(answer.has_value());
        QVERIFY(*answer);
        QCOMPARE(int(f.recorder->mode()), expectedMode);
        QCOMPARE(f.recorder->capturesSystemAudio(), expectedComputerAudio);
        QCOMPARE(f.audio.running(AudioTarget::DefaultSinkMonitor) != nullptr, expectedComputerAudio);
        QCOMPARE(f.recorder->manifest()->ownerUserId, QStringLiteral("user-1"));
    }

    // Signed out, or a recorder that is busy: false before the call returns, and the remembered
    // failure stays as it was. A refused start is remembered; an accepted one clears it.
    void guards()
    {
        Fixture f;
        f.audio.hasMonitor = false;
        QCOMPARE(f.startAndWait(RecordingMode::onlineMeeting), std::optional<bool>(false));
        QCOMPARE(f.recorder->startProblemKind(), QStringLiteral("screenRecordingNeeded"));
        QCOMPARE(f.recording->failedStartMode(), std::optional<RecordingMode>(RecordingMode::onlineMeeting));

        f.account.signOut();
        QTRY_VERIFY(!f.model->profile());
        std::optional<bool> answer;
        f.recording->start(RecordingMode::lecture, std::nullopt, false, {}, [&answer](bool s) { answer = s; });
        QCOMPARE(answer, std::optional<bool>(false)); // before start() returned
        QCOMPARE(f.recording->failedStartMode(), std::optional<RecordingMode>(RecordingMode::onlineMeeting));
        QCOMPARE(f.recorder->phase(), RecorderController::Phase::Idle);

        f.account.signIn("user-1", "tok", "a@example.com");
        QTRY_VERIFY(f.model->profile());
        QCOMPARE(f.startAndWait(RecordingMode::microphone), std::optional<bool>(true));
        QVERIFY(!f.recording->hasFailedStart());
        answer.reset();
        f.recording->start(RecordingMode::onlineMeeting, std::nullopt, false, {}, [&answer](bool s) { answer = s; });
        QCOMPARE(answer, std::optional<bool>(false)); // busy
        QCOMPARE(f.recorder->mode(), RecordingMode::microphone);
        QVERIFY(!f.recording->hasFailedStart());
    }

    // The retry starts what was refused without the computer's audio: a meeting becomes a
    // microphone recording, a lecture stays a lecture and keeps its class and saved callback,
    // and with nothing remembered a plain microphone recording starts.
    void retry_data()
    {
        QTest::addColumn<int>("refusedMode"); // -1: nothing was refused
        QTest::addColumn<int>("retriedMode");
        const int meeting = int(RecordingMode::onlineMeeting);
        const int lecture = int(RecordingMode::lecture);
        const int mic = int(RecordingMode::microphone);
        QTest::newRow("meeting") << meeting << mic;
        QTest::newRow("lecture") << lecture << lecture;
        QTest::newRow("nothing remembered") << -1 << mic;
    }
    void retry()
    {
        QFETCH(int, refusedMode);
        QFETCH(int, retriedMode);
        Fixture f;
        f.defaults.setValue(MacRecording::lectureComputerAudioKey, true);
        f.audio.hasMonitor = false;
        QString savedId;
        if (refusedMode >= 0) {
            QCOMPARE(f.startAndWait(RecordingMode(refusedMode), MacRecording::ClassTarget{"class-1", "teacher"}, false,
                                    [&savedId](QString id) { savedId = id; }),
                     std::optional<bool>(false));
            QVERIFY(f.recorder->hasStartProblem());
        }
        f.recorder->clearStartProblem();
        f.retryAndWait();
        QCOMPARE(f.recorder->phase(), RecorderController::Phase::Recording);
        QCOMPARE(int(f.recorder->mode()), retriedMode);
        QVERIFY(!f.recorder->capturesSystemAudio());
        QVERIFY(!f.recording->hasFailedStart());

        // Only a lecture joins its class; the saved callback carries over for every mode.
        const QString id = f.recorder->manifest()->id;
        const bool joins = RecordingMode(refusedMode) == RecordingMode::lecture;
        QCOMPARE(f.library.manifest(id)->classProjectId,
                 joins ? std::optional<QString>("class-1") : std::optional<QString>());
        f.recordAndStop();
        if (refusedMode >= 0)
            QTRY_COMPARE(savedId, QStringLiteral("server-session"));
        else
            QTRY_COMPARE(f.library.manifest(id)->state, RecordingState::saved);
        QCOMPARE(f.attached, joins ? QStringList{"server-session|class-1|teacher"} : QStringList());
    }

    // A meeting started with a class and a saved callback: the callback hears the saved
    // session's id, and no class is joined.
    void meetingSavedCallback()
    {
        Fixture f;
        QString savedId;
        QCOMPARE(f.startAndWait(RecordingMode::onlineMeeting, MacRecording::ClassTarget{"class-1", "teacher"}, false,
                                [&savedId](QString id) { savedId = id; }),
                 std::optional<bool>(true));
        QVERIFY(!f.library.manifest(f.recorder->manifest()->id)->classProjectId);
        f.recordAndStop();
        QTRY_COMPARE(savedId, QStringLiteral("server-session"));
        QVERIFY(f.attached.isEmpty());
    }

    // The capture controls: their faces follow the phase, their cards start through the entry,
    // the retry clears the problem before it starts again, and each growth of the saved count
    // announces one save while a shrinking count announces nothing.
    void captureControls()
    {
        Fixture f;
        f.addRecording(RecordingState::saved);
        MacHomeCaptureControlsModel controls({f.recording.get(), f.model.get(), f.recorder.get()});
        QSignalSpy saved(&controls, &MacHomeCaptureControlsModel::saved);
        QCOMPARE(controls.savedCount(), 1);
        QVERIFY(controls.cardsEnabled() && !controls.showsRecordingCard());

        f.audio.hasMonitor = false;
        // The worker's answers may already be in when the start awaits them, so the whole start
        // can run before recordMeeting() returns: the faces are read at each change of phase.
        QList<bool> enabledByPhase;
        connect(&controls, &MacHomeCaptureControlsModel::phaseChanged, &controls,
                [&] { enabledByPhase.append(controls.cardsEnabled()); });
        controls.recordMeeting();
        QTRY_VERIFY(f.recorder->hasStartProblem());
        QCOMPARE(enabledByPhase, (QList<bool>{false, true})); // starting, then idle again
        QVERIFY(controls.cardsEnabled() && !controls.showsRecordingCard());
        QSignalSpy problems(f.recorder.get(), &RecorderController::startProblemChanged);
        controls.retryWithMicrophoneOnly();
        QVERIFY(problems.count() >= 1);
        QVERIFY(!f.recorder->hasStartProblem());
        QTRY_COMPARE(f.recorder->phase(), RecorderController::Phase::Recording);
        QCOMPARE(f.recorder->mode(), RecordingMode::microphone);
        QVERIFY(controls.showsRecordingCard());
        controls.recordLecture(); // busy: ignored
        QCOMPARE(f.recorder->mode(), RecordingMode::microphone);
        f.recordAndStop();
        QTRY_COMPARE(saved.count(), 1);
        QCOMPARE(controls.savedCount(), 2);
        QVERIFY(!controls.showsRecordingCard());

        const RecordingManifest third = f.addRecording(RecordingState::saved);
        QCOMPARE(saved.count(), 2);
        f.model->deleteRecording(third.id);
        QTRY_COMPARE(controls.savedCount(), 2);
        QCOMPARE(saved.count(), 2);

        f.account.signOut();
        QTRY_VERIFY(!f.model->profile());
        controls.recordLecture(); // signed out: nothing happens
        QCOMPARE(f.recorder->phase(), RecorderController::Phase::Idle);
        QVERIFY(!f.recorder->hasStartProblem());
    }

    // The five conditions of a failed session on the card, each broken by one row.
    void failedSessions_data()
    {
        QTest::addColumn<NativeSessionRecord>("session");
        QTest::addColumn<bool>("listed");
        const NativeSessionRecord base = failedSession("s1", "cap-9");
        QTest::newRow("own failed capture") << base << true;
        NativeSessionRecord s = base;
        s.captureFailure.reset();
        QTest::newRow("not failed") << s << false;
        s = base;
        s.pendingCaptureId = QStringLiteral("cap-9");
        QTest::newRow("still pending") << s << false;
        s = base;
        s.serverCaptureId = QString();
        QTest::newRow("empty server capture") << s << false;
        s.serverCaptureId.reset();
        QTest::newRow("no server capture") << s << false;
        s = base;
        s.ownerUserId = QStringLiteral("user-2");
        QTest::newRow("another owner's") << s << false;
        s.ownerUserId.clear();
        QTest::newRow("no owner, not shared") << s << true;
        s.sharedSession = true;
        QTest::newRow("no owner, shared session") << s << false;
        s.sharedSession = false;
        s.sharedWithMe = true;
        QTest::newRow("no owner, shared with me") << s << false;
        s.sharedWithMe = false;
        s.shareStatus = QStringLiteral("accepted");
        QTest::newRow("no owner, share status") << s << false;
        s = base;
        s.serverCaptureId = QStringLiteral("cap-local");
        QTest::newRow("an unsaved recording has the capture") << s << false;
        s = base;
        s.id = QStringLiteral("native-session-cap-local");
        QTest::newRow("placeholder of an unsaved recording") << s << false;
        s = base;
        s.serverCaptureId = QStringLiteral("cap-queued");
        QTest::newRow("the upload queue holds it") << s << false;
    }
    void failedSessions()
    {
        QFETCH(NativeSessionRecord, session);
        QFETCH(bool, listed);
        RecordingManifest unsaved(QStringLiteral("rec-1"), RecordingMode::microphone, false, QString(), QDateTime(),
                                  QStringLiteral("user-1"), QString());
        unsaved.captureId = QStringLiteral("cap-local");
        const auto queued = [](const QString &capture) { return capture == QLatin1String("cap-queued"); };
        const QList<NativeSessionRecord> out =
            MacUnsavedRecordingsCardModel::failedSessions({session}, {unsaved}, true, "user-1", queued);
        QCOMPARE(out.size(), listed ? 1 : 0);
        // Nobody signed in, or a profile without an id: nothing at all.
        QVERIFY(MacUnsavedRecordingsCardModel::failedSessions({session}, {unsaved}, false, "user-1", queued).isEmpty());
        QVERIFY(MacUnsavedRecordingsCardModel::failedSessions({session}, {unsaved}, true, "", queued).isEmpty());
    }

    // The card follows the model and the store: unsaved recordings (not saved ones), failed
    // sessions in store order, gone when none remain, and the account's end empties it.
    void unsavedCard()
    {
        Fixture f;
        MacUnsavedRecordingsCardModel card({f.model.get(), &f.sessions, &f.account, nullptr});
        QVERIFY(!card.shows());
        f.addRecording(RecordingState::saved);
        QVERIFY(!card.shows());
        const RecordingManifest ready = f.addRecording(RecordingState::ready);
        QVERIFY(card.shows());
        QCOMPARE(card.unsavedCount(), 1);

        f.sessions.upsert(failedSession("s-b", "cap-b"));
        f.sessions.upsert(failedSession("s-a", "cap-a"));
        f.sessions.upsert(failedSession("native-session-" + ready.captureId, "cap-c"));
        QStringList ids;
        for (const NativeSessionRecord &s : card.failedSessions())
            ids.append(s.id);
        QStringList storeOrder;
        for (const NativeSessionRecord &s : f.sessions.sessions())
            if (!s.id.startsWith(QLatin1String("native-session-")))
                storeOrder.append(s.id);
        QCOMPARE(ids, storeOrder);
        QCOMPARE(card.failedSessionsVariant().size(), 2);

        f.account.signOut();
        QTRY_VERIFY(!card.shows());
    }
};

QTEST_MAIN(TestCaptureEntry)
#include "tst_capturentry.moc"
