// The notifications client: which token each call takes, and that a refusal (401) comes back
// as the call's error after one request, with no renewal.
#include "ApiTestHelpers.h"
#include "FakeAccount.h"
#include "backend/notifications/NotificationsClient.h"

#include <QTest>

namespace {

using Call = std::function<Outcome<VoidValue>(const NotificationsClient &)>;

// Drops the task's value but lets its exception through to runVoid, so calls with different result
// types fit the one Call signature.
template<typename T>
Outcome<VoidValue> ignoringValue(QCoro::Task<T> task)
{
    // The task is a parameter and not a capture: a coroutine moves its parameters into its own
    // frame, while captures stay in the lambda object, which is gone once this function returns.
    auto wrapped = [](QCoro::Task<T> inner) -> QCoro::Task<> { co_await std::move(inner); };
    return runVoid(wrapped(std::move(task)));
}

} // namespace

// Lets a Call travel through the QVariant behind addColumn and QFETCH. It stands outside the
// anonymous namespace because the macro specialises a template at global scope.
Q_DECLARE_METATYPE(Call)

class TestNotificationsClient : public QObject
{
    Q_OBJECT
private slots:
    void refusedCalls_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        // "current" is what onCurrent hands out and "stored" is the plain accessToken, so this
        // column tells which source a call used.
        QTest::addColumn<QByteArray>("bearer");
        QTest::newRow("inbox") << Call([](const NotificationsClient &c) { return ignoringValue(c.inbox()); })
                               << QByteArray("GET") << "/api/notifications" << QByteArray("Bearer current");
        QTest::newRow("mark read") << Call([](const NotificationsClient &c) {
            return ignoringValue(c.markRead({"n1"}, false));
        }) << QByteArray("POST") << "/api/notifications/read" << QByteArray("Bearer current");
        QTest::newRow("remove") << Call([](const NotificationsClient &c) { return ignoringValue(c.remove({"n1"})); })
                                << QByteArray("POST") << "/api/notifications/remove" << QByteArray("Bearer current");
        QTest::newRow("read settings")
            << Call([](const NotificationsClient &c) { return ignoringValue(c.prefs(std::nullopt)); })
            << QByteArray("GET") << "/api/notifications/settings" << QByteArray("Bearer current");
        QTest::newRow("change settings") << Call([](const NotificationsClient &c) {
            NotificationsClient::Prefs change;
            change["mention"]["push"] = false;
            return ignoringValue(c.prefs(change));
        }) << QByteArray("POST") << "/api/notifications/settings" << QByteArray("Bearer current");
        QTest::newRow("register device") << Call([](const NotificationsClient &c) {
            return runVoid(c.registerPushDevice("abc", "production"));
        }) << QByteArray("POST") << "/api/notifications/devices" << QByteArray("Bearer current");
        // The stream is held to the same rule: a refusal ends it with an error instead of opening
        // it again.
        QTest::newRow("account change stream") << Call([](const NotificationsClient &c) {
            return ignoringValue(c.listenToAccountChanges(0, false, {}, {}, {}));
        }) << QByteArray("GET") << "/api/account/live" << QByteArray("Bearer current");
        // The one row that expects the stored token: removing a device does not ask the account
        // for its current one.
        QTest::newRow("remove device, stored token") << Call([](const NotificationsClient &c) {
            return runVoid(c.removePushDevice("abc"));
        }) << QByteArray("DELETE") << "/api/notifications/devices" << QByteArray("Bearer stored");
    }
    void refusedCalls()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, bearer);
        FakeServer server;
        const BundleKeys keys = configureServices(server.baseUrl());
        // Every answer refuses: a second request would be a renewal's.
        server.on(method, path, FakeReply::json(QJsonObject{{"error", "JWT expired"}}, 401));
        FakeAccount account;
        // Three different tokens, so the Authorization header alone shows where the token came
        // from.
        account.accessToken = QStringLiteral("stored");
        account.onCurrent = []() -> QCoro::Task<QString> { co_return QStringLiteral("current"); };
        account.refreshedToken = QStringLiteral("renewed");

        // The temporary client lives until the end of this statement, which is enough because a
        // Call runs its task to an Outcome before it returns.
        const Outcome<VoidValue> out = call(NotificationsClient(&account));
        // Checked before the error, so a call that hangs is told apart from one that was refused.
        QVERIFY(out.finished);
        QVERIFY(out.error);
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.lastRequest().method, method);
        QCOMPARE(server.lastRequest().path(), path);
        QCOMPARE(server.lastRequest().header("Authorization"), bearer);
        // With "renewed" on offer, a count of 0 shows that the 401 was passed on without trying
        // it.
        QCOMPARE(account.refreshCalls, 0);
    }

    // Settings without a token to be had: nothing is asked and nothing comes back.
    void settingsWithoutTokenAskNothing()
    {
        FakeServer server;
        const BundleKeys keys = configureServices(server.baseUrl());
        FakeAccount account;
        account.onCurrent = []() -> QCoro::Task<QString> {
            throw NativeURLError(NativeURLError::notConnectedToInternet);
            // Never reached, but the co_return makes this lambda a coroutine: the exception is
            // then stored in the task and thrown where it is awaited, not at the call itself.
            co_return QString();
        };
        const auto out = runTask(NotificationsClient(&account).prefs(std::nullopt));
        QVERIFY(!out.error);
        // Two layers: the task did finish with a value, and that value is an empty optional, so
        // the caller sees no settings instead of the token's error.
        QVERIFY(!out.value->has_value());
        // An empty request list shows that the call stopped before the network; an error from the
        // server would have left a request here.
        QVERIFY(server.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestNotificationsClient)
#include "tst_notificationsclient.moc"
