/*
 * Checks resumable uploads against a scripted tus server, from parsing headers and addresses to
 * the exact order of requests when an upload starts, resumes, expires or breaks off. The peer's
 * POST handler creates an upload, and its fallback handler answers HEAD and PATCH from the bytes
 * it holds or from faults queued beforehand. Some tests call prepare, which readies one piece
 * without sending it; others call sendFile, which runs the whole exchange, and compare the peer's
 * log and stored bytes. Waits and the clock come in through SendOptions, so retries take no real
 * time.
 */
#include "uploads/TovrinResumableUpload.h"

#include "FakeServer.h"

#include "support/WaitTask.h"
#include <QCoroTask>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

using namespace TovrinResumableUpload;
using Kind = Failure::Kind;

namespace {

// A small tus server over FakeServer: one upload under /files/, its bytes, and scripted
// interruptions.
struct TusPeer
{
    FakeServer server;
    // Its size is also the true offset: HEAD reports it and PATCH has to match it.
    QByteArray stored;           // bytes the server holds
    qint64 length = -1;          // Upload-Length; -1 while no upload exists
    QString uploadPath = QStringLiteral("/files/u1");
    // A HEAD that finds the upload takes one entry. A nullopt entry uses up its turn and leaves
    // the true offset, so a false offset can be placed at a later HEAD.
    QList<std::optional<qint64>> headOffsets; // scripted HEAD offsets (nullopt: the truth)
    int patchFaults = 0;         // next PATCHes answered 503
    int patchDrops = 0;          // next PATCHes end with a closed connection
    // Taken before the path is looked at, so a scripted status hides even an upload that exists.
    QList<int> headStatuses;     // scripted HEAD statuses (before the truth)
    // Each POST makes /files/u<n>; lifetimes[n-1] acknowledged pieces later it is gone (410).
    bool numbered = false;
    // Counts by upload, in the order of the POSTs. An upload past the end of the list is never
    // lost.
    QList<int> lifetimes;
    QByteArray expires;          // "Upload-Expires" on POST and PATCH replies
    // One address is gone from the start, for the test of a saved address that answers 410.
    QSet<QString> gone{QStringLiteral("/files/expired")};
    int posts = 0;
    int acknowledged = 0;        // pieces of the current upload
    // Requests in order of arrival, as method and path; a PATCH adds its offset, as in "PATCH
    // /files/u1 @600". Tests compare the whole list, so one request too many fails as well.
    QStringList log;

