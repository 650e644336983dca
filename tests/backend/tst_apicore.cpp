// The request core of the backend client: request shape, reply reading, error mapping, the
// error-text rules, upload header encoding, time-out versus cancel, redirects.

#include "ApiTestHelpers.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"

#include <QJsonArray>
#include <QTest>

using namespace TovrinNativeCaptureAPI;
using Kind = NativeCaptureError::Kind;
using namespace std::chrono_literals;

// Checks the request core from both ends: what the server recorded, and what the caller got back
// as a value or an error. Most tests register a reply for one method and path, run requestJSON or
// sendJSON to its end with runTask, and inspect the result. The text and header helpers are called
// directly, since they need no reply. init() and cleanup() give each test and data row its own
// server and configuration, and two tests set a different base address for their own scope.
class TestApiCore : public QObject
{
    Q_OBJECT

    FakeServer *server = nullptr;
    // Filled in init(), because its value depends on the address of the server just started.
    std::optional<BundleKeys> bundleKeys; // pointed at the server

private slots:
    void init()
    {
        server = new FakeServer(this);
        // A failed check in init() makes QtTest skip the test body, so no test runs against a
        // server that is not listening.
        QVERIFY(server->isListening());
        bundleKeys.emplace(configureServices(server->url(QStringLiteral("/prefix"))));
    }
    void cleanup()
    {
        delete server;
        // Cleared so that the member does not point at a deleted server between tests.
        server = nullptr;
    }

