// The fake server as a Qt client sees it: scripted replies, recording, streaming, drops, delays.
#include "support/FakeServer.h"
#include "support/TempFolders.h"

#include "platform/Defaults.h"
#include "platform/Folders.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// What send() copies out of a reply, so that a test can check it after the QNetworkReply is gone.
// An exchange that got no HTTP status leaves status at 0, because the missing attribute converts
// to 0; error then tells why.
struct Result
{
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QByteArray contentType;
    // Counted from just before the request is issued to the end of the wait, so connecting is part
    // of it.
    qint64 elapsedMs = 0;
    QList<QNetworkReply::RawHeaderPair> headers;
};

// Sends one request and waits for the whole reply.
Result send(QNetworkAccessManager &nam, const QByteArray &method, const QUrl &url,
            const QByteArray &body = {}, const HttpHeaders &headers = {}, int transferTimeoutMs = 0)
{
    QNetworkRequest request(url);
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);
    // With 0 the request gets no transfer timeout, and only the hang guard bounds the wait below.
    if (transferTimeoutMs > 0)
        request.setTransferTimeout(transferTimeoutMs);
    QElapsedTimer timer;
    timer.start();
    // Qt knows a HEAD reply has no body only when it sent the HEAD itself.
    std::unique_ptr<QNetworkReply> reply(method == "HEAD" ? nam.head(request)
                                                          : nam.sendCustomRequest(request, method, body));
    QCoro::waitFor(qCoro(reply.get()).waitForFinished(std::chrono::milliseconds(hangGuardMs)));
    Result r;
    r.elapsedMs = timer.elapsed();
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.error = reply->error();
    // Reading a device that is not open gives no bytes and logs a warning, so a reply that is
    // already closed just leaves the body empty.
    if (reply->isOpen())
        r.body = reply->readAll();
    r.contentType = reply->rawHeader("Content-Type");
    r.headers = reply->rawHeaderPairs();
    return r;
}

// What readLines() saw of one reply: the complete lines, when each came, and how the transfer
// ended.
struct StreamedLines
{
    QList<QByteArray> lines;
    // Same index as lines. Two lines cut from one read get nearly the same time, so a gap between
    // entries means the data itself came apart.
    QList<qint64> arrivedAtMs;
    QByteArray rest; // bytes after the last newline
    // True when the reply had already ended at the read that gave the first line, so nothing shows
    // it was streamed. It also stays false when no line arrives, so check the number of lines as
    // well.
    bool finishedBeforeFirstLine = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
};

// Reads a reply line by line as the data arrives, noting when each line came in.
QCoro::Task<StreamedLines> readLines(QNetworkAccessManager &nam, QUrl url)
{
    StreamedLines out;
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QNetworkReply> reply(nam.get(QNetworkRequest(url)));
    QByteArray pending;
    for (;;) {
        // Taken before the read, so the loop ends only after a read made with the reply already
        // finished. Tested afterwards against a fresh isFinished(), the last bytes could be left
        // behind.
        const bool finished = reply->isFinished();
        pending += reply->readAll();
        // One read can hold several lines or part of one. From {"n":1}\n{"n" the newline is at
        // index 7: seven bytes become a line, eight are removed, and {"n" waits in pending until
        // the rest of its line comes.
        for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0;) {
            if (out.lines.isEmpty())
                out.finishedBeforeFirstLine = finished;
            out.lines.append(pending.left(nl));
            out.arrivedAtMs.append(timer.elapsed());
            pending.remove(0, nl + 1);
        }
        if (finished)
            break;
        // A false result has two meanings. With the reply still unfinished the guard ran out, and
        // the loop gives up; with the reply finished there was just no more to wait for, and
        // another round drains it and leaves through the check above.
        if (!co_await qCoro(reply.get()).waitForReadyRead(std::chrono::milliseconds(hangGuardMs)) && !reply->isFinished())
            break;
    }
    // Empty when the reply ended on a newline; after a cut connection it holds the start of the
    // line that never completed.
    out.rest = pending;
    out.error = reply->error();
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    co_return out;
}

// The first 256 bytes run from 0 to 255, so a body of at least that size holds each byte value,
// NUL, CR and LF among them. The rest is random and differs from run to run.
QByteArray randomBytes(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char(i < 256 ? i : QRandomGenerator::global()->bounded(256));
    return data;
}

