// The project client: which token each call kind takes, and that a refused token is never
// renewed and retried (a 401 reaches the caller as the call's failure).
#include "backend/projects/ProjectCloudStore.h"
#include "backend/projects/ProjectsClient.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "support/BundleKeys.h"
#include "support/FakeAccount.h"
#include "support/FakeServer.h"
#include "support/TempFolders.h"
#include "support/TaskThrows.h"

#include <QTest>
#include <functional>

namespace {

// One call through the client; throws when the call failed.
using Call = std::function<QCoro::Task<>(const ProjectsClient &client, ProjectCloudStore &store)>;

ProjectRowData projectRow()
{
    ProjectRowData row;
    row.id = QStringLiteral("p1");
    row.title = QStringLiteral("Launch");
    ProjectCloudSnapshot snapshot;
    snapshot.id = row.id;
    snapshot.ownerUserId = QStringLiteral("user-7");
    row.cloud = snapshot;
    return row;
}

ProjectCloudMember member()
{
    ProjectCloudMember m;
    m.id = QStringLiteral("m2");
    m.name = QStringLiteral("Ada");
    m.email = QStringLiteral("ada@example.com");
    m.role = QStringLiteral("member");
    return m;
}

} // namespace

Q_DECLARE_METATYPE(Call)

class TestProjectsClient : public QObject
{
    Q_OBJECT

private slots:
    // Every call kind answered 401: one request, with the token held now (not the renewed-when-
    // due one), no renewal, and the caller hears the failure.
    void refusedOnce_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Call>("call");

