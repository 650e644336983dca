// The save queue: retry arithmetic with an injected clock, failure outcomes and notices, success
// steps and the sign-in rules, against a scripted server (AppModelFixture.h).
#include "AppModelFixture.h"

// No state passes between the tests: those that need a model build a Fixture of their own. Time
// moves only when a test advances the manual clock, so due dates compare exactly, while the QTRY
// macros turn the event loop to let uploads and notices finish.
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
        // The manifest takes its date from this clock, so the step keeps the two recordings from
        // sharing one.
        f.clock.advance(1000);
        f.addRecording();
        f.model->reloadRecordings();
        // Declared after the fixture and so destroyed before it; the model that QML sees as app
        // outlives the engine and the rows bound to it.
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

        // The spies start after the first fill, so they count only what the later reloads cause.
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
        // The library is changed behind the model's back; the rows follow only once
        // reloadRecordings() has read it again.
        f.library.update(a.id, [](RecordingManifest &r) { r.title = QStringLiteral("Renamed"); });
        f.model->reloadRecordings();
        QCOMPARE(changed.size(), 1);
        // The signal's first argument is the top left index of the changed range, and the role
        // after Qt::UserRole holds the whole manifest.
        QCOMPARE(rows->data(changed.first().at(0).toModelIndex(), Qt::UserRole + 1).value<RecordingManifest>().title,
                 QStringLiteral("Renamed"));
        f.clock.advance(1000);
        f.addRecording();
        f.model->reloadRecordings();
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(rows->records(), f.model->visibleRecordings());
        // Covers both reloads: a reset would also leave the right records, but a view would lose
        // its place.
        QCOMPARE(reset.size(), 0);
    }

    void statusLines_data()
    {
        // kind picks the factory: 0 uploading, 1 processing, 2 waiting. fraction counts only for 0
        // and stage only for 1; the other rows fill them with neutral values.
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("line");
        QTest::newRow("waiting") << 2 << 0.0 << "" << QString::fromUtf8("Waiting to save…");
        QTest::newRow("uploading 0") << 0 << 0.0 << "" << QString::fromUtf8("Uploading…");
        // Percentages are rounded, not cut off: 0.426 is 42.6 and shows 43, and 0.005 is 0.5 and
        // shows 1. A fraction of exactly 0 shows no number at all.
        QTest::newRow("uploading 0.426") << 0 << 0.426 << "" << "Uploading 43%";
        QTest::newRow("uploading 0.005") << 0 << 0.005 << "" << "Uploading 1%";
        QTest::newRow("summarizing") << 1 << 0.0 << "summarizing" << QString::fromUtf8("Writing the summary…");
        QTest::newRow("notes") << 1 << 0.0 << "notes" << QString::fromUtf8("Writing study notes…");
        QTest::newRow("saving") << 1 << 0.0 << "saving" << QString::fromUtf8("Saving…");
        // A stage without a line of its own falls back to the transcribing line.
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
        // The wait is a base times the factor. The first counted failure has a base of 5 s, giving
        // 4 s at 0.8 and 6 s at 1.2; the eighth has 900 s, giving 720 s and 1080 s.
        QTest::newRow("first, low") << 0 << true << 0.8 << qint64(4000);
        QTest::newRow("first, high") << 0 << true << 1.2 << qint64(6000);
        QTest::newRow("eighth, low") << 7 << true << 0.8 << qint64(720'000);
        QTest::newRow("eighth, high") << 7 << true << 1.2 << qint64(1'080'000);
        // From here the base is 21,600 s, six hours, and it is the same for the eleventh and the
        // twentieth failure. The factor applies after that ceiling, so 1.2 gives 25,920 s, more
        // than six hours.
        QTest::newRow("eleventh, low") << 10 << true << 0.8 << qint64(17'280'000);
        QTest::newRow("twentieth, high") << 19 << true << 1.2 << qint64(25'920'000);
        // An uncounted failure has a base of 30 s whatever came before: the three earlier failures
        // neither lengthen this wait nor grow to four.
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
        // Puts the earlier failures straight into the stored manifest, which spares the test from
        // failing that many real uploads.
        f.library.update(m.id, [&](RecordingManifest &r) { r.serverFailures = earlierFailures; });
        f.model->keepForRetry(m.id, "Server busy.", counted);
        // The clock stands still between the call and this check, so the due date must match to
        // the millisecond.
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
        // Replies are used in order: the first upload gets the 503, the retry gets the success.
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
        // A first failure would wait 5 s by the schedule; the server's 200 s is longer and wins.
        // The fixture's factor is 1.0, so the date is exact.
        QCOMPARE(f.model->retryDue().value(m.id), f.clock.now().addSecs(200));
        // The notice is posted by a coroutine and may arrive after the queue has gone idle, so it
        // is waited for.
        QTRY_COMPARE(f.notices.size(), 1);
        QVERIFY(f.notices.first().startsWith("tovrin.save-error." + m.id + " | Recording not saved yet | "));
        QVERIFY(f.model->saveNoticesDelivered().contains(m.id));

        // One second short of the 200, saveDue() must queue nothing. The next step brings the
        // clock to 201 s, past the due date, and the same call starts the upload.
        f.clock.advance(199'000);
        f.model->saveDue();
        QVERIFY(f.model->queue().isEmpty());
        f.clock.advance(2'000);
        f.model->saveDue();
        QTRY_VERIFY(f.idle());
        after = f.manifest(m.id);
        QCOMPARE(after.state, RecordingState::saved);
        QCOMPARE(after.sessionId, QStringLiteral("s-1"));
        // The local audio goes only after the server has confirmed the save; after the 503 the
        // recording was still ready and could be sent again.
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
        // Registered before the recording is handed over, so the callback is in place however soon
        // the save ends.
        f.model->registerSavedCallback(m.id, [&savedId](QString id) { savedId = id; });
        f.model->recordingFinished(m);
        // These checks run before the event loop turns: recordingFinished() itself must add the
        // placeholder, offer it for opening and mark the recording as waiting. The placeholder's
        // id is built from the capture id, not the recording's id.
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
        // Everything but the manifest is cleared from the folder, and the manifest stays as the
        // record of the saved state.
        QCOMPARE(folder.entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"manifest.json"});
    }

    void rejectionStopsAndNoticesOnce()
    {
        Fixture f;
        // A 422 refuses the recording itself, so waiting would not help: automatic saving ends and
        // no retry date is set, unlike the 503, which keeps both.
        f.server.on("POST", "/api/uploads/complete", FakeReply::json(QJsonObject{{"error", "Audio is empty"}}, 422));
        RecordingManifest m = f.addRecording();
        f.model->recordingFinished(m);
        QTRY_VERIFY(f.idle());
        RecordingManifest after = f.manifest(m.id);
        QVERIFY(!after.awaitingAutoSave);
        QCOMPARE(after.lastError, QStringLiteral("Audio is empty"));
        QVERIFY(f.model->retryDue().isEmpty());
        // The placeholder stays in the list and carries the server's reason, so the failure can be
        // seen there.
        QCOMPARE(f.sessions.sessions().first().captureFailure, std::optional<QString>("Audio is empty"));
        QTRY_COMPARE(f.notices.size(), 1);
        QVERIFY(f.notices.first().startsWith("tovrin.save-stopped." + m.id));
        // Another attempt by hand must not repeat the notice. The short wait gives a late one time
        // to turn up before the count.
        f.model->enqueue(m.id);
        QTRY_VERIFY(f.idle());
        QTest::qWait(50);
        QCOMPARE(f.notices.size(), 1);
    }

    void unauthorizedRenewsOnce()
    {
        Fixture f;
        // The first request is refused with 401, the token is renewed once, and the second
        // request, at index 1, must carry the new one.
        f.server.on("POST", "/api/uploads/complete").reply(FakeReply::withStatus(401)).reply(FakeReply::json(saved("s")));
        RecordingManifest m = f.addRecording();
        f.model->enqueue(m.id);
        QTRY_VERIFY(f.idle());
        QCOMPARE(f.refreshes, 1);
        QCOMPARE(f.server.requests().at(1).header("Authorization"), QByteArray("Bearer tok-2"));
        QCOMPARE(f.manifest(m.id).state, RecordingState::saved);

        Fixture g;
        // With no new token to be had, the recording stays marked for automatic saving but gets no
        // retry date, because only a sign-in can help it, not the passing of time.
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
        // The waits follow the retry schedule at factor 1.0: an unreachable service counts as
        // offline and waits 30 s without raising the count, while an unknown error is a first
        // counted failure and waits 5 s. An expired session waits for sign-in, with no date.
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
        // The co_return at the end makes this lambda a coroutine, so its exceptions reach the
        // model when it awaits the token, as those of a real token request would.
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
        // Without a token nothing may be sent, so the server must have seen no request in any of
        // the three cases.
        QVERIFY(f.server.requests().isEmpty());
    }

    void offlineKeepsFailureCount()
    {
        Fixture f;
        // The connection breaks without an HTTP answer. That is treated as being offline, not as a
        // fault of the server: the count stays at 0 and the wait is the flat 30 s.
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
        // Called by hand so that the model has dealt with the sign-out before the recording
        // arrives.
        f.model->accountChanged();
        f.server.on("POST", "/api/uploads/complete", FakeReply::json(saved("s")));
        RecordingManifest m = f.addRecording("user-1");
        f.model->recordingFinished(m);
        // Nobody is signed in, so there is no placeholder session to open. The recording belongs
        // to user-1, so it is hidden as well, yet it stays ready in the library.
        QVERIFY(!f.model->recordingToOpen());
        QTRY_VERIFY(f.idle());
        QCOMPARE(f.manifest(m.id).state, RecordingState::ready);
        QVERIFY(f.server.requests().isEmpty());
        QVERIFY(f.model->visibleRecordings().isEmpty());

        f.signIn();
        f.model->accountChanged();
        // The sign-in alone must start the save; nothing queues the recording again.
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
        // Cleared after the sign-out and just before the rebuild, so a read made while the new
        // model is constructed would show in the next check.
        f.account.signedInReads = 0;
        AppModel &model = f.rebuild([](AppModel::Dependencies &) {});
        QCOMPARE(f.account.signedInReads, 0);
        RecordingManifest m = f.addRecording("user-1");
        // Marks the recording as waiting to be saved without queuing it, so only the handling of
        // the sign-in can send it.
        f.library.update(m.id, [](RecordingManifest &r) { r.awaitingAutoSave = true; });
        f.server.on("POST", "/api/uploads/complete", FakeReply::json(saved("s")));
        QSignalSpy profiles(&model, &AppModel::profileChanged);

        f.signIn();
        // Asking before the event loop turns means the model already knows user-1 when it handles
        // the change. Comparing old and new profile at that point would find no difference, yet
        // one signal and the save must still follow.
        QCOMPARE(model.profile()->id, QStringLiteral("user-1")); // read after the change
        QVERIFY(f.account.signedInReads > 0);
        QTRY_COMPARE(profiles.count(), 1);
        QTRY_COMPARE(f.manifest(m.id).state, RecordingState::saved);

        // Known from then on: a sign-out is told as before.
        f.account.signOut();
        // The spy's count runs on: one for the sign-in and one for this sign-out.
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
        // An empty owner marks a recording made while signed out. It is visible to whoever is
        // signed in, unlike one that belongs to another account.
        RecordingManifest m = f.addRecording(QString());
        f.model->reloadRecordings();
        QCOMPARE(f.model->visibleRecordings().size(), 1);
        f.model->saveNow(m.id);
        QTRY_VERIFY(f.idle());
        // Saving by hand writes the signed-in user into the manifest, so from then on the
        // recording is theirs.
        QCOMPARE(f.manifest(m.id).ownerUserId, QStringLiteral("user-1"));
        QCOMPARE(f.manifest(m.id).state, RecordingState::saved);
    }

    void signOutEmptiesQueueButFinishesUpload()
    {
        Fixture f;
        // The reply is held back 300 ms so that the sign-out falls while the first upload is still
        // under way.
        f.server.on("POST", "/api/uploads/complete", FakeReply::json(saved("s")).after(std::chrono::milliseconds(300)));
        RecordingManifest a = f.addRecording();
        RecordingManifest b = f.addRecording();
        f.model->enqueue(a.id);
        f.model->enqueue(b.id);
        // Waits until the first recording has left the queue and is uploading; signing out earlier
        // could drop it along with the second.
        QTRY_COMPARE(f.model->uploadStatus().value(a.id).kind, UploadStatus::Kind::uploading);
        f.account.signOut();
        f.model->accountChanged();
        // The second recording loses its place and its status at once, while the first is still
        // being sent and is allowed to end as saved. The second stays ready, so nothing of it is
        // lost.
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
        // Only the manifest exists, with no audio file beside it. A retry could not bring the
        // audio back, so automatic saving is switched off, and this failure posts no notice.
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
        // Runs start-up to its end first, so its recovery pass is over before the recording below
        // exists.
        QCoro::waitFor(f.model->start());
        f.server.on("POST", "/api/uploads/complete", FakeReply::json(saved("s")));
        RecordingManifest m = f.addRecording();
        f.library.update(m.id, [](RecordingManifest &r) {
            r.awaitingAutoSave = true;
            r.lastError = "x";
        });
        f.network.setOnline(false);
        QVERIFY(!f.model->isOnline());
        // The manifest was changed in the library directly, so the model must read it again before
        // it can report the recording as waiting for the network.
        f.model->reloadRecordings();
        QCOMPARE(f.model->captureProgress("native-session-" + m.captureId, NativeCapturePurpose::Meeting)->status,
                 RecordingCaptureProgress::Status::waitingForNetwork);
        // The change of network alone must start the save: nothing is queued by hand and the clock
        // does not move.
        f.network.setOnline(true);
        QTRY_COMPARE(f.manifest(m.id).state, RecordingState::saved);
    }

    // Launch recovery leaves a recording of this run alone: its writer is still open.
    void launchRecoveryKeepsRunningRecording()
    {
        Fixture f;
        // Built directly, because addRecording() would mark it ready. The clock has not moved
        // since the fixture was made, so its date equals the moment the model was created, and
        // that must still count as this run. The other recording is dated an hour earlier, which
        // is what tells the two apart.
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
        // Asks the library itself, since the fixture's manifest() expects the recording to exist.
        QVERIFY(!f.library.manifest(earlier.id));
    }
};

// Runs on a core application without a window system; the tests need its event loop, but draw
// nothing.
QTEST_GUILESS_MAIN(TestAppModel)
#include "tst_appmodel.moc"
