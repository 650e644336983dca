// Session list loading (cloud rows, table fallback, merging of table and legacy copies, deleted
// ids), the single-session read, and the rename, speakers, removal and sharing calls.

#include "ApiTestHelpers.h"
#include "backend/sessions/TovrinNativeCaptureAPISessions.h"

#include <QJsonArray>
#include <QTest>

using namespace TovrinNativeCaptureAPI;
using Kind = NativeCaptureError::Kind;

namespace {
// Fields of the row and of its data are kept apart: the row's title starts with "Row title", so a
// test sees whether a title came from the row or from data. The default time is 2025-03-01 10:00,
// the point the merge tests count from.
QJsonObject sessionRow(const QString &id, const QJsonObject &data, const QString &updated = "2025-03-01T10:00:00Z")
{
    return QJsonObject{{"id", id}, {"user_id", "owner-1"}, {"session_type", "meeting"}, {"title", "Row title " + id},
                       {"created_at", "2025-03-01T09:00:00Z"}, {"updated_at", updated}, {"data", data}};
}

QJsonObject legacy(const QString &id, const QString &updated, const QJsonObject &extra = {})
{
    QJsonObject item{{"id", id}, {"title", "Legacy " + id}, {"createdAt", "2025-03-01T09:00:00Z"}, {"updatedAt", updated}};
    // insert replaces a key that is there, so extra can override the defaults: {"title", "Legacy"}
    // takes the place of "Legacy s".
    for (auto it = extra.begin(); it != extra.end(); ++it)
        item.insert(it.key(), it.value());
    return item;
}

// Builds a reply with both sources of sessions: table rows under "rowsByTable" and the older list
// inside the snapshot. The list is a QJsonValue because it may be an array or JSON text. The last
// argument adds further tables, such as insights or settings.
QJsonObject cloudRows(const QJsonArray &sessions, const QJsonValue &legacyList, const QJsonObject &more = {})
{
    QJsonObject rowsByTable{{"tovrin_sessions", sessions}};
    for (auto it = more.begin(); it != more.end(); ++it)
        rowsByTable.insert(it.key(), it.value());
    return QJsonObject{{"rowsByTable", rowsByTable},
                       {"snapshot", QJsonObject{{"data", QJsonObject{{"meeting-tovrin-sessions", legacyList}}}}}};
}
} // namespace

// Most tests here give one scripted reply and check the records read from it. Where a call changes
// something, they check the body or target sent as well, and local refusals are proved by a
// request count of 0.
class TestApiSessions : public QObject
{
    Q_OBJECT
    FakeServer *server = nullptr;
    // Holds the configuration for the length of a test; both the backend and the database service
    // point at the same fake server.
    std::optional<BundleKeys> bundleKeys; // pointed at the server

    // Runs a whole load from one cloud-rows reply. A failure is printed and gives an empty list,
    // so the caller's size check fails and the cause stands in the output. A test that expects no
    // sessions could not tell the two apart.
    QList<NativeSessionRecord> loadWithCloudRows(const QJsonObject &reply)
    {
        server->on("GET", "/api/cloud-rows", FakeReply::json(reply));
        auto out = runTask(loadSessions("tok"));
        if (!out.value)
            qWarning() << describe(out.error);
        return out.value.value_or(QList<NativeSessionRecord>());
    }

private slots:
    void init()
    {
        server = new FakeServer(this);
        // The service address is the bare root here; the table requests below still arrive under
        // "/rest/v1/".
        bundleKeys.emplace(configureServices(server->baseUrl(), server->url("/"), "anon"));
    }
    void cleanup()
    {
        delete server;
        server = nullptr;
    }

    void blankTokenSendsNothing()
    {
        // Blanks and a newline count as no token. That is a success with an empty list, not an
        // error, and nothing goes out.
        auto out = runTask(loadSessions(" \n"));
        QVERIFY(out.value && out.value->isEmpty());
        QCOMPARE(server->requests().size(), 0);
    }

