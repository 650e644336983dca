/*
 * Feeds a NativeCaptureJobPoller scripted answers and checks how its poll ends. The poller reaches
 * its surroundings through a Services struct of callbacks, so each test fills that struct with
 * lambdas over local counters, runs one poll to its end and compares what the lambdas recorded.
 * Sleeps return at once and the clock stands at 0, which leaves the order of the answers to decide
 * the ending. The first test is a table, while the other two cover a poll stopped from outside and
 * a job that is deleted or gone before the first request.
 */
#include "uploads/NativeCaptureJobPoller.h"

#include "FakeAccount.h"
#include "WaitTask.h"

#include <QJsonDocument>
#include <QtTest>

#include <stdexcept>

using Kind = NativeCaptureJobPoller::Ending::Kind;
using TovrinNativeCaptureAPI::StatusPayload;

// Table columns travel through Qt's meta-type system, so both types are declared to it before
// addColumn and QFETCH use them.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(StatusPayload)

namespace {

// One answer of the job endpoint: a status and its JSON, or a request that failed (status -1).
StatusPayload answer(int status, const char *json = "{}")
{
    // JSON that does not parse becomes an empty object without an error, so a typo in a row's text
    // shows up as a wrong ending.
    return {status, QJsonDocument::fromJson(json).object()};
}

// The -1 is a marker for the captureJob lambda in endings(), which turns it into an exception; the
// poller is not handed this status.
const StatusPayload unreachable{-1, {}};

} // namespace

class TestCaptureJobPoller : public QObject
{
    Q_OBJECT

private slots:
    void endings_data();
    void endings();
    void stoppedPollEndsSilently();
    void deletedOrGoneJobEndsTheFirstStep();
};

void TestCaptureJobPoller::endings_data()
{
    QTest::addColumn<QList<StatusPayload>>("answers");
    QTest::addColumn<QString>("renewedToken");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("renewals");

    // The session id s1 is compared again at the end of endings() for each finished row, so both
    // places change together.
    const auto done = answer(200, R"({"session":{"id":"s1"},"job":{"status":"complete"}})");
    const auto working = answer(202, R"({"job":{"status":"running","stage":"summarizing"}})");
    QTest::newRow("finished") << QList{working, done} << "" << Kind::finished << "" << 0;
    // Paired with the next row: errorStatus 500 ends as failed and 422 as failedForGood. This row
    // also shows the server's own "Busy." used as the message, where the next one falls back to a
    // fixed sentence.
    QTest::newRow("failed, worth another attempt")
        << QList{answer(200, R"({"job":{"status":"failed","errorStatus":500},"error":"Busy."})")} << ""
        << Kind::failed << "Busy." << 0;
    QTest::newRow("failed for good, default sentence")
        << QList{answer(200, R"({"job":{"status":"failed","errorStatus":422}})")} << "" << Kind::failedForGood
        << "The recording could not be processed." << 0;
    QTest::newRow("an error without a session") << QList{answer(200, R"({"error":"Nope."})")} << "" << Kind::failed
                                                << "Nope." << 0;
    QTest::newRow("audio asked for again") << QList{answer(202, R"({"uploadNeeded":true})")} << ""
                                           << Kind::uploadNeeded << "" << 0;
    // Not-found answers add up over the poll, other answers between them or not.
    QTest::newRow("job not found three times")
        << QList{answer(404), working, answer(404), answer(404)} << "" << Kind::uploadNeeded << "" << 0;
    QTest::newRow("renewed token, then done") << QList{answer(401), done} << "renewed" << Kind::finished << "" << 1;
    // The renewal is spent on the first 401, and a second 401 straight after it ends the poll, so
    // two requests go with one renewal.
    QTest::newRow("refused again after the renewal")
        << QList{answer(401), answer(401)} << "renewed" << Kind::refused << "" << 1;
    // An empty token means the renewal brought nothing. The attempt still counts as 1, but the
    // request is not repeated.
    QTest::newRow("no renewed token") << QList{answer(401)} << "" << Kind::refused << "" << 1;
    // The running answer between the two refusals allows a second renewal: four requests, two
    // renewals, and the poll still finishes.
    QTest::newRow("refusals apart renew each time")
        << QList{answer(401), working, answer(401), done} << "renewed" << Kind::finished << "" << 2;

    // Together the next two rows fix the limit at 15 failures in a row. The first ends on exactly
    // its fifteenth request; the second has 28 failures, but the answer after the first 14 starts
    // the count again, so request 30 finishes it.
    QList<StatusPayload> silent(15, unreachable);
    QTest::newRow("fifteen failed requests in a row") << silent << "" << Kind::unanswered << "" << 0;
    QList<StatusPayload> recovering(14, unreachable);
    recovering << working << QList<StatusPayload>(14, unreachable) << done;
    QTest::newRow("an answer resets the failures") << recovering << "" << Kind::finished << "" << 0;
}