    void getRequestShape()
    {
        server->on("GET", "/prefix/api/meetings", FakeReply::json(QJsonObject{{"ok", true}}));
        // A body is passed on purpose: a GET must drop it, while the query in the path must
        // survive behind the prefix. The last two arguments are the time-out in seconds and the
        // fallback error text.
        auto out = runTask(requestJSON(QStringLiteral("/api/meetings?limit=5"), QStringLiteral("GET"),
                                       QJsonObject{{"ignored", 1}}, QStringLiteral(" tok "), 20, QStringLiteral("x")));
        QVERIFY2(out.value, qPrintable(describe(out.error)));
        QCOMPARE(out.value->value("ok").toBool(), true);
        const RecordedRequest r = server->lastRequest();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.target, QStringLiteral("/prefix/api/meetings?limit=5"));
        QCOMPARE(r.header("Accept"), QByteArray("application/json"));
        // Sent even though this GET has no body.
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        // The token goes out untrimmed (HTTP itself drops the trailing blank of a header value).
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer  tok"));
        QVERIFY(r.body.isEmpty());
    }

    void deleteSendsEmptyObjectAndBlankTokenSendsNoAuthorization()
    {
        server->on("DELETE", "/prefix/api/session", FakeReply::withStatus(200));
        // The path has no leading slash here and must still resolve to /prefix/api/session. The
        // token is only white space, which counts as no token, though a token with other
        // characters is sent untrimmed.
        auto out = runTask(requestJSON(QStringLiteral("api/session"), QStringLiteral("DELETE"), {},
                                       QStringLiteral("  \n"), 20, QStringLiteral("x")));
        QVERIFY2(out.value, qPrintable(describe(out.error))); // an empty body reads as {}
        const RecordedRequest r = server->lastRequest();
        QCOMPARE(r.method, QByteArray("DELETE"));
        QCOMPARE(r.body, QByteArray("{}"));
        QVERIFY(!r.hasHeader("Authorization"));
    }

    void replyMapping_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome"); // "ok", "json", or the error kind
        QTest::addColumn<QString>("text");

        QTest::newRow("200 empty") << 200 << QByteArray() << "ok" << "";
        // Valid JSON that is not an object is an error even with status 200, and it has its own
        // sentence instead of the caller's fallback.
        QTest::newRow("200 array") << 200 << QByteArray("[1]") << "invalidResponse"
                                   << "Tovrin sent an unexpected reply. Try again.";
        QTest::newRow("200 scalar") << 200 << QByteArray("42") << "invalidResponse"
                                    << "Tovrin sent an unexpected reply. Try again.";
        // A body that cannot be parsed is reported as a JSON error, ahead of what the 502 would
        // mean.
        QTest::newRow("502 html") << 502 << QByteArray("<html>bad gateway</html>") << "json" << "";
        QTest::newRow("422") << 422 << QByteArray(R"({"error":"No teaching content"})") << "noLectureNotes"
                             << "No teaching content";
        // A 401 is unauthorized whatever its text; a 403 is so only when its text speaks of the
        // sign-in token, as the next rows show.
        QTest::newRow("401 no text") << 401 << QByteArray("{}") << "unauthorized" << "Fallback.";
        QTest::newRow("403 jwt") << 403 << QByteArray(R"({"error":"JWT expired"})") << "unauthorized" << "JWT expired";
        // Matching ignores case and accepts the wording with or without "is".
        QTest::newRow("403 token is expired") << 403 << QByteArray(R"({"message":"Token is Expired"})")
                                              << "unauthorized" << "Token is Expired";
        QTest::newRow("403 token expired") << 403 << QByteArray(R"({"message":"token expired"})") << "unauthorized"
                                           << "token expired";
        QTest::newRow("403 invalid claims") << 403 << QByteArray(R"({"error":"Invalid claims: exp"})")
                                            << "unauthorized" << "Invalid claims: exp";
        // The match is on the whole word "jwt", so the extra letter leaves this a plain server
        // error.
        QTest::newRow("403 jwts is not a word match") << 403 << QByteArray(R"({"error":"jwts refused"})") << "server"
                                                      << "jwts refused";
        QTest::newRow("403 forbidden") << 403 << QByteArray(R"({"error":"Forbidden"})") << "server" << "Forbidden";
        QTest::newRow("500 fallback") << 500 << QByteArray("{}") << "server" << "Fallback.";
        // The number in the body is turned into text, so the fallback is not used.
        QTest::newRow("404 numeric error") << 404 << QByteArray(R"({"error":404})") << "server" << "404";
    }

    void replyMapping()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        QFETCH(QString, text);
        server->on("POST", "/prefix/api/x", FakeReply::rawJson(body, status));
        auto out = runTask(requestJSON(QStringLiteral("/api/x"), QStringLiteral("POST"), QJsonObject{{"a", 1}},
                                       QStringLiteral("t"), 20, QStringLiteral("Fallback.")));
        if (outcome == QLatin1String("ok")) {
            QVERIFY2(out.value, qPrintable(describe(out.error)));
            // An empty body counts as an empty object, not as a parse failure.
            QVERIFY(out.value->isEmpty());
            return;
        }
        if (outcome == QLatin1String("json")) {
            QVERIFY2(errorAs<NativeJSONError>(out.error), qPrintable(describe(out.error)));
            return;
        }
        // An outcome added to the table needs an entry here too, because value() returns a default
        // Kind for a key it does not find.
        const QMap<QString, Kind> kinds = {{"server", Kind::server},
                                           {"unauthorized", Kind::unauthorized},
                                           {"noLectureNotes", Kind::noLectureNotes},
                                           {"invalidResponse", Kind::invalidResponse}};
        EXPECT_CAPTURE_ERROR(out, kinds.value(outcome), text);
    }

    void errorMessageRules_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expected");
        // An empty string counts as absent, so the search moves on to "message".
        QTest::newRow("empty error, message") << QByteArray(R"({"error":"","message":"From message"})") << "From message";
        // The innermost message is found two levels down, and its surrounding blanks are trimmed.
        QTest::newRow("detail detail") << QByteArray(R"({"detail":{"detail":{"message":" Deep "}}})") << "Deep";
        QTest::newRow("detail") << QByteArray(R"({"detail":{"message":"Mid"}})") << "Mid";
        QTest::newRow("error object") << QByteArray(R"({"error":{"message":"Nested"}})") << "Nested";
        QTest::newRow("error null falls through") << QByteArray(R"({"error":null,"message":"Next"})") << "Next";
        // A boolean is not taken as error text, although string() itself turns true into something
        // non-empty.
        QTest::newRow("error flag falls through") << QByteArray(R"({"error":true})") << "Fallback.";
        // "detail" is searched only as an object; a plain string there is ignored.
        QTest::newRow("nothing") << QByteArray(R"({"detail":"text"})") << "Fallback.";
    }

    void errorMessageRules()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        QCOMPARE(errorMessage(jsonObject(reply), QStringLiteral("Fallback.")), expected);
    }

    // Unlike requestJSON, which fails on an HTML body, sendJSON returns the status with an empty
    // payload, so its caller can still act on the 500.
    void sendJSONKeepsStatusOfUnreadableReply()
    {
        server->on("GET", "/prefix/api/jobs/1", FakeReply::withStatus(500, "<html>oops</html>", "text/html"));
        URLRequest request;
        request.url = endpointURL(QStringLiteral("/api/jobs/1"));
        auto out = runTask(sendJSON(request));
        QVERIFY2(out.value, qPrintable(describe(out.error)));
        QCOMPARE(out.value->status, 500);
        QVERIFY(out.value->payload.isEmpty());
    }

    void headerEncoding_data()
    {
        using Headers = QList<QPair<QString, QString>>;
        QTest::addColumn<Headers>("input");
        // Headers are an ordered list of pairs, so the comparison covers order and the spelling of
        // names as well as values.
        QTest::addColumn<Headers>("expected");
        const Headers plain = {{"X-File-Name", "notes.m4a"}, {"X-Session-Title", "Weekly sync"}, {"X-Capture-Id", "abc"}};
        QTest::newRow("ascii unchanged") << plain << plain;
        // One non-ASCII character in a covered header switches encoding on for all covered ones: é
        // becomes its UTF-8 bytes %C3%A9, and the plain "Weekly sync" gets %20. The time zone is
        // not covered and stays raw. The marker header goes last.
        QTest::newRow("accent encodes every covered header")
            << Headers{{"X-File-Name", "café.m4a"}, {"X-Session-Title", "Weekly sync"}, {"X-Time-Zone", "Europe/Zürich"}}
            << Headers{{"X-File-Name", "caf%C3%A9.m4a"},
                       {"X-Session-Title", "Weekly%20sync"},
                       {"X-Time-Zone", "Europe/Zürich"},
                       {"X-Header-Encoding", "percent"}};
        // Header names match without regard to case, and a control character triggers encoding
        // just as an accent does. The punctuation in the second value is left as it is.
        QTest::newRow("tab triggers") << Headers{{"x-keyterms", "a\tb"}, {"X-Capture-Mode", "(x)!~*'"}}
                                      << Headers{{"x-keyterms", "a%09b"}, {"X-Capture-Mode", "(x)!~*'"},
                                                 {"X-Header-Encoding", "percent"}};
        // The accent sits in a header that is not covered, so nothing is encoded and no marker is
        // added.
        const Headers outside = {{"X-Time-Zone", "Zürich"}, {"X-File-Name", "a.m4a"}};
        QTest::newRow("outside the six does not") << outside << outside;
    }

    void headerEncoding()
    {
        using Headers = QList<QPair<QString, QString>>;
        QFETCH(Headers, input);
        QFETCH(Headers, expected);
        QCOMPARE(encodedRequestHeaders(input), expected);
    }

    void timeoutIsConnectivityCancelIsNot()
    {
        // The delay of 3 seconds is ten times the first call's limit of 0.3, so the time-out comes
        // first.
        server->on("GET", "/prefix/api/slow", FakeReply::json(QJsonObject{}).after(3000ms));
        auto timedOut = runTask(requestJSON(QStringLiteral("/api/slow"), QStringLiteral("GET"), {}, {}, 0.3,
                                            QStringLiteral("x")));
        const auto timeout = errorAs<NativeURLError>(timedOut.error);
        QVERIFY2(timeout, qPrintable(describe(timedOut.error)));
        QCOMPARE(timeout->code(), NativeURLError::timedOut);
        QVERIFY(timeout->isConnectivity());
        // The free function takes the stored exception and must agree with the error's own
        // isConnectivity().
        QVERIFY(isConnectivityError(timedOut.error));

        NativeCancellation cancellation;
        // The cancel at 100 ms comes well before both the reply and the 30 second limit, so
        // neither can end the call first. Passing the cancellation as context drops the timer if
        // that object is gone.
        QTimer::singleShot(100, &cancellation, &NativeCancellation::cancel);
        auto cancelled = runTask(requestJSON(QStringLiteral("/api/slow"), QStringLiteral("GET"), {}, {}, 30,
                                             QStringLiteral("x"), &cancellation));
        const auto cancel = errorAs<NativeURLError>(cancelled.error);
        QVERIFY2(cancel, qPrintable(describe(cancelled.error)));
        QCOMPARE(cancel->code(), NativeURLError::cancelled);
        // This keeps a deliberate stop from being treated as a lost connection.
        QVERIFY(!cancel->isConnectivity());
    }

    void unreachableHostIsConnectivityAndSentenceHasNoURL()
    {
        // Points the services at a loopback port where no server is expected, in place of the
        // address set by init().
        const BundleKeys keys = configureServices(QUrl(QStringLiteral("http://127.0.0.1:1/")));
        auto out = runTask(requestJSON(QStringLiteral("/api/x?token=secret"), QStringLiteral("GET"), {}, {}, 5,
                                       QStringLiteral("x")));
        const auto error = errorAs<NativeURLError>(out.error);
        QVERIFY2(error, qPrintable(describe(out.error)));
        QVERIFY(error->isConnectivity());
        // The sentence is shown to users, so neither the query, which can carry a token, nor the
        // host may appear in it.
        QVERIFY(!error->userMessage().contains(QStringLiteral("secret")));
        QVERIFY(!error->userMessage().contains(QStringLiteral("127.0.0.1")));
    }

    void redirectToAnotherOriginIsNotFollowed()
    {
        // A second server has its own port, which makes it another origin even on the same
        // machine.
        FakeServer other;
        other.on("GET", "/steal", FakeReply::json(QJsonObject{{"stolen", true}}));
        server->on("GET", "/prefix/api/moved",
                   FakeReply::withStatus(302).header("Location", other.url(QStringLiteral("/steal")).toEncoded()));
        auto out = runTask(requestJSON(QStringLiteral("/api/moved"), QStringLiteral("GET"), {}, QStringLiteral("tok"),
                                       5, QStringLiteral("x")));
        // Either an error or a value without the other server's data is accepted here; the request
        // count below proves that the token did not travel there.
        QVERIFY(!out.value || !out.value->contains("stolen"));
        QCOMPARE(other.requests().size(), 0);
    }

    void unusableBaseURLNeverReachesAHost()
    {
        const BundleKeys keys = configureServices(QUrl(QStringLiteral("ftp://example.com")));
        auto out = runTask(requestJSON(QStringLiteral("/api/x"), QStringLiteral("GET"), {}, {}, 5, QStringLiteral("x")));
        const auto error = errorAs<NativeURLError>(out.error);
        QVERIFY2(error, qPrintable(describe(out.error)));
        // Two codes are accepted, as both say that no host was found to connect to.
        QVERIFY(error->code() == NativeURLError::cannotFindHost || error->code() == NativeURLError::dnsLookupFailed);
    }

    void sentencesOfTheErrorType()
    {
        QCOMPARE(NativeCaptureError::invalidBackendURL().userMessage(), QStringLiteral("Tovrin could not connect. Try again."));
        QCOMPARE(NativeCaptureError::invalidResponse().userMessage(),
                 QStringLiteral("Tovrin sent an unexpected reply. Try again."));
        QCOMPARE(NativeCaptureError::queuedForUpload().userMessage(),
                 QStringLiteral("No internet connection. Your recording is saved on this computer and uploads "
                                "automatically when you're back online."));
        // Text that came from the server is passed through unchanged, even when the error arrives
        // as a stored exception.
        QCOMPARE(sentenceFor(std::make_exception_ptr(NativeCaptureError::server(QStringLiteral("Said.")))),
                 QStringLiteral("Said."));
    }

    void stringOfValues()
    {
        QCOMPARE(string(QJsonValue(QStringLiteral("  padded \n"))), QStringLiteral("padded"));
        // Whole numbers are written without a decimal part, which is what lets a numeric error of
        // 404 read "404".
        QCOMPARE(string(QJsonValue(404)), QStringLiteral("404"));
        QCOMPARE(string(QJsonValue(2.5)), QStringLiteral("2.5"));
        QCOMPARE(string(QJsonValue(QJsonValue::Undefined)), QString());
        QCOMPARE(string(QJsonValue(QJsonValue::Null)), QString());
        // Only a non-empty result is required; the exact wording for a boolean is left open.
        QVERIFY(!string(QJsonValue(true)).isEmpty());
    }
};

// Creates the kind of application object that fits the Qt modules the test is built with, and with
// it the event loop that the calls and timers need.
QTEST_MAIN(TestApiCore)
#include "tst_apicore.moc"
