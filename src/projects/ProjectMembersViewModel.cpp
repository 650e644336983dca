#include "projects/ProjectMembersViewModel.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/models/NativeLenientReaders.h"
#include "platform/Tasks.h"
#include "projects/ProjectCloudStore.h"
#include "projects/ProjectDetailViewModel.h"
#include "projects/ProjectTimelineMutationAPI.h"

#include <QRegularExpression>

namespace {

QString capitalizedWords(const QString &text)
{
    QStringList words = text.split(QLatin1Char(' '));
    for (QString &word : words)
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

// The first user-perceived character of a text.
QString firstCharacter(const QString &text)
{
    return nativeGraphemePrefix(text, 1);
}

} // namespace

ProjectMembersViewModel::ProjectMembersViewModel(Dependencies deps, ProjectRowData project, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_account(m_deps.account)
    , m_projects(m_deps.projects)
    , m_opened(std::move(project))
    , m_members([](const ProjectCloudMember &m) { return m.id; },
                {{"memberId", [](const ProjectCloudMember &m) { return m.id; }},
                 {"name", [](const ProjectCloudMember &m) { return m.name; }},
                 {"email", [](const ProjectCloudMember &m) { return m.email; }},
                 {"initials", [](const ProjectCloudMember &m) { return initials(m); }},
                 {"detail", [](const ProjectCloudMember &m) { return detail(m); }},
                 {"canManage", [this](const ProjectCloudMember &m) {
                      return canManageMember(currentProject(), m_account && m_account->isSignedIn(), email(), m);
                  }},
                 {"roleAction", [](const ProjectCloudMember &m) {
                      return flippedRole(m.role) == QLatin1String("admin") ? QStringLiteral("Make admin")
                                                                           : QStringLiteral("Remove admin role");
                  }}},
                this)
{
    const auto changed = [this] {
        refreshMembers();
        emit projectChanged();
        emit formChanged();
    };
    if (m_projects)
        connect(m_projects, &ProjectCloudStore::projectsChanged, this, changed);
    if (m_account)
        connect(m_account, &AccountSession::changed, this, changed);
    refreshMembers();
}

QString ProjectMembersViewModel::initials(const ProjectCloudMember &member)
{
    QString source = member.name.trimmed();
    if (source.isEmpty())
        source = member.email;
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    const QStringList pieces = source.split(space, Qt::SkipEmptyParts);
    QString letters;
    for (qsizetype i = 0; i < pieces.size() && i < 2; ++i)
        letters += firstCharacter(pieces[i]);
    return letters.toUpper();
}

QString ProjectMembersViewModel::detail(const ProjectCloudMember &member)
{
    const QString role = member.role.toLower();
    const QString roleLabel = role == QLatin1String("owner") || role == QLatin1String("admin") ? capitalizedWords(role) : QString();
    const QString status = member.status.toLower();
    QString statusLabel;
    if (status == QLatin1String("invited"))
        statusLabel = QStringLiteral("Invitation pending");
    else if (!status.isEmpty() && status != QLatin1String("active"))
        statusLabel = capitalizedWords(status);
    QStringList parts;
    for (const QString &part : {member.email, roleLabel, statusLabel})
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(QStringLiteral("  \u2022  "));
}

QString ProjectMembersViewModel::displayName(const QString &email)
{
    const QStringList atPieces = email.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    QString local = atPieces.isEmpty() ? QString() : atPieces.first();
    static const QRegularExpression separators(QStringLiteral("[\\._\\-]+"));
    local.replace(separators, QStringLiteral(" "));
    QStringList words = local.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &word : words) {
        const QString first = firstCharacter(word);
        word = first.toUpper() + word.mid(first.size()).toLower();
    }
    return words.isEmpty() ? QStringLiteral("Member") : words.join(QLatin1Char(' '));
}

bool ProjectMembersViewModel::canManageMember(const ProjectRowData &row, bool signedIn, const QString &userEmail,
                                              const ProjectCloudMember &member)
{
    return row.cloud && row.cloud->viewerIsAdmin && signedIn && member.name != QLatin1String("You")
        && member.role.toLower() != QLatin1String("owner") && member.email.toLower() != userEmail.toLower();
}

bool ProjectMembersViewModel::canLeave(const ProjectRowData &row, bool signedIn, const QString &userId)
{
    return signedIn && row.cloud && !row.cloud->viewerIsAdmin && row.cloud->ownerUserId != userId;
}

bool ProjectMembersViewModel::isFull(const ProjectRowData &row)
{
    if (!row.isClass() || !row.cloud)
        return false;
    int counted = 0;
    for (const ProjectCloudMember &member : row.cloud->members)
        if (member.role.toLower() != QLatin1String("owner"))
            ++counted;
    return counted >= classMemberLimit;
}

QString ProjectMembersViewModel::flippedRole(const QString &role)
{
    return role.toLower() == QLatin1String("admin") ? QStringLiteral("member") : QStringLiteral("admin");
}

ProjectRowData ProjectMembersViewModel::currentProject() const
{
    return m_projects ? ProjectDetailViewModel::liveRow(m_projects->projects(), m_opened) : m_opened;
}

void ProjectMembersViewModel::refreshMembers()
{
    const ProjectRowData row = currentProject();
    m_members.setRecords(row.cloud ? row.cloud->members : QList<ProjectCloudMember>());
}

bool ProjectMembersViewModel::showsInvite() const
{
    return m_account && m_account->isSignedIn() && ProjectDetailViewModel::isAdmin(currentProject());
}

bool ProjectMembersViewModel::canLeave() const
{
    return canLeave(currentProject(), m_account && m_account->isSignedIn(), userId());
}

QString ProjectMembersViewModel::email() const
{
    return m_account ? m_account->userEmail() : QString();
}

QString ProjectMembersViewModel::userId() const
{
    return m_account ? m_account->userId() : QString();
}

void ProjectMembersViewModel::setInviteEmail(const QString &text)
{
    if (m_inviteEmail == text)
        return;
    m_inviteEmail = text;
    emit formChanged();
}

void ProjectMembersViewModel::setInviteName(const QString &text)
{
    if (m_inviteName == text)
        return;
    m_inviteName = text;
    emit formChanged();
}

bool ProjectMembersViewModel::canSendInvite() const
{
    return !m_inviting && !isFull() && !m_inviteEmail.trimmed().isEmpty();
}

void ProjectMembersViewModel::setStatus(const QString &status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void ProjectMembersViewModel::setShowLeaveConfirm(bool show)
{
    if (m_showLeaveConfirm == show)
        return;
    m_showLeaveConfirm = show;
    emit leavingChanged();
}

std::optional<ProjectCloudMember> ProjectMembersViewModel::memberById(const QString &id) const
{
    const ProjectRowData row = currentProject();
    if (row.cloud)
        for (const ProjectCloudMember &member : row.cloud->members)
            if (member.id == id)
                return member;
    return std::nullopt;
}

void ProjectMembersViewModel::changeRoleOf(const QString &memberId)
{
    if (const auto member = memberById(memberId))
        Tasks::launch(changeRole(*member), nullptr);
}

void ProjectMembersViewModel::requestRemove(const QString &memberId)
{
    m_pendingRemove = memberById(memberId);
    emit pendingRemoveChanged();
}

void ProjectMembersViewModel::closeRemove(bool confirmed)
{
    const std::optional<ProjectCloudMember> member = m_pendingRemove;
    m_pendingRemove.reset();
    emit pendingRemoveChanged();
    if (confirmed && member)
        Tasks::launch(remove(*member), nullptr);
}

void ProjectMembersViewModel::invite()
{
    Tasks::launch(inviteMember(), nullptr);
}

void ProjectMembersViewModel::confirmLeave()
{
    setShowLeaveConfirm(false);
    Tasks::launch(leave(), nullptr);
}

// The account's start-up and a renewal when due; then the stored token, which may be empty.
QCoro::Task<QString> ProjectMembersViewModel::prepareAccount()
{
    Tasks::Guard guard(this);
    if (m_deps.bootstrap)
        co_await guard(Tasks::attempt(m_deps.bootstrap()));
    if (m_account && m_account->isSignedIn())
        co_await guard(Tasks::attempt(m_account->requireSession()));
    co_return m_account ? m_account->storedAccessToken() : QString();
}

QCoro::Task<> ProjectMembersViewModel::inviteMember()
{
    Tasks::Guard guard(this);
    if (m_inviting)
        co_return;
    const QString address = m_inviteEmail.trimmed().toLower();
    static const QRegularExpression valid(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+\\z"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    if (!valid.match(address).hasMatch()) {
        setStatus(QStringLiteral("Use a valid member email address."));
        co_return;
    }
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString name = QString(m_inviteName).replace(spaces, QStringLiteral(" ")).trimmed();
    if (name.isEmpty())
        name = displayName(address);
    const ProjectRowData before = currentProject();
    if (before.cloud)
        for (const ProjectCloudMember &member : before.cloud->members)
            if (member.email.toLower() == address) {
                setStatus(QStringLiteral("That member is already in this project."));
                co_return;
            }
    m_inviting = true;
    emit formChanged();
    setStatus(QString());
    const auto stop = [this](const QString &text) {
        setStatus(text);
        m_inviting = false;
        emit formChanged();
    };
    co_await guard(prepareAccount());
    if (m_account && (m_account->userId().isEmpty() || m_account->userEmail().isEmpty()) && m_deps.refreshAccount)
        co_await guard(Tasks::attempt(m_deps.refreshAccount()));
    if (!m_account || !m_account->isSignedIn()) {
        stop(QStringLiteral("Sign in before inviting project members."));
        co_return;
    }
    // The rights and the project are read again after the waits.
    const ProjectRowData project = currentProject();
    if (!ProjectDetailViewModel::isAdmin(project)) {
        stop(QStringLiteral("Only a project admin can add members."));
        co_return;
    }
    if (address == email().toLower()) {
        stop(QStringLiteral("You are already on this project. Invite a different member email."));
        co_return;
    }
    if (!m_projects) {
        stop(QString());
        co_return;
    }
    const auto result = co_await guard(Tasks::attempt(
        m_projects->inviteMember(project, address, name, m_account->storedAccessToken(), email())));
    if (!result) {
        stop(TovrinNativeCaptureAPI::friendly(result.error));
        co_return;
    }
    QString message;
    if (!result.value->inviteWarning.isEmpty())
        message = address + QStringLiteral(" was added, but the invite email could not be sent: ") + result.value->inviteWarning;
    else if (!result.value->notice.isEmpty())
        message = result.value->notice;
    else
        message = address + QStringLiteral(" was added.");
    setStatus(message);
    m_inviteEmail.clear();
    m_inviteName.clear();
    m_inviting = false;
    emit formChanged();
}

QCoro::Task<> ProjectMembersViewModel::changeRole(ProjectCloudMember member)
{
    Tasks::Guard guard(this);
    const QString role = flippedRole(member.role);
    const QString token = co_await guard(prepareAccount());
    const auto sent = co_await guard(
        Tasks::attempt(ProjectTimelineMutationAPI::changeMemberRole(currentProject(), member, role, token)));
    if (!sent) {
        setStatus(TovrinNativeCaptureAPI::friendly(sent.error));
        co_return;
    }
    if (m_projects)
        co_await guard(Tasks::attempt(m_projects->reload(token, email(), true)));
    setStatus(member.name + (role == QLatin1String("admin") ? QStringLiteral(" is now a project admin.")
                                                            : QStringLiteral(" is now a member.")));
}

QCoro::Task<> ProjectMembersViewModel::remove(ProjectCloudMember member)
{
    Tasks::Guard guard(this);
    const QString token = co_await guard(prepareAccount());
    const auto sent = co_await guard(Tasks::attempt(ProjectTimelineMutationAPI::removeMember(currentProject(), member, token)));
    if (!sent) {
        setStatus(TovrinNativeCaptureAPI::friendly(sent.error));
        co_return;
    }
    if (m_projects)
        co_await guard(Tasks::attempt(m_projects->reload(token, email(), true)));
    setStatus(member.name + QStringLiteral(" was removed from the project."));
}

QCoro::Task<> ProjectMembersViewModel::leave()
{
    Tasks::Guard guard(this);
    if (m_leaving)
        co_return;
    m_leaving = true;
    emit leavingChanged();
    const QString token = co_await guard(prepareAccount());
    const ProjectRowData project = currentProject();
    if (!m_account) {
        m_leaving = false;
        emit leavingChanged();
        co_return;
    }
    const auto sent = co_await guard(Tasks::attempt(ProjectTimelineMutationAPI::leaveProject(project, *m_account, token)));
    if (!sent) {
        setStatus(TovrinNativeCaptureAPI::friendly(sent.error));
        m_leaving = false;
        emit leavingChanged();
        co_return;
    }
    if (m_projects) {
        m_projects->removeLocally(project.id);
        co_await guard(Tasks::attempt(m_projects->reload(token, email(), true)));
    }
    if (m_deps.postAccountChanged)
        m_deps.postAccountChanged();
    emit left();
    m_leaving = false;
    emit leavingChanged();
}
