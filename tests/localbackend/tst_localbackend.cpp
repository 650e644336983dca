/*
 * Exercises a small HTTP backend in two ways: as a separate process reached over the network, and
 * through its storage and server classes directly. The process tests start a LocalBackendProcess,
 * steer it with control calls that add failure rules, move its clock or shorten its tokens, and
 * then watch ordinary requests change. Some also open the server's state folder with State to see
 * what was written there. Most tests run a process of their own; the rows of the matching table
 * share one and must reset it before adding their rule.
 */
#include "LocalBackendProcess.h"

#include "LocalBackend.h"
#include "State.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestLocalBackend : public QObject
{
    Q_OBJECT

private slots:
    void healthAndDemoAccount();
    void stateSurvivesRestart();
    void injectedStatusThenRecovery();
    void injectedFailureMatching_data();
    void injectedFailureMatching();
    void droppedConnection();
    void delayedAnswer();
    void tokensAndProtectedRoute();
    void streamedBodyArrivesInPieces();
    void rowStore();
    void liveChannelsInProcess();
    void cleanupTestCase() { m_shared.reset(); }

private:
    // Created by the first row that runs, whichever that is, so a single row can also be run
    // alone.
    std::unique_ptr<LocalBackendProcess> m_shared; // one process for the rows of a table
};

