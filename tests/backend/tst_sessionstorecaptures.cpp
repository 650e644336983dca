// The session store's captures in flight: placeholders, their refusals, the backend row that
// replaces one, and retrying a capture's job.
#include "SessionStoreFixture.h"

// Drives the session store through a capture's life and checks which rows it shows, what it asks
// the backend to delete and what retry message the user gets. A capture starts as a placeholder
// row that carries pendingCaptureId. A saved session or a backend row later takes its place,
// matched by an id built from the capture id or by serverCaptureId. The deleted list cuts across
// this path: markCaptureDeleted makes the store refuse a capture until allowCapture lifts the
// refusal. The tests share the fixture's store, fake backend, settings and current token, and they
// replace service hooks to steer single decisions.
class TestSessionStoreCaptures : public QObject, protected SessionStoreFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and for each data row
    // too, so rows, deleted ids and replaced hooks do not carry over from one test to the next.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void placeholdersAreRefusedForOtherAccountsDeletedCapturesAndSavedSessions()
    {
        // One job is reused below with only captureId changed, so each refusal depends on the id,
        // the owner or the state of the store and not on other fields.
        NativePlaceholderSource job{"cap-1", "", 0, NativeCapturePurpose::Meeting, now(), "a.m4a", std::nullopt};
        store->upsertPlaceholder(NativeSessionRecord::placeholder(job, "someone-else"));
        QVERIFY(store->sessions().isEmpty());
        // A placeholder with no owner is accepted, while one that names another account is not.
        // The row id is "native-session-" plus the capture id.
        store->upsertPlaceholder(NativeSessionRecord::placeholder(job, ""));
        QCOMPARE(ids(store->sessions()), QStringList{"native-session-cap-1"});

        job.captureId = "cap-2";
        store->markCaptureDeleted("cap-2");
        store->upsertPlaceholder(NativeSessionRecord::placeholder(job, "u1"));
        // Still one row, cap-1: the owner matched for cap-2, so its place in the deleted list
        // alone kept it out.
        QCOMPARE(store->sessions().size(), 1);

        // The saved session has arrived: a late placeholder for it is ignored.
        job.captureId = "cap-3";
        NativeSessionRecord saved = session("native-session-cap-3", now(), "u1");
        store->upsertCapture(saved, "Saved.");
        QCOMPARE(store->message(), QStringLiteral("Saved."));
        store->upsertPlaceholder(NativeSessionRecord::placeholder(job, "u1"));
        const auto row = std::find_if(store->sessions().begin(), store->sessions().end(),
                                      [](const auto &r) { return r.id == "native-session-cap-3"; });
        // The row must exist and have no pendingCaptureId. A late placeholder that overwrote it
        // would turn a saved session back into one that looks in flight.
        QVERIFY(row != store->sessions().end() && !row->pendingCaptureId);
    }

    // A session id is traced back to a deleted capture only when the part after "native-session-"
    // is long enough. Both ids are in the deleted list, yet the 15-character one is stored as an
    // ordinary session and the 16-character one is refused and deleted on the server.
    void captureIdNeedsSixteenCharacters()
    {
        const QString fifteen = "0123456789abcde", sixteen = "0123456789abcdef";
        store->setDeletedCaptureIds({fifteen, sixteen});
        store->upsertCapture(session("native-session-" + fifteen, now()), "ok");
        QCOMPARE(store->sessions().size(), 1);
        store->upsertCapture(session("native-session-" + sixteen, now()), "ok");
        // The server deletion finishes asynchronously, so this check polls while the event loop
        // runs. The row count and the deleted list are read only after it has gone through.
        QTRY_COMPARE(backend->deleted, QStringList{"native-session-" + sixteen});
        QCOMPARE(store->sessions().size(), 1);
        // The server deletion succeeded: the id leaves the deleted list.
        QCOMPARE(store->deletedCaptureIds(), QSet<QString>{fifteen});
    }

    // While the server still has the session, its capture id has to stay in the deleted list, or
    // the next result for it would show the session again.
    void failedServerDeletionKeepsTheCaptureRefused()
    {
        const QString capture = "fedcba9876543210";
        store->markCaptureDeleted(capture);
        backend->deleteFails = true;
        store->upsertCapture(session("native-session-" + capture, now()), "ok");
        // Runs the event loop so that the failing deletion can finish. Without the wait the checks
        // would pass before anything had happened.
        QTest::qWait(20);
        QVERIFY(store->sessions().isEmpty());
        QVERIFY(store->deletedCaptureIds().contains(capture));
        // A placeholder result (by pendingCaptureId) of a deleted capture is dropped silently.
        NativePlaceholderSource job{capture, "", 0, NativeCapturePurpose::Meeting, now(), "", std::nullopt};
        // With deletions working again, a request would show up in backend->deleted, so the empty
        // list below means that none was sent for the placeholder.
        backend->deleteFails = false;
        store->upsertCapture(NativeSessionRecord::placeholder(job, ""), "ok");
        QTest::qWait(20);
        QVERIFY(backend->deleted.isEmpty());
        QVERIFY(store->sessions().isEmpty());
    }

    void captureStartedAgainAfterAnEarlierDeletionIsKept()
    {
        // The same file saved twice has the same capture id. Deleting the first capture must not
        // swallow (and delete on the server) the capture the user starts again on purpose.
        const QString capture = "00112233445566778899aabbccddeeff";
        NativePlaceholderSource job{capture, "Standup", 1000, NativeCapturePurpose::Meeting, now(), "a.m4a", std::nullopt};
        store->upsertPlaceholder(NativeSessionRecord::placeholder(job, "u1"));
        store->markCaptureDeleted(capture);
        QVERIFY(store->sessions().isEmpty());

        // This has to come before the new placeholder, which would otherwise be refused like any
        // placeholder of a deleted capture.
        store->allowCapture(capture);
        QVERIFY(!store->deletedCaptureIds().contains(capture));
        store->upsertPlaceholder(NativeSessionRecord::placeholder(job, "u1"));
        QCOMPARE(store->sessions().size(), 1);
        // The id is 32 characters long, so it would be matched against the deleted list. The
        // session is kept only because allowCapture took the id off.
        store->upsertCapture(session("native-session-" + capture, now(), "u1"), "Standup saved.");
        QTest::qWait(20);
        QVERIFY(backend->deleted.isEmpty());
        QCOMPARE(store->sessions().size(), 1);
        QVERIFY(!store->sessions().first().pendingCaptureId);
    }

    // The backend's row of a capture in flight (it carries the capture id) takes the place of
    // that capture's placeholder, and the placeholder does not come back; a new start of the
    // same capture shows its placeholder again.
    void backendRowOfACaptureReplacesItsPlaceholder()
    {
        NativePlaceholderSource job{"cap-streamed", "", 0, NativeCapturePurpose::Meeting, now(), "", std::nullopt};
        const NativeSessionRecord placeholder = NativeSessionRecord::placeholder(job, "u1");
        store->upsertPlaceholder(placeholder);
        // "srv-7" contains nothing of the capture id, so serverCaptureId is the only link between
        // this row and the placeholder.
        NativeSessionRecord processing = session("srv-7", now(), "u1");
        processing.serverCaptureId = "cap-streamed";
        store->upsertCapture(processing, QString());
        QCOMPARE(store->sessions().size(), 1);
        QCOMPARE(store->sessions().first().id, QString("srv-7"));
        // The store remembers which row replaced the placeholder, so its old id still leads to the
        // session.
        QCOMPARE(store->savedSessionFor(placeholder.id), QString("srv-7"));
        store->upsertPlaceholder(placeholder);
        QCOMPARE(store->sessions().size(), 1);
        // Another capture's placeholder stays.
        job.captureId = "cap-other";
        store->upsertPlaceholder(NativeSessionRecord::placeholder(job, "u1"));
        QCOMPARE(store->sessions().size(), 2);

        // Allowing the capture also forgets that link. If it stayed, the id of a newly started
        // capture would still lead to the earlier row.
        store->allowCapture("cap-streamed");
        QVERIFY(store->savedSessionFor(placeholder.id).isEmpty());
    }

    // Marked as b then a, stored as a, b, so the saved value does not depend on the order of
    // deletion. Clearing the setting empties deletedCaptureIds() at once, which shows that the
    // store follows the setting and not a copy of its own.
    void deletedCapturesAreStoredSorted()
    {
        store->markCaptureDeleted("b");
        store->markCaptureDeleted("a");
        QCOMPARE(defaults->value("vantoq.native.sessions.deletedCaptures").toStringList(), (QStringList{"a", "b"}));
        defaults->setValue("vantoq.native.sessions.deletedCaptures", QVariant());
        QVERIFY(store->deletedCaptureIds().isEmpty());
    }

    // Two rows can share one pendingCaptureId under different row ids. A failure marks just the
    // first of them, whereas removePlaceholder takes away both.
    void markCaptureFailedChangesTheFirstRowOnly()
    {
        NativePlaceholderSource job{"dup", "", 0, NativeCapturePurpose::Meeting, now(), "", std::nullopt};
        auto first = NativeSessionRecord::placeholder(job, "");
        auto second = first;
        second.id = "native-session-dup-2";
        store->upsertPlaceholder(first);
        store->upsertPlaceholder(second);
        store->markCaptureFailed("dup", "Upload failed.");
        int failed = 0;
        for (const auto &r : store->sessions())
            failed += r.captureFailure.has_value();
        QCOMPARE(failed, 1);
        QCOMPARE(store->sessions().first().status(), SessionRowStatus::NeedsRetry);
        store->removePlaceholder("dup");
        QVERIFY(store->sessions().isEmpty());
    }

    // Age alone decides for "old" (120 minutes, dropped) and "young" (30 minutes, kept), so the
    // limit lies somewhere between. "failed", "queued" and "unsaved" are as old as "old", and each
    // survives for one reason of its own: a recorded failure, a queued upload or an unsaved
    // recording.
    void refreshKeepsOnlyLivePlaceholders()
    {
        auto placeholderAged = [this](const QString &capture, int minutes) {
            NativePlaceholderSource job{capture, "", 0, NativeCapturePurpose::Meeting, now().addSecs(-60 * minutes), "",
                                        std::nullopt};
            return NativeSessionRecord::placeholder(job, "");
        };
        store->upsertPlaceholder(placeholderAged("old", 120));
        store->upsertPlaceholder(placeholderAged("young", 30));
        store->upsertPlaceholder(placeholderAged("failed", 120));
        store->markCaptureFailed("failed", "x");
        store->upsertPlaceholder(placeholderAged("queued", 120));
        store->upsertPlaceholder(placeholderAged("unsaved", 120));
        store->upsertPlaceholder(placeholderAged("arrived", 5));
        store->services().captureIsQueued = [](QString c) { return c == "queued"; };
        store->services().hasUnsavedRecording = [](QString c) { return c == "unsaved"; };
        answer({session("native-session-arrived", now())});
        await(store->reload(currentToken, true));
        QStringList shown = ids(store->sessions());
        // Sorted because this test is about which rows survive, not about their order.
        shown.sort();
        QCOMPARE(shown, (QStringList{"native-session-arrived", "native-session-failed", "native-session-queued",
                                     "native-session-unsaved", "native-session-young"}));
        // The backend's record took the place of its placeholder.
        for (const auto &r : store->sessions())
            if (r.id == "native-session-arrived")
                QVERIFY(!r.pendingCaptureId);
    }

    // The backend lists a capture under its own session id while it processes it; that row
    // names the capture and takes the placeholder's place, so the capture is one row throughout.
    void oneCaptureIsOneRowFromStartToProcessed()
    {
        const QString capture = "00112233445566778899aabbccddeeff";
        NativePlaceholderSource job{capture, "Standup", 1000, NativeCapturePurpose::Meeting, now(), "a.m4a", std::nullopt};
        // The capture counts as queued throughout, so a refresh would keep its placeholder. When
        // the placeholder goes, the backend's row must be the cause.
        store->services().captureIsQueued = [&capture](QString c) { return c == capture; };
        // Both states have the id "planned-1". Only the processing one carries captureJobId, which
        // names the capture; the processed one has a transcript instead.
        auto backendRow = [this, &capture](bool processed) {
            QJsonObject data{{"id", "planned-1"}, {"title", "Standup"}, {"createdAt", nativeTimestamp(now())},
                             {"ownerUserId", "u1"}};
            if (processed)
                data.insert("transcript", "Hello everyone.");
            else
                data.insert("captureProcessing", true), data.insert("captureJobId", capture);
            return NativeSessionRecord::fromBackendSession(data);
        };
        // Lists row ids in store order, with "*" after a placeholder, so one comparison checks
        // order, count and kind.
        auto shown = [this] {
            QStringList out;
            for (const auto &r : store->sessions())
                out << r.id + (r.pendingCaptureId ? "*" : "");
            return out;
        };

        store->upsertPlaceholder(NativeSessionRecord::placeholder(job, "u1"));
        QCOMPARE(shown(), QStringList{"native-session-" + capture + "*"});

        // A refresh while the backend processes it: its row replaces the (still live) placeholder.
        answer({backendRow(false), session("other", now().addSecs(-60))});
        await(store->reload(currentToken, true));
        QCOMPARE(shown(), (QStringList{"planned-1", "other"}));

        // The upload road reports progress again: the backend's row stays the only one.
        store->upsertPlaceholder(NativeSessionRecord::placeholder(job, "u1"));
        QCOMPARE(shown(), (QStringList{"planned-1", "other"}));

        // An unrelated capture's placeholder is not touched by that row.
        job.captureId = "ffeeddccbbaa99887766554433221100";
        store->upsertPlaceholder(NativeSessionRecord::placeholder(job, "u1"));
        QCOMPARE(store->sessions().size(), 3);
        // Taken out again so that the later lists hold just the two backend rows.
        store->removePlaceholder(job.captureId);

        // The finished result arrives (by the upload road, then by a refresh).
        store->upsertCapture(backendRow(true), "Standup saved.");
        QCOMPARE(shown(), (QStringList{"planned-1", "other"}));
        // The finished record names no capture, so the row must lose its serverCaptureId and not
        // keep the one from the processing state.
        QVERIFY(!store->sessions().first().serverCaptureId);
        answer({backendRow(true), session("other", now().addSecs(-60))});
        await(store->reload(currentToken, true));
        QCOMPARE(shown(), (QStringList{"planned-1", "other"}));
    }

    // An HTTP 200 is not enough: a job with status "failed" counts as a refusal. The rows take the
    // message from a string "error", from "message" or from "error.message", and a fixed text
    // stands in when a failed job gives none. A 202 without a job object is accepted.
    void retryCaptureJob_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected"); // "-": nothing (accepted)
        QTest::newRow("empty job id") << "" << 200 << "{}" << "Could not try again.";
        QTest::newRow("job failed with error") << "j" << 200 << R"({"job": {"status": "failed"}, "error": "Too many retries"})"
                                               << "Too many retries";
        QTest::newRow("job failed, no text") << "j" << 200 << R"({"job": {"status": "failed"}})" << "Could not try again.";
        QTest::newRow("other job status") << "j" << 200 << R"({"job": {"status": "queued"}})" << "-";
        QTest::newRow("no job object") << "j" << 202 << "{}" << "-";
        QTest::newRow("http failure") << "j" << 409 << R"({"message": "Already running"})" << "Already running";
        QTest::newRow("error object") << "j" << 500 << R"({"error": {"message": "Boom"}})" << "Boom";
    }
    void retryCaptureJob()
    {
        QFETCH(QString, job);
        QFETCH(int, status);
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        backend->retryReply = {status, QJsonDocument::fromJson(reply.toUtf8()).object()};
        // The listing for the reload that follows an accepted retry.
        answer({session("reloaded", now())});
        const auto result = await(store->retryCaptureJob(job));
        QCOMPARE(result, expected == "-" ? std::nullopt : std::optional<QString>(expected));
        // An empty job id is turned down before the backend is called.
        QCOMPARE(backend->retried.size(), job.isEmpty() ? 0 : 1);
        // Only an accepted retry reloads the sessions; a refused one leaves the list as it was.
        QCOMPARE(backend->loads, expected == "-" ? 1 : 0);
    }

    // Three failures at different stages, each with its own message: no token at all, no
    // connection while fetching the token, and an error from the retry call itself.
    void retryWithoutTokenOrConnection()
    {
        currentToken.clear();
        QCOMPARE(await(store->retryCaptureJob("j")), std::optional<QString>("Sign in again to retry."));
        currentToken = token("u1");
        account.onCurrent = []() -> QCoro::Task<QString> {
            throw NativeURLError(NativeURLError::notConnectedToInternet);
            // Never reached, but co_return makes the lambda a coroutine, so the exception is kept
            // in the task and comes out when it is awaited, not at the call.
            co_return QString();
        };
        QCOMPARE(await(store->retryCaptureJob("j")),
                 std::optional<QString>("No internet. Try again when you're back online."));
        // Restores the normal token lookup, so that the next failure can come only from the retry
        // hook.
        account.onCurrent = nullptr;
        store->services().retryCaptureJob = [](QString, QString) -> QCoro::Task<std::pair<int, QJsonObject>> {
            throw NativeCaptureError::server("x");
            co_return {};
        };
        // The text of the thrown error, "x", is not passed on; the user sees the general message.
        QCOMPARE(await(store->retryCaptureJob("j")), std::optional<QString>("Could not reach Tovrin. Try again."));
    }
};

// Starts a core application without a GUI, which supplies the event loop that the waits and
// coroutines above need.
QTEST_GUILESS_MAIN(TestSessionStoreCaptures)
#include "tst_sessionstorecaptures.moc"
