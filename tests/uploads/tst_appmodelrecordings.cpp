// The save queue's recordings: deletion and withdrawal of a streamed one, opening a session, the
// derived queries, hooks, the QML surface, the streaming hook and joining a class once saved.
#include "AppModelFixture.h"

// Runs the app model against a scripted fake server and checks what reaches the server, the
// recording library and the session store. Each test builds its own Fixture, scripts the server's
// answers first, then drives the model and waits on the event loop for the result. Tests of
// streaming and withdrawal first rebuild the model with the fake server as its backend address,
// because those requests go to that address. The library's manifest is the shared record: saving,
// deletion, class joining and failed part uploads leave their outcome there, so many checks read
// it back instead of trusting the copy they began with.
class TestAppModelRecordings : public QObject
{
    Q_OBJECT

private slots:
    // Removes a recording that is still queued behind another one. Its queue entry, status and
    // folder have to be gone as soon as deleteRecording returns, so those three checks do not
    // wait.
    void deleteQueuedRecording()
    {
        Fixture f;
        // The 300 ms answer leaves the first save no time to finish before the second recording is
        // deleted, so the deletion meets a queue that still has work.
        f.server.on("POST", "/api/uploads/complete", FakeReply::json(saved("s")).after(std::chrono::milliseconds(300)));
        RecordingManifest a = f.addRecording();
        RecordingManifest b = f.addRecording();
        f.model->enqueue(a.id);
        f.model->enqueue(b.id);
        f.model->deleteRecording(b.id);
        QVERIFY(!f.model->queue().contains(b.id));
        QVERIFY(!f.model->uploadStatus().contains(b.id));
        QVERIFY(!QFileInfo::exists(f.library.directory(b.id)));
        // The first recording is still being saved at this point; the queue must carry on and
        // drain after an entry was taken out behind it.
        QTRY_VERIFY(f.idle());
    }

    // Withdrawing a streamed recording through its outbox, against the server's "cancel": a
    // failure that may mend keeps it with the pending line; one that cannot (no "cancel" on the
    // server, an outbox that cannot be read) deletes it and keeps its capture refused.
    void deleteStreamedRecording_data()
    {
        // One number drives each row: positive values are the HTTP status given to the cancel
        // request, while 0 and -1 stand for cases that have no status.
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
        // The withdrawal posts to the backend address, so the model is rebuilt to send it to the
        // fake server.
        AppModel &model = f.rebuild([&f](AppModel::Dependencies &deps) { deps.backendURL = f.server.baseUrl(); });
        f.server.on("POST", "/api/recording-chunks",
                    status == 0 ? FakeReply::dropConnection() : FakeReply::json(QJsonObject{{"error", "no"}}, status));
        RecordingManifest m = f.addRecording();
        const QString outbox = f.library.directory(m.id) + "/capture-stream";
        // The folder alone marks the recording as streamed. Except in the unreadable row it holds
        // no manifest, and the cancel is still expected to go out with the recording's capture id
        // left unrefused on success.
        QDir().mkpath(outbox);
        if (status < 0) {
            QFile damaged(outbox + "/manifest.json");
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            // JSON cut off before its closing brace, so parsing fails and no capture can be read
            // from the outbox.
            damaged.write("{\"captureId\": 7");
        }
        model.deleteRecording(m.id);
        if (deleted) {
            // The deletion waits for the server's answer, so the folder disappears some time after
            // the call returns.
            QTRY_VERIFY(!QFileInfo::exists(f.library.directory(m.id)));
        } else {
            QTRY_COMPARE(f.manifest(m.id).lastError, QStringLiteral("Deletion pending. Reconnect and retry deletion."));
            // The outbox has to survive a failure that may mend, since a later deletion still
            // needs it to withdraw the capture.
            QVERIFY(QFileInfo::exists(outbox));
        }
        // A capture id is kept as deleted only where the server could not confirm the withdrawal.
        // After 200 or 410 the capture is known to be gone and no such entry is wanted.
        QCOMPARE(f.sessions.deletedCaptureIds().contains(m.captureId), refused);
        const QList<RecordedRequest> sent = f.server.requestsTo("POST", "/api/recording-chunks");
        // An unreadable outbox must not cause a request at all, and an answered cancel is sent
        // once. For the dropped connection (status 0) the number of attempts is left unchecked.
        if (status < 0)
            QVERIFY(sent.isEmpty());
        else if (status > 0)
            QCOMPARE(sent.size(), 1);
        for (const RecordedRequest &request : sent)
            QCOMPARE(request.json().object().value("action").toString(), QStringLiteral("cancel"));
    }

