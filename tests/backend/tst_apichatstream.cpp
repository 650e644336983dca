// The streamed chat call: the request it sends, and how each kind of reply is read line by line
// (line kinds, refusals, empty and cut replies, bad JSON, lines split across packets).

#include "ApiTestHelpers.h"
#include "backend/chat/TovrinSessionChatAPI.h"

#include <QJsonArray>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// Drives streamSession against a local FakeServer and writes what its callbacks receive into one
// list of strings, so that event order, event text and final error can be compared row by row.
// Before a test or data row, init() starts a server, points the service configuration at it and
// empties the log. replies_data() builds the Case rows; replies() installs one row's reply, runs
// the call to its end and compares the log, then the error as kindOf() spells it. The request,
// dropped-connection and cancel tests stand apart because they check things that a row cannot
// hold.
QByteArray line(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + "\n";
}

// A row may expect both events and an error, because events handed out before a failure stay in
// the log.
struct Case
{
    FakeReply reply;
    QStringList log;   // "type:text" per event, "sources:label=text|..." per sources call
    QString error;     // "" for success; "refusal:<code>:<text>", "url:<code>", "json"
};
} // namespace

// Lets QtTest store a Case in a data column. The macro specialises a Qt template, so it has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Case)

class TestApiChatStream : public QObject
{
    Q_OBJECT
    FakeServer *server = nullptr;
    // Optional because it can only be built in init(), once the server's address is known.
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    // Shared by both callbacks, which keeps the order between events and sources calls visible.
    QStringList log;

    // Both callbacks capture this and append to log, so the returned task must be run while the
    // test object is alive. With the default null cancellation, the call runs without a way to
    // stop it.
    QCoro::Task<> stream(QJsonObject payload, QString token, QPointer<NativeCancellation> cancellation = {})
    {
        return TovrinSessionChatAPI::streamSession(
            std::move(payload), std::move(token),
            [this](QList<NativeChatSource> sources) {
                QStringList parts;
                for (const NativeChatSource &s : sources)
                    parts << s.label + "=" + s.text;
                // A call with no sources still logs "sources:", which tells it apart from no call
                // at all.
                log << "sources:" + parts.join("|");
            },
            [this](QString type, QString text) { log << type + ":" + text; }, cancellation);
    }

    static QString kindOf(std::exception_ptr error)
    {
        // A null QString equals "" in QCOMPARE, so success matches the rows whose error is empty.
        if (!error)
            return QString();
        if (auto refusal = errorAs<TovrinSessionChatAPI::ChatRefusal>(error))
            return QString("refusal:%1:%2").arg(refusal->code()).arg(refusal->userMessage());
        if (auto url = errorAs<NativeURLError>(error))
            return QString("url:%1").arg(int(url->code()));
        if (errorAs<NativeJSONError>(error))
            return "json";
        // An error of another type yields its description, so the failed comparison shows what was
        // thrown.
        return describe(error);
    }

private slots:
    void init()
    {
        server = new FakeServer(this);
        // The non-empty base path shows that the endpoint path is appended to the configured one,
        // giving /base/api/chat.
        bundleKeys.emplace(configureServices(server->url("/base")));
        // QtTest uses one object for all tests and rows, so old entries would otherwise leak into
        // the next comparison.
        log.clear();
    }
    void cleanup() { delete server; }

