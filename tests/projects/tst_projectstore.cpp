// The project store: its rows read, the mapping of rows into project rows, and the store's
// reload gates, joined reloads, account epoch, device copy and sign-out removal.
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudAPI.h"
#include "backend/projects/ProjectCloudMapper.h"
#include "backend/projects/ProjectCloudStore.h"
#include "projects/ProjectListModel.h"
#include "backend/projects/ProjectRowValues.h"
#include "backend/NativeCaptureError.h"
#include "support/BundleKeys.h"
#include "support/FakeAccount.h"
#include "support/FakeServer.h"
#include "support/WaitTask.h"

#include <QAbstractItemModelTester>
#include <QCoroTimer>
#include <QSignalSpy>
#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

QJsonObject project(const QString &id, const QString &name, const QString &owner = "user-1", const QJsonObject &data = {})
{
    return QJsonObject{{"id", id}, {"name", name}, {"user_id", owner}, {"data", data}};
}

QJsonObject cloudRows(const QJsonArray &projects, const QJsonObject &more = {})
{
    QJsonObject tables{{"tovrin_projects", projects}};
    for (auto it = more.begin(); it != more.end(); ++it)
        tables.insert(it.key(), it.value());
    return QJsonObject{{"rowsByTable", tables}};
}

ProjectRowsByTable tables(const QJsonObject &reply)
{
    return ProjectCloudAPI::readRows(reply);
}

QStringList ids(const QList<ProjectRowData> &rows)
{
    QStringList out;
    for (const ProjectRowData &row : rows)
        out.append(row.id);
    return out;
}

} // namespace

class TestProjectStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Defaults> defaults;
    ManualClock clock;
    FakeAccount account;
    QString &stored = account.accessToken;

    std::unique_ptr<ProjectCloudStore> makeStore()
    {
        auto store = std::make_unique<ProjectCloudStore>(&clock, defaults.get(), dir->filePath("ListCache"));
        store->setAccount(&account);
        return store;
    }
    int cloudReads() const { return server->requestsTo("GET", "/api/cloud-rows").size(); }