void TestLocalBackend::healthAndDemoAccount()
{
    LocalBackendProcess lb;
    QVERIFY2(lb.start(), qPrintable(lb.output().join('\n')));
    QCOMPARE(lb.baseUrl.host(), QStringLiteral("127.0.0.1"));
    const auto health = lb.request("GET", "/api/health");
    QCOMPARE(health.status, 200);
    QCOMPARE(health.json(), QJsonObject({{"ok", true}}));

    QCOMPARE(lb.demoEmail, QStringLiteral("demo@example.com"));
    QVERIFY(lb.demoPassword.size() >= 12);
    QVERIFY(!lb.anonKey.isEmpty());

    // The password is random per state folder and kept only hashed in the accounts table.
    LocalBackendProcess other;
    // Two processes with separate state folders show that the password and the key are generated,
    // not built in.
    QVERIFY(other.start());
    QVERIFY(other.demoPassword != lb.demoPassword);
    QVERIFY(other.anonKey != lb.anonKey);
    QFile accounts(lb.stateFolder() + "/tables/_accounts.json");
    QVERIFY(accounts.open(QIODevice::ReadOnly));
    const QByteArray stored = accounts.readAll();
    // Both checks are needed: the marker shows that a hash is stored, the second that the plain
    // password is not stored beside it.
    QVERIFY(stored.contains("pbkdf2-sha256$"));
    QVERIFY(!stored.contains(lb.demoPassword.toUtf8()));
    // The mask leaves just the read bits of group and others, so the comparison holds only when
    // neither may read the file.
    QCOMPARE(accounts.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // Demo data: sessions of the demo account.
    const QJsonObject info = lb.request("GET", "/__control/info").json();
    QCOMPARE(info.value("demoPassword").toString(), lb.demoPassword);
    // Opens the same folder the running server uses, so the rows are read from its files and not
    // through its HTTP interface.
    State state(lb.stateFolder());
    const auto sessions = state.table("tovrin_sessions").rows();
    QVERIFY(sessions.size() >= 3);
    QVERIFY(std::any_of(sessions.begin(), sessions.end(),
                        [](const QJsonObject &r) { return r.value("session_type") == "lecture"; }));
}

void TestLocalBackend::stateSurvivesRestart()
{
    LocalBackendProcess lb;
    QVERIFY(lb.start());
    const QJsonObject tokens = lb.signInDirectly();
    const QByteArray bearer = "Bearer " + tokens.value("access_token").toString().toUtf8();
    QVERIFY(!tokens.value("access_token").toString().isEmpty());
    // Copied because the same fields are compared again after the second start().
    const QString password = lb.demoPassword, anonKey = lb.anonKey;
    State before(lb.stateFolder());
    const auto sessionsBefore = before.table("tovrin_sessions").rows().size();

    lb.stop();
    QVERIFY(lb.start());
    QCOMPARE(lb.demoPassword, password);
    QCOMPARE(lb.anonKey, anonKey);
    // Same signing secret and account: the old token still signs in; seeding ran only once.
    const auto who = lb.request("GET", "/__control/whoami", {}, {{"Authorization", bearer}});
    QCOMPARE(who.status, 200);
    QCOMPARE(who.json().value("userId"), tokens.value("user").toObject().value("id"));
    // Opened anew, so the count comes from the folder as the second start left it. Seeding a
    // second time would raise the number.
    State after(lb.stateFolder());
    QCOMPARE(after.table("tovrin_sessions").rows().size(), sessionsBefore);
}

void TestLocalBackend::injectedStatusThenRecovery()
{
    LocalBackendProcess lb;
    QVERIFY(lb.start());
    QVERIFY(lb.fail({{"method", "GET"}, {"path", "/api/health"}, {"status", 503},
                     {"body", QJsonObject{{"error", "busy"}}}, {"count", 2},
                     {"headers", QJsonObject{{"Retry-After", "7"}}}}));
    // With a count of 2 the rule answers requests one and two with 503 and is then spent; the
    // third request reaches the real route and gets 200.
    for (int i = 0; i < 2; ++i) {
        const auto a = lb.request("GET", "/api/health");
        QCOMPARE(a.status, 503);
        QCOMPARE(a.json().value("error").toString(), QStringLiteral("busy"));
    }
    QCOMPARE(lb.request("GET", "/api/health").status, 200);

    // An unusual status and a plain-text body; reset clears a rule that never ran out.
    QVERIFY(lb.fail({{"path", "/api/health"}, {"status", 418}, {"body", "no tea"}, {"count", -1}}));
    for (int i = 0; i < 3; ++i) {
        const auto a = lb.request("GET", "/api/health");
        QCOMPARE(a.status, 418);
        QCOMPARE(a.body, QByteArray("no tea"));
    }
    QVERIFY(lb.reset());
    QCOMPARE(lb.request("GET", "/api/health").status, 200);
}

void TestLocalBackend::injectedFailureMatching_data()
{
    QTest::addColumn<QString>("ruleMethod");
    QTest::addColumn<QString>("rulePath");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");

    // The rules in this table carry no status, so 500 is what a matching rule answers by default.
    // The 404 and 200 rows show the server's own answer when the rule does not match.
    QTest::newRow("exact path, any method") << "" << "/nowhere/1" << QByteArray("GET") << "/nowhere/1" << 500;
    QTest::newRow("other path untouched") << "" << "/nowhere/1" << QByteArray("GET") << "/nowhere/2" << 404;
    QTest::newRow("other method untouched") << "POST" << "/api/health" << QByteArray("GET") << "/api/health" << 200;
    // The trailing star covers deeper segments too: "/upload/a/b" begins with "/upload/", and the
    // query is left out of the comparison.
    QTest::newRow("prefix") << "PUT" << "/upload/*" << QByteArray("PUT") << "/upload/a/b?sig=1" << 500;
    QTest::newRow("query is not part of the path") << "" << "/api/health" << QByteArray("GET") << "/api/health?x=1" << 500;
}

void TestLocalBackend::injectedFailureMatching()
{
    QFETCH(QString, ruleMethod);
    QFETCH(QString, rulePath);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    if (!m_shared) {
        m_shared = std::make_unique<LocalBackendProcess>();
        QVERIFY(m_shared->start());
    }
    LocalBackendProcess &lb = *m_shared;
    // A row whose rule did not match leaves it unspent. Without this reset, the rule for
    // "/nowhere/1" from "other path untouched" would still be waiting in the rows after it.
    QVERIFY(lb.reset());
    QVERIFY(lb.fail({{"method", ruleMethod}, {"path", rulePath}}));
    QCOMPARE(lb.request(method, path).status, status);
}

void TestLocalBackend::droppedConnection()
{
    LocalBackendProcess lb;
    QVERIFY(lb.start());
    // The padding makes the JSON long enough to be cut in the middle, so what arrives cannot parse
    // as a whole document.
    QVERIFY(lb.fail({{"path", "/api/health"}, {"dropConnection", true},
                     {"body", QJsonObject{{"ok", true}, {"padding", QString(200, 'x')}}}}));
    const auto cut = lb.request("GET", "/api/health");
    QVERIFY2(cut.error != QNetworkReply::NoError, "a cut body must not look like success");
    QCOMPARE(cut.error, QNetworkReply::RemoteHostClosedError);
    QVERIFY(cut.error != QNetworkReply::OperationCanceledError); // not our own time-out
    QVERIFY(QJsonDocument::fromJson(cut.body).isNull());
    // A rule without a count serves one request, so the next one already gets the normal answer.
    const auto next = lb.request("GET", "/api/health");
    QCOMPARE(next.status, 200);
    QCOMPARE(next.error, QNetworkReply::NoError);
}

void TestLocalBackend::delayedAnswer()
{
    LocalBackendProcess lb;
    QVERIFY(lb.start());
    QVERIFY(lb.fail({{"path", "/api/health"}, {"delayMs", 400}}));
    QElapsedTimer t;
    t.start();
    const auto a = lb.request("GET", "/api/health");
    QCOMPARE(a.status, 200); // no status given: answered normally after the wait
    // Ten milliseconds under the requested 400, which leaves room for coarse timers on either
    // side.
    QVERIFY(t.elapsed() >= 390);

    QVERIFY(lb.fail({{"path", "/api/health"}, {"delayMs", 5000}, {"status", 200}}));
    // The client gives up after 300 ms, long before the 5000 ms delay ends. That shows as a
    // cancelled operation, unlike the closed connection of a dropped one.
    const auto timedOut = lb.request("GET", "/api/health", {}, {}, 300);
    QCOMPARE(timedOut.error, QNetworkReply::OperationCanceledError);
}

void TestLocalBackend::tokensAndProtectedRoute()
{
    LocalBackendProcess lb;
    QVERIFY(lb.start());
    QCOMPARE(lb.request("GET", "/__control/whoami").status, 401);
    const auto noToken = lb.request("GET", "/__control/whoami");
    QVERIFY(!noToken.json().value("error").toString().isEmpty());

    const QJsonObject tokens = lb.signInDirectly();
    const QString access = tokens.value("access_token").toString();
    QVERIFY(!tokens.value("refresh_token").toString().isEmpty());
    QVERIFY(!tokens.value("user").toObject().contains("password_hash"));

    // The token is an HS256 JWT with "sub", "email" and "exp".
    const QList<QByteArray> parts = access.toUtf8().split('.');
    QCOMPARE(parts.size(), 3);
    const QJsonObject payload = QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)).object();
    QCOMPARE(payload.value("sub"), tokens.value("user").toObject().value("id"));
    QCOMPARE(payload.value("email").toString(), lb.demoEmail);
    // Sets a lower bound for the lifetime; together with the 3601-second jump below it places
    // expiry between 3000 and 3601 seconds after sign-in.
    QVERIFY(payload.value("exp").toDouble() > QDateTime::currentSecsSinceEpoch() + 3000);

    auto who = [&](const QString &token) {
        return lb.request("GET", "/__control/whoami", {}, {{"Authorization", "Bearer " + token.toUtf8()}});
    };
    QCOMPARE(who(access).status, 200);
    QCOMPARE(who(access).json().value("email").toString(), lb.demoEmail);

    // A changed payload with the old signature, the anon key and garbage are refused.
    QJsonObject forged = payload;
    forged.insert("sub", "someone-else");
    // Header and signature are reused unchanged. The signature covers the header and the payload,
    // so another "sub" must make it invalid.
    const QByteArray forgedToken = parts[0] + '.'
        + QJsonDocument(forged).toJson(QJsonDocument::Compact).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        + '.' + parts[2];
    QCOMPARE(who(QString::fromUtf8(forgedToken)).status, 401);
    QCOMPARE(who(lb.anonKey).status, 401);
    QCOMPARE(who("abc").status, 401);

    // Expiry follows the backend clock.
    QCOMPARE(lb.control("clock", {{"advanceSeconds", 3601}}).status, 200);
    QCOMPARE(who(access).status, 401);
    // The reset also puts the clock back, which is why the token that had just expired is accepted
    // again.
    QVERIFY(lb.reset());
    QCOMPARE(who(access).status, 200);
    // Frozen first, so a token that lives one second cannot run out between signing in and the
    // first check. Moving the clock by 2 then expires it without waiting.
    QCOMPARE(lb.control("clock", {{"frozen", true}}).status, 200);
    QCOMPARE(lb.control("tokens", {{"accessTokenSeconds", 1}}).status, 200);
    const QString shortLived = lb.signInDirectly().value("access_token").toString();
    QCOMPARE(who(shortLived).status, 200);
    QCOMPARE(lb.control("clock", {{"advanceSeconds", 2}}).status, 200);
    QCOMPARE(who(shortLived).status, 401);
}

