// Chat histories in the database service: the session chat's read, merge and conditional update
// with its conflict loop and clear mark, project and private chats, and the request routine's
// errors.

#include "ApiTestHelpers.h"
#include "backend/chat/NativeChatPersistenceAPI.h"
#include "platform/Clock.h"

#include <QJsonArray>
#include <QTest>

using namespace NativeChatPersistenceAPI;
using Kind = NativeCaptureError::Kind;

namespace {
// The default content "text" is what rows such as "b:text" in mergeRules_data expect, so changing
// it breaks them.
NativeChatMessageRecord message(const QString &id, const QString &created, const QString &updated,
                                const QString &content = "text", const QString &role = "user")
{
    NativeChatMessageRecord m;
    m.id = id;
    m.role = role;
    m.content = content;
    m.createdAt = created;
    m.updatedAt = updated;
    return m;
}

// Joins id and content, as in "m1:old", so one comparison checks which messages survived, which
// copy of each won, and in what order they stand.
QStringList ids(const QList<NativeChatMessageRecord> &messages)
{
    QStringList list;
    for (const auto &m : messages)
        list << m.id + ":" + m.content;
    return list;
}
} // namespace

// Qt Test runs every slot on one object, with init and cleanup around each test and each data row.
// The members therefore outlive a test, and init has to put back whatever a test may have changed.
class TestApiChat : public QObject
{
    Q_OBJECT
    FakeServer *server = nullptr;
    // Optional because it can only be built in init, once the server exists and has a URL.
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    // Stands still at a fixed UTC time, so the tests can compare written stamps with the exact
    // text "2025-03-04T09:15:30.250Z".
    ManualClock clock{QDateTime(QDate(2025, 3, 4), QTime(9, 15, 30, 250), QTimeZone::utc())};

    // A session row that a PATCH updates only when "updated_at" still matches.
    QJsonObject row;
    // While above zero, a PATCH is refused even when its version matches. This plays another
    // writer who gets in between the read and the update.
    int patchesToRefuse = 0;

    // Both handlers look at the row when a request arrives, not when they are registered, so a
    // test may replace or empty it after this call.
    void serveSessionRow()
    {
        // The query's filters are ignored: the row comes back whichever user_id is asked for.
        // saveRefusals relies on that to reach the owner check.
        server->on("GET", "/rest/v1/tovrin_sessions").handle([this](const RecordedRequest &) {
            return row.isEmpty() ? FakeReply::json(QJsonArray()) : FakeReply::json(QJsonArray{row});
        });
        server->on("PATCH", "/rest/v1/tovrin_sessions").handle([this](const RecordedRequest &r) {
            // The caller must send the version it last read, as "eq.v1" while the row is at "v1".
            // A refusal is an empty array, meaning that no row matched the filter.
            if (patchesToRefuse > 0 || r.queryItem("updated_at") != "eq." + row.value("updated_at").toString()) {
                --patchesToRefuse;
                // The version moves on with each refusal, v1 to v1x to v1xx, so repeating the
                // PATCH with the old version can't succeed. The caller has to read the row again
                // first.
                row.insert("updated_at", row.value("updated_at").toString() + "x"); // another writer
                return FakeReply::json(QJsonArray());
            }
            const QJsonObject body = r.json().object();
            // Just these two columns are taken from the body, so id and user_id stay as init set
            // them.
            row.insert("data", body.value("data"));
            row.insert("updated_at", body.value("updated_at"));
            return FakeReply::json(QJsonArray{row});
        });
    }

private slots:
    void init()
    {
        Clock::setShared(&clock);
        server = new FakeServer(this);
        bundleKeys.emplace(configureServices(server->url("/backend"), server->url("/"), "anon"));
        // The title sits beside the chat so that a save which wrote back the chat alone, and lost
        // the rest of "data", would be noticed.
        row = QJsonObject{{"id", "s1"}, {"user_id", "u1"}, {"updated_at", "v1"},
                          {"data", QJsonObject{{"title", "Kept"}, {"chat", QJsonArray{message("m1", "2025-01-01T00:00:00Z", "2025-01-01T00:00:00Z", "old").dictionary()}}}}};
        patchesToRefuse = 0;
    }
    void cleanup()
    {
        // The shared pointer refers to a member of this object, so it is taken back after each
        // test. The server is deleted by hand because its parent lives until all the tests have
        // run.
        Clock::setShared(nullptr);
        delete server;
    }

