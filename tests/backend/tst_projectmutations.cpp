// The project write client: every request's path and body, the reply checks in their order and
// their sentences, the payload builders' edge cases.
#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/projects/ProjectTimelineMutationAPI.h"
#include "support/BundleKeys.h"
#include "support/FakeAccount.h"
#include "support/FakeServer.h"
#include "support/WaitTask.h"

#include <QJsonArray>
#include <QTest>
#include <functional>

namespace {

using Call = std::function<QCoro::Task<>(QString token)>;

// Without an owner the row keeps its cloud part unset, which is how the tests get a project with
// no snapshot. The id doubles as the title.
ProjectRowData projectRow(const QString &id, std::optional<QString> owner)
{
    ProjectRowData row;
    row.id = id;
    row.title = id;
    if (owner) {
        ProjectCloudSnapshot snapshot;
        snapshot.id = id;
        snapshot.ownerUserId = *owner;
        row.cloud = snapshot;
    }
    return row;
}

// Stands for the chat area's attachment record: the fields the file payload reads.
struct Attachment
{
    // The tests fill this struct by position, as in {"a.pdf", "pdf", "hi", 12, nullopt, nullopt},
    // so the order of the fields is part of their use. Swapping name, kind and textExcerpt would
    // still compile and would change the payloads.
    QString name;
    QString kind;
    QString textExcerpt;
    qint64 byteCount = 0;
    // Unset and empty are different cases here: the payload leaves out an unset path but carries
    // an empty one.
    std::optional<QString> storagePath;
    std::optional<QString> summary;
};

// Runs a write to its end and folds the result into one string the tables can hold: empty for
// success, "json" when the reply could not be read as JSON, otherwise the sentence made from the
// exception.
QString outcomeOf(QCoro::Task<> task)
{
    try {
        // A QCoro task cannot be copied, so it is moved into the wait. A failure inside the
        // coroutine is thrown again here, which is why the call stands within the try.
        waitTask(std::move(task));
    } catch (const NativeJSONError &) {
        // Handlers are tried from top to bottom, so this one has to stay above the general one.
        // The fixed word keeps the reader's own wording out of the tables.
        return QStringLiteral("json");
    } catch (const std::exception &) {
        // std::current_exception gives the exception being handled, so this call has to stay
        // inside the handler.
        return TovrinNativeCaptureAPI::sentenceFor(std::current_exception());
    }
    return {};
}

} // namespace

// The macro specialises a Qt template and must stand at global scope, outside the unnamed
// namespace. It lets a test table carry a request as a column.
Q_DECLARE_METATYPE(Call)

class TestProjectMutations : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Optional because it needs the server's address, which is known once init has made the
    // server.
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    FakeAccount account;

