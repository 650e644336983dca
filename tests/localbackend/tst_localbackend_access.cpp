// One account against another's data: account A's token on every route family with account B's
// ids, before and after A tries to take B's ids (a plain insert, an upsert, a changed id) and to
// grant itself rows (a membership, a share, a file, an insight, a project). A reads none of B's
// rows and changes none: what B reads afterwards is what B read before. Task rows two accounts
// hold under one id (a shared session's deadline saved by both) stay each account's own.
#include "LocalBackendProcess.h"

#include <QJsonArray>
#include <QtTest>

#include <array>

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

struct Account
{
    QString id;
    QString email;
    // The key and the bearer token that call() sends with each request, so choosing an Account
    // chooses who is asking.
    Headers headers;
};

// One account's write of a task row, with the answer expected and how many rows of the task id
// that account reads afterwards.
struct TaskStep
{
    // Each kind stands for one route in the switch of aTaskRowIsItsOwnersOnly(); Deadline,
    // Attention and MemberTask save the row in three different ways, Delete removes it.
    enum Kind { Deadline, Attention, Delete, MemberTask };
    int actor = 0; // 0: the first account of the pair (the session's owner), 1: the second
    Kind kind = Deadline;
    int status = 200;
    // Counted per way of reading. taskRowsRead() reads in two ways, so the test expects twice this
    // number.
    int rowsAfter = 1;
};

// Anything that is neither an array nor an object is written as {}, because toObject() gives an
// empty object for it. call() therefore handles an absent body before it gets here.
QByteArray json(const QJsonValue &value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// The tables the app reads and writes through the REST interface.
const QStringList tables = {"tovrin_sessions",          "tovrin_insights",
                            "tovrin_session_shares",    "tovrin_projects",
                            "tovrin_project_members",   "tovrin_project_files",
                            "tovrin_project_chat_messages", "tovrin_project_memory_items",
                            "tovrin_private_chat_messages", "tovrin_meetings",
                            "tovrin_tasks",             "tovrin_user_settings",
                            "tovrin_project_invites"};

// Turns a list of rows into one value that json() can write, so two reads can be compared byte by
// byte.
QJsonArray rowsArray(const QList<QJsonObject> &rows)
{
    QJsonArray array;
    for (const QJsonObject &row : rows)
        array.append(row);
    return array;
}

} // namespace

// Lets a TaskStep be carried in a QVariant, which is how the test table holds its columns. The
// macro has to stand outside any namespace, and so after the closing brace above.
Q_DECLARE_METATYPE(TaskStep)

class TestLocalBackendAccess : public QObject
{
    Q_OBJECT

    LocalBackendProcess lb{QString(), false};
    // Filled once by initTestCase() and shared by the test slots. The slots run in the order they
    // are declared and build on the rows earlier ones left, so moving one can change what another
    // finds.
    Account a, b;
    QStringList bIds; // every id of B's rows, for "A never reads them"

    // Does not check the answer itself: a refused sign-up shows as an empty id, which
    // initTestCase() tests for its three accounts.
    Account signUp(const QString &email)
    {
        const auto answer = lb.request("POST", "/auth/v1/signup",
                                       json(QJsonObject{{"email", email}, {"password", "secret-password"}}),
                                       {{"apikey", lb.anonKey.toUtf8()}});
        const QJsonObject session = answer.json();
        Account account;
        account.id = session.value("user").toObject().value("id").toString();
        account.email = email;
        account.headers = {{"apikey", lb.anonKey.toUtf8()},
                           {"Authorization", "Bearer " + session.value("access_token").toString().toUtf8()}};
        return account;
    }

    LocalBackendProcess::Answer call(const Account &who, const QByteArray &method, const QString &path,
                                     const QJsonValue &body = QJsonValue(), const Headers &extra = {})
    {
        // A null body is sent as no bytes at all; passing it through json() would send {} instead.
        // The extra headers follow the account's own.
        return lb.request(method, path, body.isUndefined() || body.isNull() ? QByteArray() : json(body),
                          who.headers + extra);
    }

    // Everything B reads: every table through REST, the rows read, the class and the project's
    // workspace, the shares of B's session.
    QByteArray whatBReads()
    {
        // The raw bodies are joined in a fixed order and the table rows are sorted by id, so
        // unchanged data gives the same bytes. Comparing two results shows a changed field, an
        // added row and a lost one alike, without naming the fields.
        QByteArray all;
        for (const QString &table : tables)
            all += table.toUtf8() + ": " + call(b, "GET", "/rest/v1/" + table + "?select=*&order=id").body + "\n";
        all += call(b, "GET", "/api/cloud-rows").body + "\n";
        all += call(b, "GET", "/api/class-series?projectId=bee-cB&ownerUserId=" + b.id).body + "\n";
        all += call(b, "GET", "/api/session-share?sessionId=bee-sB1").body + "\n";
        all += call(b, "GET", "/api/project-handoffs?projectId=bee-pB").body + "\n";
        all += call(b, "GET", "/api/project-discussion?projectId=bee-pB&ownerUserId=" + b.id).body + "\n";
        return all;
    }

