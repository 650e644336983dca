/*
 * Drives a SessionLectureController against a scripted server to check how lecture notes are
 * generated, retried, cancelled and stored, and how a task in them is checked off. A run posts to
 * the start path, pauses while the job reports progress, asks the status path again, and ends with
 * material, a verdict or a message. Screen joins the controller to the store, the account and the
 * clock, and its sleep hook lets a test act in the middle of a run. Replies are scripted before
 * the request that needs them; a ReplyGate holds one back while a request must stay open.
 */
#include "BundleKeys.h"
#include "FakeAccount.h"
#include "FakeServer.h"
#include "WaitTask.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "sessions/SessionLectureController.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Shared by the record and by the material the fake replies carry, so their fingerprints agree. A
// test that edits the stored transcript breaks that match and makes the material stale.
const QString transcript = u"Energy is neither created nor destroyed, only converted from one form to another."_s;
// The start path opens a job, the status path is asked about that job by its id, and the action
// path saves the mark of one task.
const QString startPath = u"/api/lecture-material"_s;
const QString statusPath = u"/api/lecture-material-status"_s;
const QString actionPath = u"/api/lecture-action"_s;

// The baseline row: owned by the user Screen signs in, with a transcript but neither material nor
// an error, so an automatic start is allowed. updatedAt equals createdAt, which makes a later
// stamp easy to see.
NativeSessionRecord lecture()
{
    NativeSessionRecord r;
    r.id = u"lec-1"_s;
    r.title = u"Thermodynamics"_s;
    r.createdAt = u"2026-12-01T09:00:00Z"_s;
    r.updatedAt = r.createdAt;
    r.ownerUserId = u"u1"_s;
    r.capturePurpose = NativeCapturePurpose::Lecture;
    r.transcript = transcript;
    return r;
}

// The fingerprint is computed from the text passed in. Passing the record's own transcript gives
// current material, passing another text gives stale material.
QJsonObject currentMaterial(const QString &text, QJsonArray actions = {})
{
    return {{u"sourceFingerprint"_s, NativeSessionRecord::lectureTranscriptFingerprint(text)},
            {u"sections"_s, QJsonArray{QJsonObject{{u"title"_s, u"First law"_s}}}},
            {u"actions"_s, actions}};
}

