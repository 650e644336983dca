// The home screen's capture roads against the real local backend, through the capture upload
// queue and the session store as the application wires them: an empty file is refused, a short
// audio file and an in-window recording each become a placeholder row at once and then the real
// session, and the status line clears when the session is done.
#include "FakeAccount.h"
#include "recorder/CaptureTestAudio.h"
#include "TempFolders.h"
#include "app/home/HomeCapture.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "backend/sessions/TovrinNativeCaptureAPISessions.h"
#include "backend/stores/NativeSessionStore.h"
#include "LocalBackendFixture.h"
#include "platform/AudioFake.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "recorder/NativeRecordingInbox.h"
#include "support/WaitTask.h"
#include "uploads/NativeCaptureUploader.h"

#include <QCoroTimer>
#include <QDir>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

namespace {

// Gives one line per row: id, pending capture id, failure text, with an empty field where a value
// is absent. It serves as the failure message of the wait for placeholders, so it shows the list
// as it stood when the wait gave up.
QString describe(const NativeSessionStore &store)
{
    QStringList rows;
    for (const NativeSessionRecord &row : store.sessions())
        rows << row.id + QLatin1Char(' ') + row.pendingCaptureId.value_or(QString()) + QLatin1Char(' ')
                    + row.captureFailure.value_or(QString());
    return rows.join(QLatin1Char('\n'));
}

// A row counts as a placeholder for as long as its pendingCaptureId is set, whatever the text in
// it. An empty list gives false, so a test that expects a placeholder has to ask before the real
// session arrives.
bool hasPlaceholder(const NativeSessionStore &store)
{
    for (const NativeSessionRecord &row : store.sessions())
        if (row.pendingCaptureId)
            return true;
    return false;
}

} // namespace

