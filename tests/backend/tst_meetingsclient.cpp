// The meetings client's calendar read on the fake server: the query, its headers and the replies.

#include "FakeAccount.h"
#include "FakeServer.h"
#include "WaitTask.h"
#include "backend/NativeCaptureError.h"
#include "backend/api/HTTPTransport.h"
#include "LocalBackendFixture.h"
#include "backend/meetings/MeetingsClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>
#include <QTimeZone>

namespace {

// Reads with or without a fraction, so "10:00:00.250Z" keeps its 250 ms. Text that does not parse
// gives an invalid QDateTime instead of an error.
QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs).toUTC();
}

} // namespace

// Each test gets its own server, network manager and transport from init, and cleanup takes them
// down. The client is built anew for each read over these shared members, so a test steers it
// through the server's replies and the account's hooks.
class TestMeetingsClient : public QObject
{
    Q_OBJECT

    FakeServer *server = nullptr;
    QNetworkAccessManager *network = nullptr;
    std::unique_ptr<URLSessionTransport> transport;
    // Not rebuilt between tests: init sets only accessToken again, while hooks such as onCurrent
    // keep what the last test gave them.
    FakeAccount account; // whose token the reads carry

    // An empty base path stands for "/", so requests go to /rest/v1/...; with "/db/" the same read
    // goes to /db/rest/v1/...
    MeetingsClient client(const QString &basePath = {})
    {
        return MeetingsClient(server->url(basePath.isEmpty() ? QStringLiteral("/") : basePath), "anon-key", *transport,
                              &account);
    }

private slots:
    void init()
    {
        server = new FakeServer(this);
        network = new QNetworkAccessManager(this);
        transport = std::make_unique<URLSessionTransport>(network);
        account.accessToken = QStringLiteral("tok");
    }
    void cleanup()
    {
        // The transport goes before the manager it was built on. Deleting the two QObjects here
        // also takes them off this object's child list, so they are not deleted a second time with
        // it.
        transport.reset();
        delete network;
        delete server;
    }

