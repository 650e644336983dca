#pragma once

#include "backend/projects/ProjectsClient.h"

#include "backend/projects/ProjectRecords.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

class AccountSession;
class ProjectCloudStore;

// Creating a project or class from the create sheet: the draft the sheet edits, its status line
// and busy flag, and the creating itself. The projects page and the sidebar each keep one. At
// most one creation runs at a time; a creation that ends after the sheet was cancelled still
// hands over the new project, and the list is read again (forced) right after.
class ProjectCreateFlow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the screen that presents the create sheet.")
    Q_PROPERTY(bool showCreate READ showCreate WRITE setShowCreate NOTIFY changed)
    Q_PROPERTY(QString draftName READ draftName WRITE setDraftName NOTIFY changed)
    Q_PROPERTY(QString draftGoal READ draftGoal WRITE setDraftGoal NOTIFY changed)
    Q_PROPERTY(QString draftType READ draftType WRITE setDraftType NOTIFY changed)
    Q_PROPERTY(QString createMessage READ createMessage NOTIFY changed)
    Q_PROPERTY(bool isCreating READ isCreating NOTIFY changed)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)

public:
    // Brings the profile in when the account has none yet; may be left empty.
    using RefreshAccount = std::function<QCoro::Task<>()>;

    // `client` speaks for `account` (the screen's own client).
    ProjectCreateFlow(AccountSession &account, ProjectsClient client, ProjectCloudStore &projects,
                      RefreshAccount refreshAccount = {}, QObject *parent = nullptr);
    // With a client over `account`.
    ProjectCreateFlow(AccountSession &account, ProjectCloudStore &projects, RefreshAccount refreshAccount = {},
                      QObject *parent = nullptr)
        : ProjectCreateFlow(account, ProjectsClient(&account), projects, std::move(refreshAccount), parent)
    {
    }

    bool showCreate() const { return m_showCreate; }
    void setShowCreate(bool show);
    QString draftName() const { return m_draftName; }
    void setDraftName(const QString &name);
    QString draftGoal() const { return m_draftGoal; }
    void setDraftGoal(const QString &goal);
    QString draftType() const { return m_draftType; }
    void setDraftType(const QString &type);
    QString createMessage() const { return m_createMessage; }
    bool isCreating() const { return m_isCreating; }
    // The sheet's rule over the draft (CreateProjectSheetModel).
    bool canCreate() const;

    // Opens the sheet with an empty draft of a project (also while classes are filtered).
    Q_INVOKABLE void beginCreate();
    // Closes the sheet; the draft and a running creation stay.
    Q_INVOKABLE void cancelCreate();
    // The sheet's confirmation: runs create() as a task.
    Q_INVOKABLE void confirmCreate();
    QCoro::Task<> create();

signals:
    void changed();
    // A project was created: the presenting screen opens it.
    void projectCreated(const ProjectRowData &project);

private:
    void setMessage(const QString &message);
    void setCreating(bool creating);

    QPointer<AccountSession> m_account;
    ProjectsClient m_client;
    QPointer<ProjectCloudStore> m_projects;
    RefreshAccount m_refreshAccount;
    bool m_showCreate = false;
    QString m_draftName;
    QString m_draftGoal;
    QString m_draftType = QStringLiteral("research");
    QString m_createMessage;
    bool m_isCreating = false;
};
