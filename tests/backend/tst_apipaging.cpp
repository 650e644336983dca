// Database-service REST reads: the pager (page queries, stable order, only an empty page ends
// a read, failed pages) and supabaseRows (headers, configuration, status mapping).

#include "ApiTestHelpers.h"
#include "backend/api/TovrinNativeCaptureAPISupabase.h"

#include <QJsonArray>
#include <QTest>

using namespace TovrinNativeCaptureAPI;
using Kind = NativeCaptureError::Kind;

namespace {
// The ids are the row positions, so a test can tell from one id whether pages were joined in order
// and without gaps: entry 1199 must have id "1199".
QJsonArray rowsFrom(int first, int count)
{
    QJsonArray rows;
    for (int i = first; i < first + count; ++i)
        rows.append(QJsonObject{{"id", QString::number(i)}, {"user_id", "u1"}});
    return rows;
}
} // namespace

// The tests run supabaseRows against a local server and look at two sides: the rows or error that
// come back, and the exact requests the server recorded, since paging shows only in their number
// and targets.
class TestApiPaging : public QObject
{
    Q_OBJECT
    FakeServer *server = nullptr;
    // Lives as long as the test, because supabaseRows takes no address and finds it in this
    // configuration.
    std::optional<BundleKeys> bundleKeys; // pointed at the server

    // Serves `total` rows of a table by "offset" and "limit".
    void serveRows(const QString &path, int total)
    {
        // With 1200 rows, offset 1000 and limit 500 give min(500, 200) = 200 rows, and offset 1200
        // gives none. qMax keeps the count from going negative for an offset past the end.
        server->on("GET", path).handle([total](const RecordedRequest &r) {
            const int offset = r.queryItem("offset").toInt();
            const int limit = r.queryItem("limit").toInt();
            return FakeReply::json(rowsFrom(offset, qMax(0, qMin(limit, total - offset))));
        });
    }

private slots:
    void init()
    {
        server = new FakeServer(this);
        // The service address is given with its "/rest/v1/" ending, and the paths in the tests
        // start with it too; the targets checked below have it once.
        bundleKeys.emplace(configureServices(server->url("/backend"), server->url("/rest/v1/"), "anon-1"));
    }
    void cleanup()
    {
        delete server;
        // Clears the pointer, so it does not dangle until the next init.
        server = nullptr;
    }

    void readsAllPagesUntilAnEmptyOne()
    {
        // 1200 is no multiple of the page size of 500, so a short page comes before the empty one.
        serveRows("/rest/v1/tovrin_sessions", 1200);
        auto out = runTask(supabaseRows("/rest/v1/tovrin_sessions?select=*&order=updated_at.desc", "tok"));
        QVERIFY2(out.value, qPrintable(describe(out.error)));
        QCOMPARE(out.value->size(), 1200);
        QCOMPARE(out.value->at(1199).toObject().value("id").toString(), QString("1199"));
        const auto requests = server->requests();
        QCOMPARE(requests.size(), 4); // 500, 500, 200 and the empty page
        // The offset grows by the rows received, not by the limit: after the page of 200 it is
        // 1200, not 1500. A short page does not end the read, as a server may cap its pages below
        // the limit asked for.
        const QStringList offsets = {"0", "500", "1000", "1200"};
        for (int i = 0; i < 4; ++i) {
            const RecordedRequest &r = requests.at(i);
            // user_id and id are added behind the caller's order. Rows with the same updated_at
            // have no fixed order without them, and a row could then show up on two pages or on
            // none.
            QCOMPARE(r.target, "/rest/v1/tovrin_sessions?select=*&order=updated_at.desc,user_id,id&offset="
                                   + offsets.at(i) + "&limit=500");
            // A paged request gives its window in the query; the Range header belongs to requests
            // that are sent once, as in limitOrOffsetIsSentOnceWithRange.
            QVERIFY(!r.hasHeader("Range"));
            QCOMPARE(r.header("apikey"), QByteArray("anon-1"));
            QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok"));
            QCOMPARE(r.header("Accept"), QByteArray("application/json"));
        }
    }

