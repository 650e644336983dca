// The project store against the local backend: the database service's tables stand in for a
// failed rows read and show the same projects; a creation survives a read that lacks it; only
// admins invite, and a class stops at four members besides its owner.
#include "backend/NativeCaptureError.h"
#include "LocalBackendFixture.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudAPI.h"
#include "backend/projects/ProjectCloudStore.h"
#include "support/FakeAccount.h"
#include "support/WaitTask.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList sortedIds(const QList<ProjectRowData> &rows)
{
    QStringList out;
    for (const ProjectRowData &row : rows)
        out.append(row.id);
    out.sort();
    return out;
}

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

const ProjectRowData *named(const QList<ProjectRowData> &rows, const QString &title)
{
    for (const ProjectRowData &row : rows) {
        if (row.title == title)
            return &row;
    }
    return nullptr;
}

} // namespace

class TestProjectStoreE2E : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend{LocalBackendOptions().database("/rest/v1/")};
    QString demoToken;
    QString demoId;
    QString demoEmail;
    ManualClock clock;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Defaults> defaults;
    FakeAccount account;

    std::unique_ptr<ProjectCloudStore> makeStore()
    {
        auto store = std::make_unique<ProjectCloudStore>(&clock, defaults.get(), dir->filePath("ListCache"));
        store->setAccount(&account);
        store->services().fallbackRows = [](QString token) { return ProjectCloudAPI::directSupabaseRows(std::move(token)); };
        return store;
    }

    QString signUp(const QString &email)
    {
        const auto signup = backend.request("POST", "/auth/v1/signup",
                                            QJsonDocument(QJsonObject{{"email", email}, {"password", "pass-" + email}})
                                                .toJson(QJsonDocument::Compact),
                                            {{"apikey", backend.anonKey.toUtf8()}});
        return signup.json().value("access_token").toString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(backend.start());
        // The seeded deadlines are dated from the backend's clock, which is the real one.
        clock.setNow(QDateTime::currentDateTimeUtc());
        Clock::setShared(&clock);
        const LocalBackendUser demo = backend.user();
        demoToken = demo.accessToken;
        demoId = demo.id;
        demoEmail = backend.demoEmail;
        QVERIFY(!demoToken.isEmpty() && !demoId.isEmpty());
    }
    void init()
    {
        QVERIFY(backend.reset(true));
        dir = std::make_unique<QTemporaryDir>();
        defaults = std::make_unique<Defaults>(dir->filePath("defaults.ini"));
        account.signIn(demoId, demoToken, demoEmail);
    }
    void cleanupTestCase()
    {
        Clock::setShared(nullptr);
    }

    void fallbackShowsTheSameProjects()
    {
        auto store = makeStore();
        waitTask(store->reload(demoToken, demoEmail, true));
        QCOMPARE(store->message(), QString("Projects synced."));
        const QList<ProjectRowData> fromBackend = store->projects();
        // The seeded projects: owned, a class and a teammate's one the demo account is in.
        const ProjectRowData *launch = named(fromBackend, "Product launch");
        QVERIFY(launch && named(fromBackend, "Cell Biology") && named(fromBackend, "Field interviews"));
        QCOMPARE(named(fromBackend, "Cell Biology")->subtitle, QString::fromUtf8("Class Series \u00b7 3 lectures"));
        QVERIFY(launch->cloud->viewerIsAdmin);
        QCOMPARE(launch->cloud->files.size(), 3); // the projects demo's files and the timeline demo's
        QCOMPARE(launch->cloud->tasks.size(), 12); // two member tasks and the contributions demo's ten
        QCOMPARE(launch->cloud->decisions.size(), 2);
        QCOMPARE(launch->cloud->dataTimeline.size(), 7); // two of the projects demo, five of the timeline demo
        QCOMPARE(launch->cloud->chatHistory.size(), 2);
        // Members: the owner, the active and invited rows, and the one extra of the project's data
        // that is neither a repeat of a row nor a removed person.
        QStringList memberNames;
        for (const ProjectCloudMember &m : launch->cloud->members)
            memberNames << m.name;
        QCOMPARE(memberNames, (QStringList{demoEmail.section('@', 0, 0), "Priya Natarajan", "Leo Hartmann", "Sam Okafor"}));
        QVERIFY(!named(fromBackend, "Field interviews")->cloud->viewerIsAdmin);
        bool budgetListed = false;
        for (const AttentionRowData &item : store->attentionItems())
            budgetListed = budgetListed || item.title == QLatin1String("Send the budget to finance");
        QVERIFY(budgetListed);

        QVERIFY(backend.fail(QJsonObject{{"path", "/api/cloud-rows"}, {"status", 503}, {"count", -1}}));
        auto fallback = makeStore();
        waitTask(fallback->reload(demoToken, demoEmail, true));
        QCOMPARE(fallback->message(), QString("Projects synced."));
        QCOMPARE(sortedIds(fallback->projects()), sortedIds(fromBackend));
        const ProjectRowData *viaTables = named(fallback->projects(), "Product launch");
        QVERIFY(viaTables);
        // The service pages its tables in its own stable order, so rows may come in another order.
        const auto byEmail = [](QList<ProjectCloudMember> members) {
            std::sort(members.begin(), members.end(),
                      [](const ProjectCloudMember &a, const ProjectCloudMember &b) { return a.email < b.email; });
            return members;
        };
        const auto byId = [](QList<ProjectCloudFile> files) {
            std::sort(files.begin(), files.end(), [](const ProjectCloudFile &a, const ProjectCloudFile &b) { return a.id < b.id; });
            return files;
        };
        QCOMPARE(byEmail(viaTables->cloud->members), byEmail(launch->cloud->members));
        QCOMPARE(byId(viaTables->cloud->files), byId(launch->cloud->files));
        store->waitForCacheWrites();
        fallback->waitForCacheWrites();
    }

    void creationSurvivesAReadThatLacksIt()
    {
        auto store = makeStore();
        waitTask(store->reload(demoToken, demoEmail, true));
        const qsizetype before = store->projects().size();
        const ProjectRowData created =
            waitTask(store->createProject("Thesis", "Chapter two", "research", demoToken, demoId, demoEmail));
        QCOMPARE(store->projects().first().id, created.id);

        // The server is a moment behind: its rows lack the project for now.
        QVERIFY(backend.request("DELETE", "/rest/v1/tovrin_projects?id=eq." + created.id, {},
                                {{"apikey", backend.anonKey.toUtf8()}, {"Authorization", "Bearer " + demoToken.toUtf8()}})
                    .status
                < 300);
        waitTask(store->reload(demoToken, demoEmail, true));
        QCOMPARE(store->projects().size(), before + 1);
        QCOMPARE(store->projects().first().id, created.id);
        clock.advance(121'000);
        waitTask(store->reload(demoToken, demoEmail, true));
        QCOMPARE(store->projects().size(), before);
        store->waitForCacheWrites();
    }

    void inviteAsAdminOnlyAndWithinTheClassLimit()
    {
        auto store = makeStore();
        waitTask(store->reload(demoToken, demoEmail, true));
        const ProjectRowData launch = *named(store->projects(), "Product launch");

        const ProjectInviteResult result =
            waitTask(store->inviteMember(launch, " Nia.Okafor@Example.com ", "", demoToken, demoEmail));
        QCOMPARE(result.member->email, QString("nia.okafor@example.com"));
        QCOMPARE(result.member->name, QString("Nia Okafor"));
        QCOMPARE(result.member->status, QString("invited"));
        QVERIFY(!result.notice.isEmpty());
        QVERIFY(!result.inviteWarning.isEmpty()); // nobody has this address yet
        const ProjectRowData *after = named(store->projects(), "Product launch");
        QVERIFY(std::any_of(after->cloud->members.begin(), after->cloud->members.end(),
                            [](const ProjectCloudMember &m) { return m.email == QLatin1String("nia.okafor@example.com"); }));

        // A plain member of a teammate's project may not invite.
        const ProjectRowData field = *named(store->projects(), "Field interviews");
        QCOMPARE(failureOf(ProjectCloudAPI::inviteMember(field, "x@example.com", "", demoToken)),
                 QString("Only the project's admins can invite members."));

        // A class: four members besides its owner (the demo teammate and three more), then no
        // more; inviting one of them again is fine.
        const ProjectRowData biology = *named(store->projects(), "Cell Biology");
        for (int i = 1; i <= 3; ++i)
            waitTask(ProjectCloudAPI::inviteMember(biology, QString("student%1@example.com").arg(i), "", demoToken));
        QCOMPARE(failureOf(ProjectCloudAPI::inviteMember(biology, "student4@example.com", "", demoToken)),
                 QString("A class can have at most 4 members besides its owner."));
        QCOMPARE(waitTask(ProjectCloudAPI::inviteMember(biology, "Student2@example.com", "", demoToken)).member->email,
                 QString("student2@example.com"));

        // Another account cannot write project rows for the demo account.
        const QString other = signUp("other@example.com");
        QVERIFY(!other.isEmpty());
        const auto refused = backend.request(
            "POST", "/api/project-sync-rows",
            QJsonDocument(QJsonObject{{"rows", QJsonArray{QJsonObject{{"id", "project-x"}, {"name", "X"}, {"user_id", demoId}}}}})
                .toJson(QJsonDocument::Compact),
            {{"Authorization", "Bearer " + other.toUtf8()}, {"Content-Type", "application/json"}});
        QCOMPARE(refused.status, 403);
        store->waitForCacheWrites();
    }
};

QTEST_GUILESS_MAIN(TestProjectStoreE2E)
#include "tst_projectstore_e2e.moc"
