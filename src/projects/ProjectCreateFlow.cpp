/*
 * Takes the create sheet from an empty draft to a created project. The setters emit changed only
 * when a value differs. confirmCreate launches create(), which checks the name, renews the
 * session, creates the project through the client, then closes the sheet, emits projectCreated and
 * starts a reload. m_isCreating is raised before the first wait and bars a second run until the
 * first has ended.
 */
#include "projects/ProjectCreateFlow.h"

#include "projects/CreateProjectSheetModel.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectCloudStore.h"

ProjectCreateFlow::ProjectCreateFlow(AccountSession &account, ProjectsClient client, ProjectCloudStore &projects,
                                     RefreshAccount refreshAccount, QObject *parent)
    : QObject(parent)
    , m_account(&account)
    , m_client(std::move(client))
    , m_projects(&projects)
    , m_refreshAccount(std::move(refreshAccount))
{
}

void ProjectCreateFlow::setShowCreate(bool show)
{
    if (m_showCreate != show) {
        m_showCreate = show;
        emit changed();
    }
}

void ProjectCreateFlow::setDraftName(const QString &name)
{
    if (m_draftName != name) {
        m_draftName = name;
        emit changed();
    }
}

void ProjectCreateFlow::setDraftGoal(const QString &goal)
{
    if (m_draftGoal != goal) {
        m_draftGoal = goal;
        emit changed();
    }
}

void ProjectCreateFlow::setDraftType(const QString &type)
{
    if (m_draftType != type) {
        m_draftType = type;
        emit changed();
    }
}

void ProjectCreateFlow::setMessage(const QString &message)
{
    if (m_createMessage != message) {
        m_createMessage = message;
        emit changed();
    }
}

void ProjectCreateFlow::setCreating(bool creating)
{
    if (m_isCreating != creating) {
        m_isCreating = creating;
        emit changed();
    }
}

bool ProjectCreateFlow::canCreate() const
{
    return CreateProjectSheetModel::canCreate(m_draftName, m_isCreating);
}

void ProjectCreateFlow::beginCreate()
{
    // The draft is cleared on opening, not on cancelling, so leftovers of an earlier attempt never
    // show.
    setDraftName({});
    setDraftGoal({});
    setDraftType(QStringLiteral("research"));
    setMessage({});
    setShowCreate(true);
}

void ProjectCreateFlow::cancelCreate()
{
    setShowCreate(false);
}

void ProjectCreateFlow::confirmCreate()
{
    Tasks::launch(create(), this);
}

QCoro::Task<> ProjectCreateFlow::create()
{
    const QString name = m_draftName.trimmed();
    if (name.isEmpty()) {
        setMessage(QStringLiteral("Add a project name."));
        co_return;
    }
    // A second confirm during a running creation stops here, so one draft does not make two
    // projects.
    if (m_isCreating || !m_account || !m_projects)
        co_return;
    setCreating(true);
    setMessage(QStringLiteral("Creating project..."));
    Tasks::Guard guard(this);

    if (m_account->isSignedIn())
        co_await guard(Tasks::attempt(m_account->requireSession())); // a failed renewal shows in the call below
    if (m_account && m_account->userId().isEmpty() && m_refreshAccount)
        co_await guard(Tasks::attempt(m_refreshAccount()));
    // Tested again because other code runs while the coroutine is suspended.
    if (!m_account || !m_projects) {
        setCreating(false);
        co_return;
    }
    // The awaited call works on a local copy, which lives in the coroutine's own frame.
    const ProjectsClient client = m_client;
    const auto created =
        co_await guard(Tasks::attempt(client.createProject(*m_projects, name, m_draftGoal, m_draftType)));
    // On failure the sheet stays open with its draft, so the user can read the sentence and
    // confirm again.
    if (!created) {
        setMessage(TovrinNativeCaptureAPI::sentenceFor(created.error));
        setCreating(false);
        co_return;
    }
    setShowCreate(false);
    emit projectCreated(*created.value);
    // The server's list follows in the background, with the token held then.
    QPointer<ProjectCloudStore> projects = m_projects;
    // Store and client are passed as parameters, not captured: parameters are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    Tasks::launch([](QPointer<ProjectCloudStore> projects, ProjectsClient client) -> QCoro::Task<> {
        if (projects && client.account())
            co_await client.reload(*projects, true);
    }(projects, client));
    // Cleared after the signal, so a slot called directly by it cannot start another creation.
    setCreating(false);
}
