// The project requests of the database service (headers, sentences, odd replies, the table by
// table fallback) and the invitation: its checks, body, reply test, and the store's merge of
// the confirmed member.
#include "backend/NativeCaptureError.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudAPI.h"
#include "backend/projects/ProjectCloudStore.h"
#include "support/BundleKeys.h"
#include "support/FakeAccount.h"
#include "support/FakeServer.h"
#include "support/WaitTask.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Works for a task of any result type and drops the result. Success gives a marker that matches no
// expected sentence, so a call that should have failed shows up plainly in the comparison.
template<typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        waitTask(std::move(task));
    } catch (const std::exception &) {
        return TovrinNativeCaptureAPI::sentenceFor(std::current_exception());
    }
    return QStringLiteral("<no failure>");
}

// Our own headers of a request, in the order sent (the network layer adds others).
QList<QByteArray> ownHeaderNames(const RecordedRequest &request)
{
    // Header names do not depend on case in HTTP, so they are compared and returned in lower case.
    // A name sent twice is listed twice, which lets the tests see that a header was replaced and
    // not repeated.
    static const QList<QByteArray> ours{"accept", "apikey", "authorization", "range", "content-type", "prefer"};
    QList<QByteArray> names;
    for (const auto &[name, value] : request.headers) {
        if (ours.contains(name.toLower()))
            names.append(name.toLower());
    }
    return names;
}

// The title and the snapshot's name differ ("Shown p1" and "Name p1"), so a request body shows
// which of them was used.
ProjectRowData projectRow(const QString &id, const QString &owner = "owner-1")
{
    ProjectRowData row;
    row.id = id;
    row.title = "Shown " + id;
    ProjectCloudSnapshot snapshot;
    snapshot.id = id;
    snapshot.ownerUserId = owner;
    snapshot.workspaceId = "ws-1";
    snapshot.name = "Name " + id;
    row.cloud = snapshot;
    return row;
}

} // namespace

// init renews the server, the settings and the folder for each test, while the clock and the
// account object stay. The stores in the tests are local objects that are handed pointers to these
// members, so they are gone before the members are.
class TestProjectRequests : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Holds the defaults file and the store's list cache, so tests leave nothing behind on the
    // machine. It is declared before the defaults, which are therefore destroyed first.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Defaults> defaults;
    ManualClock clock;
    FakeAccount account;

    // Optional so that configure can drop the old object and build a new one in the middle of a
    // test.
    std::optional<BundleKeys> bundleKeys;
    // Takes the key's name as well, so a test can offer the key under another name. The server
    // must exist by now, since its address goes into the new object.
    void configure(const QString &supabaseURL, const QString &key = "anon-1", const char *keyName = "TovrinSupabaseAnonKey")
    {
        bundleKeys.emplace(server->baseUrl());
        bundleKeys->set("TovrinSupabaseURL", supabaseURL).set(QLatin1String(keyName), key);
    }
    // A paged table read: its rows, then the empty page that ends it.
    void serveTable(const QString &table, const QJsonArray &rows)
    {
        // The two replies are given in turn. Without the empty page a read that has no limit would
        // find no end.
        server->on("GET", "/rest/v1/" + table).reply(FakeReply::json(rows)).reply(FakeReply::json(QJsonArray{}));
    }

