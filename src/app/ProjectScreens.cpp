/*
 * Assembles the view models of the project screens by filling each one's Dependencies from the
 * shared AppServices and handing the result to the caller's owner. Account work is passed in as
 * coroutines built by accountSteps(), and visits as callbacks that tolerate a store that has gone.
 * The detail screen and its members sheet both go through membershipOf(), so they work on the one
 * membership object kept in the services. That object is created when the first of them needs it.
 */
#include "app/ProjectScreens.h"

#include "app/AppServices.h"
#include "backend/AccountSession.h"
#include "backend/stores/NativeSessionStore.h"
#include "classes/MacClassLectures.h"
#include "design/NotificationCenter.h"
#include "backend/projects/ProjectCloudStore.h"
#include "projects/ProjectDetailViewModel.h"
#include "projects/ProjectMembersViewModel.h"
#include "projects/ProjectMembership.h"
#include "projects/ProjectsViewModel.h"
#include "services/RecentActivityStore.h"

// The account's one-time start-up and its profile read, as every account session offers them
// (the signed-in account runs them; a test's account does what the test set).
static void accountSteps(AccountSession *account, std::function<QCoro::Task<>()> &bootstrap,
                         std::function<QCoro::Task<>()> &refreshAccount)
{
    // Without an account both functions stay empty, so whoever receives them has to test them
    // before calling.
    if (!account)
        return;
    // A screen may run these steps after the account object is destroyed; the guarded pointer then
    // turns them into tasks that finish without doing anything.
    QPointer<AccountSession> held = account;
    bootstrap = [held]() -> QCoro::Task<> {
        if (held)
            co_await held->bootstrapIfNeeded();
    };
    refreshAccount = [held]() -> QCoro::Task<> {
        if (held)
            co_await held->refreshAccount();
    };
}

// Services a test installs may come without one: the first project screen makes it for them.
static ProjectMembership *membershipOf(AppServices &services)
{
    // The services are passed as parent instead of the screen's owner, because the object is
    // shared and must not go away with the screen that happened to ask first.
    if (!services.projectMembership())
        services.setProjectMembership(ProjectScreens::membershipFor(services, &services));
    return services.projectMembership();
}

ProjectsViewModel *ProjectScreens::projectsPage(bool isRootTab, QObject *owner) const
{
    AppServices &services = AppServices::shared();
    ProjectsViewModel::Dependencies deps;
    deps.account = services.account();
    deps.client = services.projectsClient();
    deps.projects = services.projectStore();
    deps.navigator = &services.navigator();
    // Has to follow the assignment of deps.account, which it reads to build both steps.
    accountSteps(deps.account, deps.bootstrap, deps.refreshAccount);
    // Guarded because the callback lives in the view model and can be called after the store is
    // gone; the visit is then not recorded.
    QPointer<RecentActivityStore> recent = services.recentActivity();
    deps.markVisited = [recent](const QString &projectId) {
        if (recent)
            recent->markProjectNow(projectId);
    };
    return new ProjectsViewModel(std::move(deps), isRootTab, owner);
}

ProjectDetailViewModel *ProjectScreens::open(const QString &projectId, const QString &tab, const QString &title,
                                             bool isClass, QObject *owner) const
{
    AppServices &services = AppServices::shared();
    ProjectDetailViewModel::Dependencies deps;
    deps.account = services.account();
    deps.client = services.projectsClient();
    deps.projects = services.projectStore();
    deps.sessions = services.sessionStore();
    deps.navigator = &services.navigator();
    deps.notices = &NotificationCenter::shared();
    deps.asks = services.asksStore();
    deps.membership = membershipOf(services);
    std::function<QCoro::Task<>()> refreshAccount; // the screen reads no profile
    accountSteps(deps.account, deps.bootstrap, refreshAccount);
    QPointer<RecentActivityStore> recent = services.recentActivity();
    deps.markVisited = [recent](const QString &id) {
        if (recent)
            recent->markProjectNow(id);
    };
    deps.readDate = &RecentActivityStore::parseDate;
    QPointer<MacClassLectures> classes = services.classLectures();
    // Answers false when there is no lectures object, or once it has been destroyed.
    deps.canAddLectures = [classes](const QString &id) { return classes && classes->canAddLectures(id); };
    // Fallback row made from the caller's values. With no project store it is used as it stands:
    // an id, a title and, for a class, the "class_series" type.
    ProjectRowData row;
    row.id = projectId;
    row.title = title;
    if (isClass)
        row.projectType = QStringLiteral("class_series");
    // Must run before deps is moved into the view model below, since it reads the store through
    // deps.
    if (deps.projects)
        row = ProjectDetailViewModel::liveRow(deps.projects->projects(), row);
    return new ProjectDetailViewModel(std::move(deps), row, tab, owner);
}

ProjectMembership *ProjectScreens::membershipFor(AppServices &services, QObject *parent)
{
    // Uses the services passed in, not the shared ones, so membershipOf() gets an object built
    // over the same services it is stored in.
    ProjectMembership::Dependencies deps;
    deps.account = services.account();
    deps.client = services.projectsClient();
    deps.projects = services.projectStore();
    accountSteps(deps.account, deps.bootstrap, deps.refreshAccount);
    // Captures nothing and looks the notification center up at call time, so it holds no pointer
    // that could go stale.
    deps.postAccountChanged = [] { emit NotificationCenter::shared().tovrinAccountChanged(); };
    return new ProjectMembership(std::move(deps), parent);
}

ProjectMembersViewModel *ProjectScreens::members(ProjectDetailViewModel *screen, QObject *owner) const
{
    if (!screen)
        return nullptr;
    AppServices &services = AppServices::shared();
    ProjectMembersViewModel::Dependencies deps;
    deps.account = services.account();
    deps.projects = services.projectStore();
    deps.membership = membershipOf(services);
    // The project is asked of the screen at this moment, so the sheet starts from what the screen
    // holds now and not from the row it was opened with.
    return new ProjectMembersViewModel(std::move(deps), screen->currentProject(), owner);
}
