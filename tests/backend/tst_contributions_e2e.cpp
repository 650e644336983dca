// Member tasks against the local backend: the assignee completes and reopens their task, and
// nobody else may; work is assigned, edited by its creator or an admin, and a write made on an
// old copy meets the conflict sentence; the project store then shows what was written.
#include "backend/NativeCaptureError.h"
#include "LocalBackendFixture.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/NativeContribution.h"
#include "backend/projects/NativeContributionAPI.h"
#include "backend/projects/ProjectCloudStore.h"
#include "support/FakeAccount.h"
#include "support/WaitTask.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs a call that should fail and returns the sentence a user would be shown. If it succeeds,
// "<no failure>" matches none of the expected sentences, so the comparison fails and says why.
template<typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        waitTask(std::move(task));
    } catch (const std::exception &) {
        // std::current_exception() is only set while the exception is being handled, so this call
        // has to stay inside the catch block.
        return TovrinNativeCaptureAPI::sentenceFor(std::current_exception());
    }
    return QStringLiteral("<no failure>");
}

} // namespace

class TestContributionsE2E : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend{LocalBackendOptions().database("/rest/v1/")};
    QString demoToken, demoId, priyaToken;
    // The store is given pointers to the clock, the defaults and the account. Members are
    // destroyed in reverse order, so it has to stay declared after them.
    ManualClock clock;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Defaults> defaults;
    FakeAccount account;
    std::unique_ptr<ProjectCloudStore> store;

    // Reloads the store from the backend and picks the demo project, so each call sees the latest
    // writes. Without a match the row is empty, which is why tests check project.cloud before
    // using it.
    ProjectRowData launch()
    {
        waitTask(store->reload(demoToken, backend.demoEmail, true));
        for (const ProjectRowData &row : store->projects())
            if (row.title == "Product launch")
                return row;
        return {};
    }
    // Needs a project whose cloud part is set. An unknown title gives a default task, recognised
    // by its empty id.
    ProjectCloudTask taskTitled(const ProjectRowData &project, const QString &title)
    {
        for (const ProjectCloudTask &task : project.cloud->tasks)
            if (task.title == title)
                return task;
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(backend.start());
        clock.setNow(QDateTime::currentDateTimeUtc());
        const LocalBackendUser demo = backend.user();
        // Fetched once and used by every test, so this token and id have to stay valid across the
        // backend reset in init().
        demoToken = demo.accessToken;
        demoId = demo.id;
        QVERIFY(!demoToken.isEmpty());
    }
    void init()
    {
        // Restores the demo data before each test; otherwise a task completed in one test would
        // still be done in the next.
        QVERIFY(backend.reset(true));
        // The teammate's account comes with the demo data.
        priyaToken = backend.user("priya@example.com").accessToken;
        QVERIFY(!priyaToken.isEmpty());
        dir = std::make_unique<QTemporaryDir>();
        defaults = std::make_unique<Defaults>(dir->filePath("defaults.ini"));
        account.signIn(demoId, demoToken, backend.demoEmail);
        // Built anew in a fresh directory, so neither cached lists nor defaults carry over between
        // tests.
        store = std::make_unique<ProjectCloudStore>(&clock, defaults.get(), dir->filePath("ListCache"));
        store->setAccount(&account);
    }
    void cleanup()
    {
        // Pending writes go to the temporary directory, which the next init() replaces and so
        // deletes. They have to finish before the store is dropped.
        store->waitForCacheWrites();
        store.reset();
    }

    void completeATask()
    {
        const ProjectRowData project = launch();
        QVERIFY(project.cloud);
        const ProjectCloudTask mine = taskTitled(project, "Draft the launch e-mail");
        const ProjectCloudTask hers = taskTitled(project, "Collect beta quotes");
        // A missing title would give an empty id, and the saves below would then test something
        // else.
        QVERIFY(!mine.id.isEmpty() && !hers.id.isEmpty());
        QVERIFY(!mine.isDone());

        // An admin who is not the assignee may not complete it.
        QCOMPARE(failureOf(NativeContributionAPI::save(project, {{"id", hers.id}, {"title", hers.title}, {"status", "done"}},
                                                       hers.contributionVersion, demoToken)),
                 "Only the person this work is assigned to can complete it.");

        // Sends only id, title and status; whatever is left out keeps its stored value.
        const ProjectCloudTask done = waitTask(NativeContributionAPI::save(
            project, {{"id", mine.id}, {"title", mine.title}, {"status", "done"}}, mine.contributionVersion, demoToken));
        QVERIFY(done.isDone());
        QVERIFY(NativeContributionCalendar::timestamp(done.completedAt).isValid());
        // Each write gives the task a new version, and the next write has to name it. That is why
        // the reopening below passes the version from done and not the one from mine.
        QVERIFY(done.contributionVersion != mine.contributionVersion);
        QCOMPARE(done.owner, mine.owner); // merged: the assignee stays

        // The project's rows show it done; reopening clears the completion.
        const ProjectCloudTask listed = taskTitled(launch(), "Draft the launch e-mail");
        // Read back through a fresh reload, so this proves the stored state and not just the reply
        // to the save.
        QVERIFY(listed.isDone());
        QCOMPARE(listed.contributionVersion, done.contributionVersion);
        const ProjectCloudTask reopened = waitTask(NativeContributionAPI::save(
            project, {{"id", mine.id}, {"title", mine.title}, {"status", "open"}}, done.contributionVersion, demoToken));
        QVERIFY(!reopened.isDone());
        QCOMPARE(reopened.completedAt, "");
    }

    // Wraps the steps so that an unexpected exception is reported with its readable sentence. A
    // failed check inside returns from the steps only, so nothing that depends on them may follow
    // the call.
    void assignWorkAndMeetAConflict()
    {
        try {
            assignWorkSteps();
        } catch (const std::exception &) {
            QFAIL(qPrintable(TovrinNativeCaptureAPI::sentenceFor(std::current_exception())));
        }
    }