    // A recording without a session opens the plain app address; a saved one adds its session id,
    // percent-encoded, so "s 1" becomes "s%201".
    void openSessionAddress()
    {
        Fixture f;
        RecordingManifest m = f.addRecording();
        f.model->openSession(m);
        // The saved state is set on this local copy alone, so the address has to come from the
        // manifest passed in. qmlSurface covers the reverse: an old copy of a recording that has
        // since been saved.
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
        // A recording without an owner counts as visible to the signed-in user. Of the three
        // added, the one of "user-2" is hidden, which gives 2 both for the visible and for the
        // unsaved ones.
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
        // The notice hook starts out null, so a notice can only come through the poster set
        // afterwards.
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
            [&attached](QStringList ids, QString project, QString owner, AccountGrant grant) -> QCoro::Task<> {
                attached << ids.join(',') + "|" + project + "|" + owner + "|" + AccountCalls::tokenOf(grant);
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
        // The class and the callback are registered before the recording is handed over, so both
        // are in place when the save completes.
        model.joinClassWhenSaved(m.id, "class-1", "teacher");
        QString savedId;
        model.registerSavedCallback(m.id, [&savedId](QString id) { savedId = id; });
        model.recordingFinished(f.manifest(m.id));
        // The checks below do not wait, so the notice and the class join must be done by the time
        // this wait sees the id.
        QTRY_COMPARE(savedId, QStringLiteral("s-7"));
        QCOMPARE(posted, QStringList{"tovrin.saved." + m.id + " Recording saved"});
        // The last field is the token resolved from the grant: "tok-stored" shows that the join
        // takes the account's stored token and not the "tok-1" that onCurrent would return.
        QCOMPARE(attached, QStringList{"s-7|class-1|teacher|tok-stored"});
        QCOMPARE(moved, QSet<QString>{"s-7"});
        QCOMPARE(movedTo, QStringLiteral("class-1"));
        // The pending class is cleared once joined, so the same join is not made again.
        QVERIFY(!f.manifest(m.id).classProjectId);

        QVERIFY(!model.isSendingAudio());
        // The check captured this flag by reference. Flipping it changes the answer at once, so
        // the model has to ask on each call and not keep an earlier result.
        queueActive = true;
        QVERIFY(model.isSendingAudio());
    }

    // What the screens read and call, through the QML engine.
    void qmlSurface()
    {
        Fixture f;
        AppModel &model = *f.model;
        // The delayed answer, together with script calls that do not return to the event loop,
        // keeps the recording in its waiting state while the status is read.
        f.server.on("POST", "/api/uploads/complete", FakeReply::json(saved("s 1")).after(std::chrono::milliseconds(200)));
        RecordingManifest mine = f.addRecording();
        f.addRecording("user-2");
        model.reloadRecordings();
        model.enqueue(mine.id);

        QQmlEngine engine;
        // Without this, newQObject may give a parentless object to the JavaScript engine, whose
        // garbage collector could then delete the model while C++ still uses it.
        QJSEngine::setObjectOwnership(&model, QJSEngine::CppOwnership);
        engine.globalObject().setProperty("model", engine.newQObject(&model));
        // A script error comes back as a value and would merely convert to an odd number or
        // string, so it is logged here to explain the comparison that fails.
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
        // A global in the engine, so it outlives this call and still holds the row as it was
        // before the save.
        eval("var kept = model.visibleRecordings[0]");
        QTRY_VERIFY(model.uploadStatus().isEmpty() && !model.isSaving());
        QCOMPARE(eval("Object.keys(model.uploadStatus).length").toInt(), 0);
        // A row's copy taken before the save still opens the saved session.
        eval("model.openSession(kept)");
        // Scripts may also pass just the id; both forms must lead to the same address.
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
        // 36,000 frames are 1.5 seconds at 24 kHz. With one-second parts, the first 24,000 frames
        // make one part, hence one ticket and one complete; the remaining 12,000 wait for more
        // audio or the final report.
        QTest::newRow("a second and a half of audio") << "" << microphone << qint64(36'000)
                                                      << QStringList{"GET", "begin", "ticket", "complete"} << "outbox";
        // The fallback mark is checked before the server is asked anything, as are the sign-in and
        // the owner in the next two rows.
        QTest::newRow("outbox in fallback") << "fallback" << microphone << qint64(0) << QStringList{} << "fallback";
        QTest::newRow("signed out") << "signed out" << microphone << qint64(0) << QStringList{} << "none";
        QTest::newRow("another account's recording") << "other owner" << microphone << qint64(0) << QStringList{} << "none";
        QTest::newRow("streaming switched off") << "disabled" << microphone << qint64(0) << QStringList{"GET"} << "none";
        // The state is checked after the server's answer, so the GET is still sent but no capture
        // is begun.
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
        // The answers are used in order: the first POST is begin, the second asks for a ticket and
        // gets the upload address, the third reports the part complete.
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
            // Two bytes per frame, so 36,000 frames give 72,000 bytes. Both the file and the frame
            // count passed to streamProgress must cover the same audio, on every track.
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
            // The two fields do not follow the same naming: a lecture is sent as purpose "lecture"
            // with mode "meeting", a microphone recording as purpose "meeting" with mode
            // "recording".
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
            // A 404 on begin is final, so streaming is given up for this recording without an
            // error for the user to see.
            QVERIFY(CaptureStreamOutbox::isInFallback(outbox));
            QVERIFY(after.lastError.isEmpty());
        } else {
            // A busy server may recover, so the failure is shown as pending and the outbox stays
            // out of fallback, which leaves later reports able to try again.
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
        // Holds back the answer to the GET until opened, which fixes the moment of the sign-out
        // between question and answer.
        auto gate = std::make_shared<ReplyGate>();
        f.server.on("GET", "/api/recording-chunks", FakeReply::json(QJsonObject{{"enabled", true}}).heldBy(gate));
        f.server.on("POST", "/api/recording-chunks", FakeReply::json(QJsonObject{{"chunkSeconds", 1}}));
        RecordingManifest m = f.addRecording("user-1", RecordingMode::microphone, false);
        m = *f.library.update(m.id, [](RecordingManifest &r) { r.state = RecordingState::recording; });
        // Enough audio for a whole part, so a stream that went on after the sign-out would show up
        // as a POST.
        QCoro::Task<> streaming = model.streamProgress(m, 36'000, false);
        // The account may only change once the question has reached the server; signing out
        // earlier would test the plain signed-out case instead.
        QTRY_COMPARE(f.server.requestsTo("GET", "/api/recording-chunks").size(), 1);
        f.account.signOut();
        model.accountChanged();
        gate->open();
        // The task must run to its end before the checks, or a late begin would go unnoticed.
        waitTask(std::move(streaming));
        QVERIFY(f.server.requestsTo("POST", "/api/recording-chunks").isEmpty());
        QVERIFY(!QFileInfo::exists(f.library.directory(m.id) + "/capture-stream"));
    }

    // joinClassIfPending returns true when nothing is left to join, and false while a class is
    // noted but the recording has no saved session yet. The class is kept in the manifest
    // meanwhile.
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

QTEST_GUILESS_MAIN(TestAppModelRecordings)
#include "tst_appmodelrecordings.moc"
