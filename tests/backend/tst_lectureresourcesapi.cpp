// The seven lecture-resource requests against a scripted server: query order, headers, the
// raw upload, the prepare request without a body, reply reading and the error mapping.

#include "ApiTestHelpers.h"
#include "backend/api/TovrinNativeCaptureAPILectureResources.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QTest>

using namespace TovrinNativeCaptureAPI;
using Kind = NativeCaptureError::Kind;

namespace {
const QString path = "/api/lecture-resources";

// Encodes a real image, because the page request decodes what it receives and the test compares
// the size. The fill matters since a new QImage starts with uninitialised pixels. The buffer
// writes straight into the returned byte array.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Lists the keys as they were sent, with order and duplicates kept, so a comparison with a list
// also fails when a parameter moves or appears twice.
QStringList queryKeys(const RecordedRequest &request)
{
    QStringList keys;
    for (const auto &item : request.query().queryItems())
        keys.append(item.first);
    return keys;
}

// The materials object that several replies share. Its revision of 4 and its single document let a
// test see that the reply was really read and not replaced by the empty value.
const QJsonObject resources{{"revision", 4}, {"documents", QJsonArray{QJsonObject{{"id", "d1"}}}}};
} // namespace

// QtTest calls init and cleanup around every test function and every data row, so scripted replies
// and recorded requests do not carry over from one to the next.
class TestLectureResourcesApi : public QObject
{
    Q_OBJECT
    FakeServer *server = nullptr;
    // Optional because the address is known only once init has started the server; it cannot be
    // built together with the test object.
    std::optional<BundleKeys> bundleKeys; // pointed at the server

private slots:
    void init()
    {
        // The parent is a second owner for the case that cleanup does not run. Deleting a child
        // takes it off its parent's list, so the explicit delete in cleanup does not lead to a
        // double delete.
        server = new FakeServer(this);
        bundleKeys.emplace(configureServices(server->baseUrl()));
    }
    void cleanup() { delete server; }

    void listSendsTheLectureAndReadsItsMaterials()
    {
        server->on("GET", path, FakeReply::json(QJsonObject{{"resources", resources}}));
        // Both ids hold characters that mean something in a query. An unescaped & would end
        // sessionId after "s 1", and a bare + can be read as a space, so the exact matches below
        // show that the values are escaped.
        const auto read = runTask(lectureResources("s 1&x", "owner+1", "tok"));
        QVERIFY2(read.value, qPrintable(describe(read.error)));
        QCOMPARE(read.value->revision, 4);
        QCOMPARE(read.value->documents.size(), 1);
        const RecordedRequest sent = server->lastRequest();
        QCOMPARE(queryKeys(sent), (QStringList{"sessionId", "ownerUserId"}));
        QCOMPARE(sent.queryItem("sessionId"), "s 1&x");
        QCOMPARE(sent.queryItem("ownerUserId"), "owner+1");
        QCOMPARE(sent.header("Accept"), "application/json");
        QCOMPARE(sent.header("Authorization"), "Bearer tok");

        // An empty token drops the header altogether; the request does not go out with a bare
        // "Bearer ".
        runTask(lectureResources("s", "o", ""));
        QVERIFY(!server->lastRequest().hasHeader("Authorization"));
    }

