/*
 * Mirrors a store's projects as list rows: setStore() moves the subscription, copies the current
 * projects at once and copies them again on each projectsChanged. Without a store the list is
 * empty.
 */
#include "ProjectListModel.h"

#include "backend/projects/ProjectCloudStore.h"

ProjectListModel::ProjectListModel(ProjectCloudStore *store, QObject *parent)
    : KeyedListModel<ProjectRowData>([](const ProjectRowData &p) { return p.id; },
                                     {{"project", [](const ProjectRowData &p) { return QVariant::fromValue(p); }},
                                      {"projectId", [](const ProjectRowData &p) { return QVariant(p.id); }},
                                      {"title", [](const ProjectRowData &p) { return QVariant(p.title); }},
                                      {"subtitle", [](const ProjectRowData &p) { return QVariant(p.subtitle); }},
                                      {"icon", [](const ProjectRowData &p) { return QVariant(p.icon); }},
                                      {"isClass", [](const ProjectRowData &p) { return QVariant(p.isClass()); }}},
                                     parent)
{
    setStore(store);
}

void ProjectListModel::setStore(ProjectCloudStore *store)
{
    if (m_store == store)
        return;
    // Drops the former store's signal first, so it can no longer refill the rows; with nothing
    // connected yet this does nothing.
    disconnect(m_following);
    m_store = store;
    if (store)
        m_following = connect(store, &ProjectCloudStore::projectsChanged, this, [this] { setRecords(m_store->projects()); });
    // The signal reports later changes only, so the present rows are read here, before
    // storeChanged goes out.
    setRecords(store ? store->projects() : QList<ProjectRowData>());
    emit storeChanged();
}
