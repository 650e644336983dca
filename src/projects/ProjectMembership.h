#pragma once

#include "backend/projects/ProjectsClient.h"

#include "backend/projects/ProjectRecords.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class AccountSession;
class ProjectCloudStore;

// The membership writes of the members sheet: inviting, changing a role, removing a member and
// leaving. One process-wide owner runs them, so a write the user started finishes (the store's
// reload, "TovrinAccountChanged", the project screen closing after a leave) even when the sheet
// that started it has closed. Each operation answers the text for the sheet's status line, which
// a sheet still open shows. Nothing changes locally before the backend agrees. Main thread only.
class ProjectMembership : public QObject
{
    Q_OBJECT

public:
    struct Dependencies
    {
        AccountSession *account = nullptr;
        // The project endpoints; none: a client over `account`.
        ProjectsClient *client = nullptr;
        ProjectCloudStore *projects = nullptr;
        // The account's start-up, once per account session.
        std::function<QCoro::Task<>()> bootstrap;
        // Reads the profile again.
        std::function<QCoro::Task<>()> refreshAccount;
        // "TovrinAccountChanged".
        std::function<void()> postAccountChanged;
    };

    struct InviteOutcome
    {
        QString status;
        bool added = false; // the form empties only then
    };

    explicit ProjectMembership(Dependencies deps, QObject *parent = nullptr);

    // The store's row of the project when it has one, else the row the caller opened with.
    ProjectRowData current(const ProjectRowData &opened) const;

    // The checks after the account's preparation and the store's invitation. `address` is
    // trimmed and lower-cased, `name` final; the form's own checks ran before.
    QCoro::Task<InviteOutcome> invite(ProjectRowData opened, QString address, QString name);
    // Each answers the status text: the success sentence or the error's.
    QCoro::Task<QString> changeRole(ProjectRowData opened, ProjectCloudMember member);
    QCoro::Task<QString> remove(ProjectRowData opened, ProjectCloudMember member);
    // Answers the failure's sentence, or nothing after a successful leave (the status line
    // stays as it was). A second leave of a project while one runs answers nothing at once.
    QCoro::Task<std::optional<QString>> leave(ProjectRowData opened);

    bool isLeaving(const QString &projectId) const { return m_leaving.contains(projectId); }

signals:
    void leavingChanged(const QString &projectId);
    // The user has left the project: the store no longer lists it and the notice is posted.
    void left(const QString &projectId);

private:
    QCoro::Task<> prepareAccount();
    ProjectsClient client() const;
    QString email() const;
    void setLeaving(const QString &projectId, bool leaving);

    Dependencies m_deps;
    QPointer<AccountSession> m_account;
    QPointer<ProjectCloudStore> m_projects;
    QSet<QString> m_leaving;
};