QByteArray bytes(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Carries a preview next to the counts, which is what lets lectureNotesSoFar hold something before
// the job is done. The job id is the one later status requests must repeat.
FakeReply running(int completed = 1, int total = 3)
{
    return FakeReply::json(QJsonObject{{u"status"_s, u"running"_s}, {u"jobId"_s, u"j1"_s},
                                       {u"completed"_s, completed}, {u"total"_s, total},
                                       {u"preview"_s, QJsonObject{{u"sections"_s, QJsonArray{QJsonObject{{u"title"_s, u"Draft"_s}}}}}}});
}

// The job's title sits beside the material, not inside it, so a test can vary the title, even to
// empty, without touching the fingerprint.
FakeReply finished(const QString &title = u"Energy and work"_s)
{
    return FakeReply::json(QJsonObject{{u"status"_s, u"done"_s}, {u"jobId"_s, u"j1"_s}, {u"title"_s, title},
                                       {u"material"_s, currentMaterial(transcript)}});
}

// The failure is reported in the body: errorStatus is a JSON field and no HTTP status is passed.
// httpError below is the opposite case, where the request itself fails, and the two lead to
// different retries.
FakeReply jobFailed(int status, const QString &code, const QString &error)
{
    return FakeReply::json(QJsonObject{{u"status"_s, u"failed"_s}, {u"jobId"_s, u"j1"_s}, {u"errorStatus"_s, status},
                                       {u"errorCode"_s, code}, {u"error"_s, error}});
}

FakeReply httpError(int status, const QString &error)
{
    return FakeReply::json(QJsonObject{{u"error"_s, error}}, status);
}

// One session screen's lecture object over a real store, a fake account and a scripted server.
// Sleeps are recorded and move the manual clock at once; with `holdSleeps` they last until the
// run is cancelled.
struct Screen
{
    // Declaration order matters, since members are built from top to bottom: the store needs the
    // clock, the defaults and the directory, and bundleKeys needs the server's address. The
    // controller comes last, so it is destroyed first, while the objects it points to still exist.
    QTemporaryDir dir;
    ManualClock clock;
    Defaults defaults{dir.filePath(u"defaults.ini"_s)};
    FakeAccount account;
    NativeSessionStore store{clock, defaults, dir.filePath(u"cache"_s)};
    FakeServer server;
    BundleKeys bundleKeys{server.baseUrl()};
    bool canManage = true;
    bool holdSleeps = false;
    QList<qint64> sleeps;
    // Filled in step with sleeps and nowAtSleeps, one entry per sleep, so the same index in the
    // three lists describes the same wait.
    QList<std::optional<QDateTime>> resumeAtDuringSleeps;
    QList<QDateTime> nowAtSleeps;
    std::function<void()> onSleep;
    std::unique_ptr<SessionLectureController> controller;

    explicit Screen(const NativeSessionRecord &row = lecture())
    {
        // Signing in and storing the row come before the controller is built, so it starts with an
        // account and a store that already know the lecture.
        account.signIn(u"u1"_s, u"tok"_s);
        store.setAccount(&account);
        store.upsert(row);
        SessionLectureController::Dependencies deps;
        deps.store = &store;
        deps.account = &account;
        deps.clock = &clock;
        deps.rowRecord = row;
        // Reads the member at call time, so a test can withdraw the permission after construction
        // by changing canManage.
        deps.canManage = [this](const NativeSessionRecord &) { return canManage; };
        // Taking the cancel object as a shared pointer by value keeps it alive in the coroutine's
        // frame while the wait below uses its raw pointer.
        deps.sleep = [this](qint64 ms, std::shared_ptr<LectureRunCancel> cancel) -> QCoro::Task<> {
            sleeps.append(ms);
            nowAtSleeps.append(clock.now());
            // The controller may be gone when a run that outlives the screen sleeps, hence the
            // null check. The state is read before onSleep runs, so it shows the wait as the run
            // set it up.
            resumeAtDuringSleeps.append(controller ? controller->lectureNotesState().resumeAt : std::nullopt);
            // Called after the lists have grown, so a hook that checks for size 5 acts during the
            // fifth sleep, before the run sends its next request.
            if (onSleep)
                onSleep();
            // A signal emitted before the await would be missed and the sleep would never end, so
            // an already cancelled run skips it.
            if (holdSleeps && !cancel->isCancelled())
                co_await qCoro(cancel.get(), &LectureRunCancel::cancelled);
            // Time moves only once the wait is over. nowAtSleeps therefore holds the start of the
            // wait, and resumeAt can be checked as that time plus the length.
            clock.advance(ms);
        };
        controller = std::make_unique<SessionLectureController>(deps);
    }

    // Reads the row back from the store, so the checks see what a run wrote and not the record
    // that was handed to it. Empty when the lecture is not in the store.
    std::optional<NativeSessionRecord> stored() const
    {
        for (const NativeSessionRecord &r : store.sessions()) {
            if (r.id == u"lec-1"_s)
                return r;
        }
        return std::nullopt;
    }
    QStringList paths() const
    {
        QStringList out;
        for (const RecordedRequest &r : server.requests())
            out << r.path();
        return out;
    }
    // Comparing with a default-constructed progress value also catches leftovers such as a
    // resumeAt or a count that a finished run failed to clear.
    bool idle() const
    {
        return !controller->isGeneratingLecture() && controller->lectureNotesProgress().isEmpty()
               && controller->lectureNotesState() == NativeLectureNotesProgress{};
    }
};

// Runs an operation and notes its end (the parameters live in the coroutine's own frame).
QCoro::Task<> endsWith(QCoro::Task<> task, bool *ended)
{
    // The flag is set only after the inner task has completed, so the caller's bool must outlive
    // the run.
    co_await std::move(task);
    *ended = true;
}

} // namespace

// Lets a reply be a column of the test tables. The macro specialises a Qt template and therefore
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(FakeReply)

