/*
 * Gathers the sources an ask view reads from and leads their changes into one path: notifyView()
 * runs the subclass's refresh() and then emits viewChanged. setContext() passes the screen's
 * stores and account to the private setters, which drop the old object's connections, connect the
 * new one and notify. viewerId() and lookUp() read their source at each call, so a refresh() that
 * uses them sees the state after the change.
 */
#include "projects/TeammateAskViewBase.h"
#include "projects/ProjectScreenContext.h"
#include "projects/TeammateAskMembers.h"

#include "backend/AccountSession.h"
#include "backend/projects/ProjectAsksStore.h"
#include "backend/projects/ProjectCloudStore.h"

#include <QMetaObject>

TeammateAskViewBase::TeammateAskViewBase(QObject *parent) : QObject(parent) {}

void TeammateAskViewBase::setAsks(ProjectAsksStore *asks)
{
    // Returning early for the same object also keeps a second connection from being made, which
    // would notify twice per change.
    if (m_asks == asks)
        return;
    if (m_asks)
        disconnect(m_asks, nullptr, this, nullptr);
    m_asks = asks;
    if (asks)
        connect(asks, &ProjectAsksStore::rowsChanged, this, [this](const QString &projectId) {
            // An empty id is taken as a change that may concern any project; a change to another
            // project's asks leaves this view alone.
            if (projectId.isEmpty() || projectId == m_projectId)
                notifyView();
        });
    emit dependenciesChanged();
    notifyView();
}

void TeammateAskViewBase::setAccount(AccountSession *account)
{
    if (m_account == account)
        return;
    if (m_account)
        disconnect(m_account, nullptr, this, nullptr);
    m_account = account;
    if (account)
        connect(account, &AccountSession::changed, this, &TeammateAskViewBase::notifyView);
    emit dependenciesChanged();
    notifyView();
}

void TeammateAskViewBase::setProjects(ProjectCloudStore *projects)
{
    if (m_projects == projects)
        return;
    if (m_projects)
        disconnect(m_projects, nullptr, this, nullptr);
    m_projects = projects;
    if (projects)
        connect(projects, &ProjectCloudStore::projectsChanged, this, &TeammateAskViewBase::notifyView);
    emit dependenciesChanged();
    notifyView();
}

void TeammateAskViewBase::setProjectId(const QString &id)
{
    if (m_projectId == id)
        return;
    m_projectId = id;
    emit dependenciesChanged();
    notifyView();
}

void TeammateAskViewBase::setProject(const ProjectRowData &row)
{
    // Row and id are both stored before the first signal, so a listener never sees one without the
    // other.
    m_project = row;
    m_projectId = row.id;
    emit dependenciesChanged();
    notifyView();
}

ProjectRowData TeammateAskViewBase::project() const
{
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

QString TeammateAskViewBase::viewerId() const
{
    return m_account ? m_account->userId() : QString();
}

std::optional<ProjectAsk> TeammateAskViewBase::lookUp(const QString &askId) const
{
    if (!m_asks || askId.isEmpty())
        return std::nullopt;
    return m_asks->ask(askId, project());
}

QList<ProjectAskMember> TeammateAskViewBase::askableMembers() const
{
    return m_account ? TeammateAskMembers::askable(project(), *m_account) : QList<ProjectAskMember>();
}

QString TeammateAskViewBase::toneName(int tone)
{
    // The switch has no default; an int that matches no tone falls through to "waiting" below.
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

void TeammateAskViewBase::notifyView()
{
    // refresh() comes first so that whoever handles viewChanged reads what the subclass has
    // already rebuilt.
    refresh();
    emit viewChanged();
}

void TeammateAskViewBase::setContext(ProjectScreenContext *context)
{
    if (m_context == context)
        return;
    m_context = context;
    if (context) {
        // Each setter that gets a new object notifies at once, so refresh() can run up to three
        // times here, the first time with the new asks but still the previous account and
        // projects.
        setAsks(context->asks());
        setAccount(context->account());
        setProjects(context->projects());
    }
    emit dependenciesChanged();
}
