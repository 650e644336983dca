// The chat client: the streamed answer takes the token held now, and a refusal is never renewed
// and retried.
#include "backend/chat/ChatClient.h"
#include "support/BundleKeys.h"
#include "support/FakeAccount.h"
#include "support/FakeServer.h"
#include "support/TaskThrows.h"

#include <QTest>
#include <functional>

namespace {

using Call = std::function<QCoro::Task<>(const ChatClient &client)>;

} // namespace

// Lets the function type be stored in a test data column and fetched again. The macro specialises
// a Qt template and must stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Call)

class TestChatClient : public QObject
{
    Q_OBJECT

private slots:
    void refusedOnce_data()
    {
        // Method and path serve twice: they tell the fake server what to answer, and the path is
        // also compared with the request received.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Call>("call");

        QTest::newRow("answer stream") << QByteArray("POST") << "/api/chat"
                                       << Call([](const ChatClient &client) -> QCoro::Task<> {
                                              QJsonObject payload;
                                              payload.insert(QStringLiteral("question"), QStringLiteral("Why?"));
                                              // The payload is a local of this coroutine, so it
                                              // lives until the awaited stream has ended. The two
                                              // handlers are empty because the server refuses
                                              // before any answer.
                                              QCoro::Task<> streaming = client.streamAnswer(
                                                  payload, [](QList<NativeChatSource>) {}, [](QString, QString) {});
                                              co_await std::move(streaming);
                                          });
    }
    void refusedOnce()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(Call, call);

        FakeServer server;
        server.on(method, path, FakeReply::json(QJsonObject{{"error", "Sign in again."}}, 401));
        const BundleKeys keys(server.baseUrl());
        FakeAccount account;
        account.signIn("user-7", "stored", "me@example.com");
        // Three different tokens are in play: "stored", "renewed-when-due" and "renewed". The
        // header received therefore shows which way the client got its token.
        account.onCurrent = []() -> QCoro::Task<QString> { co_return QStringLiteral("renewed-when-due"); };
        account.refreshedToken = QStringLiteral("renewed");

        const ChatClient client(&account);
        QVERIFY(taskThrows(call(client)));
        // One request proves there was no retry; the refresh count of zero below proves there was
        // no renewal either.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().path(), path);
        QCOMPARE(server.requests().first().header("Authorization"), QByteArray("Bearer stored"));
        QCOMPARE(account.refreshCalls, 0);
    }

    // With the account gone the stream goes without a token and the server's refusal surfaces.
    void accountGone()
    {
        FakeServer server;
        server.on("POST", "/api/chat", FakeReply::json(QJsonObject{{"error", "Sign in again."}}, 401));
        const BundleKeys keys(server.baseUrl());
        // On the heap, so that it can be deleted while the client made from it lives on.
        auto *account = new FakeAccount;
        account->signIn("user-7", "stored", "me@example.com");
        const ChatClient client(account);
        delete account;
        QVERIFY(taskThrows(client.streamAnswer(QJsonObject(), [](QList<NativeChatSource>) {}, [](QString, QString) {})));
        QCOMPARE(server.requests().size(), 1);
        // Fixes only that the old token is not sent, and leaves open whether the header is missing
        // or merely different.
        QVERIFY(server.requests().first().header("Authorization") != QByteArray("Bearer stored"));
    }
};

QTEST_GUILESS_MAIN(TestChatClient)
#include "tst_chatclient.moc"
