// The account channel against the real local backend: a change made by another client of the
// same account (a project created there) reaches this client's stores over the stream, and
// the server keeps a quiet stream alive with lines the reader skips.
#include "FakeAccount.h"
#include "app/shell/LiveAccountChannel.h"
#include "backend/stores/NativeSessionStore.h"
#include "design/NotificationCenter.h"
#include "LocalBackendFixture.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudAPI.h"
#include "backend/projects/ProjectCloudStore.h"
#include "support/WaitTask.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

// Starts the local backend once, signs in one account and lets the tests share both. Requests sent
// through backend.request play the other client: they bypass this client's stores, so the stores
// can learn of a change only through the channel. The tests build on one another in their declared
// order, because the last one tries to overwrite the project that the first one created.
class TestLiveAccountEndToEnd : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend{LocalBackendOptions().variable("TOVRIN_LOCALBACKEND_KEEPALIVE_MS", "200")};
    FakeAccount account;

private slots:
    void initTestCase()
    {
        // If either step fails, Qt Test skips the test functions, so they can rely on a running
        // backend and a valid token.
        QVERIFY(backend.start());
        QVERIFY(backend.signIn(account).isValid());
    }

    void anotherClientsProjectArrives()
    {
        QTemporaryDir dir;
        Defaults defaults(dir.filePath("defaults.ini"));
        NativeSessionStore sessions(Clock::shared(), defaults, dir.filePath("cache"));
        sessions.setAccount(&account);
        ProjectCloudStore projects(nullptr, &defaults, dir.filePath("cache"));
        projects.setAccount(&account);

        int ready = 0;
        LiveAccountChannel::Hooks hooks;
        hooks.loadInbox = [&ready]() -> QCoro::Task<> {
            ++ready; // the inbox loads on every "ready"
            co_return;
        };
        LiveAccountChannel channel(account, sessions, projects, NotificationCenter::shared(), hooks);
        // Listens before the channel starts, so that no notice is missed.
        QSignalSpy noticed(&NotificationCenter::shared(), &NotificationCenter::tovrinAccountChanged);
        channel.start();
        // Waiting for the first "ready" makes sure the stream is open before the project is
        // created. The project then has to arrive as an event, not with an initial load.
        QTRY_COMPARE(ready, 1);
        // A "ready" that follows no failure reloads nothing, so no notice is expected yet.
        QCOMPARE(noticed.size(), 0);

        // The other client creates a project through the same request this client makes.
        const QJsonObject row = ProjectCloudAPI::newProjectRow("From the laptop", "", "research", account.id,
                                                               account.email, QDateTime::currentDateTimeUtc(),
                                                               "project-e2e-1");
        const auto answer = backend.request("POST", "/api/project-sync-rows",
                                            QJsonDocument(QJsonObject{{"rows", QJsonArray{row}}}).toJson(),
                                            {{"Authorization", "Bearer " + account.accessToken.toUtf8()}});
        QCOMPARE(answer.status, 200);

        // Polled, since the row travels from the server's event through a reload into the store.
        // The name given to newProjectRow appears there as the title.
        QTRY_VERIFY(std::any_of(projects.projects().begin(), projects.projects().end(),
                                [](const ProjectRowData &p) { return p.title == QLatin1String("From the laptop"); }));
        QTRY_COMPARE(noticed.size(), 1);
        QVERIFY(!sessions.isRefreshing());
        // Stopping is a request; the run winds down on the event loop, hence the polling of
        // isRunning.
        channel.stop();
        QTRY_VERIFY(!channel.isRunning());
    }

    // Reads the raw stream with a plain network request, because the channel would hide the very
    // lines this test is about.
    void quietStreamsHearSkippedLines()
    {
        QNetworkAccessManager network;
        QNetworkRequest request(backend.url("/api/account/live"));
        request.setRawHeader("Authorization", "Bearer " + account.accessToken.toUtf8());
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        QByteArray received;
        // A chunk may end in the middle of a line, so the bytes are collected and split later.
        QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] { received += reply->readAll(); });
        // Three line ends mean three complete lines: the "ready" and two keep-alives, which come
        // every 200 ms by the option set above. Whatever split leaves after them may be incomplete
        // and is not read.
        QTRY_VERIFY(received.count('\n') >= 3);
        const QList<QByteArray> lines = received.split('\n');
        QCOMPARE(QJsonDocument::fromJson(lines.at(0)).object().value("type").toString(), QString("ready"));
        for (int i = 1; i < 3; ++i) {
            const QJsonObject line = QJsonDocument::fromJson(lines.at(i)).object();
            QVERIFY(line.contains("keepAlive"));
            QVERIFY(!line.contains("type")); // skipped by every stream reader
        }
        // The server keeps the stream open, so the client has to end it.
        reply->abort();
    }

    void projectRowsOfAnotherOwnerAreRefused()
    {
        const auto signedUp = backend.request("POST", "/api/auth/signup",
                                              QJsonDocument(QJsonObject{{"email", "other-e2e@example.com"},
                                                                        {"password", "a long password"},
                                                                        {"birthDate", "1990-01-01"}})
                                                  .toJson());
        QCOMPARE(signedUp.status, 200);
        // The second user's token stays in a local object, leaving the shared account signed in as
        // before.
        const QJsonObject theirs = backend.signInDirectly("other-e2e@example.com");
        // Uses the id of the project from anotherClientsProjectArrives. That row must already
        // exist under the first account for the refusal to be about ownership.
        const QJsonObject row{{"id", "project-e2e-1"}, {"name", "Taken over"}};
        const auto answer = backend.request("POST", "/api/project-sync-rows",
                                            QJsonDocument(QJsonObject{{"rows", QJsonArray{row}}}).toJson(),
                                            {{"Authorization", "Bearer " + theirs.value("access_token").toString().toUtf8()}});
        QCOMPARE(answer.status, 403);
    }
};

QTEST_GUILESS_MAIN(TestLiveAccountEndToEnd)
#include "tst_liveaccount_e2e.moc"
