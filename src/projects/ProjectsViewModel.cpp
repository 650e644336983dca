/*
 * Drives the projects page over a shared store: busy flag and status text are computed on demand
 * from the account, the store and one flag of its own, and stateChanged tells QML to read them
 * again. Showing the page, an account change and the application becoming active each launch the
 * same sync, which puts cached rows in the store before it reads the server. Opening a row and
 * finishing a creation meet in open(), which records the visit and then navigates.
 */
#include "projects/ProjectsViewModel.h"

#include "backend/AccountSession.h"
#include "navigation/Navigator.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectCloudStore.h"

#include <QGuiApplication>
#include <algorithm>

// The members after m_deps read from it because the argument has been moved away by then; this
// relies on m_deps being declared first in the class.
ProjectsViewModel::ProjectsViewModel(Dependencies deps, bool isRootTab, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_account(m_deps.account)
    , m_projects(m_deps.projects)
    , m_navigator(m_deps.navigator)
    , m_isRootTab(isRootTab)
    , m_browser(m_deps.projects)
{
    if (m_projects) {
        for (auto changed : {&ProjectCloudStore::projectsChanged, &ProjectCloudStore::isLoadingChanged,
                             &ProjectCloudStore::hasLoadedChanged, &ProjectCloudStore::messageChanged})
            connect(m_projects, changed, this, &ProjectsViewModel::stateChanged);
    }
    // Creating needs both an account and a store. Without either, the creator stays null and
    // beginCreateProject() does nothing.
    if (m_account && m_projects) {
        m_creator = new ProjectCreateFlow(*m_account, client(), *m_projects, m_deps.refreshAccount, this);
        connect(m_creator, &ProjectCreateFlow::projectCreated, this, &ProjectsViewModel::open);
        // Every sign-in and sign-out: the new account's list.
        connect(m_account, &AccountSession::changed, this, [this] {
            emit stateChanged();
            Tasks::launch(sync(), this);
        });
    }
    // Back in front: the list may have changed elsewhere.
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                Tasks::launch(sync(), this);
        });
    }
}

bool ProjectsViewModel::busy(bool signedIn, bool projectsEmpty, bool didRequestInitialSync, bool isLoading,
                             bool hasLoaded, const QString &message)
{
    // Before the first sync is requested, an empty signed-in list counts as busy, so the empty
    // state doesn't flash up. Afterwards, an idle store that hasn't loaded is busy only while its
    // message is empty; a message such as an error ends the wait and lets status() show it.
    return signedIn && projectsEmpty && (!didRequestInitialSync || isLoading || (!hasLoaded && message.isEmpty()));
}

std::optional<QString> ProjectsViewModel::status(bool busy, bool signedIn, bool projectsEmpty, const QString &message)
{
    if (busy)
        return loadingText;
    if (!signedIn)
        return signedOutText; // also while the store still holds rows
    // Rows win over any message: a failed refresh of a filled list puts no text in its place.
    if (!projectsEmpty)
        return std::nullopt;
    // Nothing found is the browser's own empty state, not a status.
    if (message.isEmpty() || message == QLatin1String("No projects found for this account."))
        return std::nullopt;
    return message;
}

double ProjectsViewModel::horizontalPadding(double pageWidth)
{
    // A width of 430 or more gives 25; 400 gives about 23.3; from 378.4 down the factor stays at
    // 0.88, which gives 22.
    return 25.0 * std::min(1.0, std::max(0.88, pageWidth / 430.0));
}

bool ProjectsViewModel::isBusy() const
{
    if (!m_account || !m_projects)
        return false;
    return busy(m_account->isSignedIn(), m_projects->projects().isEmpty(), m_didRequestInitialSync,
                m_projects->isLoading(), m_projects->hasLoaded(), m_projects->message());
}

std::optional<QString> ProjectsViewModel::status() const
{
    const bool signedIn = m_account && m_account->isSignedIn();
    const bool empty = !m_projects || m_projects->projects().isEmpty();
    return status(isBusy(), signedIn, empty, m_projects ? m_projects->message() : QString());
}

ProjectsClient ProjectsViewModel::client() const
{
    // Returned by value, so each caller holds its own copy. A client given in the dependencies is
    // held as a plain pointer and must outlive this object.
    return m_deps.client ? *m_deps.client : ProjectsClient(m_account);
}

void ProjectsViewModel::appear()
{
    // Done before the launch so that the saved rows don't wait for the account's start-up.
    if (m_projects)
        client().restoreCached(*m_projects);
    Tasks::launch(sync(), this);
}

QCoro::Task<> ProjectsViewModel::sync()
{
    if (!m_didRequestInitialSync) {
        // Set once and left set, even when there is no store; from here on busy() goes by the
        // store's loading state.
        m_didRequestInitialSync = true;
        emit stateChanged();
    }
    if (!m_projects)
        co_return;
    Tasks::Guard guard(this);
    client().restoreCached(*m_projects);
    if (m_deps.bootstrap)
        co_await guard(Tasks::attempt(m_deps.bootstrap()));
    // The store may be destroyed while the coroutine is suspended; the QPointer then reads null,
    // so it is tested again after each wait that is followed by a use.
    if (!m_projects)
        co_return;
    // Token and e-mail are read afresh at every step: the account may have settled meanwhile.
    client().restoreCached(*m_projects);
    if (m_account && m_account->isSignedIn())
        co_await guard(Tasks::attempt(m_account->requireSession())); // a failed renewal shows in the read
    if (!m_projects)
        co_return;
    client().restoreCached(*m_projects);
    // A named local lives in the coroutine's frame, so the client lasts until the reload has
    // finished.
    const ProjectsClient projects = client();
    co_await guard(projects.reload(*m_projects, false));
}

void ProjectsViewModel::beginCreateProject()
{
    if (m_creator)
        m_creator->beginCreate();
}

void ProjectsViewModel::openProject(const QString &projectId)
{
    // An id that is no longer in the store's list opens nothing.
    if (!m_projects)
        return;
    for (const ProjectRowData &row : m_projects->projects()) {
        if (row.id == projectId) {
            open(row);
            return;
        }
    }
}

void ProjectsViewModel::open(const ProjectRowData &row)
{
    if (m_deps.markVisited)
        m_deps.markVisited(row.id);
    if (m_navigator) {
        const auto kind = row.isClass() ? Destination::Kind::Class : Destination::Kind::Project;
        m_navigator->open(Destination::of(kind, row.id, {}, row.title));
    }
}

void ProjectsViewModel::showSessions()
{
    if (m_navigator)
        m_navigator->open(Destination::of(Destination::Kind::Sessions));
}