class TestSessionLecture : public QObject
{
    Q_OBJECT
private slots:
    // Every kind of reply a run can get, and where each one leads.
    void replyKinds_data()
    {
        // The first two columns are scripts for the start and status paths, the rest is the
        // expected outcome. An empty message or verdict means that none is expected; with both
        // empty and no material stored, the row must stay as it was.
        QTest::addColumn<QList<FakeReply>>("starts");
        QTest::addColumn<QList<FakeReply>>("statuses");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QList<qint64>>("sleeps");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("materialStored");
        QTest::addColumn<QString>("verdict");

        const QStringList startOnly{startPath};
        // An errorStatus of 503 would normally cause a wait and a new job. Material in the reply
        // wins over it, so the run ends after one request without a sleep.
        QTest::newRow("material even when failed") << QList<FakeReply>{FakeReply::json(QJsonObject{
            {u"status"_s, u"failed"_s}, {u"errorStatus"_s, 503}, {u"material"_s, currentMaterial(transcript)}})}
                                                   << QList<FakeReply>{} << startOnly << QList<qint64>{} << QString()
                                                   << true << QString();
        // Two progress replies, one from the start and one from the first status request, give two
        // pauses of 2500 ms. The third reply carries the material.
        QTest::newRow("progress then material")
            << QList<FakeReply>{running()} << QList<FakeReply>{running(2, 3), finished()}
            << QStringList{startPath, statusPath, statusPath} << QList<qint64>{2500, 2500} << QString() << true
            << QString();
        QTest::newRow("verdict by status 422 whatever the code")
            << QList<FakeReply>{running()} << QList<FakeReply>{jobFailed(422, u"OTHER"_s, u"Nothing taught here."_s)}
            << QStringList{startPath, statusPath} << QList<qint64>{2500} << QString() << false
            << u"Nothing taught here."_s;
        // By its status alone this would be a passing failure with a 10000 ms wait. The code is
        // looked at first and makes it a verdict.
        QTest::newRow("verdict by code whatever the status")
            << QList<FakeReply>{jobFailed(503, u"LECTURE_EVIDENCE"_s, u"No lecture here."_s)} << QList<FakeReply>{}
            << startOnly << QList<qint64>{} << QString() << false << u"No lecture here."_s;
        // The reply has no errorCode at all, yet the stored record must still end up with the
        // LECTURE_EVIDENCE code.
        QTest::newRow("HTTP 422 is a verdict")
            << QList<FakeReply>{httpError(422, u"No teaching content."_s)} << QList<FakeReply>{} << startOnly
            << QList<qint64>{} << QString() << false << u"No teaching content."_s;
        // Unlike a 500 or 503, a 401 is not tried again, and its text becomes the message instead
        // of being stored in the record.
        QTest::newRow("unauthorized ends at once")
            << QList<FakeReply>{httpError(401, u"Sign in again."_s)} << QList<FakeReply>{} << startOnly
            << QList<qint64>{} << u"Sign in again."_s << false << QString();
        QTest::newRow("final job failure with its text")
            << QList<FakeReply>{jobFailed(400, u"BAD"_s, u"The transcript is too short."_s)} << QList<FakeReply>{}
            << startOnly << QList<qint64>{} << u"The transcript is too short."_s << false << QString();
        QTest::newRow("final job failure without text")
            << QList<FakeReply>{jobFailed(400, {}, {})} << QList<FakeReply>{} << startOnly << QList<qint64>{}
            << u"Study material could not be generated."_s << false << QString();
        // A passing job failure starts a new job after the wait ...
        QTest::newRow("passing job failure starts again")
            << QList<FakeReply>{running(), finished()} << QList<FakeReply>{jobFailed(503, {}, u"Busy"_s)}
            << QStringList{startPath, statusPath, startPath} << QList<qint64>{2500, 10000} << QString() << true
            << QString();
        // ... a failed request asks about the same job again.
        QTest::newRow("failed status request asks again")
            << QList<FakeReply>{running()} << QList<FakeReply>{httpError(500, u"Oops"_s), finished()}
            << QStringList{startPath, statusPath, statusPath} << QList<qint64>{2500, 10000} << QString() << true
            << QString();
        // A list is valid JSON but not the object a run expects. No job is known yet, so after the
        // wait the start request is sent again.
        QTest::newRow("invalid reply is an interruption")
            << QList<FakeReply>{FakeReply::rawJson("[1]"), finished()} << QList<FakeReply>{}
            << QStringList{startPath, startPath} << QList<qint64>{10000} << QString() << true << QString();
    }