void TestLocalBackend::streamedBodyArrivesInPieces()
{
    LocalBackendProcess lb;
    QVERIFY(lb.start());
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(lb.url("/__control/stream?lines=3&intervalMs=150")));
    QList<QByteArray> lines;
    bool lineBeforeEnd = false;
    // Network pieces need not end at a line break. canReadLine() leaves an unfinished line in the
    // buffer until the rest arrives.
    connect(reply, &QIODevice::readyRead, this, [&] {
        while (reply->canReadLine()) {
            lines.append(reply->readLine().trimmed());
            // Set only if the first line was read while the reply was still open; a server that
            // sent the whole body at once at the end would leave it false.
            if (!reply->isFinished() && lines.size() == 1)
                lineBeforeEnd = true;
        }
    });
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(hangGuardMs));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(lines, QList<QByteArray>({R"({"n":0})", R"({"n":1})", R"({"n":2})"}));
    QVERIFY(lineBeforeEnd);
    delete reply;
}

void TestLocalBackend::rowStore()
{
    QTemporaryDir dir;
    {
        // The inner scope ends this State before `reopened` is made, so the later checks see only
        // what was stored in the folder.
        State state(dir.path());
        Table &t = state.table("items");
        t.insert({{"id", "a"}, {"n", 2}, {"when", "2025-01-02T00:00:00Z"}, {"owner", "u1"}});
        t.insert({{"id", "b"}, {"n", 10}, {"when", QJsonValue::Null}, {"owner", "u1"}});
        t.insert({{"id", "c"}, {"n", 1}, {"when", "2025-03-01T00:00:00Z"}, {"owner", "u2"}});
        const QJsonObject generated = t.insert({{"owner", "u2"}});
        QVERIFY(!generated.value("id").toString().isEmpty());

        auto ids = [](const QList<QJsonObject> &rows) {
            QStringList out;
            for (const auto &r : rows)
                out.append(r.value("id").toString());
            return out;
        };
        // Numbers compare as numbers (10 > 2), text filters match typed values, nulls sort last
        // ascending and first descending.
        const auto asc = [](const char *c) { return Order{c, false, std::nullopt}; };
        const auto desc = [](const char *c) { return Order{c, true, std::nullopt}; };
        // The arguments are conditions, order, limit and offset, with -1 for no limit. Here n runs
        // 1, 2, 10, giving c, a, b; the generated row has no n, sorts last and is cut off by the
        // limit of 3.
        QCOMPARE(ids(t.select({{}, {asc("n")}, 3, 0})), QStringList({"c", "a", "b"}));
        QCOMPARE(ids(t.select({{Condition::eq("n", "10")}, {}, -1, 0})), QStringList({"b"}));
        QCOMPARE(ids(t.select({{{"owner", Condition::Eq, "u1"}}, {desc("when")}, -1, 0})), QStringList({"b", "a"}));
        QCOMPARE(ids(t.select({{{"owner", Condition::Eq, "u1"}}, {asc("when")}, -1, 0})), QStringList({"a", "b"}));
        // Two rows have n of at least 2, a and b; offset 1 skips a and limit 1 leaves b.
        QCOMPARE(ids(t.select({{{"n", Condition::Gte, 2}}, {asc("id")}, 1, 1})), QStringList({"b"}));
        QCOMPARE(ids(t.select({{{"id", Condition::In, QJsonArray{"a", "c", "z"}}}, {}, -1, 0})), QStringList({"a", "c"}));
        QCOMPARE(ids(t.select({{{"when", Condition::Is, QJsonValue::Null}, {"owner", Condition::Eq, "u1"}}, {}, -1, 0})), QStringList({"b"}));
        QCOMPARE(t.select({{}, {}, 10, 50}).size(), 0);

        QCOMPARE(t.update({Condition::eq("owner", "u2")}, {{"flag", true}}).size(), 2);
        // The upsert names only id and n, so the owner "u1" in the result shows that it merges
        // into the stored row instead of replacing it.
        QCOMPARE(t.upsert({{"id", "a"}, {"n", 3}}).value("owner").toString(), QStringLiteral("u1"));
        QCOMPARE(t.remove({Condition::eq("id", "c")}).size(), 1);
        state.setDocument("settings", {{"x", 1}});
        // Tables are files in the state folder, so a name with path parts could lead outside it
        // and has to be refused.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, state.table("../escape"));
    }
    State reopened(dir.path());
    const auto rows = reopened.table("items").rows();
    // Four rows were inserted and c was removed: a, b and the one with the generated id remain.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(reopened.table("items").find("a")->value("n").toInt(), 3);
    QCOMPARE(reopened.document("settings").value("x").toInt(), 1);
    QVERIFY(reopened.tableNames().contains("items"));
}