private slots:
    void init()
    {
        server = std::make_unique<FakeServer>();
        bundleKeys.emplace(server->baseUrl());
        dir = std::make_unique<QTemporaryDir>();
        defaults = std::make_unique<Defaults>(dir->filePath("defaults.ini"));
        stored = unsignedToken("user-1");
        account.id = QStringLiteral("user-1");
    }

    // ---- Row values and the mapping --------------------------------------------------------

    void rowValues()
    {
        QCOMPARE(projectString(QJsonValue(" \n ")), QString());
        QCOMPARE(projectString(QJsonValue(7)), QString("7"));
        QCOMPARE(projectString(QJsonValue(2.5)), QString("2.5"));
        QCOMPARE(projectString(QJsonValue(true)), QString("1"));
        QCOMPARE(projectString(QJsonArray{"a"}), QString());
        const QJsonArray mixed{" one ", QJsonObject{{"title", "two"}}, QJsonObject{{"text", ""}, {"body", "three"}},
                               QJsonObject{{"status", "four"}}, 5, ""};
        QCOMPARE(dataStringArray(mixed), (QStringList{"one", "two", "three", "four"}));
        QCOMPARE(dataStringArray(QJsonValue("not a list")), QStringList());
    }

    void snapshotMembers()
    {
        ProjectCloudSnapshot s;
        s.evolution = {"pivot", "later"};
        QCOMPARE(s.summaryText(), QString("pivot"));
        s.evolution.clear();
        QCOMPARE(s.summaryText(), QString("No overview yet"));

        for (int i = 0; i < 10; ++i)
            s.memory.append(QString("line %1").arg(i));
        QCOMPARE(s.timelineItems().size(), 8);
        QCOMPARE(s.timelineItems().last().detail, QString("line 7"));
        QCOMPARE(s.timelineItems().first().title, QString("Memory"));
        s.files = {ProjectCloudFile{"f1", "Brief.pdf", "", "d", "", ""}};
        QCOMPARE(s.timelineItems().size(), 1);
        QCOMPARE(s.timelineItems().first().subtitle, QString("Project file"));
        ProjectCloudTimelineItem stored;
        stored.title = "Stored";
        s.dataTimeline = {stored};
        QCOMPARE(s.timelineItems(), QList<ProjectCloudTimelineItem>{stored});

        QVERIFY(s.canRemove(" user-1 ", "user-1"));
        QVERIFY(!s.canRemove("  ", "user-1"));
        s.viewerIsAdmin = true;
        QVERIFY(s.canRemove("", "user-1"));

        ProjectCloudTask done;
        done.status = " DONE ";
        ProjectCloudTask closed;
        closed.status = "Closed";
        QVERIFY(done.isDone() && closed.isDone());
        s.tasks = {done, closed};
        QCOMPARE(s.openTaskCount(), 2); // neither counts as finished here
    }

    void viewerRights_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QJsonArray>("members");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<QString>("email");
        const QJsonObject otherAccess{{"access", QJsonObject{{"userId", "someone-else"}, {"role", "viewer"}, {"canEdit", false}}}};
        QTest::newRow("another user's access object is ignored")
            << "user-1" << otherAccess << QJsonArray{} << "owner" << true << true << "ann@example.com";
        QTest::newRow("own access object is taken as written")
            << "user-1" << QJsonObject{{"access", QJsonObject{{"userId", "user-1"}, {"role", "Editor"}}}} << QJsonArray{}
            << "Editor" << false << true << "ann@example.com";
        QTest::newRow("no member row, no access: member who can edit")
            << "owner-9" << QJsonObject{} << QJsonArray{} << "member" << false << true << "ann@example.com";
        QTest::newRow("viewer row, e-mail in other capitals")
            << "owner-9" << QJsonObject{}
            << QJsonArray{QJsonObject{{"project_id", "p1"}, {"email", "ANN@Example.com"}, {"role", "Viewer"}}}
            << "viewer" << false << false << "ann@example.com";
        QTest::newRow("admin row")
            << "owner-9" << QJsonObject{}
            << QJsonArray{QJsonObject{{"project_id", "p1"}, {"email", "ann@example.com"}, {"role", "admin"}}}
            << "admin" << true << true << "ann@example.com";
        // Without an e-mail the viewer is nobody's row, even one that has no e-mail either.
        QTest::newRow("no e-mail: no member role")
            << "owner-9" << QJsonObject{}
            << QJsonArray{QJsonObject{{"project_id", "p1"}, {"role", "admin"}}}
            << "member" << false << true << "";
    }
    void viewerRights()
    {
        QFETCH(QString, owner);
        QFETCH(QJsonObject, data);
        QFETCH(QJsonArray, members);
        QFETCH(QString, email);
        const auto rows = ProjectCloudMapper::projects(
            tables(cloudRows({project("p1", "Plan", owner, data)}, {{"tovrin_project_members", members}})), email,
            "user-1");
        QCOMPARE(rows.size(), 1);
        QTEST(rows[0].cloud->viewerRole, "role");
        QTEST(rows[0].cloud->viewerIsAdmin, "admin");
        QTEST(rows[0].cloud->viewerCanEdit, "canEdit");
    }

    void rowTexts()
    {
        const QJsonArray projects{
            project("c1", "Biology", "user-1", {{"projectType", "class_series"}}),
            project("p2", "Web research", "user-1"),
            project("p3", "", "user-1", {{"name", "  "}, {"projectType", "Class_Series"}}),
            project("", "Dropped without id"),
        };
        const QJsonArray sessions{QJsonObject{{"id", "s1"}, {"project_id", "c1"}, {"user_id", "user-1"}},
                                  QJsonObject{{"id", "s2"}, {"project_id", "c1"}},
                                  QJsonObject{{"id", "s3"}, {"project_id", "c1"}},
                                  // another account's row with the same project id stays out
                                  QJsonObject{{"id", "s4"}, {"project_id", "c1"}, {"user_id", "intruder"}},
                                  QJsonObject{{"id", "s5"}, {"project_id", "p2"}}};
        const QJsonArray members{QJsonObject{{"project_id", "p2"}, {"email", "bob@example.com"}},
                                 QJsonObject{{"project_id", "p2"}, {"email", "eve@example.com"}, {"status", " Removed "}}};
        const auto rows = ProjectCloudMapper::projects(
            tables(cloudRows(projects, {{"tovrin_sessions", sessions}, {"tovrin_project_members", members}})),
            "ann@example.com", "user-1");
        QCOMPARE(ids(rows), (QStringList{"c1", "p2", "p3"}));

        QCOMPARE(rows[0].subtitle, QString::fromUtf8("Class Series \u00b7 3 lectures"));
        QCOMPARE(rows[0].icon, QString("book.closed"));
        QVERIFY(rows[0].isClass());

        // bob from his row and the signed-in user as "You"; the removed member is left out
        QCOMPARE(rows[1].cloud->members.size(), 2);
        QCOMPARE(rows[1].cloud->members[1].name, QString("You"));
        QCOMPARE(rows[1].subtitle, QString::fromUtf8("1 meetings  \u2022  0 files  \u2022  2 members"));
        QCOMPARE(rows[1].icon, QString("globe"));
        QCOMPARE(rows[1].tint, ProjectRowData::Tint::pink);

        QCOMPARE(rows[2].title, QString("Untitled project"));
        QCOMPARE(rows[2].projectType, QString("Class_Series"));
        QCOMPARE(rows[2].icon, QString("folder"));
        QCOMPARE(rows[2].tint, ProjectRowData::Tint::lime);
    }

    void ownerEntryComesFirst()
    {
        const QJsonObject data{{"ownerEmail", "Owner@Example.com"}};
        const auto rows = ProjectCloudMapper::projects(tables(cloudRows({project("p1", "Interview launch", "owner-9", data)})),
                                                       "owner@example.com", "user-1");
        // the user is the owner (other capitals): one entry, no "You"
        QCOMPARE(rows[0].cloud->members.size(), 1);
        QCOMPARE(rows[0].cloud->members[0].name, QString("Owner"));
        QCOMPARE(rows[0].cloud->members[0].role, QString("owner"));
        QCOMPARE(rows[0].icon, QString("person.2"));
        QCOMPARE(rows[0].tint, ProjectRowData::Tint::blue);
    }

    // ---- The rows read ---------------------------------------------------------------------

    void backendRows_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error"); // empty: success
        const QByteArray rows = QJsonDocument(cloudRows({})).toJson();
        QTest::newRow("degraded with rows") << 200 << QByteArray(R"({"degraded":true,"rowsByTable":{"tovrin_projects":[]}})")
                                            << ProjectCloudAPI::loadFailedMessage;
        QTest::newRow("empty body") << 200 << QByteArray() << ProjectCloudAPI::loadFailedMessage;
        QTest::newRow("projects not a list") << 200 << QByteArray(R"({"rowsByTable":{"tovrin_projects":{}}})")
                                             << ProjectCloudAPI::loadFailedMessage;
        QTest::newRow("empty list is fine") << 200 << rows << QString();
        QTest::newRow("message when error is empty") << 500 << QByteArray(R"({"error":"","message":"Down for repairs"})")
                                                     << "Down for repairs";
        QTest::newRow("error before message") << 401 << QByteArray(R"({"error":"JWT expired","message":"m"})")
                                              << "JWT expired";
        QTest::newRow("no sentence") << 503 << QByteArray("{}") << ProjectCloudAPI::loadFailedMessage;
    }
    void backendRows()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        server->on("GET", "/api/cloud-rows", FakeReply::rawJson(body, status));
        try {
            const ProjectRowsByTable rows = waitTask(ProjectCloudAPI::backendRows("tok"));
            QVERIFY2(error.isEmpty(), "the read should have failed");
            QVERIFY(rows.contains("tovrin_projects"));
        } catch (const NativeAccountError &e) {
            QCOMPARE(e.userMessage(), error);
        }
        QCOMPARE(server->lastRequest().header("Authorization"), QByteArray("Bearer tok"));
    }

    void backendRowsKeepsOnlyObjects()
    {
        server->on("GET", "/api/cloud-rows",
                   FakeReply::rawJson(R"({"rowsByTable":{"tovrin_projects":[{"id":"p1"},"junk"],"tovrin_tasks":5}})"));
        const ProjectRowsByTable rows = waitTask(ProjectCloudAPI::backendRows("tok"));
        QCOMPARE(rows.value("tovrin_projects").size(), 1);
        QVERIFY(rows.contains("tovrin_tasks"));
        QVERIFY(rows.value("tovrin_tasks").isEmpty());
    }

    void textBodyIsAJsonError()
    {
        server->on("GET", "/api/cloud-rows", FakeReply::withStatus(502, "Bad gateway"));
        QVERIFY_THROWS_EXCEPTION(NativeJSONError, waitTask(ProjectCloudAPI::backendRows("tok")));
    }

    // ---- The store -------------------------------------------------------------------------

    void blankTokenEmptiesTheStore()
    {
        server->on("GET", "/api/cloud-rows", FakeReply::json(cloudRows({project("p1", "Plan")})));
        auto store = makeStore();
        waitTask(store->reload(stored, "ann@example.com", true));
        QCOMPARE(store->projects().size(), 1);
        const int reads = cloudReads();
        waitTask(store->reload("  \n", "ann@example.com", true));
        QVERIFY(store->projects().isEmpty());
        QCOMPARE(store->message(), QString("Sign in to see your projects."));
        QCOMPARE(cloudReads(), reads);
    }

    // The list model follows the store: a read that renames one project changes one row, a
    // new project inserts one, and an emptied store empties the model without a reset.
    void listModelFollowsTheStore()
    {
        server->on("GET", "/api/cloud-rows", FakeReply::json(cloudRows({project("p1", "Plan"), project("p2", "Build")})));
        auto store = makeStore();
        ProjectListModel model(store.get());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const int titleRole = model.roleNames().key("title");
        const auto rowIds = [&] {
            QStringList out;
            for (int row = 0; row < model.rowCount(); ++row)
                out << model.data(model.index(row), model.roleNames().key("projectId")).toString();
            return out;
        };
        waitTask(store->reload(stored, "ann@example.com", true));
        QCOMPARE(rowIds(), ids(store->projects()));
        QCOMPARE(model.rowCount(), 2);

        server->on("GET", "/api/cloud-rows",
                   FakeReply::json(cloudRows({project("p1", "Plan"), project("p2", "Ship"), project("p3", "Hire")})));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        waitTask(store->reload(stored, "ann@example.com", true));
        QCOMPARE(rowIds(), ids(store->projects()));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.data(changed.first().at(0).toModelIndex(), titleRole).toString(), QStringLiteral("Ship"));
        QCOMPARE(inserted.size(), 1);

        waitTask(store->reload("  \n", "ann@example.com", true));
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(reset.size(), 0);
    }

    void anotherAccountsTokenIsIgnored()
    {
        server->on("GET", "/api/cloud-rows", FakeReply::json(cloudRows({project("p1", "Plan")})));
        auto store = makeStore();
        waitTask(store->reload(unsignedToken("someone-else"), "eve@example.com", true));
        QCOMPARE(cloudReads(), 0);
        QVERIFY(store->projects().isEmpty());
    }

    void unforcedReloadWaitsFifteenSeconds()
    {
        server->on("GET", "/api/cloud-rows", FakeReply::json(cloudRows({project("p1", "Plan")})));
        auto store = makeStore();
        waitTask(store->reload(stored, "ann@example.com", false));
        QCOMPARE(store->message(), QString("Projects synced."));
        clock.advance(10'000);
        waitTask(store->reload(stored, "ann@example.com", false));
        QCOMPARE(cloudReads(), 1);
        clock.advance(5'000);
        waitTask(store->reload(stored, "ann@example.com", false));
        QCOMPARE(cloudReads(), 2);
        // a forced reload always reads
        waitTask(store->reload(stored, "ann@example.com", true));
        QCOMPARE(cloudReads(), 3);
    }

    void unforcedReloadWithEmptyListAlwaysReads()
    {
        server->on("GET", "/api/cloud-rows", FakeReply::json(cloudRows({})));
        auto store = makeStore();
        waitTask(store->reload(stored, "ann@example.com", false));
        waitTask(store->reload(stored, "ann@example.com", false));
        QCOMPARE(cloudReads(), 2);
        QCOMPARE(store->message(), QString("No projects found for this account."));
    }

    void forcedReloadsDuringAReadJoinIntoOneMorePass()
    {
        server->on("GET", "/api/cloud-rows", FakeReply::json(cloudRows({project("p1", "Plan")})).after(300ms));
        auto store = makeStore();
        bool firstDone = false;
        int joinedDone = 0;
        auto first = [&]() -> QCoro::Task<> {
            co_await store->reload(stored, "ann@example.com", true);
            firstDone = true;
        };
        auto joined = [&]() -> QCoro::Task<> {
            co_await store->reload(stored, "ann@example.com", true);
            ++joinedDone;
        };
        auto running = first();
        QVERIFY(store->isRefreshing());
        auto a = joined();
        auto b = joined();
        auto c = joined();
        // an unforced reload during the read neither reads nor waits
        waitTask(store->reload(stored, "ann@example.com", false));
        QCOMPARE(joinedDone, 0);
        QTRY_VERIFY_WITH_TIMEOUT(firstDone && joinedDone == 3, hangGuardMs);
        QCOMPARE(cloudReads(), 2);
        QVERIFY(!store->isRefreshing());
    }

    void clearDuringAReadDropsItsResult()
    {
        server->on("GET", "/api/cloud-rows", FakeReply::json(cloudRows({project("p1", "Plan")})).after(200ms));
        auto store = makeStore();
        bool done = false;
        auto run = [&]() -> QCoro::Task<> {
            co_await store->reload(stored, "ann@example.com", true);
            done = true;
        };
        auto running = run();
        store->clear();
        QTRY_VERIFY_WITH_TIMEOUT(done, hangGuardMs);
        QVERIFY(store->projects().isEmpty());
        QCOMPARE(store->message(), QString());
        QVERIFY(!store->hasLoaded());
    }

    void failedReadMessages()
    {
        auto store = makeStore();
        server->on("GET", "/api/cloud-rows", FakeReply::json(QJsonObject{{"error", "JWT expired"}}, 401));
        waitTask(store->reload(stored, "ann@example.com", true));
        QCOMPARE(store->message(), QString("Session expired. Sign in again to refresh your projects."));

        server->on("GET", "/api/cloud-rows", FakeReply::json(QJsonObject{{"error", "Database asleep"}}, 500));
        waitTask(store->reload(stored, "ann@example.com", true));
        QCOMPARE(store->message(), QString("Database asleep"));

        server->on("GET", "/api/cloud-rows", FakeReply::json(cloudRows({project("p1", "Plan")})));
        waitTask(store->reload(stored, "ann@example.com", true));
        server->on("GET", "/api/cloud-rows", FakeReply::json(QJsonObject{{"error", "jwt expired"}}, 401));
        waitTask(store->reload(stored, "ann@example.com", true));
        QCOMPARE(store->message(), QString("Using saved projects. Refresh failed."));
        QCOMPARE(ids(store->projects()), QStringList{"p1"});
    }

    void emptyAnswerWhileProjectsShownIsReadOnceMore()
    {
        auto store = makeStore();
        server->on("GET", "/api/cloud-rows", FakeReply::json(cloudRows({project("p1", "Plan")})));
        waitTask(store->reload(stored, "ann@example.com", true));
        server->on("GET", "/api/cloud-rows")
            .reply(FakeReply::json(cloudRows({})))
            .reply(FakeReply::json(cloudRows({project("p2", "Other")})));
        waitTask(store->reload(stored, "ann@example.com", true));
        QCOMPARE(cloudReads(), 3);
        QCOMPARE(ids(store->projects()), QStringList{"p2"});

        server->on("GET", "/api/cloud-rows", FakeReply::json(cloudRows({})));
        waitTask(store->reload(stored, "ann@example.com", true));
        QCOMPARE(cloudReads(), 5);
        QVERIFY(store->projects().isEmpty());
        QCOMPARE(store->message(), QString("No projects found for this account."));
    }

    void fallbackReadDecides()
    {
        auto store = makeStore();
        server->on("GET", "/api/cloud-rows", FakeReply::json(QJsonObject{{"error", "Backend down"}}, 500));
        bool fallbackFails = false;
        store->services().fallbackRows = [&](QString) -> QCoro::Task<ProjectRowsByTable> {
            if (fallbackFails)
                throw NativeAccountError::server("Database down");
            co_return tables(cloudRows({project("p1", "Plan")}));
        };
        waitTask(store->reload(stored, "ann@example.com", true));
        QCOMPARE(ids(store->projects()), QStringList{"p1"});
        QCOMPARE(store->message(), QString("Projects synced."));
        store->clear();
        fallbackFails = true;
        waitTask(store->reload(stored, "ann@example.com", true));
        QCOMPARE(store->message(), QString("Database down"));
    }

    void savedRowsComeBackAfterARestartAndGoAtSignOut()
    {
        server->on("GET", "/api/cloud-rows", FakeReply::json(cloudRows({project("p1", "Plan")})));
        {
            auto store = makeStore();
            waitTask(store->reload(stored, "ann@example.com", true));
            store->waitForCacheWrites();
            QTRY_VERIFY(defaults->contains("vantoq.native.projects.loadedAt.v2.user-1"));
        }
        // another account's saved rows, to be removed at sign-out as well
        QVERIFY(QFile(dir->filePath("ListCache/vantoq.native.projects.cache.v2.user-2.json")).open(QIODevice::WriteOnly));
        defaults->setValue("vantoq.native.projects.loadedAt.v2.user-2", 1.0);
        defaults->setValue("vantoq.native.sessions.cache.user-1", "kept");

        auto store = makeStore();
        store->restoreCached(stored, "ann@example.com");
        QCOMPARE(ids(store->projects()), QStringList{"p1"});
        QCOMPARE(store->message(), QString("Projects loaded from device."));
        QVERIFY(!store->hasLoaded());

        // The store hears the sign-out through the account.
        account.signOut();
        QVERIFY(store->projects().isEmpty());
        store->waitForCacheWrites();
        QTRY_VERIFY(!defaults->contains("vantoq.native.projects.loadedAt.v2.user-1"));
        QVERIFY(!defaults->contains("vantoq.native.projects.loadedAt.v2.user-2"));
        QVERIFY(defaults->contains("vantoq.native.sessions.cache.user-1"));
        QCOMPARE(QDir(dir->filePath("ListCache")).entryList({"vantoq.native.projects.*"}, QDir::Files), QStringList());
    }

    void accountSwitchClearsTheStore()
    {
        server->on("GET", "/api/cloud-rows", FakeReply::json(cloudRows({project("p1", "Plan")})));
        auto store = makeStore();
        waitTask(store->reload(stored, "ann@example.com", true));
        QVERIFY(store->hasLoaded());
        stored = unsignedToken("user-2");
        store->restoreCached(stored, "bob@example.com");
        QVERIFY(store->projects().isEmpty());
        QVERIFY(!store->hasLoaded());
    }

    void tokenSubjects_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("subject"); // "<none>": absent
        QTest::newRow("readable") << unsignedToken("abc") << "abc";
        QTest::newRow("empty middle piece skipped") << QString("h..") + unsignedToken("abc").section('.', 1) << "abc";
        QTest::newRow("numeric sub") << QString("h.") + QString::fromLatin1(QByteArray(R"({"sub":42})").toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) << "42";
        QTest::newRow("no sub") << QString("h.") + QString::fromLatin1(QByteArray("{}").toBase64()) + ".s" << "";
        QTest::newRow("length 1 mod 4") << "h.abcde.s" << "<none>";
        QTest::newRow("one piece") << "abc" << "<none>";
    }
    void tokenSubjects()
    {
        QFETCH(QString, token);
        QFETCH(QString, subject);
        QCOMPARE(ProjectCloudStore::jwtSubject(token).value_or("<none>"), subject);
    }
};

QTEST_GUILESS_MAIN(TestProjectStore)
#include "tst_projectstore.moc"