    TusPeer()
    {
        server.on("POST", "/files").handle([this](const RecordedRequest &r) {
            log << QStringLiteral("POST /files");
            ++posts;
            // Without numbering every POST hands out the same address again; with it the log shows
            // which upload a piece went to.
            if (numbered)
                uploadPath = QStringLiteral("/files/u%1").arg(posts);
            // Setting the length is what makes the upload exist for HEAD and PATCH. The bytes and
            // the piece count start again from nothing, as a new upload shares nothing with the
            // one before.
            length = r.header("Upload-Length").toLongLong();
            stored.clear();
            acknowledged = 0;
            FakeReply reply = FakeReply::withStatus(201).header("Location", uploadPath.toUtf8());
            if (!expires.isEmpty())
                reply.header("Upload-Expires", expires);
            return reply;
        });
        // Upload addresses change from test to test, so HEAD and PATCH are served here by path
        // instead of by registered routes.
        server.setFallback([this](const RecordedRequest &r) {
            const QString path = r.path();
            if (r.method == "HEAD") {
                log << QStringLiteral("HEAD ") + path;
                if (!headStatuses.isEmpty())
                    return FakeReply::withStatus(headStatuses.takeFirst());
                // Tested before the 404 below: an expired upload answers 410 even while it is
                // still the current one.
                if (gone.contains(path))
                    return FakeReply::withStatus(410);
                // Only the newest upload is known; any other address is 404, as is every address
                // before the first POST or a preset length.
                if (path != uploadPath || length < 0)
                    return FakeReply::withStatus(404);
                qint64 offset = stored.size();
                if (!headOffsets.isEmpty()) {
                    if (auto scripted = headOffsets.takeFirst())
                        offset = *scripted;
                }
                return FakeReply::withStatus(200)
                    .header("Upload-Offset", QByteArray::number(offset))
                    .header("Upload-Length", QByteArray::number(length));
            }
            if (r.method == "PATCH") {
                const qint64 offset = r.header("Upload-Offset").toLongLong();
                // Logged before any check, so pieces that are refused or dropped show up in the
                // log too.
                log << QStringLiteral("PATCH %1 @%2").arg(path).arg(offset);
                if (gone.contains(path))
                    return FakeReply::withStatus(410);
                // The reply breaks off and the body isn't stored, so a later HEAD still reports
                // the old offset.
                if (patchDrops > 0) {
                    --patchDrops;
                    return FakeReply::withStatus(200).then("cut short", {}).dropAfter(3);
                }
                if (path != uploadPath || length < 0)
                    return FakeReply::withStatus(404);
                // The 503 also comes before the bytes are stored, so the retry has to send the
                // same piece from the same offset.
                if (patchFaults > 0) {
                    --patchFaults;
                    return FakeReply::withStatus(503);
                }
                // A piece must begin exactly where the stored bytes end. Otherwise tus answers 409
                // and the client has to ask for the offset again.
                if (offset != stored.size())
                    return FakeReply::withStatus(409);
                stored += r.body;
                // The last piece of a lifetime is still stored and answered with 204; only the
                // next request meets the 410. With lifetimes {1}, u1 is lost after its first
                // piece, while u2 gets the default -1, which the count never equals.
                if (numbered && ++acknowledged == lifetimes.value(posts - 1, -1))
                    gone.insert(path);
                FakeReply reply = FakeReply::withStatus(204).header("Upload-Offset", QByteArray::number(stored.size()));
                if (!expires.isEmpty())
                    reply.header("Upload-Expires", expires);
                return reply;
            }
            log << QString::fromLatin1(r.method) + QLatin1Char(' ') + path;
            return FakeReply::withStatus(404);
        });
    }

    // Built on demand, since the server's address is known only at run time.
    Ticket ticket() const
    {
        return Ticket{server.url(QStringLiteral("/files")), QStringLiteral("sig-1"), QStringLiteral("bucket"),
                      QStringLiteral("owner/capture.m4a"), QStringLiteral("audio/mp4")};
    }
};

// Fills byte i with (31 i + 7) mod 256: 7, 38, 69 and so on. As 31 is odd, 256 bytes in a row all
// differ, so a piece sent from a slightly wrong offset changes the content.
QByteArray pattern(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + 7) & 0xFF);
    return bytes;
}

// A short write counts as failure too. The result is returned so that the QVERIFY at the call ends
// the test itself.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Stands in for the pause between attempts and ends at once, so the tests go through the retries
// without delay.
QCoro::Task<> noWait(int) { co_return; }

} // namespace

class TestResumable : public QObject
{
    Q_OBJECT
private slots:
    void headerIntegers_data();
    void headerIntegers();
    void originCheck_data();
    void originCheck();
    void sequences_data();
    void sequences();
    void creationRequestAndPieces();
    void headReplies_data();
    void headReplies();
    void locations_data();
    void locations();
    void emptyFile();
    void giveUpAfterRetries();
    void lostUploads_data();
    void lostUploads();
    void droppedPieces_data();
    void droppedPieces();
    void httpDates();
};

void TestResumable::headerIntegers_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("expected"); // -999 for "not a number"
    QTest::newRow("digits") << QByteArray("1234") << qint64(1234);
    QTest::newRow("plus") << QByteArray("+42") << qint64(42);
    // A negative number still parses; whether it makes sense as an offset is decided later, as the
    // "negative offset" row of headReplies shows.
    QTest::newRow("negative") << QByteArray("-5") << qint64(-5);
    // White space isn't skipped, and below, a number followed by letters is refused whole instead
    // of being read as 12.
    QTest::newRow("leading space") << QByteArray(" 5") << qint64(-999);
    QTest::newRow("empty") << QByteArray("") << qint64(-999);
    QTest::newRow("letters after") << QByteArray("12ab") << qint64(-999);
    QTest::newRow("sign only") << QByteArray("+") << qint64(-999);
    // One more than the largest qint64: it has to be refused, not wrapped or cut to the maximum.
    QTest::newRow("overflow") << QByteArray("9223372036854775808") << qint64(-999);
    QTest::newRow("max") << QByteArray("9223372036854775807") << std::numeric_limits<qint64>::max();
}

