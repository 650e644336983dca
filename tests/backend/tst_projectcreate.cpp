// Creating projects: the create request's checks, row and error sentences, and the store's
// creation (shown first, kept through reads for 120 seconds) and local removal.
#include "backend/NativeCaptureError.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectCloudAPI.h"
#include "backend/projects/ProjectCloudStore.h"
#include "support/BundleKeys.h"
#include "support/FakeAccount.h"
#include "support/FakeServer.h"
#include "support/WaitTask.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The name is derived from the id, so a fetched row can be told from a created one. The default
// owner is the account set up in init().
QJsonObject fetchedProject(const QString &id, const QString &owner = "user-1")
{
    return QJsonObject{{"id", id}, {"name", "Fetched " + id}, {"user_id", owner}};
}

QStringList ids(const QList<ProjectRowData> &rows)
{
    QStringList out;
    for (const ProjectRowData &row : rows)
        out.append(row.id);
    return out;
}

// Runs the task to its end and returns the sentence a user would read for its exception. If
// nothing is thrown, the marker text comes back, so the comparison fails and shows why.
template<typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        // A QCoro task cannot be copied, so it has to be moved into the wait.
        waitTask(std::move(task));
    } catch (const std::exception &) {
        // current_exception() refers to the exception being handled, so the sentence must be made
        // inside the catch block.
        return TovrinNativeCaptureAPI::sentenceFor(std::current_exception());
    }
    return QStringLiteral("<no failure>");
}

} // namespace

class TestProjectCreate : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Defaults> defaults;
    // The 700 ms reveal whether stamps are cut or rounded to whole seconds. init() does not turn
    // the time back, so createRequestAndRow, which expects this starting time, has to run before
    // the tests that advance the clock.
    ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(9, 15, 30, 700), QTimeZone::utc())};
    FakeAccount account;

    // The store gets pointers to the fixture's clock, defaults and account, so it must not outlive
    // them; the tests hold it in a local variable.
    std::unique_ptr<ProjectCloudStore> makeStore()
    {
        auto store = std::make_unique<ProjectCloudStore>(&clock, defaults.get(), dir->filePath("ListCache"));
        store->setAccount(&account);
        return store;
    }
    // Sets what the next reload will read. Calling it again in the middle of a test stands for the
    // server's list having changed.
    void serveProjects(const QJsonArray &projects)
    {
        server->on("GET", "/api/cloud-rows", FakeReply::json(QJsonObject{{"rowsByTable", QJsonObject{{"tovrin_projects", projects}}}}));
    }