private slots:
    // Qt Test runs this before each test function and again before each row of a table, so no
    // recorded request or registered reply passes from one row to the next. A table's _data
    // function runs before the init of its first row.
    void init()
    {
        server = std::make_unique<FakeServer>();
        bundleKeys.emplace(server->baseUrl());
        // The address has capitals on purpose: the row for leaving a project expects it in lower
        // case.
        account.signIn("user-7", "tok", "Me.Person@Example.COM");
    }

    // Each request: its path and its whole body.
    void requests_data()
    {
        // A row holds the call itself and not its result, so the request goes out when the test
        // runs, against the server made for that row.
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        const ProjectRowData owned = projectRow("p1", QString("owner-1"));
        ProjectCloudMember member;
        member.id = "m-3";
        member.email = "Ann@Example.com";

        // With no snapshot there is no known owner, yet the key ownerUserId is still expected,
        // with an empty string.
        QTest::newRow("delete, no snapshot")
            << Call([=](QString t) { return ProjectTimelineMutationAPI::deleteProject(projectRow("p0", std::nullopt), t); })
            << "/api/project-delete" << QJsonObject{{"projectId", "p0"}, {"ownerUserId", ""}};
        NativeSessionRecord a;
        a.id = "s-a";
        a.title = "A";
        NativeSessionRecord b;
        b.id = "s-b";
        // The list is b then a, against the order of ids and titles, so a client that sorted would
        // fail. The expected sessions come from sessionPayload itself: this row tests order and
        // pairing, while sessionPayloadKeys tests the content.
        QTest::newRow("meetings in order")
            << Call([=](QString t) { return ProjectTimelineMutationAPI::insertMeetings(owned, {b, a}, 2, t); })
            << "/api/project-timeline-insert"
            << QJsonObject{{"projectId", "p1"},
                           {"ownerUserId", "owner-1"},
                           {"itemType", "meeting"},
                           {"insertIndex", 2},
                           {"sessionIds", QJsonArray{"s-b", "s-a"}},
                           {"sessions",
                            QJsonArray{ProjectTimelineMutationAPI::sessionPayload(b),
                                       ProjectTimelineMutationAPI::sessionPayload(a)}}};
        // An empty list is not refused: the request is sent and both arrays are there, empty.
        QTest::newRow("no meetings")
            << Call([=](QString t) { return ProjectTimelineMutationAPI::insertMeetings(owned, {}, 0, t); })
            << "/api/project-timeline-insert"
            << QJsonObject{{"projectId", "p1"},   {"ownerUserId", "owner-1"}, {"itemType", "meeting"},
                           {"insertIndex", 0},    {"sessionIds", QJsonArray{}}, {"sessions", QJsonArray{}}};
        const Attachment file{"a.pdf", "pdf", "hi", 12, std::nullopt, std::nullopt};
        // The kind goes out twice, as kind and type, and so does the text, as text and
        // textExcerpt. "hi" gives extractedCharacters 2. The unset path and summary leave no key
        // behind.
        QTest::newRow("files")
            << Call([=](QString t) { return ProjectTimelineMutationAPI::insertFiles(owned, QList<Attachment>{file}, 1, t); })
            << "/api/project-timeline-insert"
            << QJsonObject{{"projectId", "p1"},
                           {"ownerUserId", "owner-1"},
                           {"itemType", "file"},
                           {"insertIndex", 1},
                           {"files", QJsonArray{QJsonObject{{"name", "a.pdf"},
                                                            {"kind", "pdf"},
                                                            {"type", "pdf"},
                                                            {"text", "hi"},
                                                            {"textExcerpt", "hi"},
                                                            {"extractedCharacters", 2},
                                                            {"byteCount", 12}}}}};
        // Blanks around the id are cut before it is sent, so " s-9\n" becomes "s-9".
        QTest::newRow("remove meeting, id trimmed")
            << Call([=](QString t) { return ProjectTimelineMutationAPI::removeMeeting(owned, " s-9\n", t); })
            << "/api/project-session-remove" << QJsonObject{{"projectId", "p1"}, {"ownerUserId", "owner-1"}, {"sessionId", "s-9"}};
        // The stored address keeps its capitals, unlike the address sent when the account itself
        // leaves.
        QTest::newRow("remove member, address as stored")
            << Call([=](QString t) { return ProjectTimelineMutationAPI::removeMember(owned, member, t); })
            << "/api/project-member-remove"
            << QJsonObject{{"projectId", "p1"}, {"ownerUserId", "owner-1"}, {"memberId", "m-3"}, {"email", "Ann@Example.com"}};
        // The lambda captures this and reads the account when it is called. The table is built
        // before init has signed the account in for its first row, so taking the account's values
        // here would be too early. The member is named by memberUserId, where removal by another
        // uses memberId.
        QTest::newRow("leave, address lower-cased")
            << Call([this, owned](QString t) { return ProjectTimelineMutationAPI::leaveProject(owned, account, t); })
            << "/api/project-member-remove"
            << QJsonObject{{"projectId", "p1"}, {"ownerUserId", "owner-1"}, {"memberUserId", "user-7"},
                           {"email", "me.person@example.com"}};
        QTest::newRow("role")
            << Call([=](QString t) { return ProjectTimelineMutationAPI::changeMemberRole(owned, member, "admin", t); })
            << "/api/project-member-role"
            << QJsonObject{{"projectId", "p1"}, {"ownerUserId", "owner-1"}, {"memberId", "m-3"},
                           {"email", "Ann@Example.com"}, {"role", "admin"}};
    }
    void requests()
    {
        QFETCH(Call, call);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        // One plain success answers every row, since the interest lies in what was sent.
        server->on("POST", path, FakeReply::json(QJsonObject{{"ok", true}}));
        // The token is passed with blanks around it, and the header check below expects it without
        // them.
        QCOMPARE(outcomeOf(call(" tok\n")), QString());
        const RecordedRequest sent = server->lastRequest();
        QCOMPARE(sent.path(), path);
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(sent.header("Accept"), QByteArray("application/json"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        // Whole objects are compared, so a surplus key fails as surely as a missing one. The order
        // of keys does not matter.
        QCOMPARE(sent.json().object(), body);
    }

    // The reply checks in their order, for the general writer and the insert writer.
    void replies_data()
    {
        QTest::addColumn<bool>("insert");
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome"); // "" for success, "json" for the reading failure
        // Both writers must treat replies alike. They differ in two sentences, the one for a
        // failure without a message and the one for a missing token.
        for (const bool insert : {false, true}) {
            const char *tag = insert ? "insert: " : "project: ";
            // The sentence ends in the status, and 500 is written into it, so it fits rows with
            // that status alone.
            const QString failed = insert ? "Project timeline insert failed with 500." : "Project update failed with 500.";
            // An empty body is not a reading failure: it passes with a success status and gives
            // the general sentence with 500, as a later row shows.
            QTest::addRow("%s204 empty", tag) << insert << "tok" << 204 << QByteArray() << "";
            QTest::addRow("%s200 array", tag) << insert << "tok" << 200 << QByteArray("[1]") << "";
            QTest::addRow("%s200 not JSON", tag) << insert << "tok" << 200 << QByteArray("OK") << "json";
            // The body is read before the status is judged, so a 500 with a page of HTML ends as
            // "json" and not as the general sentence.
            QTest::addRow("%s500 not JSON", tag) << insert << "tok" << 500 << QByteArray("<html>") << "json";
            // An error of blanks counts as absent, so the message is used, trimmed from "  Busy. "
            // to "Busy.".
            QTest::addRow("%sblank error, message", tag)
                << insert << "tok" << 500 << QByteArray(R"({"error":" \n","message":"  Busy. "})") << "Busy.";
            QTest::addRow("%snumber error", tag) << insert << "tok" << 403 << QByteArray(R"({"error":42})") << "42";
            // A sentence nested in the error object goes before the message beside it.
            QTest::addRow("%serror object", tag)
                << insert << "tok" << 403 << QByteArray(R"({"error":{"message":"No."},"message":"m"})") << "No.";
            QTest::addRow("%snull error", tag) << insert << "tok" << 400 << QByteArray(R"({"error":null,"message":"m"})") << "m";
            QTest::addRow("%sarray body", tag) << insert << "tok" << 500 << QByteArray("[]") << failed;
            QTest::addRow("%sempty body", tag) << insert << "tok" << 500 << QByteArray() << failed;
            QTest::addRow("%s401 not retried", tag)
                << insert << "tok" << 401 << QByteArray(R"({"error":"Expired"})") << "Expired";
            // The server would answer 200 here, so the failure has to come from the client's own
            // check.
            QTest::addRow("%sblank token", tag)
                << insert << " \n\t" << 200 << QByteArray("{}")
                << (insert ? "Sign in before changing the project timeline." : "Sign in before changing the project.");
        }
    }
    void replies()
    {
        QFETCH(bool, insert);
        QFETCH(QString, token);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        // The insert writer has its own fixed path. The general writer is given one without a
        // leading slash, and it must still arrive at "/api/x-write".
        const QString path = insert ? "/api/project-timeline-insert" : "/api/x-write";
        server->on("POST", path, FakeReply::rawJson(body, status));
        const QJsonObject payload{{"k", 1}};
        QCOMPARE(outcomeOf(insert ? ProjectTimelineMutationAPI::postInsert(payload, token)
                                  : ProjectTimelineMutationAPI::postProject("api/x-write", payload, token)),
                 outcome);
        // The count is what proves that a 401 is not sent a second time and that a blank token
        // sends nothing.
        QCOMPARE(server->requestsTo("POST", path).size(), token.trimmed().isEmpty() ? 0 : 1);
    }

    // A blank session id is refused before the token, and nothing is sent.
    void removeMeetingNeedsAnId()
    {
        // The id and the token are both blank, so the sentence shows which check ran first.
        QCOMPARE(outcomeOf(ProjectTimelineMutationAPI::removeMeeting(projectRow("p1", std::nullopt), "  ", " ")),
                 QString("Meeting id is missing."));
        QCOMPARE(server->requests().size(), 0);
    }

    // Every key of a session is sent, with nothing else of the record.
    void sessionPayloadKeys()
    {
        NativeSessionRecord session;
        session.id = "s1";
        session.durationMs = 61000;
        session.audioStored = true;
        session.summary = {"one"};
        NativeInsightAction action;
        action.title = "Do";
        action.evidence = "said so";
        session.actions = {action};
        // Set so that the missing key below means the owner was left out, not that it had no
        // value.
        session.ownerUserId = "someone";
        const QJsonObject payload = ProjectTimelineMutationAPI::sessionPayload(session);
        // A key added to the payload fails here until the number is raised with it.
        QCOMPARE(payload.keys().size(), 17);
        QVERIFY(!payload.contains("ownerUserId"));
        QCOMPARE(payload.value("durationMs").toInteger(), 61000);
        QCOMPARE(payload.value("audioStored"), QJsonValue(true));
        // The transcript was not set, but its key must be there. A missing key would give an
        // undefined value, which is not equal to an empty string.
        QCOMPARE(payload.value("transcript"), QJsonValue(""));
        const QJsonObject insights = payload.value("insights").toObject();
        // QJsonObject lists its keys sorted, so the expected names have to be in alphabetical
        // order.
        QCOMPARE(insights.keys(), (QStringList{"actions", "deadlines", "decisions", "followUp", "startHere", "summary",
                                               "topics", "unresolvedQuestions"}));
        QCOMPARE(insights.value("summary").toArray(), QJsonArray{"one"});
        QCOMPARE(insights.value("deadlines").toArray(), QJsonArray{});
        const QJsonObject sentAction = insights.value("actions").toArray().first().toObject();
        // Unset fields of an action are sent too. The priority below reads as empty whether or not
        // its key is there, so this count is what holds the keys in place.
        QCOMPARE(sentAction.keys().size(), 9);
        QCOMPARE(sentAction.value("evidence").toString(), QString("said so"));
        QCOMPARE(sentAction.value("priority").toString(), QString());
    }

    void filePayloadKeys_data()
    {
        QTest::addColumn<std::optional<QString>>("storagePath");
        QTest::addColumn<std::optional<QString>>("summary");
        QTest::addColumn<QStringList>("optionalKeys");
        QTest::newRow("no path, no summary") << std::optional<QString>() << std::optional<QString>() << QStringList{};
        // The two optional fields follow different rules: a path is sent whenever it is set, a
        // summary when it is set and not empty.
        QTest::newRow("empty path is sent, empty summary not")
            << std::optional<QString>("") << std::optional<QString>("") << QStringList{"storagePath"};
        QTest::newRow("both") << std::optional<QString>("u/p/a.pdf") << std::optional<QString>("Short")
                              << QStringList{"storagePath", "summary"};
    }
    void filePayloadKeys()
    {
        QFETCH(std::optional<QString>, storagePath);
        QFETCH(std::optional<QString>, summary);
        QFETCH(QStringList, optionalKeys);
        // Three thumbs with skin tones: six code points, twelve UTF-16 units, three characters.
        const QString excerpt = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBB"
                                                  "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBF");
        // The name ends in .png and the kind says image/jpeg, so the type checked below can come
        // from the kind and not from the file name.
        const QJsonObject payload = ProjectTimelineMutationAPI::filePayload(
            Attachment{"a.png", "image/jpeg", excerpt, 99, storagePath, summary});
        // The count is of characters as a reader sees them. QString::size would give 12 for this
        // text.
        QCOMPARE(payload.value("extractedCharacters").toInteger(), 3);
        QCOMPARE(payload.value("type").toString(), QString("image/jpeg"));
        QStringList present;
        // The keys are looked up in the same order as the table lists them, so the two lists can
        // be compared directly.
        for (const char *key : {"storagePath", "summary"})
            if (payload.contains(key))
                present.append(key);
        QCOMPARE(present, optionalKeys);
        if (storagePath)
            QCOMPARE(payload.value("storagePath").toString(), *storagePath);
    }

    void insertKinds()
    {
        QCOMPARE(projectTimelineInsertKindFromRaw("note"), std::optional(ProjectTimelineInsertKind::Note));
        QCOMPARE(projectTimelineInsertKindFromRaw("decision"), std::optional(ProjectTimelineInsertKind::Decision));
        QCOMPARE(projectTimelineInsertKindFromRaw("file"), std::optional(ProjectTimelineInsertKind::File));
        // The match is exact, capitals included, and an unknown word gives no value instead of a
        // default kind.
        QCOMPARE(projectTimelineInsertKindFromRaw("Note"), std::nullopt);
        // Meetings go into the timeline through insertMeetings, with "meeting" as the item type,
        // and are not one of these kinds.
        QCOMPARE(projectTimelineInsertKindFromRaw("meeting"), std::nullopt);
    }
};

// Starts a QCoreApplication without a GUI, which gives the requests and waits their event loop.
QTEST_GUILESS_MAIN(TestProjectMutations)
#include "tst_projectmutations.moc"