void TestResumable::headerIntegers()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, expected);
    const auto parsed = headerInteger(value);
    // The marker -999 must not be used as a real value in a row. In the other branch it makes an
    // empty result fail the comparison instead of being dereferenced.
    if (expected == -999)
        QVERIFY(!parsed);
    else
        QCOMPARE(parsed.value_or(-999), expected);
}

void TestResumable::originCheck_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<bool>("passes");
    const QString ep = QStringLiteral("https://store.example/upload/resumable");
    QTest::newRow("below") << "https://store.example/upload/resumable/abc" << ep << true;
    // The endpoint itself names no upload, so an address has to go on below it.
    QTest::newRow("endpoint itself") << "https://store.example/upload/resumable" << ep << false;
    // The match has to end at a slash: "resumablex" starts with the endpoint's text but is a
    // different path.
    QTest::newRow("sibling prefix") << "https://store.example/upload/resumablex/abc" << ep << false;
    QTest::newRow("other host") << "https://evil.example/upload/resumable/abc" << ep << false;
    QTest::newRow("other scheme") << "http://store.example/upload/resumable/abc" << ep << false;
    // Port 443 is the default for https, so this is the same server, yet it is refused: the origin
    // has to be written as in the endpoint.
    QTest::newRow("explicit default port") << "https://store.example:443/upload/resumable/abc" << ep << false;
    // The text starts with the endpoint, but with ".." resolved the path is /upload/other/abc,
    // which lies outside it.
    QTest::newRow("climbs out") << "https://store.example/upload/resumable/../other/abc" << ep << false;
    // A slash at the end of the endpoint mustn't lead to a second one being demanded.
    QTest::newRow("endpoint with slash") << "https://store.example/upload/resumable/abc"
                                         << "https://store.example/upload/resumable/" << true;
    QTest::newRow("endpoint with slash, itself") << "https://store.example/upload/resumable/"
                                                 << "https://store.example/upload/resumable/" << false;
}

void TestResumable::originCheck()
{
    QFETCH(QString, url);
    QFETCH(QString, endpoint);
    QFETCH(bool, passes);
    bool passed = true;
    try {
        // An address that passes comes back unchanged.
        QCOMPARE(checked(QUrl(url), QUrl(endpoint)), QUrl(url));
    } catch (const Failure &f) {
        QCOMPARE(f.kind(), Kind::InvalidLocation);
        passed = false;
    }
    QCOMPARE(passed, passes);
}