private slots:
    // Runs before each test function and again for each data row, so requests and stored defaults
    // do not carry over.
    void init()
    {
        server = std::make_unique<FakeServer>();
        // The keys must follow the new server's address, so they are rebuilt right after it.
        bundleKeys.emplace(server->baseUrl());
        // ProjectCloudAPI::createProject takes no clock argument; its stamps come from the shared
        // clock, which must therefore be the manual one.
        Clock::setShared(&clock);
        dir = std::make_unique<QTemporaryDir>();
        defaults = std::make_unique<Defaults>(dir->filePath("defaults.ini"));
        account.accessToken = unsignedToken("user-1");
        account.id = "user-1";
        account.email = "me@example.com";
        // The reply names a different id on purpose: code that took its row from the reply instead
        // of from the request would be noticed.
        server->on("POST", "/api/project-sync-rows", FakeReply::json(QJsonObject{{"rows", QJsonArray{QJsonObject{{"id", "other"}}}}}));
    }
    void cleanup()
    {
        // Takes the pointer back, so that the shared clock does not outlast this test object.
        Clock::setShared(nullptr);
    }

    void refusedBeforeSending_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("accessToken");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("sentence");
        // Name, token and user are all blank here, and the sentence is the token's, so that check
        // comes before the other two.
        QTest::newRow("no token comes first") << "  " << " \n" << "" << "Sign in before creating a project.";
        QTest::newRow("no user") << "Plan" << "t" << "  " << "Sign in again to load your projects.";
        QTest::newRow("blank name") << " \n\t " << "t" << "u" << "Project name is required.";
    }
    void refusedBeforeSending()
    {
        QFETCH(QString, name);
        QFETCH(QString, accessToken);
        QFETCH(QString, userId);
        QFETCH(QString, sentence);
        QCOMPARE(failureOf(ProjectCloudAPI::createProject(name, "", "research", accessToken, userId, "")), sentence);
        // The sentence alone could also come after a failed call; the empty request list proves
        // that nothing was sent.
        QVERIFY(server->requests().isEmpty());
    }

    void createRequestAndRow()
    {
        // The arguments are padded with spaces and a line break; the checks below expect them
        // trimmed both in the header and in the row.
        const QJsonObject row = waitTask(ProjectCloudAPI::createProject(
            "  Thesis  ", " read more \n", "Class_Series", " tok ", " user-1 ", " Me@Example.com "));
        const RecordedRequest sent = server->lastRequest();
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        const QJsonArray rows = sent.json().object().value("rows").toArray();
        QCOMPARE(rows.size(), 1);
        // The reply's own rows do not change what is returned.
        QCOMPARE(rows.first().toObject(), row);

        const QString id = row.value("id").toString();
        // The id is made on the client: the prefix and a lower-case UUID without braces.
        QVERIFY(QRegularExpression("^project-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").match(id).hasMatch());
        QCOMPARE(row.value("user_id").toString(), QString("user-1"));
        QCOMPARE(row.value("workspace_id").toString(), QString("workspace-personal"));
        QCOMPARE(row.value("name").toString(), QString("Thesis"));
        QCOMPARE(row.value("current_goal").toString(), QString("read more"));
        // 09:15:30.700 is cut to :30; rounding would give :31.
        QCOMPARE(row.value("created_at").toString(), QString("2026-03-04T09:15:30Z"));
        QCOMPARE(row.value("updated_at"), row.value("created_at"));
        const QJsonObject data = row.value("data").toObject();
        // Class_Series is not recognised and becomes research, while class_series further down is
        // kept.
        QCOMPARE(data.value("projectType").toString(), QString("research")); // letter case matters
        // The address is trimmed, but its capitals stay.
        QCOMPARE(data.value("ownerEmail").toString(), QString("Me@Example.com"));
        QCOMPARE(data.value("ownerUserId").toString(), QString("user-1"));
        QCOMPARE(data.value("source").toString(), QString("native-macos"));
        QCOMPARE(data.value("createdAt"), row.value("created_at"));
        QCOMPARE(data.value("id").toString(), id);
        // The lists must be present and empty. A missing key would read as undefined, which does
        // not equal an empty array.
        for (const char *list : {"sessions", "files", "members", "memberTasks", "memory", "decisions",
                                 "unresolvedQuestions", "recentNextSteps"})
            QCOMPARE(data.value(QLatin1String(list)), QJsonValue(QJsonArray()));

        const QJsonObject second = waitTask(ProjectCloudAPI::createProject("B", "", "class_series", "t", "u", ""));
        // The clock has not moved between the two calls, so the id cannot depend on the time.
        QVERIFY(second.value("id") != row.value("id"));
        QCOMPARE(second.value("created_at"), row.value("created_at"));
        QCOMPARE(second.value("data").toObject().value("projectType").toString(), QString("class_series"));
    }

    void serverSentences_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("sentence");
        const QString fallback = "The project could not be created. Try again.";
        // When both keys are present, message wins over error.
        QTest::newRow("message first") << QByteArray(R"({"error":"e","message":"m"})") << "m";
        QTest::newRow("error") << QByteArray(R"({"error":"e"})") << "e";
        QTest::newRow("detail object") << QByteArray(R"({"detail":{"message":"d"}})") << "d";
        // A detail is used when it is an object with a message; plain text under that key gives
        // the general sentence.
        QTest::newRow("detail text") << QByteArray(R"({"detail":"d"})") << fallback;
        QTest::newRow("empty body") << QByteArray() << fallback;
    }
    void serverSentences()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, sentence);
        // Replaces the successful reply that init() registered for the same path.
        server->on("POST", "/api/project-sync-rows", FakeReply::rawJson(body, 422));
        QCOMPARE(failureOf(ProjectCloudAPI::createProject("A", "", "research", "t", "u", "")), sentence);
    }

    void storeShowsTheNewProjectFirstAndKeepsIt()
    {
        auto store = makeStore();
        serveProjects({fetchedProject("p-old")});
        waitTask(store->reload(account.accessToken, account.email, true));

        const ProjectRowData first = waitTask(store->createProject("First", "", "research", account.accessToken, "user-1", account.email));
        // Stamps hold whole seconds, so one second gives the two projects different creation times
        // and the newest-first order a clear answer.
        clock.advance(1000);
        const ProjectRowData second = waitTask(store->createProject("Second", "", "class_series", account.accessToken, "user-1", account.email));
        QCOMPARE(second.projectType, QString("class_series"));
        QCOMPARE(ids(store->projects()), (QStringList{second.id, first.id, "p-old"}));
        // A successful creation clears the message left by the reload; compare the failed one
        // further down, which leaves it.
        QCOMPARE(store->message(), QString());
        // The cached rows are updated too, with the new project in front, and not just the list on
        // show.
        QCOMPARE(store->cachedPayload().value("tovrin_projects").first().value("id").toString(), second.id);

        // A read that does not return them yet keeps them, newest first.
        waitTask(store->reload(account.accessToken, account.email, true));
        QCOMPARE(ids(store->projects()), (QStringList{second.id, first.id, "p-old"}));
        // Once the server lists the first, its entry goes; the second stays until 120 s pass.
        serveProjects({fetchedProject(first.id), fetchedProject("p-old")});
        // The first project is now 120 s old and the second 119 s, because it was created one
        // second later.
        clock.advance(119'000);
        waitTask(store->reload(account.accessToken, account.email, true));
        QCOMPARE(ids(store->projects()), (QStringList{second.id, first.id, "p-old"}));
        // The entry left is the second project's; the first is now covered by the server's own
        // list.
        QCOMPARE(store->justCreated().size(), 1);
        // This brings the second project to 121 s, past the limit, and the server still does not
        // list it, so the next read drops it.
        clock.advance(2000);
        waitTask(store->reload(account.accessToken, account.email, true));
        QCOMPARE(ids(store->projects()), (QStringList{first.id, "p-old"}));
        QVERIFY(store->justCreated().isEmpty());
    }

    void creatingAListedProjectReplacesItInPlace()
    {
        auto store = makeStore();
        // Takes the current set of services and swaps one function, so reading still goes to the
        // fake server.
        ProjectCloudStore::Services services = store->services();
        // The lambda is a coroutine, so it captures nothing and takes its arguments by value: they
        // are copied into the coroutine's frame and cannot dangle while it is suspended.
        services.createProject = [](QString, QString, QString, QString, QString, QString) -> QCoro::Task<QJsonObject> {
            co_return QJsonObject{{"id", "p-2"}, {"name", "Renamed"}, {"user_id", "user-1"}};
        };
        store->setServices(services);
        serveProjects({fetchedProject("p-1"), fetchedProject("p-2"), fetchedProject("p-3")});
        waitTask(store->reload(account.accessToken, account.email, true));
        waitTask(store->createProject("x", "", "research", account.accessToken, "user-1", ""));
        // A project the list already holds keeps its place; moving it to the front is for new ids.
        QCOMPARE(ids(store->projects()), (QStringList{"p-1", "p-2", "p-3"}));
        QCOMPARE(store->projects().at(1).title, QString("Renamed"));
        // It is still recorded as just created, even though the list had it before.
        QCOMPARE(store->justCreated().size(), 1);
    }

    void anotherAccountsCreationIsKeptButNeverMerged()
    {
        auto store = makeStore();
        ProjectCloudStore::Services services = store->services();
        services.createProject = [](QString, QString, QString, QString, QString, QString) -> QCoro::Task<QJsonObject> {
            co_return QJsonObject{{"id", "p-theirs"}, {"name", "Theirs"}, {"user_id", "user-2"}};
        };
        store->setServices(services);
        serveProjects({fetchedProject("p-1")});
        waitTask(store->reload(account.accessToken, account.email, true));
        // The creation is made for user-2 while the signed-in account is user-1.
        waitTask(store->createProject("x", "", "research", account.accessToken, "user-2", ""));
        clock.advance(120'000); // exactly 120 s old: still pending
        // The creation is held, but its owner is not the account's user, so the merge returns the
        // one row it was given.
        const ProjectRowsByTable merged = store->withJustCreated({{"tovrin_projects", {fetchedProject("p-1")}}});
        QCOMPARE(merged.value("tovrin_projects").size(), 1);
        QCOMPARE(store->justCreated().size(), 1);
        // One millisecond more makes 120,001 ms, so the limit itself is still inside the window.
        clock.advance(1);
        // Called for its side effect: expired entries are cleared during the merge, so the
        // returned tables do not matter.
        store->withJustCreated({});
        QVERIFY(store->justCreated().isEmpty());
    }

    void failedCreationChangesNothing()
    {
        auto store = makeStore();
        serveProjects({fetchedProject("p-old")});
        waitTask(store->reload(account.accessToken, account.email, true));
        server->on("POST", "/api/project-sync-rows", FakeReply::json(QJsonObject{{"error", "Quota reached."}}, 403));
        // The server's sentence passes through the store unchanged.
        QCOMPARE(failureOf(store->createProject("A", "", "research", account.accessToken, "user-1", "")), QString("Quota reached."));
        QCOMPARE(ids(store->projects()), QStringList{"p-old"});
        QVERIFY(store->justCreated().isEmpty());
        // This is still the reload's message; the failure reaches the caller as an exception and
        // does not replace it.
        QCOMPARE(store->message(), QString("Projects synced."));
    }

    void removeLocally()
    {
        auto store = makeStore();
        serveProjects({fetchedProject("p-1"), fetchedProject("p-2")});
        waitTask(store->reload(account.accessToken, account.email, true));
        const ProjectRowData created = waitTask(store->createProject("New", "", "research", account.accessToken, "user-1", ""));
        // An unknown id is ignored and leaves list and order as they were.
        store->removeLocally("p-unknown");
        QCOMPARE(ids(store->projects()), (QStringList{created.id, "p-1", "p-2"}));
        // A created project has to leave the pending entries as well, or the next merge would
        // bring it back.
        store->removeLocally(created.id);
        store->removeLocally("p-1");
        QCOMPARE(ids(store->projects()), QStringList{"p-2"});
        QVERIFY(store->justCreated().isEmpty());
        // The cached rows shrink with the list, so a removed project does not return from the
        // cache.
        QCOMPARE(store->cachedPayload().value("tovrin_projects").size(), 1);
        QCOMPARE(server->requestsTo("POST", "/api/project-sync-rows").size(), 1); // no request of its own
    }
};

QTEST_GUILESS_MAIN(TestProjectCreate)
#include "tst_projectcreate.moc"