    void cloudRowsRequestAndOrder()
    {
        // The rows come oldest first, so the list has to be sorted. The data of b has no
        // "updatedAt", but its row time (2025-03-01) and its "createdAt" (2025-02-01) are both
        // later than the 2025-01-01 of a, so b leads.
        const auto list = loadWithCloudRows(cloudRows(
            QJsonArray{sessionRow("a", QJsonObject{{"id", "a"}, {"title", "Older"}, {"updatedAt", "2025-01-01T00:00:00Z"},
                                                   {"createdAt", "2025-01-01T00:00:00Z"}}),
                       sessionRow("b", QJsonObject{{"title", "Newer"}, {"createdAt", "2025-02-01T00:00:00Z"}})},
            QJsonArray()));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).id, QString("b")); // id, owner and type come from the row when data lacks them
        QCOMPARE(list.at(0).ownerUserId, QString("owner-1"));
        QCOMPARE(list.at(1).title, QString("Older"));
        const RecordedRequest r = server->lastRequest();
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(r.header("Accept"), QByteArray("application/json"));
        // A GET has no body, so no content type is sent.
        QVERIFY(!r.hasHeader("Content-Type"));
    }

    void rowFieldsFillWhatDataLacks()
    {
        // Two ways of lacking data: r1 has an object without a title, and r2 has text where the
        // object should be. The second must not drop the session; the row's own fields are read
        // instead.
        const auto list = loadWithCloudRows(cloudRows(QJsonArray{sessionRow("r1", QJsonObject{{"transcript", "hi"}}),
                                                                 QJsonObject{{"id", "r2"}, {"title", "Flat row"},
                                                                             {"data", "not an object"}}},
                                                      QJsonArray()));
        QCOMPARE(list.size(), 2);
        // Collected first because the order of the two is not the point here.
        QStringList titles;
        for (const auto &r : list)
            titles << r.title;
        QVERIFY(titles.contains("Row title r1"));
        QVERIFY(titles.contains("Flat row"));
    }

    void mergeOfTableAndLegacyCopies_data()
    {
        QTest::addColumn<QJsonObject>("canonicalData");
        QTest::addColumn<QJsonObject>("legacyItem");
        // The rows follow one idea: a legacy copy replaces the table copy only if it is newer and
        // would lose nothing the table copy has. From the third rule on, each row breaks a single
        // condition.
        QTest::addColumn<QString>("winner"); // title of the copy that stays
        const QJsonObject withSummary{{"title", "Canonical"}, {"updatedAt", "2025-03-01T10:00:00Z"},
                                      {"insights", QJsonObject{{"summary", QJsonArray{"Point"}}}}};
        // One day newer and with the same summary, so nothing is lost by taking it.
        QTest::newRow("newer legacy with the same content wins")
            << withSummary
            << legacy("s", "2025-03-02T10:00:00Z", {{"title", "Legacy"}, {"insights", QJsonObject{{"summary", QJsonArray{"Point"}}}}})
            << "Legacy";
        // Also a day newer, but it would wipe out the summary "Point"; being newer is not enough.
        QTest::newRow("newer legacy without insights loses")
            << withSummary << legacy("s", "2025-03-02T10:00:00Z", {{"title", "Legacy"}}) << "Canonical";
        // The content is equal, so the older date alone decides.
        QTest::newRow("older legacy loses")
            << withSummary
            << legacy("s", "2025-02-01T10:00:00Z", {{"title", "Legacy"}, {"insights", QJsonObject{{"summary", QJsonArray{"Point"}}}}})
            << "Canonical";
        // The legacy copy is four days newer and nothing would be lost, so only the purpose
        // "lecture" holds it back. It counts although the row itself says "meeting".
        QTest::newRow("lecture canonical never loses")
            << QJsonObject{{"title", "Canonical"}, {"capturePurpose", "lecture"}, {"updatedAt", "2025-03-01T10:00:00Z"}}
            << legacy("s", "2025-03-05T10:00:00Z", {{"title", "Legacy"}}) << "Canonical";
        // Now the legacy side is the lecture, marked by "type" and with a capital L, so the
        // comparison must not depend on case.
        QTest::newRow("lecture legacy never wins")
            << QJsonObject{{"title", "Canonical"}, {"updatedAt", "2025-03-01T10:00:00Z"}}
            << legacy("s", "2025-03-05T10:00:00Z", {{"title", "Legacy"}, {"type", "Lecture"}}) << "Canonical";
        // Length stands for completeness: 5 characters would replace 15.
        QTest::newRow("shorter legacy transcript loses")
            << QJsonObject{{"title", "Canonical"}, {"transcript", "long transcript"}, {"updatedAt", "2025-03-01T10:00:00Z"}}
            << legacy("s", "2025-03-05T10:00:00Z", {{"title", "Legacy"}, {"transcript", "short"}}) << "Canonical";
        // Without the path, the merged session would no longer lead to its recording.
        QTest::newRow("legacy without audio path loses")
            << QJsonObject{{"title", "Canonical"}, {"audioCloudPath", "a/b.m4a"}, {"updatedAt", "2025-03-01T10:00:00Z"}}
            << legacy("s", "2025-03-05T10:00:00Z", {{"title", "Legacy"}}) << "Canonical";
    }

    void mergeOfTableAndLegacyCopies()
    {
        QFETCH(QJsonObject, canonicalData);
        QFETCH(QJsonObject, legacyItem);
        QFETCH(QString, winner);
        // Row, data and legacy item all have the id "s", which makes them copies of one session;
        // exactly one may be left.
        canonicalData.insert("id", "s");
        const auto list = loadWithCloudRows(cloudRows(QJsonArray{sessionRow("s", canonicalData)}, QJsonArray{legacyItem}));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().title, winner);
    }

    void equalCanonicalCopiesKeepTheFirst()
    {
        // Both rows have the same time and neither has more content, so on a tie the first one
        // read stays.
        const auto list = loadWithCloudRows(cloudRows(
            QJsonArray{sessionRow("s", QJsonObject{{"title", "First"}}), sessionRow("s", QJsonObject{{"title", "Second"}})},
            QJsonArray()));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().title, QString("First"));
    }

    void deletedIdsDropOnlyLegacyItems()
    {
        // Deleted ids come in two forms: an array of ids, and JSON text holding an object whose
        // keys are the ids. "kept-row" is listed as deleted on purpose, though it is also a table
        // row.
        const QJsonObject settings{{"data", QJsonObject{{"deletedSessionIds", QJsonArray{"gone", "kept-row"}},
                                                        {"serverDeletedSessionIds", "{\"also-gone\":true}"}}}};
        // The legacy list is sent as JSON text this time. Its last entry is not an object and must
        // be skipped without losing the others.
        const QString legacyText = QString::fromUtf8(
            QJsonDocument(QJsonArray{legacy("gone", "2025-03-01T10:00:00Z"), legacy("also-gone", "2025-03-01T10:00:00Z"),
                                     legacy("fine", "2025-03-01T10:00:00Z"), "not an object"})
                .toJson(QJsonDocument::Compact));
        const auto list = loadWithCloudRows(cloudRows(QJsonArray{sessionRow("kept-row", QJsonObject{})}, legacyText,
                                                      {{"tovrin_user_settings", QJsonArray{settings}}}));
        QStringList ids;
        for (const auto &r : list)
            ids << r.id;
        // Sorted because the test is about which ids remain, not about their order.
        ids.sort();
        // "gone" and "also-gone" drop out, one through each form. "kept-row" stays, since a row in
        // the table outweighs the list of deleted ids.
        QCOMPARE(ids, (QStringList{"fine", "kept-row"}));

        // Text that can't be parsed gives an empty list instead of an error.
        QVERIFY(snapshotList(QJsonValue("not json")).isEmpty());
        // The snapshot has a third form, an object with ids as keys. Its values don't matter, and
        // an empty key is no id.
        QCOMPARE(deletedSessionIds({}, QJsonObject{{"meeting-tovrin-deleted-sessions", QJsonObject{{"x", 1}, {"", 2}}}}),
                 (QSet<QString>{"x"}));
    }

    void insightsIndexedBySession()
    {
        // The first entry names its session inside data, the second on the row.
        const QJsonArray insights{QJsonObject{{"data", QJsonObject{{"sessionId", "s1"}, {"summary", QJsonArray{"From table"}}}}},
                                  QJsonObject{{"session_id", "s2"}, {"data", QJsonObject{{"summary", QJsonArray{"Ignored"}}}}}};
        const auto list = loadWithCloudRows(cloudRows(
            QJsonArray{sessionRow("s1", QJsonObject{}),
                       sessionRow("s2", QJsonObject{{"insights", QJsonObject{{"summary", QJsonArray{"Own"}}}}})},
            QJsonArray(), {{"tovrin_insights", insights}}));
        QCOMPARE(list.size(), 2);
        // s1 has no insights and takes those of the table; s2 keeps its own, even though a table
        // row names it.
        for (const auto &r : list)
            QCOMPARE(r.summary, QStringList{r.id == "s1" ? "From table" : "Own"});
    }

    void fallsBackToTablesAndReportsTheFirstError()
    {
        server->on("GET", "/api/cloud-rows", FakeReply::json(QJsonObject{{"error", "Session expired"}}, 401));
        // The table read is paged and ends on an empty page, so the row may be given for offset 0
        // only. A fixed reply would hand out the same row again and again.
        server->on("GET", "/rest/v1/tovrin_sessions").handle([](const RecordedRequest &r) {
            return FakeReply::json(r.queryItem("offset") == "0" ? QJsonArray{sessionRow("t1", QJsonObject{})} : QJsonArray());
        });
        // Insights are an extra: their failure must not cost the sessions that did load.
        server->on("GET", "/rest/v1/tovrin_insights", FakeReply::json(QJsonObject{}, 500));
        auto out = runTask(loadSessions("tok"));
        QVERIFY2(out.value, qPrintable(describe(out.error)));
        QCOMPARE(out.value->size(), 1);
        QCOMPARE(out.value->first().id, QString("t1"));

        // Registered again, the route now fails, so neither source is left. The error reported is
        // the 401 of the first call, which tells the user to sign in again, and not the later 500
        // of the table.
        server->on("GET", "/rest/v1/tovrin_sessions", FakeReply::json(QJsonObject{}, 500));
        auto failed = runTask(loadSessions("tok"));
        EXPECT_CAPTURE_ERROR(failed, Kind::unauthorized, "Session expired");
    }

    void loadOneSession()
    {
        // The server ignores the filter and gives this row for each id asked, so the two results
        // differ only by the comparison of ids made after the reply.
        server->on("GET", "/rest/v1/tovrin_sessions", FakeReply::json(QJsonArray{sessionRow(" a b ", QJsonObject{})}));
        // Blanks go out encoded; the row's id reads trimmed, so it is not that exact id.
        auto out = runTask(loadSession(" a b ", "tok"));
        QVERIFY2(out.value, qPrintable(describe(out.error)));
        // A reply without the wanted id is a success without a session; the outer optional holds
        // the outcome, the inner one the record.
        QVERIFY(!out.value->has_value());
        QCOMPARE(server->lastRequest().target, QString("/rest/v1/tovrin_sessions?id=eq.%20a%20b%20&select=*&limit=1"));
        // The query has a limit of its own, so the pager is not used and one request is enough.
        QCOMPARE(server->requests().size(), 1);
        auto found = runTask(loadSession("a b", "tok"));
        QVERIFY(found.value && found.value->has_value());
        QCOMPARE(found.value->value().id, QString("a b"));
        QCOMPARE(server->requests().size(), 2);

        // An empty id is answered locally, so the count stays at 2.
        auto none = runTask(loadSession("", "tok"));
        QVERIFY(none.value && !none.value->has_value());
        QCOMPARE(server->requests().size(), 2);
    }

    void renameCleansTitleAndReadsTheRow()
    {
        // Neither the row nor its data has a title in this reply, so the record must take the one
        // that was sent.
        server->on("POST", "/api/session-rename",
                   FakeReply::json(QJsonObject{{"session", QJsonObject{{"id", "row-id"}, {"updated_at", "2025-03-01T10:00:00Z"},
                                                                      {"data", QJsonObject{{"transcript", "t"}}}}}}));
        auto out = runTask(renameSession(" s1 ", "  Weekly   sync\n", "tok"));
        QVERIFY2(out.value, qPrintable(describe(out.error)));
        // The id is trimmed. In the title, runs of blanks shrink to one and the newline at the end
        // goes: "  Weekly   sync\n" becomes "Weekly sync".
        QCOMPARE(server->lastRequest().json().object(), (QJsonObject{{"sessionId", "s1"}, {"title", "Weekly sync"}}));
        QCOMPARE(out.value->id, QString("row-id"));
        QCOMPARE(out.value->title, QString("Weekly sync"));
        QCOMPARE(out.value->updatedAt, QString("2025-03-01T10:00:00Z"));

        // Status 200 is not enough: without a "session" in the reply there is no record to return,
        // and the call fails.
        server->on("POST", "/api/session-rename", FakeReply::json(QJsonObject{{"ok", true}}));
        auto missing = runTask(renameSession("s1", "x", "tok"));
        EXPECT_CAPTURE_ERROR(missing, Kind::server, "The session could not be renamed. Try again.");
    }

    void localRefusals_data()
    {
        // Picks the call in the switch of localRefusals: 0 to 4 have a case each, 5 to 9 share the
        // default. New rows must keep these numbers in step with the cases and the address list.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("rename blank id") << 0 << "Session id is missing.";
        QTest::newRow("rename blank title") << 1 << "Session title is required.";
        QTest::newRow("delete blank id") << 2 << "Session id is missing.";
        QTest::newRow("remove own session") << 3 << "This session is not shared with you.";
        QTest::newRow("share blank id") << 4 << "Session id is missing.";
        QTest::newRow("share no at") << 5 << "Use a valid email address.";
        QTest::newRow("share nothing before at") << 6 << "Use a valid email address.";
        QTest::newRow("share no dot") << 7 << "Use a valid email address.";
        QTest::newRow("share inner space") << 8 << "Use a valid email address.";
        QTest::newRow("share two ats") << 9 << "Use a valid email address.";
    }

    void localRefusals()
    {
        QFETCH(int, which);
        QFETCH(QString, sentence);
        NativeSessionRecord record;
        record.id = "s1";
        NativeSessionRecord blank;
        blank.id = "  ";
        Outcome<VoidValue> out;
        // runVoid needs a task without a value, so calls that return one are wrapped in a
        // coroutine lambda. The coroutine reaches its captures through the lambda object, which is
        // a temporary and lives to the end of the statement, after runVoid has finished.
        switch (which) {
        // Id and title are both blank, and the expected sentence is about the id, so the id is
        // checked first.
        case 0: out = runVoid([&]() -> QCoro::Task<> { co_await renameSession("  ", "", "t"); }()); break;
        case 1: out = runVoid([&]() -> QCoro::Task<> { co_await renameSession("s", " \n ", "t"); }()); break;
        case 2: out = runVoid(deleteSession("  ", "t")); break;
        // The record has no owner id, which marks it as the user's own session; there is no share
        // to leave.
        case 3: out = runVoid(removeSharedSession(record, "t")); break;
        case 4: out = runVoid([&]() -> QCoro::Task<> { co_await shareSession(blank, "a@b.co", "t"); }()); break;
        default: {
            const QStringList addresses = {"ab.co", "@b.co", "a@bco", "a b@c.co", "a@b@c.co"};
            // 5 is the first address row: 7 gives entry 2, "a@bco", the one without a dot.
            const QString address = addresses.at(which - 5);
            out = runVoid([&]() -> QCoro::Task<> { co_await shareSession(record, address, "t"); }());
        }
        }
        EXPECT_CAPTURE_ERROR(out, Kind::server, sentence);
        // The refusal comes before the network. A request would have found no route here, so a
        // wrong order would also show as another error.
        QCOMPARE(server->requests().size(), 0);
    }

    void deleteAndRemoveBodies()
    {
        server->on("DELETE", "/api/session", FakeReply::json(QJsonObject{}));
        server->on("DELETE", "/api/session-share", FakeReply::json(QJsonObject{}));
        QVERIFY(runVoid(deleteSession(" abc ", "t")).value);
        // The server gets the trimmed id; the same goes for both ids of a shared session below.
        QCOMPARE(server->lastRequest().json().object(), (QJsonObject{{"sessionId", "abc"}}));
        NativeSessionRecord shared;
        shared.id = " s ";
        shared.ownerUserId = " o ";
        QVERIFY(runVoid(removeSharedSession(shared, "t")).value);
        QCOMPARE(server->lastRequest().json().object(), (QJsonObject{{"sessionId", "s"}, {"ownerUserId", "o"}}));
        // The failing reply has no text of its own, so the call's fixed sentence is used.
        server->on("DELETE", "/api/session", FakeReply::json(QJsonObject{}, 500));
        EXPECT_CAPTURE_ERROR(runVoid(deleteSession("abc", "t")), Kind::server, "Session could not be deleted.");
    }

    void speakerNames()
    {
        NativeSessionRecord record;
        record.id = "s1";
        const QMap<QString, QString> sent{{"Speaker 1", "Ana"}, {"Speaker 2", "Bo"}};
        // The reply decides what is kept: the 2 for "Speaker 2" is not text and is left out, so
        // one name returns although two were sent.
        server->on("POST", "/api/session-speakers",
                   FakeReply::json(QJsonObject{{"speakerNames", QJsonObject{{"Speaker 1", "Ana"}, {"Speaker 2", 2}}}}));
        auto kept = runTask(saveSpeakerNames(record, sent, "t"));
        QCOMPARE(*kept.value, (QMap<QString, QString>{{"Speaker 1", "Ana"}}));
        QCOMPARE(server->lastRequest().json().object().value("speakerNames").toObject().size(), 2);
        // Without "speakerNames" in the reply there is nothing to correct, and the names sent are
        // returned as they were.
        server->on("POST", "/api/session-speakers", FakeReply::json(QJsonObject{}));
        QCOMPARE(*runTask(saveSpeakerNames(record, sent, "t")).value, sent);
    }

    void sharing()
    {
        NativeSessionRecord record;
        record.id = "s1";
        record.title = "Sync";
        // A notice of blanks counts as none, so the sentence is built from the address, which is
        // trimmed and in lower case by then.
        server->on("POST", "/api/session-share", FakeReply::json(QJsonObject{{"notice", "   "}}));
        auto shared = runTask(shareSession(record, "  Ana@Example.COM ", "t"));
        QCOMPARE(*shared.value, QString("Shared with ana@example.com."));
        const QJsonObject body = server->lastRequest().json().object();
        QCOMPARE(body.value("email").toString(), QString("ana@example.com"));
        QCOMPARE(body.value("session").toObject(), record.sharePayload());
        // A real notice is shown instead of the built sentence, without its outer blanks.
        server->on("POST", "/api/session-share", FakeReply::json(QJsonObject{{"notice", " Invite sent. "}}));
        QCOMPARE(*runTask(shareSession(record, "a@.b.co", "t")).value, QString("Invite sent."));

        // Entries that are objects but have no text as "email" are passed over one by one, which
        // leaves a single address.
        server->on("GET", "/api/session-share",
                   FakeReply::json(QJsonObject{{"people", QJsonArray{QJsonObject{{"email", "a@b.co"}},
                                                                     QJsonObject{{"email", 5}}, QJsonObject{}}}}));
        record.id = "a&b";
        QCOMPARE(*runTask(sessionShareRecipients(record, "t")).value, QStringList{"a@b.co"});
        QCOMPARE(server->lastRequest().target, QString("/api/session-share?sessionId=a%26b"));
        // An entry that is not an object is judged more strictly: the whole list reads as empty,
        // even the good address before it.
        server->on("GET", "/api/session-share",
                   FakeReply::json(QJsonObject{{"people", QJsonArray{QJsonObject{{"email", "a@b.co"}}, "x"}}}));
        QVERIFY(runTask(sessionShareRecipients(record, "t")).value->isEmpty());

        server->on("DELETE", "/api/session-share", FakeReply::json(QJsonObject{}));
        QVERIFY(runVoid(stopSharingSession(record, " A@b.co", "t")).value);
        // Unlike shareSession, this call sends the address exactly as given, with its blank and
        // capital letter, so it should be one taken from the recipient list.
        QCOMPARE(server->lastRequest().json().object(), (QJsonObject{{"sessionId", "a&b"}, {"email", " A@b.co"}}));
    }

    void inviteCheck()
    {
        server->on("GET", "/api/invite-link-check", FakeReply::json(QJsonObject{{"invitedEmail", "x@y.co"}}));
        // The last value goes out as "invite". A session link sends no owner, while the project
        // link below sends "owner" even when it is empty.
        InviteLink session{InviteLink::Kind::session, "s9", "", "x1"};
        QCOMPARE(*runTask(invitedEmail(session, "t")).value, QString("x@y.co"));
        QCOMPARE(server->lastRequest().target, QString("/api/invite-link-check?session=s9&invite=x1"));
        InviteLink project{InviteLink::Kind::project, "p 1", "", "c"};
        runTask(invitedEmail(project, "t"));
        QCOMPARE(server->lastRequest().target, QString("/api/invite-link-check?project=p%201&owner=&invite=c"));
        // A refused check is not an error for the caller: it gives an empty address, the same as a
        // link that can't be checked.
        server->on("GET", "/api/invite-link-check", FakeReply::json(QJsonObject{}, 403));
        QCOMPARE(*runTask(invitedEmail(session, "t")).value, QString());
        // Taken before the call, so the comparison proves that a link with an empty code sends
        // nothing.
        const int before = server->requests().size();
        QCOMPARE(*runTask(invitedEmail(InviteLink{InviteLink::Kind::session, "s", "", ""}, "t")).value, QString());
        QCOMPARE(server->requests().size(), before);
    }
};

QTEST_MAIN(TestApiSessions)
#include "tst_apisessions.moc"
