// The project screen's writes against the local backend: role changes, removal, leaving,
// deletion and the content language, done by an admin and refused for a plain member, with
// the store reloaded after each success and nothing changed after a refusal.
#include "backend/NativeCaptureError.h"
#include "LocalBackendFixture.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudStore.h"
#include "projects/ProjectDetailViewModel.h"
#include "projects/ProjectMembersViewModel.h"
#include "projects/ProjectMembership.h"
#include "support/FakeAccount.h"
#include "support/WaitTask.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns a copy of the first row with this title, so the result stays valid when a reload
// replaces the store's list. An unknown title gives nullopt; callers that dereference at once rely
// on init() having checked both seeded titles.
std::optional<ProjectRowData> named(const QList<ProjectRowData> &rows, const QString &title)
{
    for (const ProjectRowData &row : rows)
        if (row.title == title)
            return row;
    return std::nullopt;
}

// An absent row, a row without a cloud snapshot and an unknown name all end in nullopt. A "not
// found" result therefore proves a removal just when the project itself is known to be there
// still.
std::optional<ProjectCloudMember> memberNamed(const std::optional<ProjectRowData> &row, const QString &name)
{
    if (row && row->cloud)
        for (const ProjectCloudMember &member : row->cloud->members)
            if (member.name == name)
                return member;
    return std::nullopt;
}

} // namespace

// Runs the view models of the project screen and the members sheet against one backend process
// that is reset before every test. The models made by members() and screen() share the store, the
// account and the ProjectMembership, and this is how a write started in one becomes visible in
// another. Tests either await a model's task directly with waitTask, or use the confirm methods,
// which return at once, and then let the event loop run until the outcome shows.
class TestProjectMembersE2E : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend{LocalBackendOptions().database("/rest/v1/")};
    QString demoToken;
    QString demoId;
    ManualClock clock;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<ProjectCloudStore> store;
    std::unique_ptr<ProjectMembership> membership;
    FakeAccount account;
    // Counts the calls of postAccountChanged. In these tests a completed leave raises it by one;
    // role changes, removals of others and failed writes leave it at 0.
    int accountNotices = 0;

    // Builds a new sheet on each call, with the row as it was when the sheet opened. Two sheets on
    // one project have just the injected objects in common, which memberLeaves() uses to look at a
    // running leave from a second sheet.
    std::unique_ptr<ProjectMembersViewModel> members(const ProjectRowData &row)
    {
        ProjectMembersViewModel::Dependencies deps;
        deps.account = &account;
        deps.projects = store.get();
        deps.membership = membership.get();
        return std::make_unique<ProjectMembersViewModel>(deps, row);
    }
    std::unique_ptr<ProjectDetailViewModel> screen(const ProjectRowData &row)
    {
        ProjectDetailViewModel::Dependencies deps;
        deps.account = &account;
        deps.projects = store.get();
        deps.membership = membership.get();
        return std::make_unique<ProjectDetailViewModel>(deps, row, QString());
    }
    // Looks in the store's present list on each call, so a check after a write sees the store's
    // new state and not the row a model was opened with.
    std::optional<ProjectRowData> project(const QString &title) const { return named(store->projects(), title); }

