#include "backend/api/AccountCalls.h"

#include "FakeAccount.h"
#include "FakeServer.h"
#include "WaitTask.h"

#include <QtTest>

using Token = AccountCalls::Token;
using Renewal = AccountCalls::Renewal;
Q_DECLARE_METATYPE(AccountCalls::Token)
Q_DECLARE_METATYPE(AccountCalls::Renewal)

class AccountCallsTest : public QObject
{
    Q_OBJECT
private slots:
    // Call kind × a refused first answer: which tokens reach the server, how many times, and
    // which answer the caller gets.
    void sendTable_data()
    {
        QTest::addColumn<Token>("kind");
        QTest::addColumn<Renewal>("renewal");
        QTest::addColumn<int>("firstStatus");
        QTest::addColumn<QString>("renewedToken");
        QTest::addColumn<QStringList>("sentTokens");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("renewals");

        QTest::newRow("current, answered") << Token::Current << Renewal::Once << 200 << "r"
                                           << QStringList{"Bearer c"} << 200 << 0;
        QTest::newRow("current, 401, renewed once")
            << Token::Current << Renewal::Once << 401 << "r" << QStringList{"Bearer c", "Bearer r"} << 200 << 1;
        QTest::newRow("current, 401, no renewal asked")
            << Token::Current << Renewal::None << 401 << "r" << QStringList{"Bearer c"} << 401 << 0;
        QTest::newRow("current, 401, renewal gives nothing")
            << Token::Current << Renewal::Once << 401 << "" << QStringList{"Bearer c"} << 401 << 1;
        QTest::newRow("stored, answered") << Token::Stored << Renewal::None << 200 << "r"
                                          << QStringList{"Bearer s"} << 200 << 0;
        QTest::newRow("stored, 401, renewed once")
            << Token::Stored << Renewal::Once << 401 << "r" << QStringList{"Bearer s", "Bearer r"} << 200 << 1;
        QTest::newRow("current, 500 is no refusal")
            << Token::Current << Renewal::Once << 500 << "r" << QStringList{"Bearer c"} << 500 << 0;
    }
    void sendTable()
    {
        QFETCH(Token, kind);
        QFETCH(Renewal, renewal);
        QFETCH(int, firstStatus);
        QFETCH(QString, renewedToken);
        QFETCH(QStringList, sentTokens);
        QFETCH(int, answer);
        QFETCH(int, renewals);

        FakeServer server;
        // A first answer, then 200 for every later one: a second 401 would show a loop.
        server.on("GET", "/api/x").reply(FakeReply::withStatus(firstStatus)).reply(FakeReply::withStatus(200));
        FakeAccount account;
        account.accessToken = QStringLiteral("s");
        account.onCurrent = []() -> QCoro::Task<QString> { co_return QStringLiteral("c"); };
        account.refreshedToken = renewedToken;

        const AccountCalls calls(&account);
        const HTTPReply reply = waitTask(calls.send(HTTPRequest(server.url("/api/x")), renewal, kind));

        QCOMPARE(reply.status, answer);
        QStringList sent;
        for (const RecordedRequest &request : server.requests())
            sent << QString::fromUtf8(request.header("Authorization"));
        QCOMPARE(sent, sentTokens);
        QCOMPARE(account.refreshCalls, renewals);
    }

    // Signed out: nothing is put on the request, and withToken hands the call an empty token.
    void signedOutSendsNoToken()
    {
        FakeServer server;
        server.on("GET", "/api/x", FakeReply::withStatus(401));
        FakeAccount account;
        const AccountCalls calls(&account);
        const HTTPReply reply = waitTask(calls.send(HTTPRequest(server.url("/api/x")), Renewal::Once));
        QCOMPARE(reply.status, 401);
        QVERIFY(!server.requests().first().hasHeader("Authorization"));

        const QString handed = waitTask(calls.withToken([](QString token) -> QCoro::Task<QString> { co_return token; }));
        QVERIFY(handed.isEmpty());
    }

    // A grant holds the token of its kind (the current one without forcing a renewal, the
    // stored one without the network, a forced renewal only when asked), and a request it
    // authorizes carries that token; signed out, every grant is empty.
    void grants()
    {
        FakeAccount account;
        account.accessToken = QStringLiteral("s");
        account.onCurrent = []() -> QCoro::Task<QString> { co_return QStringLiteral("c"); };
        account.refreshedToken = QStringLiteral("r");
        const AccountCalls calls(&account);

        const AccountGrant current = waitTask(calls.grant());
        QCOMPARE(AccountCalls::tokenOf(current), QStringLiteral("c"));
        QCOMPARE(AccountCalls::tokenOf(waitTask(calls.grant(Token::Stored))), QStringLiteral("s"));
        QCOMPARE(account.refreshCalls, 0);
        QCOMPARE(AccountCalls::tokenOf(waitTask(calls.renewedGrant())), QStringLiteral("r"));
        QCOMPARE(account.refreshCalls, 1);

        HTTPRequest request(QUrl(QStringLiteral("http://127.0.0.1/x")));
        AccountCalls::authorize(request, current);
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer c"));
        QVERIFY(AccountCalls::grantOf(QStringLiteral("  ")).isBlank());
        QVERIFY(!AccountCalls::grantOf(QStringLiteral("  ")).isEmpty());

        FakeAccount signedOut;
        const AccountCalls none(&signedOut);
        QVERIFY(waitTask(none.grant()).isEmpty());
        QVERIFY(waitTask(none.grant(Token::Stored)).isEmpty());
    }

    // The account may go before a call is made: the call then runs without a token.
    void accountGone()
    {
        auto *account = new FakeAccount;
        account->accessToken = QStringLiteral("s");
        const AccountCalls calls(account);
        QCOMPARE(waitTask(calls.token(Token::Stored)), QStringLiteral("s"));
        delete account;
        QVERIFY(!calls.isSignedIn());
        QVERIFY(waitTask(calls.token()).isEmpty());
        QVERIFY(waitTask(calls.renewedToken()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(AccountCallsTest)
#include "tst_accountcalls.moc"