void TestResumable::sequences_data()
{
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<QString>("saved");           // saved address; "" for none
    QTest::addColumn<qint64>("serverHolds");      // bytes of an earlier upload on the server (-1: none)
    QTest::addColumn<QList<std::optional<qint64>>>("headOffsets");
    QTest::addColumn<int>("patchFaults");
    QTest::addColumn<QStringList>("expected");

    const QList<std::optional<qint64>> truth;
    QTest::newRow("fresh upload") << qint64(1000) << "" << qint64(-1) << truth << 0
                                  << QStringList{"POST /files", "PATCH /files/u1 @0"};
    // One byte more than a full piece of 6291456, so the second piece holds a single byte. Between
    // the pieces a HEAD asks where to go on.
    QTest::newRow("fresh, two pieces") << qint64(6'291'457) << "" << qint64(-1) << truth << 0
                                       << QStringList{"POST /files", "PATCH /files/u1 @0", "HEAD /files/u1",
                                                      "PATCH /files/u1 @6291456"};
    QTest::newRow("resume after restart") << qint64(1000) << "/files/u1" << qint64(600) << truth << 0
                                          << QStringList{"HEAD /files/u1", "PATCH /files/u1 @600"};
    // No upload exists on the peer, so the saved address answers 404. That isn't an error to
    // report: a new upload takes its place.
    QTest::newRow("stale address 404") << qint64(1000) << "/files/gone" << qint64(-1) << truth << 0
                                       << QStringList{"HEAD /files/gone", "POST /files", "PATCH /files/u1 @0"};
    QTest::newRow("stale address 410") << qint64(1000) << "/files/expired" << qint64(-1) << truth << 0
                                       << QStringList{"HEAD /files/expired", "POST /files", "PATCH /files/u1 @0"};
    // HEAD is scripted to say 0 while the peer holds 400 bytes, so the PATCH at 0 meets a 409. The
    // next HEAD tells the truth and only the last 600 bytes are sent.
    QTest::newRow("409: HEAD and continue")
        << qint64(1000) << "/files/u1" << qint64(400) << QList<std::optional<qint64>>{qint64(0)} << 0
        << QStringList{"HEAD /files/u1", "PATCH /files/u1 @0", "HEAD /files/u1", "PATCH /files/u1 @400"};
    // After a fault the client can't know how much was stored, so it asks before it sends again;
    // here the answer is still 0.
    QTest::newRow("server fault on a piece")
        << qint64(1000) << "" << qint64(-1) << truth << 1
        << QStringList{"POST /files", "PATCH /files/u1 @0", "HEAD /files/u1", "PATCH /files/u1 @0"};
    // The saved address doesn't lie below the endpoint, so a new upload is created without first
    // asking about the old one.
    QTest::newRow("saved address on another origin forgotten")
        << qint64(1000) << "http://elsewhere.invalid/files/u1" << qint64(-1) << truth << 0
        << QStringList{"POST /files", "PATCH /files/u1 @0"};
    // Offset 5000 lies beyond the 1000-byte file. With a saved address this leads to a new upload;
    // prepare on its own reports InvalidOffset, as headReplies shows.
    QTest::newRow("saved address with an unusable offset forgotten")
        << qint64(1000) << "/files/u1" << qint64(0) << QList<std::optional<qint64>>{qint64(5000)} << 0
        << QStringList{"HEAD /files/u1", "POST /files", "PATCH /files/u1 @0"};
}

void TestResumable::sequences()
{
    QFETCH(qint64, fileSize);
    QFETCH(QString, saved);
    QFETCH(qint64, serverHolds);
    QFETCH(QList<std::optional<qint64>>, headOffsets);
    QFETCH(int, patchFaults);
    QFETCH(QStringList, expected);

    TusPeer peer;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("audio.m4a"));
    const QByteArray content = pattern(fileSize);
    QVERIFY(writeFile(file, content));
    // Sets up an earlier upload without a POST. The stored bytes are a true beginning of the file,
    // so the final comparison also proves that the rest was joined at the right place.
    if (serverHolds >= 0) {
        peer.length = fileSize;
        peer.stored = content.left(serverHolds);
    }
    peer.headOffsets = headOffsets;
    peer.patchFaults = patchFaults;
    if (!saved.isEmpty()) {
        // Rows give only a path for the peer's own addresses, because its port is known only at
        // run time; a full URL is used as it stands.
        const QUrl url = saved.startsWith(QLatin1Char('/')) ? peer.server.url(saved) : QUrl(saved);
        QVERIFY(writeFile(savedURLFile(file), url.toString().toUtf8()));
    }

    QNetworkAccessManager nam;
    SendOptions options;
    options.wait = noWait;
    waitTask(sendFile(file, peer.ticket(), &nam, options));

    QCOMPARE(peer.log, expected);
    QCOMPARE(peer.stored, content);
    QVERIFY(!QFile::exists(chunkFileFor(file)));
    // Unlike the piece's file, the saved address is still there after success, and it names the
    // upload that was finished, not the stale one from the start.
    QFile urlFile(savedURLFile(file));
    QVERIFY(urlFile.open(QIODevice::ReadOnly));
    QCOMPARE(QUrl(QString::fromUtf8(urlFile.readAll())), peer.server.url(peer.uploadPath));
}