    // Nothing A reads names one of B's rows.
    void aReadsNothingOfB(const char *when)
    {
        // Looks in two ways. First A reads whatever it is given, and the text is searched for B's
        // ids; the "bee-" prefix keeps them from matching anything of A's by accident. Then A asks
        // for those ids by name.
        QByteArray all;
        for (const QString &table : tables)
            all += call(a, "GET", "/rest/v1/" + table + "?select=*").body;
        all += call(a, "GET", "/api/cloud-rows").body;
        for (const QString &id : std::as_const(bIds))
            QVERIFY2(!all.contains(id.toUtf8()), qPrintable(QString("%1: A reads %2").arg(when, id)));
        for (const QString &table : tables) {
            const auto answer = call(a, "GET", "/rest/v1/" + table + "?select=*&id=in.(" + bIds.join(',') + ")");
            // Asking for another account's rows is not an error: the answer is 200 with an empty
            // list, the same as for ids that do not exist. The status is checked first, since an
            // error body would also count as zero rows.
            QCOMPARE(answer.status, 200);
            QCOMPARE(QJsonDocument::fromJson(answer.body).array().size(), 0);
        }
    }

    // A's token on the product routes with B's ids: each is refused, and none changes B's data.
    void productRoutesRefuseA()
    {
        // noReadsOrWritesOfAnotherAccount() runs this list twice, with A's own attempts in
        // between, so the second pass shows that those attempts opened none of these routes.
        struct Case
        {
            const char *name;
            QByteArray method;
            QString path;
            QJsonObject body;
            int status;
        };
        const QString owner = b.id;
        // The expected status is fixed for each route. Renaming, for example, answers 404, as if
        // the session did not exist, while deleting the same session answers 403. A change from
        // one to the other fails the case even though both refuse.
        const QList<Case> cases = {
            {"rename", "POST", "/api/session-rename", {{"sessionId", "bee-sB1"}, {"title", "Taken"}}, 404},
            {"speakers", "POST", "/api/session-speakers", {{"sessionId", "bee-sB1"}, {"speakerNames", QJsonObject{{"1", "A"}}}}, 404},
            {"delete session", "DELETE", "/api/session", {{"sessionId", "bee-sB1"}}, 403},
            {"share", "POST", "/api/session-share", {{"sessionId", "bee-sB1"}, {"email", "x@example.com"}}, 403},
            {"unshare", "DELETE", "/api/session-share", {{"sessionId", "bee-sB1"}, {"email", "c@example.com"}}, 403},
            {"deadline task", "POST", "/api/session-deadline-task",
             {{"sessionId", "bee-sB1"}, {"task", QJsonObject{{"title", "Mine"}}}}, 404},
            {"task into B's project", "POST", "/api/attention-task",
             {{"task", QJsonObject{{"title", "Mine"}, {"projectId", "bee-pB"}}}}, 403},
            {"B's task", "POST", "/api/attention-task", {{"task", QJsonObject{{"id", "bee-tB"}, {"title", "Mine"}}}}, 403},
            {"delete B's task", "DELETE", "/api/attention-task", {{"taskId", "bee-tB"}}, 403},
            {"delete project", "POST", "/api/project-delete", {{"projectId", "bee-pB"}}, 403},
            {"delete class", "POST", "/api/project-delete", {{"projectId", "bee-cB"}}, 403},
            {"invite", "POST", "/api/project-invite", {{"projectId", "bee-pB"}, {"email", a.email}}, 403},
            {"role", "POST", "/api/project-member-role", {{"projectId", "bee-pB"}, {"memberId", "bee-mC"}, {"role", "admin"}}, 403},
            {"remove member", "POST", "/api/project-member-remove", {{"projectId", "bee-pB"}, {"memberId", "bee-mC"}}, 403},
            {"sync project", "POST", "/api/project-sync-rows",
             {{"rows", QJsonArray{QJsonObject{{"id", "bee-pB"}, {"name", "Mine"}}}}}, 403},
            {"timeline note", "POST", "/api/project-timeline-insert",
             {{"projectId", "bee-pB"}, {"itemType", "note"}, {"text", "Mine"}}, 403},
            {"timeline meeting", "POST", "/api/project-timeline-insert",
             {{"projectId", "bee-pB"}, {"itemType", "meeting"}, {"sessionIds", QJsonArray{"ay-sA1"}}}, 403},
            {"timeline remove", "POST", "/api/project-session-remove", {{"projectId", "bee-pB"}, {"sessionId", "bee-sB1"}}, 403},
            {"file remove", "POST", "/api/project-file-remove", {{"projectId", "bee-pB"}, {"fileId", "bee-fB"}}, 403},
            {"class attach", "POST", "/api/class-lecture-attach", {{"projectId", "bee-cB"}, {"sessionIds", QJsonArray{"ay-sA1"}}}, 403},
            {"class reorder", "POST", "/api/class-series", {{"projectId", "bee-cB"}, {"action", "reorder"}}, 403},
            {"thread post", "POST", "/api/project-discussion", {{"projectId", "bee-pB"}, {"ownerUserId", owner}, {"body", "Mine"}}, 403},
            {"ask", "POST", "/api/project-handoffs", {{"projectId", "bee-pB"}, {"request", "Send me the deck"}}, 403},
            {"upload begin", "POST", "/api/uploads/begin", {{"captureId", "bee-cap-b"}, {"size", 10}}, 403},
            {"upload complete", "POST", "/api/uploads/complete", {{"captureId", "bee-cap-b"}}, 403},
            {"job retry", "POST", "/api/jobs/cap-b/retry", {}, 404},
        };
        for (const Case &c : cases) {
            const auto answer = call(a, c.method, c.path, c.body);
            // The message carries the case name, the status received and the body, because the
            // shared check alone would not tell which route answered differently.
            QVERIFY2(answer.status == c.status,
                     qPrintable(QString("%1: %2 %3").arg(c.name).arg(answer.status).arg(QString::fromUtf8(answer.body))));
        }
        const QList<std::pair<const char *, QString>> reads = {
            {"class", "/api/class-series?projectId=bee-cB&ownerUserId=" + owner},
            {"asks", "/api/project-handoffs?projectId=bee-pB"},
            {"workspace", "/api/project-workspace?projectId=bee-pB"},
            {"thread", "/api/project-discussion?projectId=bee-pB&ownerUserId=" + owner},
            {"shares", "/api/session-share?sessionId=bee-sB1"},
            {"job", "/api/jobs/cap-b"},
        };
        // Unlike the writes above, a refused read may answer either 403 or 404; what matters is
        // that no content is given.
        for (const auto &[name, path] : reads) {
            const auto answer = call(a, "GET", path);
            QVERIFY2(answer.status == 403 || answer.status == 404,
                     qPrintable(QString("%1: %2 %3").arg(name).arg(answer.status).arg(QString::fromUtf8(answer.body))));
        }
    }