private slots:
    void init()
    {
        server = std::make_unique<FakeServer>();
        // Has to follow the line above, because the fake server plays the database service as well
        // as the app's own backend.
        configure(server->baseUrl().toString());
        dir = std::make_unique<QTemporaryDir>();
        defaults = std::make_unique<Defaults>(dir->filePath("defaults.ini"));
        account.signIn("user-1", unsignedToken("user-1"), "me@example.com");
    }

    void supabaseHeadersInOrder()
    {
        // A read with a limit is one request, sent as built.
        server->on("GET", "/rest/v1/tovrin_tasks", FakeReply::json(QJsonArray{QJsonObject{{"id", "t1"}}}));
        // The limit of 5 does not change the Range header: it is still sent as 0-999.
        const auto rows = waitTask(ProjectCloudAPI::supabaseRows("/rest/v1/tovrin_tasks?select=*&limit=5", "GET",
                                                                 std::nullopt, "tok"));
        QCOMPARE(rows.size(), 1);
        RecordedRequest sent = server->lastRequest();
        // The Range header goes with this read and is absent from the POST below, where a content
        // type is expected in its place.
        QCOMPARE(ownHeaderNames(sent), (QList<QByteArray>{"accept", "apikey", "authorization", "range"}));
        QCOMPARE(sent.header("apikey"), QByteArray("anon-1"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(sent.header("Range"), QByteArray("0-999"));

        // A body brings its type; extra headers come last and replace one of the same name.
        server->on("POST", "/rest/v1/tovrin_tasks", FakeReply::json(QJsonArray{}, 201));
        // Prefer is a new name and is added at the end. The apikey is already there, so its value
        // changes from "anon-1" to "other" while it keeps its second place.
        waitTask(ProjectCloudAPI::supabaseRows("/rest/v1/tovrin_tasks", "POST", QJsonObject{{"id", "t2"}}, "tok",
                                               {{"Prefer", "return=representation"}, {"apikey", "other"}}));
        sent = server->lastRequest();
        QCOMPARE(ownHeaderNames(sent), (QList<QByteArray>{"accept", "apikey", "authorization", "content-type", "prefer"}));
        QCOMPARE(sent.header("apikey"), QByteArray("other"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(sent.json().object().value("id").toString(), QString("t2"));
    }

    void supabaseReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome"); // a sentence, or "rows:<n>"
        // The rows fix the order in which a sentence is looked for: message goes before hint and
        // error, msg before error, and error is used when nothing better is there.
        QTest::newRow("message before hint") << 400 << QByteArray(R"({"message":"m","hint":"h","error":"e"})") << "m";
        QTest::newRow("msg") << 401 << QByteArray(R"({"msg":"JWT expired","error":"e"})") << "JWT expired";
        QTest::newRow("hint alone") << 400 << QByteArray(R"({"hint":"h"})") << "h";
        QTest::newRow("error last") << 500 << QByteArray(R"({"error":"e"})") << "e";
        QTest::newRow("error object") << 500 << QByteArray(R"({"error":{"message":"inner"}})") << "inner";
        // A failure whose body offers no sentence gets this fixed one, without the status.
        QTest::newRow("no sentence") << 500 << QByteArray("{}") << "Projects could not load. Try again.";
        // A success in an unexpected shape counts as no rows and is not a failure.
        QTest::newRow("one object is no rows") << 200 << QByteArray(R"({"id":"x"})") << "rows:0";
        // The list is taken whole or not at all: the good row "x" is dropped together with the 3,
        // so the result is 0 and not 1.
        QTest::newRow("a non-object spoils the list") << 200 << QByteArray(R"([{"id":"x"},3])") << "rows:0";
        QTest::newRow("empty body") << 200 << QByteArray() << "rows:0";
        // 206 is the HTTP status for a partial answer to a Range request, so it must count as a
        // success.
        QTest::newRow("rows") << 206 << QByteArray(R"([{"id":"x"},{"id":"y"}])") << "rows:2";
    }
    void supabaseReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        server->on("GET", "/rest/v1/tovrin_projects", FakeReply::rawJson(body, status));
        // The limit keeps this to a single request, so one registered reply is enough.
        auto read = ProjectCloudAPI::supabaseRows("/rest/v1/tovrin_projects?limit=10", "GET", std::nullopt, "tok");
        // The outcome column serves both kinds of row. "rows:" has five characters, so mid(5) of
        // "rows:2" leaves the number 2.
        if (outcome.startsWith("rows:"))
            QCOMPARE(waitTask(std::move(read)).size(), outcome.mid(5).toInt());
        else
            QCOMPARE(failureOf(std::move(read)), outcome);
    }

    void supabaseSettings()
    {
        // The service's address with its REST suffix, and the key under its second name.
        configure(server->baseUrl().toString() + "/rest/v1/", "anon-2", "SUPABASE_ANON_KEY");
        server->on("GET", "/rest/v1/tovrin_projects", FakeReply::json(QJsonArray{}));
        waitTask(ProjectCloudAPI::supabaseRows("/rest/v1/tovrin_projects?limit=1", "GET", std::nullopt, "tok"));
        QCOMPARE(server->lastRequest().path(), QString("/rest/v1/tovrin_projects"));
        QCOMPARE(server->lastRequest().header("apikey"), QByteArray("anon-2"));

        configure(QString());
        // The requests are counted before the call, since the first half of this test has already
        // sent one.
        const QString before = QString::number(server->requests().size());
        try {
            waitTask(ProjectCloudAPI::supabaseRows("/rest/v1/tovrin_projects", "GET", std::nullopt, "tok"));
            // QFAIL records the failure and returns from the test. It throws nothing, so the
            // handler below does not catch it.
            QFAIL("a read without a service address succeeded");
        } catch (const NativeAccountError &error) {
            // The kind is compared and not the sentence, so the wording can change without
            // breaking this test.
            QCOMPARE(error.kind(), NativeAccountError::Kind::invalidBackendURL);
        }
        QCOMPARE(QString::number(server->requests().size()), before);
    }

    void fallbackReadsTheNineTablesInOrder()
    {
        // The list of tables comes from the client itself, both here and in the order check. The
        // number 9 below is what notices a table added or removed.
        for (const QString &table : ProjectCloudAPI::directTables())
            serveTable(table, QJsonArray{QJsonObject{{"id", table + "-1"}}});
        const ProjectRowsByTable rows = waitTask(ProjectCloudAPI::directSupabaseRows("tok"));
        QCOMPARE(rows.keys().size(), 9);
        QStringList order;
        for (const RecordedRequest &request : server->requests()) {
            const QString table = request.path().section('/', -1);
            // A table takes more than one request, its rows and then the empty page, so neighbours
            // with the same name are counted once. If reads of two tables overlapped, a name would
            // come up again and the order would not match.
            if (order.isEmpty() || order.last() != table)
                order.append(table);
            QCOMPARE(request.queryItem("select"), QString("*"));
        }
        QCOMPARE(order, ProjectCloudAPI::directTables());
        // Each row's id is made from its table's name, so this shows that rows are filed under the
        // table they came from.
        QCOMPARE(rows.value("tovrin_insights").first().value("id").toString(), QString("tovrin_insights-1"));
    }

    void fallbackEndsAtTheFirstFailure()
    {
        const QStringList tables = ProjectCloudAPI::directTables();
        // Tables 0 to 2 answer normally, table 3 refuses, and tables 4 onwards have no reply
        // registered because they must not be asked.
        for (int i = 0; i < 3; ++i)
            serveTable(tables[i], QJsonArray{QJsonObject{{"id", "r"}}});
        server->on("GET", "/rest/v1/" + tables[3], FakeReply::json(QJsonObject{{"message", "Token rejected."}}, 401));
        // The rows of the first three tables are not handed over as a partial result: the whole
        // read fails with the server's sentence.
        QCOMPARE(failureOf(ProjectCloudAPI::directSupabaseRows("tok")), QString("Token rejected."));
        for (int i = 4; i < tables.size(); ++i)
            QVERIFY(server->requestsTo("GET", "/rest/v1/" + tables[i]).isEmpty());
    }

    void inviteChecksBeforeSending_data()
    {
        QTest::addColumn<QString>("projectId");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("accessToken");
        QTest::addColumn<QString>("sentence");
        // All three inputs are wrong here and two of them in the next row, so the sentences prove
        // the order of the checks: token, project, address.
        QTest::newRow("no token first") << "" << "bad" << " " << "Sign in before inviting project members.";
        QTest::newRow("no project") << "  " << "bad" << "t" << "Could not find this project.";
        QTest::newRow("domain without a dot") << "p1" << "ann@example" << "t" << "Use a valid member email address.";
        QTest::newRow("space inside") << "p1" << "an n@example.com" << "t" << "Use a valid member email address.";
    }
    void inviteChecksBeforeSending()
    {
        QFETCH(QString, projectId);
        QFETCH(QString, email);
        QFETCH(QString, accessToken);
        QFETCH(QString, sentence);
        QCOMPARE(failureOf(ProjectCloudAPI::inviteMember(projectRow(projectId), email, "", accessToken)), sentence);
        // Each of these checks happens before anything is sent.
        QVERIFY(server->requests().isEmpty());
    }

    void inviteRequestAndReply()
    {
        // The reply carries an id and an address and nothing more about the member. The address
        // differs from the typed one in its capitals, which must not stop the confirmation.
        server->on("POST", "/api/project-invite",
                   FakeReply::json(QJsonObject{{"member", QJsonObject{{"id", "m-1"}, {"email", "Ann.Lee@Example.com"}}},
                                               {"inviteWarning", "No account yet."}}));
        // The inputs are cleaned on the way out: the address is trimmed and lower-cased, the inner
        // blanks of the name shrink to one space, and the token is trimmed.
        const ProjectInviteResult result = waitTask(
            ProjectCloudAPI::inviteMember(projectRow("p1"), "  Ann.Lee@Example.COM ", " Ann \n\t Lee ", " tok "));
        const RecordedRequest sent = server->lastRequest();
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok"));
        const QJsonObject body = sent.json().object();
        // The project name is the snapshot's "Name p1", not the title "Shown p1". The role is sent
        // as "member" although the caller does not give one.
        QCOMPARE(body, (QJsonObject{{"projectId", "p1"}, {"ownerUserId", "owner-1"}, {"projectName", "Name p1"},
                                    {"workspaceId", "ws-1"}, {"email", "ann.lee@example.com"}, {"name", "Ann Lee"},
                                    {"role", "member"}}));
        QCOMPARE(result.member->id, QString("m-1"));
        QCOMPARE(result.member->email, QString("ann.lee@example.com"));
        // Name, role and status were not in the reply, so the client fills them in.
        QCOMPARE(result.member->name, QString("Ann Lee"));
        QCOMPARE(result.member->role, QString("member"));
        QCOMPARE(result.member->status, QString("invited"));
        QCOMPARE(result.inviteWarning, QString("No account yet."));
        QCOMPARE(result.notice, QString());

        // A row without its content sends its title and no owner or workspace.
        ProjectRowData bare;
        bare.id = "p2";
        bare.title = "Listed";
        // The same address is invited again because the registered reply still names it, and
        // another would not be confirmed. The name is left empty, so "Ann Lee" has to be made from
        // "ann.lee".
        waitTask(ProjectCloudAPI::inviteMember(bare, "ann.lee@example.com", "", "tok"));
        const QJsonObject second = server->lastRequest().json().object();
        QCOMPARE(second.value("projectName").toString(), QString("Listed"));
        QCOMPARE(second.value("ownerUserId").toString(), QString());
        QCOMPARE(second.value("name").toString(), QString("Ann Lee"));
    }

    void inviteReplyMustNameTheInvitee_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("sentence");
        // A success status alone does not confirm an invitation. The member in the reply needs an
        // id and the invited address, and each way of missing that ends in the same sentence.
        const QString unconfirmed = "The invitation could not be confirmed. Please try again.";
        // An id made of blanks counts as no id.
        QTest::newRow("empty id") << QJsonObject{{"member", QJsonObject{{"id", " "}, {"email", "ann@example.com"}}}} << 200
                                  << unconfirmed;
        QTest::newRow("another address") << QJsonObject{{"member", QJsonObject{{"id", "m"}, {"email", "bob@example.com"}}}}
                                         << 200 << unconfirmed;
        // The right address in the wrong place is not enough: member has to be an object.
        QTest::newRow("no member") << QJsonObject{{"member", "ann@example.com"}} << 200 << unconfirmed;
        // Here message goes before error, the opposite of the project write client, which looks at
        // error first.
        QTest::newRow("server sentence") << QJsonObject{{"error", "Only admins."}, {"message", "Not allowed."}} << 403
                                         << "Not allowed.";
        // An unknown key such as detail is not shown to the user, and this sentence carries no
        // status.
        QTest::newRow("fallback sentence") << QJsonObject{{"detail", "x"}} << 500 << "Project invite failed.";
    }
    void inviteReplyMustNameTheInvitee()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(int, status);
        QFETCH(QString, sentence);
        server->on("POST", "/api/project-invite", FakeReply::json(reply, status));
        QCOMPARE(failureOf(ProjectCloudAPI::inviteMember(projectRow("p1"), "ann@example.com", "", "tok")), sentence);
    }

    void inviteDisplayNames_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("name");
        // The part before the @ is split at dots, hyphens and underscores, and each piece gets one
        // capital and small letters after it, so "JOHN_SMITH" becomes "John Smith".
        QTest::newRow("dot and hyphen") << "ana.maria-lee@x.io" << "Ana Maria Lee";
        QTest::newRow("capitals and underscore") << "JOHN_SMITH@x.io" << "John Smith";
        // Nothing is left after splitting, so the general word stands in, as it does for an empty
        // address.
        QTest::newRow("only dots") << "...@x.io" << "Member";
        QTest::newRow("empty") << "" << "Member";
    }
    void inviteDisplayNames()
    {
        QFETCH(QString, email);
        // QTEST compares with the named column of the current row, so that column needs no fetch
        // of its own.
        QTEST(ProjectCloudAPI::inviteDisplayName(email), "name");
    }

    void storeMergesTheInvitedMember()
    {
        ProjectCloudStore store(&clock, defaults.get(), dir->filePath("ListCache"));
        store.setAccount(&account);
        // The two member rows have different shapes: "old" keeps its project and address at the
        // top level, with the address in capitals, while "other" keeps them inside data under
        // another spelling. The merge has to read both to tell which row the new member replaces.
        const QJsonObject rows{{"rowsByTable",
                                QJsonObject{{"tovrin_projects", QJsonArray{QJsonObject{{"id", "p1"}, {"name", "One"}, {"user_id", "user-1"}},
                                                                           QJsonObject{{"id", "p2"}, {"name", "Two"}, {"user_id", "user-1"}}}},
                                            {"tovrin_project_members",
                                             QJsonArray{QJsonObject{{"id", "old"}, {"project_id", "p1"}, {"email", "ANN@example.com"}},
                                                        QJsonObject{{"id", "other"}, {"data", QJsonObject{{"projectId", "p2"},
                                                                                                          {"email", "ann@example.com"}}}}}}}}};
        server->on("GET", "/api/cloud-rows", FakeReply::json(rows));
        waitTask(store.reload(account.accessToken, account.email, true));
        // Taken as a starting point, so the wait below depends on one further read and not on how
        // many the reload made.
        const int readsBefore = server->requestsTo("GET", "/api/cloud-rows").size();

        // The services are copied, one is replaced and the set is handed back, so the others, the
        // row reading among them, keep working against the fake server.
        auto services = store.services();
        services.inviteMember = [](ProjectRowData, QString, QString, QString) -> QCoro::Task<ProjectInviteResult> {
            ProjectInviteResult result;
            // The status is "Active" and not the usual "invited", so the check further down shows
            // that it came from the result.
            result.member = ProjectCloudMember{"m-1", "Ann", "ann@example.com", "member", "Active", {}};
            co_return result;
        };
        store.setServices(services);
        // The forced read that follows is held back: what shows meanwhile is the local merge.
        auto gate = std::make_shared<ReplyGate>();
        server->on("GET", "/api/cloud-rows", FakeReply::json(rows).heldBy(gate));
        // The task is kept and not waited for yet. Waiting here would block, because the read it
        // ends with is held until the gate opens.
        auto invite = store.inviteMember(store.projects().first(), "ann@example.com", "", account.accessToken, account.email);
        // Runs the event loop until the new read reaches the server. By then the invitation has
        // been answered and merged, and the reply that would overwrite the merge is still held.
        QTRY_COMPARE(server->requestsTo("GET", "/api/cloud-rows").size(), readsBefore + 1);
        const QList<QJsonObject> members = store.cachedPayload().value("tovrin_project_members");
        // Two rows before and two after: "old" had the same project and address, so the new member
        // took its place instead of being added as a third.
        QCOMPARE(members.size(), 2);
        QCOMPARE(members[0].value("id").toString(), QString("other")); // the same address in another project stays
        // The merged row comes last, after the rows that were kept.
        const QJsonObject added = members[1];
        QCOMPARE(added.value("project_id").toString(), QString("p1"));
        QCOMPARE(added.value("user_id").toString(), QString("user-1"));
        QCOMPARE(added.value("status").toString(), QString("Active"));
        QCOMPARE(added.value("data").toObject().value("access").toString(), QString("invited by email"));
        // The name "One" comes from the project row that was loaded, since the replaced service
        // returns no project name.
        QCOMPARE(added.value("data").toObject().value("projectName").toString(), QString("One"));
        // The merge must also reach the list on display, not just the raw rows behind it.
        const auto &shown = store.projects().first().cloud->members;
        QVERIFY(std::any_of(shown.begin(), shown.end(), [](const ProjectCloudMember &m) { return m.id == "m-1"; }));
        // Has to come before the wait below, which would otherwise not end.
        gate->open();
        QCOMPARE(waitTask(std::move(invite)).member->id, QString("m-1"));
        // The cache file lies in the temporary folder, so pending writes are finished before the
        // test ends and the next init replaces that folder.
        store.waitForCacheWrites();
    }

    void storeInviteWithoutRowsStillReloadsAndAFailureDoesNot()
    {
        ProjectCloudStore store(&clock, defaults.get(), dir->filePath("ListCache"));
        store.setAccount(&account);
        server->on("GET", "/api/cloud-rows", FakeReply::json(QJsonObject{{"rowsByTable", QJsonObject{{"tovrin_projects", QJsonArray{}}}}}));
        auto services = store.services();
        services.inviteMember = [](ProjectRowData, QString, QString, QString) -> QCoro::Task<ProjectInviteResult> {
            ProjectInviteResult result;
            result.member = ProjectCloudMember{"m-1", "Ann", "ann@example.com", "member", "invited", {}};
            co_return result;
        };
        store.setServices(services);
        // The store has loaded nothing at this point, so the row is built by hand and there is no
        // list to merge the member into.
        const ProjectInviteResult result =
            waitTask(store.inviteMember(projectRow("p1"), "ann@example.com", "", account.accessToken, account.email));
        QCOMPARE(result.member->id, QString("m-1"));
        // The confirmed member is not put into an empty cache, and the read that follows brings
        // none either.
        QVERIFY(store.cachedPayload().value("tovrin_project_members").isEmpty());
        // The one read is the reload after the invitation, as the test made none itself.
        QCOMPARE(server->requestsTo("GET", "/api/cloud-rows").size(), 1);

        services.inviteMember = [](ProjectRowData, QString, QString, QString) -> QCoro::Task<ProjectInviteResult> {
            throw NativeAccountError::server("Only admins.");
            // Not reached, but the co_return makes the lambda a coroutine. The exception is then
            // kept in the task and appears when the task is awaited, as with the real request.
            co_return ProjectInviteResult();
        };
        store.setServices(services);
        QCOMPARE(failureOf(store.inviteMember(projectRow("p1"), "ann@example.com", "", account.accessToken, account.email)),
                 QString("Only admins."));
        // Still the one read from the first half: a refused invitation changed nothing, so there
        // is nothing to load again.
        QCOMPARE(server->requestsTo("GET", "/api/cloud-rows").size(), 1);
        store.waitForCacheWrites();
    }
};

// Starts a QCoreApplication without a GUI, so the fake server and the tasks share one event loop.
QTEST_GUILESS_MAIN(TestProjectRequests)
#include "tst_projectrequests.moc"
