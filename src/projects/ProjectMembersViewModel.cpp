/*
 * Joins a project's live row, the signed-in account and the typed form into what a members sheet
 * shows and allows. Changes in the store or the account refill the roster and announce the
 * dependent rules again. The invokable methods launch coroutines that hand each write to the
 * membership object and put its result text on the status line. These three objects are held as
 * QPointers, which turn null when the object is destroyed, so each use tests them first.
 */
#include "projects/ProjectMembersViewModel.h"

#include "backend/AccountSession.h"
#include "backend/models/NativeLenientReaders.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectCloudStore.h"
#include "projects/ProjectDetailViewModel.h"
#include "projects/ProjectMembership.h"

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
    , m_membership(m_deps.membership)
    , m_opened(std::move(project))
    , m_members([](const ProjectCloudMember &m) { return m.id; },
                {{"memberId", [](const ProjectCloudMember &m) { return m.id; }},
                 {"name", [](const ProjectCloudMember &m) { return m.name; }},
                 {"email", [](const ProjectCloudMember &m) { return m.email; }},
                 {"initials", [](const ProjectCloudMember &m) { return initials(m); }},
                 {"detail", [](const ProjectCloudMember &m) { return detail(m); }},
                 {"canManage", [this](const ProjectCloudMember &m) {
                      // Unlike the other roles, this one needs more than the member record: it
                      // reads the live row and the account each time it is asked.
                      return canManageMember(currentProject(), m_account && m_account->isSignedIn(), email(), m);
                  }},
                 {"roleAction", [](const ProjectCloudMember &m) {
                      return flippedRole(m.role) == QLatin1String("admin") ? QStringLiteral("Make admin")
                                                                           : QStringLiteral("Remove admin role");
                  }}},
                this)
{
    // formChanged is included because canSendInvite depends on isFull(), which can change with the
    // roster.
    const auto changed = [this] {
        refreshMembers();
        emit projectChanged();
        emit formChanged();
    };
    if (m_projects)
        connect(m_projects, &ProjectCloudStore::projectsChanged, this, changed);
    if (m_account)
        connect(m_account, &AccountSession::changed, this, changed);
    if (m_membership)
        connect(m_membership, &ProjectMembership::leavingChanged, this, [this](const QString &projectId) {
            if (projectId == m_opened.id)
                emit leavingChanged();
        });
    refreshMembers();
}

// Takes the first character of up to two words: "Red Green Blue" gives "RG". A blank name falls
// back to the email, which gives one letter when it has no spaces.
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

// Joins the email, role and status, skipping empty ones. An ordinary member's role and an active
// or empty status add nothing, so role "ADMIN" with status "active" gives the email, then "Admin";
// an unknown status is shown capitalised.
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

// Builds a name from the part before the @: "red_green-blue" becomes "Red Green Blue". When no
// words remain the name is "Member".
QString ProjectMembersViewModel::displayName(const QString &email)
{
    const QStringList atPieces = email.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    QString local = atPieces.isEmpty() ? QString() : atPieces.first();
    static const QRegularExpression separators(QStringLiteral("[\\._\\-]+"));
    local.replace(separators, QStringLiteral(" "));
    QStringList words = local.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &word : words) {
        const QString first = firstCharacter(word);
        // The first character can span several UTF-16 units, so the rest starts at its size, not
        // at 1.
        word = first.toUpper() + word.mid(first.size()).toLower();
    }
    return words.isEmpty() ? QStringLiteral("Member") : words.join(QLatin1Char(' '));
}

// Only a signed-in administrator manages others. The owner and the viewer's own entry are ruled
// out, the latter by the name "You" or by an email equal in any case.
bool ProjectMembersViewModel::canManageMember(const ProjectRowData &row, bool signedIn, const QString &userEmail,
                                              const ProjectCloudMember &member)
{
    return row.cloud && row.cloud->viewerIsAdmin && signedIn && member.name != QLatin1String("You")
        && member.role.toLower() != QLatin1String("owner") && member.email.toLower() != userEmail.toLower();
}

// Administrators cannot leave, and the owner is also ruled out by id, whatever viewerIsAdmin says.
bool ProjectMembersViewModel::canLeave(const ProjectRowData &row, bool signedIn, const QString &userId)
{
    return signedIn && row.cloud && !row.cloud->viewerIsAdmin && row.cloud->ownerUserId != userId;
}

// Only classes have a limit, and the owner does not count: an owner with four others is full, with
// three others one place is left. Status is not looked at, so a pending invitation takes a place
// too.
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
    // The store's rows are preferred; the row given at opening serves when there is no store.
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

bool ProjectMembersViewModel::isLeaving() const
{
    return m_membership && m_membership->isLeaving(m_opened.id);
}

bool ProjectMembersViewModel::canSendInvite() const
{
    // Checks only that an address was typed; its form is checked in inviteMember(), which can then
    // explain the refusal.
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

// Returns a copy, so a dialog or coroutine can hold the member while the roster is refilled.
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
    // An id no longer in the roster leaves nothing pending, so hasPendingRemove() is false.
    m_pendingRemove = memberById(memberId);
    emit pendingRemoveChanged();
}

void ProjectMembersViewModel::closeRemove(bool confirmed)
{
    // Copied before the reset, since either answer clears the pending member and a removal still
    // needs it.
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

QCoro::Task<> ProjectMembersViewModel::inviteMember()
{
    Tasks::Guard guard(this);
    if (m_inviting)
        co_return;
    const QString address = m_inviteEmail.trimmed().toLower();
    // Wants one @ with text before it, a dot inside the part after it and no white space; \z
    // anchors at the very end, where $ would also accept a final line break.
    static const QRegularExpression valid(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+\\z"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    if (!valid.match(address).hasMatch()) {
        setStatus(QStringLiteral("Use a valid member email address."));
        co_return;
    }
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    // Works on a copy, so the field keeps what was typed while the sent name has single spaces.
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
    // Set before the await, so a second invitation started meanwhile returns at the top and
    // canSendInvite() turns false.
    m_inviting = true;
    emit formChanged();
    setStatus(QString());
    ProjectMembership::InviteOutcome outcome;
    if (m_membership)
        outcome = co_await guard(m_membership->invite(before, address, name));
    setStatus(outcome.status);
    // An invitation that added nobody keeps the typed address and name in the form.
    if (outcome.added) {
        m_inviteEmail.clear();
        m_inviteName.clear();
    }
    m_inviting = false;
    emit formChanged();
}

QCoro::Task<> ProjectMembersViewModel::changeRole(ProjectCloudMember member)
{
    Tasks::Guard guard(this);
    if (m_membership)
        setStatus(co_await guard(m_membership->changeRole(currentProject(), std::move(member))));
}

QCoro::Task<> ProjectMembersViewModel::remove(ProjectCloudMember member)
{
    Tasks::Guard guard(this);
    // The row is read now, after the confirmation; the member is the copy kept since the removal
    // was requested.
    if (m_membership)
        setStatus(co_await guard(m_membership->remove(currentProject(), std::move(member))));
}

QCoro::Task<> ProjectMembersViewModel::leave()
{
    Tasks::Guard guard(this);
    // A leave already running for this project ends the call here, before a second write starts.
    if (!m_membership || isLeaving())
        co_return;
    // An empty result means no failure and leaves the status line alone.
    const std::optional<QString> failure = co_await guard(m_membership->leave(currentProject()));
    if (failure)
        setStatus(*failure);
}