// The private slots run in the order they are declared, over one set of services built in
// initTestCase. Sessions made by one test stay on the backend for the next, so the tests compare
// against a list taken beforehand and never against a fixed count.
class TestHomeCaptureEndToEnd : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend;
    // Declared ahead of the stores and queues that get paths inside it. Members are destroyed in
    // reverse order, so the folders outlive their users.
    TempFolders temp;
    FakeAccount account;
    // Shared by the session store, the inbox and HomeCapture. The upload queue is given
    // Clock::shared() instead.
    ManualClock clock{QDateTime::currentDateTimeUtc()};
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<NativeSessionStore> sessions;
    std::unique_ptr<NativeCaptureUploader> queue;
    std::unique_ptr<NativeRecordingInbox> inbox;
    std::unique_ptr<CaptureClient> captures;
    FakeAudioBackend audio;
    std::unique_ptr<HomeCapture> capture;
    // Filled by the openSession connection. Each test clears it just before its action, so the
    // size counts only the rows opened by that action.
    QList<SessionRowData> opened;

    // Asks the backend directly and not the session store, so a test can tell a session that
    // really exists on the server from a row that is only in the local list. It blocks until the
    // request has ended.
    QStringList serverSessionIds()
    {
        QStringList ids;
        for (const auto &s : waitTask(TovrinNativeCaptureAPI::loadSessions(account.accessToken)))
            ids.append(s.id);
        return ids;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(backend.start());
        backend.signIn(account);
        // A refresh hands back the token the account already holds, so the sign-in made by the
        // backend fixture stays in use for the whole run.
        account.onRefreshed = [this]() -> QCoro::Task<QString> { co_return QString(account.accessToken); };

        defaults = std::make_unique<Defaults>(temp.path("defaults.ini"));
        sessions = std::make_unique<NativeSessionStore>(clock, *defaults, temp.path("ListCache"));
        NativeSessionStore::Services storeServices;
        storeServices.loadSessions = [](QString t) { return TovrinNativeCaptureAPI::loadSessions(std::move(t)); };
        sessions->setServices(storeServices);
        sessions->setAccount(&account);

        inbox = std::make_unique<NativeRecordingInbox>(temp.path("InboxRecordings"), &account, clock);

        // The queue as the application builds it, with its waits at a short real pace.
        NativeCaptureUploader::Services s = NativeCaptureUploader::sessionListServices(*sessions, inbox.get());
        // The requested number of seconds is ignored: each wait takes 100 ms, whether the queue
        // asks for 1 or 60. The timer lives in the coroutine's frame, so it survives the
        // suspension, and the event loop keeps running meanwhile.
        s.sleep = [](double) -> QCoro::Task<> {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(100);
            co_await qCoro(timer).waitForTimeout();
        };
        queue = std::make_unique<NativeCaptureUploader>(temp.path("CaptureUploads"), Clock::shared(), nullptr, &account,
                                                        s);
        captures = std::make_unique<CaptureClient>(
            CaptureClient::Parts{&account, queue.get(), inbox.get(), sessions.get()});

        HomeCapture::Dependencies deps;
        deps.account = &account;
        deps.sessions = sessions.get();
        deps.capture = captures.get();
        deps.clock = &clock;
        deps.microphoneAllows = []() -> QCoro::Task<bool> { co_return true; };
        // Builds a new recording session on each call, with the same account, inbox and capture
        // client as the rest but with the fake audio backend, so the test decides which samples
        // the microphone delivers.
        deps.makeInlineRecording = [this](NativeCapturePurpose purpose,
                                          std::function<void(const NativeCaptureResult &)> onCompleted,
                                          std::function<void()> onClosed) {
            InlineRecordingSession::Dependencies d;
            d.account = &account;
            d.inbox = inbox.get();
            d.backend = &audio;
            d.capture = captures.get();
            return new InlineRecordingSession(purpose, d, std::move(onCompleted), std::move(onClosed));
        };
        capture = std::make_unique<HomeCapture>(deps);
        // The host's reaction to every new session list.
        connect(sessions.get(), &NativeSessionStore::sessionsChanged, capture.get(),
                qOverload<>(&HomeCapture::clearFinishedCaptureStatus));
        connect(capture.get(), &HomeCapture::openSession, this, [this](const SessionRowData &row) { opened.append(row); });
    }

    void cleanupTestCase()
    {
        // Taken down from the user to the used: HomeCapture points at the capture client, and the
        // client points at the queue. The other members follow with the test object.
        capture.reset();
        captures.reset();
        queue.reset();
    }

    // Opening for writing and closing at once leaves a file of zero bytes, so the path is valid
    // and only the content is missing. After the refusal there must be no row, no opened session
    // and no private copy.
    void emptyFileIsRefused()
    {
        const QString empty = temp.path("Empty note.m4a");
        QFile file(empty);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        opened.clear();
        waitTask(capture->handleAudioImport(empty));
        QCOMPARE(capture->captureStatusText(), QStringLiteral("No audio was recorded."));
        QVERIFY(!capture->isUploadingAudio());
        QVERIFY(!capture->captureStatusSessionID());
        QVERIFY(opened.isEmpty());
        QVERIFY(!hasPlaceholder(*sessions));
        // QDir lists nothing for a folder that does not exist, so this holds both when the folder
        // was never made and when it is empty.
        QCOMPARE(QDir(TovrinNativeCaptureAPI::pendingCaptureDirectory()).entryList(QDir::Files), QStringList());
    }

    void shortAudioFileBecomesTheRealSession()
    {
        const QString wav = temp.path("Standup notes.wav");
        QVERIFY(CaptureTestAudio::writeToneWav(wav, 440, 1.0, 0.25, 16000, 0, 0));
        const QStringList before = serverSessionIds();
        opened.clear();
        waitTask(capture->handleAudioImport(wav));

        // At once: the placeholder is in the list, followed by the status line and opened.
        QCOMPARE(capture->captureStatusText(), QStringLiteral("Creating your meeting in the background."));
        // The import task ends once the upload is handed to the queue, so this flag is down while
        // the placeholder is still waiting for its session.
        QVERIFY(!capture->isUploadingAudio());
        const QString placeholderId = capture->captureStatusSessionIDText();
        QVERIFY(placeholderId.startsWith(QStringLiteral("native-session-")));
        // The size is compared first because a failed QCOMPARE leaves the test, which keeps
        // first() from being called on an empty list.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().id, placeholderId);
        QVERIFY(hasPlaceholder(*sessions));

        // Later: the real session takes the placeholder's place, and the status line clears.
        QTRY_VERIFY(!hasPlaceholder(*sessions));
        QTRY_COMPARE(capture->captureStatusText(), QString());
        QVERIFY(!capture->captureStatusSessionID());
        // The ids that are new since the import. With a before and a, b after, made holds b alone;
        // an upload sent twice would give two entries and fail.
        QStringList made;
        for (const QString &id : serverSessionIds())
            if (!before.contains(id))
                made.append(id);
        QCOMPARE(made.size(), 1);
        // The new server id must also be in the local list, which shows that the placeholder was
        // replaced and not just removed.
        bool listed = false;
        for (const NativeSessionRecord &row : sessions->sessions())
            listed = listed || row.id == made.first();
        QVERIFY(listed);
        // The private copy of the file is gone; the user's file is not touched.
        QTRY_COMPARE(QDir(TovrinNativeCaptureAPI::pendingCaptureDirectory()).entryList(QDir::Files), QStringList());
        QVERIFY(QFile::exists(wav));
    }

    void inWindowRecordingBecomesTheRealSession()
    {
        // No sheet is on screen here, so the test makes the calls a sheet would lead to. The order
        // matters: action, then purpose, then the dismissal, after which the recording starts.
        capture->beginCapture(NativeCaptureAction::record);
        capture->choosePurpose(NativeCapturePurpose::Meeting);
        capture->purposeSheetDismissed();
        QTRY_VERIFY(capture->inlineRecording());
        InlineRecordingSession *session = capture->inlineRecording();
        // This wait also guards the loop below, which dereferences the running source without a
        // check.
        QTRY_VERIFY(audio.running(AudioTarget::DefaultSource));
        QTRY_VERIFY(session->audio()->isRecording());
        QCOMPARE(session->saveRoad()->statusText(), QStringLiteral("Saving automatically"));

        // A second of tone from the microphone.
        QVector<float> tone(2400);
        // Ten blocks of 2400 samples at 24000 per second make one second. The sample index runs on
        // across blocks, so block 3 starts at sample 7200 and the sine has no jumps.
        for (int block = 0; block < 10; ++block) {
            for (int i = 0; i < tone.size(); ++i)
                tone[i] = 0.3f * float(std::sin(2 * M_PI * 440 * (block * tone.size() + i) / 24000.0));
            audio.running(AudioTarget::DefaultSource)->push(tone, 1, 24000, 0);
        }
        const QStringList before = serverSessionIds();
        opened.clear();
        // The session may be deleted while the save completes. The guarded pointer then turns
        // null, and the conditions and messages below fall back to an empty text.
        QPointer<InlineRecordingSession> watched(session);
        session->saveRoad()->startSave();
        // Ends on success, or early when a living session is neither saving nor finishing any
        // more, so a failed save is reported with its status text and not as a bare timeout. The
        // next check then accepts success only.
        QTRY_VERIFY2(opened.size() == 1 || (watched && !watched->saveRoad()->isSaving() && !watched->saveRoad()->isFinishing()),
                     qPrintable(watched ? watched->saveRoad()->statusText() : QString()));
        QVERIFY2(opened.size() == 1, qPrintable(watched ? watched->saveRoad()->statusText() : QString()));
        QVERIFY(opened.first().id.startsWith(QStringLiteral("native-session-")));
        QTRY_VERIFY(!capture->inlineRecording());
        // The recording went up from the inbox as AAC (its ADTS file, or that file rewrapped as
        // M4A), not through a private copy.
        QSet<QString> recordings;
        // Base names go into a set, so an .aac and an .m4a of the same recording count once.
        for (const QFileInfo &file : QDir(inbox->directory()).entryInfoList({QStringLiteral("*.m4a"), QStringLiteral("*.aac")}, QDir::Files))
            recordings.insert(file.completeBaseName());
        QCOMPARE(recordings.size(), 1);
        QVERIFY(recordings.begin()->startsWith(QStringLiteral("tovrin-recording-")));
        QVERIFY(QDir(inbox->directory()).entryList({QStringLiteral("*.pcm")}, QDir::Files).isEmpty());

        QTRY_VERIFY2(!hasPlaceholder(*sessions), qPrintable(describe(*sessions)));
        QTRY_COMPARE(capture->captureStatusText(), QString());
        QStringList made;
        for (const QString &id : serverSessionIds())
            if (!before.contains(id))
                made.append(id);
        QCOMPARE(made.size(), 1);
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included here for
// the test slots to be found.
QTEST_MAIN(TestHomeCaptureEndToEnd)
#include "tst_homecapture_e2e.moc"