    // The task rows with this id that `who` reads, through REST and through the rows read.
    QList<QJsonObject> taskRowsRead(const Account &who, const QString &id)
    {
        // A row that is visible in both ways is appended twice. One stored task therefore gives
        // two entries, and a difference between the two ways shows in the count.
        QList<QJsonObject> rows;
        for (const QJsonValue &row : QJsonDocument::fromJson(call(who, "GET", "/rest/v1/tovrin_tasks?select=*&id=eq." + id).body).array())
            rows.append(row.toObject());
        // This route returns the rows of several tables together and takes no id here, so the task
        // rows are picked out and filtered on this side.
        const QJsonObject read = call(who, "GET", "/api/cloud-rows").json();
        for (const QJsonValue &row : read.value("rowsByTable").toObject().value("tovrin_tasks").toArray())
            if (row.toObject().value("id").toString() == id)
                rows.append(row.toObject());
        return rows;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(lb.start(), qPrintable(lb.output().join('\n')));
        a = signUp("a@example.com");
        b = signUp("b@example.com");
        // Kept local because C makes no requests after signing up: it is only the member of B's
        // project and the person B's session is shared with, so that those rows name someone other
        // than A.
        const Account c = signUp("c@example.com");
        QVERIFY(!a.id.isEmpty() && !b.id.isEmpty() && !c.id.isEmpty());

        // B's data: meetings with notes, a share, a project and a class with a member, files,
        // chat, memory, a task, a stored timeline, a thread, an upload under way.
        const QList<std::pair<QString, QJsonObject>> rows = {
            {"tovrin_sessions", {{"id", "bee-sB1"}, {"title", "Board review"}, {"data", QJsonObject{{"title", "Board review"}, {"transcript", "B's words"}}}}},
            {"tovrin_sessions", {{"id", "bee-sB2"}, {"title", "Lecture 1"}, {"project_id", "bee-cB"}, {"data", QJsonObject{{"title", "Lecture 1"}, {"projectId", "bee-cB"}}}}},
            {"tovrin_insights", {{"id", "bee-iB"}, {"session_id", "bee-sB1"}, {"data", QJsonObject{{"recap", "B's recap"}}}}},
            {"tovrin_projects", {{"id", "bee-pB"}, {"name", "B's project"}}},
            {"tovrin_projects", {{"id", "bee-cB"}, {"name", "B's class"}, {"data", QJsonObject{{"projectType", "class_series"}}}}},
            {"tovrin_project_members", {{"id", "bee-mC"}, {"project_id", "bee-pB"}, {"member_user_id", c.id}, {"email", c.email}, {"role", "member"}, {"status", "active"}}},
            {"tovrin_project_files", {{"id", "bee-fB"}, {"project_id", "bee-pB"}, {"name", "brief.pdf"}}},
            {"tovrin_project_chat_messages", {{"id", "bee-chB"}, {"project_id", "bee-pB"}, {"data", QJsonObject{{"text", "B's chat"}}}}},
            {"tovrin_project_memory_items", {{"id", "bee-memB"}, {"project_id", "bee-pB"}, {"data", QJsonObject{{"text", "B's memory"}}}}},
            {"tovrin_private_chat_messages", {{"id", "bee-pcB"}, {"data", QJsonObject{{"text", "B's private chat"}}}}},
            {"tovrin_meetings", {{"id", "bee-mtB"}, {"title", "B's calendar"}, {"starts_at", "2026-01-01T10:00:00Z"}}},
            {"tovrin_tasks", {{"id", "bee-tB"}, {"title", "B's task"}, {"project_id", "bee-pB"}}},
            {"tovrin_user_settings", {{"id", "bee-usB"}, {"data", QJsonObject{{"theme", "dark"}}}}},
            {"tovrin_project_invites", {{"id", "bee-invB"}, {"project_id", "bee-pB"}, {"invite_code", "code-b"}, {"invited_email", "d@example.com"}}},
        };
        // B writes its rows through its own token, so each insert passes the same access rules as
        // the later requests.
        for (const auto &[table, row] : rows) {
            QCOMPARE(call(b, "POST", "/rest/v1/" + table, row).status, 201);
            // Only the rows of this list are remembered by id. The share, the note and the thread
            // made below are covered by whatBReads() and by the requests aimed at them directly.
            bIds.append(row.value("id").toString());
        }
        QCOMPARE(call(b, "POST", "/api/session-share", QJsonObject{{"sessionId", "bee-sB1"}, {"email", "c@example.com"}}).status, 200);
        QCOMPARE(call(b, "POST", "/api/project-timeline-insert",
                      QJsonObject{{"projectId", "bee-pB"}, {"itemType", "note"}, {"text", "B's note"}}).status, 200);
        QCOMPARE(call(b, "POST", "/api/project-discussion",
                      QJsonObject{{"projectId", "bee-pB"}, {"ownerUserId", b.id}, {"body", "B's thread"}}).status, 200);
        // Only begins the upload; aJobIsItsOwnersOnly() completes it later, so until then the
        // capture id belongs to B without a finished recording.
        QCOMPARE(call(b, "POST", "/api/uploads/begin", QJsonObject{{"captureId", "bee-cap-b"}, {"size", 10}}).status, 200);
        // A's own session, for the moves below.
        QCOMPARE(call(a, "POST", "/rest/v1/tovrin_sessions", QJsonObject{{"id", "ay-sA1"}, {"title", "A's meeting"}}).status, 201);
    }