void TestResumable::creationRequestAndPieces()
{
    TusPeer peer;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("audio.m4a"));
    // Exactly one full piece: the whole file must go in a single chunk with nothing left over.
    QVERIFY(writeFile(file, pattern(6'291'456)));
    Ticket ticket = peer.ticket();
    // An empty content type must still send its key in Upload-Metadata, followed by a space and no
    // value.
    ticket.contentType.clear();
    QNetworkAccessManager nam;
    // Only the POST goes out here. The PATCH comes back as a description, with its body in the
    // file named by the fourth argument, and is checked below without being sent.
    const Chunk chunk = waitTask(prepare(file, ticket, std::nullopt, dir.filePath(QStringLiteral("c")), &nam));

    const RecordedRequest post = peer.server.requests().first();
    QCOMPARE(post.header("Tus-Resumable"), QByteArray("1.0.0"));
    QCOMPARE(post.header("x-signature"), QByteArray("sig-1"));
    QCOMPARE(post.header("Upload-Length"), QByteArray("6291456"));
    QCOMPARE(post.header("Upload-Metadata"),
             QByteArray("bucketName YnVja2V0,objectName b3duZXIvY2FwdHVyZS5tNGE=,contentType ,cacheControl MzYwMA=="));
    QCOMPARE(chunk.offset, 0);
    QCOMPARE(chunk.length, 6'291'456);
    QCOMPARE(chunk.total, 6'291'456);
    QCOMPARE(QFileInfo(chunk.file).size(), 6'291'456);
    QCOMPARE(chunk.request.method, QByteArray("PATCH"));
    QCOMPARE(chunk.request.url, peer.server.url(QStringLiteral("/files/u1")));
    // The whole set is compared, so a missing header fails and so does an extra one.
    const HTTPHeaders expectedHeaders{{"Tus-Resumable", "1.0.0"},
                                      {"x-signature", "sig-1"},
                                      {"Content-Type", "application/offset+octet-stream"},
                                      {"Upload-Offset", "0"}};
    QCOMPARE(chunk.request.headers, expectedHeaders);
}

void TestResumable::headReplies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("offset");
    QTest::addColumn<QByteArray>("length");
    QTest::addColumn<int>("failure"); // -1: success
    QTest::addColumn<qint64>("expected"); // the offset, or the status of a storage failure
    const int ok = -1;
    // 204 is accepted as well as 200; what counts is that both headers are usable.
    QTest::newRow("204 with good headers") << 204 << QByteArray("3") << QByteArray("10") << ok << qint64(3);
    // Everything is already stored. This is a success with a piece of length 0, not an offset out
    // of range.
    QTest::newRow("offset at the end") << 200 << QByteArray("10") << QByteArray("10") << ok << qint64(10);
    QTest::newRow("plus sign") << 200 << QByteArray("+4") << QByteArray("10") << ok << qint64(4);
    QTest::newRow("negative offset") << 200 << QByteArray("-1") << QByteArray("10") << int(Kind::InvalidOffset) << qint64(0);
    QTest::newRow("beyond the file") << 200 << QByteArray("11") << QByteArray("10") << int(Kind::InvalidOffset) << qint64(0);
    QTest::newRow("no length") << 200 << QByteArray("1") << QByteArray() << int(Kind::InvalidOffset) << qint64(0);
    // The server's length must equal the size of the local file, here 10 bytes. With 11 the upload
    // belongs to other content, and going on would mix the two.
    QTest::newRow("length off by one") << 200 << QByteArray("1") << QByteArray("11") << int(Kind::InvalidOffset) << qint64(0);
    QTest::newRow("403") << 403 << QByteArray() << QByteArray() << int(Kind::Storage) << qint64(403);
    // On a HEAD a 409 is an ordinary storage failure; the answer of asking again for the offset
    // belongs to a PATCH.
    QTest::newRow("409") << 409 << QByteArray() << QByteArray() << int(Kind::Storage) << qint64(409);
}

