/*
 * Wires the project screens' view models to the application's services. Each factory method calls
 * parts() for a fresh reading of the context, copies what its view model needs into a Dependencies
 * struct and hands that over together with the owner. accountSteps() adds the account's
 * coroutines, and parts() makes sure there is a membership owner. That fallback owner is the one
 * thing kept between calls.
 */
#include "projects/ProjectScreens.h"

#include "backend/AccountSession.h"
#include "backend/projects/ProjectCloudStore.h"
#include "design/NotificationCenter.h"
#include "projects/ProjectDetailViewModel.h"
#include "projects/ProjectMembersViewModel.h"
#include "projects/ProjectMembership.h"
#include "projects/ProjectsViewModel.h"
#include "services/RecentActivityStore.h"
#include "services/ScreenContext.h"
#include "navigation/Navigator.h"
#include "backend/projects/ProjectAsksStore.h"
#include "backend/stores/NativeSessionStore.h"

// The account's one-time start-up and its profile read, as every account session offers them
// (the signed-in account runs them; a test's account does what the test set).
static void accountSteps(AccountSession *account, std::function<QCoro::Task<>()> &bootstrap,
                         std::function<QCoro::Task<>()> &refreshAccount)
{
    // Without an account both functions stay empty, so whoever receives them has to test them
    // before calling.
    if (!account)
        return;
    // The lambdas hold a QPointer instead of the raw pointer, because they are stored in view
    // models and may be called after the account has gone; they then do nothing.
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

ProjectScreens::ProjectScreens(ScreenContext *context, QObject *parent) : QObject(parent), m_context(context) {}

ProjectScreens::Parts ProjectScreens::parts() const
{
    Parts parts;
    if (m_context) {
        const ScreenContext::Parts &context = m_context->parts();
        parts.account = context.account;
        parts.client = context.projectsClient;
        parts.projects = context.projects;
        parts.sessions = context.sessions;
        parts.asks = context.asks;
        parts.navigator = context.navigator;
        parts.notices = context.notices;
        parts.membership = context.membership;
        QPointer<RecentActivityStore> recent = context.recent;
        // An empty markVisited means there is no store to record in. The lambda tests the pointer
        // again, since it can outlive the store.
        if (recent)
            parts.markVisited = [recent](const QString &projectId) {
                if (recent)
                    recent->markProjectNow(projectId);
            };
    }
    // A context without a membership owner gets one on first need, and later calls reuse it, so
    // the screens made here share its marks of running leaves. It becomes a child of this object,
    // which is why the const method has to cast.
    if (!parts.membership) {
        if (!m_ownMembership)
            m_ownMembership = membershipFor(parts, const_cast<ProjectScreens *>(this));
        parts.membership = m_ownMembership;
    }
    return parts;
}

ProjectsViewModel *ProjectScreens::projectsPage(bool isRootTab, QObject *owner) const
{
    const Parts parts = this->parts();
    ProjectsViewModel::Dependencies deps;
    deps.account = parts.account;
    deps.client = parts.client;
    deps.projects = parts.projects;
    deps.navigator = parts.navigator;
    accountSteps(deps.account, deps.bootstrap, deps.refreshAccount);
    deps.markVisited = parts.markVisited;
    return new ProjectsViewModel(std::move(deps), isRootTab, owner);
}

ProjectDetailViewModel::Dependencies ProjectScreens::screenDependencies() const
{
    const Parts parts = this->parts();
    ProjectDetailViewModel::Dependencies deps;
    deps.account = parts.account;
    deps.client = parts.client;
    deps.projects = parts.projects;
    deps.sessions = parts.sessions;
    deps.navigator = parts.navigator;
    deps.notices = parts.notices;
    deps.asks = parts.asks;
    deps.membership = parts.membership;
    std::function<QCoro::Task<>()> refreshAccount; // the screen reads no profile
    accountSteps(deps.account, deps.bootstrap, refreshAccount);
    deps.markVisited = parts.markVisited;
    deps.readDate = &RecentActivityStore::parseDate;
    return deps;
}

ProjectDetailViewModel *ProjectScreens::open(const QString &projectId, const QString &tab, const QString &title,
                                             QObject *owner) const
{
    ProjectDetailViewModel::Dependencies deps = screenDependencies();
    // A provisional row with just the id and the title, so the screen can open for a project the
    // store does not list. The store's row replaces it when there is one.
    ProjectRowData row;
    row.id = projectId;
    row.title = title;
    if (deps.projects)
        row = ProjectDetailViewModel::liveRow(deps.projects->projects(), row);
    return new ProjectDetailViewModel(std::move(deps), row, tab, owner);
}

// Reads only the account, client and project store from `parts`, so parts() can call it while
// `membership` is still null.
ProjectMembership *ProjectScreens::membershipFor(const Parts &parts, QObject *parent)
{
    ProjectMembership::Dependencies deps;
    deps.account = parts.account;
    deps.client = parts.client;
    deps.projects = parts.projects;
    accountSteps(deps.account, deps.bootstrap, deps.refreshAccount);
    // The signal goes out on the shared notification centre, not on `parts.notices`, so the lambda
    // captures nothing that could go away.
    deps.postAccountChanged = [] { emit NotificationCenter::shared().tovrinAccountChanged(); };
    return new ProjectMembership(std::move(deps), parent);
}

ProjectMembersViewModel *ProjectScreens::members(ProjectDetailViewModel *screen, QObject *owner) const
{
    return screen ? screen->members(owner) : nullptr;
}
