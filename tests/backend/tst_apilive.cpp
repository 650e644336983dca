// Live event streams: newline-delimited JSON read line by line (lines cut across chunks, blank
// and broken lines, stamps before types, reconnect), one event handled at a time, failures.

#include "ApiTestHelpers.h"
#include "backend/api/TovrinNativeCaptureAPILive.h"

#include <QCoroTimer>
#include <QTest>

using namespace TovrinNativeCaptureAPI;
using namespace std::chrono_literals;
using Kind = NativeCaptureError::Kind;

// Every test scripts one reply on a local server, runs a listen call to its end with runTask and
// then compares log. Stamps and events go into that one list, so its order shows the order in
// which the listener called the two handlers.
class TestApiLive : public QObject
{
    Q_OBJECT
    FakeServer *server = nullptr;
    // Held as a member so that the addresses set in init stay in place for the whole test.
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    QStringList log;

    LiveStampHandler stamps()
    {
        return [this](qint64 at) { log << "stamp:" + QString::number(at); };
    }
    LiveEventHandler events()
    {
        // A coroutine that never suspends. Type and id come by value, so the coroutine frame has
        // copies of its own and does not depend on the listener's strings.
        return [this](QString type, QString id) -> QCoro::Task<> {
            log << "event:" + type + ":" + id;
            co_return;
        };
    }

private slots:
    void init()
    {
        server = new FakeServer(this);
        // QTest runs init before each test on the same object, so emplace puts the new server's
        // address in place of the last one, and log has to be emptied or the former test's entries
        // would be compared too.
        bundleKeys.emplace(configureServices(server->url("/b")));
        log.clear();
    }
    void cleanup()
    {
        // The parent would free the server only when the whole test object goes; deleting it here
        // ends it with its test.
        delete server;
    }

    void readyThenEnd()
    {
        server->on("GET", "/b/api/x", FakeReply::ndjson({QJsonObject{{"type", "ready"}}}, 0ms));
        auto out = runTask(listenToDiscussion("/api/x", "", stamps(), events()));
        QVERIFY2(out.value, qPrintable(describe(out.error)));
        // False means the stream ended by itself; true would mean that the server asked for a new
        // connection, as in reconnectStopsReading.
        QCOMPARE(*out.value, false);
        // The line has neither "at" nor "messageId": no stamp is logged, and the event gets an
        // empty id.
        QCOMPARE(log, QStringList{"event:ready:"});
        const RecordedRequest r = server->lastRequest();
        QCOMPARE(r.header("Accept"), QByteArray("application/x-ndjson"));
        QVERIFY(r.hasHeader("Authorization")); // "Bearer " even without a token
        QVERIFY(r.header("Authorization").startsWith("Bearer"));
    }

    void linesCutAcrossChunks()
    {
        // The first cut falls inside the word "changed", so a chunk can't be parsed alone. After
        // it come an empty line, one of blanks and one that is not JSON; none of them may stop the
        // read. The last line has no newline and must be taken when the stream ends.
        server->on("GET", "/b/api/x",
                   FakeReply::streamed({{"{\"type\":\"chan", 0ms},
                                        {"ged\",\"at\":42,\"messageId\":\"m1\"}\n\n   \nnot json\n", 30ms},
                                        {"{\"type\":\"deleted\",\"messageId\":7}\r\n{\"at\":9}\n{\"type\":\"x\",\"at\":\"42\"}\n", 30ms},
                                        {"{\"type\":\"ping\",\"at\":43.9}", 30ms}}));
        auto out = runTask(listenToDiscussion("/api/x", "t", stamps(), events()));
        QVERIFY2(out.value, qPrintable(describe(out.error)));
        QCOMPARE(*out.value, false);
        // An id that is the number 7 reads as empty, and the \r before \n does no harm. The line
        // with just "at":9 has no type and gives neither stamp nor event. The text "42" is no
        // stamp, while 43.9 is cut to 43. Where a line has both, the stamp comes first.
        QCOMPARE(log, (QStringList{"stamp:42", "event:changed:m1", "event:deleted:", "event:x:", "stamp:43", "event:ping:"}));
    }

    void reconnectStopsReading()
    {
        // The reconnect line still gives its stamp, 500, but no event. The "changed" line due 20
        // ms later must not be handed on, because the listener has returned true by then.
        server->on("GET", "/b/api/x",
                   FakeReply::ndjson({QJsonObject{{"type", "ready"}}, QJsonObject{{"type", "reconnect"}, {"at", 500}},
                                      QJsonObject{{"type", "changed"}}},
                                     20ms));
        auto out = runTask(listenToDiscussion("/api/x", "t", stamps(), events()));
        QCOMPARE(*out.value, true);
        QCOMPARE(log, (QStringList{"event:ready:", "stamp:500"}));
    }

    void oneEventAtATime()
    {
        // No delay between the lines, so b and c can be there while the handler for a still sleeps
        // its 40 ms.
        server->on("GET", "/b/api/x",
                   FakeReply::ndjson({QJsonObject{{"type", "a"}}, QJsonObject{{"type", "b"}}, QJsonObject{{"type", "c"}}}, 0ms));
        int running = 0;
        // Peak of running. It would reach 2 if the listener started a handler without awaiting the
        // one before.
        int most = 0;
        // The captures are references to locals of this test; that holds because runTask returns
        // only after the stream and its handlers are done.
        auto slow = [&](QString type, QString) -> QCoro::Task<> {
            ++running;
            most = qMax(most, running);
            log << "start:" + type;
            co_await QCoro::sleepFor(40ms);
            log << "end:" + type;
            --running;
        };
        // An empty stamp handler is allowed, for callers that don't follow stamps.
        auto out = runTask(listenToDiscussion("/api/x", "t", {}, slow));
        QVERIFY2(out.value, qPrintable(describe(out.error)));
        QCOMPARE(most, 1);
        QCOMPARE(log, (QStringList{"start:a", "end:a", "start:b", "end:b", "start:c", "end:c"}));
    }