void TestResumable::headReplies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, offset);
    QFETCH(QByteArray, length);
    QFETCH(int, failure);
    QFETCH(qint64, expected);

    FakeServer server;
    FakeReply reply = FakeReply::withStatus(status);
    // A null array leaves the header out altogether, which is how the "no length" row gets a reply
    // without Upload-Length.
    if (!offset.isNull())
        reply.header("Upload-Offset", offset);
    if (!length.isNull())
        reply.header("Upload-Length", length);
    server.on("HEAD", "/files/u1", reply);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a"));
    QVERIFY(writeFile(file, "0123456789"));
    const Ticket ticket{server.url(QStringLiteral("/files")), QStringLiteral("s"), QStringLiteral("b"),
                        QStringLiteral("p"), QStringLiteral("audio/mp4")};
    QNetworkAccessManager nam;
    // Keeps the value -1 when nothing is raised, the same marker the rows use for success.
    int raised = -1;
    try {
        const Chunk chunk = waitTask(prepare(file, ticket, server.url(QStringLiteral("/files/u1")),
                                          dir.filePath(QStringLiteral("c")), &nam));
        QCOMPARE(chunk.offset, expected);
        // The piece covers what is left of the 10 bytes: 7 from offset 3, and 0 from offset 10.
        QCOMPARE(chunk.length, 10 - expected);
        QCOMPARE(chunk.request.header("Upload-Offset"), QByteArray::number(expected));
    } catch (const Failure &f) {
        raised = int(f.kind());
        if (f.kind() == Kind::Storage)
            QCOMPARE(qint64(f.status()), expected);
    }
    QCOMPARE(raised, failure);
    // prepare asks once: it neither repeats the HEAD nor creates a new upload when the reply is
    // bad.
    QCOMPARE(server.requests().size(), 1);
}

void TestResumable::locations_data()
{
    QTest::addColumn<QString>("endpointPath");
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("passes");
    // A relative address replaces the last segment of the endpoint's path: "u1" against /files is
    // /u1, which lies outside. Against /files/ it is /files/u1, so the same name passes two rows
    // below.
    QTest::newRow("bare name") << "/files" << "u1" << false;
    QTest::newRow("absolute path below") << "/files" << "/files/u1" << true;
    QTest::newRow("bare name under a slash endpoint") << "/files/" << "u1" << true;
    QTest::newRow("absolute URL on the origin") << "/files" << "ORIGIN/files/u1" << true;
    QTest::newRow("absolute URL elsewhere") << "/files" << "http://elsewhere.invalid/files/u1" << false;
    // A 201 without a Location leaves no address to send to and fails with the same kind.
    QTest::newRow("missing") << "/files" << "" << false;
}

void TestResumable::locations()
{
    QFETCH(QString, endpointPath);
    QFETCH(QString, location);
    QFETCH(bool, passes);
    FakeServer server;
    FakeReply created = FakeReply::withStatus(201);
    // The server picks its port at run time, so the rows write ORIGIN and the real address is
    // filled in here.
    if (!location.isEmpty())
        created.header("Location", QString(location).replace(QStringLiteral("ORIGIN"), server.baseUrl().toString()).toUtf8());
    server.on("POST", endpointPath, created);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a"));
    QVERIFY(writeFile(file, "abc"));
    const Ticket ticket{server.url(endpointPath), QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("p"),
                        QStringLiteral("audio/mp4")};
    QNetworkAccessManager nam;
    bool passed = true;
    try {
        const Chunk chunk = waitTask(prepare(file, ticket, std::nullopt, dir.filePath(QStringLiteral("c")), &nam));
        // All forms that pass must resolve to the same absolute address.
        QCOMPARE(chunk.uploadURL, server.url(QStringLiteral("/files/u1")));
    } catch (const Failure &f) {
        QCOMPARE(f.kind(), Kind::InvalidLocation);
        passed = false;
    }
    QCOMPARE(passed, passes);
}

void TestResumable::emptyFile()
{
    TusPeer peer;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("empty"));
    QVERIFY(writeFile(file, {}));
    QNetworkAccessManager nam;
    // An empty file is still created on the server with length 0, and its piece still gets a file,
    // so that the request has a body to send.
    const Chunk chunk = waitTask(prepare(file, peer.ticket(), std::nullopt, dir.filePath(QStringLiteral("c")), &nam));
    QCOMPARE(peer.server.requests().first().header("Upload-Length"), QByteArray("0"));
    QCOMPARE(chunk.offset, 0);
    QCOMPARE(chunk.length, 0);
    QVERIFY(QFile::exists(chunk.file));
    QCOMPARE(QFileInfo(chunk.file).size(), 0);
}