private:
    // Declared outside the private slots, so QTest does not run it as a test of its own.
    void assignWorkSteps()
    {
        const ProjectRowData project = launch();
        const QString id = "member-task-" + project.id + "-manual-1f0e2d3c-0000-4000-8000-00000000abcd";
        // The user id is left empty: the backend finds the assignee by e-mail, as the owner's name
        // in the reply shows.
        const QJsonObject fresh{{"id", id},
                                {"title", "Check the press list"},
                                {"status", "open"},
                                {"assignedEmail", "priya@example.com"},
                                {"assignedUserId", ""},
                                {"source", "member-manual"},
                                {"overviewStepRef", ""},
                                {"sourceSessionId", ""},
                                {"sourceSessionTitle", ""},
                                {"dueAt", ""},
                                {"dueText", "No deadline"}};
        // An empty version means the task should not exist yet. The first save therefore succeeds,
        // and the same empty version is refused once the task is there.
        const ProjectCloudTask assigned = waitTask(NativeContributionAPI::save(project, fresh, "", demoToken));
        QCOMPARE(assigned.owner, "Priya Natarajan");
        QCOMPARE(assigned.createdByUserId, demoId);

        // An edit on the copy before the assignment (no version) is refused.
        QJsonObject edit = fresh;
        edit["title"] = "Check the press list twice";
        QCOMPARE(failureOf(NativeContributionAPI::save(project, edit, "", demoToken)),
                 "Someone changed this work meanwhile. Refresh and try again.");
        // The assignee completes it on the current copy; the creator's older copy then conflicts.
        const ProjectCloudTask done = waitTask(NativeContributionAPI::save(
            project, {{"id", id}, {"title", fresh["title"]}, {"status", "done"}}, assigned.contributionVersion, priyaToken));
        QVERIFY(done.isDone());
        QCOMPARE(failureOf(NativeContributionAPI::save(project, edit, assigned.contributionVersion, demoToken)),
                 "Someone changed this work meanwhile. Refresh and try again.");
        edit["status"] = "done"; // the current copy's
        // The creator is not the assignee, yet may send "done" here, because the work is already
        // done and the save completes nothing. The time of completion stays the assignee's.
        const ProjectCloudTask edited =
            waitTask(NativeContributionAPI::save(project, edit, done.contributionVersion, demoToken));
        QCOMPARE(edited.title, "Check the press list twice");
        QCOMPARE(edited.completedAt, done.completedAt); // merged, never replaced

        // A member who neither assigned it nor administers the project may not change it.
        const QString leoToken = backend.signInDirectly("leo@example.com").value("access_token").toString();
        // This save names the current version, so the refusal comes from the member's missing
        // rights and not from a conflict.
        edit["title"] = "Leo's title";
        QCOMPARE(failureOf(NativeContributionAPI::save(project, edit, edited.contributionVersion, leoToken)),
                 "Only an admin or the person who assigned this work can change it.");
    }
};

QTEST_MAIN(TestContributionsE2E)
#include "tst_contributions_e2e.moc"