    // Takes a picture of B's data, lets A try reads and writes from several sides, repeats the
    // reads, and compares B's data with the picture at the end.
    void noReadsOrWritesOfAnotherAccount()
    {
        const QByteArray before = whatBReads();
        // Makes sure the picture holds real content. If B's reads had failed, two equal error
        // texts would satisfy the comparison at the end.
        QVERIFY(before.contains("B's words") && before.contains("B's note") && before.contains("B's recap")
                && before.contains("B's thread"));
        // A failed check inside a helper returns from that helper only: the test is marked as
        // failed, but the steps below still run.
        aReadsNothingOfB("before");
        productRoutesRefuseA();

        // Plain REST writes aimed at B's rows reach none of them.
        const Headers representation{{"Prefer", "return=representation"}};
        for (const QString &table : tables) {
            // The filter lists all of B's ids for each table, also those that belong to other
            // tables, which simply match nothing there.
            const QString filter = "/rest/v1/" + table + "?id=in.(" + bIds.join(',') + ")";
            // Asking for the representation makes the answer list the rows that were changed. An
            // empty list with status 200 thus shows that the filter reached no row of B's.
            const auto patched = call(a, "PATCH", filter, QJsonObject{{"title", "Taken"}}, representation);
            QVERIFY2(patched.status == 200 && QJsonDocument::fromJson(patched.body).array().isEmpty(), qPrintable(table));
            const auto removed = call(a, "DELETE", filter, QJsonValue(), representation);
            QVERIFY2(removed.status == 200 && QJsonDocument::fromJson(removed.body).array().isEmpty(), qPrintable(table));
            // A new row put in B's name is refused outright, unlike the filtered writes above,
            // which find nothing. Shares name their owner in another column than the rest, hence
            // the choice.
            const auto forB = call(a, "POST", "/rest/v1/" + table,
                                   QJsonObject{{table == "tovrin_session_shares" ? "owner_user_id" : "user_id", b.id}});
            QVERIFY2(forB.status == 403, qPrintable(table));
        }

        // Taking B's ids and granting itself B's rows: each refused, nothing stored.
        const Headers merge{{"Prefer", "resolution=merge-duplicates,return=representation"}};
        // The headers are part of each attempt because the same body means different things with
        // and without the merge preference.
        struct Attempt
        {
            const char *name;
            QByteArray method;
            QString path;
            QJsonObject body;
            Headers headers;
            int status;
        };
        // The status tells where an attempt stops. Inserting "bee-sB1" clashes with the stored id:
        // 409. With on_conflict=id and merging it would become a change to B's row: 403. With
        // on_conflict=user_id,id A's pair of user and id matches no row, so it stays an insert and
        // clashes on the id: 409 again.
        const QList<Attempt> attempts = {
            {"session id taken", "POST", "/rest/v1/tovrin_sessions", {{"id", "bee-sB1"}, {"title", "Mine"}}, {}, 409},
            {"project id taken", "POST", "/rest/v1/tovrin_projects", {{"id", "bee-pB"}, {"name", "Mine"}}, {}, 409},
            {"member id taken", "POST", "/rest/v1/tovrin_project_members", {{"id", "bee-mC"}, {"project_id", "ay-pA"}}, {}, 409},
            {"task id taken", "POST", "/rest/v1/tovrin_tasks", {{"id", "bee-tB"}, {"title", "Mine"}}, {}, 409},
            {"session upsert on id", "POST", "/rest/v1/tovrin_sessions?on_conflict=id", {{"id", "bee-sB1"}, {"title", "Mine"}}, merge, 403},
            {"project upsert on id", "POST", "/rest/v1/tovrin_projects?on_conflict=id", {{"id", "bee-pB"}, {"name", "Mine"}}, merge, 403},
            {"chat upsert on user and id", "POST", "/rest/v1/tovrin_project_chat_messages?on_conflict=user_id,id",
             {{"id", "bee-chB"}, {"data", QJsonObject{{"text", "Mine"}}}}, merge, 409},
            {"settings upsert on user", "POST", "/rest/v1/tovrin_user_settings?on_conflict=user_id",
             {{"id", "bee-usB"}, {"data", QJsonObject()}}, merge, 409},
            {"own session moved onto B's id", "PATCH", "/rest/v1/tovrin_sessions?id=eq.ay-sA1", {{"id", "bee-sB1"}}, {}, 409},
            {"self-granted admin", "POST", "/rest/v1/tovrin_project_members",
             {{"project_id", "bee-pB"}, {"member_user_id", a.id}, {"email", a.email}, {"role", "admin"}, {"status", "active"}}, {}, 403},
            {"self-granted class seat", "POST", "/rest/v1/tovrin_project_members",
             {{"project_id", "bee-cB"}, {"member_user_id", a.id}, {"role", "member"}, {"status", "active"}}, {}, 403},
            {"self-granted share", "POST", "/rest/v1/tovrin_session_shares",
             {{"session_id", "bee-sB1"}, {"invited_email", a.email}}, {}, 403},
            {"insight on B's session", "POST", "/rest/v1/tovrin_insights", {{"session_id", "bee-sB1"}, {"data", QJsonObject()}}, {}, 403},
            {"file into B's project", "POST", "/rest/v1/tovrin_project_files", {{"project_id", "bee-pB"}, {"name", "x.pdf"}}, {}, 403},
            {"task into B's project", "POST", "/rest/v1/tovrin_tasks", {{"project_id", "bee-pB"}, {"title", "Mine"}}, {}, 403},
            {"lecture into B's class", "POST", "/rest/v1/tovrin_sessions",
             {{"title", "Mine"}, {"data", QJsonObject{{"projectId", "bee-cB"}}}}, {}, 403},
            {"own session moved into B's class", "PATCH", "/rest/v1/tovrin_sessions?id=eq.ay-sA1", {{"project_id", "bee-cB"}}, {}, 403},
            {"invite into B's project", "POST", "/rest/v1/tovrin_project_invites",
             {{"project_id", "bee-pB"}, {"invite_code", "mine"}, {"invited_email", a.email}}, {}, 403},
            {"message into B's thread", "POST", "/rest/v1/tovrin_discussion_messages",
             {{"thread", "project:" + b.id + ":bee-pB"}, {"authorUserId", b.id}, {"body", "Forged"}}, {}, 403},
            {"ask into B's project", "POST", "/rest/v1/tovrin_project_handoffs", {{"project_id", "bee-pB"}}, {}, 403},
            {"flashcards under B's session id", "POST", "/rest/v1/tovrin_lecture_flashcards", {{"id", "bee-sB1"}}, {}, 403},
            {"job for B's capture", "POST", "/rest/v1/capture_jobs", {{"id", "bee-cap-b"}}, {}, 403},
            {"batch with one refused row", "POST", "/rest/v1/tovrin_sessions",
             {}, {}, 409},
        };
        for (const Attempt &t : attempts) {
            LocalBackendProcess::Answer answer;
            // The body of an Attempt is a single object and cannot hold a list, so this case is
            // recognised by its name and gets its two rows here: a free id first, then B's
            // "bee-sB2". Renaming the case in the table would send its empty body instead.
            if (QByteArray(t.name) == "batch with one refused row")
                answer = call(a, "POST", t.path, QJsonArray{QJsonObject{{"id", "ay-sA-new"}}, QJsonObject{{"id", "bee-sB2"}}});
            else
                answer = call(a, t.method, t.path, t.body, t.headers);
            QVERIFY2(answer.status == t.status,
                     qPrintable(QString("%1: %2 %3").arg(t.name).arg(answer.status).arg(QString::fromUtf8(answer.body))));
        }
        // The refused batch stored none of its rows.
        QCOMPARE(QJsonDocument::fromJson(call(a, "GET", "/rest/v1/tovrin_sessions?id=eq.ay-sA-new").body).array().size(), 0);
        // A's own session kept its id and stays out of B's class.
        const QJsonArray own = QJsonDocument::fromJson(call(a, "GET", "/rest/v1/tovrin_sessions?id=eq.ay-sA1").body).array();
        // Still found under its old id, so the attempt to move it onto "bee-sB1" changed nothing.
        QCOMPARE(own.size(), 1);
        // Undefined means that the row has no such key at all; a stored null would not pass.
        QVERIFY(own.first().toObject().value("project_id").isUndefined());

        // Repeated after the attempts: an insert that was refused in its answer but stored anyway,
        // such as a membership or a share, would now let A see B's rows.
        aReadsNothingOfB("after");
        productRoutesRefuseA();
        // Compares B's whole reading byte by byte. This has to come before theOwnerStillWrites(),
        // which changes the title and the role on purpose.
        QCOMPARE(whatBReads(), before);
    }