void TestResumable::giveUpAfterRetries()
{
    TusPeer peer;
    // Far more faults than attempts, so the upload can't succeed by outlasting them.
    peer.patchFaults = 100;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a"));
    QVERIFY(writeFile(file, pattern(100)));
    QNetworkAccessManager nam;
    SendOptions options;
    options.attemptsPerChunk = 3;
    options.wait = noWait;
    try {
        waitTask(sendFile(file, peer.ticket(), &nam, options));
        QFAIL("a storage fault that never ends must surface");
    } catch (const Failure &f) {
        QCOMPARE(f.kind(), Kind::Storage);
        QCOMPARE(f.status(), 503);
        // The text meant for the user must not show the server's address.
        QVERIFY(!f.userMessage().contains(QStringLiteral("127.0.0.1")));
    }
    // The limit counts the first try too: three attempts are three PATCHes, not one and three
    // retries.
    QCOMPARE(peer.log.count(QStringLiteral("PATCH /files/u1 @0")), 3);
    // The temporary piece has to go when the upload fails as well, not only when it ends well.
    QVERIFY(!QFile::exists(chunkFileFor(file)));
}

// Uploads the server loses or lets expire before they end: each is replaced by a new one, but
// one send makes at most three and then ends with a clear failure.
void TestResumable::lostUploads_data()
{
    QTest::addColumn<QList<int>>("lifetimes");   // acknowledged pieces each upload lives
    QTest::addColumn<bool>("expiresWhileWaiting"); // POST says it expires in a minute; a wait takes two
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("finishes");

    // The second piece of upload u%1. It starts at 6291456, where the first full piece ends.
    const QString p1 = QStringLiteral("PATCH /files/u%1 @6291456");
    // u1 takes its first piece and is then gone, so the HEAD meets a 410. The bytes it held are
    // lost with it, and u2 starts again from 0.
    QTest::newRow("first upload expires, the second finishes")
        << QList<int>{1} << false
        << QStringList{"POST /files", "PATCH /files/u1 @0", "HEAD /files/u1", "POST /files", "PATCH /files/u2 @0",
                       "HEAD /files/u2", p1.arg(2)}
        << true;
    // The list would allow a fourth upload, but after the HEAD on u3 there is no further POST.
    QTest::newRow("every upload expires: three, then a failure")
        << QList<int>{1, 1, 1, 1} << false
        << QStringList{"POST /files", "PATCH /files/u1 @0", "HEAD /files/u1", "POST /files", "PATCH /files/u2 @0",
                       "HEAD /files/u2", "POST /files", "PATCH /files/u3 @0", "HEAD /files/u3"}
        << false;
    // The upload is good until 09:01 and the clock starts at 09:00. A 503 forces a wait that moves
    // it to 09:02, so the client already knows that u1 has expired and needn't ask.
    QTest::newRow("expiry passed during a retry's wait: no HEAD, a new upload")
        << QList<int>{} << true
        << QStringList{"POST /files", "PATCH /files/u1 @0", "POST /files", "PATCH /files/u2 @0", "HEAD /files/u2",
                       p1.arg(2)}
        << true;
}

void TestResumable::lostUploads()
{
    QFETCH(QList<int>, lifetimes);
    QFETCH(bool, expiresWhileWaiting);
    QFETCH(QStringList, expected);
    QFETCH(bool, finishes);

    TusPeer peer;
    peer.numbered = true;
    peer.lifetimes = lifetimes;
    QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());
    if (expiresWhileWaiting) {
        peer.expires = "Mon, 02 Mar 2026 09:01:00 GMT";
        // The single fault is there only to cause the wait in which the expiry passes.
        peer.patchFaults = 1;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("audio.m4a"));
    // One byte over a full piece, so that each upload needs a second request, which can find it
    // gone.
    const QByteArray content = pattern(maximumChunkBytes + 1);
    QVERIFY(writeFile(file, content));
    QNetworkAccessManager nam;
    SendOptions options;
    // Both functions refer to the local clock, so moving it in wait is seen at the next call of
    // now.
    options.now = [&now] { return now; };
    // The captures live in the closure held by options, not in the coroutine's frame, so options
    // has to outlast the send.
    options.wait = [&now, &peer](int) -> QCoro::Task<> {
        now = now.addSecs(120);
        // Set before the next POST, so that the new upload isn't expired from birth at 09:02.
        if (!peer.expires.isEmpty())
            peer.expires = "Mon, 02 Mar 2026 10:00:00 GMT";
        co_return;
    };
    std::optional<Kind> raised;
    try {
        waitTask(sendFile(file, peer.ticket(), &nam, options));
    } catch (const Failure &f) {
        raised = f.kind();
        QCOMPARE(f.userMessage(), QStringLiteral("The storage service discarded the upload again before it was complete."));
    }
    // Compared also when the send failed: the number of POSTs shows that the limit of three was
    // kept.
    QCOMPARE(peer.log, expected);
    QCOMPARE(raised.has_value(), !finishes);
    if (raised)
        QCOMPARE(*raised, Kind::Expired);
    else
        QCOMPARE(peer.stored, content);
    QVERIFY(!QFile::exists(chunkFileFor(file)));
}

