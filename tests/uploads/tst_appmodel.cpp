// The save queue: retry arithmetic with an injected clock, failure outcomes and notices, success
// steps, sign-in rules, deletion and the derived queries, against a scripted server.
#include "FakeAccount.h"
#include "TovrinQmlPlugins.h"

#include "backend/auth/AuthError.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/NetworkPath.h"
#include "recorder/RecordingLibrary.h"
#include "recorder/RecordingListModel.h"
#include "recorder/SaveFailureText.h"
#include "support/FakeServer.h"
#include "support/TempFolders.h"
#include "support/WaitTask.h"
#include "uploads/AppModel.h"
#include "uploads/CaptureStreamOutbox.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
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
    FakeNetworkPath network;
    FakeAccount account;
    int &refreshes = account.refreshCalls;
    double jitter = 1.0;
    QStringList notices;
    bool deliverNotices = true;
    QList<QUrl> opened;
    std::unique_ptr<AppModel> model;

    AppModel::Dependencies dependencies()
    {
        AppModel::Dependencies deps;
        deps.library = &library;
        deps.uploader = &uploader;
        deps.sessions = &sessions;
        deps.network = &network;
        deps.clock = &clock;
        deps.backendURL = QUrl("https://tovrin.example/app");
        deps.account = &account;
        deps.jitter = [this] { return jitter; };
        deps.postSaveNotice = [this](QString title, QString body, QString id) -> QCoro::Task<bool> {
            notices.append(id + " | " + title + " | " + body);
            co_return deliverNotices;
        };
        deps.openURL = [this](const QUrl &url) {
            opened.append(url);
            return true;
        };
        deps.stagePollMs = 50;
        return deps;
    }

    Fixture()
    {
        uploader.sleeper = [](double, CaptureUploadCancel) -> QCoro::Task<> { co_return; };
        signIn();
        account.refreshedToken = "tok-2";
        sessions.setAccount(&account);
        model = std::make_unique<AppModel>(dependencies());
    }

    void signIn()
    {
        account.signIn("user-1", "tok-1", "a@example.com");
        account.displayName = "A";
    }

    RecordingManifest addRecording(const QString &owner = "user-1", RecordingMode mode = RecordingMode::onlineMeeting,
                                   bool withAudio = true)
    {
        RecordingManifest m(QUuid::createUuid().toString(QUuid::WithoutBraces), mode, false, "Planning",
                            clock.now(), owner, owner.isEmpty() ? QString() : "a@example.com");
        m.state = RecordingState::ready;
        m.durationMs = 5000;
        library.create(m);
        if (withAudio) {
            QFile f(library.audioURL(m.id));
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(4096, 'x'));
        }
        return m;
    }

    RecordingManifest manifest(const QString &id) { return *library.manifest(id); }

    // A model over changed dependencies in place of the default one.
    AppModel &rebuild(const std::function<void(AppModel::Dependencies &)> &change)
    {
        model.reset();
        AppModel::Dependencies deps = dependencies();
        change(deps);
        model = std::make_unique<AppModel>(deps);
        return *model;
    }

    bool idle() const { return model->uploadStatus().isEmpty() && !model->isSaving(); }
};

QJsonObject saved(const QString &id)
{
    return QJsonObject{{"session", QJsonObject{{"id", id}, {"title", "Planning notes"}}}, {"audioSaved", true}};
}

} // namespace

class TestAppModel : public QObject
{
    Q_OBJECT

private slots:
    // A screen's recording rows bound to the model's recordings follow it: a changed recording
    // changes its row alone, a new one inserts one row, and nothing resets the list.
    void recordingRowsFollowTheModel()
    {
        Fixture f;
        const RecordingManifest a = f.addRecording();
        f.clock.advance(1000);
        f.addRecording();
        f.model->reloadRecordings();
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.rootContext()->setContextProperty(QStringLiteral("app"), f.model.get());
        QQmlComponent component(&engine);
        component.setData("import Tovrin.Recorder\nRecordingListModel { recordings: app.visibleRecordings }", QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *rows = qobject_cast<RecordingListModel *>(object.get());
        QVERIFY(rows);
        QCOMPARE(rows->records(), f.model->visibleRecordings());
        QCOMPARE(rows->rowCount(), 2);

        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
        f.library.update(a.id, [](RecordingManifest &r) { r.title = QStringLiteral("Renamed"); });
        f.model->reloadRecordings();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(rows->data(changed.first().at(0).toModelIndex(), Qt::UserRole + 1).value<RecordingManifest>().title,
                 QStringLiteral("Renamed"));
        f.clock.advance(1000);
        f.addRecording();
        f.model->reloadRecordings();
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(rows->records(), f.model->visibleRecordings());
        QCOMPARE(reset.size(), 0);
    }

    void statusLines_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("line");
        QTest::newRow("waiting") << 2 << 0.0 << "" << QString::fromUtf8("Waiting to save…");
        QTest::newRow("uploading 0") << 0 << 0.0 << "" << QString::fromUtf8("Uploading…");
        QTest::newRow("uploading 0.426") << 0 << 0.426 << "" << "Uploading 43%";
        QTest::newRow("uploading 0.005") << 0 << 0.005 << "" << "Uploading 1%";
        QTest::newRow("summarizing") << 1 << 0.0 << "summarizing" << QString::fromUtf8("Writing the summary…");
        QTest::newRow("notes") << 1 << 0.0 << "notes" << QString::fromUtf8("Writing study notes…");
        QTest::newRow("saving") << 1 << 0.0 << "saving" << QString::fromUtf8("Saving…");
        QTest::newRow("other") << 1 << 0.0 << "queued" << QString::fromUtf8("Transcribing…");
    }
    void statusLines()
    {
        QFETCH(int, kind);
        QFETCH(double, fraction);
        QFETCH(QString, stage);
        QFETCH(QString, line);
        const UploadStatus s = kind == 0 ? UploadStatus::uploading(fraction)
                               : kind == 1 ? UploadStatus::processing(stage)
                                           : UploadStatus::waiting();
        QCOMPARE(s.title(), line);
    }