    void sendsTheRequest()
    {
        server->on("POST", "/base/api/chat", FakeReply::ndjson({QJsonObject{{"type", "done"}, {"text", "ok"}}}, 0ms));
        // The false "stream" value is there to be overwritten; the nested session must arrive
        // unchanged.
        const QJsonObject payload{{"question", "Why?"}, {"stream", false}, {"session", QJsonObject{{"id", "s1"}}}};
        auto out = runVoid(stream(payload, "tok-1"));
        QVERIFY2(!out.error, qPrintable(describe(out.error)));
        const RecordedRequest r = server->lastRequest();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.target, QString("/base/api/chat"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok-1"));
        QVERIFY(!r.hasHeader("Accept"));
        QVERIFY(!r.hasHeader("apikey"));
        QJsonObject expected = payload;
        expected.insert("stream", true);
        // Comparing whole objects also catches a key that was added or lost on the way.
        QCOMPARE(r.json().object(), expected);
        QVERIFY(!r.body.contains('\n')); // compact

        // An empty token still asks, with "Bearer " alone.
        auto again = runVoid(stream(QJsonObject{{"question", "q"}}, ""));
        QVERIFY(!again.error);
        QCOMPARE(server->lastRequest().header("Authorization").trimmed(), QByteArray("Bearer"));
        QCOMPARE(server->lastRequest().json().object().value("stream"), QJsonValue(true));
    }

    void replies_data()
    {
        QTest::addColumn<Case>("c");
        const QJsonObject status{{"type", "status"}, {"text", "Reading the transcript"}};
        const QJsonObject delta1{{"type", "delta"}, {"text", "Two "}};
        const QJsonObject delta2{{"type", "delta"}, {"text", "steps"}};
        // Four cases of one source: complete, without a label, with empty text, and without text.
        // The expected logs keep the first two, naming the second "Lecture source", and drop the
        // others.
        const QJsonArray sources{QJsonObject{{"label", "Transcript excerpt 1"}, {"text", "we agreed"}},
                                 QJsonObject{{"text", "no label"}}, QJsonObject{{"label", "empty"}, {"text", ""}},
                                 QJsonObject{{"label", "missing"}}};
        const QJsonObject done{{"type", "done"}, {"text", "Two steps"}, {"sources", sources}};
        // Expected where the reply ends with neither a done line nor a refusal, whatever the HTTP
        // status.
        const QString lost = QString("url:%1").arg(int(NativeURLError::networkConnectionLost));

        QTest::newRow("status, deltas, done with sources")
            << Case{FakeReply::ndjson({status, delta1, delta2, done}, 10ms),
                    {"status:Reading the transcript", "delta:Two ", "delta:steps", "done:Two steps",
                     "sources:Transcript excerpt 1=we agreed|Lecture source=no label"},
                    ""};
        QTest::newRow("one object without a type is a whole answer")
            << Case{FakeReply::rawJson(R"({"answer":"All of it","sources":[{"label":"L","text":"t"}]})"),
                    {"done:All of it", "sources:L=t"},
                    ""};
        // A numeric text is not converted but becomes empty, and the sources callback still runs
        // with an empty list.
        QTest::newRow("done without text; sources not a list")
            << Case{FakeReply::ndjson({QJsonObject{{"type", "done"}, {"text", 3}, {"sources", "x"}}}, 0ms),
                    {"done:", "sources:"},
                    ""};
        QTest::newRow("lines after done are read too")
            << Case{FakeReply::ndjson({done, QJsonObject{{"type", "delta"}, {"text", "more"}}}, 10ms),
                    {"done:Two steps", "sources:Transcript excerpt 1=we agreed|Lecture source=no label", "delta:more"},
                    ""};
        // A done line does not settle the outcome: its events stay logged, yet the call fails. The
        // code is the HTTP status, 200 here.
        QTest::newRow("an error line after done fails")
            << Case{FakeReply::ndjson({QJsonObject{{"type", "done"}, {"text", "x"}},
                                       QJsonObject{{"type", "error"}, {"message", "Answer withdrawn"}}},
                                      10ms),
                    {"done:x", "sources:"},
                    "refusal:200:Answer withdrawn"};
        // With no "text" key, the event's text comes from "answer".
        QTest::newRow("an unknown kind is passed on and is no done")
            << Case{FakeReply::ndjson({QJsonObject{{"type", "thinking"}, {"answer", "hm"}}}, 0ms), {"thinking:hm"}, lost};
        QTest::newRow("401 with error only")
            << Case{FakeReply::json(QJsonObject{{"error", "Sign in again."}}, 401), {}, "refusal:401:Sign in again."};
        QTest::newRow("500 with an empty body")
            << Case{FakeReply::withStatus(500, ""), {}, lost};
        QTest::newRow("500 with an object without text")
            << Case{FakeReply::json(QJsonObject{{"error", QJsonObject{}}}, 500), {}, "refusal:500:Could not load the answer."};
        QTest::newRow("an error object's message")
            << Case{FakeReply::json(QJsonObject{{"error", QJsonObject{{"message", "Nested"}}}}, 403), {},
                    "refusal:403:Nested"};
        // The array and the blank line are passed over, and "message" wins over "error" in the
        // object.
        QTest::newRow("refusal judged at its first object line")
            << Case{FakeReply::rawJson("[1]\n\n{\"message\":\"Over quota\",\"error\":\"e\"}\n", 429), {},
                    "refusal:429:Over quota"};
        QTest::newRow("a line that is no JSON ends the call")
            << Case{FakeReply::streamed({{line(delta1), 0ms}, {"{oops\n", 10ms}, {line(done), 10ms}}),
                    {"delta:Two "},
                    "json"};
        // The first two packets join into one delta line; the blank lines and the array yield no
        // event. The last line has no newline and is read when the reply ends.
        QTest::newRow("lines split across packets, CR LF, blank lines, arrays")
            << Case{FakeReply::streamed({{"{\"type\":\"del", 0ms},
                                         {"ta\",\"text\":\"A\"}\r\n\r\n[1,2]\n", 15ms},
                                         {"\n{\"type\":\"done\",\"text\":\"AB\"", 15ms},
                                         {"}", 15ms}}),
                    {"delta:A", "done:AB", "sources:"},
                    ""};
        QTest::newRow("status and deltas, then the reply ends")
            << Case{FakeReply::ndjson({status, delta1}, 10ms), {"status:Reading the transcript", "delta:Two "}, lost};
        // The cut falls five bytes into the second delta, and that partial line gives neither an
        // event nor a JSON error.
        QTest::newRow("a dropped stream")
            << Case{FakeReply::ndjson({delta1, delta2, done}, 10ms).dropAfter(line(delta1).size() + 5),
                    {"delta:Two "},
                    lost};
    }

    void replies()
    {
        QFETCH(Case, c);
        server->on("POST", "/base/api/chat", c.reply);
        auto out = runVoid(stream(QJsonObject{{"question", "q"}}, "t"));
        // Checked first, so that a call which did not end is not mistaken for a wrong log.
        QVERIFY(out.finished);
        QCOMPARE(log, c.log);
        QCOMPARE(kindOf(out.error), c.error);
    }

    void notAnHTTPReply()
    {
        server->on("POST", "/base/api/chat", FakeReply::dropConnection());
        auto out = runVoid(stream(QJsonObject{{"question", "q"}}, "t"));
        QVERIFY(out.error);
        QVERIFY(errorAs<NativeURLError>(out.error)); // a transfer failure, unchanged
        QVERIFY(log.isEmpty());
    }

    void cancelStopsTheStream()
    {
        // The second line would come only much later: the cancel must end the wait for it.
        server->on("POST", "/base/api/chat",
                   FakeReply::streamed({{line(QJsonObject{{"type", "delta"}, {"text", "a"}}), 0ms},
                                        {line(QJsonObject{{"type", "delta"}, {"text", "b"}}), 60'000ms}}));
        NativeCancellation cancellation;
        // Called directly rather than through stream(), because the event callback itself has to
        // cancel. The reply holds no done line, so the sources callback is left empty.
        auto out = runVoid(TovrinSessionChatAPI::streamSession(
            QJsonObject{{"question", "q"}}, "t", {},
            [&](QString type, QString text) {
                log << type + ":" + text;
                cancellation.cancel();
            },
            &cancellation));
        const auto url = errorAs<NativeURLError>(out.error);
        QVERIFY2(url, qPrintable(describe(out.error)));
        QCOMPARE(int(url->code()), int(NativeURLError::cancelled));
        QCOMPARE(log, QStringList{"delta:a"});
    }
};

// Needs an event loop for the network but no GUI, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestApiChatStream)
#include "tst_apichatstream.moc"