        QTest::newRow("rows") << QByteArray("GET") << "/api/cloud-rows"
                              << Call([](const ProjectsClient &client, ProjectCloudStore &store) -> QCoro::Task<> {
                                     co_await client.reload(store, true);
                                     // The store keeps a failed read as its message.
                                     if (!store.hasLoaded() && store.message() == QLatin1String("Sign in again."))
                                         throw std::runtime_error("refused");
                                 });
        QTest::newRow("create") << QByteArray("POST") << "/api/project-sync-rows"
                                << Call([](const ProjectsClient &client, ProjectCloudStore &store) -> QCoro::Task<> {
                                       co_await client.createProject(store, QStringLiteral("Launch"), QStringLiteral("Ship it"), QStringLiteral("research"));
                                   });
        QTest::newRow("invite") << QByteArray("POST") << "/api/project-invite"
                                << Call([](const ProjectsClient &client, ProjectCloudStore &store) -> QCoro::Task<> {
                                       co_await client.inviteMember(store, projectRow(), QStringLiteral("ada@example.com"), QStringLiteral("Ada"));
                                   });
        QTest::newRow("delete") << QByteArray("POST") << "/api/project-delete"
                                << Call([](const ProjectsClient &client, ProjectCloudStore &) -> QCoro::Task<> {
                                       co_await client.deleteProject(projectRow());
                                   });
        QTest::newRow("remove meeting")
            << QByteArray("POST") << "/api/project-session-remove"
            << Call([](const ProjectsClient &client, ProjectCloudStore &) -> QCoro::Task<> {
                   co_await client.removeMeeting(projectRow(), QStringLiteral("s1"));
               });
        QTest::newRow("insert files")
            << QByteArray("POST") << "/api/project-timeline-insert"
            << Call([](const ProjectsClient &client, ProjectCloudStore &) -> QCoro::Task<> {
                   const QJsonArray files{QJsonObject{{"name", "a.pdf"}}};
                   co_await client.insertFilePayloads(projectRow(), files, 0);
               });
        QTest::newRow("insert text")
            << QByteArray("POST") << "/api/project-timeline-insert"
            << Call([](const ProjectsClient &client, ProjectCloudStore &) -> QCoro::Task<> {
                   co_await client.insertText(projectRow(), QStringLiteral("note"), 1, QStringLiteral("Ship Friday"));
               });
        QTest::newRow("remove file")
            << QByteArray("POST") << "/api/project-file-remove"
            << Call([](const ProjectsClient &client, ProjectCloudStore &) -> QCoro::Task<> {
                   co_await client.removeFile(projectRow(), QStringLiteral("f1"), QStringLiteral("a.pdf"));
               });
        QTest::newRow("remove text")
            << QByteArray("POST") << "/api/project-timeline-update"
            << Call([](const ProjectsClient &client, ProjectCloudStore &) -> QCoro::Task<> {
                   co_await client.removeTextItem(projectRow(), QStringLiteral("i1"));
               });
        QTest::newRow("remove member")
            << QByteArray("POST") << "/api/project-member-remove"
            << Call([](const ProjectsClient &client, ProjectCloudStore &) -> QCoro::Task<> {
                   co_await client.removeMember(projectRow(), member());
               });
        QTest::newRow("leave") << QByteArray("POST") << "/api/project-member-remove"
                               << Call([](const ProjectsClient &client, ProjectCloudStore &) -> QCoro::Task<> {
                                      co_await client.leaveProject(projectRow());
                                  });
        QTest::newRow("role") << QByteArray("POST") << "/api/project-member-role"
                              << Call([](const ProjectsClient &client, ProjectCloudStore &) -> QCoro::Task<> {
                                     co_await client.changeMemberRole(projectRow(), member(), QStringLiteral("admin"));
                                 });
        QTest::newRow("language") << QByteArray("POST") << "/api/project-content-language"
                                  << Call([](const ProjectsClient &client, ProjectCloudStore &) -> QCoro::Task<> {
                                         co_await client.setContentLanguage(projectRow(), QStringLiteral("de"));
                                     });
        QTest::newRow("contributions")
            << QByteArray("GET") << "/api/project-workspace"
            << Call([](const ProjectsClient &client, ProjectCloudStore &) -> QCoro::Task<> {
                   co_await client.loadContributions(projectRow());
               });
        QTest::newRow("contribution save")
            << QByteArray("POST") << "/api/project-member-task"
            << Call([](const ProjectsClient &client, ProjectCloudStore &) -> QCoro::Task<> {
                   const QJsonObject task{{"title", "Draft"}};
                   co_await client.saveContribution(projectRow(), task, QString());
               });
        QTest::newRow("attention task save")
            << QByteArray("POST") << "/api/attention-task"
            << Call([](const ProjectsClient &client, ProjectCloudStore &) -> QCoro::Task<> {
                   NativeTaskFields task;
                   task.id = QStringLiteral("attention-task-1");
                   task.title = QStringLiteral("Renew passport");
                   co_await client.saveAttentionTask(task, QStringLiteral("open"));
               });
        QTest::newRow("attention task delete")
            << QByteArray("DELETE") << "/api/attention-task"
            << Call([](const ProjectsClient &client, ProjectCloudStore &) -> QCoro::Task<> {
                   co_await client.deleteAttentionTask(QStringLiteral("attention-task-1"));
               });
        QTest::newRow("chat load") << QByteArray("GET") << "/rest/v1/tovrin_project_chat_messages"
                                   << Call([](const ProjectsClient &client, ProjectCloudStore &) -> QCoro::Task<> {
                                          co_await client.loadChat(QStringLiteral("p1"), QStringLiteral("user-7"));
                                      });
        QTest::newRow("chat save") << QByteArray("POST") << "/rest/v1/tovrin_project_chat_messages"
                                   << Call([](const ProjectsClient &client, ProjectCloudStore &) -> QCoro::Task<> {
                                          NativeChatMessageRecord message;
                                          message.id = QStringLiteral("m1");
                                          message.role = QStringLiteral("user");
                                          message.content = QStringLiteral("Hi");
                                          const QList<NativeChatMessageRecord> messages{message};
                                          co_await client.saveChat(messages, projectRow(), QStringLiteral("user-7"));
                                      });
        QTest::newRow("chat clear") << QByteArray("DELETE") << "/rest/v1/tovrin_project_chat_messages"
                                    << Call([](const ProjectsClient &client, ProjectCloudStore &) -> QCoro::Task<> {
                                           co_await client.clearChat(QStringLiteral("p1"), QStringLiteral("user-7"));
                                       });
        QTest::newRow("chat delete") << QByteArray("DELETE") << "/rest/v1/tovrin_project_chat_messages"
                                     << Call([](const ProjectsClient &client, ProjectCloudStore &) -> QCoro::Task<> {
                                            const QStringList ids{QStringLiteral("m1")};
                                            co_await client.deleteChatMessages(ids, QStringLiteral("p1"),
                                                                               QStringLiteral("user-7"));
                                        });
        QTest::newRow("weekly read")
            << QByteArray("GET") << "/api/project-workspace"
            << Call([](const ProjectsClient &client, ProjectCloudStore &) -> QCoro::Task<> {
                   const HTTPReply reply = co_await client.weeklyWorkspace(QStringLiteral("p1"), QStringLiteral("user-7"),
                                                                           QStringLiteral("UTC"), std::nullopt, 0, 30);
                   if (reply.status == 401)
                       throw std::runtime_error("refused");
               });
        QTest::newRow("weekly action")
            << QByteArray("POST") << "/api/project-workspace"
            << Call([](const ProjectsClient &client, ProjectCloudStore &) -> QCoro::Task<> {
                   const std::optional<QJsonObject> action = QJsonObject{{"kind", "progress-retry"}};
                   const HTTPReply reply = co_await client.weeklyWorkspace(QStringLiteral("p1"), QStringLiteral("user-7"),
                                                                           QStringLiteral("UTC"), action, 3, 30);
                   if (reply.status == 401)
                       throw std::runtime_error("refused");
               });
    }
    void refusedOnce()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(Call, call);

        FakeServer server;
        server.on(method, path, FakeReply::json(QJsonObject{{"error", "Sign in again."}}, 401));
        BundleKeys keys(server.baseUrl());
        keys.database(server.baseUrl(), "anon-1");

        const QString stored = unsignedToken("user-7");
        FakeAccount account;
        account.signIn("user-7", stored, "me@example.com");
        account.onCurrent = []() -> QCoro::Task<QString> { co_return unsignedToken("renewed-when-due"); };
        account.refreshedToken = unsignedToken("renewed");
        TempFolders folders;
        ManualClock clock;
        Defaults defaults(folders.path("defaults.ini"));
        ProjectCloudStore store(&clock, &defaults, folders.path("lists"));
        store.setAccount(&account);

        const ProjectsClient client(&account);
        QVERIFY(taskThrows(call(client, store)));

        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().path(), path);
        QCOMPARE(server.requests().first().header("Authorization"), "Bearer " + stored.toUtf8());
        QCOMPARE(account.refreshCalls, 0);
        store.waitForCacheWrites();
    }

    // A client whose account went: a write goes without a token, and leaving (which names
    // the user who leaves) sends nothing.
    void withoutAccount()
    {
        FakeServer server;
        server.on("POST", "/api/project-delete", FakeReply::withStatus(401));
        const BundleKeys keys(server.baseUrl());
        auto *account = new FakeAccount;
        const ProjectsClient client(account);
        delete account;
        QVERIFY(!client.isSignedIn());
        QVERIFY(taskThrows(client.deleteProject(projectRow())));
        for (const RecordedRequest &request : server.requests())
            QVERIFY(!request.hasHeader("Authorization"));
        const qsizetype before = server.requests().size();
        QVERIFY(!taskThrows(client.leaveProject(projectRow())));
        QCOMPARE(server.requests().size(), before);
    }
};

QTEST_GUILESS_MAIN(TestProjectsClient)
#include "tst_projectsclient.moc"
