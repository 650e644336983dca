// Shared projects end to end against the local backend: the rows read carries the projects a
// member may see and no others, and a link to a project that is not the user's ends in the
// invitation's sentence.
#include "FakeAccount.h"
#include "app/TovrinLink.h"
#include "app/TovrinLinkOpener.h"
#include "navigation/Navigator.h"
#include "backend/stores/NativeSessionStore.h"
#include "LocalBackendFixture.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudStore.h"
#include "support/WaitTask.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

// Seeds a local backend through its REST interface as a second account, the owner, and then looks
// at the result as the demo account. The seed in initTestCase runs once, and both tests depend on
// it: the ids p-shared, p-private and p-invited and the code code-1 come from there. One test
// reads the rows into a ProjectCloudStore; the other feeds links to an inbox and follows them
// through the opener to either a navigator page or a notice. The tests share the backend and its
// tokens, while each builds its own stores in its own temporary directory.
class TestProjectLinksE2E : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend;
    QString ownerToken;
    QString ownerId;
    QString demoToken;
    QString demoEmail;

    // Sends the JSON object with two credentials: the backend's anonymous key and the bearer
    // token, which decides the account the write is made for. A value that is not an object would
    // go out as an empty object, because toObject() falls back to one.
    LocalBackendProcess::Answer post(const QString &path, const QJsonValue &body, const QString &token)
    {
        return backend.request("POST", path, QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact),
                               {{"apikey", backend.anonKey.toUtf8()}, {"Authorization", "Bearer " + token.toUtf8()}});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(backend.start());

        const auto signup = backend.request("POST", "/auth/v1/signup",
                                            R"({"email":"owner@example.com","password":"owner-password"})",
                                            {{"apikey", backend.anonKey.toUtf8()}});
        QCOMPARE(signup.status, 200);
        ownerToken = signup.json().value("access_token").toString();
        ownerId = signup.json().value("user").toObject().value("id").toString();
        QVERIFY(!ownerToken.isEmpty() && !ownerId.isEmpty());
        const LocalBackendUser demo = backend.user();
        demoToken = demo.accessToken;
        demoEmail = backend.demoEmail;
        QVERIFY(!demoToken.isEmpty());

        // The owner's projects: one shared with the demo account, one private, one whose
        // invitation went to somebody else.
        QCOMPARE(post("/rest/v1/tovrin_projects",
                      QJsonObject{{"id", "p-shared"}, {"name", "Web launch"},
                                  {"data", QJsonObject{{"ownerEmail", "owner@example.com"}}}}, ownerToken).status, 201);
        QCOMPARE(post("/rest/v1/tovrin_projects", QJsonObject{{"id", "p-private"}, {"name", "Private"}}, ownerToken).status, 201);
        // The address is written in upper case while the demo account later reads with its own
        // spelling, so p-shared shows up for the member only if addresses are matched without
        // regard to case.
        QCOMPARE(post("/rest/v1/tovrin_project_members",
                      QJsonObject{{"project_id", "p-shared"}, {"email", demoEmail.toUpper()}, {"role", "viewer"},
                                  {"status", "active"}}, ownerToken).status, 201);
        // A membership row exists here too, but with the status "removed". It checks that access
        // follows the status and not the mere presence of a row for the address.
        QCOMPARE(post("/rest/v1/tovrin_project_members",
                      QJsonObject{{"project_id", "p-private"}, {"email", demoEmail}, {"status", "removed"}}, ownerToken).status, 201);
        // Just the invitation is stored for p-invited; no project row with that id is created.
        // This is why the owner's own list later has two entries and not three.
        QCOMPARE(post("/rest/v1/tovrin_project_invites",
                      QJsonObject{{"project_id", "p-invited"}, {"owner_user_id", ownerId}, {"invite_code", "code-1"},
                                  {"invited_email", "bob@example.com"}}, ownerToken).status, 201);
    }

    void memberSeesTheSharedProjectOnly()
    {
        QTemporaryDir dir;
        ManualClock clock;
        Defaults defaults(dir.filePath("defaults.ini"));
        ProjectCloudStore store(&clock, &defaults, dir.filePath("ListCache"));
        FakeAccount account;
        account.signIn(QStringLiteral("demo"), demoToken, demoEmail);
        store.setAccount(&account);
        waitTask(store.reload(demoToken, demoEmail, true));
        QCOMPARE(store.message(), QString("Projects synced."));
        // The demo account's own seeded projects are listed too; of the owner's three, only the
        // one it is an active member of.
        QStringList ids;
        for (const ProjectRowData &project : store.projects())
            ids << project.id;
        // This check comes before the lookup below, where indexOf would give -1 for a missing id.
        // The ids were gathered in list order, so a position in ids is also a position in
        // store.projects().
        QVERIFY2(ids.contains("p-shared"), qPrintable(ids.join(',')));
        QVERIFY(!ids.contains("p-private") && !ids.contains("p-invited"));
        const ProjectRowData &row = store.projects().at(ids.indexOf("p-shared"));
        QCOMPARE(row.id, QString("p-shared"));
        QCOMPARE(row.cloud->viewerRole, QString("viewer"));
        QVERIFY(!row.cloud->viewerCanEdit);
        // the owner from the project's data first, then the demo account's own row
        QCOMPARE(row.cloud->members.size(), 2);
        // No member row was seeded for the owner; the entry stems from ownerEmail in the project's
        // data. It is counted in the subtitle as well, which gives 2 members from a single stored
        // row.
        QCOMPARE(row.cloud->members[0].role, QString("owner"));
        QCOMPARE(row.subtitle, QString::fromUtf8("0 meetings  \u2022  0 files  \u2022  2 members"));

        // the owner sees both of their projects
        account.accessToken = ownerToken;
        // The token is changed on the account and also passed to the reload, so that both name the
        // same user. The expected two are p-shared and p-private.
        waitTask(store.reload(ownerToken, "owner@example.com", true));
        QCOMPARE(store.projects().size(), 2);
        // Cache files are written below the temporary directory, so the writes have to end before
        // that directory is deleted at the end of the test.
        store.waitForCacheWrites();
    }

    void linksOpenOrExplain()
    {
        QTemporaryDir dir;
        ManualClock clock;
        Defaults defaults(dir.filePath("defaults.ini"));
        TovrinLinkInbox links(nullptr);
        NativeSessionStore sessions(clock, defaults, dir.filePath("ListCache"));
        ProjectCloudStore projects(&clock, &defaults, dir.filePath("ListCache"));
        FakeAccount account;
        account.accessToken = demoToken;
        account.email = demoEmail;
        projects.setAccount(&account);

        TovrinLinkOpener::Dependencies d;
        d.links = &links;
        // The two coroutines given to the opener finish at once: there is no account to prepare,
        // and any pause it asks for takes no time.
        d.prepareAccount = []() -> QCoro::Task<> { co_return; };
        d.account = &account;
        d.sessions = &sessions;
        d.projects = &projects;
        d.invitedEmail = TovrinLinkOpener::invitedEmailOf(SessionsClient(&account));
        d.sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        Navigator navigator;
        d.navigator = &navigator;
        TovrinLinkOpener opener(std::move(d));
        QStringList opened;
        // Each change of the stack is noted as "id/tab", so the list shows what was opened and
        // also how often. It is connected before start() so that no page is missed.
        connect(&navigator, &Navigator::stackChanged, this, [&opened, &navigator] {
            opened.append(navigator.current().id + "/" + navigator.current().tab);
        });
        opener.start();

        // The page opens on the link's tab (the window keeps it when it is the discussion).
        QVERIFY(links.open(QUrl("tovrin://open?project=p-shared&owner=" + ownerId + "&tab=discussion")));
        // open() just accepts the link, and the page follows from the event loop, hence the
        // retrying comparison.
        QTRY_COMPARE(opened, QStringList{"p-shared/discussion"});
        QCOMPARE(links.notice(), QString());

        QVERIFY(links.open(QUrl("tovrin://open?project=p-invited&owner=" + ownerId + "&invite=code-1")));
        QTRY_VERIFY(!links.notice().isEmpty());
        QCOMPARE(links.notice(), TovrinLinkOpener::inviteNotice("bob@example.com", demoEmail));

        QVERIFY(links.open(QUrl("tovrin://open?project=p-private&owner=" + ownerId + "&invite=wrong-code")));
        QTRY_VERIFY(!links.notice().isEmpty());
        // The project exists, but the demo account's membership is "removed" and the code matches
        // no invitation. With no invited address to name, the general sentence is expected.
        QCOMPARE(links.notice(), TovrinLinkOpener::goneNotice);
        // Still the one page from the first link: neither of the refused links may push anything.
        QCOMPARE(opened.size(), 1);
        projects.waitForCacheWrites();
        sessions.waitForCacheWrites();
    }
};

QTEST_GUILESS_MAIN(TestProjectLinksE2E)
#include "tst_projectlinks_e2e.moc"
