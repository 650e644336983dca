// The discussions client: every call kind takes the token held now and a refusal is never
// renewed and retried.
#include "backend/discussions/DiscussionsClient.h"
#include "support/BundleKeys.h"
#include "support/FakeAccount.h"
#include "support/FakeServer.h"
#include "support/TaskThrows.h"

#include <QTest>
#include <functional>

namespace {

using Call = std::function<QCoro::Task<>(const DiscussionsClient &client)>;

// Fills in just the id and the owner, which stand in for the two strings the project calls take.
// The session rows build a fresh record inside their coroutine, so it lives until the awaited call
// has finished.
NativeSessionRecord sessionRecord()
{
    NativeSessionRecord record;
    record.id = QStringLiteral("s1");
    record.ownerUserId = QStringLiteral("user-7");
    return record;
}

} // namespace

// QtTest keeps table cells as type-erased values, so Call has to be known to the meta-type system
// before addColumn and QFETCH use it. The macro specialises a global template and therefore stands
// outside the anonymous namespace.
Q_DECLARE_METATYPE(Call)

class TestDiscussionsClient : public QObject
{
    Q_OBJECT

private slots:
    void refusedOnce_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Call>("call");

        // The row lambdas are coroutines without captures. Captures would live in the closure, not
        // in the coroutine frame, so keep it that way when adding a row. The client comes in by
        // reference and must outlive the task.
        QTest::newRow("project read") << QByteArray("GET") << "/api/project-discussion"
                                      << Call([](const DiscussionsClient &client) -> QCoro::Task<> {
                                             co_await client.projectThread(QStringLiteral("p1"), QStringLiteral("user-7"),
                                                                           QString());
                                         });
        QTest::newRow("project post") << QByteArray("POST") << "/api/project-discussion"
                                      << Call([](const DiscussionsClient &client) -> QCoro::Task<> {
                                             co_await client.postToProject(QStringLiteral("p1"), QStringLiteral("user-7"),
                                                                           QStringLiteral("Hello"));
                                         });
        QTest::newRow("project delete") << QByteArray("DELETE") << "/api/project-discussion"
                                        << Call([](const DiscussionsClient &client) -> QCoro::Task<> {
                                               co_await client.deleteFromProject(
                                                   QStringLiteral("p1"), QStringLiteral("user-7"), QStringLiteral("m1"));
                                           });
        QTest::newRow("session read") << QByteArray("GET") << "/api/session-discussion"
                                      << Call([](const DiscussionsClient &client) -> QCoro::Task<> {
                                             co_await client.sessionThread(sessionRecord(), QString());
                                         });
        QTest::newRow("session post") << QByteArray("POST") << "/api/session-discussion"
                                      << Call([](const DiscussionsClient &client) -> QCoro::Task<> {
                                             co_await client.postToSession(sessionRecord(), QStringLiteral("Hello"));
                                         });
        QTest::newRow("session delete") << QByteArray("DELETE") << "/api/session-discussion"
                                        << Call([](const DiscussionsClient &client) -> QCoro::Task<> {
                                               co_await client.deleteFromSession(sessionRecord(), QStringLiteral("m1"));
                                           });
        QTest::newRow("report") << QByteArray("POST") << "/api/discussion-report"
                                << Call([](const DiscussionsClient &client) -> QCoro::Task<> {
                                       // A named local sits in the coroutine frame, so the body
                                       // stays alive across the suspension in the next statement,
                                       // however report takes its argument.
                                       const QJsonObject body{{"messageId", "m1"}};
                                       co_await client.report(body);
                                   });
        QTest::newRow("block") << QByteArray("POST") << "/api/discussion-blocks"
                               << Call([](const DiscussionsClient &client) -> QCoro::Task<> {
                                      co_await client.block(QStringLiteral("u2"), QStringLiteral("Dana"));
                                  });
    }
    // Runs one row against a server that answers 401 and checks three things: the call fails, a
    // single request went out, and it carried the token the account held at that moment.
    void refusedOnce()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(Call, call);

        FakeServer server;
        server.on(method, path, FakeReply::json(QJsonObject{{"error", "Sign in again."}}, 401));
        // Named so that it lasts to the end of the function; an unnamed temporary would be
        // destroyed before the call is made.
        const BundleKeys keys(server.baseUrl());
        FakeAccount account;
        // Three token sources get three different strings: "stored" from sign-in,
        // "renewed-when-due" from onCurrent and "renewed" from a refresh. The Authorization header
        // checked below thus tells which one was sent.
        account.signIn("user-7", "stored", "me@example.com");
        account.onCurrent = []() -> QCoro::Task<QString> { co_return QStringLiteral("renewed-when-due"); };
        account.refreshedToken = QStringLiteral("renewed");

        const DiscussionsClient client(&account);
        QVERIFY(taskThrows(call(client)));
        // Compared before first() is used: a failing QCOMPARE leaves the function, so first() is
        // not reached on an empty list.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().path(), path);
        QCOMPARE(server.requests().first().header("Authorization"), QByteArray("Bearer stored"));
        QCOMPARE(account.refreshCalls, 0);
    }

    // Signed out (the account's session check would throw) or with the account gone, the
    // renewal before a step asks nothing and passes.
    void renewIfDueSignedOut()
    {
        // Held by a raw pointer so that the account can be deleted while the client still exists.
        // The second renewIfDue call must notice that its account is gone instead of reaching
        // through the old pointer.
        auto *account = new FakeAccount;
        const DiscussionsClient client(account);
        QVERIFY(!taskThrows(client.renewIfDue()));
        delete account;
        QVERIFY(!taskThrows(client.renewIfDue()));
    }
};

QTEST_GUILESS_MAIN(TestDiscussionsClient)
#include "tst_discussionsclient.moc"
