// The class requests' road against a scripted server: the request as sent (headers, query,
// body, time-outs), the order in which a reply is judged, the attach confirmation, and the
// saved copy, which a reply that outlives its sign-in does not write.
#include "support/BundleKeys.h"
#include "support/FakeAccount.h"
#include "support/FakeServer.h"
#include "support/TempFolders.h"
#include "support/WaitTask.h"

#include "backend/NativeCaptureError.h"
#include "backend/classes/NativeClassSeries.h"
#include "platform/Tasks.h"

#include <QJsonArray>
#include <QTest>

namespace {

// The smallest reply these tests accept as a class: a workspace with its revision and one session
// per id. classReply(3, {"a"}) gives revision 3 and a single session titled "Lecture a".
QJsonObject classReply(qint64 revision, const QStringList &ids)
{
    QJsonArray sessions;
    for (const QString &id : ids)
        sessions.append(QJsonObject{{"id", id}, {"title", "Lecture " + id}});
    return QJsonObject{{"workspace", QJsonObject{{"revision", revision}}}, {"sessions", sessions}};
}

// The failure's text, or "" for success; the kind of error first.
template<typename T>
QString failureOf(QCoro::Task<T> task)
{
    // Each kind of error gets its own prefix, so a table row can tell a body that did not parse
    // from a refusal by the text alone. The std::exception handler has to stay last, or it would
    // take any type derived from it before its own handler could. The task's value is dropped,
    // since only the failure matters here.
    try {
        waitTask(std::move(task));
        return {};
    } catch (const NativeCaptureError &error) {
        return "capture: " + error.userMessage();
    } catch (const NativeJSONError &) {
        return "json";
    } catch (const std::exception &) {
        return "other";
    }
}

} // namespace

// init() and cleanup() run around each test function and each row of a data table, so routes and
// recorded requests from one row do not reach the next.
class TestClassSeriesAPI : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempFolders> folders;
    std::unique_ptr<FakeServer> server;
    std::optional<BundleKeys> bundleKeys; // pointed at the server