    // Follows one save without a conflict: one read, a merge with the stored chat, then one PATCH
    // tied to the version read. The spaces around both ids must be gone from the URLs.
    void saveMergesUnderTheRowVersion()
    {
        serveSessionRow();
        auto out = runVoid(saveSessionMessages({message("m2", "2025-02-01T00:00:00Z", "2025-02-01T00:00:00Z", "new")},
                                               " s1 ", "tok", " u1 "));
        QVERIFY2(out.value, qPrintable(describe(out.error)));
        const auto reads = server->requestsTo("GET", "/rest/v1/tovrin_sessions");
        QCOMPARE(reads.size(), 1);
        QCOMPARE(reads.first().target,
                 QString("/rest/v1/tovrin_sessions?id=eq.s1&user_id=eq.u1&select=id,user_id,data,updated_at&limit=1"));
        QCOMPARE(reads.first().header("Range"), QByteArray("0-199"));
        QCOMPARE(reads.first().header("apikey"), QByteArray("anon"));
        const RecordedRequest patch = server->requestsTo("PATCH", "/rest/v1/tovrin_sessions").first();
        // The updated_at filter is what makes the update conditional. Without it, a save would
        // overwrite whatever another device wrote since the read.
        QCOMPARE(patch.target, QString("/rest/v1/tovrin_sessions?id=eq.s1&user_id=eq.u1&updated_at=eq.v1"));
        QCOMPARE(patch.header("Prefer"), QByteArray("return=representation"));
        QCOMPARE(patch.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        QVERIFY(!patch.hasHeader("Range"));
        const QJsonObject data = row.value("data").toObject();
        QCOMPARE(data.value("title").toString(), QString("Kept"));
        QCOMPARE(data.value("updatedAt").toString(), QString("2025-03-04T09:15:30.250Z"));
        // The column gets the same stamp as the field inside "data", and becomes the version that
        // the next save has to match.
        QCOMPARE(row.value("updated_at").toString(), QString("2025-03-04T09:15:30.250Z"));
        // The caller passed m2 alone; m1 comes from the stored row. A save adds to the chat and
        // does not replace it.
        QCOMPARE(ids(nativeChatMessages(data.value("chat"))), (QStringList{"m1:old", "m2:new"}));
    }

    // One first try and three retries make four attempts at most, and each attempt does its own
    // GET before its PATCH.
    void conflictsAreRetriedThreeTimes()
    {
        serveSessionRow();
        // The PATCHes for v1 and v1x are refused and the one for v1xx passes, hence three reads
        // and three updates.
        patchesToRefuse = 2;
        auto ok = runVoid(saveSessionMessages({message("m2", "2025-02-01T00:00:00Z", "x")}, "s1", "tok", "u1"));
        QVERIFY2(ok.value, qPrintable(describe(ok.error)));
        QCOMPARE(server->requestsTo("PATCH", "/rest/v1/tovrin_sessions").size(), 3);
        QCOMPARE(server->requestsTo("GET", "/rest/v1/tovrin_sessions").size(), 3);

        server->clearRequests();
        // Far more refusals than there are attempts, so the loop must give up by itself and report
        // the conflict.
        patchesToRefuse = 100;
        auto failed = runVoid(saveSessionMessages({message("m3", "2025-02-01T00:00:00Z", "x")}, "s1", "tok", "u1"));
        EXPECT_CAPTURE_ERROR(failed, Kind::server, "The session changed while saving chat. Retry syncing.");
        QCOMPARE(server->requestsTo("PATCH", "/rest/v1/tovrin_sessions").size(), 4);
        QCOMPARE(server->requestsTo("GET", "/rest/v1/tovrin_sessions").size(), 4);
    }

    // An empty list means clear. The save empties the chat and leaves chatClearedAt behind, since
    // merging alone would let another device bring the old messages back.
    void clearLeavesAMarkThatKeepsOldCopiesOut()
    {
        serveSessionRow();
        QVERIFY(runVoid(saveSessionMessages({}, "s1", "tok", "u1")).value);
        QJsonObject data = row.value("data").toObject();
        QVERIFY(data.value("chat").toArray().isEmpty());
        QCOMPARE(data.value("chatClearedAt").toString(), QString("2025-03-04T09:15:30.250Z"));

        // Another device still holds the old message and writes one after the clear.
        QVERIFY(runVoid(saveSessionMessages({message("m1", "2025-01-01T00:00:00Z", "2025-01-01T00:00:00Z", "old"),
                                             message("m9", "2025-03-05T00:00:00Z", "2025-03-05T00:00:00Z", "after")},
                                            "s1", "tok", "u1"))
                    .value);
        // The mark is 4 March: m1, created on 1 January, is dropped, while m9, created on 5 March,
        // is kept. The mark itself must still be there after a save with messages.
        data = row.value("data").toObject();
        QCOMPARE(ids(nativeChatMessages(data.value("chat"))), QStringList{"m9:after"});
        QCOMPARE(data.value("chatClearedAt").toString(), QString("2025-03-04T09:15:30.250Z"));
    }

    void mergeRules_data()
    {
        QTest::addColumn<QList<NativeChatMessageRecord>>("stored");
        QTest::addColumn<QList<NativeChatMessageRecord>>("given");
        QTest::addColumn<QString>("clearedAt");
        QTest::addColumn<QStringList>("expected");
        using L = QList<NativeChatMessageRecord>;
        // The stored copy for the first two rows: created at second 1, updated at second 5.
        const auto a = message("a", "2025-01-01T00:00:01Z", "2025-01-01T00:00:05Z", "stored");
        // On a tie the given copy wins, so an update need not be strictly newer to replace the
        // stored one.
        QTest::newRow("same updatedAt replaces") << L{a} << L{message("a", a.createdAt, a.updatedAt, "given")} << ""
                                                 << QStringList{"a:given"};
        QTest::newRow("older copy never replaces") << L{a} << L{message("a", a.createdAt, "2025-01-01T00:00:04Z", "given")}
                                                   << "" << QStringList{"a:stored"};
        // Stamps are compared as text, not as times. "." sorts before "Z", so "05.5Z" counts as
        // older than "05Z" and the given copy wins although its time is half a second earlier.
        QTest::newRow("text order: Z after fraction")
            << L{message("a", a.createdAt, "2025-01-01T00:00:05.5Z", "stored")}
            << L{message("a", a.createdAt, "2025-01-01T00:00:05Z", "given")} << "" << QStringList{"a:given"};
        // With no clear mark there is nothing to compare the creation time with, so a text that is
        // no date does no harm.
        QTest::newRow("unparseable createdAt without mark is kept") << L{} << L{message("b", "soon", "x")} << ""
                                                                    << QStringList{"b:text"};
        // With a mark, a message has to show that it was created after the clear. "soon" can't, so
        // it is left out.
        QTest::newRow("unparseable createdAt with mark is dropped") << L{} << L{message("b", "soon", "x")}
                                                                    << "2025-01-01T00:00:00Z" << QStringList{};
        // Duplicates inside the given list follow the same rule as stored against given: "1" is
        // older than "2", so the first copy stays.
        QTest::newRow("second copy merges against the first")
            << L{} << L{message("c", "2025-01-02T00:00:00Z", "2", "one"), message("c", "2025-01-02T00:00:00Z", "1", "two")}
            << "" << QStringList{"c:one"};
        // The stored message comes later in time than the given one, so merely appending the given
        // messages would fail here.
        QTest::newRow("sorted by createdAt text") << L{message("late", "2025-05-01T00:00:00Z", "x")}
                                                  << L{message("early", "2025-04-01T00:00:00Z", "x")} << ""
                                                  << QStringList{"early:text", "late:text"};
    }

    void mergeRules()
    {
        QFETCH(QList<NativeChatMessageRecord>, stored);
        QFETCH(QList<NativeChatMessageRecord>, given);
        QFETCH(QString, clearedAt);
        QFETCH(QStringList, expected);
        QCOMPARE(ids(mergedSessionChat(stored, given, clearedAt)), expected);
    }

    // The lists are empty, so these refusals hold for clearing too. A blank session id or token is
    // refused before anything is sent.
    void saveRefusals()
    {
        serveSessionRow();
        EXPECT_CAPTURE_ERROR(runVoid(saveSessionMessages({}, " ", "tok", "u1")), Kind::server, "Sign in before saving chat.");
        EXPECT_CAPTURE_ERROR(runVoid(saveSessionMessages({}, "s1", " ", "u1")), Kind::server, "Sign in before saving chat.");
        QCOMPARE(server->requests().size(), 0);
        // The server still returns the row of u1 here, so the refusal comes from comparing its
        // user_id with the caller's, not from an empty result.
        EXPECT_CAPTURE_ERROR(runVoid(saveSessionMessages({}, "s1", "tok", "someone-else")), Kind::server,
                             "Only the owner can save chat to this session.");
        // The GET now answers with an empty array, which is reported as a session that is gone.
        row = {};
        EXPECT_CAPTURE_ERROR(runVoid(saveSessionMessages({}, "s1", "tok", "u1")), Kind::server,
                             "This session is no longer available.");
    }

    // Loading asks for the chat alone out of "data", under the alias "chat", so the reply carries
    // it as a top-level field.
    void loadSessionChat()
    {
        server->on("GET", "/rest/v1/tovrin_sessions",
                   FakeReply::json(QJsonArray{QJsonObject{{"chat", QJsonArray{message("m1", "t", "t").dictionary()}}}}));
        // With an empty user id the user_id filter is left out altogether, not sent as an empty
        // value.
        auto out = runTask(loadSessionMessages("s 1", "tok", ""));
        QCOMPARE(ids(*out.value), QStringList{"m1:text"});
        QCOMPARE(server->lastRequest().target, QString("/rest/v1/tovrin_sessions?id=eq.s%201&select=id,user_id,chat:data-%3Echat&limit=1"));
        // The plus sign must go out as %2B, because a bare plus in a query may be read as a space.
        runTask(loadSessionMessages("s1", "tok", "o+1"));
        QCOMPARE(server->lastRequest().target,
                 QString("/rest/v1/tovrin_sessions?id=eq.s1&user_id=eq.o%2B1&select=id,user_id,chat:data-%3Echat&limit=1"));
        const int sent = server->requests().size();
        // Unlike a save, loading with a blank session id is no error: it gives an empty list and
        // sends nothing.
        QVERIFY(runTask(loadSessionMessages(" ", "tok", "")).value->isEmpty());
        QCOMPARE(server->requests().size(), sent);
    }

    // Clearing the private chat stands in for the shared request routine. A body that isn't JSON
    // gives a JSON error even under status 500, and an empty body falls back to a general text.
    void routineErrors_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // "json" or the account error's text
        QTest::newRow("html") << 500 << QByteArray("<html>") << "json";
        QTest::newRow("hint only") << 400 << QByteArray(R"({"hint":"Add a filter"})") << "Add a filter";
        QTest::newRow("msg before hint") << 400 << QByteArray(R"({"msg":"Bad","hint":"h"})") << "Bad";
        QTest::newRow("empty body") << 503 << QByteArray() << "Chat could not load. Try again.";
    }