void TestLocalBackend::liveChannelsInProcess()
{
    QTemporaryDir dir;
    LocalBackend b(dir.path());
    // Port 0 lets the system pick a free one; baseUrl() then tells the clients which it was.
    QVERIFY(b.listen(0));
    b.streamRoute("GET", "/live/{key}", [&b](Request &req, Stream *s) { b.subscribe(req.param("key"), s); });

    QNetworkAccessManager network;
    QNetworkReply *a = network.get(QNetworkRequest(b.baseUrl().resolved(QUrl("/live/a"))));
    QNetworkReply *other = network.get(QNetworkRequest(b.baseUrl().resolved(QUrl("/live/b"))));
    // publish() returns how many subscribers it reached. The macro evaluates its expression
    // repeatedly, so {"n":1} may be sent more than once; the content check below therefore looks
    // for {"n":2}, which is published once.
    QTRY_COMPARE(b.publish("a", {{"n", 1}}), 1); // once the subscription has arrived
    QCOMPARE(b.publish("a", {{"n", 2}}), 1);
    // peek() leaves the bytes in the buffer, so the condition can be tried again until the second
    // message is there.
    QTRY_VERIFY(a->bytesAvailable() > 0 && QByteArray(a->peek(4096)).contains(R"({"n":2})"));
    QVERIFY(!a->isFinished());
    QCOMPARE(a->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QCOMPARE(other->bytesAvailable(), 0);

    // A subscriber that went away is dropped.
    a->abort();
    // The server learns of the closed connection only after a while, so publishing is repeated
    // until the count falls to 0.
    QTRY_COMPARE(b.publish("a", {{"n", 3}}), 0);
    delete a;
    delete other;
}

QTEST_GUILESS_MAIN(TestLocalBackend)
#include "tst_localbackend.moc"