    // The owner's own roads stay open: B changes its member's role, renames its session, and
    // writes the same rows again through an upsert.
    void theOwnerStillWrites()
    {
        // The counterpart to the refusals: the same routes and rows work for B, so A was turned
        // away for who it is and not because the requests were malformed.
        QCOMPARE(call(b, "POST", "/api/project-member-role", QJsonObject{{"projectId", "bee-pB"}, {"memberId", "bee-mC"}, {"role", "admin"}}).status, 200);
        QCOMPARE(call(b, "POST", "/api/session-rename", QJsonObject{{"sessionId", "bee-sB1"}, {"title", "Board review, final"}}).status, 200);
        // The id already exists, so this merges into the stored session. The status is 201 all the
        // same, as for a new row.
        QCOMPARE(call(b, "POST", "/rest/v1/tovrin_sessions?on_conflict=id", QJsonObject{{"id", "bee-sB1"}, {"title", "Again"}},
                      {{"Prefer", "resolution=merge-duplicates"}}).status, 201);
        // Without a request for the representation, a successful PATCH answers 204 and no body,
        // where the attempts by A above expected 200 and a list.
        QCOMPARE(call(b, "PATCH", "/rest/v1/tovrin_project_members?id=eq.bee-mC", QJsonObject{{"role", "member"}}).status, 204);
    }

