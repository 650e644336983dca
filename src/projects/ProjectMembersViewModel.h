#pragma once

#include "platform/KeyedListModel.h"
#include "backend/projects/ProjectRecords.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AccountSession;
class ProjectCloudStore;
class ProjectMembership;

// The members sheet of one project or class: the roster from the store's live row, the rules
// of who may invite, manage and leave, and the form's checks. The writes themselves run on the
// process-wide membership owner, so they finish when the sheet closes first; while it is open
// each outcome shows on the one status line. Main thread only.
class ProjectMembersViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the screen that shows the members.")
    Q_PROPERTY(QAbstractListModel *members READ membersModel CONSTANT)
    Q_PROPERTY(bool showsInvite READ showsInvite NOTIFY projectChanged)
    Q_PROPERTY(bool isClass READ isClass NOTIFY projectChanged)
    Q_PROPERTY(bool isFull READ isFull NOTIFY projectChanged)
    Q_PROPERTY(bool canLeave READ canLeave NOTIFY projectChanged)
    Q_PROPERTY(QString kindWord READ kindWord NOTIFY projectChanged)
    Q_PROPERTY(QString contentWord READ contentWord NOTIFY projectChanged)
    Q_PROPERTY(QString inviteEmail READ inviteEmail WRITE setInviteEmail NOTIFY formChanged)
    Q_PROPERTY(QString inviteName READ inviteName WRITE setInviteName NOTIFY formChanged)
    Q_PROPERTY(bool canSendInvite READ canSendInvite NOTIFY formChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool isInvitingMember READ isInvitingMember NOTIFY formChanged)
    Q_PROPERTY(bool isLeaving READ isLeaving NOTIFY leavingChanged)
    Q_PROPERTY(bool showLeaveConfirm READ showLeaveConfirm WRITE setShowLeaveConfirm NOTIFY leavingChanged)
    Q_PROPERTY(QString pendingRemoveName READ pendingRemoveName NOTIFY pendingRemoveChanged)
    Q_PROPERTY(bool hasPendingRemove READ hasPendingRemove NOTIFY pendingRemoveChanged)

public:
    struct Dependencies
    {
        AccountSession *account = nullptr;
        ProjectCloudStore *projects = nullptr;
        // Runs the invitation, role changes, removals and leaving.
        ProjectMembership *membership = nullptr;
    };

    // Roles the list gives each member row: id, name, email, initials, detail, canManage, roleAction.
    ProjectMembersViewModel(Dependencies deps, ProjectRowData project, QObject *parent = nullptr);

    static constexpr int classMemberLimit = 4;

    static QString initials(const ProjectCloudMember &member);
    static QString detail(const ProjectCloudMember &member);
    static QString displayName(const QString &email);
    static bool canManageMember(const ProjectRowData &row, bool signedIn, const QString &userEmail,
                                const ProjectCloudMember &member);
    static bool canLeave(const ProjectRowData &row, bool signedIn, const QString &userId);
    static bool isFull(const ProjectRowData &row);
    // "member" for an admin (any case), "admin" for every other role.
    static QString flippedRole(const QString &role);

    ProjectRowData currentProject() const;
    QAbstractListModel *membersModel() { return &m_members; }
    bool showsInvite() const;
    bool isClass() const { return currentProject().isClass(); }
    bool isFull() const { return isFull(currentProject()); }
    bool canLeave() const;
    QString kindWord() const { return isClass() ? QStringLiteral("class") : QStringLiteral("project"); }
    QString contentWord() const { return isClass() ? QStringLiteral("lectures") : QStringLiteral("meetings"); }
    QString inviteEmail() const { return m_inviteEmail; }
    void setInviteEmail(const QString &text);
    QString inviteName() const { return m_inviteName; }
    void setInviteName(const QString &text);
    bool canSendInvite() const;
    QString status() const { return m_status; }
    bool isInvitingMember() const { return m_inviting; }
    bool isLeaving() const;
    bool showLeaveConfirm() const { return m_showLeaveConfirm; }
    void setShowLeaveConfirm(bool show);
    bool hasPendingRemove() const { return m_pendingRemove.has_value(); }
    QString pendingRemoveName() const { return m_pendingRemove ? m_pendingRemove->name : QString(); }

    // The member row's menu: "Make admin" / "Remove admin role", and "Remove from project".
    Q_INVOKABLE void changeRoleOf(const QString &memberId);
    Q_INVOKABLE void requestRemove(const QString &memberId);
    // The removal confirmation went away: its button removes, anything else only closes it.
    Q_INVOKABLE void closeRemove(bool confirmed);
    Q_INVOKABLE void invite();
    Q_INVOKABLE void confirmLeave();

    QCoro::Task<> inviteMember();
    QCoro::Task<> changeRole(ProjectCloudMember member);
    QCoro::Task<> remove(ProjectCloudMember member);
    QCoro::Task<> leave();

signals:
    void projectChanged();
    void formChanged();
    void statusChanged();
    void leavingChanged();
    void pendingRemoveChanged();

private:
    std::optional<ProjectCloudMember> memberById(const QString &id) const;
    QString email() const;
    QString userId() const;
    void setStatus(const QString &status);
    void refreshMembers();

    Dependencies m_deps;
    QPointer<AccountSession> m_account;
    QPointer<ProjectCloudStore> m_projects;
    QPointer<ProjectMembership> m_membership;
    ProjectRowData m_opened;
    KeyedListModel<ProjectCloudMember> m_members;
    QString m_inviteEmail;
    QString m_inviteName;
    QString m_status;
    bool m_inviting = false;
    bool m_showLeaveConfirm = false;
    std::optional<ProjectCloudMember> m_pendingRemove;
};