    void replyKinds()
    {
        QFETCH(QList<FakeReply>, starts);
        QFETCH(QList<FakeReply>, statuses);
        QFETCH(QStringList, paths);
        QFETCH(QList<qint64>, sleeps);
        QFETCH(QString, message);
        QFETCH(bool, materialStored);
        QFETCH(QString, verdict);

        Screen s;
        // Both paths are registered even when a row scripts no status reply; the comparison of
        // paths below then shows whether such a request was sent.
        auto &start = s.server.on("POST", startPath);
        for (const FakeReply &r : starts)
            start.reply(r);
        auto &status = s.server.on("POST", statusPath);
        for (const FakeReply &r : statuses)
            status.reply(r);

        waitTask(s.controller->generateLecture(lecture()));

        QCOMPARE(s.paths(), paths);
        QCOMPARE(s.sleeps, sleeps);
        QCOMPARE(s.controller->lectureGenerationMessage(), message);
        QVERIFY(s.idle());
        const auto record = s.stored();
        QVERIFY(record);
        QCOMPARE(record->studyMaterialData.has_value(), materialStored);
        if (materialStored) {
            // Success leaves an error that is present but empty, which differs from the unset
            // value a fresh record has.
            QCOMPARE(record->studyMaterialError, std::optional<QString>(QString()));
            QVERIFY(record->lectureMaterialIsCurrent());
            QVERIFY(!s.controller->lectureNotesSoFar());
        }
        if (!verdict.isEmpty()) {
            QCOMPARE(record->studyMaterialError, std::optional<QString>(verdict));
            // The code is the same for each kind of verdict: the row that answers 422 with the
            // code OTHER also ends here as LECTURE_EVIDENCE.
            QCOMPARE(record->studyMaterialErrorCode, std::optional<QString>(u"LECTURE_EVIDENCE"_s));
            QVERIFY(record->lectureNotesUnavailable());
            QVERIFY(!s.controller->lectureNotesSoFar());
        }
        // Compares the whole record, so a run that only yields a message may not change even
        // updatedAt.
        if (!materialStored && verdict.isEmpty())
            QCOMPARE(*record, lecture());
        // Status requests name the session and the job the start answered with.
        for (const RecordedRequest &r : s.server.requestsTo("POST", statusPath)) {
            QCOMPARE(r.json().object().value(u"sessionId"_s).toString(), u"lec-1"_s);
            QCOMPARE(r.json().object().value(u"jobId"_s).toString(), u"j1"_s);
        }
    }

    void successRenamesAndStampsTheRecord_data()
    {
        QTest::addColumn<QString>("jobTitle");
        QTest::addColumn<QString>("title");
        QTest::newRow("job title") << u"Energy and work"_s << u"Energy and work"_s;
        QTest::newRow("empty job title keeps the record's") << QString() << u"Thermodynamics"_s;
    }

    void successRenamesAndStampsTheRecord()
    {
        QFETCH(QString, jobTitle);
        QFETCH(QString, title);
        Screen s;
        s.server.on("POST", startPath).reply(finished(jobTitle));
        waitTask(s.controller->generateLecture(lecture()));
        QCOMPARE(s.stored()->title, title);
        // The job finishes in its first reply, so no sleep has moved the clock and the stamp can
        // be compared exactly. The record started with a date in 2026, so an unstamped row would
        // fail.
        QCOMPARE(s.stored()->updatedAt, u"2027-01-15T08:00:00Z"_s);
    }

    // Waits grow with every interruption of the run, progress in between does not reset the
    // count, and resumeAt is set only while a wait lasts.
    void interruptionsCountOverTheWholeRun()
    {
        Screen s;
        s.server.on("POST", startPath).reply(httpError(503, u"Busy"_s)).reply(running());
        s.server.on("POST", statusPath)
            .reply(httpError(500, u"Oops"_s))
            .reply(running(2, 3))
            .reply(jobFailed(504, {}, u"Slow"_s));
        // After the passing failure a new job starts: it finishes.
        s.onSleep = [&s] {
            // The fifth sleep is the wait after the third interruption. Scripting the reply here
            // makes it ready for the start request that follows.
            if (s.sleeps.size() == 5)
                s.server.on("POST", startPath).reply(finished());
        };
        waitTask(s.controller->generateLecture(lecture()));

        // Start fails (10000), start reports progress (2500), status fails (20000), status reports
        // progress (2500), the job fails with 504 (30000). The third wait is 30000 and not 10000
        // because the progress in between does not reset the count.
        QCOMPARE(s.sleeps, (QList<qint64>{10000, 2500, 20000, 2500, 30000}));
        for (qsizetype i = 0; i < s.sleeps.size(); ++i) {
            // 2500 is the pause between progress checks, which is not an interruption, so resumeAt
            // must be unset there. For the others it is the start of the wait plus its length.
            const bool wait = s.sleeps.at(i) != 2500;
            QCOMPARE(s.resumeAtDuringSleeps.at(i),
                     wait ? std::optional<QDateTime>(s.nowAtSleeps.at(i).addMSecs(s.sleeps.at(i))) : std::nullopt);
        }
        QVERIFY(s.stored()->studyMaterialData);
        QCOMPARE(s.controller->lectureGenerationMessage(), QString());
        QVERIFY(s.idle());
    }