    // Back-off with the random factor at both ends of its range, read from an injected clock.
    void retrySchedule_data()
    {
        QTest::addColumn<int>("earlierFailures");
        QTest::addColumn<bool>("counted");
        QTest::addColumn<double>("jitter");
        QTest::addColumn<qint64>("waitMs");
        QTest::newRow("first, low") << 0 << true << 0.8 << qint64(4000);
        QTest::newRow("first, high") << 0 << true << 1.2 << qint64(6000);
        QTest::newRow("eighth, low") << 7 << true << 0.8 << qint64(720'000);
        QTest::newRow("eighth, high") << 7 << true << 1.2 << qint64(1'080'000);
        QTest::newRow("eleventh, low") << 10 << true << 0.8 << qint64(17'280'000);
        QTest::newRow("twentieth, high") << 19 << true << 1.2 << qint64(25'920'000);
        QTest::newRow("offline, low") << 3 << false << 0.8 << qint64(24'000);
        QTest::newRow("offline, high") << 3 << false << 1.2 << qint64(36'000);
    }
    void retrySchedule()
    {
        QFETCH(int, earlierFailures);
        QFETCH(bool, counted);
        QFETCH(double, jitter);
        QFETCH(qint64, waitMs);
        Fixture f;
        f.jitter = jitter;
        RecordingManifest m = f.addRecording();
        f.library.update(m.id, [&](RecordingManifest &r) { r.serverFailures = earlierFailures; });
        f.model->keepForRetry(m.id, "Server busy.", counted);
        QCOMPARE(f.model->retryDue().value(m.id), f.clock.now().addMSecs(waitMs));
        QVERIFY(f.model->isRetryScheduled());
        const RecordingManifest after = f.manifest(m.id);
        QCOMPARE(after.serverFailures, qint64(earlierFailures + (counted ? 1 : 0)));
        QVERIFY(after.awaitingAutoSave);
        QCOMPARE(after.lastError, QStringLiteral("Server busy."));
    }

    // A failed save that the server answered with a longer requested wait, then the due date.
    void serverFaultWaitsAsAskedThenRetries()
    {
        Fixture f;
        f.server.on("POST", "/api/uploads/complete")
            .reply(FakeReply::json(QJsonObject{{"error", "Busy right now"}}, 503).header("Retry-After", "200"))
            .reply(FakeReply::json(saved("s-1")));
        RecordingManifest m = f.addRecording();
        f.model->recordingFinished(m);
        QTRY_VERIFY(f.idle());
        RecordingManifest after = f.manifest(m.id);
        QCOMPARE(after.state, RecordingState::ready);
        QCOMPARE(after.lastError, QStringLiteral("Busy right now"));
        QCOMPARE(after.serverFailures, qint64(1));
        QCOMPARE(f.model->retryDue().value(m.id), f.clock.now().addSecs(200));
        QTRY_COMPARE(f.notices.size(), 1);
        QVERIFY(f.notices.first().startsWith("tovrin.save-error." + m.id + " | Recording not saved yet | "));
        QVERIFY(f.model->saveNoticesDelivered().contains(m.id));

        f.clock.advance(199'000);
        f.model->saveDue();
        QVERIFY(f.model->queue().isEmpty());
        f.clock.advance(2'000);
        f.model->saveDue();
        QTRY_VERIFY(f.idle());
        after = f.manifest(m.id);
        QCOMPARE(after.state, RecordingState::saved);
        QCOMPARE(after.sessionId, QStringLiteral("s-1"));
        QVERIFY(!QFile::exists(f.library.audioURL(m.id)));
        QVERIFY(f.model->retryDue().isEmpty());
        QTRY_VERIFY(f.notices.last().startsWith("tovrin.saved." + m.id + " | Recording saved | Your recording is ready in Sessions."));
    }

    void successRemovesPlaceholderAndCallsBack()
    {
        Fixture f;
        f.server.on("POST", "/api/uploads/complete", FakeReply::json(saved("server-session")));
        RecordingManifest m = f.addRecording();
        QString savedId;
        f.model->registerSavedCallback(m.id, [&savedId](QString id) { savedId = id; });
        f.model->recordingFinished(m);
        QVERIFY(f.model->recordingToOpen().has_value());
        QCOMPARE(f.model->recordingToOpen()->id, "native-session-" + m.captureId);
        QCOMPARE(f.sessions.sessions().size(), 1);
        QCOMPARE(f.model->uploadStatus().value(m.id), UploadStatus::waiting());
        QTRY_VERIFY(f.idle());
        QCOMPARE(savedId, QStringLiteral("server-session"));
        QVERIFY(f.sessions.sessions().isEmpty());
        // A screen opened on the placeholder finds the saved session through the store.
        QCOMPARE(f.sessions.savedSessionFor("native-session-" + m.captureId), QStringLiteral("server-session"));
        const QDir folder(f.library.directory(m.id));
        QCOMPARE(folder.entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"manifest.json"});
    }

    void rejectionStopsAndNoticesOnce()
    {
        Fixture f;
        f.server.on("POST", "/api/uploads/complete", FakeReply::json(QJsonObject{{"error", "Audio is empty"}}, 422));
        RecordingManifest m = f.addRecording();
        f.model->recordingFinished(m);
        QTRY_VERIFY(f.idle());
        RecordingManifest after = f.manifest(m.id);
        QVERIFY(!after.awaitingAutoSave);
        QCOMPARE(after.lastError, QStringLiteral("Audio is empty"));
        QVERIFY(f.model->retryDue().isEmpty());
        QCOMPARE(f.sessions.sessions().first().captureFailure, std::optional<QString>("Audio is empty"));
        QTRY_COMPARE(f.notices.size(), 1);
        QVERIFY(f.notices.first().startsWith("tovrin.save-stopped." + m.id));
        f.model->enqueue(m.id);
        QTRY_VERIFY(f.idle());
        QTest::qWait(50);
        QCOMPARE(f.notices.size(), 1);
    }

    void unauthorizedRenewsOnce()
    {
        Fixture f;
        f.server.on("POST", "/api/uploads/complete").reply(FakeReply::withStatus(401)).reply(FakeReply::json(saved("s")));
        RecordingManifest m = f.addRecording();
        f.model->enqueue(m.id);
        QTRY_VERIFY(f.idle());
        QCOMPARE(f.refreshes, 1);
        QCOMPARE(f.server.requests().at(1).header("Authorization"), QByteArray("Bearer tok-2"));
        QCOMPARE(f.manifest(m.id).state, RecordingState::saved);

        Fixture g;
        g.account.refreshedToken.clear();
        g.server.on("POST", "/api/uploads/complete", FakeReply::withStatus(401));
        RecordingManifest n = g.addRecording();
        g.model->enqueue(n.id);
        QTRY_VERIFY(g.idle());
        QCOMPARE(g.manifest(n.id).lastError, SaveFailureText::signIn);
        QVERIFY(g.manifest(n.id).awaitingAutoSave);
        QVERIFY(g.model->retryDue().isEmpty());
    }

    // What a failed token request leaves: sign-in, an offline retry, or a counted failure.
    void tokenFailures_data()
    {
        QTest::addColumn<int>("thrown"); // 0 session expired, 1 unavailable, 2 another error
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("failures");
        QTest::addColumn<qint64>("waitMs"); // -1: no retry date
        QTest::newRow("session expired") << 0 << SaveFailureText::signIn << qint64(0) << qint64(-1);
        QTest::newRow("sign-in service unreachable") << 1 << SaveFailureText::offline << qint64(0) << qint64(30'000);
        QTest::newRow("another failure") << 2 << "The keyring is locked." << qint64(1) << qint64(5'000);
    }
    void tokenFailures()
    {
        QFETCH(int, thrown);
        QFETCH(QString, line);
        QFETCH(qint64, failures);
        QFETCH(qint64, waitMs);
        Fixture f;
        f.account.onCurrent = [thrown]() -> QCoro::Task<QString> {
            if (thrown == 0)
                throw AuthError::sessionExpired();
            if (thrown == 1)
                throw AuthError::unavailable("down");
            throw TovrinError("The keyring is locked.");
            co_return QString();
        };
        AppModel &model = *f.model;
        RecordingManifest m = f.addRecording();
        model.enqueue(m.id);
        QTRY_VERIFY(f.idle());
        QCOMPARE(f.manifest(m.id).lastError, line);
        QCOMPARE(f.manifest(m.id).serverFailures, failures);
        QVERIFY(f.manifest(m.id).awaitingAutoSave);
        if (waitMs < 0)
            QVERIFY(!model.retryDue().contains(m.id));
        else
            QCOMPARE(model.retryDue().value(m.id), f.clock.now().addMSecs(waitMs));
        QVERIFY(f.server.requests().isEmpty());
    }

    void offlineKeepsFailureCount()
    {
        Fixture f;
        f.server.on("POST", "/api/uploads/complete", FakeReply::dropConnection());
        RecordingManifest m = f.addRecording();
        f.model->enqueue(m.id);
        QTRY_VERIFY(f.idle());
        QCOMPARE(f.manifest(m.id).lastError, SaveFailureText::offline);
        QCOMPARE(f.manifest(m.id).serverFailures, qint64(0));
        QCOMPARE(f.model->retryDue().value(m.id), f.clock.now().addSecs(30));
    }

    void signedOutRecordingWaitsForSignIn()
    {
        Fixture f;
        f.account.signOut();
        f.model->accountChanged();
        f.server.on("POST", "/api/uploads/complete", FakeReply::json(saved("s")));
        RecordingManifest m = f.addRecording("user-1");
        f.model->recordingFinished(m);
        QVERIFY(!f.model->recordingToOpen());
        QTRY_VERIFY(f.idle());
        QCOMPARE(f.manifest(m.id).state, RecordingState::ready);
        QVERIFY(f.server.requests().isEmpty());
        QVERIFY(f.model->visibleRecordings().isEmpty());

        f.signIn();
        f.model->accountChanged();
        QTRY_COMPARE(f.manifest(m.id).state, RecordingState::saved);
    }

    // At start-up the account may still be reading its stored token: the model asks who is signed
    // in when that is first needed, not while it is made. A sign-in that comes before anything
    // asked still counts as one: it is announced and what waited for it is saved, even when the
    // profile was read between the change and its handling.
    void profileReadWhenFirstNeeded()
    {
        Fixture f;
        f.account.atOnce = false;
        f.account.signOut();
        f.account.signedInReads = 0;
        AppModel &model = f.rebuild([](AppModel::Dependencies &) {});
        QCOMPARE(f.account.signedInReads, 0);
        RecordingManifest m = f.addRecording("user-1");
        f.library.update(m.id, [](RecordingManifest &r) { r.awaitingAutoSave = true; });
        f.server.on("POST", "/api/uploads/complete", FakeReply::json(saved("s")));
        QSignalSpy profiles(&model, &AppModel::profileChanged);

        f.signIn();
        QCOMPARE(model.profile()->id, QStringLiteral("user-1")); // read after the change
        QVERIFY(f.account.signedInReads > 0);
        QTRY_COMPARE(profiles.count(), 1);
        QTRY_COMPARE(f.manifest(m.id).state, RecordingState::saved);

        // Known from then on: a sign-out is told as before.
        f.account.signOut();
        QTRY_COMPARE(profiles.count(), 2);
        QVERIFY(!model.isSignedIn());

        // Made while signed in and still reading: the first question gets the signed-in user.
        f.signIn();
        f.account.signedInReads = 0;
        AppModel &later = f.rebuild([](AppModel::Dependencies &) {});
        QCOMPARE(f.account.signedInReads, 0);
        QVERIFY(later.isSignedIn());
        QCOMPARE(later.profile()->email, QStringLiteral("a@example.com"));
    }

    void saveNowAdoptsRecordingMadeSignedOut()
    {
        Fixture f;
        f.server.on("POST", "/api/uploads/complete", FakeReply::json(saved("s")));
        RecordingManifest m = f.addRecording(QString());
        f.model->reloadRecordings();
        QCOMPARE(f.model->visibleRecordings().size(), 1);
        f.model->saveNow(m.id);
        QTRY_VERIFY(f.idle());
        QCOMPARE(f.manifest(m.id).ownerUserId, QStringLiteral("user-1"));
        QCOMPARE(f.manifest(m.id).state, RecordingState::saved);
    }

    void signOutEmptiesQueueButFinishesUpload()
    {
        Fixture f;
        f.server.on("POST", "/api/uploads/complete", FakeReply::json(saved("s")).after(std::chrono::milliseconds(300)));
        RecordingManifest a = f.addRecording();
        RecordingManifest b = f.addRecording();
        f.model->enqueue(a.id);
        f.model->enqueue(b.id);
        QTRY_COMPARE(f.model->uploadStatus().value(a.id).kind, UploadStatus::Kind::uploading);
        f.account.signOut();
        f.model->accountChanged();
        QVERIFY(f.model->queue().isEmpty());
        QVERIFY(!f.model->uploadStatus().contains(b.id));
        QVERIFY(f.model->isSendingAudio());
        QTRY_VERIFY(f.idle());
        QCOMPARE(f.manifest(a.id).state, RecordingState::saved);
        QCOMPARE(f.manifest(b.id).state, RecordingState::ready);
    }

    void missingAudioStopsAutomaticSaving()
    {
        Fixture f;
        RecordingManifest m = f.addRecording("user-1", RecordingMode::onlineMeeting, false);
        f.model->enqueue(m.id);
        QTRY_VERIFY(f.idle());
        QCOMPARE(f.manifest(m.id).lastError, SaveFailureText::audioMissing);
        QVERIFY(!f.manifest(m.id).awaitingAutoSave);
        QTest::qWait(20);
        QVERIFY(f.notices.isEmpty());
    }

    void networkComingBackSavesEverythingPending()
    {
        Fixture f;
        QCoro::waitFor(f.model->start());
        f.server.on("POST", "/api/uploads/complete", FakeReply::json(saved("s")));
        RecordingManifest m = f.addRecording();
        f.library.update(m.id, [](RecordingManifest &r) {
            r.awaitingAutoSave = true;
            r.lastError = "x";
        });
        f.network.setOnline(false);
        QVERIFY(!f.model->isOnline());
        f.model->reloadRecordings();
        QCOMPARE(f.model->captureProgress("native-session-" + m.captureId, NativeCapturePurpose::Meeting)->status,
                 RecordingCaptureProgress::Status::waitingForNetwork);
        f.network.setOnline(true);
        QTRY_COMPARE(f.manifest(m.id).state, RecordingState::saved);
    }

    // Launch recovery leaves a recording of this run alone: its writer is still open.
    void launchRecoveryKeepsRunningRecording()
    {
        Fixture f;
        RecordingManifest running(QUuid::createUuid().toString(QUuid::WithoutBraces), RecordingMode::microphone, false,
                                  "Now", f.clock.now(), "user-1", "a@example.com");
        f.library.create(running);
        // One left over from an earlier run, with no audio at all: the pass removes it.
        RecordingManifest earlier(QUuid::createUuid().toString(QUuid::WithoutBraces), RecordingMode::microphone, false,
                                  "Before", f.clock.now().addSecs(-3600), "user-1", "a@example.com");
        f.library.create(earlier);
        QCoro::waitFor(f.model->start());
        QCOMPARE(f.manifest(running.id).state, RecordingState::recording);
        QVERIFY(QFileInfo::exists(f.library.directory(running.id)));
        QVERIFY(!f.library.manifest(earlier.id));
    }

    void deleteQueuedRecording()
    {
        Fixture f;
        f.server.on("POST", "/api/uploads/complete", FakeReply::json(saved("s")).after(std::chrono::milliseconds(300)));
        RecordingManifest a = f.addRecording();
        RecordingManifest b = f.addRecording();
        f.model->enqueue(a.id);
        f.model->enqueue(b.id);
        f.model->deleteRecording(b.id);
        QVERIFY(!f.model->queue().contains(b.id));
        QVERIFY(!f.model->uploadStatus().contains(b.id));
        QVERIFY(!QFileInfo::exists(f.library.directory(b.id)));
        QTRY_VERIFY(f.idle());
    }

    // Withdrawing a streamed recording through its outbox, against the server's "cancel": a
    // failure that may mend keeps it with the pending line; one that cannot (no "cancel" on the
    // server, an outbox that cannot be read) deletes it and keeps its capture refused.
    void deleteStreamedRecording_data()
    {
        QTest::addColumn<int>("status"); // 0 dropped connection, -1 unreadable outbox
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("refused");
        QTest::newRow("withdrawn") << 200 << true << false;
        QTest::newRow("already gone 410") << 410 << true << false;
        QTest::newRow("cancel answered 404") << 404 << true << true;
        QTest::newRow("cancel answered 405") << 405 << true << true;
        QTest::newRow("cancel answered 501") << 501 << true << true;
        QTest::newRow("outbox unreadable") << -1 << true << true;
        QTest::newRow("server busy") << 503 << false << false;
        QTest::newRow("offline") << 0 << false << false;
    }
    void deleteStreamedRecording()
    {
        QFETCH(int, status);
        QFETCH(bool, deleted);
        QFETCH(bool, refused);
        Fixture f;
        AppModel &model = f.rebuild([&f](AppModel::Dependencies &deps) { deps.backendURL = f.server.baseUrl(); });
        f.server.on("POST", "/api/recording-chunks",
                    status == 0 ? FakeReply::dropConnection() : FakeReply::json(QJsonObject{{"error", "no"}}, status));
        RecordingManifest m = f.addRecording();
        const QString outbox = f.library.directory(m.id) + "/capture-stream";
        QDir().mkpath(outbox);
        if (status < 0) {
            QFile damaged(outbox + "/manifest.json");
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write("{\"captureId\": 7");
        }
        model.deleteRecording(m.id);
        if (deleted) {
            QTRY_VERIFY(!QFileInfo::exists(f.library.directory(m.id)));
        } else {
            QTRY_COMPARE(f.manifest(m.id).lastError, QStringLiteral("Deletion pending. Reconnect and retry deletion."));
            QVERIFY(QFileInfo::exists(outbox));
        }
        QCOMPARE(f.sessions.deletedCaptureIds().contains(m.captureId), refused);
        const QList<RecordedRequest> sent = f.server.requestsTo("POST", "/api/recording-chunks");
        if (status < 0)
            QVERIFY(sent.isEmpty());
        else if (status > 0)
            QCOMPARE(sent.size(), 1);
        for (const RecordedRequest &request : sent)
            QCOMPARE(request.json().object().value("action").toString(), QStringLiteral("cancel"));
    }

    void openSessionAddress()
    {
        Fixture f;
        RecordingManifest m = f.addRecording();
        f.model->openSession(m);
        m.state = RecordingState::saved;
        m.sessionId = "s 1";
        f.model->openSession(m);
        QCOMPARE(f.opened, (QList<QUrl>{QUrl("https://tovrin.example/app"), QUrl("https://tovrin.example/app?session=s%201")}));
    }

    void queriesFollowTheOwner()
    {
        Fixture f;
        RecordingManifest mine = f.addRecording("user-1");
        f.addRecording("user-2");
        RecordingManifest anonymous = f.addRecording(QString());
        f.model->reloadRecordings();
        QCOMPARE(f.model->visibleRecordings().size(), 2);
        QCOMPARE(f.model->unsavedCount(), 2);
        QCOMPARE(f.model->unsavedRecordingID(mine.captureId), std::optional<QString>(mine.id));
        QVERIFY(!f.model->captureProgress("native-session-" + anonymous.captureId, NativeCapturePurpose::Meeting));
        QVERIFY(!f.model->isSendingAudio());
    }

    // The application connects its services after the model exists; the model then uses them.
    void hooksSetAfterConstruction()
    {
        Fixture f;
        // The stored token differs from the current one, so the class join shows which it takes.
        f.account.accessToken = "tok-stored";
        f.account.onCurrent = []() -> QCoro::Task<QString> { co_return QStringLiteral("tok-1"); };
        AppModel &model = f.rebuild([](AppModel::Dependencies &deps) { deps.postSaveNotice = nullptr; });
        QStringList posted;
        model.setSaveNoticePoster([&posted](QString title, QString, QString id) -> QCoro::Task<bool> {
            posted << id + " " + title;
            co_return true;
        });
        QStringList attached;
        QSet<QString> moved;
        QString movedTo;
        model.setClassJoining(
            [&attached](QStringList ids, QString project, QString owner, QString token) -> QCoro::Task<> {
                attached << ids.join(',') + "|" + project + "|" + owner + "|" + token;
                co_return;
            },
            [&moved, &movedTo](const QSet<QString> &ids, const QString &classId) {
                moved = ids;
                movedTo = classId;
            });
        bool queueActive = false;
        model.setActivityChecks([&queueActive] { return queueActive; }, [] { return false; });

        f.server.on("POST", "/api/uploads/complete", FakeReply::json(saved("s-7")));
        RecordingManifest m = f.addRecording();
        model.joinClassWhenSaved(m.id, "class-1", "teacher");
        QString savedId;
        model.registerSavedCallback(m.id, [&savedId](QString id) { savedId = id; });
        model.recordingFinished(f.manifest(m.id));
        QTRY_COMPARE(savedId, QStringLiteral("s-7"));
        QCOMPARE(posted, QStringList{"tovrin.saved." + m.id + " Recording saved"});
        QCOMPARE(attached, QStringList{"s-7|class-1|teacher|tok-stored"});
        QCOMPARE(moved, QSet<QString>{"s-7"});
        QCOMPARE(movedTo, QStringLiteral("class-1"));
        QVERIFY(!f.manifest(m.id).classProjectId);

        QVERIFY(!model.isSendingAudio());
        queueActive = true;
        QVERIFY(model.isSendingAudio());
    }

    // What the screens read and call, through the QML engine.
    void qmlSurface()
    {
        Fixture f;
        AppModel &model = *f.model;
        f.server.on("POST", "/api/uploads/complete", FakeReply::json(saved("s 1")).after(std::chrono::milliseconds(200)));
        RecordingManifest mine = f.addRecording();
        f.addRecording("user-2");
        model.reloadRecordings();
        model.enqueue(mine.id);

        QQmlEngine engine;
        QJSEngine::setObjectOwnership(&model, QJSEngine::CppOwnership);
        engine.globalObject().setProperty("model", engine.newQObject(&model));
        auto eval = [&engine](const QString &code) {
            const QJSValue v = engine.evaluate(code);
            if (v.isError())
                qWarning() << code << v.toString();
            return v;
        };
        QVERIFY(eval("model.signedIn").toBool());
        QCOMPARE(eval("model.visibleRecordings.length").toInt(), 1);
        QCOMPARE(eval("model.visibleRecordings[0].id").toString(), mine.id);
        QCOMPARE(eval("model.uploadStatus['" + mine.id + "'].title").toString(), QString::fromUtf8("Waiting to save…"));
        QCOMPARE(eval("model.uploadStatus['" + mine.id + "'].kind").toString(), QStringLiteral("waiting"));
        QCOMPARE(eval("model.unsavedCount").toInt(), 1);
        eval("var kept = model.visibleRecordings[0]");
        QTRY_VERIFY(model.uploadStatus().isEmpty() && !model.isSaving());
        QCOMPARE(eval("Object.keys(model.uploadStatus).length").toInt(), 0);
        // A row's copy taken before the save still opens the saved session.
        eval("model.openSession(kept)");
        eval("model.openSession('" + mine.id + "')");
        QCOMPARE(f.opened, (QList<QUrl>{QUrl("https://tovrin.example/app?session=s%201"),
                                         QUrl("https://tovrin.example/app?session=s%201")}));
    }

    // The recorder's progress hook: whether a recording streams, with which identity, and what a
    // failure leaves behind.
    void streamingHook_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("mode"); // RecordingMode
        QTest::addColumn<qint64>("frames");
        QTest::addColumn<QStringList>("actions"); // sent to "api/recording-chunks", in order
        QTest::addColumn<QString>("outcome");     // "none", "outbox", "fallback" or the lastError
        const int lecture = int(RecordingMode::lecture);
        const int microphone = int(RecordingMode::microphone);
        QTest::newRow("first report of a lecture") << "" << lecture << qint64(0) << QStringList{"GET", "begin"} << "outbox";
        QTest::newRow("a second and a half of audio") << "" << microphone << qint64(36'000)
                                                      << QStringList{"GET", "begin", "ticket", "complete"} << "outbox";
        QTest::newRow("outbox in fallback") << "fallback" << microphone << qint64(0) << QStringList{} << "fallback";
        QTest::newRow("signed out") << "signed out" << microphone << qint64(0) << QStringList{} << "none";
        QTest::newRow("another account's recording") << "other owner" << microphone << qint64(0) << QStringList{} << "none";
        QTest::newRow("streaming switched off") << "disabled" << microphone << qint64(0) << QStringList{"GET"} << "none";
        QTest::newRow("no longer recording") << "finished" << microphone << qint64(0) << QStringList{"GET"} << "none";
        QTest::newRow("server without streaming") << "begin 404" << microphone << qint64(0) << QStringList{"GET", "begin"}
                                                  << "fallback";
        QTest::newRow("server busy") << "begin 503" << microphone << qint64(0) << QStringList{"GET", "begin"}
                                     << "Chunk upload pending: Busy";
    }
    void streamingHook()
    {
        QFETCH(QString, situation);
        QFETCH(int, mode);
        QFETCH(qint64, frames);
        QFETCH(QStringList, actions);
        QFETCH(QString, outcome);
        Fixture f;
        AppModel &model = f.rebuild([&f](AppModel::Dependencies &deps) { deps.backendURL = f.server.baseUrl(); });
        f.server.on("GET", "/api/recording-chunks", FakeReply::json(QJsonObject{{"enabled", situation != "disabled"}}));
        const QJsonObject begun{{"chunkSeconds", 1}};
        f.server.on("POST", "/api/recording-chunks")
            .reply(situation == "begin 404"   ? FakeReply::json(QJsonObject{{"error", "Unknown"}}, 404)
                   : situation == "begin 503" ? FakeReply::json(QJsonObject{{"error", "Busy"}}, 503)
                                              : FakeReply::json(begun))
            .reply(FakeReply::json(QJsonObject{{"uploadUrl", f.server.url("/part?sig=1").toString()}}))
            .reply(FakeReply::json(QJsonObject{}));
        f.server.on("PUT", "/part", FakeReply::json(QJsonObject{}));

        RecordingManifest m = f.addRecording(situation == "other owner" ? "user-2" : "user-1", RecordingMode(mode), false);
        m = *f.library.update(m.id, [&situation](RecordingManifest &r) {
            r.state = situation == "finished" ? RecordingState::ready : RecordingState::recording;
        });
        const QString folder = f.library.directory(m.id);
        for (const CaptureTrack track : m.tracks()) {
            QFile pcm(RecordingLibrary::trackURL(folder, track));
            QVERIFY(pcm.open(QIODevice::WriteOnly));
            pcm.write(QByteArray(frames * 2, '\x10'));
        }
        const QString outbox = folder + "/capture-stream";
        if (situation == "fallback") {
            QDir().mkpath(outbox);
            CaptureStreamOutbox::markFallback(outbox, "given up earlier");
        }
        if (situation == "signed out") {
            f.account.signOut();
            model.accountChanged();
        }

        waitTask(model.streamProgress(m, frames, false));

        QStringList sent;
        for (const RecordedRequest &r : f.server.requests()) {
            if (r.path() != "/api/recording-chunks")
                continue;
            sent << (r.method == "GET" ? QStringLiteral("GET") : r.json().object().value("action").toString());
        }
        QCOMPARE(sent, actions);
        if (actions.contains("begin")) {
            const QJsonObject body = f.server.requestsTo("POST", "/api/recording-chunks").first().json().object();
            const bool isLecture = mode == int(RecordingMode::lecture);
            QCOMPARE(body.value("purpose").toString(), isLecture ? QStringLiteral("lecture") : QStringLiteral("meeting"));
            QCOMPARE(body.value("captureMode").toString(), isLecture ? QStringLiteral("meeting") : QStringLiteral("recording"));
            QCOMPARE(body.value("client").toString(), QStringLiteral("macos"));
            QCOMPARE(body.value("captureId").toString(), m.captureId);
        }
        QCOMPARE(f.server.requestsTo("PUT", "/part").size(), actions.contains("ticket") ? 1 : 0);
        const RecordingManifest after = f.manifest(m.id);
        if (outcome == "none") {
            QVERIFY(!QFileInfo::exists(outbox));
            QVERIFY(after.lastError.isEmpty());
        } else if (outcome == "outbox") {
            QVERIFY(QFileInfo::exists(outbox + "/manifest.json"));
            QVERIFY(!CaptureStreamOutbox::isInFallback(outbox));
            QVERIFY(after.lastError.isEmpty());
        } else if (outcome == "fallback") {
            QVERIFY(CaptureStreamOutbox::isInFallback(outbox));
            QVERIFY(after.lastError.isEmpty());
        } else {
            QCOMPARE(after.lastError, outcome);
            QVERIFY(!CaptureStreamOutbox::isInFallback(outbox));
        }
    }

    // Signed out while the server is asked whether it takes streamed parts: nothing is begun for
    // the user who left.
    void signedOutWhileStreamingIsAsked()
    {
        Fixture f;
        AppModel &model = f.rebuild([&f](AppModel::Dependencies &deps) { deps.backendURL = f.server.baseUrl(); });
        auto gate = std::make_shared<ReplyGate>();
        f.server.on("GET", "/api/recording-chunks", FakeReply::json(QJsonObject{{"enabled", true}}).heldBy(gate));
        f.server.on("POST", "/api/recording-chunks", FakeReply::json(QJsonObject{{"chunkSeconds", 1}}));
        RecordingManifest m = f.addRecording("user-1", RecordingMode::microphone, false);
        m = *f.library.update(m.id, [](RecordingManifest &r) { r.state = RecordingState::recording; });
        QCoro::Task<> streaming = model.streamProgress(m, 36'000, false);
        QTRY_COMPARE(f.server.requestsTo("GET", "/api/recording-chunks").size(), 1);
        f.account.signOut();
        model.accountChanged();
        gate->open();
        waitTask(std::move(streaming));
        QVERIFY(f.server.requestsTo("POST", "/api/recording-chunks").isEmpty());
        QVERIFY(!QFileInfo::exists(f.library.directory(m.id) + "/capture-stream"));
    }

    void joinClassRules()
    {
        Fixture f;
        RecordingManifest m = f.addRecording();
        QVERIFY(QCoro::waitFor(f.model->joinClassIfPending(m.id))); // nothing to join
        f.model->joinClassWhenSaved(m.id, "class-1", "teacher");
        QCOMPARE(f.manifest(m.id).classProjectId, std::optional<QString>("class-1"));
        QVERIFY(!QCoro::waitFor(f.model->joinClassIfPending(m.id))); // not saved yet
    }
};

QTEST_GUILESS_MAIN(TestAppModel)
#include "tst_appmodel.moc"
