#include "classes/ClassScreens.h"

#include "backend/projects/ProjectCloudStore.h"
#include "projects/ProjectDetailViewModel.h"
#include "projects/ProjectScreens.h"

ClassScreens::ClassScreens(Source source, QObject *parent) : QObject(parent), m_source(std::move(source)) {}

ClassDetailViewModel *ClassScreens::open(const QString &projectId, const QString &tab, const QString &title,
                                         QObject *owner) const
{
    ProjectRowData row;
    row.id = projectId;
    row.title = title;
    return open(std::move(row), tab, owner);
}

ClassDetailViewModel *ClassScreens::open(ProjectRowData row, const QString &tab, QObject *owner) const
{
    Parts parts = m_source ? m_source() : Parts();
    ProjectDetailViewModel::Dependencies screenDeps;
    if (parts.projects)
        screenDeps = parts.projects->screenDependencies();
    // The class page follows its own lectures' time links; the project screen's would push the
    // lecture over the class.
    screenDeps.notices = nullptr;
    row.projectType = QStringLiteral("class_series");
    if (screenDeps.projects)
        row = ProjectDetailViewModel::liveRow(screenDeps.projects->projects(), row);
    auto *screen = new ProjectDetailViewModel(std::move(screenDeps), row, QString());
    ClassDetailViewModel::Dependencies deps;
    deps.page = std::move(parts.page);
    deps.canAddLectures = std::move(parts.canAddLectures);
    return new ClassDetailViewModel(screen, std::move(deps), tab, owner);
}
