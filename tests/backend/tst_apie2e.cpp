// End to end against the real tovrin-localbackend: the session list through the backend
// client (cloud rows, then the database tables when the cloud rows fail), a rename that the
// next load shows, the REST pager over the local service, and a refused owner-only action.

#include "ApiTestHelpers.h"
#include "backend/api/TovrinNativeCaptureAPIAccount.h"
#include "backend/api/TovrinNativeCaptureAPIDiscussion.h"
#include "backend/api/TovrinNativeCaptureAPILive.h"
#include "backend/api/TovrinNativeCaptureAPISessions.h"
#include "backend/api/TovrinNativeCaptureAPISupabase.h"
#include "LocalBackendFixture.h"

#include <QJsonArray>
#include <QTest>

using namespace TovrinNativeCaptureAPI;

namespace {
// The parameters are taken by value because this is a coroutine: the frame holds its own copies,
// so they stay valid after the first suspension even when the caller passed temporaries.
QCoro::Task<URLResponse> postRows(QString path, QJsonArray body, QString token)
{
    URLRequest request;
    request.url = supabaseURL(path);
    request.method = "POST";
    // The service gets two credentials: the anon key names the client, while the bearer token
    // names the signed-in account the rows are written for.
    request.setHeader("apikey", supabaseAnonKey().toUtf8());
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader("Content-Type", "application/json");
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    co_return co_await send(request);
}
} // namespace

// One backend and one token serve all the tests, and QtTest runs the slots in the order they are
// declared, so what one test writes is still there for the next. The renamed title, the e2e_rows
// rows, the pin and the posted message all stay.
class TestApiE2E : public QObject
{
    Q_OBJECT
    LocalBackendFixture backend{LocalBackendOptions().database()};
    QString token;

    QStringList idsOf(const QList<NativeSessionRecord> &list)
    {
        QStringList ids;
        for (const auto &r : list)
            ids << r.id;
        return ids;
    }

private slots:
    void initTestCase()
    {
        // A failure here makes QtTest skip the test functions, so none of them runs without a
        // started backend and a filled token.
        QVERIFY(backend.start());
        token = backend.user().accessToken;
        QVERIFY(!token.isEmpty());
    }

    void loadsTheSessionListAndFallsBackToTheTables()
    {
        auto cloud = runTask(loadSessions(token));
        QVERIFY2(cloud.value, qPrintable(describe(cloud.error)));
        QVERIFY(!cloud.value->isEmpty());
        // Newest first is the required order. The comparison is >= so that two sessions with the
        // same list date may stand next to each other.
        for (int i = 1; i < cloud.value->size(); ++i)
            QVERIFY(cloud.value->at(i - 1).listDateMs() >= cloud.value->at(i).listDateMs());
        bool hasLecture = false;
        for (const auto &r : *cloud.value) {
            QVERIFY(!r.title.isEmpty());
            hasLecture = hasLecture || r.isLecture();
        }
        QVERIFY(hasLecture);

        // From here the cloud rows route answers 503, so a list that still loads has come from the
        // database tables. The cloud result above had to be read first to have something to
        // compare with.
        QVERIFY(backend.fail(QJsonObject{{"path", "/api/cloud-rows"}, {"status", 503}, {"body", "Down for a moment"}}));
        auto tables = runTask(loadSessions(token));
        QVERIFY2(tables.value, qPrintable(describe(tables.error)));
        // The tables read holds the account's own sessions; shares come only with the rows read.
        QList<NativeSessionRecord> own = *cloud.value;
        // This works on a copy, because removeIf changes the list in place.
        own.removeIf([](const NativeSessionRecord &r) { return r.sharedWithMe; });
        QStringList a = idsOf(own), b = idsOf(*tables.value);
        // Both id lists are sorted before the comparison, so the test demands the same set of
        // sessions from both sources and says nothing about the order of the tables read.
        a.sort();
        b.sort();
        QCOMPARE(b, a);
    }

    void renameShowsOnTheNextLoad()
    {
        auto list = runTask(loadSessions(token));
        QVERIFY(list.value && !list.value->isEmpty());
        // The demo user's own session: the list also holds teammates' project meetings.
        const QString me = backend.signInDirectly().value("user").toObject().value("id").toString();
        QString id;
        for (const NativeSessionRecord &record : *list.value) {
            if (record.ownerUserId == me && !record.sharedWithMe) {
                id = record.id;
                break;
            }
        }
        QVERIFY(!id.isEmpty());
        // The outer spaces go and the inner run shrinks to one: "  Quarterly   review " is stored
        // as "Quarterly review". The result is checked in the rename reply and again in a separate
        // load, so a reply that only echoed the title would not pass.
        auto renamed = runTask(renameSession(id, "  Quarterly   review ", token));
        QVERIFY2(renamed.value, qPrintable(describe(renamed.error)));
        QCOMPARE(renamed.value->title, QString("Quarterly review"));
        auto one = runTask(loadSession(id, token));
        // There are two levels to unwrap: the outer value says the call succeeded, the inner
        // optional says a session was found.
        QVERIFY2(one.value && one.value->has_value(), qPrintable(describe(one.error)));
        QCOMPARE(one.value->value().title, QString("Quarterly review"));
    }

