#include "app/ProjectScreens.h"

#include "app/AppServices.h"
#include "account/AccountStore.h"
#include "backend/stores/NativeSessionStore.h"
#include "classes/MacClassLectures.h"
#include "design/NotificationCenter.h"
#include "backend/projects/ProjectCloudStore.h"
#include "projects/ProjectDetailViewModel.h"
#include "projects/ProjectMembersViewModel.h"
#include "projects/ProjectMembership.h"
#include "projects/ProjectsViewModel.h"
#include "services/RecentActivityStore.h"

// Services a test installs may come without one: the first project screen makes it for them.
static ProjectMembership *membershipOf(AppServices &services)
{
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
    QPointer<AccountStore> store = services.accountStore();
    // Only the account store has the start-up and the profile read; a test's account has none.
    if (store && deps.account == store.data()) {
        deps.bootstrap = [store]() -> QCoro::Task<> {
            if (store)
                co_await store->bootstrapIfNeeded();
        };
        deps.refreshAccount = [store]() -> QCoro::Task<> {
            if (store)
                co_await store->refreshAccount();
        };
    }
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
    QPointer<AccountStore> store = services.accountStore();
    if (store && deps.account == store.data()) {
        deps.bootstrap = [store]() -> QCoro::Task<> {
            if (store)
                co_await store->bootstrapIfNeeded();
        };
    }
    QPointer<RecentActivityStore> recent = services.recentActivity();
    deps.markVisited = [recent](const QString &id) {
        if (recent)
            recent->markProjectNow(id);
    };
    deps.readDate = &RecentActivityStore::parseDate;
    QPointer<MacClassLectures> classes = services.classLectures();
    deps.canAddLectures = [classes](const QString &id) { return classes && classes->canAddLectures(id); };
    ProjectRowData row;
    row.id = projectId;
    row.title = title;
    if (isClass)
        row.projectType = QStringLiteral("class_series");
    if (deps.projects)
        row = ProjectDetailViewModel::liveRow(deps.projects->projects(), row);
    return new ProjectDetailViewModel(std::move(deps), row, tab, owner);
}

ProjectMembership *ProjectScreens::membershipFor(AppServices &services, QObject *parent)
{
    ProjectMembership::Dependencies deps;
    deps.account = services.account();
    deps.client = services.projectsClient();
    deps.projects = services.projectStore();
    QPointer<AccountStore> store = services.accountStore();
    if (store && deps.account == store.data()) {
        deps.bootstrap = [store]() -> QCoro::Task<> {
            if (store)
                co_await store->bootstrapIfNeeded();
        };
        deps.refreshAccount = [store]() -> QCoro::Task<> {
            if (store)
                co_await store->refreshAccount();
        };
    }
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
    return new ProjectMembersViewModel(std::move(deps), screen->currentProject(), owner);
}