    void emptyAndOddSuccessBodies()
    {
        // With status 200 a missing body, a "resources" value of the wrong type and an HTML page
        // all read as empty materials and not as an error.
        server->on("GET", path, FakeReply::withStatus(200));
        QCOMPARE(*runTask(lectureResources("s", "o", "t")).value, NativeLectureResources::empty());
        server->on("GET", path, FakeReply::json(QJsonObject{{"resources", QJsonArray{}}}));
        QCOMPARE(*runTask(lectureResources("s", "o", "t")).value, NativeLectureResources::empty());
        server->on("GET", path, FakeReply::withStatus(200, "<html>", "text/html"));
        QCOMPARE(*runTask(lectureResources("s", "o", "t")).value, NativeLectureResources::empty());

        server->on("POST", path, FakeReply::withStatus(200));
        // The upload result is a pair of materials and new document id. Without a usable reply the
        // id is an empty string, and the call still succeeds.
        const auto upload = runTask(uploadLectureResource("s", "o", "a.pdf", "x", "application/pdf", "t"));
        QCOMPARE(upload.value->first, NativeLectureResources::empty());
        QCOMPARE(upload.value->second, "");

        server->on("GET", path + "/progress", FakeReply::withStatus(200));
        const auto progress = runTask(lectureResourceProgress("s", "o", 1, "t"));
        QVERIFY(progress.value->progress.isEmpty());
        // The optional stays unset when the reply has no "resources", so a caller can tell
        // "nothing new" from materials that are empty.
        QVERIFY(!progress.value->resources);

        server->on("GET", path + "/file", FakeReply::withStatus(200));
        // Zero bytes are a valid file here, while the page request below has to decode an image
        // and so turns the same empty 200 reply into an error.
        QCOMPARE(*runTask(lectureResourceFile(false, "s", "o", "d", "t")).value, QByteArray());
        server->on("GET", path + "/page", FakeReply::withStatus(200));
        EXPECT_CAPTURE_ERROR(runTask(lecturePageImage("s", "o", "d", 1, std::nullopt, "t")), Kind::server,
                             "The slide image is not available.");
    }

