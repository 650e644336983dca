#pragma once

#include "projects/ProjectScreenContext.h"

#include "backend/AccountSession.h"
#include "backend/projects/ProjectAskMention.h"
#include "backend/projects/ProjectAsk.h"
#include "backend/projects/ProjectAsksStore.h"
#include "backend/projects/ProjectCloudStore.h"
#include "backend/projects/ProjectRecords.h"


#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>


// What every ask view model stands on: the asks store (every change goes through it and runs
// there to its end, and every view reads its asks from it), the account (the viewer) and the
// project store (the project's row, found by id), all three taken from the project screen's
// context. A screen sets the context and the project id; tests may also give the project row
// itself. Main thread only.
class TeammateAskViewBase : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_MOC_INCLUDE("backend/AccountSession.h")
    Q_MOC_INCLUDE("backend/projects/ProjectAsksStore.h")
    Q_MOC_INCLUDE("backend/projects/ProjectCloudStore.h")
    Q_PROPERTY(ProjectScreenContext *context READ context WRITE setContext NOTIFY dependenciesChanged)
    Q_PROPERTY(QString projectId READ projectId WRITE setProjectId NOTIFY dependenciesChanged)
    Q_PROPERTY(QString viewerId READ viewerId NOTIFY viewChanged)

public:
    // Takes the account and the stores from the project screen's context.
    ProjectScreenContext *context() const { return m_context; }
    void setContext(ProjectScreenContext *context);

    explicit TeammateAskViewBase(QObject *parent = nullptr);

    ProjectAsksStore *asks() const { return m_asks; }
    AccountSession *account() const { return m_account; }
    ProjectCloudStore *projects() const { return m_projects; }
    QString projectId() const { return m_projectId; }
    void setProjectId(const QString &id);
    // A row given outright wins over the project store's.
    void setProject(const ProjectRowData &row);

    // The project's row: the given one, else the project store's row of that id, else a row
    // that holds only the id.
    ProjectRowData project() const;
    // The signed-in profile's id; empty when nobody is signed in.
    QString viewerId() const;
    // The ask of this id as the store holds it now.
    std::optional<ProjectAsk> lookUp(const QString &askId) const;

    // The project's members who can be asked, the signed-in user marked.
    QList<ProjectAskMember> askableMembers() const;

    // Tone names as the views colour them.
    static QString toneName(int tone);

signals:
    void dependenciesChanged();
    // The store's asks, the account or the project changed: everything shown is read again.
    void viewChanged();

protected:
    // Called after viewChanged's sources changed, before viewChanged is emitted.
    virtual void refresh() {}
    void notifyView();

private:
    void setAsks(ProjectAsksStore *asks);
    void setAccount(AccountSession *account);
    void setProjects(ProjectCloudStore *projects);

protected:
    QPointer<ProjectAsksStore> m_asks;
    QPointer<AccountSession> m_account;
    QPointer<ProjectCloudStore> m_projects;
    QString m_projectId;
    std::optional<ProjectRowData> m_project;
    QPointer<ProjectScreenContext> m_context;
};
