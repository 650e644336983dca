/*
 * Holds what the ask views share: the asks store, the account, the project list and the current
 * project. Each setter drops the old object's connections, connects the new one and ends in
 * notifyView(), as do the change signals of those objects. Derived views rebuild their state in
 * refresh() and read it through project(), lookUp() and askableMembers().
 */
#include "projects/ProjectAskViewBase.h"
#include "projects/ProjectScreenContext.h"
#include "projects/ProjectAskMembers.h"

#include "backend/AccountSession.h"
#include "backend/projects/ProjectAsksStore.h"
#include "backend/projects/ProjectCloudStore.h"

#include <QMetaObject>

ProjectAskViewBase::ProjectAskViewBase(QObject *parent) : QObject(parent) {}

void ProjectAskViewBase::setAsks(ProjectAsksStore *asks)
{
    if (m_asks == asks)
        return;
    // Without this the replaced store would go on refreshing the view. Passing null just detaches.
    if (m_asks)
        disconnect(m_asks, nullptr, this, nullptr);
    m_asks = asks;
    if (asks)
        connect(asks, &ProjectAsksStore::rowsChanged, this, [this](const QString &projectId) {
            // An empty id in the signal counts for every project; otherwise only changes to the
            // current project refresh the view.
            if (projectId.isEmpty() || projectId == m_projectId)
                notifyView();
        });
    emit dependenciesChanged();
    notifyView();
}

void ProjectAskViewBase::setAccount(AccountSession *account)
{
    if (m_account == account)
        return;
    if (m_account)
        disconnect(m_account, nullptr, this, nullptr);
    m_account = account;
    if (account)
        connect(account, &AccountSession::changed, this, &ProjectAskViewBase::notifyView);
    emit dependenciesChanged();
    notifyView();
}

void ProjectAskViewBase::setProjects(ProjectCloudStore *projects)
{
    if (m_projects == projects)
        return;
    if (m_projects)
        disconnect(m_projects, nullptr, this, nullptr);
    m_projects = projects;
    if (projects)
        connect(projects, &ProjectCloudStore::projectsChanged, this, &ProjectAskViewBase::notifyView);
    emit dependenciesChanged();
    notifyView();
}

void ProjectAskViewBase::setProjectId(const QString &id)
{
    if (m_projectId == id)
        return;
    m_projectId = id;
    emit dependenciesChanged();
    notifyView();
}

void ProjectAskViewBase::setProject(const ProjectRowData &row)
{
    // No test for an equal id here: a row with the same id may carry new contents, and the view
    // must follow them.
    m_project = row;
    m_projectId = row.id;
    emit dependenciesChanged();
    notifyView();
}

ProjectRowData ProjectAskViewBase::project() const
{
    // A row handed in wins over the project list. If neither has the project, the result carries
    // just the id, so callers get a row even before the list has loaded.
    if (m_project)
        return *m_project;
    if (m_projects) {
        for (const ProjectRowData &row : m_projects->projects()) {
            if (row.id == m_projectId)
                return row;
        }
    }
    ProjectRowData row;
    row.id = m_projectId;
    return row;
}

QString ProjectAskViewBase::viewerId() const
{
    return m_account ? m_account->userId() : QString();
}

std::optional<ProjectAsk> ProjectAskViewBase::lookUp(const QString &askId) const
{
    if (!m_asks || askId.isEmpty())
        return std::nullopt;
    return m_asks->ask(askId, project());
}

QList<ProjectAskMember> ProjectAskViewBase::askableMembers() const
{
    return m_account ? ProjectAskMembers::askable(project(), *m_account) : QList<ProjectAskMember>();
}

QString ProjectAskViewBase::toneName(int tone)
{
    // The number may lie outside the enum; it then matches no case and ends as "waiting" below.
    switch (ProjectAsk::Tone(tone)) {
    case ProjectAsk::Tone::needs:
        return QStringLiteral("needs");
    case ProjectAsk::Tone::waiting:
        return QStringLiteral("waiting");
    case ProjectAsk::Tone::answered:
        return QStringLiteral("answered");
    case ProjectAsk::Tone::draft:
        return QStringLiteral("draft");
    }
    return QStringLiteral("waiting");
}

void ProjectAskViewBase::notifyView()
{
    // Must run before the signal, because bindings read the getters as soon as viewChanged
    // arrives.
    refresh();
    emit viewChanged();
}

void ProjectAskViewBase::setContext(ProjectScreenContext *context)
{
    if (m_context == context)
        return;
    m_context = context;
    // Each setter may refresh the view while the next dependency is still the old one or null, so
    // refresh() has to cope with a partial set. A null context leaves the present objects in
    // place.
    if (context) {
        setAsks(context->asks());
        setAccount(context->account());
        setProjects(context->projects());
    }
    emit dependenciesChanged();
}