    void queryAndHeaders()
    {
        server->on("GET", "/db/rest/v1/tovrin_meetings", FakeReply::json(QJsonArray{}));
        // The around time is given in another zone: the bounds are written in UTC.
        const QDateTime around = QDateTime(QDate(2024, 5, 1), QTime(14, 0), QTimeZone(7200));
        // 14:00 at +02:00 is 12:00 UTC; 12 hours back and 24 hours on give the bounds
        // 2024-05-01T00:00:00Z and 2024-05-02T12:00:00Z. The user id holds a plus, a space and an
        // ampersand because a raw "&x" would start a new parameter.
        const QList<CalendarMeeting> meetings =
            waitTask(client("/db/").calendarMeetings("user+1 &x", around));
        QVERIFY(meetings.isEmpty());
        const RecordedRequest request = server->lastRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        // starts_at stands twice, once for each bound, so the query cannot be built from a map
        // with unique keys.
        QCOMPARE(request.target,
                 QStringLiteral("/db/rest/v1/tovrin_meetings?select=id%2Ctitle%2Cstarts_at%2Cdata"
                                "&user_id=eq.user%2B1%20%26x"
                                "&starts_at=gte.2024-05-01T00%3A00%3A00Z&starts_at=lte.2024-05-02T12%3A00%3A00Z"
                                "&order=starts_at.asc&limit=100"));
        QCOMPARE(request.header("apikey"), QByteArray("anon-key"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QVERIFY(!request.hasHeader("Range"));
    }

    void rows()
    {
        const QJsonArray rows{
            QJsonObject{{"id", "a"}, {"title", " Planning \n"}, {"starts_at", "2024-05-01T09:00:00Z"},
                        {"data", QJsonObject{{"endsAt", "2024-05-01T09:30:00Z"}}}},
            // Start from data with a fraction; no end: one hour.
            QJsonObject{{"id", "b"}, {"data", QJsonObject{{"startsAt", "2024-05-01T10:00:00.250Z"}, {"title", "From data"}}}},
            // End before the start: ends at its start.
            QJsonObject{{"id", "c"}, {"title", "Backwards"}, {"starts_at", "2024-05-01T11:00:00+02:00"},
                        {"data", QJsonObject{{"ends_at", "2024-05-01T08:00:00Z"}}}},
            // Unreadable starts are left out: not RFC 3339, or a date without a time.
            QJsonObject{{"id", "d"}, {"starts_at", "tomorrow at nine"}},
            QJsonObject{{"id", "e"}, {"starts_at", "2024-05-01"}},
            QJsonObject{{"id", "f"}, {"starts_at", "2024-05-01 09:00:00Z"}},
            QJsonObject{{"title", "   "}, {"starts_at", "2024-05-01T12:00:00Z"}, {"data", "not an object"}},
        };
        server->on("GET", "/rest/v1/tovrin_meetings", FakeReply::json(rows));
        const QList<CalendarMeeting> meetings = waitTask(client().calendarMeetings("u", utc("2024-05-01T12:00:00Z")));
        // Seven rows go in and the three with unreadable starts drop out. The last row stays: a
        // missing id, a blank title or data that is no object does not cost a meeting its place.
        QCOMPARE(meetings.size(), 4);
        QCOMPARE(meetings[0], (CalendarMeeting{"a", "Planning", utc("2024-05-01T09:00:00Z"), utc("2024-05-01T09:30:00Z")}));
        // The default hour is added to the exact start, so the 250 ms carry over to the end.
        QCOMPARE(meetings[1], (CalendarMeeting{"b", "From data", utc("2024-05-01T10:00:00.250Z"), utc("2024-05-01T11:00:00.250Z")}));
        // 11:00 at +02:00 is 09:00 UTC, which is later than the row's end of 08:00 UTC, so the end
        // is raised to the start.
        QCOMPARE(meetings[2].startsAt, utc("2024-05-01T09:00:00Z"));
        QCOMPARE(meetings[2].endsAt, meetings[2].startsAt);
        QCOMPARE(meetings[3].id, QString());
        QCOMPARE(meetings[3].title, QString());
    }

    void failures()
    {
        // Folds a read's result into one number: the code of a NativeURLError, 1 for unreadable
        // JSON, 0 for success. Other exceptions are not caught and fail the test.
        const auto code = [&](const FakeReply &reply) {
            server->on("GET", "/rest/v1/tovrin_meetings", reply);
            try {
                waitTask(client().calendarMeetings("u", utc("2024-05-01T12:00:00Z")));
            } catch (const NativeURLError &error) {
                return int(error.code());
            } catch (const NativeJSONError &) {
                return 1;
            }
            return 0;
        };
        // Valid JSON of the wrong shape counts as a bad server response, both here and for the
        // array of numbers below; only text that is no JSON at all gives the JSON error.
        QCOMPARE(code(FakeReply::json(QJsonObject{{"message", "no"}})), int(NativeURLError::badServerResponse));
        QCOMPARE(code(FakeReply::json(QJsonArray{}, 401)), int(NativeURLError::badServerResponse));
        QCOMPARE(code(FakeReply::json(QJsonArray{1, 2})), int(NativeURLError::badServerResponse));
        QCOMPARE(code(FakeReply::withStatus(200, "<html>")), 1);
        // A transport failure keeps its own code and is not turned into a bad response.
        QCOMPARE(code(FakeReply::dropConnection()), int(NativeURLError::networkConnectionLost));
    }

    // The read takes the current token; a refusal comes back after one request, not renewed,
    // and nothing is asked while signed out.
    void tokenAndRefusal()
    {
        server->on("GET", "/rest/v1/tovrin_meetings", FakeReply::json(QJsonArray{}, 401));
        // Differs from the "tok" that init stored, so the header shows which of the two the read
        // took.
        account.onCurrent = []() -> QCoro::Task<QString> { co_return QStringLiteral("current"); };
        // A renewal would have a token to give, so a refresh count of 0 means that none was tried.
        account.refreshedToken = QStringLiteral("renewed");
        QVERIFY_THROWS_EXCEPTION(NativeURLError, waitTask(client().calendarMeetings("u", utc("2024-05-01T12:00:00Z"))));
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(server->lastRequest().header("Authorization"), QByteArray("Bearer current"));
        QCOMPARE(account.refreshCalls, 0);

        // An empty token means signed out: the read throws a different error type, and the request
        // count stays at the 1 from the refused read.
        account.onCurrent = []() -> QCoro::Task<QString> { co_return QString(); };
        QVERIFY_THROWS_EXCEPTION(TovrinError, waitTask(client().calendarMeetings("u", utc("2024-05-01T12:00:00Z"))));
        QCOMPARE(server->requests().size(), 1);
    }

    // The local backend honours both bounds on the start, the order and the limit: of the demo
    // account's meetings (in 7 and 25 minutes, 5 hours, tomorrow morning, 26 hours and next week)
    // those within the window come, in order of start.
    void againstLocalBackend()
    {
        LocalBackendFixture backend;
        QVERIFY(backend.start());
        FakeAccount signedIn;
        backend.signIn(signedIn);
        const QString userId = signedIn.userId();
        // Uses the backend's own address, key and account, with only the transport taken from
        // init.
        MeetingsClient reader(backend.baseUrl, backend.anonKey, *transport, &signedIn);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QList<CalendarMeeting> meetings =
            waitTask(reader.calendarMeetings(userId, now));
        QStringList titles;
        for (qsizetype i = 0; i < meetings.size(); ++i) {
            titles << meetings[i].title;
            // Both bounds are inclusive: 43200 s is 12 hours back, 86400 s is 24 hours ahead.
            QVERIFY(meetings[i].startsAt >= now.addSecs(-43200) && meetings[i].startsAt <= now.addSecs(86400));
            if (i > 0)
                QVERIFY(meetings[i - 1].startsAt <= meetings[i].startsAt);
        }
        // At least three, not exactly: whether tomorrow morning's meeting lies within 24 hours
        // depends on the time of day the test runs.
        QVERIFY2(titles.size() >= 3, qPrintable(titles.join(", ")));
        QCOMPARE(titles.mid(0, 3), (QStringList{"Team standup", "Design review", "1:1 with Sam"}));
        QVERIFY(!titles.contains("Onboarding study sync") && !titles.contains("Quarterly planning"));
        // The first meeting starts about 7 minutes after now, so 5 minutes later it is some 2
        // minutes away and counts as due.
        QVERIFY(meetings[0].startsAt > now && meetings[0].isDue(now.addSecs(5 * 60)));
        // A window that ends before the first meeting holds none of them.
        QVERIFY(waitTask(reader.calendarMeetings(userId, now.addSecs(-86400 - 3600)))
                    .isEmpty());
    }
};

// No display is needed, but the network replies need the event loop of the core application this
// main creates.
QTEST_GUILESS_MAIN(TestMeetingsClient)
#include "tst_meetingsclient.moc"