    void routineErrors()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        server->on("DELETE", "/rest/v1/tovrin_private_chat_messages", FakeReply::rawJson(body, status));
        auto out = runVoid(clearPrivateMessages("scope", "tok", "u1"));
        if (expected == "json") {
            QVERIFY2(errorAs<NativeJSONError>(out.error), qPrintable(describe(out.error)));
            return;
        }
        const auto error = errorAs<NativeAccountError>(out.error);
        QVERIFY2(error, qPrintable(describe(out.error)));
        QCOMPARE(int(error->kind()), int(NativeAccountError::Kind::server));
        QCOMPARE(error->userMessage(), expected);
    }

    // Replaces the setup from init with one that has the first URL alone. The load must then fail
    // with an account error before any request goes out.
    void unconfiguredServiceIsInvalidBackendURL()
    {
        const BundleKeys keys = configureServices(server->url("/backend"));
        auto out = runTask(loadProjectMessages("p", "tok", "u"));
        const auto error = errorAs<NativeAccountError>(out.error);
        QVERIFY2(error, qPrintable(describe(out.error)));
        QCOMPARE(int(error->kind()), int(NativeAccountError::Kind::invalidBackendURL));
        QCOMPARE(server->requests().size(), 0);
    }

    void projectChat()
    {
        server->on("POST", "/rest/v1/tovrin_project_chat_messages", FakeReply::withStatus(201));
        // Messages 1 and 3 are kept. Message 2 has only spaces as content and message 4 has no
        // role.
        const QList<NativeChatMessageRecord> list = {message("1", "t1", "u1", "hello", "user"),
                                                     message("2", "t2", "u2", "   ", "assistant"),
                                                     message("3", "t3", "u3", "note", "system"),
                                                     message("4", "t4", "u4", "x", "")};
        // No workspace is given, so "workspace-personal" must appear both in the column and inside
        // "data".
        QVERIFY(runVoid(saveProjectMessages(list, NativeChatProject{" p1 ", std::nullopt}, "tok", " me ")).value);
        const RecordedRequest r = server->lastRequest();
        // Together with merge-duplicates this turns the POST into an insert or update keyed by
        // user and message id, so saving the same message twice leaves one row.
        QCOMPARE(r.target, QString("/rest/v1/tovrin_project_chat_messages?on_conflict=user_id%2Cid"));
        QCOMPARE(r.header("Prefer"), QByteArray("resolution=merge-duplicates,return=minimal"));
        const QJsonArray rows = r.json().array();
        QCOMPARE(rows.size(), 2); // blank content and an empty role are dropped
        const QJsonObject first = rows.at(0).toObject();
        QCOMPARE(first.value("user_id").toString(), QString("me"));
        QCOMPARE(first.value("project_id").toString(), QString("p1"));
        QCOMPARE(first.value("workspace_id").toString(), QString("workspace-personal"));
        QCOMPARE(first.value("data").toObject().value("workspaceId").toString(), QString("workspace-personal"));
        QCOMPARE(first.value("data").toObject().value("userId").toString(), QString("me"));
        QCOMPARE(first.value("created_at").toString(), QString("t1"));
        QCOMPARE(rows.at(1).toObject().value("role").toString(), QString("system"));

        const int sent = server->requests().size();
        // The sole message is blank, so no rows remain: the save succeeds without a request.
        QVERIFY(runVoid(saveProjectMessages({message("5", "t", "u", " ")}, NativeChatProject{"p1", QString("w")}, "tok", "me")).value);
        QCOMPARE(server->requests().size(), sent);
        EXPECT_CAPTURE_ERROR(runVoid(saveProjectMessages(list, NativeChatProject{" ", {}}, "tok", "me")), Kind::server,
                             "Sign in to save or clear class chat.");
        EXPECT_CAPTURE_ERROR(runTask(loadProjectMessages("p", "tok", " ")), Kind::server, "Sign in to load class chat.");

        server->on("DELETE", "/rest/v1/tovrin_project_chat_messages", FakeReply::withStatus(204));
        QVERIFY(runVoid(clearProjectMessages("p1", "tok", "me")).value);
        // Both filters matter: the delete is limited to this user's messages in this one project.
        QCOMPARE(server->lastRequest().target, QString("/rest/v1/tovrin_project_chat_messages?user_id=eq.me&project_id=eq.p1"));
        QCOMPARE(server->lastRequest().header("Prefer"), QByteArray("return=minimal"));
        QVERIFY(server->lastRequest().body.isEmpty());
    }

    // Differs from project chat in three ways: an empty scope is valid, "system" messages are not
    // saved, and "data" carries no userId.
    void privateChat()
    {
        server->on("POST", "/rest/v1/tovrin_private_chat_messages", FakeReply::withStatus(201));
        QVERIFY(runVoid(savePrivateMessages({message("1", "t", "u", "hi", "user"), message("2", "t", "u", "x", "system")},
                                            "", "tok", "me"))
                    .value);
        const QJsonArray rows = server->lastRequest().json().array();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toObject().value("scope_id").toString(), QString());
        QVERIFY(!rows.first().toObject().value("data").toObject().contains("userId"));

        // Rows are returned for offset 0 alone, so a load that asks for further pages gets an
        // empty one and ends.
        server->on("GET", "/rest/v1/tovrin_private_chat_messages").handle([](const RecordedRequest &r) {
            if (r.queryItem("offset") != "0")
                return FakeReply::json(QJsonArray());
            // The first row's role column is empty, so the role is taken from its "data". The
            // second row has neither role nor content and is dropped, leaving one message.
            return FakeReply::json(QJsonArray{
                QJsonObject{{"id", "1"}, {"role", ""}, {"content", "c"}, {"created_at", "t"}, {"data", QJsonObject{{"role", "assistant"}}}},
                QJsonObject{{"id", "2"}, {"role", ""}, {"content", ""}}});
        });
        auto out = runTask(loadPrivateMessages("", "tok", "me"));
        QVERIFY2(out.value, qPrintable(describe(out.error)));
        QCOMPARE(out.value->size(), 1);
        QCOMPARE(out.value->first().role, QString("assistant"));
        QCOMPARE(server->lastRequest().path(), QString("/rest/v1/tovrin_private_chat_messages"));
        // The empty scope is still sent as a filter. Leaving it out would mix in the messages of
        // other scopes.
        QCOMPARE(server->lastRequest().queryItem("scope_id"), QString("eq."));
        // The ids after created_at settle ties, since paging by offset needs the same order on
        // each request or rows could repeat or go missing.
        QCOMPARE(server->lastRequest().queryItem("order"), QString("created_at.asc,id.asc,user_id,id"));
        EXPECT_CAPTURE_ERROR(runVoid(clearPrivateMessages("s", " ", "me")), Kind::server, "Sign in to clear your chat.");
        // The list is empty, yet the blank user id is still refused: the sign-in check comes
        // before the shortcut for nothing to save.
        EXPECT_CAPTURE_ERROR(runVoid(savePrivateMessages({}, "s", "tok", "")), Kind::server, "Sign in to save your chat.");
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included here,
// after the class.
QTEST_MAIN(TestApiChat)
#include "tst_apichat.moc"