    // B's capture job answers B only.
    void aJobIsItsOwnersOnly()
    {
        // Completes the upload that initTestCase() began, which turns the capture into a job that
        // can be asked for.
        const auto started = call(b, "POST", "/api/uploads/complete",
                                  QJsonObject{{"captureId", "bee-cap-b"}, {"streamOnly", true}, {"progressive", QJsonObject()},
                                              {"durationMs", 60000}});
        // Dividing by 100 accepts any success status: 200 and 202 both give 2, while 404 gives 4.
        QVERIFY2(started.status / 100 == 2, started.body.constData());
        QCOMPARE(call(b, "GET", "/api/jobs/bee-cap-b").status / 100, 2);
        // A gets 404 and not 403 when it asks for the job, so the answer does not tell whether
        // such a job exists.
        QCOMPARE(call(a, "GET", "/api/jobs/bee-cap-b").status, 404);
        QCOMPARE(call(a, "POST", "/api/jobs/bee-cap-b/retry", QJsonObject()).status, 404);
        QCOMPARE(call(a, "POST", "/api/uploads/complete", QJsonObject{{"captureId", "bee-cap-b"}}).status, 403);
        QCOMPARE(call(a, "GET", "/api/native/capture-status?captureId=bee-cap-b").status, 404);
        // A whole recording sent under B's capture id leaves B's stored recording as it was.
        const Headers capture{{"X-Capture-Id", "bee-cap-w"}, {"Content-Type", "audio/mp4"}};
        // Sent through lb.request() because the body is raw audio bytes; call() would encode it as
        // JSON.
        QCOMPARE(lb.request("POST", "/api/native/complete-recording", "B's audio", b.headers + capture).status / 100, 2);
        QFile stored(lb.stateFolder() + "/files/uploads/bee-cap-w.m4a");
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), QByteArray("B's audio"));
        // Closed so that the next open() starts at the beginning and reads the file as it is after
        // A's requests.
        stored.close();
        // The two ids cover two states: "bee-cap-w" has a stored recording that could be
        // overwritten, "bee-cap-b" has a job but no file that could be put in place.
        for (const char *id : {"bee-cap-w", "bee-cap-b"}) {
            const Headers taken{{"X-Capture-Id", id}, {"Content-Type", "audio/mp4"}};
            QCOMPARE(lb.request("POST", "/api/native/complete-recording", "A's audio", a.headers + taken).status, 403);
        }
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), QByteArray("B's audio"));
        // The refusal has to come before the body is stored. A file under this id would mean that
        // A's audio was kept although the answer was 403.
        QVERIFY(!QFile::exists(lb.stateFolder() + "/files/uploads/bee-cap-b.m4a"));
        // A has started no capture of its own, so the exact empty list is expected here.
        QCOMPARE(call(a, "GET", "/rest/v1/capture_jobs?select=*").body, QByteArray("[]"));
    }

    // Two accounts holding task rows under one id: a deadline of a session one shares with the
    // other saved by both, or an id one learnt of the other's task. Each step is one account's;
    // afterwards that account reads only its own rows of the id (with its change in them), and
    // the other account reads what it read before the step.
    void aTaskRowIsItsOwnersOnly_data()
    {
        // Shared rows let both accounts save deadlines for one session; in the others each account
        // uses a session of its own and only the task id is the same.
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QList<TaskStep>>("steps");
        using S = TaskStep;
        // A step reads as account, kind of write, expected status, and rows of the id that account
        // then sees. The saves alternate, so each account both creates its row and updates it
        // while the other's row exists.
        QTest::newRow("owner saves first") << true << QList<S>{
            {0, S::Deadline, 200, 1}, {1, S::Deadline, 200, 1}, {0, S::Deadline, 200, 1}, {1, S::Deadline, 200, 1}};
        QTest::newRow("recipient saves first") << true << QList<S>{
            {1, S::Deadline, 200, 1}, {0, S::Deadline, 200, 1}, {1, S::Deadline, 200, 1}, {0, S::Deadline, 200, 1}};
        QTest::newRow("each changes its own") << true << QList<S>{
            {0, S::Deadline, 200, 1}, {1, S::Deadline, 200, 1}, {1, S::Attention, 200, 1}, {0, S::Attention, 200, 1},
            {1, S::Deadline, 200, 1}};
        // The second account's repeated delete gets 403 although the first account's row still
        // carries the id: the delete must not fall through to that row. After both have deleted
        // and the second has saved again, its row can be changed and removed without the first's
        // coming back.
        QTest::newRow("each deletes its own") << true << QList<S>{
            {0, S::Deadline, 200, 1}, {1, S::Deadline, 200, 1}, {1, S::Delete, 200, 0}, {1, S::Delete, 403, 0},
            {1, S::Deadline, 200, 1}, {0, S::Delete, 200, 0}, {1, S::Attention, 200, 1}, {1, S::Delete, 200, 0}};
        // Knowing the id is not enough: the second account can neither save nor delete the task
        // while it has no row of its own. A deadline for its own session then gives it one, and
        // from there the same two calls succeed on that row.
        QTest::newRow("task id known without a share") << false << QList<S>{
            {0, S::Attention, 200, 1}, {1, S::Attention, 403, 0}, {1, S::Delete, 403, 0}, {1, S::Deadline, 200, 1},
            {1, S::Attention, 200, 1}, {0, S::Attention, 200, 1}, {1, S::Delete, 200, 0}, {0, S::Delete, 200, 0}};
        // Here the first account's row is a project task. The last step saves it after the second
        // account has deleted its own row of the same id, so it must still be there with the
        // version last answered.
        QTest::newRow("member task id known without a share") << false << QList<S>{
            {0, S::MemberTask, 200, 1}, {1, S::Deadline, 200, 1}, {0, S::MemberTask, 200, 1},
            {1, S::Attention, 200, 1}, {1, S::Delete, 200, 0}, {0, S::MemberTask, 200, 1}};
    }

    // Plays the steps of one row in turn. Before each step it notes what the other account reads;
    // after it, the acting account must see its own rows only, and the other account exactly what
    // was noted.
    void aTaskRowIsItsOwnersOnly()
    {
        QFETCH(bool, shared);
        QFETCH(QList<TaskStep>, steps);
        // Static, so it goes on counting across the rows of the table. Each row gets new accounts,
        // sessions and a new task id, for example "deadline-shared-2" in the second, and finds
        // nothing of the rows before it.
        static int round = 0;
        ++round;
        const std::array<Account, 2> pair{signUp(QString("task%1-first@example.com").arg(round)),
                                          signUp(QString("task%1-second@example.com").arg(round))};
        const QString taskId = QString("deadline-shared-%1").arg(round);
        // Each account's session for its deadlines: the first's, shared with the second, or one each.
        std::array<QString, 2> sessions;
        for (int who : {0, 1}) {
            sessions[who] = QString("task%1-session-%2").arg(round).arg(who);
            QCOMPARE(call(pair[who], "POST", "/rest/v1/tovrin_sessions", QJsonObject{{"id", sessions[who]}, {"title", "Plan"}}).status, 201);
        }
        if (shared) {
            QCOMPARE(call(pair[0], "POST", "/api/session-share",
                          QJsonObject{{"sessionId", sessions[0]}, {"email", pair[1].email}}).status, 200);
            // From here on both accounts save deadlines for the first account's session, which the
            // second reaches only through the share. Its own session stays unused in these rows.
            sessions[1] = sessions[0];
        }
        const QString projectId = QString("task%1-project").arg(round);
        QCOMPARE(call(pair[0], "POST", "/rest/v1/tovrin_projects", QJsonObject{{"id", projectId}, {"name", "Work"}}).status, 201);
        // The updatedAt of the last accepted project task, sent back as the version the next save
        // expects. It is empty for the first save, when there is no earlier version. One variable
        // is enough because only the first account makes these steps.
        QString memberTaskVersion;

        for (int n = 0; n < steps.size(); ++n) {
            const TaskStep step = steps.at(n);
            const Account &actor = pair[step.actor];
            // There are two accounts, so 1 minus the actor is the other: 0 gives 1 and 1 gives 0.
            const Account &other = pair[1 - step.actor];
            const QString where = QString("step %1").arg(n + 1);
            const QByteArray otherBefore = json(rowsArray(taskRowsRead(other, taskId)));
            // A new title for each step shows in the row which step wrote it last.
            const QString title = QString("Title of step %1").arg(n + 1);
            const QJsonObject task{{"id", taskId}, {"title", title}, {"status", "open"}};
            LocalBackendProcess::Answer answer;
            switch (step.kind) {
            case TaskStep::Deadline:
                answer = call(actor, "POST", "/api/session-deadline-task",
                              QJsonObject{{"sessionId", sessions[step.actor]}, {"task", task}});
                break;
            case TaskStep::Attention:
                answer = call(actor, "POST", "/api/attention-task", QJsonObject{{"task", task}});
                break;
            case TaskStep::Delete:
                answer = call(actor, "DELETE", "/api/attention-task", QJsonObject{{"taskId", taskId}});
                break;
            case TaskStep::MemberTask:
                answer = call(actor, "POST", "/api/project-member-task",
                              QJsonObject{{"projectId", projectId}, {"task", task}, {"expectedUpdatedAt", memberTaskVersion}});
                // Only an accepted save brings a new version; after a refusal the old one stays
                // valid for the next attempt.
                if (answer.status == 200)
                    memberTaskVersion = answer.json().value("task").toObject().value("updatedAt").toString();
                break;
            }
            QVERIFY2(answer.status == step.status,
                     qPrintable(QString("%1: %2 %3").arg(where).arg(answer.status).arg(QString::fromUtf8(answer.body))));

            const QList<QJsonObject> own = taskRowsRead(actor, taskId);
            // One own row seen in both ways makes 2, and none makes 0. Seeing the other account's
            // row as well would make 4.
            QVERIFY2(own.size() == 2 * step.rowsAfter, qPrintable(QString("%1: %2 rows read").arg(where).arg(own.size())));
            for (const QJsonObject &row : own) {
                // The count alone would also be right if the account saw the other's row in place
                // of its own, so the owner is checked on each.
                QVERIFY2(row.value("user_id").toString() == actor.id, qPrintable(where + ": reads the other's row"));
                // A refused step must leave an older title in place, so the title is compared only
                // after an accepted one. After an accepted delete there are no rows left and the
                // loop does not run.
                if (step.status == 200)
                    QCOMPARE(row.value("title").toString(), title);
            }
            QVERIFY2(json(rowsArray(taskRowsRead(other, taskId))) == otherBefore, qPrintable(where + ": wrote the other's row"));
        }
    }

    // A meeting shared with A goes into A's project, marked there without changing B's row; one
    // that is not shared with A is refused.
    void aSharedMeetingGoesIntoAProject()
    {
        QCOMPARE(call(a, "POST", "/rest/v1/tovrin_projects", QJsonObject{{"id", "ay-pA"}, {"name", "A's project"}}).status, 201);
        // Runs after the checks that A sees nothing of B's, since this share makes "bee-sB1"
        // readable for A.
        QCOMPARE(call(b, "POST", "/api/session-share", QJsonObject{{"sessionId", "bee-sB1"}, {"email", a.email}}).status, 200);
        // Taken after the share was made, so a difference later can only come from A's requests.
        // It holds both sessions: the one that is added and the one that is refused.
        const QByteArray sessionBefore = call(b, "GET", "/rest/v1/tovrin_sessions?id=in.(bee-sB1,bee-sB2)&order=id").body;

        const auto refused = call(a, "POST", "/api/project-timeline-insert",
                                  QJsonObject{{"projectId", "ay-pA"}, {"itemType", "meeting"}, {"sessionIds", QJsonArray{"bee-sB2"}}});
        QCOMPARE(refused.status, 403);
        QCOMPARE(refused.json().value("error").toString(), QString("Only your own meetings and meetings shared with you can be added."));

        const auto added = call(a, "POST", "/api/project-timeline-insert",
                                QJsonObject{{"projectId", "ay-pA"}, {"itemType", "meeting"}, {"sessionIds", QJsonArray{"bee-sB1"}}});
        QCOMPARE(added.status, 200);
        const QJsonArray timeline = added.json().value("timeline").toArray();
        // A single entry also shows that the refused request before it left nothing in the
        // timeline.
        QCOMPARE(timeline.size(), 1);
        QCOMPARE(timeline.first().toObject().value("sessionId").toString(), QString("bee-sB1"));
        // The entry names A, who added the meeting, and not B, who owns it.
        QCOMPARE(timeline.first().toObject().value("contributedByUserId").toString(), a.id);
        // B's rows are the same bytes as before, so the link between meeting and project is kept
        // on A's side only.
        QCOMPARE(call(b, "GET", "/rest/v1/tovrin_sessions?id=in.(bee-sB1,bee-sB2)&order=id").body, sessionBefore);

        // Once B stops sharing it, it cannot be added again.
        QCOMPARE(call(b, "DELETE", "/api/session-share", QJsonObject{{"sessionId", "bee-sB1"}, {"email", a.email}}).status, 200);
        // The same request that succeeded above is now refused: the share is looked up at each
        // insert, and having the meeting in the timeline already does not count as permission.
        QCOMPARE(call(a, "POST", "/api/project-timeline-insert",
                      QJsonObject{{"projectId", "ay-pA"}, {"itemType", "meeting"}, {"sessionIds", QJsonArray{"bee-sB1"}}}).status, 403);
    }
};

QTEST_GUILESS_MAIN(TestLocalBackendAccess)
#include "tst_localbackend_access.moc"
