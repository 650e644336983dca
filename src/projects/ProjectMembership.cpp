/*
 * Carries out the four membership writes as coroutines with one course: wait for prepareAccount(),
 * look the project up again through current(), send the write with a copied ProjectsClient, then
 * let the project store catch up. Calls run inside Tasks::attempt, so a failed write comes back as
 * a value and becomes a sentence for the caller. The account and the store are held as QPointers
 * and tested after the waits, since either can go meanwhile. The set of projects being left is the
 * only state changed here, and it keeps two leaves of one project from overlapping.
 */
#include "projects/ProjectMembership.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectCloudStore.h"
#include "projects/ProjectDetailViewModel.h"
#include "projects/ProjectMembersViewModel.h"

// The pointers are read from m_deps, since `deps` has been moved from by then. This relies on
// m_deps being declared before them in the class.
ProjectMembership::ProjectMembership(Dependencies deps, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_account(m_deps.account)
    , m_projects(m_deps.projects)
{
}

ProjectRowData ProjectMembership::current(const ProjectRowData &opened) const
{
    return m_projects ? ProjectDetailViewModel::liveRow(m_projects->projects(), opened) : opened;
}

QString ProjectMembership::email() const
{
    return m_account ? m_account->userEmail() : QString();
}

void ProjectMembership::setLeaving(const QString &projectId, bool leaving)
{
    // Returning on no change keeps leavingChanged() to real changes. The set is updated before the
    // signal, so a slot that asks isLeaving() gets the new value.
    if (leaving == m_leaving.contains(projectId))
        return;
    if (leaving)
        m_leaving.insert(projectId);
    else
        m_leaving.remove(projectId);
    emit leavingChanged(projectId);
}

// The account's start-up and a renewal when due.
QCoro::Task<> ProjectMembership::prepareAccount()
{
    Tasks::Guard guard(this);
    // An empty std::function would throw when called, hence the test. The outcomes of both steps
    // are dropped: a failed start-up or renewal does not stop the operation, whose own call then
    // reports what is wrong.
    if (m_deps.bootstrap)
        co_await guard(Tasks::attempt(m_deps.bootstrap()));
    if (m_account && m_account->isSignedIn())
        co_await guard(Tasks::attempt(m_account->requireSession()));
}

ProjectsClient ProjectMembership::client() const
{
    return m_deps.client ? *m_deps.client : ProjectsClient(m_account);
}

QCoro::Task<ProjectMembership::InviteOutcome> ProjectMembership::invite(ProjectRowData opened, QString address,
                                                                        QString name)
{
    Tasks::Guard guard(this);
    co_await guard(prepareAccount());
    // The profile is read again only when the id or the e-mail is missing. The e-mail is needed
    // further down to recognise an invitation of oneself.
    if (m_account && (m_account->userId().isEmpty() || m_account->userEmail().isEmpty()) && m_deps.refreshAccount)
        co_await guard(Tasks::attempt(m_deps.refreshAccount()));
    if (!m_account || !m_account->isSignedIn())
        co_return InviteOutcome{QStringLiteral("Sign in before inviting project members.")};
    // The rights and the project are read again after the waits.
    const ProjectRowData project = current(opened);
    if (!ProjectDetailViewModel::isAdmin(project))
        co_return InviteOutcome{QStringLiteral("Only a project admin can add members.")};
    if (address == email().toLower())
        co_return InviteOutcome{QStringLiteral("You are already on this project. Invite a different member email.")};
    // inviteMember() takes the store by reference, so without one the outcome is blank and `added`
    // stays false.
    if (!m_projects)
        co_return InviteOutcome{};
    const ProjectsClient projects = client();
    const auto result = co_await guard(Tasks::attempt(projects.inviteMember(*m_projects, project, address, name)));
    if (!result)
        co_return InviteOutcome{TovrinNativeCaptureAPI::sentenceFor(result.error)};
    // The member has been added even though the e-mail failed, so `added` is true here too. A
    // warning comes before a notice when both are set.
    if (!result.value->inviteWarning.isEmpty())
        co_return InviteOutcome{address + QStringLiteral(" was added, but the invite email could not be sent: ")
                                    + result.value->inviteWarning,
                                true};
    if (!result.value->notice.isEmpty())
        co_return InviteOutcome{result.value->notice, true};
    co_return InviteOutcome{address + QStringLiteral(" was added."), true};
}

QCoro::Task<QString> ProjectMembership::changeRole(ProjectRowData opened, ProjectCloudMember member)
{
    Tasks::Guard guard(this);
    // Worked out once, before the first wait, so the role sent and the role named in the final
    // sentence are the same.
    const QString role = ProjectMembersViewModel::flippedRole(member.role);
    co_await guard(prepareAccount());
    const ProjectsClient projects = client();
    const auto sent = co_await guard(Tasks::attempt(projects.changeMemberRole(current(opened), member, role)));
    if (!sent)
        co_return TovrinNativeCaptureAPI::sentenceFor(sent.error);
    // The write has been accepted by now, so a failed reload is ignored and the success sentence
    // still stands.
    if (m_projects)
        co_await guard(Tasks::attempt(projects.reload(*m_projects, true)));
    co_return member.name + (role == QLatin1String("admin") ? QStringLiteral(" is now a project admin.")
                                                            : QStringLiteral(" is now a member."));
}

QCoro::Task<QString> ProjectMembership::remove(ProjectRowData opened, ProjectCloudMember member)
{
    Tasks::Guard guard(this);
    co_await guard(prepareAccount());
    const ProjectsClient projects = client();
    const auto sent = co_await guard(Tasks::attempt(projects.removeMember(current(opened), member)));
    if (!sent)
        co_return TovrinNativeCaptureAPI::sentenceFor(sent.error);
    if (m_projects)
        co_await guard(Tasks::attempt(projects.reload(*m_projects, true)));
    co_return member.name + QStringLiteral(" was removed from the project.");
}

QCoro::Task<std::optional<QString>> ProjectMembership::leave(ProjectRowData opened)
{
    Tasks::Guard guard(this);
    const QString id = opened.id;
    // No wait lies between this test and the mark, so a second leave cannot slip in between them.
    if (isLeaving(id))
        co_return std::nullopt;
    setLeaving(id, true);
    co_await guard(prepareAccount());
    const ProjectRowData project = current(opened);
    // Each return from here on clears the mark first; a mark left behind would make later leaves
    // of this project end at once.
    if (!m_account) {
        setLeaving(id, false);
        co_return std::nullopt;
    }
    const ProjectsClient projects = client();
    const auto sent = co_await guard(Tasks::attempt(projects.leaveProject(project)));
    if (!sent) {
        setLeaving(id, false);
        co_return TovrinNativeCaptureAPI::sentenceFor(sent.error);
    }
    if (m_projects) {
        // The row goes before the reload, so the project is off the list even when the reload
        // fails.
        m_projects->removeLocally(project.id);
        co_await guard(Tasks::attempt(projects.reload(*m_projects, true)));
    }
    if (m_deps.postAccountChanged)
        m_deps.postAccountChanged();
    // Listeners of left() still find isLeaving() true, because the mark is cleared after them.
    emit left(id);
    setLeaving(id, false);
    co_return std::nullopt;
}
