#pragma once

#include "platform/KeyedListModel.h"
#include "backend/projects/ProjectCloudStore.h"
#include "backend/projects/ProjectRecords.h"

#include <QPointer>

// The rows of the project list, keyed by project id; follows the project store's rows, so a
// reload that changes one project updates one row. Roles: project (the ProjectRowData),
// projectId, title, subtitle, icon, isClass.
class ProjectListModel : public KeyedListModel<ProjectRowData>
{
    Q_OBJECT
    Q_PROPERTY(ProjectCloudStore *store READ store WRITE setStore NOTIFY storeChanged)
public:
    explicit ProjectListModel(ProjectCloudStore *store = nullptr, QObject *parent = nullptr);

    ProjectCloudStore *store() const { return m_store; }
    void setStore(ProjectCloudStore *store);

signals:
    void storeChanged();

private:
    QPointer<ProjectCloudStore> m_store;
    QMetaObject::Connection m_following;
};