    void seventhInterruptionEndsTheRun()
    {
        Screen s;
        // One scripted reply answers all seven requests, so the test relies on the server
        // repeating its last reply.
        s.server.on("POST", startPath).reply(httpError(503, u"The service is busy."_s));
        waitTask(s.controller->generateLecture(lecture()));
        // Wait number n lasts n times 10000 ms. Six waits lie between seven requests, and the
        // seventh failure ends the run with the server's text as its message.
        QCOMPARE(s.sleeps, (QList<qint64>{10000, 20000, 30000, 40000, 50000, 60000}));
        QCOMPARE(s.server.requests().size(), 7);
        QCOMPARE(s.controller->lectureGenerationMessage(), u"The service is busy."_s);
        QVERIFY(s.idle());
        QVERIFY(!s.controller->lectureNotesState().resumeAt);

        // A new run counts from zero again and keeps the last preview until its own arrives.
        s.server.clearRequests();
        s.sleeps.clear();
        s.server.on("POST", startPath).reply(running()).reply(httpError(503, u"Busy"_s));
        s.server.on("POST", statusPath).reply(jobFailed(503, {}, u"Busy"_s));
        s.onSleep = [&s] {
            // The second sleep follows the job's failure. The new reply must take the place of the
            // 503 scripted above: if that were served, a third sleep of 20000 would appear.
            if (s.sleeps.size() == 2)
                s.server.on("POST", startPath).reply(finished());
        };
        waitTask(s.controller->generateLecture(lecture()));
        // The wait after the first interruption is 10000 again; a count carried over from the run
        // before would have ended this one.
        QCOMPARE(s.sleeps, (QList<qint64>{2500, 10000}));
    }

    void transcriptChangeEndsTheRun()
    {
        Screen s;
        s.server.on("POST", startPath).reply(running());
        s.server.on("POST", statusPath).reply(finished());
        // The edit lands during the pause after the start reply. The run has to notice it before
        // it asks for the status, which is why only the start path is expected although a finished
        // job is waiting.
        s.onSleep = [&s] {
            NativeSessionRecord edited = *s.stored();
            edited.transcript = edited.transcript.toString() + u" And one more sentence."_s;
            s.store.upsert(edited);
        };
        waitTask(s.controller->generateLecture(lecture()));
        QCOMPARE(s.paths(), QStringList{startPath});
        QCOMPARE(s.controller->lectureGenerationMessage(),
                 u"The transcript changed. Refresh the lecture before updating its notes."_s);
        QVERIFY(!s.stored()->studyMaterialData);
        // The preview of the stopped job stays shown.
        QVERIFY(s.controller->lectureNotesSoFar());
        QVERIFY(s.idle());
    }

    // A run waiting in a pause or after an interruption stops silently when the screen's
    // tasks are cancelled.
    void cancellingDuringAWait_data()
    {
        QTest::addColumn<FakeReply>("startReply");
        QTest::newRow("progress pause") << running();
        QTest::newRow("interruption wait") << httpError(503, u"Busy"_s);
    }

