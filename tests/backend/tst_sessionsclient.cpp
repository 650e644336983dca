// The sessions client: each call kind × an answer of 200 or 401. Every call puts the token its
// kind takes on its request (the stored one, or the current one for the seen sessions, the
// sidebar's pins and the capture job); a refused one is never renewed nor sent again, and the refusal reaches the caller.
#include "backend/sessions/SessionsClient.h"

#include "ApiTestHelpers.h"
#include "FakeAccount.h"

#include <QJsonArray>
#include <QTest>

namespace {

// The call; the HTTP status it hands back when its answer carries one (0 for the others).
using Run = std::function<QCoro::Task<int>(const SessionsClient &)>;

// One row of the table: what to call, what the server says to it and what the request must look
// like. The test body is the same for each call, so a new client call is covered by adding a row
// here.
struct Call
{
    const char *name;
    // Compared as a prefix of the request target, so a query string or further path after it does
    // not matter.
    const char *path;  // the route the call takes
    // Sent only in the 200 case. It must have enough of the shape the call parses, since the test
    // then expects a value and no error.
    QJsonValue answer; // what the server answers when it accepts
    // "Bearer s" is the stored token and "Bearer c" the one the account hands out as current.
    // "Bearer r", the refreshed token, is expected by no row.
    const char *token; // the Authorization header it must carry
    // The lambdas capture nothing and take the client by reference, so the client has to outlive
    // the task. The test sees to this by running the task to its end while the client is still in
    // scope.
    Run run;
};

// The owner is the user id the test signs in with, so the record belongs to the signed-in account.
NativeSessionRecord shared()
{
    NativeSessionRecord record;
    record.id = QStringLiteral("s1");
    record.title = QStringLiteral("Weekly sync");
    record.ownerUserId = QStringLiteral("owner-1");
    return record;
}

// Built once and returned by reference. The data function passes a row's index rather than the
// row, so both functions must see the same list in the same order.
const QList<Call> &calls()
{
    static const QList<Call> list{
        {"rename", "/api/session-rename",
         QJsonObject{{"session", QJsonObject{{"id", "s1"}, {"updated_at", "2025-03-01T10:00:00Z"}, {"data", QJsonObject{}}}}},
         "Bearer s", [](const SessionsClient &c) -> QCoro::Task<int> {
             // Arguments are named locals here and in the rows below: they live in the coroutine's
             // frame, so they are still there when the call resumes after its answer.
             const QString id = QStringLiteral("s1"), title = QStringLiteral("New");
             co_await c.renameSession(id, title);
             co_return 0;
         }},
        {"speaker names", "/api/session-speakers", QJsonObject{}, "Bearer s",
         [](const SessionsClient &c) -> QCoro::Task<int> {
             const QMap<QString, QString> names{{QStringLiteral("Speaker 1"), QStringLiteral("Ana")}};
             const NativeSessionRecord record = shared();
             co_await c.saveSpeakerNames(record, names);
             co_return 0;
         }},
        {"delete", "/api/session", QJsonObject{}, "Bearer s",
         [](const SessionsClient &c) -> QCoro::Task<int> {
             const QString id = QStringLiteral("s1");
             co_await c.deleteSession(id);
             co_return 0;
         }},
        // The grant taken first, renewed when due: the stored token, as the removal sends it.
        {"delete with a grant", "/api/session", QJsonObject{}, "Bearer s",
         [](const SessionsClient &c) -> QCoro::Task<int> {
             const QString id = QStringLiteral("s1");
             // Taking the grant must add no request and no refresh in this test, because the
             // checks at the end allow one request and zero refreshes for this row too. The grant
             // is then handed on explicitly instead of being looked up by the call.
             const AccountGrant grant = co_await c.grantAfterDueRenewal();
             co_await c.deleteSession(id, grant);
             co_return 0;
         }},
        {"leave a share with a grant", "/api/session-share", QJsonObject{}, "Bearer s",
         [](const SessionsClient &c) -> QCoro::Task<int> {
             const NativeSessionRecord record = shared();
             const AccountGrant grant = co_await c.grantAfterDueRenewal();
             co_await c.removeSharedSession(record, grant);
             co_return 0;
         }},
        {"leave a share", "/api/session-share", QJsonObject{}, "Bearer s",
         [](const SessionsClient &c) -> QCoro::Task<int> {
             const NativeSessionRecord record = shared();
             co_await c.removeSharedSession(record);
             co_return 0;
         }},
        {"share", "/api/session-share", QJsonObject{{"notice", "Invite sent."}}, "Bearer s",
         [](const SessionsClient &c) -> QCoro::Task<int> {
             const NativeSessionRecord record = shared();
             const QString email = QStringLiteral("ana@example.com");
             co_await c.shareSession(record, email);
             co_return 0;
         }},
        {"share recipients", "/api/session-share", QJsonObject{{"people", QJsonArray{}}}, "Bearer s",
         [](const SessionsClient &c) -> QCoro::Task<int> {
             const NativeSessionRecord record = shared();
             co_await c.shareRecipients(record);
             co_return 0;
         }},
        {"stop sharing", "/api/session-share", QJsonObject{}, "Bearer s",
         [](const SessionsClient &c) -> QCoro::Task<int> {
             const NativeSessionRecord record = shared();
             const QString email = QStringLiteral("ana@example.com");
             co_await c.stopSharing(record, email);
             co_return 0;
         }},
        // Never fails: a refusal comes back as "unknown" (the empty address), counted as its 401.
        {"invitation check", "/api/invite-link-check", QJsonObject{{"invitedEmail", "ana@example.com"}}, "Bearer s",
         [](const SessionsClient &c) -> QCoro::Task<int> {
             TovrinNativeCaptureAPI::InviteLink link;
             link.itemId = QStringLiteral("s1");
             link.invite = QStringLiteral("code-1");
             const QString invited = co_await c.invitedEmail(link);
             // The call reports a refusal as an empty address rather than an error, so it is
             // turned into 401 here to pass the common check. The accepted answer therefore
             // carries an address that is not empty.
             co_return invited.isEmpty() ? 401 : 0;
         }},
        {"one session", "/rest/v1/tovrin_sessions", QJsonArray{}, "Bearer s",
         [](const SessionsClient &c) -> QCoro::Task<int> {
             const QString id = QStringLiteral("s1");
             co_await c.loadSession(id);
             co_return 0;
         }},
        {"retry the notes job", "/api/jobs/job-1/retry", QJsonObject{}, "Bearer s",
         [](const SessionsClient &c) -> QCoro::Task<int> {
             const QString id = QStringLiteral("job-1");
             // This call hands back the reply itself, so a refusal arrives as a status and not as
             // an error. Returning that status lets the test see the 401.
             const auto reply = co_await c.retryJob(id);
             co_return reply.status;
         }},
        {"a capture job", "/api/jobs/job-1", QJsonObject{{"status", "running"}}, "Bearer c",
         [](const SessionsClient &c) -> QCoro::Task<int> {
             // The same job route as the retry above but without its last part, and with the other
             // token: the retry takes the stored one, this call the current one.
             const QString id = QStringLiteral("job-1");
             const auto reply = co_await c.captureJob(id);
             co_return reply.status;
         }},
        {"check off a lecture action", "/api/lecture-action", QJsonObject{{"material", QJsonObject{}}}, "Bearer s",
         [](const SessionsClient &c) -> QCoro::Task<int> {
             const QString id = QStringLiteral("s1"), action = QStringLiteral("a1");
             co_await c.checkOffLectureAction(id, action, true);
             co_return 0;
         }},
        {"sidebar pins", "/api/account/pins", QJsonObject{{"pins", QJsonObject{}}}, "Bearer c",
         [](const SessionsClient &c) -> QCoro::Task<int> {
             co_await c.sidebarPins();
             co_return 0;
         }},
        {"pin a row", "/api/account/pins", QJsonObject{{"pins", QJsonObject{}}}, "Bearer c",
         [](const SessionsClient &c) -> QCoro::Task<int> {
             // With an id and a flag the call uses the same route and the same current token as
             // the plain sidebarPins() above, so both forms share one expected answer.
             const std::optional<QString> id = QStringLiteral("s1");
             co_await c.sidebarPins(id, true);
             co_return 0;
         }},
        {"seen sessions", "/api/account/session-seen", QJsonObject{{"ids", QJsonArray{}}}, "Bearer c",
         [](const SessionsClient &c) -> QCoro::Task<int> {
             co_await c.seenSessions();
             co_return 0;
         }},
    };
    return list;
}

} // namespace

