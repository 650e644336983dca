// The projects page's create flow against the local backend: the demo account's list loads,
// a second press while a creation runs sends nothing more, the new project opens at once, and
// the forced read that follows lists it once.
#include "FakeAccount.h"

#include "LocalBackendFixture.h"
#include "navigation/Navigator.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudStore.h"
#include "projects/ProjectsViewModel.h"
#include "support/WaitTask.h"

#include <QTemporaryDir>
#include <QTest>

class TestProjectsPageE2E : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend;

    static int titled(const QList<ProjectRowData> &rows, const QString &title)
    {
        return int(std::count_if(rows.begin(), rows.end(), [&](const ProjectRowData &r) { return r.title == title; }));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(backend.start());
    }

    void createOpensTheNewProjectOnce()
    {
        const LocalBackendUser demo = backend.user();
        const QString token = demo.accessToken;
        const QString userId = demo.id;
        QVERIFY(!token.isEmpty() && !userId.isEmpty());

        QTemporaryDir dir;
        ManualClock clock;
        Defaults defaults(dir.filePath("defaults.ini"));
        ProjectCloudStore store(&clock, &defaults, dir.filePath("ListCache"));
        FakeAccount account;
        account.signIn(userId, token, backend.demoEmail);
        store.setAccount(&account);
        Navigator navigator;
        QStringList visited;
        ProjectsViewModel::Dependencies d;
        d.account = &account;
        d.projects = &store;
        d.navigator = &navigator;
        d.markVisited = [&](const QString &id) { visited << id; };
        ProjectsViewModel page(std::move(d), true);

        page.appear();
        QTRY_VERIFY_WITH_TIMEOUT(store.hasLoaded(), 20000);
        QVERIFY(!page.hasStatus());
        const int before = int(store.projects().size());
        QVERIFY(before > 0); // the demo account's seeded projects

        page.beginCreateProject();
        ProjectCreateFlow *flow = page.creator();
        flow->setDraftName("Field notes");
        flow->setDraftGoal("Interviews in March");
        flow->confirmCreate();
        flow->confirmCreate();
        QVERIFY(flow->isCreating());
        QTRY_VERIFY_WITH_TIMEOUT(!flow->isCreating(), 20000);
        QCOMPARE(flow->createMessage(), QString("Creating project..."));
        QVERIFY(!flow->showCreate());
        QCOMPARE(navigator.current().kind, Destination::Kind::Project);
        QVERIFY(navigator.current().id.startsWith("project-"));
        QCOMPARE(navigator.current().title, QString("Field notes"));
        QCOMPARE(visited, QStringList{navigator.current().id});

        // The forced read after it: the server's list holds the project once.
        QTRY_VERIFY_WITH_TIMEOUT(!store.isRefreshing(), 20000);
        QCOMPARE(titled(store.projects(), "Field notes"), 1);
        QCOMPARE(int(store.projects().size()), before + 1);
        clock.advance(121 * 1000); // past the time a created project is kept without the server
        store.services().createProject = nullptr; // nothing more may be created
        waitTask(store.reload(token, backend.demoEmail, true));
        QCOMPARE(titled(store.projects(), "Field notes"), 1);
        store.waitForCacheWrites();
    }
};

QTEST_MAIN(TestProjectsPageE2E)
#include "tst_projectspage_e2e.moc"