    void pagerReadsEveryRowOfTheLocalService()
    {
        QJsonArray rows;
        // The ids are padded to four digits, p0000 to p1199, so they are unique and sort as text
        // in the same order as the numbers in note.
        for (int i = 0; i < 1200; ++i)
            rows.append(QJsonObject{{"id", QString("p%1").arg(i, 4, 10, QChar('0'))}, {"note", i}});
        auto insert = runTask(postRows(QStringLiteral("/rest/v1/e2e_rows"), rows, token));
        QVERIFY2(insert.value, qPrintable(describe(insert.error)));
        QCOMPARE(insert.value->status, 201);
        auto read = runTask(supabaseRows("/rest/v1/e2e_rows?select=id,note&order=note.desc", token));
        QVERIFY2(read.value, qPrintable(describe(read.error)));
        QCOMPARE(read.value->size(), 1200);
        // With note descending, row 1199 comes first and row 0 last. Together with the count of
        // 1200 this shows that the read reached both ends.
        QCOMPARE(read.value->first().toObject().value("note").toInt(), 1199);
        QCOMPARE(read.value->last().toObject().value("note").toInt(), 0);
    }

    void liveAccountChannelReportsAPinChange()
    {
        QStringList types;
        QList<qint64> stamps;
        NativeCancellation cancellation;
        QString token = this->token;
        // The captures live in the closure and not in the coroutine frame, so the handler must
        // outlive each call it starts. The local onEvent does, as it exists until the test
        // returns.
        AccountEventHandler onEvent = [&types, &cancellation, token](QString type) -> QCoro::Task<> {
            types << type;
            // The pin is set only after "ready", when the stream is already listening, so the
            // change cannot slip by before anyone is there to report it.
            if (type == "ready")
                co_await sidebarPins(token, QString("s1"), true); // the change the stream then reports
            else if (type == "pins")
                cancellation.cancel();
        };
        auto out = runTask(listenToAccountChanges(token, 0, true, [&stamps](qint64 at) { stamps << at; }, onEvent, &cancellation));
        const auto error = errorAs<NativeURLError>(out.error);
        // Listening ends through the cancellation made on "pins", so a cancelled error is the
        // expected outcome here and a plain value would fail the test.
        QVERIFY2(error && error->code() == NativeURLError::cancelled, qPrintable(describe(out.error)));
        QCOMPARE(types, (QStringList{"ready", "pins"}));
        QCOMPARE(stamps.size(), 2);
        QVERIFY(stamps.at(1) >= stamps.at(0));
    }

    void discussionPostReachesTheLiveThread()
    {
        auto list = runTask(loadSessions(token));
        QVERIFY(list.value && !list.value->isEmpty());
        const NativeSessionRecord session = list.value->first();
        QStringList events;
        NativeCancellation cancellation;
        QString posted;
        QString changedId;
        const QString token = this->token;
        LiveEventHandler onEvent = [&](QString type, QString messageId) -> QCoro::Task<> {
            events << type;
            if (type == "ready") {
                // The id from the post's reply is kept and compared with the id from the "changed"
                // event only after the stream has ended, so the check does not depend on which of
                // the two arrives first.
                const NativeDiscussionMessage message = co_await postDiscussionMessage(session, "Hello there", token);
                posted = message.id;
            } else if (type == "changed") {
                changedId = messageId;
                cancellation.cancel();
            }
        };
        auto out = runTask(listenToSessionDiscussion(session, token, onEvent, &cancellation));
        QVERIFY2(errorAs<NativeURLError>(out.error), qPrintable(describe(out.error)));
        QCOMPARE(events, (QStringList{"ready", "changed"}));
        QCOMPARE(changedId, posted);
        auto thread = runTask(sessionDiscussion(session, "", token));
        QVERIFY2(thread.value, qPrintable(describe(thread.error)));
        // Exactly one message is expected, so no earlier test may post to the first session of the
        // list.
        QCOMPARE(thread.value->messages.size(), 1);
        QCOMPARE(thread.value->messages.first().body, QString("Hello there"));
    }

    void anotherAccountCannotRenameOrSeeTheSession()
    {
        auto list = runTask(loadSessions(token));
        QVERIFY(list.value && !list.value->isEmpty());
        const QString id = list.value->first().id;
        // A second account is signed up in the same service, so the refusal below comes from
        // ownership and not from a bad token. On failure the raw reply body becomes the test
        // message.
        const auto created = backend.request(
            "POST", "/auth/v1/signup",
            QJsonDocument(QJsonObject{{"email", "other@example.com"}, {"password", "another-pass-1"}}).toJson(),
            {{"apikey", backend.anonKey.toUtf8()}});
        const QString other = created.json().value("access_token").toString();
        QVERIFY2(!other.isEmpty(), created.body.constData());
        auto refused = runTask(renameSession(id, "Mine now", other));
        QVERIFY(errorAs<NativeCaptureError>(refused.error));
        auto theirs = runTask(loadSessions(other));
        // The other account's list must load without error; only the absence of this one id is
        // required, not an empty list.
        QVERIFY(theirs.value);
        QVERIFY(!idsOf(*theirs.value).contains(id));
    }
};

QTEST_MAIN(TestApiE2E)
#include "tst_apie2e.moc"