    void refusedStatusIsUnavailable()
    {
        // The server's own text, "JWT expired", is not passed on: a refused stream gives one fixed
        // sentence, and a 401 is of kind server here, not unauthorized.
        server->on("GET", "/b/api/x", FakeReply::json(QJsonObject{{"error", "JWT expired"}}, 401));
        EXPECT_CAPTURE_ERROR(runTask(listenToDiscussion("/api/x", "t", stamps(), events())), Kind::server,
                             "Live updates are unavailable.");
        // The body of a refusal is JSON as well, yet it must not be read as an event line.
        QVERIFY(log.isEmpty());
    }

    void droppedConnectionFails()
    {
        // The second line lacks its newline when the connection breaks. In linesCutAcrossChunks
        // such a rest is used, because there the stream ended properly; here the read fails
        // instead. The "ready" event was handed on before that and stays.
        server->on("GET", "/b/api/x",
                   FakeReply::streamed({{"{\"type\":\"ready\"}\n{\"type\":\"cha", 0ms}}).dropAfter(25));
        auto out = runTask(listenToDiscussion("/api/x", "t", stamps(), events()));
        const auto error = errorAs<NativeURLError>(out.error);
        QVERIFY2(error, qPrintable(describe(out.error)));
        QVERIFY(error->isConnectivity());
        QCOMPARE(log, QStringList{"event:ready:"}); // the cut line is never handed on
    }

    void cancelEndsTheStream()
    {
        // The 3000 ms pause keeps the stream open and idle, so the cancel at 200 ms falls between
        // "ready" and "late".
        server->on("GET", "/b/api/x",
                   FakeReply::ndjson({QJsonObject{{"type", "ready"}}, QJsonObject{{"type", "late"}}}, 3000ms));
        NativeCancellation cancellation;
        // With the cancellation as context object, the timer can't fire on it after it is
        // destroyed.
        QTimer::singleShot(200, &cancellation, &NativeCancellation::cancel);
        auto out = runTask(listenToDiscussion("/api/x", "t", stamps(), events(), &cancellation));
        const auto error = errorAs<NativeURLError>(out.error);
        QVERIFY2(error, qPrintable(describe(out.error)));
        // A cancel comes back as an error with its own code, so a caller can tell it from a stream
        // that ended (false) and from a lost connection.
        QCOMPARE(error->code(), NativeURLError::cancelled);
        QCOMPARE(log, QStringList{"event:ready:"});
    }

    void streamPaths()
    {
        // Fresh wins over the stamp: 500 is left out of the path. Without fresh, a stamp of 0
        // means there is none, and no query is added.
        QCOMPARE(accountLivePath(500, true), QString("/api/account/live?fresh=1"));
        QCOMPARE(accountLivePath(0, false), QString("/api/account/live"));
        QCOMPARE(accountLivePath(500, false), QString("/api/account/live?since=500"));

        server->on("GET", "/b/api/session-discussion/live", FakeReply::ndjson({QJsonObject{{"type", "deleted"}, {"messageId", "m"}}}, 0ms));
        NativeSessionRecord record;
        // Characters that would split or change the query if sent raw: & must go out as %26, + as
        // %2B, the blank as %20, = as %3D and ? as %3F.
        record.id = "a&b+c d";
        record.ownerUserId = "o=1?";
        QCOMPARE(*runTask(listenToSessionDiscussion(record, "t", events())).value, false);
        QCOMPARE(server->lastRequest().target,
                 QString("/b/api/session-discussion/live?sessionId=a%26b%2Bc%20d&ownerUserId=o%3D1%3F"));

        server->on("GET", "/b/api/account/live",
                   FakeReply::ndjson({QJsonObject{{"type", "pins"}, {"at", 7}, {"messageId", "dropped"}}}, 0ms));
        // Checks the session stream above before log is emptied for the account stream.
        QCOMPARE(log, QStringList{"event:deleted:m"});
        log.clear();
        QStringList types;
        // The account handler gets the type alone, so the "messageId" in the line has nowhere to
        // go. The stamp 7 still reaches its own handler, and the 5 passed in goes out as "since".
        auto out = runTask(listenToAccountChanges("t", 5, false, stamps(), [&types](QString type) -> QCoro::Task<> {
            types << type;
            co_return;
        }));
        QCOMPARE(*out.value, false);
        QCOMPARE(types, QStringList{"pins"});
        QCOMPARE(log, QStringList{"stamp:7"});
        QCOMPARE(server->lastRequest().target, QString("/b/api/account/live?since=5"));

        // A stream without a single line is a normal end, not an error. The blank owner is still
        // sent, as an empty "ownerUserId".
        server->on("GET", "/b/api/project-discussion/live", FakeReply::ndjson({}, 0ms));
        QCOMPARE(*runTask(listenToProjectDiscussion("p1", "", "t", events())).value, false);
        QCOMPARE(server->lastRequest().target, QString("/b/api/project-discussion/live?projectId=p1&ownerUserId="));
    }
};

QTEST_MAIN(TestApiLive)
#include "tst_apilive.moc"