private slots:
    void initTestCase()
    {
        QVERIFY(backend.start());
        // The manual clock does not run by itself; it is set to the real time once and then
        // shared, so code asking for the shared clock sees the same time as the store.
        clock.setNow(QDateTime::currentDateTimeUtc());
        Clock::setShared(&clock);
        const LocalBackendUser demo = backend.user();
        demoToken = demo.accessToken;
        demoId = demo.id;
        QVERIFY(!demoToken.isEmpty() && !demoId.isEmpty());
    }
    void init()
    {
        // The tests delete, leave and edit the seeded projects, so each starts from restored data.
        // The token from initTestCase() is used again after every reset.
        QVERIFY(backend.reset(true));
        dir = std::make_unique<QTemporaryDir>();
        defaults = std::make_unique<Defaults>(dir->filePath("defaults.ini"));
        // Signing in belongs here and not in initTestCase() because signedOutWritesFail() leaves
        // the account signed out.
        account.signIn(demoId, demoToken, backend.demoEmail);
        // The defaults file and the list cache lie in the new directory, so nothing saved by an
        // earlier test can fill the list.
        store = std::make_unique<ProjectCloudStore>(&clock, defaults.get(), dir->filePath("ListCache"));
        store->setAccount(&account);
        ProjectMembership::Dependencies deps;
        deps.account = &account;
        deps.projects = store.get();
        deps.postAccountChanged = [this] { ++accountNotices; };
        membership = std::make_unique<ProjectMembership>(deps);
        accountNotices = 0;
        waitTask(store->reload(demoToken, backend.demoEmail, true));
        // Guards the tests below, which dereference project("...") for these two titles without
        // checking.
        QVERIFY(project("Product launch") && project("Field interviews"));
    }
    // The shared pointer refers to a member of this object, so it must be cleared before the
    // object and its clock are destroyed.
    void cleanupTestCase() { Clock::setShared(nullptr); }

    // An admin flips a member's role both ways and removes an invited member.
    void adminChangesRolesAndRemoves()
    {
        auto sheet = members(*project("Product launch"));
        // A copy that keeps the role from before the change. The second changeRole() below is
        // therefore given a member read anew from the store; passing priya again would hand over
        // the outdated role.
        const ProjectCloudMember priya = *memberNamed(project("Product launch"), "Priya Natarajan");
        QVERIFY(sheet->canManageMember(*project("Product launch"), true, backend.demoEmail, priya));
        waitTask(sheet->changeRole(priya));
        QCOMPARE(sheet->status(), QString("Priya Natarajan is now a member."));
        // No reload is called here: when the task has ended, the store must already hold the new
        // role. The role is lowered first, so its letter case does not matter.
        QCOMPARE(memberNamed(project("Product launch"), "Priya Natarajan")->role.toLower(), QString("member"));
        waitTask(sheet->changeRole(*memberNamed(project("Product launch"), "Priya Natarajan")));
        QCOMPARE(sheet->status(), QString("Priya Natarajan is now a project admin."));
        QCOMPARE(memberNamed(project("Product launch"), "Priya Natarajan")->role.toLower(), QString("admin"));

        const ProjectCloudMember leo = *memberNamed(project("Product launch"), "Leo Hartmann");
        // Removal takes two steps: the request keeps the member as pending and gives the name for
        // the question, and closeRemove(true) answers it. The pending state ends at once while the
        // write goes on, so the status is waited for.
        sheet->requestRemove(leo.id);
        QCOMPARE(sheet->pendingRemoveName(), QString("Leo Hartmann"));
        sheet->closeRemove(true);
        QVERIFY(!sheet->hasPendingRemove());
        QTRY_COMPARE(sheet->status(), QString("Leo Hartmann was removed from the project."));
        QVERIFY(!memberNamed(project("Product launch"), "Leo Hartmann"));
        QCOMPARE(accountNotices, 0);
    }

    // A plain member is refused every admin write, and nothing changes.
    void memberIsRefused()
    {
        const ProjectRowData field = *project("Field interviews");
        QVERIFY(!ProjectDetailViewModel::isAdmin(field));
        // A made-up member, not one from the backend. The refusal has to come from the demo
        // account's own role, whoever the target is.
        ProjectCloudMember owner;
        owner.id = "someone";
        owner.name = "Priya";
        owner.email = "priya@example.com";
        auto sheet = members(field);
        QVERIFY(sheet->canLeave());
        QVERIFY(!sheet->showsInvite());
        waitTask(sheet->changeRole(owner));
        QCOMPARE(sheet->status(), QString("Only the project's admins can change roles."));
        waitTask(sheet->remove(owner));
        QCOMPARE(sheet->status(), QString("Only the project's admins can remove members."));

        auto detail = screen(field);
        // Watches that a refused deletion does not close the screen, as a successful one would.
        QSignalSpy dismissed(detail.get(), &ProjectDetailViewModel::dismissRequested);
        waitTask(detail->deleteProject());
        QCOMPARE(detail->projectActionMessage(), QString("Only the project's admins can delete it."));
        QCOMPARE(dismissed.size(), 0);
        waitTask(detail->setProjectLanguage("de"));
        QCOMPARE(detail->projectActionMessage(), QString("Only the project's admins can change its language."));
        // Fetches the rows from the backend again, so the checks below cover what is stored there
        // and not just a local list that was left alone.
        waitTask(store->reload(demoToken, backend.demoEmail, true));
        QVERIFY(project("Field interviews"));
        QCOMPARE(project("Field interviews")->cloud->contentLanguage, QString());
    }

    // Leaving: the project goes from the list at once, the notice is posted once, and the
    // project screen closes once; a second sheet on the project shows the leave running.
    void memberLeaves()
    {
        auto detail = screen(*project("Field interviews"));
        QSignalSpy dismissed(detail.get(), &ProjectDetailViewModel::dismissRequested);
        auto sheet = members(*project("Field interviews"));
        sheet->setShowLeaveConfirm(true);
        // Returns before the backend has answered. The three checks that follow run without the
        // event loop in between, so they see the leave while it is still under way.
        sheet->confirmLeave();
        QVERIFY(!sheet->showLeaveConfirm());
        QVERIFY(sheet->isLeaving());
        QVERIFY(members(*project("Field interviews"))->isLeaving());
        // This wait runs the event loop. Once the screen has been told to close, the leaving flag
        // must be down, the notice posted and the row gone, so the remaining checks need no
        // waiting.
        QTRY_COMPARE(dismissed.size(), 1);
        QVERIFY(!sheet->isLeaving());
        QCOMPARE(accountNotices, 1);
        QVERIFY(!project("Field interviews"));
        QCOMPARE(sheet->status(), QString());
    }

    // The members sheet closes (its model goes) while its write is on the way: the write still
    // ends as it would with the sheet open, and the store and the project screen follow it.
    void sheetClosedMidRequest_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("projectTitle");
        QTest::addColumn<QString>("memberName");
        // Leaving concerns the signed-in account itself, so this row names no member.
        QTest::newRow("leave") << "leave" << "Field interviews" << "";
        QTest::newRow("role change") << "role" << "Product launch" << "Priya Natarajan";
        QTest::newRow("removal") << "remove" << "Product launch" << "Leo Hartmann";
    }
    void sheetClosedMidRequest()
    {
        QFETCH(QString, action);
        QFETCH(QString, projectTitle);
        QFETCH(QString, memberName);
        // Kept as the state before the write; the removal case later compares the member count
        // with it.
        const ProjectRowData opened = *project(projectTitle);
        auto detail = screen(opened);
        QSignalSpy dismissed(detail.get(), &ProjectDetailViewModel::dismissRequested);
        QSignalSpy reloaded(store.get(), &ProjectCloudStore::projectsChanged);
        auto sheet = members(opened);
        // For "leave" the name is empty and the result is not used. The other two cases
        // dereference it, so their names have to be in the seeded project.
        const std::optional<ProjectCloudMember> member = memberNamed(opened, memberName);
        if (action == "leave") {
            sheet->setShowLeaveConfirm(true);
            sheet->confirmLeave();
        } else if (action == "role") {
            // Takes an id and is not awaited, unlike changeRole() in the test above, so the write
            // is still running when the sheet is destroyed.
            sheet->changeRoleOf(member->id);
        } else {
            sheet->requestRemove(member->id);
            sheet->closeRemove(true);
        }
        // "Done": the sheet goes before the backend has answered.
        QCOMPARE(reloaded.size(), 0);
        sheet.reset();

        if (action == "leave") {
            QTRY_COMPARE(dismissed.size(), 1);
            QVERIFY(!project(projectTitle));
            QCOMPARE(accountNotices, 1);
            // After a leave the project is no longer in the list, so the member checks below would
            // have nothing to look at.
            return;
        }
        if (action == "role") {
            // Asks the screen and not the store. The screen was opened with the old row, so the
            // new role shows that it follows the store's reload even though the sheet that began
            // the write is gone.
            QTRY_COMPARE(memberNamed(detail->currentProject(), memberName)->role.toLower(), QString("member"));
        } else {
            QTRY_VERIFY(!memberNamed(detail->currentProject(), memberName));
            QCOMPARE(detail->memberCount(), opened.cloud->members.size() - 1);
        }
        // Changing or removing somebody else must not close the project screen, in contrast to
        // leaving.
        QCOMPARE(dismissed.size(), 0);
        QCOMPARE(accountNotices, 0);
    }

    // Signed out, the writes fail before any request and nothing is reloaded.
    void signedOutWritesFail()
    {
        // The sheet is opened while still signed in, so the sign-out happens beneath an open
        // sheet. leave() is awaited directly, and when it has ended the leaving flag must be down
        // again, or the sheet would stay busy.
        auto sheet = members(*project("Product launch"));
        account.signOut();
        waitTask(sheet->leave());
        QCOMPARE(sheet->status(), QString("Sign in before changing the project."));
        QVERIFY(!sheet->isLeaving());
        QCOMPARE(accountNotices, 0);
    }

    // Covers the same two writes that memberIsRefused() sees turned down, here on a project the
    // demo account administers. Success leaves the action message empty; that message is for
    // refusals and failures.
    void adminSetsLanguageAndDeletes()
    {
        auto detail = screen(*project("Product launch"));
        waitTask(detail->setProjectLanguage("de"));
        QCOMPARE(detail->projectActionMessage(), QString());
        QCOMPARE(project("Product launch")->cloud->contentLanguage, QString("de"));
        // An empty string takes the language away again, and the store then reports an empty
        // contentLanguage, just as for a project that never had one.
        waitTask(detail->setProjectLanguage(""));
        QCOMPARE(project("Product launch")->cloud->contentLanguage, QString());

        QSignalSpy dismissed(detail.get(), &ProjectDetailViewModel::dismissRequested);
        detail->setShowDeleteProjectConfirm(true);
        // The confirmation closes at once and the deletion runs on. The screen's request to close
        // is the sign that it is done, and by then the row must have left the store.
        detail->confirmDelete();
        QVERIFY(!detail->showDeleteProjectConfirm());
        QTRY_COMPARE(dismissed.size(), 1);
        QVERIFY(!project("Product launch"));
        QCOMPARE(detail->projectActionMessage(), QString());
    }
};

// No window is needed, so a core application is enough; it supplies the event loop that the QTRY
// checks and the awaited tasks run on.
QTEST_GUILESS_MAIN(TestProjectMembersE2E)
#include "tst_projectmembers_e2e.moc"
