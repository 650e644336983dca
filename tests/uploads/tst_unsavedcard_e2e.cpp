// An in-window recording against the real local backend: recorded on the recording screen while
// it streams in one-second parts, kept for later, then saved from the unsaved recordings card,
// which seals the stream instead of uploading the file and makes the session.
#include "FakeAccount.h"
#include "TempFolders.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "backend/api/TovrinNativeCaptureAPISessions.h"
#include "backend/stores/NativeSessionStore.h"
#include "LocalBackendFixture.h"
#include "platform/AudioFake.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "recorder/RecordingViewModel.h"
#include "support/WaitTask.h"
#include "uploads/NativeCaptureUploader.h"
#include "uploads/NativeProgressiveCapture.h"
#include "uploads/UnsavedRecordingsCardModel.h"

#include <QCoroTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

// Builds the chain of stores, streaming, queue and capture client once in initTestCase, then
// drives one recording through it. Fake audio is fed to the recording screen, the inbox's
// streaming hooks pass it to the backend in parts, and the card later saves it through the capture
// client. What was sent is read back from the backend's own request log by chunkActions, and the
// session made is found by comparing the server's list before and after the save.
class TestUnsavedCardEndToEnd : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend{LocalBackendOptions().variable("TOVRIN_LOCALBACKEND_CHUNK_SECONDS", "1")};
    TempFolders temp;
    FakeAccount account;
    ManualClock clock{QDateTime::currentDateTimeUtc()};
    QNetworkAccessManager network;
    FakeAudioBackend audio;
    // Built in initTestCase, with later objects holding plain pointers to earlier ones. Members
    // are destroyed in reverse, so captures and queue go before the inbox and sessions they point
    // to.
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<NativeSessionStore> sessions;
    std::unique_ptr<NativeRecordingInbox> inbox;
    std::unique_ptr<NativeProgressiveCapture> progressive;
    std::unique_ptr<NativeCaptureUploader> queue;
    std::unique_ptr<CaptureClient> captures;

    QStringList serverSessionIds()
    {
        QStringList ids;
        for (const auto &s : waitTask(TovrinNativeCaptureAPI::loadSessions(account.accessToken)))
            ids.append(s.id);
        return ids;
    }

    // Boils the request log down to a list in log order: the "action" of a POST to the chunk
    // route, such as begin or seal, and "whole-file" where an ordinary upload was begun. A
    // streamed save thus shows begin and seal without "whole-file".
    QStringList chunkActions()
    {
        const QJsonDocument log = QJsonDocument::fromJson(backend.request("GET", "/__control/requests").body);
        const QJsonArray entries = log.isArray() ? log.array() : log.object().value("requests").toArray();
        QStringList actions;
        for (const QJsonValue &value : entries) {
            const QJsonObject entry = value.toObject();
            // The body is logged as text, so it is parsed a second time. Text that is not a JSON
            // object gives an empty object here, not an error.
            const QJsonObject body = QJsonDocument::fromJson(entry.value("body").toString().toUtf8()).object();
            if (entry.value("path").toString() == "/api/recording-chunks" && entry.value("method").toString() == "POST")
                actions << body.value("action").toString();
            if (entry.value("path").toString() == "/api/uploads/begin")
                actions << QStringLiteral("whole-file");
        }
        return actions;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(backend.start());
        backend.signIn(account);
        // A refresh hands back the token already in use, so it changes nothing for the requests
        // that follow.
        account.onRefreshed = [this]() -> QCoro::Task<QString> { co_return QString(account.accessToken); };

        defaults = std::make_unique<Defaults>(temp.path("defaults.ini"));
        sessions = std::make_unique<NativeSessionStore>(clock, *defaults, temp.path("ListCache"));
        sessions->setAccount(&account);

        inbox = std::make_unique<NativeRecordingInbox>(temp.path("InboxRecordings"), &account, clock);
        NativeProgressiveCapture::Dependencies p;
        p.account = &account;
        p.baseURL = backend.baseUrl;
        p.session = &network;
        p.roundSeconds = 0.2;
        progressive = std::make_unique<NativeProgressiveCapture>(p);
        // Has to be set before the recording starts: these hooks are what ties the inbox to the
        // streaming.
        inbox->setStreaming(progressive->inboxHooks());

        // The queue as the application builds it, with its waits at a short real pace.
        NativeCaptureUploader::Services s = NativeCaptureUploader::sessionListServices(*sessions, inbox.get(), progressive.get());
        // The asked length is ignored, so a wait of 60 seconds also takes 100 ms. The timer lives
        // in the coroutine's frame and so survives the suspension.
        s.sleep = [](double) -> QCoro::Task<> {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(100);
            co_await qCoro(timer).waitForTimeout();
        };
        queue = std::make_unique<NativeCaptureUploader>(temp.path("CaptureUploads"), Clock::shared(), nullptr, &account,
                                                        s);
        queue->setInboxRemover([this](const QString &fileName) { inbox->remove(fileName, true); });
        captures = std::make_unique<CaptureClient>(
            CaptureClient::Parts{&account, queue.get(), inbox.get(), sessions.get()});
    }

    void streamedKeptThenSavedFromTheCard()
    {
        RecordingViewModel::Dependencies d;
        d.account = &account;
        d.inbox = inbox.get();
        d.backend = &audio;
        d.clock = &clock;
        d.capture = captures.get();
        // Returns at once, so recording starts without a delay.
        d.startDelay = []() -> QCoro::Task<> { co_return; };
        RecordingViewModel screen(NativeCapturePurpose::Meeting, d, [](const NativeCaptureResult &) {});
        QSignalSpy dismissed(&screen, &RecordingViewModel::dismiss);
        screen.appeared();
        QTRY_VERIFY(screen.audio()->isRecording());
        // The source has to be running before the loop below, which uses the returned pointer
        // unchecked.
        QTRY_VERIFY(audio.running(AudioTarget::DefaultSource));
        const QString path = *screen.audio()->recordingURL();
        QVERIFY(path.endsWith(QStringLiteral(".aac")));

        // Three seconds of tone, a tenth at a time, with the streaming loop running between.
        const int rate = 44100;
        // A tenth of a second: 44100 / 10 = 4410 samples. Thirty blocks make 132300 samples, which
        // is three seconds.
        QVector<float> block(rate / 10);
        for (int step = 0; step < 30; ++step) {
            for (int i = 0; i < block.size(); ++i)
                block[i] = 0.3f * float(std::sin(2 * M_PI * 440 * (step * block.size() + i) / double(rate)));
            audio.running(AudioTarget::DefaultSource)->push(block, 1, rate, 0);
            // qWait keeps the event loop turning, which the streaming needs; a plain sleep would
            // stall it. The three seconds of sound are fed in about 1.2 seconds.
            QTest::qWait(40);
        }
        // The stream must have begun on the backend before the screen is left, or there might be
        // nothing to seal later.
        QTRY_VERIFY_WITH_TIMEOUT(chunkActions().contains(QStringLiteral("begin")), 20000);

        // Kept for later: listed on the card, not saved yet.
        screen.requestLeave();
        QCOMPARE(screen.leavePromptText(), QStringLiteral("recording"));
        screen.keepForLater();
        QCOMPARE(dismissed.size(), 1);
        // No complete function is given here; the card gets the queue and the capture client and
        // saves through them.
        UnsavedRecordingsCardModel::Dependencies c;
        c.inbox = inbox.get();
        c.account = &account;
        c.uploader = queue.get();
        c.sessions = sessions.get();
        c.capture = captures.get();
        UnsavedRecordingsCardModel card(c);
        QList<NativeCaptureResult> saved;
        card.onSaved = [&saved](const NativeCaptureResult &r) { saved.append(r); };
        QCOMPARE(card.rows()->rowCount(), 1);
        const QString name = inbox->unsaved().first().fileName;

        // Taken before the save, so that the session it makes can be told from those already
        // there.
        const QStringList before = serverSessionIds();
        QSignalSpy ended(&card, &UnsavedRecordingsCardModel::workEnded);
        card.save(name);
        QVERIFY(ended.size() > 0 || ended.wait(60000));
        QVERIFY2(card.message().isEmpty(), qPrintable(card.message()));
        QCOMPARE(saved.size(), 1);
        QVERIFY(saved.first().savedToCloud);

        // Sealed from its parts; the file itself never went up.
        const QStringList actions = chunkActions();
        // Exactly one begin: the save went on with the stream opened while recording and did not
        // start another.
        QCOMPARE(actions.count(QStringLiteral("begin")), 1);
        QVERIFY(actions.contains(QStringLiteral("seal")));
        QVERIFY(!actions.contains(QStringLiteral("whole-file")));
        QStringList made;
        for (const QString &id : serverSessionIds())
            if (!before.contains(id))
                made.append(id);
        QCOMPARE(made.size(), 1);
        QCOMPARE(made.first(), saved.first().session.id);
        // Polled, as the row may go a little after workEnded.
        QTRY_COMPARE(card.rows()->rowCount(), 0);
    }
};

QTEST_MAIN(TestUnsavedCardEndToEnd)
#include "tst_unsavedcard_e2e.moc"