    void cancellingDuringAWait()
    {
        QFETCH(FakeReply, startReply);
        Screen s;
        // Without this the manual sleep would return at once and there would be no wait to cancel.
        s.holdSleeps = true;
        s.server.on("POST", startPath).reply(startReply);
        bool ended = false;
        auto run = endsWith(s.controller->generateLectureIfMissing(), &ended);
        // The start reply arrives through the event loop, so the test polls until the run has
        // entered its sleep.
        QTRY_COMPARE(s.sleeps.size(), qsizetype(1));
        QVERIFY(s.controller->isGeneratingLecture());
        s.controller->cancelScreenRuns();
        QTRY_VERIFY(ended);
        QCOMPARE(s.controller->lectureGenerationMessage(), QString());
        QVERIFY(!s.controller->lectureNotesState().resumeAt);
        QVERIFY(s.idle());
        // The only request is the start: a cancelled run must not send the status request or the
        // retry that the wait was leading to.
        QCOMPARE(s.server.requests().size(), 1);
    }

    // The generate button's run goes on after the screen has gone and still stores the material.
    void buttonRunOutlivesTheScreen()
    {
        Screen s;
        auto gate = std::make_shared<ReplyGate>();
        s.server.on("POST", startPath).reply(running());
        s.server.on("POST", statusPath).reply(finished().heldBy(gate));
        // Gives no task to wait for, so the test follows the run through the server and the store.
        s.controller->studyView()->generate();
        // The second request is the status request, held by the gate. The controller is destroyed
        // while the run waits for that reply, and the result can then only reach the store through
        // the run itself.
        QVERIFY(s.server.waitForRequests(2));
        s.controller.reset();
        gate->open();
        QTRY_VERIFY(s.stored()->studyMaterialData);
        QCOMPARE(s.stored()->title, u"Energy and work"_s);
    }

    void screenRunEndsWithTheScreen()
    {
        Screen s;
        s.holdSleeps = true;
        s.server.on("POST", startPath).reply(running());
        bool ended = false;
        auto run = endsWith(s.controller->generateLectureIfMissing(), &ended);
        QTRY_COMPARE(s.sleeps.size(), qsizetype(1));
        // Started by generateLectureIfMissing, the run belongs to the screen: destroying the
        // controller has to cancel its wait, or the held sleep would never end.
        s.controller.reset();
        QTRY_VERIFY(ended);
        QCOMPARE(s.server.requests().size(), 1);
    }

    void startChecks()
    {
        Screen s;
        auto gate = std::make_shared<ReplyGate>();
        s.server.on("POST", startPath).reply(finished().heldBy(gate));
        bool ended = false;
        auto first = endsWith(s.controller->generateLecture(lecture()), &ended);
        // A second start while one runs changes nothing.
        waitTask(s.controller->generateLecture(lecture()));
        QVERIFY(s.controller->isGeneratingLecture());
        gate->open();
        QTRY_VERIFY(ended);
        QCOMPARE(s.server.requests().size(), 1);

        // Nor does a start by someone who may not manage the lecture.
        s.server.clearRequests();
        s.canManage = false;
        waitTask(s.controller->generateLecture(lecture()));
        QCOMPARE(s.server.requests().size(), 0);
        QVERIFY(!s.controller->isGeneratingLecture());
    }

    void automaticStart_data()
    {
        QTest::addColumn<NativeSessionRecord>("record");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("starts");

        const NativeSessionRecord plain = lecture();
        QTest::newRow("no material") << plain << true << true;
        QTest::newRow("signed out") << plain << false << false;
        NativeSessionRecord meeting = plain;
        meeting.capturePurpose = NativeCapturePurpose::Meeting;
        QTest::newRow("a meeting") << meeting << true << false;
        NativeSessionRecord stale = plain;
        // Its fingerprint cannot match, but material is present, so nothing counts as missing and
        // a refresh is left to the user.
        stale.studyMaterialData = bytes(QJsonObject{{u"sourceFingerprint"_s, u"old"_s}});
        QTest::newRow("stale material") << stale << true << false;
        NativeSessionRecord blank = plain;
        blank.transcript = u" \n\t "_s;
        QTest::newRow("blank transcript") << blank << true << false;
        NativeSessionRecord verdict = plain;
        verdict.studyMaterialError = u"This recording has no lecture content."_s;
        verdict.studyMaterialErrorCode = u"LECTURE_EVIDENCE"_s;
        QTest::newRow("standing verdict") << verdict << true << false;
        NativeSessionRecord staleVerdict = verdict;
        // Keeps the LECTURE_EVIDENCE code and differs from the row above only in its text. The
        // text alone decides that this verdict no longer stands and the run may start.
        staleVerdict.studyMaterialError = u"No lecture notes were found. The transcript does not contain teaching content "
                                   u"that could be turned into notes."_s;
        QTest::newRow("verdict of the old wording") << staleVerdict << true << true;
    }