    void refusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The error kind travels as an int, which spares the enum a meta-type registration;
        // refusals casts it back for the comparison.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        const QString fallback = "Lecture materials could not be loaded.";
        // A 401 is unauthorized whatever the body says; the body only decides the text, and an
        // empty one gives the fallback.
        QTest::newRow("401 with text") << 401 << QByteArray(R"({"error": "Sign in again."})") << int(Kind::unauthorized)
                                       << "Sign in again.";
        QTest::newRow("401 empty") << 401 << QByteArray() << int(Kind::unauthorized) << fallback;
        // A 403 depends on its text. Wording about a JWT, an expired token or invalid claims makes
        // it unauthorized, whether it comes from "error" or "message"; "Not yours." stays a plain
        // server error and keeps its text.
        QTest::newRow("403 JWT") << 403 << QByteArray(R"({"error": "Bad JWT here"})") << int(Kind::unauthorized)
                                 << "Bad JWT here";
        QTest::newRow("403 token is expired") << 403 << QByteArray(R"({"message": "token is expired"})")
                                              << int(Kind::unauthorized) << "token is expired";
        QTest::newRow("403 invalid claims") << 403 << QByteArray(R"({"error": "Invalid claims"})")
                                            << int(Kind::unauthorized) << "Invalid claims";
        QTest::newRow("403 other") << 403 << QByteArray(R"({"error": "Not yours."})") << int(Kind::server) << "Not yours.";
        // Status 422 has its own kind, with or without a text in the body.
        QTest::newRow("422") << 422 << QByteArray(R"({"error": "No notes yet."})") << int(Kind::noLectureNotes)
                             << "No notes yet.";
        QTest::newRow("422 fallback") << 422 << QByteArray() << int(Kind::noLectureNotes) << fallback;
        QTest::newRow("500 HTML") << 500 << QByteArray("<html>oops</html>") << int(Kind::server) << fallback;
        // The text is looked up in steps: an empty "error" gives way to "message", and a number in
        // "error" is passed over for the message inside "detail". A "detail" that is itself a
        // string is not used, so that row ends at the fallback.
        QTest::newRow("empty error, message") << 500 << QByteArray(R"({"error": "", "message": "Busy."})")
                                              << int(Kind::server) << "Busy.";
        QTest::newRow("numeric error, detail message")
            << 500 << QByteArray(R"({"error": 5, "detail": {"message": "Deep."}})") << int(Kind::server) << "Deep.";
        QTest::newRow("detail text") << 500 << QByteArray(R"({"detail": "flat"})") << int(Kind::server) << fallback;
        // Two spaces are not an empty string, and nothing trims them, so they win over the
        // fallback text.
        QTest::newRow("blank error kept") << 500 << QByteArray(R"({"error": "  "})") << int(Kind::server) << "  ";
    }
    void refusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, text);
        // The content type says JSON for every row, even the HTML and the empty ones, so the
        // outcome depends on whether the body parses and not on the header.
        server->on("GET", path, FakeReply::withStatus(status, body, "application/json"));
        const auto outcome = runTask(lectureResources("s", "o", "t"));
        // Checked before use, because an outcome with no error or with another error type would
        // leave nothing to read the kind and text from.
        const auto typed = errorAs<NativeCaptureError>(outcome.error);
        QVERIFY2(typed, qPrintable(describe(outcome.error)));
        QCOMPARE(int(typed->kind()), kind);
        QCOMPARE(typed->text(), text);
    }

    void eachCallHasItsFallback()
    {
        // No route is scripted in this test, so this handler answers every request with a bare
        // 500. With no body to take a text from, each call has to supply its own sentence.
        server->setFallback([](const RecordedRequest &) { return FakeReply::withStatus(500); });
        EXPECT_CAPTURE_ERROR(runTask(uploadLectureResource("s", "o", "a.pdf", "x", "application/pdf", "t")),
                             Kind::server, "The file could not be saved.");
        EXPECT_CAPTURE_ERROR(runTask(prepareLectureResource("slide-notes", "s", "o", std::nullopt, false, "t")),
                             Kind::server, "The material could not be prepared.");
        EXPECT_CAPTURE_ERROR(runTask(removeLectureResource("s", "o", "d", "t")), Kind::server,
                             "The material could not be removed.");
        EXPECT_CAPTURE_ERROR(runTask(lectureResourceFile(false, "s", "o", "d", "t")), Kind::server,
                             "The file could not be opened.");
        // The first argument picks the route: false asks for the file, true for its preview, and
        // each has its own fallback text.
        EXPECT_CAPTURE_ERROR(runTask(lectureResourceFile(true, "s", "o", "d", "t")), Kind::server,
                             "The slide preview is not available.");
        EXPECT_CAPTURE_ERROR(runTask(lectureResourceProgress("s", "o", 1, "t")), Kind::server,
                             "Progress is temporarily unavailable.");
        // Indexes count the requests in the order above: upload 0, prepare 1, remove 2, file 3,
        // preview 4. A call inserted before them shifts these numbers.
        QCOMPARE(server->requests().at(3).path(), path + "/file");
        QCOMPARE(server->requests().at(4).path(), path + "/preview");
    }

    void uploadSendsTheRawFile()
    {
        QJsonObject reply{{"resources", resources}, {"documentId", "d9"}};
        server->on("POST", path, FakeReply::json(reply));
        const QByteArray data("%PDF-1.4 bytes");
        const auto sent = runTask(uploadLectureResource("s", "o", "Week 1 résumé.pdf", data,
                                                        "application/pdf", "t"));
        QVERIFY2(sent.value, qPrintable(describe(sent.error)));
        QCOMPARE(sent.value->second, "d9");
        QCOMPARE(sent.value->first.revision, 4);
        const RecordedRequest request = server->lastRequest();
        QCOMPARE(request.body, data);
        QCOMPARE(request.header("Content-Type"), "application/pdf");
        QCOMPARE(request.header("X-Header-Encoding"), "percent");
        // The name is percent-encoded as UTF-8, which keeps the header ASCII: a space becomes %20
        // and é the two bytes %C3%A9. The dot becomes %2E too, although QUrl::toPercentEncoding
        // leaves it alone by default. X-Header-Encoding announces the scheme to the server.
        QCOMPARE(request.header("X-File-Name"), "Week%201%20r%C3%A9sum%C3%A9%2Epdf");
        QCOMPARE(request.header("Accept"), "application/json");

        // Letters and digits pass through unchanged, so a simple name looks the same encoded.
        runTask(uploadLectureResource("s", "o", "Slides2", data, "application/pdf", "t"));
        QCOMPARE(server->lastRequest().header("X-File-Name"), "Slides2");
    }

    void prepareCarriesNoBody()
    {
        server->on("POST", path + "/slide-notes", FakeReply::json(QJsonObject{{"resources", resources}}));
        // The first argument becomes the last path segment. No document and no force means that
        // neither key appears in the query, not that they are sent empty or as "false".
        const auto done = runTask(prepareLectureResource("slide-notes", "s", "o", std::nullopt, false, "t"));
        QCOMPARE(done.value->revision, 4);
        RecordedRequest request = server->lastRequest();
        QCOMPARE(queryKeys(request), (QStringList{"sessionId", "ownerUserId"}));
        // A POST without a body must not announce a content type either.
        QVERIFY(!request.hasHeader("Content-Type"));
        QVERIFY(request.body.isEmpty());

        // An empty string is still a value: documentId is sent with nothing after it, unlike the
        // nullopt above, which leaves the key out.
        runTask(prepareLectureResource("slide-notes", "s", "o", QString(""), true, "t"));
        request = server->lastRequest();
        // Only the leading pair is held to an order; documentId and force are checked by presence
        // and value, so they may follow in either order.
        QCOMPARE(queryKeys(request).mid(0, 2), (QStringList{"sessionId", "ownerUserId"}));
        QVERIFY(request.query().hasQueryItem("documentId"));
        QCOMPARE(request.queryItem("documentId"), "");
        QCOMPARE(request.queryItem("force"), "true");
    }

    void removeProgressAndPageQueries()
    {
        server->on("DELETE", path, FakeReply::json(QJsonObject{{"resources", QJsonObject{{"revision", 2}}}}));
        QCOMPARE(runTask(removeLectureResource("s", "o", "d1", "t")).value->revision, 2);
        QCOMPARE(server->lastRequest().queryItem("documentId"), "d1");

        server->on("GET", path + "/progress",
                   FakeReply::json(QJsonObject{{"progress", QJsonArray{QJsonObject{{"stage", "reading"}}}}}));
        // A negative revision goes out as it is, neither clamped to 0 nor left out.
        const auto progress = runTask(lectureResourceProgress("s", "o", -1, "t"));
        QCOMPARE(progress.value->progress.size(), 1);
        QCOMPARE(server->lastRequest().queryItem("revision"), "-1");

        server->on("GET", path + "/page", FakeReply::withStatus(200, png(20, 10), "image/png"));
        const auto image = runTask(lecturePageImage("s", "o", "d1", 3, std::nullopt, "t"));
        QVERIFY2(image.value, qPrintable(describe(image.error)));
        QCOMPARE(image.value->size(), QSize(20, 10));
        QCOMPARE(server->lastRequest().queryItem("page"), "3");
        // The box follows the same rule as documentId: nullopt leaves the key out, an empty string
        // sends the bare key, and other text arrives unchanged.
        QVERIFY(!server->lastRequest().query().hasQueryItem("box"));
        QCOMPARE(server->lastRequest().header("Accept"), "application/json");
        runTask(lecturePageImage("s", "o", "d1", 3, QString(""), "t"));
        QVERIFY(server->lastRequest().query().hasQueryItem("box"));
        runTask(lecturePageImage("s", "o", "d1", 3, QString("0.1000,0.2000,0.5000,0.4000"), "t"));
        QCOMPARE(server->lastRequest().queryItem("box"), "0.1000,0.2000,0.5000,0.4000");

        // A later on() for the same method and path replaces the earlier reply. This route also
        // keeps out of the usual mapping: a 401 about an expired JWT, unauthorized for the list
        // request, is a server error here with the fixed text, so callers cannot detect a lapsed
        // sign-in from it.
        server->on("GET", path + "/page", FakeReply::withStatus(401, R"({"error": "jwt expired"})", "application/json"));
        EXPECT_CAPTURE_ERROR(runTask(lecturePageImage("s", "o", "d1", 3, std::nullopt, "t")), Kind::server,
                             "The slide image is not available.");
    }
};

QTEST_GUILESS_MAIN(TestLectureResourcesApi)
#include "tst_lectureresourcesapi.moc"
