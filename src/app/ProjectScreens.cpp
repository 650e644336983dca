#include "app/ProjectScreens.h"

#include "app/AppServices.h"
#include "projects/ProjectsViewModel.h"
#include "services/RecentActivityStore.h"

ProjectsViewModel *ProjectScreens::projectsPage(bool isRootTab, QObject *owner) const
{
    AppServices &services = AppServices::shared();
    ProjectsViewModel::Dependencies deps;
    deps.account = services.account();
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