// Raw HTTP over one socket: for what QNetworkAccessManager never sends (chunked uploads,
// several requests written at once).
QByteArray exchangeRaw(quint16 port, const QByteArray &bytes, int expectedReplies)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // The socket is still connecting here; QTcpSocket keeps the bytes and sends them once the
    // event loop in the wait below has brought the connection up.
    socket.write(bytes);
    QByteArray received;
    // The caller checks what arrived, so the wait's own result adds nothing.
    (void)QTest::qWaitFor([&] {
        received += socket.readAll();
        // Counts status lines, not whole replies, so the last body may still be on its way when
        // this turns true. The read after the pause picks it up.
        return received.count("HTTP/1.1 ") >= expectedReplies;
    }, hangGuardMs);
    // Give a stray extra reply the chance to show up.
    QTest::qWait(100);
    received += socket.readAll();
    return received;
}

} // namespace

// QtTest runs init() and cleanup() around each test function and each data row, so routes,
// recorded requests and kept-alive connections start from nothing every time. The exact request
// and connection counts in the tests depend on that.
class TestFakeServer : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        server = std::make_unique<FakeServer>();
        // A failed check in init() makes QtTest skip the test function, so no test runs against a
        // server that has no port.
        QVERIFY(server->isListening());
        nam = std::make_unique<QNetworkAccessManager>();
    }
    void cleanup()
    {
        // The client goes first, the reverse of init(), so its connections end while the server is
        // still there.
        nam.reset();
        server.reset();
    }

    void listensOnLoopbackWithARandomPort()
    {
        FakeServer other;
        QCOMPARE(server->baseUrl().host(), QStringLiteral("127.0.0.1"));
        QVERIFY(server->port() != 0);
        // Both servers are alive at once and so cannot hold the same loopback port; a fixed port
        // number would fail here.
        QVERIFY(other.port() != server->port());
        QCOMPARE(server->url("/a?b=1").toString(),
                 QStringLiteral("http://127.0.0.1:%1/a?b=1").arg(server->port()));
    }

    void scriptedStatusHeadersAndBodyAndRecording()
    {
        server->on("GET", "/api/sessions",
                   FakeReply::json(QJsonObject{{"items", QJsonArray{1, 2}}}, 201)
                       .header("X-Request-Id", "abc-123"));
        const Result r = send(*nam, "GET", server->url("/api/sessions?page=2&q=a%2Bb"), {},
                              {{"Authorization", "Bearer tkn"}, {"X-Client", "tovrin"}});
        QCOMPARE(r.status, 201);
        QCOMPARE(r.error, QNetworkReply::NoError);
        QCOMPARE(r.body, QByteArray(R"({"items":[1,2]})"));
        QCOMPARE(r.contentType, QByteArray("application/json"));
        // The pair is compared byte for byte, so the name has to come back in the case it was
        // scripted in. The recorded request's lookups below ignore case instead.
        QVERIFY(r.headers.contains({"X-Request-Id", "abc-123"}));

        QCOMPARE(server->requests().size(), 1);
        const RecordedRequest req = server->lastRequest();
        QCOMPARE(req.method, QByteArray("GET"));
        // The target is kept as it was sent, with %2B still encoded; queryItem() decodes, so the
        // same value reads as "a+b" there.
        QCOMPARE(req.target, QStringLiteral("/api/sessions?page=2&q=a%2Bb"));
        QCOMPARE(req.path(), QStringLiteral("/api/sessions"));
        QCOMPARE(req.queryItem("q"), QStringLiteral("a+b"));
        QCOMPARE(req.header("authorization"), QByteArray("Bearer tkn"));
        QCOMPARE(req.header("X-CLIENT"), QByteArray("tovrin"));
        // No test header sets Host: Qt adds it by itself, so this shows that the client's own
        // headers are recorded too.
        QVERIFY(req.hasHeader("Host"));
        QVERIFY(!req.hasHeader("Cookie"));
        QVERIFY(req.body.isEmpty());
    }

    // Rows run against the three routes set up in routeMatching(). The 404 rows leave the body
    // empty because it is compared only for status 200.
    void routeMatching_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("path route takes any query") << QByteArray("GET") << "/r?x=9" << 200 << QByteArray("path");
        QTest::newRow("path route without query") << QByteArray("GET") << "/r" << 200 << QByteArray("path");
        // Both GET routes fit this target: "/r?x=1" equals it and "/r" covers its path. The more
        // exact one has to answer.
        QTest::newRow("exact query wins") << QByteArray("GET") << "/r?x=1" << 200 << QByteArray("exact");
        QTest::newRow("query order is part of the exact target")
            << QByteArray("GET") << "/r?y=2&x=1" << 200 << QByteArray("path");
        QTest::newRow("method matters") << QByteArray("POST") << "/r" << 404 << QByteArray();
        QTest::newRow("any-method route") << QByteArray("DELETE") << "/any" << 200 << QByteArray("any");
        QTest::newRow("no route is 404") << QByteArray("GET") << "/nothing" << 404 << QByteArray();
        QTest::newRow("no prefix matching") << QByteArray("GET") << "/r/sub" << 404 << QByteArray();
    }
    void routeMatching()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        server->on("GET", "/r?x=1", FakeReply::withStatus(200, "exact"));
        server->on("GET", "/r", FakeReply::withStatus(200, "path"));
        server->on("*", "/any", FakeReply::withStatus(200, "any"));
        const Result r = send(*nam, method, server->url(target));
        QCOMPARE(r.status, status);
        if (status == 200)
            QCOMPARE(r.body, body);
    }

    void queueHandlerFallbackAndRedefinition()
    {
        // Replies are used up in order and the last one repeats: four posts get 503, 202, done and
        // done again. The reference is last used for hits(), before the route is defined anew
        // further down.
        auto &route = server->on("POST", "/jobs")
                          .reply(FakeReply::withStatus(503))
                          .reply(FakeReply::json(QJsonObject{{"state", "queued"}}, 202))
                          .reply(FakeReply::json(QJsonObject{{"state", "done"}}));
        QCOMPARE(send(*nam, "POST", server->url("/jobs")).status, 503);
        QCOMPARE(send(*nam, "POST", server->url("/jobs")).status, 202);
        QCOMPARE(send(*nam, "POST", server->url("/jobs")).body, QByteArray(R"({"state":"done"})"));
        QCOMPARE(send(*nam, "POST", server->url("/jobs")).body, QByteArray(R"({"state":"done"})"));
        QCOMPARE(route.hits(), 4);

        server->on("GET", "/echo").handle([](const RecordedRequest &req) {
            return FakeReply::json(QJsonObject{{"id", req.queryItem("id")},
                                               {"len", int(req.body.size())}});
        });
        // QJsonObject keeps its keys sorted, so "id" comes before "len" and comparing the compact
        // text is stable. The %2F reaches the handler decoded.
        QCOMPARE(send(*nam, "GET", server->url("/echo?id=x%2F1")).body, QByteArray(R"({"id":"x/1","len":0})"));

        // Takes the place of the plain 404 for a request that no route matches; the routes defined
        // above keep answering their own.
        server->setFallback([](const RecordedRequest &req) {
            return FakeReply::withStatus(418, "fallback " + req.method);
        });
        const Result fb = send(*nam, "PATCH", server->url("/unknown"));
        QCOMPARE(fb.status, 418);
        QCOMPARE(fb.body, QByteArray("fallback PATCH"));

        // Redefining a route starts its queue over.
        server->on("POST", "/jobs", FakeReply::withStatus(200, "new"));
        QCOMPARE(send(*nam, "POST", server->url("/jobs")).body, QByteArray("new"));
        // Four posts to the queue and one after the new definition: redefining the route does not
        // clear what was recorded. The total of 7 adds the GET to /echo and the PATCH that went to
        // the fallback.
        QCOMPARE(server->requestsTo("POST", "/jobs").size(), 5);
        QCOMPARE(server->requests().size(), 7);
    }

    void everyMethodWithItsBody_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("GET") << QByteArray("GET") << QByteArray();
        QTest::newRow("POST") << QByteArray("POST") << QByteArray(R"({"a":1})");
        // The explicit length keeps the NUL and what follows it: 3 + 1 + 5 = 9 bytes. Without it
        // the array would end at "raw".
        QTest::newRow("PUT") << QByteArray("PUT") << QByteArray("raw\0bytes", 9);
        QTest::newRow("PATCH") << QByteArray("PATCH") << QByteArray(R"({"b":[true,null]})");
        QTest::newRow("DELETE with body") << QByteArray("DELETE") << QByteArray(R"({"ids":["x"]})");
        QTest::newRow("OPTIONS") << QByteArray("OPTIONS") << QByteArray();
        QTest::newRow("HEAD") << QByteArray("HEAD") << QByteArray();
    }
    void everyMethodWithItsBody()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        server->on(method, "/m", FakeReply::withStatus(200, "answer-body").header("X-Method", method));
        const Result r = send(*nam, method, server->url("/m"), body,
                              {{"Content-Type", "application/octet-stream"}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.error, QNetworkReply::NoError);
        QVERIFY(r.headers.contains({"X-Method", method}));
        // A HEAD reply announces the body's length but carries none.
        QCOMPARE(r.body, method == "HEAD" ? QByteArray() : QByteArray("answer-body"));
        // "answer-body" is 11 bytes long, the length a GET would have announced.
        if (method == "HEAD")
            QVERIFY(r.headers.contains({"Content-Length", "11"}));
        QCOMPARE(server->lastRequest().method, method);
        QCOMPARE(server->lastRequest().body, body);
    }

    void requestBodiesRecordedExactly()
    {
        server->on("POST", "/api/notes", FakeReply::withStatus(201));
        server->on("PUT", "/upload/part", FakeReply::withStatus(200));
        // 9007199254740993 is 2^53 + 1, which a double cannot hold (it would round to ...992), so
        // the number only survives if it stays an integer throughout. The title adds characters of
        // several UTF-8 bytes, where byte and character counts differ.
        const QJsonObject note{{"title", "Weekly sync – résumé ✓"}, {"big", 9007199254740993LL},
                               {"nested", QJsonObject{{"list", QJsonArray{1.5, "x", QJsonValue()}}}}};
        const QByteArray json = QJsonDocument(note).toJson(QJsonDocument::Compact);
        QCOMPARE(send(*nam, "POST", server->url("/api/notes"), json,
                      {{"Content-Type", "application/json"}})
                     .status,
                 201);
        const RecordedRequest post = server->lastRequest();
        QCOMPARE(post.body, json);
        QCOMPARE(post.json().object(), note);
        QCOMPARE(post.json()["big"].toInteger(), 9007199254740993LL);
        QCOMPARE(post.header("Content-Type"), QByteArray("application/json"));

        // 3145735 bytes, too much to count on a single socket read, so the server has to put the
        // body together from pieces.
        const QByteArray binary = randomBytes(3 * 1024 * 1024 + 7);
        QCOMPARE(send(*nam, "PUT", server->url("/upload/part"), binary,
                      {{"Content-Type", "audio/mp4"}})
                     .status,
                 200);
        // The sizes are compared first, so a truncated body fails with two readable numbers before
        // the contents are looked at.
        QCOMPARE(server->lastRequest().body.size(), binary.size());
        QVERIFY(server->lastRequest().body == binary);
        QCOMPARE(server->lastRequest().header("Content-Length"), QByteArray::number(binary.size()));
    }

    void chunkedRequestBodiesAndKeepAlive()
    {
        server->on("POST", "/c").handle([](const RecordedRequest &req) {
            return FakeReply::withStatus(200, "got " + QByteArray::number(req.body.size()));
        });
        server->on("GET", "/second", FakeReply::withStatus(200, "two"));
        // A chunked upload and a second request written at once on the same connection.
        const QByteArray raw = "POST /c HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                               "5\r\nhello\r\n7;ext=1\r\n, world\r\n0\r\nX-Trailer: t\r\n\r\n"
                               "GET /second HTTP/1.1\r\nHost: x\r\n\r\n";
        const QByteArray received = exchangeRaw(server->port(), raw, 2);
        QCOMPARE(received.count("HTTP/1.1 200 OK"), 2);
        // The chunks hold 5 and 7 bytes, together the 12 of "hello, world"; sizes, the ";ext=1"
        // extension and the trailer do not count. The trailer must still be consumed, or the GET
        // behind it would not be found.
        QVERIFY(received.contains("got 12"));
        // Replies have to leave in the order of their requests, so the body of the second one
        // comes last.
        QVERIFY(received.endsWith("two"));
        QCOMPARE(server->requests().size(), 2);
        QCOMPARE(server->requests()[0].body, QByteArray("hello, world"));
        QCOMPARE(server->requests()[1].target, QStringLiteral("/second"));

        // A Qt client keeps its one connection for several requests.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(send(*nam, "GET", server->url("/second")).body, QByteArray("two"));
        // The raw socket above was closed when exchangeRaw() returned, so the one connection left
        // is the client's, shared by its three requests.
        QCOMPARE(server->openConnections(), 1);
    }

    void malformedRequestIsRefused()
    {
        // The line has no target and no HTTP version. It gets an answer rather than silence, but
        // is not recorded as a request.
        const QByteArray received = exchangeRaw(server->port(), "NOT-HTTP\r\n\r\n", 1);
        QVERIFY(received.startsWith("HTTP/1.1 400 "));
        QVERIFY(server->requests().isEmpty());
    }

    void streamedLinesArriveOverTime()
    {
        // Pieces cut the second line in the middle; the gaps are what the client must see.
        server->on("GET", "/api/stream",
                   FakeReply::streamed({{"{\"n\":1}\n{\"n\"", 0ms},
                                        {":2}\n", 200ms},
                                        {"{\"n\":3}\n", 200ms}}));
        const StreamedLines s = QCoro::waitFor(readLines(*nam, server->url("/api/stream")));
        QCOMPARE(s.error, QNetworkReply::NoError);
        QCOMPARE(s.status, 200);
        QCOMPARE(s.lines.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(QJsonDocument::fromJson(s.lines[i])["n"].toInt(), i + 1);
        QVERIFY(s.rest.isEmpty());
        // At the read that gave the first line the reply was still running, so the client did not
        // receive everything in one go at the end.
        QVERIFY(!s.finishedBeforeFirstLine);
        // No line can come before its pause is over; the first was read while the rest was due.
        QVERIFY2(s.arrivedAtMs[1] >= 190, qPrintable(QString::number(s.arrivedAtMs[1])));
        // The third piece is due after 200 + 200 = 400 ms; the 10 ms less allow for a timer that
        // fires a little early. There is no upper bound, since a busy machine may deliver late.
        QVERIFY2(s.arrivedAtMs[2] >= 390, qPrintable(QString::number(s.arrivedAtMs[2])));
        QVERIFY(s.arrivedAtMs[0] < s.arrivedAtMs[1]);
    }

    void ndjsonBuilderStreamsOneLinePerValue()
    {
        server->on("GET", "/nd",
                   FakeReply::ndjson({QJsonObject{{"type", "start"}}, QJsonObject{{"type", "delta"}},
                                      QJsonObject{{"type", "end"}}},
                                     100ms));
        QElapsedTimer timer;
        timer.start();
        int readyReads = 0;
        std::unique_ptr<QNetworkReply> reply(nam->get(QNetworkRequest(server->url("/nd"))));
        // Connecting after get() misses nothing, because the data can only arrive once the event
        // loop runs in the wait below.
        connect(reply.get(), &QIODevice::readyRead, this, [&] { ++readyReads; });
        QTRY_VERIFY(reply->isFinished());
        // Three lines have two pauses of 100 ms between them, so 200 ms less 10 ms of timer slack.
        QVERIFY(timer.elapsed() >= 190);
        // Lines sent apart reach the client as separate signals; a reply sent in one piece could
        // come with a single one.
        QVERIFY2(readyReads >= 3, qPrintable(QString::number(readyReads)));
        QCOMPARE(reply->rawHeader("Content-Type"), QByteArray("application/x-ndjson"));
        QCOMPARE(reply->readAll(), QByteArray("{\"type\":\"start\"}\n{\"type\":\"delta\"}\n{\"type\":\"end\"}\n"));
    }

    // dropAfter counts body bytes only, so status and headers arrive in each row, even with 0.
    void droppedConnection_data()
    {
        QTest::addColumn<bool>("streamed");
        QTest::addColumn<int>("dropAfter");
        QTest::addColumn<QByteArray>("partial");
        QTest::newRow("announced length, cut mid-body") << false << 10 << QByteArray("{\"items\":[");
        // The first line is 8 bytes with its newline, so 12 lets through four more: {"n" of the
        // second.
        QTest::newRow("streamed, cut inside the second line") << true << 12 << QByteArray("{\"n\":1}\n{\"n\"");
        // Two whole lines, 8 + 8 bytes: the text alone looks complete, and only the reply's error
        // shows that a third was to come.
        QTest::newRow("streamed, cut between lines") << true << 16 << QByteArray("{\"n\":1}\n{\"n\":2}\n");
        QTest::newRow("headers only") << false << 0 << QByteArray();
    }
    void droppedConnection()
    {
        QFETCH(bool, streamed);
        QFETCH(int, dropAfter);
        QFETCH(QByteArray, partial);
        FakeReply reply = streamed
            ? FakeReply::streamed({{"{\"n\":1}\n", 0ms}, {"{\"n\":2}\n", 50ms}, {"{\"n\":3}\n", 50ms}})
            : FakeReply::rawJson(R"({"items":[1,2,3,4,5,6,7,8,9]})");
        server->on("GET", "/d", reply.dropAfter(dropAfter));

        const StreamedLines s = QCoro::waitFor(readLines(*nam, server->url("/d")));
        QCOMPARE(s.status, 200);
        QCOMPARE(s.error, QNetworkReply::RemoteHostClosedError);
        // Puts the received bytes together again from the split form: the newlines readLines()
        // took out go back in, one after each complete line, and then the unfinished rest.
        QCOMPARE(s.lines.join('\n') + (s.lines.isEmpty() ? "" : "\n") + s.rest, partial);
    }

    void connectionClosedWithoutReply()
    {
        server->on("GET", "/gone", FakeReply::dropConnection());
        const Result r = send(*nam, "GET", server->url("/gone"));
        // The connection ended before a status line, unlike the drops above, which still had their
        // 200.
        QCOMPARE(r.status, 0);
        QCOMPARE(r.error, QNetworkReply::RemoteHostClosedError);
        // At least one, not exactly one: Qt may send a request again by itself when the connection
        // closes before any answer.
        QVERIFY(server->requestsTo("GET", "/gone").size() >= 1);
    }

    void delayIsObservedAndTransferTimeoutFires()
    {
        server->on("GET", "/slow", FakeReply::withStatus(200, "late").after(400ms));
        const Result slow = send(*nam, "GET", server->url("/slow"));
        QCOMPARE(slow.body, QByteArray("late"));
        // The reply is held back 400 ms; 20 ms are left for timer slack.
        QVERIFY2(slow.elapsedMs >= 380, qPrintable(QString::number(slow.elapsedMs)));

        server->on("GET", "/slower", FakeReply::withStatus(200, "too late").after(3s));
        const Result timedOut = send(*nam, "GET", server->url("/slower"), {}, {}, 150);
        // Qt reports an expired transfer timeout as a cancelled operation, not as a timeout error.
        QCOMPARE(timedOut.error, QNetworkReply::OperationCanceledError);
        QCOMPARE(timedOut.status, 0);
        // The client gives up after 150 ms and the answer is due after 3 s. Staying under 2 s
        // shows that the timeout ended the wait, with room for a slow machine.
        QVERIFY2(timedOut.elapsedMs < 2000, qPrintable(QString::number(timedOut.elapsedMs)));

        // The server goes on answering after a client gave up on it.
        QTRY_COMPARE(server->openConnections(), 1);
        QCOMPARE(send(*nam, "GET", server->url("/slow")).status, 200);
    }

    void droppedKeepAliveConnectionsAreReopened()
    {
        server->on("GET", "/k", FakeReply::withStatus(200, "k"));
        QCOMPARE(send(*nam, "GET", server->url("/k")).body, QByteArray("k"));
        QCOMPARE(server->openConnections(), 1);
        server->dropAllConnections();
        QCOMPARE(server->openConnections(), 0);
        // The client still has the connection that was just dropped and must open a new one
        // instead of failing. The count of 2 below shows that this request reached the server
        // once.
        QCOMPARE(send(*nam, "GET", server->url("/k")).body, QByteArray("k"));
        QCOMPARE(server->openConnections(), 1);
        QCOMPARE(server->requests().size(), 2);
    }

    void tempFoldersInstallAndRestore()
    {
        const QString before = Folders::current().applicationSupport;
        QString root;
        {
            TempFolders temp;
            QVERIFY(temp.isValid());
            // Copied out, since the path is still needed after temp is gone.
            root = temp.root();
            QCOMPARE(Folders::current().applicationSupport, temp.folders().applicationSupport);
            QVERIFY(Folders::current().caches.startsWith(root));
            QVERIFY(Folders::current().config.startsWith(root));
            Defaults::shared().setValue("k", 1);
            // Writes the value to disk, so the check for the file shows that the shared defaults
            // really moved under the temporary root.
            Defaults::shared().sync();
            QVERIFY(QFile::exists(temp.path("config/defaults.ini")));
        }
        QCOMPARE(Folders::current().applicationSupport, before);
        // QTemporaryDir deletes its folder with everything in it, the defaults file included.
        QVERIFY(!QFileInfo::exists(root));
        TempFolders again;
        // The value set above must not come back, neither from the file nor from a defaults object
        // still in memory.
        QVERIFY(!Defaults::shared().contains("k"));
    }

private:
    // Declared before nam, so that without cleanup() too the client would be destroyed first.
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<QNetworkAccessManager> nam;
};

QTEST_MAIN(TestFakeServer)
#include "tst_fakeserver.moc"