    void orderColumns_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expectedTarget");
        // Shares get three key columns instead of user_id and id: the columns that make the order
        // stable depend on the table.
        QTest::newRow("shares without order")
            << "/rest/v1/tovrin_session_shares?select=*"
            << "/rest/v1/tovrin_session_shares?select=*&order=owner_user_id,session_id,invited_email&offset=0&limit=500";
        // Of the two orders a.asc stays and b.desc is dropped. The order moves behind the other
        // query items, and the settings table adds user_id alone.
        QTest::newRow("two orders, first stands in front")
            << "/rest/v1/tovrin_user_settings?order=a.asc&select=*&order=b.desc"
            << "/rest/v1/tovrin_user_settings?select=*&order=a.asc,user_id&offset=0&limit=500";
        // %2B has to reach the server as it is. Decoded to a bare + it could be read as a blank,
        // and the filter would match another user id.
        QTest::newRow("encoded filter kept")
            << "/rest/v1/tovrin_meetings?user_id=eq.a%2Bb&select=*"
            << "/rest/v1/tovrin_meetings?user_id=eq.a%2Bb&select=*&order=user_id,id&offset=0&limit=500";
    }

    void orderColumns()
    {
        QFETCH(QString, path);
        QFETCH(QString, expectedTarget);
        // The route is set up by path without the query. The empty array ends the read at once, so
        // there is a single request to compare.
        server->on("GET", QUrl(path).path(), FakeReply::json(QJsonArray()));
        auto out = runTask(supabaseRows(path, "tok"));
        QVERIFY2(out.value, qPrintable(describe(out.error)));
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(server->lastRequest().target, expectedTarget);
    }

    void limitOrOffsetIsSentOnceWithRange()
    {
        // The reply has a row, so a paged read would ask for a second page. A caller's own limit
        // turns paging off: one request, the path unchanged and no order added.
        server->on("GET", "/rest/v1/tovrin_sessions", FakeReply::json(rowsFrom(0, 1)));
        auto out = runTask(supabaseRows("/rest/v1/tovrin_sessions?id=eq.x&select=*&limit=1", "tok"));
        QVERIFY2(out.value, qPrintable(describe(out.error)));
        QCOMPARE(out.value->size(), 1);
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(server->lastRequest().target, QString("/rest/v1/tovrin_sessions?id=eq.x&select=*&limit=1"));
        QCOMPARE(server->lastRequest().header("Range"), QByteArray("0-999"));
    }

    void postsAndOtherPathsAreNotPaged()
    {
        URLRequest post;
        // Right path but the wrong method: repeating a POST page by page would repeat its effect.
        post.url = server->url("/rest/v1/tovrin_sessions?select=*");
        post.method = "POST";
        QVERIFY(!NativeSupabasePagination::isPaged(post));
        URLRequest outside;
        // "/rest/v1/" stands inside this path but does not begin it, so it belongs to another
        // service.
        outside.url = server->url("/api/rest/v1/x?select=*");
        QVERIFY(!NativeSupabasePagination::isPaged(outside));
        URLRequest offset;
        // The caller has chosen a position already, and a pager adding its own offset would clash
        // with it.
        offset.url = server->url("/rest/v1/t?offset=3");
        QVERIFY(!NativeSupabasePagination::isPaged(offset));
    }

    void failedSecondPageFailsTheRead()
    {
        // Counts the pages served. The first one is full, so the failure comes once 500 rows have
        // been read.
        int calls = 0;
        server->on("GET", "/rest/v1/tovrin_sessions").handle([&calls](const RecordedRequest &) {
            return ++calls == 1 ? FakeReply::json(rowsFrom(0, 500))
                                : FakeReply::json(QJsonObject{{"message", "overloaded"}}, 500);
        });
        auto out = runTask(supabaseRows("/rest/v1/tovrin_sessions?select=*", "tok"));
        // The read fails as a whole: the 500 rows are not returned as if they were the full list.
        // The sentence is the "message" of the failed page.
        EXPECT_CAPTURE_ERROR(out, Kind::server, "overloaded");
    }

    void badPages_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Selects the error type to expect: text that is no JSON fails in the parser, while valid
        // JSON of the wrong shape is a response that can't be used.
        QTest::addColumn<bool>("parserError");
        QTest::newRow("empty body") << QByteArray() << true;
        QTest::newRow("object") << QByteArray(R"({"rows":[]})") << false;
        // An array is not enough; its entries must be objects.
        QTest::newRow("array of texts") << QByteArray(R"(["a"])") << false;
    }

    void badPages()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, parserError);
        server->on("GET", "/rest/v1/t", FakeReply::rawJson(body, 200));
        auto out = runTask(supabaseRows("/rest/v1/t?select=*", "tok"));
        if (parserError) {
            QVERIFY2(errorAs<NativeJSONError>(out.error), qPrintable(describe(out.error)));
        } else {
            const auto error = errorAs<NativeURLError>(out.error);
            QVERIFY2(error, qPrintable(describe(out.error)));
            QCOMPARE(error->code(), NativeURLError::cannotParseResponse);
        }
    }

    void unauthorizedIsServerHere()
    {
        // The body has no message, so the fixed sentence is used. The 401 stays of kind server
        // here, whereas the cloud-rows call in the session tests reports it as unauthorized.
        server->on("GET", "/rest/v1/t", FakeReply::json(QJsonObject{}, 401));
        auto out = runTask(supabaseRows("/rest/v1/t?select=*&limit=5", "tok"));
        EXPECT_CAPTURE_ERROR(out, Kind::server, "Sessions could not load.");
    }

    void serviceAddress_data()
    {
        QTest::addColumn<QStringList>("environment"); // key=value pairs
        QTest::addColumn<QString>("expected");        // empty: no address
        // The blanks around the value go as well as the ending, which leaves the bare host
        // address.
        QTest::newRow("rest path and slash removed") << QStringList{"TovrinSupabaseURL= https://db.example.com/rest/v1/ "}
                                                     << "https://db.example.com";
        // A key that is present but empty counts as set and gives no address; the second key is
        // asked only when the first is absent.
        QTest::newRow("empty first key does not fall back")
            << QStringList{"TovrinSupabaseURL=", "SUPABASE_URL=https://other.example.com"} << "";
        QTest::newRow("absent first key falls back") << QStringList{"SUPABASE_URL=https://other.example.com"}
                                                     << "https://other.example.com";
        // Plain http is taken for loopback alone, as the next row shows; its port stays and its
        // last slash goes.
        QTest::newRow("plain http off loopback refused") << QStringList{"TovrinSupabaseURL=http://db.example.com"} << "";
        QTest::newRow("plain http on loopback") << QStringList{"TovrinSupabaseURL=http://127.0.0.1:5/"}
                                                << "http://127.0.0.1:5";
    }

    void serviceAddress()
    {
        QFETCH(QStringList, environment);
        QFETCH(QString, expected);
        // The keys must be in place before supabaseBaseURL is called, as it has no parameters and
        // reads them from the configuration. Only the first = splits a pair, so a value may hold
        // more of them.
        BundleKeys keys;
        for (const QString &pair : environment)
            keys.set(pair.section('=', 0, 0), pair.section('=', 1));
        const auto url = supabaseBaseURL();
        // QString() equals "" in Qt, so an empty expected text matches the case without an
        // address.
        QCOMPARE(url ? url->toString() : QString(), expected);
    }

    void noServiceAddressIsInvalidBackendURL()
    {
        // Gives the backend address alone, so there is none for the database service. The error
        // must come before anything is sent, which the request count of 0 shows.
        const BundleKeys keys = configureServices(server->url("/backend"));
        auto out = runTask(supabaseRows("/rest/v1/t?select=*", "tok"));
        EXPECT_CAPTURE_ERROR(out, Kind::invalidBackendURL, "Tovrin could not connect. Try again.");
        QCOMPARE(server->requests().size(), 0);
    }
};

QTEST_MAIN(TestApiPaging)
#include "tst_apipaging.moc"