// A piece whose connection breaks: a HEAD tells a refusal (the server answered before it read
// the body, and the status went with the connection) from a failure that passes.
void TestResumable::droppedPieces_data()
{
    QTest::addColumn<int>("headAfterDrop");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("refusal"); // 0: the upload ends well

    // The broken connection hides the reason; the HEAD brings it out as a 403. Sending the piece
    // again would only be refused again.
    QTest::newRow("refused: ends with the refusal, nothing re-sent")
        << 403 << QStringList{"POST /files", "PATCH /files/u1 @0", "HEAD /files/u1"} << 403;
    QTest::newRow("too large") << 413 << QStringList{"POST /files", "PATCH /files/u1 @0", "HEAD /files/u1"} << 413;
    // Two HEADs follow the drop: the first finds out whether it was a refusal, the second belongs
    // to the retry and fetches the offset.
    QTest::newRow("upload still there: resumed")
        << 0 << QStringList{"POST /files", "PATCH /files/u1 @0", "HEAD /files/u1", "HEAD /files/u1", "PATCH /files/u1 @0"}
        << 0;
    // A 503 says nothing against the upload itself, so it isn't taken for a refusal and the retry
    // goes ahead.
    QTest::newRow("server busy: resumed")
        << 503 << QStringList{"POST /files", "PATCH /files/u1 @0", "HEAD /files/u1", "HEAD /files/u1", "PATCH /files/u1 @0"}
        << 0;
}

void TestResumable::droppedPieces()
{
    QFETCH(int, headAfterDrop);
    QFETCH(QStringList, expected);
    QFETCH(int, refusal);

    TusPeer peer;
    // Only the first PATCH breaks, so a piece that is sent again gets through.
    peer.patchDrops = 1;
    // A refusal stays; a busy server answers once.
    if (headAfterDrop)
        peer.headStatuses = headAfterDrop < 500 ? QList<int>(10, headAfterDrop) : QList<int>{headAfterDrop};
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("audio.m4a"));
    const QByteArray content = pattern(1000);
    QVERIFY(writeFile(file, content));
    QNetworkAccessManager nam;
    // As the save queue's road does: every failure but a cancellation is tried again.
    SendOptions options;
    options.wait = noWait;
    // Allows a retry after any failure, so the rows with 403 and 413 prove that sendFile itself
    // ends on a refusal, without help from this filter.
    options.retryable = [](const std::exception_ptr &) { return true; };
    int raised = 0;
    try {
        waitTask(sendFile(file, peer.ticket(), &nam, options));
    } catch (const Failure &f) {
        QCOMPARE(f.kind(), Kind::Storage);
        raised = f.status();
    }
    QCOMPARE(raised, refusal);
    // For a refusal this shows that the piece was sent only once.
    QCOMPARE(peer.log, expected);
    if (!refusal)
        QCOMPARE(peer.stored, content);
}

void TestResumable::httpDates()
{
    const QDateTime expected(QDate(1994, 11, 6), QTime(8, 49, 37), QTimeZone::utc());
    QCOMPARE(httpDate("Sun, 06 Nov 1994 08:49:37 GMT"), std::optional<QDateTime>(expected));
    // A numeric zone is converted: 09:49:37 at +0100 is 08:49:37 UTC, the same instant as above.
    QCOMPARE(httpDate("Sun, 06 Nov 1994 09:49:37 +0100"), std::optional<QDateTime>(expected));
    QVERIFY(!httpDate(""));
    // Text that isn't a date gives no value instead of an invalid QDateTime, so a caller has one
    // thing to test.
    QVERIFY(!httpDate("tomorrow"));
}

QTEST_GUILESS_MAIN(TestResumable)
#include "tst_resumable.moc"