    void automaticStart()
    {
        QFETCH(NativeSessionRecord, record);
        QFETCH(bool, signedIn);
        QFETCH(bool, starts);
        Screen s(record);
        // Screen's constructor signs in, so the signed-out row has to change the account
        // afterwards.
        s.account.signedIn = signedIn;
        // The job finishes in its first reply, so a run that starts sends exactly one request and
        // the count tells whether it did.
        s.server.on("POST", startPath).reply(finished());
        waitTask(s.controller->generateLectureIfMissing());
        QCOMPARE(s.server.requests().size(), starts ? 1 : 0);
    }

    // ---- Check-off ----

    void checkOffSendsTheOppositeMarkAndStoresTheReply_data()
    {
        QTest::addColumn<bool>("done");
        QTest::newRow("open task") << false;
        QTest::newRow("done task") << true;
    }

    void checkOffSendsTheOppositeMarkAndStoresTheReply()
    {
        QFETCH(bool, done);
        NativeSessionRecord record = lecture();
        const QJsonArray before{QJsonObject{{u"id"_s, u"a1"_s}, {u"title"_s, u"Read chapter 3"_s}, {u"done"_s, done}}};
        const QJsonArray after{QJsonObject{{u"id"_s, u"a1"_s}, {u"title"_s, u"Read chapter 3"_s}, {u"done"_s, !done}}};
        record.studyMaterialData = bytes(currentMaterial(transcript, before));
        // Present beforehand so that the check below can show a successful save clearing it to an
        // empty string.
        record.studyMaterialError = u"An earlier failure."_s;
        Screen s(record);
        auto gate = std::make_shared<ReplyGate>();
        s.server.on("POST", actionPath)
            .reply(FakeReply::json(QJsonObject{{u"material"_s, currentMaterial(transcript, after)}}).heldBy(gate));

        s.controller->studyView()->setTab(u"Actions"_s);
        // Passes only the task's id, so the controller has to look up its current mark: an open
        // task must send done as true, a done one as false.
        s.controller->studyView()->toggle(u"a1"_s);
        QVERIFY(s.server.waitForRequests(1));
        QCOMPARE(s.controller->savingLectureActionID(), std::optional<QString>(u"a1"_s));
        // One save at a time, for this task and any other.
        waitTask(s.controller->toggleLectureAction(NativeLectureMaterial::Action{.id = u"a2"_s}, record));
        gate->open();
        QTRY_VERIFY(!s.controller->savingLectureActionID());

        QCOMPARE(s.server.requests().size(), 1);
        const QJsonObject body = s.server.lastRequest().json().object();
        QCOMPARE(body.value(u"sessionId"_s).toString(), u"lec-1"_s);
        QCOMPARE(body.value(u"actionId"_s).toString(), u"a1"_s);
        QCOMPARE(body.value(u"done"_s), QJsonValue(!done));
        QCOMPARE(s.server.lastRequest().header("Authorization"), QByteArray("Bearer tok"));
        const auto stored = s.stored();
        // The mark is read from the stored material, so it comes from the server's reply and not
        // from a change made only on the screen.
        QCOMPARE(NativeLectureMaterial::fromData(stored->studyMaterialData).actions().value(0).done, !done);
        QCOMPARE(stored->studyMaterialError, std::optional<QString>(QString()));
        QCOMPARE(s.controller->lectureGenerationMessage(), QString());
    }

