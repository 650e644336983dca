// The session screen following its notes on an injected clock: the account made ready first,
// the polling pace and when it settles or stops, refreshing someone else's session through the
// list, retries, the saved-copy notice.
#include "SessionDetailFixture.h"

// Runs the view model's notes loop against scripted replies on the fixture's clock, so 170 seconds
// of polling can be checked to the millisecond. A test typically puts a record on the fake server,
// opens the screen on it, replaces a reply hook and awaits watchMeetingNotes or a retry. It then
// reads loadTimes for the number and spacing of the single-record requests, or calls for what was
// sent. Many hooks capture locals by reference, so they are valid only while their test function
// runs.
class TestSessionDetailNotes : public QObject, protected SessionDetailFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again for each data row, so the rows of
    // notesSettleRules also start from a new setUp.
    void init() { setUp(); }

    // ---- Notes follow-up --------------------------------------------------------------------

    // The screen's task for an active application runs the account's start-up refresh before
    // the session list reload and the share list load.
    void activeScreenMakesTheAccountReadyFirst()
    {
        put({rec("s1")});
        QStringList order;
        // The co_return makes this lambda a coroutine. Without it there would be no task for the
        // caller to await.
        account->onBootstrap = [&]() -> QCoro::Task<> {
            order << "bootstrap";
            co_return;
        };
        store->services().loadSessions = [&](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            order << "sessions";
            QList<NativeSessionRecord> answer = server;
            co_return answer;
        };
        recipientsReply = [&]() -> QCoro::Task<QStringList> {
            order << "recipients";
            co_return QStringList();
        };
        auto vm = open(rowOf(rec("s1")));
        vm->appeared();
        vm->setApplicationActive(true);
        // Nothing here awaits the work that going active starts, so the check retries while the
        // event loop runs it. Comparing the whole list also catches a step that runs twice.
        QTRY_COMPARE(order, (QStringList{"bootstrap", "sessions", "recipients"}));
        vm->disappeared();
    }

    void notesPollEveryTwoSecondsThenFive()
    {
        NativeSessionRecord pending = rec("s1");
        pending.pendingLiveInsights = true;
        put({pending});
        auto vm = open(rowOf(pending));
        // Written after the 70th request.
        loadReply = [&](QString) -> QCoro::Task<std::optional<NativeSessionRecord>> {
            NativeSessionRecord r = pending;
            // loadTimes already counts the request being answered: the 69th sees 69 and still says
            // pending, the 70th sees 70 and says written, and the loop ends there.
            r.pendingLiveInsights = loadTimes.size() < 70;
            NativeSessionRecord copy = r;
            co_return copy;
        };
        const qint64 start = clock.monotonicMs();
        waitTask(vm->notes()->watchMeetingNotes());
        QCOMPARE(loadTimes.size(), 70);
        QList<qint64> gaps;
        // The first gap is measured from the start, so the test also shows that the loop waits two
        // seconds before its first request.
        qint64 last = start;
        for (qint64 t : loadTimes) {
            gaps << t - last;
            last = t;
        }
        // 2 s while under 120 s since the start: requests at 2, 4, ... 120 s; then 5 s.
        QCOMPARE(gaps.mid(0, 60), QList<qint64>(60, 2000));
        // The 60th request falls at 120 s, so the remaining ten come at 125, 130 and so on up to
        // 170 s.
        QCOMPARE(gaps.mid(60), QList<qint64>(10, 5000));
    }

    // The changes flag has three states. Unset and false both leave nothing to wait for, so those
    // rows expect no request at all: the loop looks at the record it already has before it first
    // waits.
    void notesSettleRules_data()
    {
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("error");
        QTest::addColumn<std::optional<bool>>("changesPending");
        QTest::addColumn<int>("requests");
        QTest::newRow("written, no changes pending") << false << "" << std::optional<bool>() << 0;
        // The record is still marked pending here, so it is the error text alone that settles it.
        QTest::newRow("failed counts as settled") << true << "It broke." << std::optional<bool>(false) << 0;
        // Settled at 0 s with changes pending: requests at 2 ... 60 s, then the window ends.
        QTest::newRow("changes pending") << false << "" << std::optional<bool>(true) << 30;
    }
    void notesSettleRules()
    {
        QFETCH(bool, pending);
        QFETCH(QString, error);
        QFETCH(std::optional<bool>, changesPending);
        QFETCH(int, requests);
        NativeSessionRecord r = rec("s1");
        r.pendingLiveInsights = pending;
        r.insightError = error;
        r.summaryChangesPending = changesPending;
        put({r});
        // Every reply is the same unchanged record, so the loop has to end by its own rule and
        // never because the server's answer changed.
        loadReply = [r](QString) -> QCoro::Task<std::optional<NativeSessionRecord>> {
            NativeSessionRecord copy = r;
            co_return copy;
        };
        auto vm = open(rowOf(r));
        waitTask(vm->notes()->watchMeetingNotes());
        QCOMPARE(loadTimes.size(), requests);
    }

    void notesStopWhenTheChangesArriveOrTheAccountSignsOut()
    {
        NativeSessionRecord r = rec("s1");
        r.summaryChangesPending = true;
        put({r});
        auto vm = open(rowOf(r));
        loadReply = [&](QString) -> QCoro::Task<std::optional<NativeSessionRecord>> {
            NativeSessionRecord copy = r;
            // The third reply is the first to say that no changes are pending. The loop stops at 3
            // requests, long before the 30 that the full window would allow.
            copy.summaryChangesPending = loadTimes.size() < 3;
            co_return copy;
        };
        waitTask(vm->notes()->watchMeetingNotes());
        QCOMPARE(loadTimes.size(), 3);

        // The same view model is watched a second time, so the count starts again from zero.
        loadTimes.clear();
        r.pendingLiveInsights = true;
        put({r});
        loadReply = [&](QString) -> QCoro::Task<std::optional<NativeSessionRecord>> {
            // Signs out while the second request is being answered. That reply still says pending,
            // so the sign-out is what ends the loop.
            if (loadTimes.size() == 2)
                account->signedIn = false;
            NativeSessionRecord copy = r;
            co_return copy;
        };
        waitTask(vm->notes()->watchMeetingNotes());
        QCOMPARE(loadTimes.size(), 2);
    }

    void someoneElsesSessionIsRefreshedThroughTheList()
    {
        // The second argument makes someone else the owner, which turns the refresh from
        // single-record requests to the session list.
        NativeSessionRecord r = rec("s1", "ann");
        r.pendingLiveInsights = true;
        put({r});
        auto vm = open(rowOf(r));
        int listLoads = 0;
        store->services().loadSessions = [&](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            NativeSessionRecord copy = r;
            // The first list load still says pending and the second does not, so exactly two loads
            // are expected.
            copy.pendingLiveInsights = ++listLoads < 2;
            co_return QList<NativeSessionRecord>{copy};
        };
        waitTask(vm->notes()->watchMeetingNotes());
        QCOMPARE(listLoads, 2);
        QVERIFY(loadTimes.isEmpty());
    }

    void twoQuickRetriesSendOneRequest()
    {
        NativeSessionRecord r = rec("s1");
        r.notesJobId = "job1";
        put({r});
        auto vm = open(rowOf(r));
        // The gate keeps the first retry unfinished, so the second call arrives while one is
        // running. Without it the first might be over already and a second request would be
        // correct.
        retryGate = std::make_unique<TestGate>();
        vm->retryNotes();
        vm->retryNotes();
        QVERIFY(vm->notes()->retrying());
        retryGate->open();
        QTRY_VERIFY(!vm->notes()->retrying());
        QCOMPARE(calls.filter("retry:"), QStringList{"retry:job1"});
        QCOMPARE(calls.filter("load:"), QStringList{"load:s1"}); // the refresh after it
        // The token went up once for the two calls, matching the one request that was sent.
        QCOMPARE(vm->notesPollToken(), 1);
        // Without a job nothing happens.
        NativeSessionRecord noJob = rec("s2");
        waitTask(vm->notes()->retryMeetingNotes(noJob));
        QCOMPARE(vm->notesPollToken(), 1);
    }

    void savedCopyNoticeOnlyOnTheStoresExactText()
    {
        put({rec("s1")});
        auto vm = open(rowOf(rec("s1")));
        // Makes the session list load fail. The store then reports its own text and the notes show
        // a different one, and both wordings are pinned here because the notice depends on the
        // store's message.
        storeFailure = "Offline.";
        waitTask(vm->notes()->refreshSessionDetail());
        QCOMPARE(store->message(), QStringLiteral("Using saved sessions. Refresh failed."));
        QCOMPARE(vm->notes()->refreshMessage(), QStringLiteral("Showing saved lecture material. Open it again to sync."));
        // A later refresh that succeeds has to take the notice away again.
        storeFailure.clear();
        waitTask(vm->notes()->refreshSessionDetail());
        QCOMPARE(vm->notes()->refreshMessage(), QString());
    }
};

QTEST_GUILESS_MAIN(TestSessionDetailNotes)
#include "tst_sessiondetailnotes.moc"