class TestSessionsClient : public QObject
{
    Q_OBJECT
private slots:
    // Crosses every call with both answers, giving row names such as "rename, 200" and "rename,
    // 401". A call added to the list gets both cases without a change here.
    void callKindTimesRefusal_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("status");
        for (int i = 0; i < calls().size(); ++i)
            for (int status : {200, 401})
                QTest::addRow("%s, %d", calls().at(i).name, status) << i << status;
    }
    void callKindTimesRefusal()
    {
        QFETCH(int, call);
        QFETCH(int, status);
        const Call &c = calls().at(call);

        FakeServer server;
        const BundleKeys keys = configureServices(server.baseUrl(), server.url("/"), "anon");
        // The answer for the call's route; a second request would show a retry.
        server.setFallback([&](const RecordedRequest &request) {
            // Another route gets 404, so a call that goes astray fails in the 200 case as an error
            // with its own text instead of being answered as if it had asked correctly.
            if (!request.target.startsWith(QLatin1String(c.path)))
                return FakeReply::json(QJsonObject{{"error", "unexpected route"}}, 404);
            return status == 200 ? FakeReply::json(c.answer, 200)
                                 : FakeReply::json(QJsonObject{{"error", "Session expired"}}, 401);
        });
        FakeAccount account;
        // The three tokens differ on purpose of the check: "s" stored, "c" current, "r" after a
        // refresh. The header on the recorded request thus tells which source the call used.
        account.signIn(QStringLiteral("owner-1"), QStringLiteral("s"), QStringLiteral("me@example.com"));
        account.onCurrent = []() -> QCoro::Task<QString> { co_return QStringLiteral("c"); };
        account.refreshedToken = QStringLiteral("r");

        const SessionsClient client(&account);
        // Runs the call to its end before anything is checked. The outcome keeps "finished" apart
        // from value and error, so a call that hangs is not mistaken for one that was refused.
        const auto outcome = runTask(c.run(client));

        // A refusal surfaces: as the call's error, or as the status of an answer that carries one.
        QVERIFY(outcome.finished);
        if (status == 200)
            QVERIFY2(outcome.value, qPrintable(describe(outcome.error)));
        else
            QVERIFY(outcome.error || (outcome.value && *outcome.value == 401));
        // Zero requests would mean the call gave up before asking, two that it was sent again
        // after the 401. This check also comes first because the lines below read the first
        // request.
        QCOMPARE(server.requests().size(), 1);
        QVERIFY2(server.requests().first().target.startsWith(QLatin1String(c.path)), qPrintable(server.requests().first().target));
        QCOMPARE(QString::fromUtf8(server.requests().first().header("Authorization")), QString::fromLatin1(c.token));
        // Counted apart from the requests to the server: a refresh goes through the fake account
        // and would not show up in the list above.
        QCOMPARE(account.refreshCalls, 0);
    }
};

QTEST_GUILESS_MAIN(TestSessionsClient)
#include "tst_sessionsclient.moc"