private slots:
    void init()
    {
        folders = std::make_unique<TempFolders>();
        server = std::make_unique<FakeServer>();
        // The base address has a path of its own, which requests must keep: "api/class-series" has
        // to arrive as "/base/api/class-series".
        bundleKeys.emplace(server->url("/base"));
    }
    void cleanup()
    {
        // Taken down in the reverse order of init(): the keys point at the server, so they go
        // before it does.
        bundleKeys.reset();
        server.reset();
        folders.reset();
    }

    void requestsAsSent()
    {
        // A read: both ids in the query, even empty ones, nothing else; no Accept.
        const HTTPRequest read = NativeClassSeriesAPI::classRequest(
            "api/class-series", "GET", {{"projectId", "p&1"}, {"ownerUserId", 5}, {"revision", 3}}, " tok ", 15);
        QCOMPARE(read.url.path(), QString("/base/api/class-series"));
        // The "&" inside the id is escaped to %26, or the server would read "p" and a second
        // parameter. The owner is the number 5, not a text, so it is sent empty, and the revision
        // stays out of the query.
        QCOMPARE(read.url.query(QUrl::FullyEncoded), QString("projectId=p%261&ownerUserId="));
        // The token is sent exactly as given, blanks included, hence the two spaces after
        // "Bearer".
        QCOMPARE(read.header("Authorization"), QByteArray("Bearer  tok "));
        QCOMPARE(read.header("Content-Type"), QByteArray("application/json"));
        QVERIFY(read.header("Accept").isEmpty());
        QVERIFY(read.body.isEmpty());
        // The time-out goes in as seconds and is kept in milliseconds: 15 becomes 15,000.
        QCOMPARE(read.timeoutMs, 15'000);

        const HTTPRequest post = NativeClassSeriesAPI::classRequest("api/class-series", "POST", {{"projectId", "p"}}, "t", 45);
        // A POST carries its payload in the body alone, so the ids do not appear in the address.
        QVERIFY(!post.url.hasQuery());
        QCOMPARE(QJsonDocument::fromJson(post.body).object(), (QJsonObject{{"projectId", "p"}}));

        // Blanks are tolerated around a token but not in place of one: a null text and one of pure
        // white space both throw before there is a request to send.
        for (const QString &token : {QString(), QString(" \n\t")}) {
            QVERIFY_THROWS_EXCEPTION(NativeCaptureError,
                                     NativeClassSeriesAPI::classRequest("api/class-series", "GET", {}, token, 15));
        }

        // Three cases: no action is a read with 15 seconds, "generate" gets 600, and any other
        // object gets 45. An action that is a number, or an object without the key, still counts
        // as an action and not as a read.
        QCOMPARE(NativeClassSeriesAPI::timeoutFor(std::nullopt), 15.0);
        QCOMPARE(NativeClassSeriesAPI::timeoutFor(QJsonObject{{"action", "generate"}}), 600.0);
        QCOMPARE(NativeClassSeriesAPI::timeoutFor(QJsonObject{{"action", "complete"}}), 45.0);
        QCOMPARE(NativeClassSeriesAPI::timeoutFor(QJsonObject{{"action", 1}}), 45.0);
        QCOMPARE(NativeClassSeriesAPI::timeoutFor(QJsonObject{}), 45.0);
    }

    void readAndActionOnTheWire()
    {
        server->on("GET", "/base/api/class-series", FakeReply::json(classReply(3, {"a"})));
        server->on("POST", "/base/api/class-series", FakeReply::json(classReply(4, {"a"})));
        // The last argument picks the method: nullopt makes this a GET, an object makes the call
        // below a POST. Revision 9 is passed in but must not show up in the query.
        waitTask(NativeClassSeriesAPI::load("p1", "", "tok", 9, std::nullopt));
        const RecordedRequest get = server->lastRequest();
        QCOMPARE(get.target, QString("/base/api/class-series?projectId=p1&ownerUserId="));
        QVERIFY(!get.hasHeader("Accept"));

        // The action's own keys win over the ones the read sends.
        waitTask(NativeClassSeriesAPI::load("p1", "u1", "tok", 9,
                                            QJsonObject{{"action", "generate"}, {"sessionId", "a"}, {"revision", 2}}));
        const RecordedRequest sent = server->lastRequest();
        QCOMPARE(sent.method, QByteArray("POST"));
        // The revision argument was 9 and the action holds 2, so 2 is what goes out. The project
        // and owner, which the action does not name, come from the arguments.
        QCOMPARE(sent.json().object(), (QJsonObject{{"projectId", "p1"}, {"ownerUserId", "u1"}, {"revision", 2},
                                                    {"action", "generate"}, {"sessionId", "a"}}));
        QVERIFY(!sent.hasHeader("Accept"));
    }

    void repliesAreJudgedBodyFirst_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        // The body is parsed before the status is looked at, so a 502 with an HTML page fails as
        // JSON and not as a refusal.
        QTest::newRow("error page that is not JSON") << 502 << QByteArray("<html>Bad gateway</html>") << "json";
        QTest::newRow("refusal with a text") << 403 << QByteArray(R"({"error":"Only editors."})")
                                             << "capture: Only editors.";
        QTest::newRow("refusal with a blank text")
            << 403 << QByteArray(R"({"error":"  "})") << "capture: The class could not sync. Refresh and try again.";
        // Only "error" supplies the text of a refusal; "message" is passed over and the general
        // wording is used.
        QTest::newRow("refusal with a message only")
            << 500 << QByteArray(R"({"message":"boom"})") << "capture: The class could not sync. Refresh and try again.";
        // A 200 is not enough: the body must be an object, and in the next row the object must
        // also have a workspace, even when it has sessions.
        QTest::newRow("an array")
            << 200 << QByteArray("[1]") << "capture: " + NativeCaptureError::invalidResponse().userMessage();
        QTest::newRow("no workspace")
            << 200 << QByteArray(R"({"sessions":[]})") << "capture: " + NativeCaptureError::invalidResponse().userMessage();
    }

    void repliesAreJudgedBodyFirst()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        server->on("GET", "/base/api/class-series", FakeReply::rawJson(body, status));
        QCOMPARE(failureOf(NativeClassSeriesAPI::load("p1", "u1", "tok", 0, std::nullopt)), failure);
        QVERIFY(!NativeClassSeriesAPI::cached("p1", "u1")); // nothing saved from a failure
    }

    void attachNeedsConfirmation_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("failure");
        const QString unconfirmed = "capture: The class link was not confirmed. Refresh the class before retrying.";
        // The request below asks for a, b and a again. The reply may list them in another order,
        // with others among them, and one "a" confirms both.
        QTest::newRow("both confirmed, extras fine") << QJsonObject{{"saved", true}, {"sessionIds", QJsonArray{"x", "b", "a"}}}
                                                     << "";
        QTest::newRow("one missing") << QJsonObject{{"saved", true}, {"sessionIds", QJsonArray{"a"}}} << unconfirmed;
        QTest::newRow("not saved") << QJsonObject{{"saved", false}, {"sessionIds", QJsonArray{"a", "b"}}} << unconfirmed;
        // "saved" must be the boolean true; the text "true" does not confirm anything.
        QTest::newRow("saved as text") << QJsonObject{{"saved", "true"}, {"sessionIds", QJsonArray{"a", "b"}}} << unconfirmed;
        // Both wanted ids are there, yet the number 3 spoils the whole list, so the link counts as
        // unconfirmed.
        QTest::newRow("ids not texts") << QJsonObject{{"saved", true}, {"sessionIds", QJsonArray{"a", "b", 3}}} << unconfirmed;
    }

    void attachNeedsConfirmation()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, failure);
        server->on("POST", "/base/api/class-lecture-attach", FakeReply::json(reply));
        QCOMPARE(failureOf(NativeClassSeriesAPI::attach({"a", "b", "a"}, "p1", "u1", "tok")), failure);
        const RecordedRequest sent = server->lastRequest();
        // The repeated id is sent as the caller gave it, neither merged nor sorted.
        QCOMPARE(sent.json().object(),
                 (QJsonObject{{"projectId", "p1"}, {"ownerUserId", "u1"}, {"sessionIds", QJsonArray{"a", "b", "a"}}}));
    }

    void attachRefusals()
    {
        // The route is held by reference so its hits can be counted after the calls.
        auto &route = server->on("POST", "/base/api/class-lecture-attach");
        route.reply(FakeReply::json(QJsonObject{{"error", ""}}, 403));
        QCOMPARE(failureOf(NativeClassSeriesAPI::attach({}, "p1", "u1", "tok")), QString("capture: Choose a lecture to add."));
        // An empty choice is refused before anything is sent, so the route has not been hit yet.
        QCOMPARE(route.hits(), 0);
        // The 403 is judged before the confirmation: this reply also lacks "saved", but the
        // failure is the sync text and not the unconfirmed link.
        QCOMPARE(failureOf(NativeClassSeriesAPI::attach({"a"}, "p1", "u1", "tok")),
                 QString("capture: The class could not sync. Refresh and try again."));
    }

    void theCopyBelongsToWhoAsked()
    {
        FakeAccount account;
        account.signIn("u1", "tok");
        auto gate = std::make_shared<ReplyGate>();
        server->on("GET", "/base/api/class-series", FakeReply::json(classReply(3, {"a"})));

        const NativeClassSeriesResponse read = waitTask(NativeClassSeriesAPI::load("p1", "o1", "tok", 0, std::nullopt, &account));
        // Revision 3 is now the saved copy for this project and owner. The loop below checks that
        // it survives.
        QCOMPARE(NativeClassSeriesAPI::cached("p1", "o1"), std::optional(read));

        // Signed out (or another user) by the time the reply lands: the reply is returned, not saved.
        server->on("GET", "/base/api/class-series", FakeReply::json(classReply(4, {"a", "b"})).heldBy(gate));
        for (const bool anotherUser : {false, true}) {
            account.signIn("u1", "tok");
            std::optional<NativeClassSeriesResponse> late;
            // Launched and not waited for, so the account can change while the reply is still held
            // back.
            Tasks::launch(NativeClassSeriesAPI::load("p1", "o1", "tok", 0, std::nullopt, &account), nullptr,
                          std::function<void(NativeClassSeriesResponse)>([&](NativeClassSeriesResponse r) { late = r; }));
            QTRY_VERIFY(server->requests().size() >= 2);
            if (anotherUser)
                account.signIn("u2", "tok2");
            else
                account.signOut();
            // The account has to change before the gate opens. The other way round, the reply
            // could land while the user who asked is still signed in, and would then be saved.
            gate->open();
            QTRY_VERIFY(late);
            // The caller still gets revision 4 while the saved copy stays at 3: the change of
            // account stops the write, not the answer.
            QCOMPARE(late->revision, qint64(4));
            QCOMPARE(NativeClassSeriesAPI::cached("p1", "o1")->revision, qint64(3));
            // An opened gate cannot hold the next pass, so a new one is made and the route is set
            // again with it.
            gate = std::make_shared<ReplyGate>();
            server->on("GET", "/base/api/class-series", FakeReply::json(classReply(4, {"a", "b"})).heldBy(gate));
        }
    }
};

// Runs with an event loop but no GUI. The class with Q_OBJECT is defined in this .cpp, so its moc
// output has to be included after it.
QTEST_GUILESS_MAIN(TestClassSeriesAPI)
#include "tst_classseriesapi.moc"