    void checkOffFailures_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("editTranscript");
        QTest::addColumn<QString>("message");
        // Shared by the rows whose reply succeeds but whose material is a list, a text or absent:
        // only an object is accepted as material.
        const QString invalid = u"Tovrin sent an unexpected reply. Try again."_s;
        QTest::newRow("material is a list") << FakeReply::json(QJsonObject{{u"material"_s, QJsonArray{}}}) << false
                                            << invalid;
        QTest::newRow("material is text") << FakeReply::json(QJsonObject{{u"material"_s, u"done"_s}}) << false
                                          << invalid;
        QTest::newRow("no material") << FakeReply::json(QJsonObject{{u"ok"_s, true}}) << false << invalid;
        QTest::newRow("backend failure") << httpError(500, u"Saving failed."_s) << false << u"Saving failed."_s;
        QTest::newRow("backend failure without text")
            << FakeReply::withStatus(500) << false << u"The action could not be saved. Try again."_s;
        // The reply is well formed, but its fingerprint belongs to the transcript as it was when
        // the save began. Storing it would put outdated material into the edited record.
        QTest::newRow("transcript changed meanwhile")
            << FakeReply::json(QJsonObject{{u"material"_s, currentMaterial(transcript)}}) << true
            << u"The lecture changed while saving. Open it again to refresh."_s;
    }

    void checkOffFailures()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, editTranscript);
        QFETCH(QString, message);
        NativeSessionRecord record = lecture();
        record.studyMaterialData = bytes(currentMaterial(transcript, {QJsonObject{{u"id"_s, u"a1"_s}}}));
        Screen s(record);
        auto gate = std::make_shared<ReplyGate>();
        s.server.on("POST", actionPath).reply(reply.heldBy(gate));
        bool ended = false;
        auto run = endsWith(s.controller->toggleLectureAction(NativeLectureMaterial::Action{.id = u"a1"_s}, record), &ended);
        // The request has to be on its way before the transcript is edited, so that the change
        // falls between sending and the reply.
        QVERIFY(s.server.waitForRequests(1));
        // A failed save may leave no trace in the row: what is expected is the original record, or
        // the edited one exactly as the test stored it.
        NativeSessionRecord expected = record;
        if (editTranscript) {
            expected.transcript = expected.transcript.toString() + u" More."_s;
            s.store.upsert(expected);
        }
        gate->open();
        QTRY_VERIFY(ended);
        QCOMPARE(s.controller->lectureGenerationMessage(), message);
        QVERIFY(!s.controller->savingLectureActionID());
        QCOMPARE(*s.stored(), expected);
    }

    void checkOffRefusals()
    {
        NativeSessionRecord record = lecture();
        // The task exists in this material, but the fingerprint is that of another text, so the
        // check-off is refused before a request is sent.
        record.studyMaterialData = bytes(currentMaterial(u"another transcript"_s, {QJsonObject{{u"id"_s, u"a1"_s}}}));
        Screen s(record);
        waitTask(s.controller->toggleLectureAction(NativeLectureMaterial::Action{.id = u"a1"_s}, record));
        QCOMPARE(s.server.requests().size(), 0); // stale material

        record.studyMaterialData = bytes(currentMaterial(transcript, {QJsonObject{{u"id"_s, u"a1"_s}}}));
        s.canManage = false;
        waitTask(s.controller->toggleLectureAction(NativeLectureMaterial::Action{.id = u"a1"_s}, record));
        QCOMPARE(s.server.requests().size(), 0);
        QVERIFY(!s.controller->savingLectureActionID());
    }

    // The study page's source and ask requests reach the screen, a source as its passage.
    void studyPageRequests()
    {
        NativeSessionRecord record = lecture();
        NativeTranscriptSegment one;
        // The double space and the capitals differ from the request below on purpose. Matching has
        // to ignore case and runs of whitespace, yet hand on the segment's text unchanged.
        one.text = u"Heat added minus  WORK done."_s;
        record.transcriptSegments = {one};
        Screen s(record);
        QStringList sources, asks;
        connect(s.controller.get(), &SessionLectureController::sourceRequested, this, [&](const QString &q) { sources << q; });
        connect(s.controller.get(), &SessionLectureController::askRequested, this, [&](const QString &q) { asks << q; });
        s.controller->studyView()->source(u"  heat added minus work  "_s);
        // No segment contains this, so the request itself is passed on, with its outer spaces
        // removed.
        s.controller->studyView()->source(u"  not said  "_s);
        s.controller->studyView()->ask(u"Why?"_s);
        QCOMPARE(sources, (QStringList{u"Heat added minus  WORK done."_s, u"not said"_s}));
        QCOMPARE(asks, QStringList{u"Why?"_s});
    }
};

// Sets up the application whose event loop the coroutines and the fake server need. The moc file
// is included after it because the class with Q_OBJECT is declared in this source and not in a
// header.
QTEST_MAIN(TestSessionLecture)
#include "tst_sessionlecture.moc"