void TestCaptureJobPoller::endings()
{
    QFETCH(QList<StatusPayload>, answers);
    QFETCH(QString, renewedToken);
    QFETCH(Kind, kind);
    QFETCH(QString, message);
    QFETCH(int, renewals);

    FakeAccount account;
    account.accessToken = QStringLiteral("current");
    account.refreshedToken = renewedToken;
    // Taken before the poll, because captureJob removes each answer it gives and the list is empty
    // by the end.
    const int answerCount = answers.size();
    int stagesAsked = 0;
    for (const StatusPayload &a : std::as_const(answers))
        stagesAsked += a.payload.value(QLatin1String("job")).toObject().contains(QLatin1String("stage")) ? 1 : 0;
    int calls = 0;
    QStringList stages;
    std::optional<NativeCaptureJobPoller::Ending> ending;
    // The lambda needs the poller, and the poller is built from the struct that holds the lambda.
    // The pointer breaks that circle and must be set before poll() starts.
    NativeCaptureJobPoller *poller = nullptr;

    NativeCaptureJobPoller::Services s;
    s.jobSaved = [](const QString &) { return true; };
    s.deleted = [](const QString &) { return false; };
    s.captureJob = [&](QString, AccountGrant) -> QCoro::Task<StatusPayload> {
        ++calls;
        if (answers.isEmpty()) {
            // More asks than the row expects: end the poll so the row fails on its ending.
            poller->stop(QStringLiteral("cap-1"));
            throw std::runtime_error("no more answers");
        }
        const StatusPayload next = answers.takeFirst();
        // Thrown inside the coroutine, so the exception reaches the poller where it awaits the
        // task, as a failed request would.
        if (next.status < 0)
            throw std::runtime_error("offline");
        co_return next;
    };
    s.renewedGrant = [&]() -> QCoro::Task<AccountGrant> {
        // This name hides the request counter outside. Going through AccountCalls lets the fake
        // account count the renewal in refreshCalls.
        const AccountCalls calls(&account);
        co_return co_await calls.renewedGrant();
    };
    s.sleep = [](double) -> QCoro::Task<> { co_return; };
    s.monotonicMs = [] { return qint64(0); };
    s.stage = [&](const QString &, NativeCaptureServerStage stage) {
        stages.append(nativeCaptureServerStageText(stage));
    };
    s.ended = [&](NativeCaptureUploadJob, NativeCaptureJobPoller::Ending e) -> QCoro::Task<> {
        ending = e;
        co_return;
    };
    // Declared after the locals that the lambdas hold by reference, so it is destroyed before
    // them.
    NativeCaptureJobPoller jobPoller(s);
    poller = &jobPoller;

    NativeCaptureUploadJob job;
    job.captureId = QStringLiteral("cap-1");
    waitTask(jobPoller.poll(job, AccountGrant()));

    QVERIFY(ending.has_value());
    QCOMPARE(ending->kind, kind);
    QCOMPARE(ending->message, message);
    // Equality works both ways: a poll that ends early leaves answers unused, and one that asks
    // too often counts past the script.
    QCOMPARE(calls, answerCount);
    QCOMPARE(account.refreshCalls, renewals);
    QVERIFY(!jobPoller.isPolling(job.captureId));
    if (kind == Kind::finished)
        QCOMPARE(ending->reply.value(QLatin1String("session")).toObject().value(QLatin1String("id")).toString(),
                 QStringLiteral("s1"));
    // Builds the expected list as that many copies of one text; a row without a stage in its
    // answers expects an empty list.
    QCOMPARE(stages, QStringList(stagesAsked, QStringLiteral("summarizing")));
}

// A poll the queue let go of (the job dropped or cancelled) says nothing when it wakes.
void TestCaptureJobPoller::stoppedPollEndsSilently()
{
    int calls = 0;
    bool ended = false;
    NativeCaptureJobPoller *poller = nullptr;
    NativeCaptureJobPoller::Services s;
    s.jobSaved = [](const QString &) { return true; };
    s.captureJob = [&](QString id, AccountGrant) -> QCoro::Task<StatusPayload> {
        ++calls;
        poller->stop(id); // stopped while its request was on the way
        // The answer holds a finished session, so without the stop this poll would have an ending
        // to report. That makes the silence checked below the effect of stop().
        co_return answer(200, R"({"session":{"id":"s1"}})");
    };
    s.sleep = [](double) -> QCoro::Task<> { co_return; };
    s.monotonicMs = [] { return qint64(0); };
    s.ended = [&](NativeCaptureUploadJob, NativeCaptureJobPoller::Ending) -> QCoro::Task<> {
        ended = true;
        co_return;
    };
    NativeCaptureJobPoller jobPoller(s);
    poller = &jobPoller;
    NativeCaptureUploadJob job;
    job.captureId = QStringLiteral("cap-1");
    waitTask(jobPoller.poll(job, AccountGrant()));
    QCOMPARE(calls, 1);
    QVERIFY(!ended);
    QVERIFY(!jobPoller.isPolling(job.captureId));
}

void TestCaptureJobPoller::deletedOrGoneJobEndsTheFirstStep()
{
    // The first pass has the job both saved and deleted and expects deleted, so the deletion
    // outranks the saved file. The second has it neither saved nor deleted and expects gone.
    for (const bool deleted : {true, false}) {
        int calls = 0;
        std::optional<NativeCaptureJobPoller::Ending> ending;
        NativeCaptureJobPoller::Services s;
        s.jobSaved = [deleted](const QString &) { return deleted; }; // a deleted job is still on disk
        s.deleted = [deleted](const QString &) { return deleted; };
        s.captureJob = [&](QString, AccountGrant) -> QCoro::Task<StatusPayload> {
            ++calls;
            co_return answer(202);
        };
        s.sleep = [](double) -> QCoro::Task<> { co_return; };
        s.monotonicMs = [] { return qint64(0); };
        s.ended = [&](NativeCaptureUploadJob, NativeCaptureJobPoller::Ending e) -> QCoro::Task<> {
            ending = e;
            co_return;
        };
        NativeCaptureJobPoller jobPoller(s);
        NativeCaptureUploadJob job;
        job.captureId = QStringLiteral("cap-1");
        waitTask(jobPoller.poll(job, AccountGrant()));
        QVERIFY(ending.has_value());
        QCOMPARE(ending->kind, deleted ? Kind::deleted : Kind::gone);
        // Both checks come before the first request, so the 202 scripted above is not asked for.
        QCOMPARE(calls, 0);
    }
}

QTEST_GUILESS_MAIN(TestCaptureJobPoller)
#include "tst_capturejobpoller.moc"
